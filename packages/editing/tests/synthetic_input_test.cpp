// Recorded input sequences: what each synthetic input operation sends to the window.

#include "editing/hidden_frame.h"
#include "editing/synthetic_keys.h"
#include "editing/synthetic_pointer.h"
#include "editing/synthetic_text.h"

#include "editing_test_support.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::EngineTest;
using testing::FakeInputTarget;
using testing::FakeTextField;

using Kind = SyntheticPointerKind;

// Sets no delta, scroll or device, so these keep the struct's defaults; a test that expects a
// delta or a scroll sets it on the returned event before comparing.
SyntheticPointerEvent event(Kind kind, int pointer, double x, double y, int buttons = 0)
{
    SyntheticPointerEvent e;
    e.kind = kind;
    e.pointer = pointer;
    e.x = x;
    e.y = y;
    e.buttons = buttons;
    return e;
}

// googletest builds a new fixture for each test, so the recordings in `target` start empty and the
// absolute indexes and counts below hold whatever ran before.
class SyntheticInputTest : public EngineTest {
protected:
    FakeInputTarget target;
};

TEST(DebugKeys, ResolvesTableNamesAndLowerCaseLetters)
{
    // A letter's physical code is its character code plus a fixed offset: for z, 458659 + 122 =
    // 458781 = 0x7001D, which is USB HID page 0x07, usage 0x1D, as the next check spells out.
    EXPECT_EQ(resolveDebugKey(QStringLiteral("z")), (DebugKey{458659 + 0x7A, 0x7A}));
    EXPECT_EQ(resolveDebugKey(QStringLiteral("z"))->physical, (0x07u << 16) + 0x1Du);
    EXPECT_EQ(resolveDebugKey(QStringLiteral("enter")),
              (DebugKey{0x70028u, (std::uint64_t(0x11) << 32) | Qt::Key_Return}))
        << "the logical keys are those the window host gives real key presses";
    EXPECT_EQ(resolveDebugKey(QStringLiteral("space"))->logical, std::uint64_t(u' '));
    EXPECT_EQ(resolveDebugKey(QStringLiteral("arrowright"))->physical, 0x7004Fu);
    // The lookup is strict here: an upper-case letter, a digit and the empty name give no key.
    // `injectKeyPress` is more lenient and takes names such as "Tab".
    for (const char* name : {"A", "1", "f1", ""})
        EXPECT_EQ(resolveDebugKey(QString::fromUtf8(name)), std::nullopt) << name;
    EXPECT_EQ(debugKeyNames().size(), 10);
}

TEST_F(SyntheticInputTest, AKeyPressWithAllModifiersSendsTenRecords)
{
    // Five keys give ten records: the modifiers go down first, then Tab (usage 0x2B), and all are
    // released in reverse order, so Tab goes down and up while the four modifiers are held. Usages
    // 0xE0 to 0xE3 are left control, shift, alt and meta, and meta is pressed first.
    ASSERT_TRUE(injectKeyPress(target, QStringLiteral("Tab"), {true, true, true, true}).value());
    auto down = [](std::uint64_t usage) {
        return std::pair{SyntheticKeyKind::down, (0x07u << 16) + usage};
    };
    auto up = [](std::uint64_t usage) {
        return std::pair{SyntheticKeyKind::up, (0x07u << 16) + usage};
    };
    const std::vector<std::pair<SyntheticKeyKind, std::uint64_t>> expected{
        down(0xE3), down(0xE0), down(0xE1), down(0xE2), down(0x2B),
        up(0x2B),   up(0xE2),   up(0xE1),   up(0xE0),   up(0xE3)};
    std::vector<std::pair<SyntheticKeyKind, std::uint64_t>> sent;
    for (const SyntheticKeyEvent& key : target.keys) {
        sent.emplace_back(key.kind, key.physical);
        EXPECT_TRUE(key.synthesized);
    }
    EXPECT_EQ(sent, expected);
}

TEST_F(SyntheticInputTest, AnUnknownKeySendsNothingAndAFailingRecordIsReported)
{
    // An unknown name is not an error: the result holds the value false. An error is kept for a
    // record that the target fails to take, and its message comes through unchanged.
    EXPECT_FALSE(injectKeyPress(target, QStringLiteral("f1"), {}).value());
    EXPECT_TRUE(target.keys.empty());
    target.keyFailure = QStringLiteral("no focus scope");
    const Result<bool> failed = injectKeyPress(target, QStringLiteral("a"), {});
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().message, QStringLiteral("no focus scope"));
}

TEST_F(SyntheticInputTest, ATapSendsHoverDownAndInAMicrotaskUp)
{
    injectTap(target, {3, 4});
    ASSERT_EQ(target.pointers.size(), 2u);
    // The id is read from the recording because the test fixes no starting value; what matters is
    // that hover, down and up share it and that the next tap takes the following one.
    const int pointer = target.pointers[0].pointer;
    EXPECT_EQ(target.pointers[0], event(Kind::hover, pointer, 3, 4));
    EXPECT_EQ(target.pointers[1], event(Kind::down, pointer, 3, 4, kPrimaryMouseButton));
    EXPECT_EQ(target.frames.frameRequests, 0);
    // The up event waits in a microtask, so it is missing until the clock is flushed. The frame is
    // requested with the up and not with the down, hence 0 requests before this line and 1 after
    // it.
    clock->flush();
    ASSERT_EQ(target.pointers.size(), 3u);
    EXPECT_EQ(target.pointers[2], event(Kind::up, pointer, 3, 4));
    EXPECT_EQ(target.frames.frameRequests, 1);

    injectTap(target, {3, 4});
    // The first tap left three events, at indexes 0 to 2, so index 3 is the hover of the second
    // tap.
    EXPECT_EQ(target.pointers[3].pointer, pointer + 1) << "each tap has its own pointer id";
    EXPECT_EQ(target.pointers[3].device, kSyntheticPointerDevice);
}

TEST_F(SyntheticInputTest, HoverAndScroll)
{
    injectHover(target, {-1, -1});
    EXPECT_EQ(target.pointers.back(), event(Kind::hover, kSyntheticHoverPointer, -1, -1));
    // A scroll first sends a hover, under an id other than the one `injectHover` uses, and then
    // the scroll itself. With the earlier hover that makes three events, but two frame requests,
    // one for each call.
    injectScroll(target, {10, 20}, {0, -40});
    ASSERT_EQ(target.pointers.size(), 3u);
    EXPECT_EQ(target.pointers[1].kind, Kind::hover);
    EXPECT_NE(target.pointers[1].pointer, kSyntheticHoverPointer);
    SyntheticPointerEvent scroll = event(Kind::scroll, kSyntheticScrollPointer, 10, 20);
    scroll.scrollY = -40;
    EXPECT_EQ(target.pointers[2], scroll);
    EXPECT_EQ(target.frames.frameRequests, 2);
}

TEST_F(SyntheticInputTest, ADragSendsOneEventPerFrame)
{
    // Two steps over (10, 20) give moves of (5, 10) each. The down goes out at once, and the two
    // moves and the up follow one per frame, so three frames finish the drag.
    startDrag(target, {0, 0}, {10, 20}, 2);
    ASSERT_EQ(target.pointers.size(), 1u);
    EXPECT_EQ(target.pointers[0], event(Kind::down, 0, 0, 0, kPrimaryMouseButton));
    SyntheticPointerEvent first = event(Kind::move, 0, 5, 10, kPrimaryMouseButton);
    first.deltaX = 5;
    first.deltaY = 10;
    SyntheticPointerEvent second = event(Kind::move, 0, 10, 20, kPrimaryMouseButton);
    second.deltaX = 5;
    second.deltaY = 10;
    const std::vector<SyntheticPointerEvent> expected{target.pointers[0], first, second,
                                                      event(Kind::up, 0, 10, 20)};
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(target.frames.frameRequests, frame + 1) << "each step asks for a frame";
        target.frames.runFrame();
        EXPECT_EQ(target.pointers.size(), std::size_t(frame + 2));
    }
    EXPECT_EQ(target.pointers, expected);
    // Nothing may stay queued after the up, or a later frame would go on sending events for a
    // finished drag.
    EXPECT_EQ(target.frames.pendingPostFrameCallbacks(), 0u);
}

TEST_F(SyntheticInputTest, TypingReplacesTheSelectionOrTheWholeText)
{
    FakeTextField field;
    EXPECT_FALSE(injectText(target, QStringLiteral("abc"), false)) << "no focused field";
    target.field = &field;
    struct Case {
        TextEditingValue before;
        bool replace;
        TextEditingValue after;
    };
    const QString hello = QStringLiteral("hello");
    // The numbers are the selection's start and end. With the caret at 2, "he" + "abc" + "llo"
    // puts it at 2 + 3 = 5. A selection made backwards, 4 to 1, must act like 1 to 4, and -1,
    // which means no selection, replaces the whole text just as `replace` does.
    const Case cases[] = {
        {{hello, 2, 2}, false, {QStringLiteral("heabcllo"), 5, 5}},
        {{hello, 1, 4}, false, {QStringLiteral("habco"), 4, 4}},
        {{hello, 4, 1}, false, {QStringLiteral("habco"), 4, 4}},
        {{hello, 2, 2}, true, {QStringLiteral("abc"), 3, 3}},
        {{hello, -1, -1}, false, {QStringLiteral("abc"), 3, 3}},
    };
    for (const Case& c : cases) {
        // `injectText` writes its result into the field, so the value is set anew or a case would
        // start from the previous one's text.
        field.value = c.before;
        EXPECT_TRUE(injectText(target, QStringLiteral("abc"), c.replace));
        EXPECT_EQ(field.value, c.after) << c.before.selectionStart << c.replace;
    }
    // "search" resolves to `done`, while "send" keeps an action of its own.
    EXPECT_TRUE(injectSubmit(target, textInputActionNamed(QStringLiteral("search"))));
    EXPECT_TRUE(injectSubmit(target, textInputActionNamed(QStringLiteral("send"))));
    EXPECT_EQ(field.actions, (std::vector{TextInputAction::done, TextInputAction::send}));
}

TEST(RepairMisencodedText, DecodesUtf8ReadAsOneCharacterPerByte)
{
    // U+00D0 U+00BF stand for the bytes D0 BF, which are UTF-8 for U+043F: (0x10 << 6) + 0x3F =
    // 0x43F.
    EXPECT_EQ(repairMisencodedText(QString::fromUtf16(u"\u00D0\u00BF")),
              QString::fromUtf16(u"\u043F"));
    // These must survive: Cyrillic letters lie above 0xFF and cannot be single bytes, the byte E9
    // at the end of "café" starts a UTF-8 sequence that never continues, and ASCII reads the same
    // either way.
    for (const char16_t* unchanged :
         {u"\u043F\u0440\u0438\u0432\u0435\u0442", u"caf\u00E9", u"plain ascii", u""})
        EXPECT_EQ(repairMisencodedText(QString::fromUtf16(unchanged)),
                  QString::fromUtf16(unchanged));
}

TEST_F(SyntheticInputTest, AHiddenWindowDrawsOneForcedFrameBeforeACapture)
{
    bool done = false;
    auto shown = drawFrameWhileHidden(target.frames).then([&] { done = true; });
    EXPECT_TRUE(done) << "a window that produces frames needs none";
    EXPECT_EQ(target.frames.forcedFrameRequests, 0);

    target.frames.producing = false;
    done = false;
    auto hidden = drawFrameWhileHidden(target.frames).then([&] { done = true; });
    EXPECT_EQ(target.frames.forcedFrameRequests, 1);
    // 100 ms is well under the 500 ms limit, so the wait can end here through the frame alone.
    clock->advanceMillis(100);
    EXPECT_FALSE(done);
    target.frames.runFrame();
    EXPECT_TRUE(done);

    done = false;
    auto timedOut = drawFrameWhileHidden(target.frames).then([&] { done = true; });
    clock->advanceMillis(499);
    EXPECT_FALSE(done);
    clock->advanceMillis(1);
    EXPECT_TRUE(done) << "no frame came: it goes on after 500 ms";
    // The late frame arrives after the wait has already ended by timeout; running it covers that
    // order too.
    target.frames.runFrame();
}

} // namespace
} // namespace quorl
