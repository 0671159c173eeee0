#pragma once

// Which keys are down, and so which modifiers are held. Shortcuts read the modifiers from here,
// not from a single event, because synthetic input presses modifier keys as keys of their own.
//
// Events that make no sense (a repeat or an up of a key that is not down, as when a key was
// pressed before the window had focus) are left out of dispatch. The window's own modifier flags
// are authoritative: on every real event of a non-modifier key, modifier keys that the flags say
// are up are released, and held ones that were never seen go down (the press happened elsewhere).
//
// Owned by the Binding; engine thread only.

#include "toolkit/services/key_event.h"

#include <cstdint>
#include <map>

namespace tk {

class KeyboardState {
public:
    // Records the event; returns whether it should be dispatched.
    bool handle(const KeyEvent& event);
    // The modifiers held now (kShiftModifier...).
    int modifiers() const;
    bool isLogicalKeyPressed(std::uint64_t logical) const;
    bool isAnyKeyPressed() const { return !m_pressed.empty(); }
    // Forgets every key (the window lost focus).
    void clear() { m_pressed.clear(); }

    // The modifier flag a key holds, 0 for other keys.
    [[nodiscard]] static int modifierOfKey(std::uint64_t physical, std::uint64_t logical);

private:
    static std::uint64_t identity(const KeyEvent& event);
    void synchronizeModifiers(int flags);

    // Keyed by physical key (or logical, for records without one) to the logical key.
    std::map<std::uint64_t, std::uint64_t> m_pressed;
};

} // namespace tk
