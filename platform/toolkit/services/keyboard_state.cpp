/*
 * Keeps a map of pressed keys and derives the held modifiers from it on demand, so there is no
 * second modifier state to keep in step. handle() records a key event under its identity, decides
 * from the map whether to dispatch it, and then may let the window's flags correct the modifier
 * entries. That correction and modifiers() both classify entries through modifierOfKey(), so they
 * agree on which key holds which flag.
 */
#include "toolkit/services/keyboard_state.h"

#include "toolkit/services/logical_keys.h"

#include <array>

namespace tk {

namespace {

// Records without a physical key are told apart by their logical key in this plane.
constexpr std::uint64_t kLogicalIdentityPlane = 0x100000000000ULL;

struct ModifierKeys {
    int flag;
    std::uint64_t left;
    std::uint64_t right;
    std::uint64_t logical;
};

constexpr std::array<ModifierKeys, 4> kModifiers{{
    {kShiftModifier, kUsbLeftShift, kUsbRightShift, LogicalKeyboardKey::shift},
    {kControlModifier, kUsbLeftControl, kUsbRightControl, LogicalKeyboardKey::control},
    {kAltModifier, kUsbLeftAlt, kUsbRightAlt, LogicalKeyboardKey::alt},
    {kMetaModifier, kUsbLeftMeta, kUsbRightMeta, LogicalKeyboardKey::meta},
}};

} // namespace

int KeyboardState::modifierOfKey(std::uint64_t physical, std::uint64_t logical)
{
    for (const ModifierKeys& m : kModifiers) {
        // A non-zero physical key decides alone; the logical key counts only when physical is 0.
        if ((physical && (physical == m.left || physical == m.right)) ||
            (!physical && logical == m.logical))
            return m.flag;
    }
    // Qt names the right Alt of many layouts AltGr and the Windows keys Super.
    if (!physical && logical == platformKey(Qt::Key_AltGr))
        return kAltModifier;
    if (!physical &&
        (logical == platformKey(Qt::Key_Super_L) || logical == platformKey(Qt::Key_Super_R)))
        return kMetaModifier;
    return 0;
}

std::uint64_t KeyboardState::identity(const KeyEvent& event)
{
    // A logical 'k' (0x6B) without a physical key becomes 0x10000000006B, which cannot collide
    // with a USB usage such as 0x7000E.
    return event.physical ? event.physical : (kLogicalIdentityPlane | event.logical);
}

bool KeyboardState::handle(const KeyEvent& event)
{
    const std::uint64_t id = identity(event);
    const bool isModifier = modifierOfKey(event.physical, event.logical) != 0;
    bool dispatch = true;
    switch (event.kind) {
    case KeyEventKind::down:
        m_pressed[id] = event.logical;
        break;
    case KeyEventKind::repeat:
        dispatch = m_pressed.contains(id);
        break;
    case KeyEventKind::up:
        dispatch = m_pressed.erase(id) > 0;
        break;
    }
    // Runs even when the event itself is not dispatched, since its flags still tell which
    // modifiers are held.
    if (!event.synthesized && !isModifier)
        synchronizeModifiers(event.modifiers);
    return dispatch;
}

void KeyboardState::synchronizeModifiers(int flags)
{
    for (const ModifierKeys& m : kModifiers) {
        bool held = false;
        for (auto it = m_pressed.begin(); it != m_pressed.end();) {
            // An id in the logical plane is no physical key, so passing 0 makes modifierOfKey() go
            // by the logical key.
            const bool isThis = modifierOfKey(it->first < kLogicalIdentityPlane ? it->first : 0,
                                              it->second) == m.flag;
            if (isThis && !(flags & m.flag)) {
                it = m_pressed.erase(it);
                continue;
            }
            held = held || isThis;
            ++it;
        }
        // The flag does not say which side is held, so the left key stands for it.
        if ((flags & m.flag) && !held)
            m_pressed[m.left] = m.logical;
    }
}

int KeyboardState::modifiers() const
{
    int flags = 0;
    for (const auto& [id, logical] : m_pressed)
        flags |= modifierOfKey(id < kLogicalIdentityPlane ? id : 0, logical);
    return flags;
}

bool KeyboardState::isLogicalKeyPressed(std::uint64_t logical) const
{
    for (const auto& [id, pressedLogical] : m_pressed) {
        if (pressedLogical == logical)
            return true;
    }
    return false;
}

} // namespace tk
