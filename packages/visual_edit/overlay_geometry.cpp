/*
 * Converts node boxes from design units to view pixels and recovers the tree structure from a flat
 * list in which parents precede their children and only the depth tells them apart.
 */
#include "visual_edit/overlay_geometry.h"

namespace quorl {

double overlayScale(const std::optional<QSizeF>& designSize, const QSizeF& viewSize)
{
    if (designSize && designSize->width() > 0)
        return viewSize.width() / designSize->width();
    if (designSize && designSize->height() > 0)
        return viewSize.height() / designSize->height();
    return 1.0;
}

std::optional<QRectF> scaledRect(const InspectorTreeNode& node, double scale)
{
    const std::optional<InspectorRect> rect = node.rect();
    if (!rect)
        return std::nullopt;
    return QRectF(rect->left * scale, rect->top * scale, rect->width * scale,
                  rect->height * scale);
}

bool containsHalfOpen(const QRectF& rect, const QPointF& point)
{
    return rect.left() <= point.x() && point.x() < rect.right() && rect.top() <= point.y() &&
           point.y() < rect.bottom();
}

std::vector<int> parentIndices(const std::vector<InspectorTreeNode>& nodes)
{
    std::vector<int> parents(nodes.size(), -1);
    // Holds the chain of ancestors for the current node, deepest last; entries at the same or a
    // greater depth are finished and leave it. Depths 0, 1, 2, 1 give the parents -1, 0, 1, 0.
    std::vector<int> open;
    for (int i = 0; i < int(nodes.size()); ++i) {
        while (!open.empty() && nodes[std::size_t(open.back())].depth >= nodes[std::size_t(i)].depth)
            open.pop_back();
        parents[std::size_t(i)] = open.empty() ? -1 : open.back();
        open.push_back(i);
    }
    return parents;
}

int subtreeEnd(const std::vector<InspectorTreeNode>& nodes, int index)
{
    // The index must be valid. With depths 0, 1, 2, 1 the subtree at index 1 ends at 3, and a
    // leaf's ends right after itself.
    const int depth = nodes[std::size_t(index)].depth;
    int end = index + 1;
    while (end < int(nodes.size()) && nodes[std::size_t(end)].depth > depth)
        ++end;
    return end;
}

} // namespace quorl
