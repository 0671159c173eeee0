#pragma once

// A pointer event as the engine receives it from the window host or from synthetic input, in
// logical pixels of the root view.
//
// One pointer id names one contact from its down to its up (a mouse gets a new id for every
// press); hovers carry the id of the device's current pointer. `device` names the physical
// device: the mouse tracker follows devices, gestures follow pointers. Trackpad gestures arrive as
// pan-zoom events with the accumulated pan and scale since their start.

#include "toolkit/foundation/geometry.h"

#include "base/value.h"

namespace tk {

enum class PointerEventKind {
    down,
    move,
    up,
    cancel,
    hover,
    // A scroll signal (a wheel turned); it claims no pointer.
    scroll,
    // The device left the window: everything under it is exited.
    remove,
    // A trackpad gesture (pinch or two-finger pan) begins, changes and ends.
    panZoomStart,
    panZoomUpdate,
    panZoomEnd
};
enum class PointerDeviceKind { mouse, touch, stylus, trackpad };

inline constexpr int kPrimaryButton = 0x01;
inline constexpr int kSecondaryButton = 0x02;
inline constexpr int kMiddleButton = 0x04;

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
    // Pan-zoom events: the pan and the scale since the gesture started (scale 1: unchanged).
    Offset pan{};
    double scale = 1.0;
    // Where the event lies in the receiving object's coordinates (set when dispatched).
    Offset localPosition{};
};

[[nodiscard]] QString pointerEventKindName(PointerEventKind kind);

// Whether an event of this kind starts, continues or ends a pointer's down sequence.
[[nodiscard]] inline bool startsSequence(PointerEventKind kind)
{
    return kind == PointerEventKind::down || kind == PointerEventKind::panZoomStart;
}
[[nodiscard]] inline bool endsSequence(PointerEventKind kind)
{
    return kind == PointerEventKind::up || kind == PointerEventKind::cancel ||
           kind == PointerEventKind::panZoomEnd;
}

} // namespace tk
