#pragma once

// Transforms of a child's painting: RenderTransform applies a 4x4 matrix (perspective
// included) about an origin or an alignment point, and hit-tests through its inverse;
// RenderBackfaceCulled hides its child while the transforms above it turn it away from the
// viewer. Neither changes layout.

#include "toolkit/foundation/alignment.h"
#include "toolkit/foundation/matrix4.h"
#include "toolkit/painting/paint.h"
#include "toolkit/rendering/single_child_box.h"

#include <optional>

namespace tk {

class RenderTransform final : public RenderProxyBox {
public:
    // A matrix that is not finite or flattens everything (no inverse in the plane) paints and
    // hits nothing; it is reported once per matrix.
    void setTransform(const Matrix4& transform);
    const Matrix4& transform() const { return m_transform; }
    // Where the matrix's origin lies in this box (added to the alignment point).
    void setOrigin(std::optional<Offset> origin);
    // The point of this box the matrix turns about (none: the top-left corner).
    void setAlignment(std::optional<AlignmentGeometry> alignment);
    void setTextDirection(TextDirection direction);
    // Whether pointers are transformed too (else they hit the child where it would be
    // untransformed).
    void setTransformHitTests(bool transform);
    void setFilterQuality(std::optional<FilterQuality> quality);

    // The matrix as applied: about the origin and alignment point.
    Matrix4 effectiveTransform() const;

    QString typeName() const override { return QStringLiteral("RenderTransform"); }
    RenderKind kind() const override { return RenderKind::effect; }
    void paint(PaintingContext& context, Offset offset) override;
    bool hitTest(BoxHitTestResult& result, Offset position) override;
    bool hitsOutsideSize() const override { return true; }
    void applyPaintTransform(const RenderBox& child, Matrix4& transform) const override;

protected:
    bool hitTestChildren(BoxHitTestResult& result, Offset position) override;

private:
    bool usable(const Matrix4& m);

    Matrix4 m_transform;
    std::optional<Offset> m_origin;
    std::optional<AlignmentGeometry> m_alignment;
    TextDirection m_textDirection = TextDirection::ltr;
    bool m_transformHitTests = true;
    std::optional<FilterQuality> m_filterQuality;
    bool m_reportedUnusable = false;
};

// Paints its child only while the transform accumulated from the screen down to it keeps the
// child facing the viewer: its z scale (entry [2][2]) is 0 or more. Decided each time the frame
// is drawn, so a cached picture never shows a stale decision. Lays out and hit-tests exactly like
// its child.
class RenderBackfaceCulled final : public RenderProxyBox {
public:
    QString typeName() const override { return QStringLiteral("RenderBackfaceCulled"); }
    RenderKind kind() const override { return RenderKind::effect; }
    void paint(PaintingContext& context, Offset offset) override;
};

} // namespace tk
