#pragma once

// The DevTools form of a key the web preview's page view received: the parameters of one
// Input.dispatchKeyEvent, so the page sees the key as a real keyboard's (keydown with its key,
// code and key code, the typed text, keyup). A press that types text is a "keyDown" with the
// text; one that types none (arrows, Backspace, Tab, a shortcut with Ctrl, Alt or Meta) is a
// "rawKeyDown", which Chromium runs as an editing command or focus move without inserting text.

#include "base/value.h"

#include <optional>

namespace tk {
struct KeyEvent;
}

namespace quorl {

// None for a key that has no DevTools form (a bare platform key the page cannot know).
[[nodiscard]] std::optional<Value> cdpKeyEventParams(const tk::KeyEvent& event);

} // namespace quorl
