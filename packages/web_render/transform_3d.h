#pragma once

#include <QString>

#include <optional>

namespace quorl {

// Whether a CSS transform text moves its box in three dimensions (a rotation about the X or Y
// axis, a perspective, or a translate3d with a depth other than zero). A stack whose child does
// so keeps its children in one 3D rendering context instead of stacking them by z-index.
[[nodiscard]] bool isThreeDTransform(const std::optional<QString>& css);

} // namespace quorl
