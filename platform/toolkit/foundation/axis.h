#pragma once

namespace tk {

// The two directions boxes lay children out along.
enum class Axis { horizontal, vertical };

[[nodiscard]] constexpr Axis flipAxis(Axis axis)
{
    return axis == Axis::horizontal ? Axis::vertical : Axis::horizontal;
}

// Whether lines of children stack downwards (down) or upwards (up).
enum class VerticalDirection { up, down };

} // namespace tk
