/*
 * Lays out the children as a row of equally tall buttons inside one rounded outline. For each
 * child, build works out its colours and the divider from its neighbour, then adds ink and a tap
 * handler if onPressed is set. The finished row is clipped to the corners of the group. No
 * selection is stored here: isSelected is read in each build, and a press only reports an index.
 */
#include "toolkit/material/toggle_buttons.h"

#include "toolkit/material/ink_well.h"
#include "toolkit/material/material.h"
#include "toolkit/material/theme.h"
#include "toolkit/material/theme_data.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"

namespace tk {

ViewPtr ToggleButtons::build(BuildContext& context) const
{
    const ThemeData theme = Theme::of(context);
    const auto& scheme = theme.colorScheme;
    // The callback alone decides this, for the whole group; single buttons cannot be disabled.
    const bool enabled = static_cast<bool>(m_props.onPressed);
    // A disabled group tries its own border colour first, then the normal one, then a faint
    // onSurface.
    const Color outline =
        !enabled ? m_props.disabledBorderColor.value_or(
                       m_props.borderColor.value_or(scheme.onSurface.withOpacity(0.12)))
                 : m_props.borderColor.value_or(scheme.onSurface.withOpacity(0.12));
    const BorderSide side{.color = outline, .width = m_props.borderWidth};
    // A selected button's edges take the selected outline colour where one is given.
    const BorderSide selectedSide{.color = enabled ? m_props.selectedBorderColor.value_or(outline)
                                                   : outline,
                                  .width = m_props.borderWidth};
    std::vector<ViewPtr> buttons;
    for (std::size_t i = 0; i < m_props.children.size(); ++i) {
        // The bounds check lets isSelected be shorter than the children; buttons past its end are
        // off.
        const bool selected = i < m_props.isSelected.size() && m_props.isSelected[i];
        // Disabled is tested before selected, so a selected button in a disabled group takes the
        // disabled content colour, though it still gets its fill below.
        const Color foreground =
            !enabled   ? m_props.disabledColor.value_or(scheme.onSurface.withOpacity(0.38))
            : selected ? m_props.selectedColor.value_or(scheme.primary)
                       : m_props.color.value_or(scheme.onSurface.withOpacity(0.87));
        // A given fill is used as it is; only the fallback, made from the selected or primary
        // colour, is thinned to 12 percent.
        const Color fill = m_props.fillColor.value_or(
            m_props.selectedColor.value_or(scheme.primary).withOpacity(0.12));
        // The divider belongs to both neighbours, so it is highlighted when either is selected.
        // With only button 1 of three selected, the dividers of buttons 1 and 2 are highlighted.
        // Testing i > 0 first keeps the unsigned i - 1 from wrapping round.
        const bool edgeSelected =
            selected || (i > 0 && i - 1 < m_props.isSelected.size() && m_props.isSelected[i - 1]);
        // The first button has no divider, as the outline of the group already borders it.
        const DecorationPtr decoration = BoxDecoration::make(
            {.color = selected ? std::optional(fill) : std::nullopt,
             .border = i > 0 ? Border::only(BorderSide::none(), BorderSide::none(),
                                            BorderSide::none(), edgeSelected ? selectedSide : side)
                             : nullptr});
        // An enabled button paints its fill as ink, so that the focus and hover overlays of its
        // InkWell show over it; Tab reaches it and Enter or Space presses it.
        ViewPtr body = make<Container>(
            {.alignment = AlignmentGeometry(Alignment::center()),
             .padding = EdgeInsetsGeometry(EdgeInsets::symmetric(8, 0)),
             .decoration = enabled ? nullptr : decoration,
             .constraints =
                 BoxConstraints{m_props.minWidth, kInfinity, m_props.minHeight, kInfinity},
             .child = make<DefaultTextStyle>(
                 {.style = theme.textTheme.bodyMedium.merge(TextStyle{.color = foreground}),
                  .child = m_props.children[i]})});
        if (enabled) {
            // The handler holds its own copies of the callback and the index, so it depends
            // neither on this view nor on the loop variable. The transparent Material gives the
            // ink a surface without painting a background.
            body = make<Material>(
                {.type = MaterialType::transparency,
                 .child = make<InkWell>(
                     {.child = make<Ink>({.decoration = decoration, .child = std::move(body)}),
                      .onTap = [onPressed = m_props.onPressed, index = int(i)] {
                          onPressed(index);
                      }})});
        }
        buttons.push_back(std::move(body));
    }
    const BorderRadius radius = BorderRadius::circular(m_props.borderRadius);
    // The intrinsic height gives the row a definite height, that of its tallest button, to which
    // stretch then extends the others. Outline and clip share one radius, so that fills do not
    // stick out at the corners.
    return make<IntrinsicHeight>(
        {.child = make<Container>(
             {.decoration =
                  BoxDecoration::make({.border = Border::all(side), .borderRadius = radius}),
              .child = make<ClipRRect>(
                  {.borderRadius = radius,
                   .child = make<Row>({.mainAxisSize = MainAxisSize::min,
                                       .crossAxisAlignment = CrossAxisAlignment::stretch,
                                       .children = std::move(buttons)})})})});
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::ToggleButtons)
