#pragma once

// The toolkit's logical key vocabulary. A key that produces printable text is identified by its
// (lower-case) character; a letter key is its letter's character code ("a" is 0x61) whatever the
// modifiers. Any other key carries Qt's key code in a plane of its own, and the keys of the
// numeric keypad in another one, so numpad Enter is not the main Enter.

#include <QtCore/qnamespace.h>

#include <cstdint>

namespace tk {

inline constexpr std::uint64_t kPlatformKeyPlane = 0x1100000000ULL;
inline constexpr std::uint64_t kNumpadKeyPlane = 0x1200000000ULL;

constexpr std::uint64_t platformKey(Qt::Key key)
{
    return kPlatformKeyPlane | std::uint64_t(key);
}

constexpr std::uint64_t numpadKey(Qt::Key key)
{
    return kNumpadKeyPlane | std::uint64_t(key);
}

// The logical keys the toolkit names (a key value is a std::uint64_t of the vocabulary above).
struct LogicalKeyboardKey {
    static constexpr std::uint64_t enter = platformKey(Qt::Key_Return);
    static constexpr std::uint64_t numpadEnter = numpadKey(Qt::Key_Enter);
    static constexpr std::uint64_t escape = platformKey(Qt::Key_Escape);
    static constexpr std::uint64_t tab = platformKey(Qt::Key_Tab);
    static constexpr std::uint64_t space = u' ';
    static constexpr std::uint64_t backspace = platformKey(Qt::Key_Backspace);
    static constexpr std::uint64_t del = platformKey(Qt::Key_Delete);
    static constexpr std::uint64_t arrowUp = platformKey(Qt::Key_Up);
    static constexpr std::uint64_t arrowDown = platformKey(Qt::Key_Down);
    static constexpr std::uint64_t arrowLeft = platformKey(Qt::Key_Left);
    static constexpr std::uint64_t arrowRight = platformKey(Qt::Key_Right);
    static constexpr std::uint64_t home = platformKey(Qt::Key_Home);
    static constexpr std::uint64_t end = platformKey(Qt::Key_End);
    static constexpr std::uint64_t pageUp = platformKey(Qt::Key_PageUp);
    static constexpr std::uint64_t pageDown = platformKey(Qt::Key_PageDown);
    static constexpr std::uint64_t insert = platformKey(Qt::Key_Insert);
    static constexpr std::uint64_t control = platformKey(Qt::Key_Control);
    static constexpr std::uint64_t shift = platformKey(Qt::Key_Shift);
    static constexpr std::uint64_t alt = platformKey(Qt::Key_Alt);
    static constexpr std::uint64_t meta = platformKey(Qt::Key_Meta);

    // The letter keys "a" to "z" (lower case expected).
    static constexpr std::uint64_t letter(char16_t c) { return std::uint64_t(c); }

    // The function keys F1 to F12 (n from 1 to 12).
    static constexpr std::uint64_t function(int n)
    {
        return platformKey(Qt::Key(Qt::Key_F1 + (n - 1)));
    }
};

// USB HID usages (page 7) of the modifier keys, left and right.
inline constexpr std::uint64_t kUsbLeftControl = 0x700E0;
inline constexpr std::uint64_t kUsbLeftShift = 0x700E1;
inline constexpr std::uint64_t kUsbLeftAlt = 0x700E2;
inline constexpr std::uint64_t kUsbLeftMeta = 0x700E3;
inline constexpr std::uint64_t kUsbRightControl = 0x700E4;
inline constexpr std::uint64_t kUsbRightShift = 0x700E5;
inline constexpr std::uint64_t kUsbRightAlt = 0x700E6;
inline constexpr std::uint64_t kUsbRightMeta = 0x700E7;

} // namespace tk
