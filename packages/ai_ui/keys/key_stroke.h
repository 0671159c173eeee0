#pragma once

// KeyStroke: one key combination of the key map, with its text form ("mod+shift+z"), its label
// for people ("Ctrl+Shift+Z"), and the conversions from a key event and to a shortcut activator.
// `mod` is the primary modifier, which on this platform is Control; `ctrl` names Control
// explicitly; `meta` is the Super key.
//
// A value type; any thread.

#include "toolkit/widgets/shortcuts.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace tk {
struct KeyEvent;
class KeyboardState;
} // namespace tk

namespace quorl {

// One entry of the key-name table: the name used in key texts and the logical key it stands for.
struct KeyName {
    QString name;
    std::uint64_t logical = 0;
};

// The 61 key names in table order: "a" to "z", "0" to "9", "f1" to "f12", then "space", "enter",
// "escape", "tab", "backspace", "delete", "up", "down", "left", "right", "slash", "comma",
// "period".
[[nodiscard]] std::span<const KeyName> keyNames();

// Which keys besides the event's own are held when a key goes down; enough to tell AltGr (the
// right Alt, which X11 reports as Qt's AltGr key) from the left Alt.
struct HeldKeys {
    // kControlModifier... as the keyboard state holds them.
    int modifiers = 0;
    bool leftAlt = false;
    bool altGr = false;

    // The keys held now according to the window's keyboard state.
    [[nodiscard]] static HeldKeys of(const tk::KeyboardState& keyboard);
};

struct KeyStroke {
    QString key;
    bool mod = false;
    bool meta = false;
    bool ctrl = false;
    bool alt = false;
    bool shift = false;

    // Reads a key text: trimmed as a whole and lower-cased, split at "+", empty pieces dropped
    // (the pieces themselves are not trimmed). The last piece is a key name, every other one a
    // modifier ("mod"; "meta" or "cmd"; "ctrl" or "control"; "alt" or "option"; "shift"), in any
    // order and repeated at will. None for anything else.
    [[nodiscard]] static std::optional<KeyStroke> parse(const QString& text);

    // The stroke of a key-down event, or none for a key outside the table or an AltGr combination
    // (Control with AltGr held and the left Alt not). Control sets `mod`, never `ctrl`.
    [[nodiscard]] static std::optional<KeyStroke> fromEvent(const tk::KeyEvent& event,
                                                            const HeldKeys& held);

    // The canonical text: the set modifiers in the order mod, meta, ctrl, alt, shift, then the
    // key, joined by "+".
    [[nodiscard]] QString write() const;
    // "Ctrl" (once, for `mod` or `ctrl`), "Super", "Alt", "Shift", then the key's display
    // ("Space", "↩", "Esc", "/", ...; other names upper-cased), joined by "+".
    [[nodiscard]] QString label() const;
    // The shortcut that fires on this combination.
    [[nodiscard]] tk::SingleActivator activator() const;

    // Whether a modifier other than Shift is set (Shift alone still types a letter).
    [[nodiscard]] bool hasCommandModifier() const { return mod || meta || ctrl || alt; }

    friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

} // namespace quorl
