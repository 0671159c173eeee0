#pragma once

namespace tk {

// The scroll behaviours a scroll view can be given: always scrollable (even when the content
// fits), never scrollable by the user, bouncing past the ends, or clamped at the ends.
enum class ScrollPhysicsKind { alwaysScrollable, neverScrollable, bouncing, clamping };

} // namespace tk
