#pragma once

// A keyboard event as the engine receives it from the window host or from synthetic input.
// `physical` is the USB HID usage (page 0x07 shifted left by 16, plus the usage); `logical` is the
// key's identifier in the toolkit's logical key vocabulary (a character code for printable keys).

#include "base/value.h"

#include <QString>

#include <cstdint>

namespace tk {

enum class KeyEventKind { down, repeat, up };

inline constexpr int kShiftModifier = 0x1;
inline constexpr int kControlModifier = 0x2;
inline constexpr int kAltModifier = 0x4;
inline constexpr int kMetaModifier = 0x8;

struct KeyEvent {
    KeyEventKind kind = KeyEventKind::down;
    std::uint64_t physical = 0;
    std::uint64_t logical = 0;
    // The text the key produces, if any.
    QString character{};
    int modifiers = 0;
    quorl::Duration timeStamp{};
    bool synthesized = false;
};

[[nodiscard]] QString keyEventKindName(KeyEventKind kind);

} // namespace tk
