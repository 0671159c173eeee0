#pragma once

// The base of boxes with a list of children (flex, stack, wrap and test layouts). Children are
// linked in paint order; hit testing goes in reverse, so the child painted last is hit first.
// Subclasses lay children out and set each child's BoxParentData offset.

#include "toolkit/rendering/render_box.h"

#include <vector>

namespace tk {

class ContainerRenderBox : public RenderBox {
public:
    const std::vector<RenderBox*>& children() const { return m_children; }
    // Inserts at `index` (clamped to the end).
    void insertChild(RenderBox& child, std::size_t index);
    void removeChild(RenderBox& child);
    // Puts the current children in a new order; `order` must hold exactly the current children.
    void setChildOrder(const std::vector<RenderBox*>& order);

    void visitChildren(const std::function<void(RenderObject&)>& visitor) const override;
    void paint(PaintingContext& context, Offset offset) override;

protected:
    bool hitTestChildren(BoxHitTestResult& result, Offset position) override;
    std::optional<double> computeDistanceToActualBaseline(TextBaseline baseline) override;
    Offset childOffset(const RenderBox& child) const { return boxParentData(child).offset; }
    void setChildOffset(RenderBox& child, Offset offset) { boxParentData(child).offset = offset; }

private:
    std::vector<RenderBox*> m_children;
};

} // namespace tk
