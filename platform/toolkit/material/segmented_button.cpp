/*
 * Builds a pill-shaped row of segments from the props and works out which selection a tap should
 * ask for. It keeps no state: build reads the selected values, and a tap passes the result of
 * selectionAfterTap to onSelectionChanged, so the display changes only when the owner supplies new
 * props. Enabled segments are wrapped in ink and a tap handler, while disabled ones are plain
 * decorated boxes. One outer border and a clip of the same radius hold the segments together.
 */
#include "toolkit/material/segmented_button.h"

#include "toolkit/material/ink_well.h"
#include "toolkit/material/material.h"
#include "toolkit/material/material_metrics.h"
#include "toolkit/material/theme.h"
#include "toolkit/material/theme_data.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/icon_theme.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

#include <algorithm>

namespace tk {

namespace {

// Half of this height is also the corner radius of the outline, so changing it keeps the ends
// fully round.
constexpr double kSegmentHeight = 40;
constexpr double kSegmentMinWidth = 48;

bool contains(const std::vector<quorl::Value>& values, const quorl::Value& value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

} // namespace

// Works on a copy and leaves the props alone. With several allowed, tapping a in {a, b} gives {b},
// and tapping c gives {a, b, c}: new values go to the end, in tap order and not segment order.
// With one allowed, tapping b in {a} gives {b}.
std::vector<quorl::Value> SegmentedButton::selectionAfterTap(const quorl::Value& value) const
{
    std::vector<quorl::Value> next = m_props.selected;
    const bool selected = contains(next, value);
    if (m_props.multiSelectionEnabled) {
        if (selected)
            std::erase(next, value);
        else
            next.push_back(value);
    } else {
        // Clearing first drops the old choice; tapping the selected segment itself then leaves the
        // list empty, and the check below decides whether that stands.
        next.clear();
        if (!selected)
            next.push_back(value);
    }
    // The last selected segment stays, unless an empty selection is allowed.
    if (next.empty() && !m_props.emptySelectionAllowed)
        return m_props.selected;
    // The refusal above returns the unchanged selection, so the callback still runs after such a
    // tap, with the same values as before.
    return next;
}

ViewPtr SegmentedButton::build(BuildContext& context) const
{
    const ThemeData theme = Theme::of(context);
    const auto& scheme = theme.colorScheme;
    const BorderSide outline{.color = scheme.outline, .width = 1};
    std::vector<ViewPtr> segments;
    for (std::size_t i = 0; i < m_props.segments.size(); ++i) {
        const ButtonSegment& segment = m_props.segments[i];
        // A missing callback disables all segments, whatever their own flags say.
        const bool enabled = segment.enabled && m_props.onSelectionChanged;
        const bool selected = contains(m_props.selected, segment.value);
        // Disabled is tested first, so a disabled segment that is selected keeps its fill but has
        // faded text.
        const Color foreground = !enabled   ? scheme.onSurface.withOpacity(0.38)
                                 : selected ? scheme.onSecondaryContainer
                                            : scheme.onSurface;
        const TextStyle style = theme.textTheme.labelLarge.merge(TextStyle{.color = foreground});
        // The check mark takes the place of the icon. With showSelectedIcon off, a selected
        // segment keeps its icon.
        std::vector<ViewPtr> content;
        if (selected && m_props.showSelectedIcon)
            content.push_back(make<Text>({.data = QStringLiteral("\u2713 "), .style = style}));
        else if (segment.icon)
            content.push_back(segment.icon);
        // A custom label view gets the segment's text style and icon colour from its surroundings,
        // so it follows the enabled and selected states without being told of them.
        if (segment.labelView)
            content.push_back(
                make<DefaultTextStyle>({.style = style,
                                        .child = make<IconTheme>({.data = {.color = foreground},
                                                                  .child = segment.labelView})}));
        else if (segment.label)
            content.push_back(make<Text>({.data = *segment.label, .style = style, .maxLines = 1}));
        // Segments after the first carry one border side as a divider, so three segments have two
        // dividers and none doubles the outer outline.
        const DecorationPtr decoration = BoxDecoration::make(
            {.color = selected ? std::optional(scheme.secondaryContainer) : std::nullopt,
             .border = i > 0 ? Border::only(BorderSide::none(), BorderSide::none(),
                                            BorderSide::none(), outline)
                             : nullptr});
        // An enabled segment paints its fill as ink, so that the focus and hover overlays of its
        // InkWell show over it; Tab reaches it and Enter or Space presses it.
        ViewPtr body =
            make<Container>({.alignment = AlignmentGeometry(Alignment::center()),
                             .padding = EdgeInsetsGeometry(EdgeInsets::symmetric(12, 0)),
                             .decoration = enabled ? nullptr : decoration,
                             .constraints = BoxConstraints{kSegmentMinWidth, kInfinity,
                                                           kSegmentHeight, kSegmentHeight},
                             .child = make<Row>({.mainAxisSize = MainAxisSize::min,
                                                 .crossAxisAlignment = CrossAxisAlignment::center,
                                                 .children = std::move(content)})});
        // Disabled segments skip this block, so they have no tap handler and no overlays.
        if (enabled) {
            // The overlays are tinted with the colour of content on the current fill, so they
            // contrast with it in both states.
            const Color overlay = selected ? scheme.onSecondaryContainer : scheme.onSurface;
            body = make<Material>(
                {.type = MaterialType::transparency,
                 .child = make<InkWell>(
                     {.child = make<Ink>({.decoration = decoration, .child = std::move(body)}),
                      .onTap =
                          [this, value = segment.value, onChanged = m_props.onSelectionChanged] {
                              // The value and the callback are copies held by the handler, while
                              // the current selection is read from this view's props when the tap
                              // comes.
                              onChanged(selectionAfterTap(value));
                          },
                      .focusColor = overlay.withOpacity(m3::kFocusStateOpacity),
                      .hoverColor = overlay.withOpacity(m3::kHoverStateOpacity),
                      .highlightColor = overlay.withOpacity(m3::kPressedStateOpacity)})});
        }
        // Identical Expanded wrappers share the row's width equally among the segments.
        segments.push_back(make<Expanded>({.child = std::move(body)}));
    }
    // 40 / 2 = 20. The outline and the clip must use the same radius, or the fills of the end
    // segments would stick out past the rounded border.
    const BorderRadius radius = BorderRadius::circular(kSegmentHeight / 2);
    return make<IntrinsicWidth>(
        {.child = make<Container>(
             {.decoration =
                  BoxDecoration::make({.border = Border::all(outline), .borderRadius = radius}),
              .child = make<ClipRRect>({.borderRadius = radius,
                                        .child = make<Row>({.mainAxisSize = MainAxisSize::min,
                                                            .children = std::move(segments)})})})});
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::SegmentedButton)
