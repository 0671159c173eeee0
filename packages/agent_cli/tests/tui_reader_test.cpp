/*
 * Tests the screen classifiers on plain rows, then the streamer that turns terminal bytes into
 * events. The streamer tests paint a screen, flush the microtasks and look at the events gathered
 * so far; what is debounced appears after the fake clock has been advanced. Across calls they
 * check what is held back, what is published again and what a new turn forgets. The fixture keeps
 * the events in arrival order, so a test can check their sequence as well as their number.
 */
#include "agent_cli/tui_reader.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

QStringList readerScreen(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char('\n'));
}

TEST(TuiReaderClassifiersTest, InputLine)
{
    // A box that holds just the Try hint reads as an empty string, which is distinct from nullopt,
    // the answer when there is no box.
    EXPECT_EQ(extractInputLine(readerScreen("╭──╮\n ❯ Try \"fix lint errors\"\n╰──╯")), QString());
    // The blanks after the glyph are no-break spaces here and have to be stripped like ordinary
    // ones.
    EXPECT_EQ(extractInputLine(readerScreen("❯\u00A0\u00A0hello")), QStringLiteral("hello"));
    EXPECT_EQ(extractInputLine(readerScreen("no box here")), std::nullopt);
}

TEST(TuiReaderClassifiersTest, AssistantStatusAndMode)
{
    // A bullet row that offers to expand is a tool summary, not answer text.
    EXPECT_EQ(extractAssistantText(readerScreen("⏺ Read 3 files (ctrl+o to expand)")),
              std::nullopt);
    // The continuation row loses its indent, and the tool output row ends the answer, so neither
    // it nor the box leaks in.
    EXPECT_EQ(
        extractAssistantText(readerScreen("⏺ First line\n  second line\n\n  ⎿ tool output\n"
                                          "╭────╮\n│ ❯ │")),
        QStringLiteral("First line\nsecond line"));
    // The hint is cut out in the middle of a row, from "? for" on; the next case shows that no
    // space is needed before it.
    EXPECT_EQ(extractAssistantText(readerScreen("⏺ Cut here ? for more\n  Jump to bottom")),
              QStringLiteral("Cut here"));
    EXPECT_EQ(extractAssistantText(readerScreen("● Linux bullet answer? for shortcuts")),
              QStringLiteral("Linux bullet answer"));
    // The glyph and the interrupt hint go, the counters stay, and the closing bracket is kept.
    EXPECT_EQ(extractStatus(readerScreen(
                  "⏺ x\n✻ Thinking… (12s · ↓ 1.2k tokens · esc to interrupt)")),
              QStringLiteral("Thinking… (12s · ↓ 1.2k tokens)"));
    EXPECT_EQ(extractStatus(readerScreen("API error · retrying in 1s · attempt 1/10")),
              QStringLiteral("API error · retrying in 1s · attempt 1/10"));
    EXPECT_TRUE(screenIsWorking(readerScreen("API error · retrying in 1s · attempt 1/10")));
    EXPECT_FALSE(screenIsWorking(readerScreen("● Done, the file is saved…")));
    EXPECT_EQ(extractPermissionMode(readerScreen("  ⏵⏵ accept edits on (shift+tab to cycle)")),
              QStringLiteral("acceptEdits"));
    // The lower row has the mode arrows but no known mode, and must not hide the plan mode found
    // above it.
    EXPECT_EQ(extractPermissionMode(readerScreen("⏸ plan mode on\n⏵⏵ nothing known")),
              QStringLiteral("plan"));
    // The message is found even when it wraps over two rows.
    EXPECT_TRUE(modeUnavailableForModel(readerScreen("Mode unavailable\nfor this model")));
}

TEST(TuiReaderClassifiersTest, CompleteUtf8Prefix)
{
    // E2 announces three bytes and two are here, so just "ab" is complete; with AF added, the next
    // case takes all 5.
    EXPECT_EQ(completeUtf8PrefixLength("ab\xE2\x9D"), 2);
    EXPECT_EQ(completeUtf8PrefixLength("ab\xE2\x9D\xAF"), 5);
    // Bytes that cannot start a character count as complete, as does FF below. Held back, they
    // would wait for a rest that cannot come.
    EXPECT_EQ(completeUtf8PrefixLength("\x80\x80"), 2);
    EXPECT_EQ(completeUtf8PrefixLength("a\xF0"), 1);
    EXPECT_EQ(completeUtf8PrefixLength("a\xFF"), 2);
}

// The streamer on fake time: events arrive in microtasks, debounces fire as time advances.
class CliTuiTextStreamerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        listening =
            streamer.events().listen([this](const CliScreenEvent& e) { events.push_back(e); });
    }

    // Repaints the whole screen. Line feeds become CR LF because a bare one moves down without
    // returning to column 1. The flush delivers microtasks but lets no time pass, so debounced
    // events stay pending.
    void show(const char* text)
    {
        streamer.feed(QByteArray("\x1b[2J\x1b[H") + QByteArray(text).replace("\n", "\r\n"));
        clock->flush();
    }

    // Picks out the events of one type as copies, in arrival order. The order between types is
    // lost, so sequence checks read `events` itself.
    template <class E> std::vector<E> all() const
    {
        std::vector<E> found;
        for (const CliScreenEvent& e : events) {
            if (const E* typed = std::get_if<E>(&e))
                found.push_back(*typed);
        }
        return found;
    }

    // The streamer is declared after the scope, so it is built inside it and destroyed before the
    // scope ends.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    CliTuiTextStreamer streamer;
    Subscription listening;
    std::vector<CliScreenEvent> events;
};

TEST_F(CliTuiTextStreamerTest, ASplitCharacterWaitsForItsRest)
{
    // These are the first two of the three bytes of ⏺; the third, BA, comes with the next feed.
    streamer.feed("\xE2\x8F");
    clock->flush();
    EXPECT_TRUE(events.empty());
    streamer.feed("\xBA Hi");
    clock->flush();
    ASSERT_EQ(all<CliAnswerEvent>().size(), 1u);
    EXPECT_EQ(all<CliAnswerEvent>()[0].text, QStringLiteral("Hi"));
}

TEST_F(CliTuiTextStreamerTest, ANewTurnForgetsWhatWasPublishedButNotWhatTheTerminalShows)
{
    show("⏺ Done\n❯ \n  ? for shortcuts");
    // The CLI repaints only the cells that change, here the typed text behind the box's glyph;
    // a character split across the new turn stays whole.
    streamer.feed("\x1b[2;3Hok \xE2\x9C");
    // The reset falls between the first two bytes of ✓ and its last. The box glyph and the answer
    // row are not painted again either, so both checks below rest on the rows kept from the first
    // screen.
    streamer.resetTurn();
    streamer.feed("\x93");
    clock->flush();
    EXPECT_EQ(extractInputLine(streamer.screenLines()), QStringLiteral("ok ✓"));
    ASSERT_EQ(all<CliAnswerEvent>().size(), 2u) << "the new turn hears of the answer on screen";
    EXPECT_EQ(all<CliAnswerEvent>()[1].text, QStringLiteral("Done"));
}

TEST_F(CliTuiTextStreamerTest, GrowthAtOnceShrinkOnlyWhenItStays)
{
    show("⏺ Hel");
    show("⏺ Hello");
    EXPECT_EQ(all<CliAnswerEvent>().size(), 2u);
    show("⏺ Hel");
    // The shorter text lasts 50 ms and the longer one returns, so the pending shrink is dropped
    // and the known text is not published twice.
    clock->advanceMillis(50);
    show("⏺ Hello");
    clock->advanceMillis(200);
    EXPECT_EQ(all<CliAnswerEvent>().size(), 2u);
    show("⏺ Hel");
    // This time the shorter text stays for 100 ms, long enough to count as real.
    clock->advanceMillis(100);
    ASSERT_EQ(all<CliAnswerEvent>().size(), 3u);
    EXPECT_EQ(all<CliAnswerEvent>()[2].text, QStringLiteral("Hel"));
}

TEST_F(CliTuiTextStreamerTest, WorkingStatusAndIdleEdges)
{
    show("✻ Thinking… (12s · ↓ 1.2k tokens · esc to interrupt)");
    // The same screen again adds nothing, which the total of five events below depends on.
    show("✻ Thinking… (12s · ↓ 1.2k tokens · esc to interrupt)");
    show("⏺ Done\n⏵⏵ accept edits on (shift+tab to cycle)");
    ASSERT_EQ(events.size(), 5u);
    EXPECT_TRUE(std::holds_alternative<CliStatusEvent>(events[0]));
    EXPECT_EQ(std::get<CliStatusEvent>(events[0]).label,
              QStringLiteral("Thinking… (12s · ↓ 1.2k tokens)"));
    EXPECT_TRUE(std::holds_alternative<CliWorkingEvent>(events[1]));
    EXPECT_EQ(std::get<CliPermissionModeEvent>(events[2]).mode, QStringLiteral("acceptEdits"));
    EXPECT_EQ(std::get<CliAnswerEvent>(events[3]), (CliAnswerEvent{QStringLiteral("Done"), false}));
    EXPECT_TRUE(std::holds_alternative<CliIdleEvent>(events[4]));
}

TEST_F(CliTuiTextStreamerTest, MenusAreDebouncedAndPointerMovesPublishAtOnce)
{
    const char* first = "Do you want to proceed?\n❯ 1. Yes\n  2. No";
    const char* second = "Do you want to proceed?\n  1. Yes\n❯ 2. No";
    show(first);
    // The menu is gone after 100 ms, before its debounce ends; the 150 ms further down are enough.
    clock->advanceMillis(100);
    show("⏺ gone");
    clock->advanceMillis(300);
    EXPECT_TRUE(all<CliQuestionPendingEvent>().empty()) << "a menu that flickers away is not shown";

    show(first);
    clock->advanceMillis(150);
    ASSERT_EQ(all<CliQuestionPendingEvent>().size(), 1u);
    EXPECT_EQ(all<CliQuestionPendingEvent>()[0].cursor, 0);
    // No time is advanced after this: the menu is already known and just its pointer has moved.
    show(second);
    ASSERT_EQ(all<CliQuestionPendingEvent>().size(), 2u);
    EXPECT_EQ(all<CliQuestionPendingEvent>()[1].cursor, 1);
    // The plain answer between the menus may have made the screen idle; in that case a further
    // working event must outnumber it.
    EXPECT_TRUE(all<CliIdleEvent>().empty() ||
                all<CliWorkingEvent>().size() > all<CliIdleEvent>().size())
        << "a menu on screen keeps the screen busy";
}

TEST_F(CliTuiTextStreamerTest, SubmitPromptIsPublishedOnItsEdge)
{
    show("Ready to submit your answers?\n❯ 1. Submit\n  2. Cancel");
    // The prompt is still up, so this is no new edge. After the reset below, the same screen
    // counts as one again.
    show("Ready to submit your answers?\n❯ 1. Submit\n  2. Cancel");
    EXPECT_EQ(all<CliSubmitPromptEvent>().size(), 1u);
    streamer.resetTurn();
    show("Ready to submit your answers?\n❯ 1. Submit\n  2. Cancel");
    EXPECT_EQ(all<CliSubmitPromptEvent>().size(), 2u);
}

} // namespace
} // namespace quorl
