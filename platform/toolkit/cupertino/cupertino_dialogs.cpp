/*
 * Builds the alert, the action sheet and their buttons out of toolkit views. The two build methods
 * gather the optional parts into vectors, put hairlines or gaps only between parts that exist, and
 * set the text and actions on a blurred panel. The actions go through a small render object, which
 * chooses between a row and a stack during layout and later paints the dividers into the gaps it
 * left. Both kinds of button share one state template, which holds the pressed and focused flags
 * and looks up its handler at the moment of the press.
 */
#include "toolkit/cupertino/cupertino_dialogs.h"

#include "toolkit/cupertino/cupertino_control.h"
#include "toolkit/cupertino/cupertino_theme.h"
#include "toolkit/foundation/issues.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/painting/image_filter.h"
#include "toolkit/rendering/container_box.h"
#include "toolkit/rendering/painting_context.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/paint_effect_views.h"
#include "toolkit/widgets/render_object_view.h"
#include "toolkit/widgets/semantics_views.h"

namespace tk {

namespace {

// Lays out the actions of an alert or sheet: two that each fit half the width sit side by side
// (alerts only), otherwise each takes a full row; hairlines go between them.
class RenderCupertinoActions final : public ContainerRenderBox {
public:
    // Compares with the old values before storing them, so an update that changes nothing causes
    // no work. Stacking moves the children and needs a layout; the divider's colour needs only a
    // repaint.
    void configure(Color divider, bool alwaysStack)
    {
        if (alwaysStack != m_alwaysStack)
            markNeedsLayout();
        if (divider != m_divider)
            markNeedsPaint();
        m_divider = divider;
        m_alwaysStack = alwaysStack;
    }
    bool sideBySide() const { return m_sideBySide; }
    QString typeName() const override { return QStringLiteral("RenderCupertinoActions"); }

    void paint(PaintingContext& context, Offset offset) override
    {
        ContainerRenderBox::paint(context, offset);
        const auto& items = children();
        // Starts at 1 because a divider belongs to the child after it: three actions get two
        // lines, a single one gets none.
        for (std::size_t i = 1; i < items.size(); ++i) {
            const Offset at = offset + childOffset(*items[i]);
            // The line fills the gap that performLayout left just before this child: to its left
            // in a row, above it in a stack.
            const Rect line = m_sideBySide ? Rect::fromLTWH(at.dx - ios::kHairline, at.dy,
                                                            ios::kHairline, items[i]->size().height)
                                           : Rect::fromLTWH(at.dx, at.dy - ios::kHairline,
                                                            size().width, ios::kHairline);
            context.canvas().drawRect(line, Paint::fill(m_divider));
        }
    }

protected:
    void performLayout() override
    {
        const BoxConstraints& c = constraints();
        // An unbounded width would make the children's exact widths infinite, so the dialog's own
        // width stands in for it.
        const double width = std::isfinite(c.maxWidth) ? c.maxWidth : ios::kDialogWidth;
        const auto& items = children();
        // The divider comes off before halving, so both halves and the gap add up to the full
        // width. With a width of 270 and a hairline of 1, each half would be 134.5.
        const double half = (width - ios::kHairline) / 2;
        // The count is tested before the items are indexed, so an empty or single list never
        // reaches items[1]. Both labels must fit on their own: one that is too wide for its half
        // stacks the pair.
        m_sideBySide = !m_alwaysStack && items.size() == 2 &&
                       items[0]->maxIntrinsicWidth(kInfinity) <= half &&
                       items[1]->maxIntrinsicWidth(kInfinity) <= half;
        double height = 0;
        if (m_sideBySide) {
            // The width is exact and the height free. The sizes are read right after this, which
            // is why the layout call says that the parent uses them.
            for (RenderBox* child : items)
                child->layout(BoxConstraints{half, half, 0, kInfinity}, ParentUsesSize::Yes);
            height = std::max(items[0]->size().height, items[1]->size().height);
            setChildOffset(*items[0], {0, 0});
            setChildOffset(*items[1], {half + ios::kHairline, 0});
        } else {
            for (std::size_t i = 0; i < items.size(); ++i) {
                // The running height is also the top of the next child. Two rows 44 high put the
                // second one at 44 plus a hairline and end at 88 plus a hairline.
                if (i > 0)
                    height += ios::kHairline;
                items[i]->layout(BoxConstraints{width, width, 0, kInfinity}, ParentUsesSize::Yes);
                setChildOffset(*items[i], {0, height});
                height += items[i]->size().height;
            }
        }
        // The parent's limits win over the wanted size, so the box may differ from the sum of its
        // rows. Without actions the wanted height is 0.
        setSize(c.constrain({width, height}));
    }

private:
    Color m_divider;
    bool m_alwaysStack = false;
    // Written by performLayout and read by paint, so the dividers match the arrangement the
    // children really have.
    bool m_sideBySide = false;
};

// The view half of RenderCupertinoActions: it carries the divider colour and the stacking choice
// from a build to the render object.
class CupertinoActionsLayout final : public MultiChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        Color divider{};
        bool alwaysStack = false;
        std::vector<ViewPtr> children{};
    };
    TK_MULTI_CHILD_VIEW(CupertinoActionsLayout)
};

TK_DEFINE_VIEW_FACTORY(CupertinoActionsLayout)

std::unique_ptr<RenderObject>
CupertinoActionsLayout::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderCupertinoActions>(*this, context);
}

// Hands the new props to the existing render object. configure decides whether a layout or a
// repaint is due, so nothing is marked here.
void CupertinoActionsLayout::updateRenderObject(BuildContext&, RenderObject& renderObject) const
{
    renderObjectAs<RenderCupertinoActions>(renderObject)
        .configure(m_props.divider, m_props.alwaysStack);
}

// The blurred, translucent material of alerts and sheets, clipped to rounded corners.
ViewPtr translucentPanel(const CupertinoThemeData& theme, ViewPtr child)
{
    // The nesting order matters. The clip is outermost, so blur and tint both end at the rounded
    // corners; the tint is a child of the filter, so it is painted over the blurred backdrop.
    return make<ClipRRect>(
        {.borderRadius = BorderRadius::circular(ios::kDialogRadius),
         .child = make<BackdropFilter>(
             {.filter = ImageFilter::blur(ios::kDialogBlurSigma, ios::kDialogBlurSigma),
              .child = make<ColoredBox>({.color = theme.resolveColor(ios::kDialogBackground),
                                         .child = std::move(child)})})});
}

// Sets only a height. The width comes from the stretching column it is placed in, so it needs such
// a parent to be visible.
ViewPtr hairline(const CupertinoThemeData& theme)
{
    return make<SizedBox>(
        {.height = ios::kHairline,
         .child = make<ColoredBox>({.color = theme.resolveColor(ios::kSeparator)})});
}

// The state both kinds of action share; `sheet` picks the action sheet's size and font.
template <class V> class CupertinoActionState final : public State<V> {
public:
    explicit CupertinoActionState(bool sheet)
        : m_sheet(sheet)
    {}

    // Wraps the label from the inside out: text style, centring and padding, background tint,
    // minimum height, then the control whose callbacks change the flags and so cause the next
    // build.
    ViewPtr build(BuildContext& context) override
    {
        const CupertinoActionProps& p = this->view().props();
        const CupertinoThemeData theme = CupertinoTheme::of(context);
        // A sheet action always answers a press; a dialog action only with a handler.
        const bool enabled = m_sheet || bool(p.onPressed);
        Color color =
            p.isDestructiveAction ? theme.resolveColor(ios::kSystemRed) : *theme.primaryColor;
        // Comes after the choice of red or primary, so a disabled destructive action looks
        // disabled and not red.
        if (!enabled)
            color = theme.resolveColor(ios::kTertiaryLabel);
        const TextStyle style = theme.textStyle->merge(
            TextStyle{.color = color,
                      .fontSize = m_sheet ? ios::kActionSheetActionFontSize : ios::kBodyFontSize,
                      .fontWeight = p.isDefaultAction ? 600 : 400});
        ViewPtr content = make<DefaultTextStyle>({.style = style,
                                                  .textAlign = TextAlign::center,
                                                  .child = p.child ? p.child : make<SizedBox>({})});
        // Only the minimum height is set, so a label taller than the row makes it grow. The
        // coloured box lies outside the padding, which lets the tint cover the whole row and not
        // just the text.
        content = make<ConstrainedBox>(
            {.constraints =
                 BoxConstraints{0, kInfinity,
                                m_sheet ? ios::kActionSheetActionHeight : ios::kDialogActionHeight,
                                kInfinity},
             .child = make<ColoredBox>(
                 {.color = m_pressed || m_focused ? theme.resolveColor(ios::kDialogPressed)
                                                  : Color::transparent(),
                  .child =
                      make<Padding>({.padding = EdgeInsets::symmetric(ios::kDialogActionPadding,
                                                                      ios::kDialogActionPadding),
                                     .child = make<Center>({.child = std::move(content)})})})});
        // Tab reaches an enabled action and Enter or Space presses it; the focused one shows the
        // pressed tint.
        SemanticsProperties semantics;
        semantics.set(SemanticsFlag::button, true);
        // A tap down switches the tint on, and either the activation or the cancel switches it off
        // again. Dropping one of those two would leave a row tinted after the finger is gone.
        return wrapCupertinoControl(
            {.enabled = enabled,
             .semantics = semantics,
             .onActivate =
                 [this] {
                     // The tint goes first, because the handler may close the dialog and take this
                     // state with it.
                     setPressed(false);
                     // The handler is read from the current view and not captured at build time. A
                     // sheet action without one ends here, having only shown its tint.
                     if (const auto& pressed = this->view().props().onPressed)
                         guarded(u"a Cupertino action's onPressed"_qs, pressed);
                 },
             .onTapDown = [this](const TapDownDetails&) { setPressed(true); },
             .onTapCancel = [this] { setPressed(false); },
             .onShowFocusHighlight = [this](bool focused) { setFocused(focused); },
             .child = std::move(content)});
    }

private:
    // An unchanged flag is skipped to save a rebuild, and an unmounted state must not call
    // setState, which a late callback could otherwise do.
    void setFocused(bool focused)
    {
        if (focused != m_focused && this->mounted())
            this->setState([&] { m_focused = focused; });
    }
    // Has the same guards as setFocused. Activation clears the flag even when no tap down came
    // before it, as with a key press, and then this does nothing.
    void setPressed(bool pressed)
    {
        if (pressed != m_pressed && this->mounted())
            this->setState([&] { m_pressed = pressed; });
    }
    // Fixed by createState for the life of the state. Besides the look, it decides whether a
    // missing handler disables the action.
    bool m_sheet;
    bool m_pressed = false;
    // Kept apart from m_pressed although both show the same tint, so the end of a press does not
    // wipe out the focus highlight.
    bool m_focused = false;
};

} // namespace

// Collects title and content into a header, then header and actions into the body. Each separator
// is added only if something already stands before it, so a dialog with actions alone does not
// begin with a hairline.
ViewPtr CupertinoAlertDialog::build(BuildContext& context) const
{
    const CupertinoThemeData theme = CupertinoTheme::of(context);
    // The content uses this style as it is. The title merges its own size and weight over it, so
    // both keep the theme's other text settings.
    const TextStyle base = theme.textStyle->merge(TextStyle{.fontSize = ios::kFootnoteFontSize});
    std::vector<ViewPtr> header;
    if (m_props.title) {
        header.push_back(make<DefaultTextStyle>(
            {.style = base.merge(TextStyle{.fontSize = ios::kBodyFontSize, .fontWeight = 600}),
             .textAlign = TextAlign::center,
             .child = m_props.title}));
    }
    if (m_props.content) {
        if (m_props.title)
            header.push_back(make<SizedBox>({.height = 4}));
        header.push_back(make<DefaultTextStyle>(
            {.style = base, .textAlign = TextAlign::center, .child = m_props.content}));
    }
    std::vector<ViewPtr> body;
    if (!header.empty()) {
        // The padding belongs to the header alone, so the hairline and the actions reach the
        // panel's edges.
        body.push_back(
            make<Padding>({.padding = EdgeInsets::all(ios::kDialogEdgePadding),
                           .child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                                  .crossAxisAlignment = CrossAxisAlignment::stretch,
                                                  .children = std::move(header)})}));
    }
    if (!m_props.actions.empty()) {
        if (!body.empty())
            body.push_back(hairline(theme));
        // alwaysStack keeps its default of false, so two short actions may share a row. The list
        // is copied, since the props must survive for the next build.
        body.push_back(make<CupertinoActionsLayout>(
            {.divider = theme.resolveColor(ios::kSeparator), .children = m_props.actions}));
    }
    // The centring view loosens the constraints from above. Without it, a parent that forces its
    // full size on the dialog would override the fixed width.
    return make<Center>(
        {.child = make<SizedBox>(
             {.width = ios::kDialogWidth,
              .child = translucentPanel(
                  theme, make<Column>({.mainAxisSize = MainAxisSize::min,
                                       .crossAxisAlignment = CrossAxisAlignment::stretch,
                                       .children = std::move(body)}))})});
}

// Works on two levels: group holds the header and actions that share one blurred panel, parts
// holds that panel and the cancel button. An empty group adds no panel at all.
ViewPtr CupertinoActionSheet::build(BuildContext& context) const
{
    const CupertinoThemeData theme = CupertinoTheme::of(context);
    const TextStyle grey =
        theme.textStyle->merge(TextStyle{.color = theme.resolveColor(ios::kSecondaryLabel),
                                         .fontSize = ios::kActionSheetTitleFontSize});
    std::vector<ViewPtr> header;
    if (m_props.title) {
        header.push_back(make<DefaultTextStyle>({.style = grey.merge(TextStyle{.fontWeight = 600}),
                                                 .textAlign = TextAlign::center,
                                                 .child = m_props.title}));
    }
    if (m_props.message) {
        if (m_props.title)
            header.push_back(make<SizedBox>({.height = 8}));
        header.push_back(make<DefaultTextStyle>(
            {.style = grey, .textAlign = TextAlign::center, .child = m_props.message}));
    }
    std::vector<ViewPtr> group;
    if (!header.empty()) {
        group.push_back(
            make<Padding>({.padding = EdgeInsets::symmetric(16, 14),
                           .child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                                  .crossAxisAlignment = CrossAxisAlignment::stretch,
                                                  .children = std::move(header)})}));
    }
    if (!m_props.actions.empty()) {
        if (!group.empty())
            group.push_back(hairline(theme));
        // Forced stacking also skips the width measurements in the render object, because its test
        // stops at the first false condition.
        group.push_back(
            make<CupertinoActionsLayout>({.divider = theme.resolveColor(ios::kSeparator),
                                          .alwaysStack = true,
                                          .children = m_props.actions}));
    }
    std::vector<ViewPtr> parts;
    // Without a title, a message or actions the sheet shows only its cancel button.
    if (!group.empty()) {
        parts.push_back(
            translucentPanel(theme, make<Column>({.mainAxisSize = MainAxisSize::min,
                                                  .crossAxisAlignment = CrossAxisAlignment::stretch,
                                                  .children = std::move(group)})));
    }
    if (m_props.cancelButton) {
        // The gap separates two parts, so a cancel button on its own gets no extra space above it.
        if (!parts.empty())
            parts.push_back(make<SizedBox>({.height = ios::kActionSheetCancelGap}));
        // The clip lies outside the colour, so the button's fill and its pressed tint are both cut
        // to the rounded corners.
        parts.push_back(make<ClipRRect>(
            {.borderRadius = BorderRadius::circular(ios::kActionSheetRadius),
             .child = make<ColoredBox>(
                 {.color = theme.resolveColor(ios::kSecondarySystemGroupedBackground),
                  .child = m_props.cancelButton})}));
    }
    // The column takes only the height it needs. Nothing here moves the sheet to the bottom edge;
    // that is left to whoever places it.
    return make<Padding>({.padding = EdgeInsets::all(ios::kActionSheetMargin),
                          .child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                                 .crossAxisAlignment = CrossAxisAlignment::stretch,
                                                 .children = std::move(parts)})});
}

// One template serves both button classes because they share CupertinoActionProps. The argument
// false selects the dialog's size and its rule that a missing handler disables the action.
std::unique_ptr<StateBase> CupertinoDialogAction::createState() const
{
    return std::make_unique<CupertinoActionState<CupertinoDialogAction>>(false);
}

std::unique_ptr<StateBase> CupertinoActionSheetAction::createState() const
{
    return std::make_unique<CupertinoActionState<CupertinoActionSheetAction>>(true);
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::CupertinoAlertDialog)
TK_DEFINE_VIEW_FACTORY(tk::CupertinoActionSheet)
TK_DEFINE_VIEW_FACTORY(tk::CupertinoDialogAction)
TK_DEFINE_VIEW_FACTORY(tk::CupertinoActionSheetAction)
