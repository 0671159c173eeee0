#pragma once

// FittedBox: lays the child out without constraints and scales it to fit this box by a BoxFit,
// positioned by an alignment; the part that overflows is clipped when asked.

#include "toolkit/painting/box_fit.h"
#include "toolkit/painting/paint.h"
#include "toolkit/rendering/single_child_box.h"

namespace tk {

class RenderFittedBox final : public RenderAligningShiftedBox {
public:
    void setFit(BoxFit fit);
    void setClipBehavior(Clip clip);
    QString typeName() const override { return QStringLiteral("RenderFittedBox"); }
    void paint(PaintingContext& context, Offset offset) override;
    void applyPaintTransform(const RenderBox& child, Matrix4& transform) const override;

protected:
    void performLayout() override;
    Size computeDryLayout(const BoxConstraints& constraints) override;
    bool hitTestChildren(BoxHitTestResult& result, Offset position) override;

private:
    Size sizeFor(const BoxConstraints& constraints, Size childSize) const;
    // Child coordinates to this box's; null when the child has no area.
    std::optional<Matrix4> childTransform() const;
    bool overflows() const;

    BoxFit m_fit = BoxFit::contain;
    Clip m_clip = Clip::none;
};

} // namespace tk
