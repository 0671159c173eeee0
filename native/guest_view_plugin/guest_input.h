#pragma once

// The guest's end of the input relay: "__pointer" {kind, x, y, buttons, scroll, modifiers} and
// "__key" {type, virtualKey, character, modifiers} as the toolkit's events. Positions come in
// physical pixels of the guest's surface and leave in logical ones; scroll stays in logical
// pixels, positive toward the end of the content. "exit" removes the pointer; a character commits
// text; a virtual key is the Windows code of the editor's key table, read backwards.
//
// Plain functions; any thread.

#include "toolkit/gestures/pointer_event.h"
#include "toolkit/services/key_event.h"

#include "base/value.h"

#include <cstdint>
#include <optional>

namespace quorl {

// The toolkit's logical key for a Windows virtual-key code; none for a code the table lacks.
[[nodiscard]] std::optional<std::uint64_t> logicalKeyForVirtualKey(int virtualKey);

// Keeps the pointer ids across events: a new one for every press.
class GuestPointerState {
public:
    // The event for one "__pointer" message; none for a kind that is not relayed.
    [[nodiscard]] std::optional<tk::PointerEvent> pointerEvent(const Value& arguments,
                                                               double devicePixelRatio);

private:
    int m_pointer = 1;
    int m_buttons = 0;
};

// What one "__key" message gives: a key event, text to commit, or nothing.
struct GuestKeyInput {
    std::optional<tk::KeyEvent> key;
    QString text;
};
[[nodiscard]] GuestKeyInput keyInput(const Value& arguments);

} // namespace quorl
