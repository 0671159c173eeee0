#pragma once

// Paints its child moved by a fraction of the child's own size (0.5, 0 moves it right by half
// its width). Layout is not affected; pointers follow the painted position when asked to.

#include "toolkit/rendering/single_child_box.h"

namespace tk {

class RenderFractionalTranslation final : public RenderProxyBox {
public:
    // Non-finite fractions count as 0.
    void setTranslation(Offset translation);
    Offset translation() const { return m_translation; }
    void setTransformHitTests(bool transform);

    QString typeName() const override { return QStringLiteral("RenderFractionalTranslation"); }
    RenderKind kind() const override { return RenderKind::effect; }
    void paint(PaintingContext& context, Offset offset) override;
    bool hitTest(BoxHitTestResult& result, Offset position) override;
    bool hitsOutsideSize() const override { return true; }
    void applyPaintTransform(const RenderBox& child, Matrix4& transform) const override;

protected:
    bool hitTestChildren(BoxHitTestResult& result, Offset position) override;

private:
    Offset pixelOffset() const;

    Offset m_translation;
    bool m_transformHitTests = true;
};

} // namespace tk
