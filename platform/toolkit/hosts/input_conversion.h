#pragma once

// Qt's input events turned into the engine's: pointer events in logical pixels, key events with
// the USB HID usage of the physical key, and input-method text.

#include "toolkit/gestures/pointer_event.h"
#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/services/text_input.h"

#include <cstdint>
#include <optional>

class QInputMethodEvent;
class QKeyEvent;
class QMouseEvent;
class QNativeGestureEvent;
class QWheelEvent;

namespace tk {

// How far one wheel notch scrolls: three lines of 20 pixels.
inline constexpr double kPixelsPerWheelNotch = 60;

// The USB HID usage (page 7 in the high half) of a Linux evdev key code; 0 when unknown.
[[nodiscard]] std::uint64_t usbHidFromEvdev(std::uint32_t evdevCode);

[[nodiscard]] PointerEvent pointerFromMouse(const QMouseEvent& event, PointerEventKind kind);
[[nodiscard]] PointerEvent pointerFromWheel(const QWheelEvent& event);
[[nodiscard]] KeyEvent keyFromQt(const QKeyEvent& event);
[[nodiscard]] TextInputEdit textInputFromQt(const QInputMethodEvent& event);
[[nodiscard]] int modifiersFromQt(Qt::KeyboardModifiers modifiers);

// Trackpad pinches and two-finger pans (Qt's native gestures) as pan-zoom pointer events with the
// pan and scale accumulated since the gesture began. Each gesture gets the pointer id the caller
// passes at its beginning.
class TrackpadGestures {
public:
    // Nothing for gestures that are not pinches or pans (rotation, swipes) or that arrive without
    // a beginning.
    [[nodiscard]] std::optional<PointerEvent> convert(const QNativeGestureEvent& event,
                                                      int pointerForNewGesture);

private:
    bool m_active = false;
    int m_pointer = 0;
    Offset m_pan;
    double m_scale = 1.0;
};

} // namespace tk
