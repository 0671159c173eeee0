/*
 * Shifts a child at paint time by fractions of this box's size, leaving layout alone. Painting,
 * hit testing and coordinate mapping all take the shift from pixelOffset(), so they agree on where
 * the child appears unless hit-test shifting is turned off.
 */
#include "toolkit/rendering/fractional_translation_box.h"

#include "toolkit/rendering/painting_context.h"

#include <cmath>

namespace tk {

void RenderFractionalTranslation::setTranslation(Offset translation)
{
    if (!std::isfinite(translation.dx))
        translation.dx = 0;
    if (!std::isfinite(translation.dy))
        translation.dy = 0;
    if (translation == m_translation)
        return;
    m_translation = translation;
    // Only paint is requested, since the shift does not affect layout.
    markNeedsPaint();
}

void RenderFractionalTranslation::setTransformHitTests(bool transform)
{
    // Nothing is repainted: the flag is read only by hit testing.
    m_transformHitTests = transform;
}

Offset RenderFractionalTranslation::pixelOffset() const
{
    // A translation of (0.5, -1) on a 200 by 40 box gives (100, -40). The size must be known, so
    // this needs a finished layout.
    return {m_translation.dx * size().width, m_translation.dy * size().height};
}

void RenderFractionalTranslation::paint(PaintingContext& context, Offset offset)
{
    if (child())
        context.paintChild(*child(), offset + pixelOffset());
}

bool RenderFractionalTranslation::hitTest(BoxHitTestResult& result, Offset position)
{
    // The box itself may lie elsewhere than its child is painted: test against the child.
    return hitTestChildren(result, position);
}

bool RenderFractionalTranslation::hitTestChildren(BoxHitTestResult& result, Offset position)
{
    RenderBox* c = child();
    if (!c)
        return false;
    const Offset shift = m_transformHitTests ? pixelOffset() : Offset{};
    return result.addWithPaintOffset(
        shift, position, [c](BoxHitTestResult& r, Offset p) { return c->hitTest(r, p); });
}

void RenderFractionalTranslation::applyPaintTransform(const RenderBox& child,
                                                      Matrix4& transform) const
{
    RenderProxyBox::applyPaintTransform(child, transform);
    const Offset shift = pixelOffset();
    transform.translate(shift.dx, shift.dy);
}

} // namespace tk
