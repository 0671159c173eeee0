#include "toolkit/material/badge.h"

#include "toolkit/material/material_metrics.h"
#include "toolkit/material/theme.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/paint_effect_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"

namespace tk {

ViewPtr Badge::count(int64_t count, Props props)
{
    props.label = make<Text>({.data = QString::number(count)});
    return make<Badge>(std::move(props));
}

ViewPtr Badge::mark(BuildContext& context) const
{
    const Props& p = m_props;
    const ThemeData theme = Theme::of(context);
    const Color background = p.backgroundColor.value_or(theme.colorScheme.error);
    if (!p.label) {
        const double size = p.smallSize.value_or(m3::kBadgeSmallSize);
        return make<Container>(
            {.decoration = BoxDecoration::make({.color = background, .shape = BoxShape::circle}),
             .width = size,
             .height = size});
    }
    const double size = p.largeSize.value_or(m3::kBadgeLargeSize);
    TextStyle style = theme.textTheme.labelSmall;
    style.color = p.textColor.value_or(theme.colorScheme.onError);
    if (p.textStyle)
        style = p.textStyle->mergedOver(style);
    // The label centred in a pill as wide as the label: a Container's own alignment would
    // stretch it to all the room its parent offers.
    return make<Container>({
        .padding = p.padding.value_or(EdgeInsets::symmetric(m3::kBadgeLabelPadding, 0)),
        .decoration = BoxDecoration::make(
            {.color = background, .borderRadius = BorderRadius::circular(size / 2)}),
        .height = size,
        .constraints = BoxConstraints{.minWidth = size},
        .child =
            make<Center>({.widthFactor = 1.0,
                          .heightFactor = 1.0,
                          .child = make<DefaultTextStyle>({.style = style, .child = p.label})}),
    });
}

ViewPtr Badge::build(BuildContext& context) const
{
    const Props& p = m_props;
    std::vector<ViewPtr> layers;
    if (p.child)
        layers.push_back(p.child);
    if (p.isLabelVisible) {
        ViewPtr placed = make<Transform>(
            {.transform = Matrix4::translation(p.offset.dx, p.offset.dy), .child = mark(context)});
        if (p.child) {
            placed = Positioned::fill(
                make<Align>({.alignment = p.alignment.value_or(AlignmentDirectional::topEnd()),
                             .child = std::move(placed)}));
        }
        layers.push_back(std::move(placed));
    }
    return make<Stack>({.clipBehavior = Clip::none, .children = std::move(layers)});
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Badge)
