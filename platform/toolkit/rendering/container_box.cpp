/*
 * Keeps a list of child pointers, pairing insertion with adoptChild and removal with dropChild,
 * and runs painting, hit testing and baseline queries over it. Those three read the offsets in the
 * children's parent data, so a subclass's layout has to set them first.
 */
#include "toolkit/rendering/container_box.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/rendering/painting_context.h"

#include <algorithm>

namespace tk {

void ContainerRenderBox::insertChild(RenderBox& child, std::size_t index)
{
    // An index past the end appends: with 2 children, index 9 becomes 2. Without the clamp the
    // iterator below would be out of range.
    index = std::min(index, m_children.size());
    m_children.insert(m_children.begin() + std::ptrdiff_t(index), &child);
    adoptChild(child);
}

void ContainerRenderBox::removeChild(RenderBox& child)
{
    const auto it = std::find(m_children.begin(), m_children.end(), &child);
    if (it == m_children.end())
        return;
    m_children.erase(it);
    dropChild(child);
}

void ContainerRenderBox::setChildOrder(const std::vector<RenderBox*>& order)
{
    if (order == m_children)
        return;
    // Sorted copies compare the members regardless of order but still count repeats: {b, a}
    // matches {a, b}, while {a, a} does not. On a mismatch the current order stays.
    std::vector<RenderBox*> sortedNew = order;
    std::vector<RenderBox*> sortedOld = m_children;
    std::sort(sortedNew.begin(), sortedNew.end());
    std::sort(sortedOld.begin(), sortedOld.end());
    if (sortedNew != sortedOld) {
        reportIssue(IssueKind::Layout,
                    typeName() + u": a new child order must hold the same children");
        return;
    }
    m_children = order;
    markNeedsLayout();
}

void ContainerRenderBox::visitChildren(const std::function<void(RenderObject&)>& visitor) const
{
    for (RenderBox* child : m_children)
        visitor(*child);
}

void ContainerRenderBox::paint(PaintingContext& context, Offset offset)
{
    for (RenderBox* child : m_children)
        context.paintChild(*child, offset + childOffset(*child));
}

bool ContainerRenderBox::hitTestChildren(BoxHitTestResult& result, Offset position)
{
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        RenderBox* child = *it;
        const Offset offset = childOffset(*child);
        if (!child->mayBeHitAt(position - offset))
            continue;
        const bool hit =
            result.addWithPaintOffset(offset, position, [child](BoxHitTestResult& r, Offset p) {
                return child->hitTest(r, p);
            });
        if (hit)
            return true;
    }
    return false;
}

std::optional<double> ContainerRenderBox::computeDistanceToActualBaseline(TextBaseline baseline)
{
    // The first child in list order that has a baseline decides. Its distance is moved into this
    // box's coordinates: 12 in a child at dy 5 gives 17.
    for (RenderBox* child : m_children) {
        if (const std::optional<double> d = child->distanceToBaseline(baseline))
            return *d + childOffset(*child).dy;
    }
    return std::nullopt;
}

} // namespace tk
