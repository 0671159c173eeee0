#pragma once

// Keyboard shortcuts written as text: modifier words and a key joined by "+" ("ctrl+shift+s").

#include <QStringView>

#include <cstdint>
#include <optional>

namespace tk {
class SingleActivator;
}

namespace quorl::QuorlValueParser {

// The activator for the last piece's key with exactly the modifiers named before it ("ctrl" or
// "control", "shift", "alt" or "option", "meta" or "cmd"; other words are ignored), in any
// letter case. Pieces are not trimmed, so "ctrl + s" names no key. Nothing when the last piece
// names no key.
[[nodiscard]] std::optional<tk::SingleActivator> parseShortcut(QStringView text);
// A lower-case key name: "a" to "z", "backspace", "escape" or "esc", "tab", "enter", "space",
// the arrows "up", "down", "left", "right", and "f1" to "f12". Nothing for any other text.
[[nodiscard]] std::optional<std::uint64_t> parseLogicalKey(QStringView text);

} // namespace quorl::QuorlValueParser
