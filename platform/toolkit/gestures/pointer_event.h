#pragma once

// A pointer event as the engine receives it from the window host or from synthetic input, in
// logical pixels of the root view.

#include "toolkit/foundation/geometry.h"

#include "base/value.h"

namespace tk {

enum class PointerEventKind { down, move, up, cancel, hover, scroll };
enum class PointerDeviceKind { mouse, touch, stylus, trackpad };

inline constexpr int kPrimaryButton = 0x01;
inline constexpr int kSecondaryButton = 0x02;

struct PointerEvent {
    PointerEventKind kind = PointerEventKind::hover;
    int pointer = 0;
    int device = 0;
    PointerDeviceKind deviceKind = PointerDeviceKind::mouse;
    Offset position{};
    Offset delta{};
    int buttons = 0;
    Offset scrollDelta{};
    int modifiers = 0;
    quorl::Duration timeStamp{};
    bool synthesized = false;
    // Where the event lies in the receiving object's coordinates (set when dispatched).
    Offset localPosition{};
};

} // namespace tk
