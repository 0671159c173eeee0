/*
 * Views that paint decorations around a child, and a convenience view assembled from
 * single-purpose ones. Container::build() starts from the child and wraps it step by step, so each
 * later wrapper lies outside the earlier ones, and wrappers that are not needed are left out. The
 * order of the steps therefore decides what is padded, clipped, sized or transformed.
 */
#include "toolkit/widgets/decoration_views.h"

#include "toolkit/widgets/ticker_provider.h"

#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/paint_effect_views.h"

namespace tk {

// DecoratedBox

std::unique_ptr<RenderObject> DecoratedBox::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderDecoratedBox>(*this, context);
}

void DecoratedBox::updateRenderObject(BuildContext& context, RenderObject& object) const
{
    auto& box = renderObjectAs<RenderDecoratedBox>(object);
    box.setTextDirection(Directionality::of(context));
    box.setDecoration(m_props.decoration);
    box.setPosition(m_props.position);
    box.setAnimatesImages(TickerMode::of(context));
}

// Container

ViewPtr Container::build(BuildContext& context) const
{
    const Props& p = m_props;
    const TextDirection direction = Directionality::of(context);
    std::optional<BoxConstraints> constraints = p.constraints;
    if (p.width || p.height) {
        constraints = constraints ? constraints->tighten(p.width, p.height)
                                  : BoxConstraints::tightFor(p.width, p.height);
    }

    ViewPtr current = p.child;
    // Tight constraints already fix the size, so no filler is needed then. With the filler,
    // alignment is ignored, as there is nothing to align.
    if (!current && (!constraints || !constraints->isTight())) {
        // Nothing inside: fill bounded room, take none where it is unbounded.
        current = make<LimitedBox>(
            {.maxWidth = 0,
             .maxHeight = 0,
             .child = make<ConstrainedBox>({.constraints = BoxConstraints::expand()})});
    } else if (p.alignment) {
        current = make<Align>({.alignment = *p.alignment, .child = current});
    }

    EdgeInsetsGeometry padding = p.padding.value_or(EdgeInsetsGeometry{});
    // The decoration's own padding is added to the given one: 8 and 2 on a side make 10. Resolving
    // first turns start and end into left and right for the sum.
    if (p.decoration)
        padding = EdgeInsetsGeometry(padding.resolve(direction) + p.decoration->padding(direction));
    if (!(padding == EdgeInsetsGeometry{}))
        current = make<Padding>({.padding = padding, .child = current});

    if (p.color && !p.decoration)
        current = make<ColoredBox>({.color = *p.color, .child = current});
    // Inside the decorated box, so only the content is clipped and not the decoration. The clipper
    // runs after build() and so holds its own copies.
    if (p.clipBehavior != Clip::none && p.decoration) {
        DecorationPtr decoration = p.decoration;
        current = make<ClipPath>({.clipper =
                                      [decoration, direction](Size size) {
                                          return decoration->clipPath(
                                              Rect::fromOffsetAndSize({}, size), direction);
                                      },
                                  .clipBehavior = p.clipBehavior,
                                  .child = current});
    }
    if (p.decoration)
        current = make<DecoratedBox>({.decoration = p.decoration, .child = current});
    if (p.foregroundDecoration)
        current = make<DecoratedBox>({.decoration = p.foregroundDecoration,
                                      .position = DecorationPosition::foreground,
                                      .child = current});
    // Outside the padding: width 100 with 10 on each side leaves 80 for the child. The margin
    // comes outside this, so 5 on each side makes 110 in all.
    if (constraints)
        current = make<ConstrainedBox>({.constraints = *constraints, .child = current});
    if (p.margin)
        current = make<Padding>({.padding = *p.margin, .child = current});
    // Outermost, so the margin is transformed too.
    if (p.transform)
        current = make<Transform>(
            {.transform = *p.transform, .alignment = p.transformAlignment, .child = current});
    return current;
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Container)
TK_DEFINE_VIEW_FACTORY(tk::DecoratedBox)
