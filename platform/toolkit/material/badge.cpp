#include "toolkit/material/badge.h"

#include "toolkit/material/material_metrics.h"
#include "toolkit/material/theme.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/rendering/shifted_boxes.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/paint_effect_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"

namespace tk {

namespace {

// Places the mark at its alignment over the child, at its own size however small the child: a
// label wider than the mark is tall grows from there towards the end side, past the child's
// corner, so all of it shows.
class BadgePlacement final : public SingleChildLayoutDelegate {
public:
    BadgePlacement(Alignment alignment, bool rtl)
        : m_alignment(alignment)
        , m_rtl(rtl)
    {}
    BoxConstraints getConstraintsForChild(const BoxConstraints&) override { return {}; }
    Offset getPositionForChild(Size size, Size mark) override
    {
        // The mark's height is its least width (a dot, or the pill of one digit).
        const double square = mark.height;
        const Offset at = m_alignment.alongSize({size.width - square, size.height - square});
        return {m_rtl ? at.dx - (mark.width - square) : at.dx, at.dy};
    }
    bool shouldRelayout(const SingleChildLayoutDelegate& old) const override
    {
        const auto& o = static_cast<const BadgePlacement&>(old);
        return !(o.m_alignment == m_alignment) || o.m_rtl != m_rtl;
    }

private:
    Alignment m_alignment;
    bool m_rtl;
};

} // namespace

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
            const TextDirection direction = Directionality::of(context);
            const Alignment alignment =
                p.alignment.value_or(AlignmentDirectional::topEnd()).resolve(direction);
            placed = Positioned::fill(make<CustomSingleChildLayout>(
                {.delegate =
                     std::make_shared<BadgePlacement>(alignment, direction == TextDirection::rtl),
                 .child = std::move(placed)}));
        }
        layers.push_back(std::move(placed));
    }
    return make<Stack>({.clipBehavior = Clip::none, .children = std::move(layers)});
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Badge)
