/*
 * Draws horizontal and vertical dividers with one shared function that differs only by axis. The
 * line is a single border side on a container exactly as thick as that border, centred in a box
 * that reserves the space around it.
 */
#include "toolkit/material/divider.h"

#include "toolkit/foundation/axis.h"
#include "toolkit/material/material_metrics.h"
#include "toolkit/material/theme.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/layout_views.h"

namespace tk {

namespace {

ViewPtr dividerLine(BuildContext& context, const DividerProps& p, Axis axis)
{
    const bool horizontal = axis == Axis::horizontal;
    const double space = p.space.value_or(m3::kDividerSpace);
    const double indent = p.indent.value_or(0.0);
    const double endIndent = p.endIndent.value_or(0.0);
    const double thickness = p.thickness.value_or(m3::kDividerThickness);
    const BorderSide side{.color = p.color.value_or(Theme::of(context).dividerColor),
                          .width = thickness};
    const auto border =
        horizontal ? Border::only(BorderSide::none(), BorderSide::none(), side)
                   : Border::only(BorderSide::none(), BorderSide::none(), BorderSide::none(), side);
    const EdgeInsets margin =
        horizontal ? EdgeInsets{indent, 0, endIndent, 0} : EdgeInsets{0, indent, 0, endIndent};
    Container::Props line{.decoration = BoxDecoration::make({.border = border}),
                          .margin = EdgeInsetsGeometry(margin)};
    // The box is as thick as the line, whose border fills it.
    if (horizontal)
        line.height = thickness;
    else
        line.width = thickness;
    // Only the size across the line is fixed. The other is left absent, so the length follows from
    // the parent's constraints.
    return make<SizedBox>({.width = horizontal ? std::optional<double>() : space,
                           .height = horizontal ? std::optional<double>(space) : std::nullopt,
                           .child = make<Center>({.child = make<Container>(std::move(line))})});
}

} // namespace

ViewPtr Divider::build(BuildContext& context) const
{
    return dividerLine(context, m_props, Axis::horizontal);
}

ViewPtr VerticalDivider::build(BuildContext& context) const
{
    return dividerLine(context, m_props, Axis::vertical);
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Divider)
TK_DEFINE_VIEW_FACTORY(tk::VerticalDivider)
