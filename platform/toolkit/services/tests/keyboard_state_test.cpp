// The keyboard state: pressed keys, modifiers from modifier keys and from the window's flags,
// and events left out of dispatch.

#include "toolkit/services/keyboard_state.h"
#include "toolkit/services/logical_keys.h"

#include <gtest/gtest.h>

namespace tk {
namespace {

KeyEvent key(KeyEventKind kind, std::uint64_t physical, std::uint64_t logical, int modifiers = 0,
             bool synthesized = false)
{
    return {.kind = kind,
            .physical = physical,
            .logical = logical,
            .modifiers = modifiers,
            .synthesized = synthesized};
}

TEST(KeyboardState, ModifierKeysPressedOnTheirOwnHoldTheirModifiers)
{
    KeyboardState state;
    // Synthetic input: modifier keys as records of their own, no flags on the key.
    EXPECT_TRUE(
        state.handle(key(KeyEventKind::down, kUsbLeftControl, LogicalKeyboardKey::control, 0, true)));
    EXPECT_TRUE(state.handle(key(KeyEventKind::down, kUsbRightShift, LogicalKeyboardKey::shift, 0, true)));
    EXPECT_TRUE(state.handle(key(KeyEventKind::down, 0x7000E, 'k', 0, true)));
    EXPECT_EQ(state.modifiers(), kControlModifier | kShiftModifier);
    EXPECT_TRUE(state.isLogicalKeyPressed('k'));
    state.handle(key(KeyEventKind::up, kUsbRightShift, LogicalKeyboardKey::shift, 0, true));
    EXPECT_EQ(state.modifiers(), kControlModifier);
}

TEST(KeyboardState, RepeatsAndUpsOfKeysThatAreNotDownAreNotDispatched)
{
    KeyboardState state;
    EXPECT_FALSE(state.handle(key(KeyEventKind::repeat, 0x70004, 'a')));
    EXPECT_FALSE(state.handle(key(KeyEventKind::up, 0x70004, 'a')));
    EXPECT_TRUE(state.handle(key(KeyEventKind::down, 0x70004, 'a')));
    EXPECT_TRUE(state.handle(key(KeyEventKind::repeat, 0x70004, 'a')));
    EXPECT_TRUE(state.handle(key(KeyEventKind::up, 0x70004, 'a')));
    EXPECT_FALSE(state.isAnyKeyPressed());
    // Records without a physical key are told apart by their logical key.
    EXPECT_TRUE(state.handle(key(KeyEventKind::down, 0, LogicalKeyboardKey::escape)));
    EXPECT_TRUE(state.handle(key(KeyEventKind::up, 0, LogicalKeyboardKey::escape)));
}

TEST(KeyboardState, TheWindowsModifierFlagsCorrectWhatWasMissed)
{
    KeyboardState state;
    // Control went down before the window had focus: the flags of the next key say so.
    state.handle(key(KeyEventKind::down, 0x7000E, 'k', kControlModifier));
    EXPECT_EQ(state.modifiers(), kControlModifier);
    // Control went up elsewhere: the next key's flags release it.
    state.handle(key(KeyEventKind::up, 0x7000E, 'k', 0));
    EXPECT_EQ(state.modifiers(), 0);
    // A modifier key's own event does not correct itself (X reports the flags before the press).
    state.handle(key(KeyEventKind::down, kUsbLeftAlt, LogicalKeyboardKey::alt, 0));
    EXPECT_EQ(state.modifiers(), kAltModifier);
}

} // namespace
} // namespace tk
