/*
 * Turns a list of steps into either a column with the current step open or a row of headers with
 * the current content below. Each build clamps the current index first, then hands it to the
 * layout for the chosen type; both layouts share the same header and content builders. The steps
 * and the current index belong to the owner: taps and buttons call its callbacks, and the display
 * moves when new props arrive. The state itself keeps one flag, which limits the out-of-range
 * report.
 */
#include "toolkit/material/stepper.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/material/buttons.h"
#include "toolkit/material/ink_well.h"
#include "toolkit/material/material_metrics.h"
#include "toolkit/material/theme.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/localizations.h"
#include "toolkit/widgets/text_views.h"

namespace tk {

namespace {

class StepperState final : public State<Stepper> {
public:
    ViewPtr build(BuildContext& context) override
    {
        const Stepper::Props& p = view().props();
        // Must come before clampedCurrent: with no steps the last index would be -1, and the
        // content lookup would read outside the vector.
        if (p.steps.empty())
            return SizedBox::shrink();
        const int current = clampedCurrent();
        if (view().props().type == StepperType::horizontal)
            return horizontal(context, current);
        return vertical(context, current);
    }

private:
    // Brings the current step into the range 0 to last. With three steps, 5 becomes 2 and -4
    // becomes 0. It needs at least one step, and it is not const because it records that it has
    // reported.
    int clampedCurrent()
    {
        const Stepper::Props& p = view().props();
        const int last = int(p.steps.size()) - 1;
        const int current = p.currentStep < 0 ? 0 : (p.currentStep > last ? last : p.currentStep);
        // The flag lasts as long as this state, so a second bad index, even a different one, is
        // clamped without another report. Without it, each rebuild would report again.
        if (current != p.currentStep && !m_reportedIndex) {
            m_reportedIndex = true;
            reportIssue(IssueKind::Layout, u"Stepper: the current step " +
                                               QString::number(p.currentStep) + u" is not one of " +
                                               QString::number(p.steps.size()) +
                                               u" steps; showing step " + QString::number(current));
        }
        return current;
    }

    ViewPtr circle(BuildContext& context, const Step& step, int index) const
    {
        const ThemeData theme = Theme::of(context);
        const ColorScheme& scheme = theme.colorScheme;
        // An error returns here with an icon as large as the circle, so the titles keep their
        // alignment, and isActive has no effect on it.
        if (step.state == StepState::error) {
            return make<Icon>({.icon = IconData::material(QStringLiteral("warning")),
                               .size = m3::kStepperIconSize,
                               .color = scheme.error});
        }
        const Color fill = step.isActive
                               ? scheme.primary
                               : scheme.onSurface.withOpacity(m3::kDisabledContentOpacity);
        const Color ink = step.isActive ? scheme.onPrimary : scheme.surface;
        ViewPtr glyph;
        switch (step.state) {
        case StepState::editing:
            glyph = make<Icon>({.icon = IconData::material(QStringLiteral("edit")),
                                .size = m3::kStepperIconGlyphSize,
                                .color = ink});
            break;
        case StepState::complete:
            glyph = make<Icon>({.icon = IconData::material(QStringLiteral("check")),
                                .size = m3::kStepperIconGlyphSize,
                                .color = ink});
            break;
        // Indexed and disabled steps arrive here, as errors have returned above. The index counts
        // from zero and the label from one, so index 0 shows 1.
        default: {
            TextStyle style = theme.textTheme.bodySmall;
            style.color = ink;
            glyph = make<Text>({.data = QString::number(index + 1), .style = style});
            break;
        }
        }
        return make<Container>(
            {.alignment = Alignment::center(),
             .decoration = BoxDecoration::make({.color = fill, .shape = BoxShape::circle}),
             .width = m3::kStepperIconSize,
             .height = m3::kStepperIconSize,
             .child = std::move(glyph)});
    }

    ViewPtr titles(BuildContext& context, const Step& step) const
    {
        const ThemeData theme = Theme::of(context);
        const ColorScheme& scheme = theme.colorScheme;
        TextStyle titleStyle = theme.textTheme.bodyLarge;
        // The title's colour follows the state alone; isActive changes the circle but not the
        // text.
        titleStyle.color = step.state == StepState::error ? scheme.error
                           : step.state == StepState::disabled
                               ? scheme.onSurface.withOpacity(m3::kDisabledContentOpacity)
                               : scheme.onSurface;
        std::vector<ViewPtr> lines{DefaultTextStyle::merge(
            {.style = titleStyle, .child = step.title ? step.title : SizedBox::shrink()})};
        if (step.subtitle) {
            TextStyle subtitleStyle = theme.textTheme.bodySmall;
            subtitleStyle.color = scheme.onSurfaceVariant;
            lines.push_back(
                DefaultTextStyle::merge({.style = subtitleStyle, .child = step.subtitle}));
        }
        return make<Column>({.mainAxisSize = MainAxisSize::min,
                             .crossAxisAlignment = CrossAxisAlignment::start,
                             .children = std::move(lines)});
    }

    // Builds one header. The vertical layout expands the titles so that the row fills the width;
    // the horizontal one keeps the row at its natural size, because the lines between headers take
    // the spare width there.
    ViewPtr header(BuildContext& context, int index, bool expandTitles) const
    {
        const Stepper::Props& p = view().props();
        const Step& step = p.steps[std::size_t(index)];
        ViewPtr titleBlock = titles(context, step);
        if (expandTitles)
            titleBlock = make<Expanded>({.child = std::move(titleBlock)});
        ViewPtr row = make<Row>(
            {.mainAxisSize = expandTitles ? MainAxisSize::max : MainAxisSize::min,
             .children = {circle(context, step, index),
                          make<SizedBox>({.width = m3::kStepperTitleGap}), std::move(titleBlock)}});
        ViewPtr padded = make<Padding>(
            {.padding = EdgeInsets::all(m3::kStepperHeaderPadding), .child = std::move(row)});
        // A disabled step, or a stepper with no callback, gives the ink well a null handler. The
        // callback is copied into the handler, which then needs neither this state nor its props.
        const bool tappable = p.onStepTapped && step.state != StepState::disabled;
        const auto tapped = p.onStepTapped;
        // The key is the index, so a header keeps the same key when the open content moves to
        // another place among the column's children.
        return make<InkWell>(
            {.key = valueKey(quorl::Value(index)),
             .child = std::move(padded),
             .onTap =
                 tappable ? std::function<void()>([tapped, index] { tapped(index); }) : nullptr});
    }

    ViewPtr controls(BuildContext& context) const
    {
        const Stepper::Props& p = view().props();
        const ToolkitStrings& strings = Localizations::stringsOf(context);
        // The callbacks go to the buttons as they are, null ones included. The first and last
        // steps get the same pair, so what happens at the ends is up to the owner.
        return make<Padding>(
            {.padding = EdgeInsets::only(0, m3::kStepperControlsTop),
             .child = make<Row>(
                 {.children = {make<FilledButton>(
                                   {.onPressed = p.onStepContinue,
                                    .child = make<Text>({.data = strings.continueButtonLabel})}),
                               make<SizedBox>({.width = m3::kStepperControlsGap}),
                               make<TextButton>(
                                   {.onPressed = p.onStepCancel,
                                    .child = make<Text>({.data = strings.cancelButtonLabel})})}})});
    }

    ViewPtr currentContent(BuildContext& context, int current) const
    {
        const Step& step = view().props().steps[std::size_t(current)];
        return make<Column>(
            {.crossAxisAlignment = CrossAxisAlignment::stretch,
             .children = {step.content ? step.content : SizedBox::shrink(), controls(context)}});
    }

    ViewPtr vertical(BuildContext& context, int current) const
    {
        // Where the title starts inside a header: its left padding, the circle and the gap. The
        // open content lines up under the title, so a change to the header's row must be repeated
        // here.
        const double indent =
            m3::kStepperHeaderPadding + m3::kStepperIconSize + m3::kStepperTitleGap;
        std::vector<ViewPtr> children;
        for (int i = 0; i < int(view().props().steps.size()); ++i) {
            children.push_back(header(context, i, true));
            // True for exactly one pass, since current was clamped; three steps give three headers
            // and one content block.
            if (i == current) {
                children.push_back(make<Padding>(
                    {.padding = EdgeInsets::fromLTRB(indent, 0, m3::kStepperHeaderPadding,
                                                     m3::kStepperHeaderPadding),
                     .child = currentContent(context, current)}));
            }
        }
        return make<Column>({.mainAxisSize = MainAxisSize::min,
                             .crossAxisAlignment = CrossAxisAlignment::stretch,
                             .children = std::move(children)});
    }

    ViewPtr horizontal(BuildContext& context, int current) const
    {
        const Color line = Theme::of(context).colorScheme.outlineVariant;
        std::vector<ViewPtr> headers;
        for (int i = 0; i < int(view().props().steps.size()); ++i) {
            // A line goes before each header but the first, so three steps give header, line,
            // header, line, header. The lines share the width the headers leave.
            if (i > 0) {
                headers.push_back(make<Expanded>(
                    {.child = make<Container>(
                         {.color = line,
                          .height = m3::kStepperLineThickness,
                          .margin = EdgeInsets::symmetric(m3::kStepperHorizontalLineMargin, 0)})}));
            }
            headers.push_back(header(context, i, false));
        }
        return make<Column>(
            {.mainAxisSize = MainAxisSize::min,
             .crossAxisAlignment = CrossAxisAlignment::stretch,
             .children = {make<Row>({.children = std::move(headers)}),
                          make<Padding>({.padding = EdgeInsets::all(m3::kStepperHeaderPadding),
                                         .child = currentContent(context, current)})}});
    }

    bool m_reportedIndex = false;
};

} // namespace

std::unique_ptr<StateBase> Stepper::createState() const
{
    return std::make_unique<StepperState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Stepper)
