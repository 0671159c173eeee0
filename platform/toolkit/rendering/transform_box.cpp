/*
 * Paints a child through a matrix and hit tests it through the same one. The matrix set by the
 * caller is combined with a pivot from origin and alignment, and painting, hit testing and
 * coordinate mapping all take that combined form, so they agree. Changes ask for a repaint but no
 * layout, so the box's own size never follows the transform. A matrix that cannot be drawn hides
 * the child and is reported once until another matrix is set.
 */
#include "toolkit/rendering/transform_box.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/rendering/painting_context.h"

#include <cmath>
#include <cstring>

namespace tk {

namespace {

// The determinant of the matrix's action on the plane (z row and column dropped).
double planarDeterminant(const Matrix4& m)
{
    // Index 2 is the z axis. Keeping 3 lets perspective count: scaling by 2 and 3 gives 6, while a
    // zero x scale, or a quarter turn about the y axis, gives about 0.
    const int idx[3] = {0, 1, 3};
    double e[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            e[r][c] = m.entry(idx[r], idx[c]);
    return e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
           e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
           e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
}

} // namespace

void RenderTransform::setTransform(const Matrix4& transform)
{
    // Bit for bit, so a matrix holding NaN equals itself (and is reported once).
    if (std::memcmp(m_transform.storage().data(), transform.storage().data(),
                    sizeof(double) * 16) == 0)
        return;
    m_transform = transform;
    // A different matrix earns its own report; changing the origin or alignment does not clear the
    // flag.
    m_reportedUnusable = false;
    markNeedsPaint();
}

void RenderTransform::setOrigin(std::optional<Offset> origin)
{
    // Besides spoiling the matrix, a NaN origin would never equal itself, so the comparison below
    // would ask for a repaint at every call.
    if (origin && !origin->isFinite()) {
        reportIssue(IssueKind::Paint, typeName() + u": a transform origin that is not finite is "
                                                   u"ignored");
        origin.reset();
    }
    if (m_origin == origin)
        return;
    m_origin = origin;
    markNeedsPaint();
}

void RenderTransform::setAlignment(std::optional<AlignmentGeometry> alignment)
{
    if (m_alignment == alignment)
        return;
    m_alignment = alignment;
    markNeedsPaint();
}

void RenderTransform::setTextDirection(TextDirection direction)
{
    if (m_textDirection == direction)
        return;
    m_textDirection = direction;
    markNeedsPaint();
}

void RenderTransform::setTransformHitTests(bool transform)
{
    // Only hit testing reads this flag, so nothing needs repainting.
    m_transformHitTests = transform;
}

void RenderTransform::setFilterQuality(std::optional<FilterQuality> quality)
{
    if (m_filterQuality == quality)
        return;
    m_filterQuality = quality;
    markNeedsPaint();
}

// Origin and alignment add up. In a 100x50 box, centre alignment with an origin of (10,0) puts the
// pivot at (60,25). It reads size(), so the box must have been laid out.
Matrix4 RenderTransform::effectiveTransform() const
{
    Offset pivot;
    if (m_origin)
        pivot = pivot + *m_origin;
    if (m_alignment)
        pivot = pivot + m_alignment->resolve(m_textDirection).alongSize(size());
    if (pivot == Offset{})
        return m_transform;
    // Applied to a point, these run from last to first: the pivot moves to zero, the transform
    // acts, and the pivot moves back. The pivot thus stays in place under a scale or rotation.
    Matrix4 result = Matrix4::translation(pivot.dx, pivot.dy);
    result.multiply(m_transform);
    result.translate(-pivot.dx, -pivot.dy);
    return result;
}

// Not a plain query: the first refusal reports an issue and sets the flag. The determinant is
// tested for finiteness as well, since finite entries can overflow when multiplied.
bool RenderTransform::usable(const Matrix4& m)
{
    const double det = planarDeterminant(m);
    if (m.isFinite() && std::isfinite(det) && det != 0)
        return true;
    if (!m_reportedUnusable) {
        m_reportedUnusable = true;
        reportIssue(IssueKind::Paint,
                    typeName() + (m.isFinite() ? QStringLiteral(": a transform that flattens its "
                                                                "child to nothing hides it")
                                               : QStringLiteral(": a transform that is not finite "
                                                                "hides its child")));
    }
    return false;
}

void RenderTransform::paint(PaintingContext& context, Offset offset)
{
    RenderBox* c = child();
    if (!c)
        return;
    const Matrix4 m = effectiveTransform();
    if (!usable(m))
        return;
    // A pure shift needs no transform pushed, so the child is painted at a moved offset and the
    // filter quality plays no part.
    if (const std::optional<Offset> translation = m.asTranslation()) {
        context.paintChild(*c, offset + *translation);
        return;
    }
    // Paints into the context it is handed, not the outer one, because the push decides where the
    // child is recorded.
    const auto paintChild = [c](PaintingContext& inner, Offset o) { inner.paintChild(*c, o); };
    if (m_filterQuality)
        context.pushSampledTransform(offset, m, *m_filterQuality, paintChild);
    else
        context.pushTransform(offset, m, paintChild);
}

bool RenderTransform::hitTest(BoxHitTestResult& result, Offset position)
{
    // The transformed child may lie outside this box: only the child decides.
    return hitTestChildren(result, position);
}

bool RenderTransform::hitTestChildren(BoxHitTestResult& result, Offset position)
{
    RenderBox* c = child();
    if (!c)
        return false;
    // With the flag off, the child is hit where it was laid out, not where it is painted.
    if (!m_transformHitTests)
        return RenderProxyBox::hitTestChildren(result, position);
    const Matrix4 m = effectiveTransform();
    // Checked directly rather than through usable(), so a hit test never reports an issue.
    if (!m.isFinite())
        return false;
    // The position is mapped back into the child's space: under a scale of 2 with no pivot,
    // (100,40) reaches the child as (50,20).
    return result.addWithPaintTransform(
        m, position, [c](BoxHitTestResult& r, Offset p) { return c->hitTest(r, p); });
}

void RenderTransform::applyPaintTransform(const RenderBox& child, Matrix4& transform) const
{
    RenderProxyBox::applyPaintTransform(child, transform);
    // Multiplied on the right, so a child's point goes through this transform first and then
    // through whatever the matrix already held.
    transform.multiply(effectiveTransform());
}

void RenderBackfaceCulled::paint(PaintingContext& context, Offset offset)
{
    if (!child())
        return;
    // Names the base class's paint on purpose: a plain paint() call would come back here and push
    // again without end.
    context.pushBackfaceCull(offset,
                             [this](PaintingContext& c, Offset o) { RenderProxyBox::paint(c, o); });
}

} // namespace tk
