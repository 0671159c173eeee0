#pragma once

// The geometry shared by the layout overlay and its painter: the scale between the screen's
// design units and the overlay's view pixels, node rectangles in view pixels, half-open hit
// tests, parent indices and subtree ranges of the flat element tree. Pure functions.

#include "editing/inspector_records.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace quorl {

// View width / design width when the design width is above 0, else view height / design height
// when that is above 0, else 1.
[[nodiscard]] double overlayScale(const std::optional<QSizeF>& designSize, const QSizeF& viewSize);
// The divisor that turns view pixels back into design units: the scale, 1 when it is 0.
[[nodiscard]] inline double unitDivisor(double scale) { return scale == 0 ? 1.0 : scale; }

// The node's box with every edge multiplied by the scale; nothing without a position.
[[nodiscard]] std::optional<QRectF> scaledRect(const InspectorTreeNode& node, double scale);

// left <= x < right and top <= y < bottom.
[[nodiscard]] bool containsHalfOpen(const QRectF& rect, const QPointF& point);

// For each node the index of the nearest earlier node of smaller depth, -1 for a root.
[[nodiscard]] std::vector<int> parentIndices(const std::vector<InspectorTreeNode>& nodes);

// One past the last node of the subtree that starts at `index`.
[[nodiscard]] int subtreeEnd(const std::vector<InspectorTreeNode>& nodes, int index);

} // namespace quorl
