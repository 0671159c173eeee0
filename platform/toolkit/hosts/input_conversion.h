#pragma once

// Qt's input events turned into the engine's: pointer events in logical pixels, key events with
// the USB HID usage of the physical key, and input-method text.

#include "toolkit/gestures/pointer_event.h"
#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/services/text_input.h"

#include <cstdint>

class QInputMethodEvent;
class QKeyEvent;
class QMouseEvent;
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

} // namespace tk
