#pragma once

// Coordinate mapping between a render object and one of its ancestors, for the inspector's
// reads of the laid-out tree. A mapping fails (none) when the ancestor is not above the object,
// a box on the way has no size, or the result is not finite.
//
// Engine thread only, outside layout and paint.

#include "toolkit/foundation/geometry.h"
#include "toolkit/foundation/matrix4.h"

#include <optional>

namespace tk {
class RenderBox;
class RenderObject;
} // namespace tk

namespace quorl {

// The transform from `object`'s coordinates to `ancestor`'s.
[[nodiscard]] std::optional<tk::Matrix4> transformToAncestor(const tk::RenderObject& object,
                                                             const tk::RenderObject& ancestor);

// The box's own bounds (origin 0,0 and its size) mapped to the ancestor: the axis-aligned
// bounding box of the transformed rectangle.
[[nodiscard]] std::optional<tk::Rect> boundsInAncestor(const tk::RenderBox& box,
                                                       const tk::RenderObject& ancestor);

// Whether the box is attached and has been laid out.
[[nodiscard]] bool isLaidOutBox(const tk::RenderObject& object);

} // namespace quorl
