/*
 * Checks how maps describing pointer and key input become toolkit events. Pointer maps pass
 * through one GuestPointerState, which remembers the press in progress from call to call, so the
 * order of calls in that test matters. Key maps go through the free function keyInput, each on its
 * own, and give text, a logical key, or neither.
 */
#include "guest_view_plugin/guest_input.h"

#include "host_harness.h"

#include "toolkit/services/logical_keys.h"

#include "base/value_map.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::mapOf;

// Fills in each field of a pointer message. The modifiers are always Control, so a test can see
// them carried into the event.
Value pointer(const char* kind, double x, double y, std::int64_t buttons = 0, double scroll = 0)
{
    return mapOf({{u"kind"_qs, Value(QString::fromLatin1(kind))},
                  {u"x"_qs, Value(x)},
                  {u"y"_qs, Value(y)},
                  {u"buttons"_qs, Value(buttons)},
                  {u"scroll"_qs, Value(scroll)},
                  {u"modifiers"_qs, Value(std::int64_t(tk::kControlModifier))}});
}

TEST(GuestInput, PointerMessagesBecomeLogicalEventsWithNewIdsPerPress)
{
    GuestPointerState state;
    // A move with no button held is a hover. The position is divided by the second argument: 100
    // and 50 at 2.0 give 50 and 25.
    auto hover = state.pointerEvent(pointer("move", 100, 50), 2.0);
    ASSERT_TRUE(hover.has_value());
    EXPECT_EQ(hover->kind, tk::PointerEventKind::hover);
    EXPECT_EQ(hover->position.dx, 50);
    EXPECT_EQ(hover->position.dy, 25);
    EXPECT_EQ(hover->modifiers, tk::kControlModifier);

    auto down = state.pointerEvent(pointer("down", 10, 10, 3), 1.0);
    ASSERT_TRUE(down.has_value());
    EXPECT_EQ(down->kind, tk::PointerEventKind::down);
    // Buttons 3: the secondary button is the one pressed, both are held.
    EXPECT_EQ(down->buttons, tk::kPrimaryButton | tk::kSecondaryButton);
    // The same "move" with buttons still held is a drag, and it must keep the pointer id of its
    // press.
    auto drag = state.pointerEvent(pointer("move", 20, 10, 3), 1.0);
    EXPECT_EQ(drag->kind, tk::PointerEventKind::move);
    EXPECT_EQ(drag->pointer, down->pointer);
    auto up = state.pointerEvent(pointer("up", 20, 10, 0), 1.0);
    EXPECT_EQ(up->kind, tk::PointerEventKind::up);
    EXPECT_EQ(up->buttons, 0);
    // A press after the release must get another id, so that two presses are never joined into one
    // gesture.
    auto again = state.pointerEvent(pointer("down", 20, 10, 1), 1.0);
    EXPECT_NE(again->pointer, down->pointer);

    auto wheel = state.pointerEvent(pointer("wheel", 5, 5, 0, 100), 1.0);
    ASSERT_TRUE(wheel.has_value());
    EXPECT_EQ(wheel->kind, tk::PointerEventKind::scroll);
    EXPECT_EQ(wheel->scrollDelta.dy, 100);
    EXPECT_EQ(state.pointerEvent(pointer("exit", 0, 0), 1.0)->kind, tk::PointerEventKind::remove);
    // Kinds are matched exactly, case included: an empty, an unknown and a capitalised kind give
    // no event.
    for (const char* kind : {"", "click", "Move"})
        EXPECT_FALSE(state.pointerEvent(pointer(kind, 0, 0), 1.0).has_value()) << kind;
    // A wheel message that scrolls by zero gives no event either.
    EXPECT_FALSE(state.pointerEvent(pointer("wheel", 0, 0, 0, 0), 1.0).has_value());
}

TEST(GuestInput, KeysAreTheVirtualKeyTableReadBackwardsAndCharactersAreText)
{
    // Builds a key message that always has Shift set and calls keyInput on it; an empty character
    // leaves the virtual key to decide.
    const auto key = [](const char* type, std::int64_t virtualKey, const QString& character) {
        return keyInput(mapOf({{u"type"_qs, Value(QString::fromLatin1(type))},
                               {u"virtualKey"_qs, Value(virtualKey)},
                               {u"character"_qs, Value(character)},
                               {u"modifiers"_qs, Value(std::int64_t(tk::kShiftModifier))}}));
    };
    const GuestKeyInput typed = key("down", 0, u"é"_qs);
    EXPECT_EQ(typed.text, u"é"_qs);
    EXPECT_FALSE(typed.key.has_value());
    // A character beats a virtual key; its release carries nothing.
    EXPECT_EQ(key("down", 37, u"x"_qs).text, u"x"_qs);
    EXPECT_FALSE(key("up", 0, u"x"_qs).key.has_value());
    EXPECT_TRUE(key("up", 0, u"x"_qs).text.isEmpty());

    const GuestKeyInput left = key("down", 37, QString());
    ASSERT_TRUE(left.key.has_value());
    EXPECT_EQ(left.key->logical, tk::LogicalKeyboardKey::arrowLeft);
    EXPECT_EQ(left.key->kind, tk::KeyEventKind::down);
    EXPECT_EQ(left.key->modifiers, tk::kShiftModifier);
    // Virtual key 116 is F5; a release keeps its key as long as no character came with it.
    EXPECT_EQ(key("up", 116, QString()).key->logical, tk::LogicalKeyboardKey::function(5));
    EXPECT_EQ(key("up", 116, QString()).key->kind, tk::KeyEventKind::up);
    // Control+C comes as 67.
    EXPECT_EQ(key("down", 67, QString()).key->logical, tk::LogicalKeyboardKey::letter(u'c'));
    // A virtual key outside the table and a type other than "down" or "up" both give no key.
    EXPECT_FALSE(key("down", 7, QString()).key.has_value());
    EXPECT_FALSE(key("press", 37, QString()).key.has_value());
}

} // namespace
} // namespace quorl
