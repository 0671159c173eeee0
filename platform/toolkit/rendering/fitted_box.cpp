/*
 * Lays the child out at its own size, then scales and aligns it into the box. The box's size
 * follows from the child's size, the constraints and the fit; childTransform then derives one
 * matrix from both sizes. Painting, hit testing and coordinate mapping all use that matrix, so
 * they agree, but it holds only after layout. When there is no matrix, nothing is painted or hit.
 */
#include "toolkit/rendering/fitted_box.h"

#include "toolkit/rendering/painting_context.h"

namespace tk {

void RenderFittedBox::setFit(BoxFit fit)
{
    if (m_fit == fit)
        return;
    m_fit = fit;
    // The fit takes part in choosing the box's size, so a repaint alone would not do.
    markNeedsLayout();
}

void RenderFittedBox::setClipBehavior(Clip clip)
{
    if (m_clip == clip)
        return;
    m_clip = clip;
    markNeedsPaint();
}

Size RenderFittedBox::sizeFor(const BoxConstraints& c, Size childSize) const
{
    if (m_fit == BoxFit::scaleDown) {
        // Loosening drops the minimum, so a small child is not scaled up to reach it; the final
        // constrain applies it to the box alone. A 50 by 25 child under a 100 by 100 minimum keeps
        // 50 by 25 here, then the box becomes 100 by 100.
        const Size unconstrained =
            c.loosen().constrainSizeAndAttemptToPreserveAspectRatio(childSize);
        return c.constrain(unconstrained);
    }
    return c.constrainSizeAndAttemptToPreserveAspectRatio(childSize);
}

void RenderFittedBox::performLayout()
{
    if (!child()) {
        setSize(constraints().smallest());
        return;
    }
    // The box's own constraints are kept from the child, just as in computeDryLayout. Its size is
    // read next, so the child must be laid out with ParentUsesSize::Yes.
    child()->layout(BoxConstraints{}, ParentUsesSize::Yes);
    setSize(sizeFor(constraints(), child()->size()));
}

Size RenderFittedBox::computeDryLayout(const BoxConstraints& constraints)
{
    if (!child())
        return constraints.smallest();
    return sizeFor(constraints, child()->dryLayout(BoxConstraints{}));
}

std::optional<Matrix4> RenderFittedBox::childTransform() const
{
    if (!child() || child()->size().isEmpty() || size().isEmpty())
        return std::nullopt;
    const Size childSize = child()->size();
    const FittedSizes sizes = applyBoxFit(m_fit, childSize, size());
    // An empty source would make the scales below divide by zero.
    if (sizes.source.isEmpty())
        return std::nullopt;
    const double scaleX = sizes.destination.width / sizes.source.width;
    const double scaleY = sizes.destination.height / sizes.source.height;
    const Alignment a = resolvedAlignment();
    const Rect sourceRect = a.inscribe(sizes.source, Rect::fromOffsetAndSize({}, childSize));
    const Rect destinationRect = a.inscribe(sizes.destination, Rect::fromOffsetAndSize({}, size()));
    // Points pass through these steps in reverse: move the source corner to the origin, scale,
    // then move to the destination. With a 50 by 50 source centred in a 100 by 50 child and a 100
    // by 100 destination, x = 25 lands on 0 and x = 75 on 100.
    Matrix4 transform = Matrix4::translation(destinationRect.left, destinationRect.top);
    transform.scale(scaleX, scaleY);
    transform.translate(-sourceRect.left, -sourceRect.top);
    return transform;
}

bool RenderFittedBox::overflows() const
{
    if (!child())
        return false;
    const std::optional<Matrix4> t = childTransform();
    if (!t)
        return false;
    // Maps the whole child, not just the source part, so cropped edges count as overflow. The 1e-9
    // margin keeps rounding errors from causing a clip.
    const Rect painted = t->transformRect(Rect::fromOffsetAndSize({}, child()->size()));
    return painted.left < -1e-9 || painted.top < -1e-9 || painted.right > size().width + 1e-9 ||
           painted.bottom > size().height + 1e-9;
}

void RenderFittedBox::paint(PaintingContext& context, Offset offset)
{
    const std::optional<Matrix4> transform = childTransform();
    if (!transform)
        return;
    RenderBox* c = child();
    // The matrix is captured by reference, so this callback must run before paint returns.
    auto paintTransformed = [c, &transform](PaintingContext& ctx, Offset o) {
        ctx.pushTransform(o, *transform,
                          [c](PaintingContext& inner, Offset p) { inner.paintChild(*c, p); });
    };
    if (overflows() && m_clip != Clip::none)
        context.pushClipRect(offset, Rect::fromOffsetAndSize({}, size()), m_clip, paintTransformed);
    else
        paintTransformed(context, offset);
}

void RenderFittedBox::applyPaintTransform(const RenderBox&, Matrix4& transform) const
{
    // Without a matrix the child is not painted, so its coordinates collapse to a single point.
    if (const std::optional<Matrix4> t = childTransform())
        transform.multiply(*t);
    else
        transform.scale(0, 0);
}

bool RenderFittedBox::hitTestChildren(BoxHitTestResult& result, Offset position)
{
    const std::optional<Matrix4> transform = childTransform();
    if (!transform)
        return false;
    // Tested in the box's coordinates, before the mapping: parts cropped by the clip must not be
    // hit.
    if (m_clip != Clip::none && !Rect::fromOffsetAndSize({}, size()).contains(position))
        return false;
    RenderBox* c = child();
    return result.addWithPaintTransform(
        *transform, position, [c](BoxHitTestResult& r, Offset p) { return c->hitTest(r, p); });
}

} // namespace tk
