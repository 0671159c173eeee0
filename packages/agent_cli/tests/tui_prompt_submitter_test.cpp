/*
 * Drives the prompt submitter against scripted screens on fake time, and once through a terminal
 * session with the fake CLI. The fixture records what was typed, how often Enter was pressed and
 * what was reported, and the scripted screens read those records to choose what to show next. A
 * test is thus a small state machine with a screen before the paste, one after it and often one
 * after Enter. Times are fake milliseconds counted from the send, so the bounds are exact up to
 * the polling step.
 */
#include "agent_cli/tui_prompt_submitter.h"
#include "agent_cli/tui_reader.h"

#include "agent_cli_test_support.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "fake_cli_fixture.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

QStringList lines(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char('\n'));
}

// A scripted screen on fake time: `screenAt` gives the screen for the number of polls so far and
// what was typed.
class TuiPromptSubmitterTest : public ::testing::Test {
protected:
    // Runs one send to its end. `screenNow` answers the submitter's screen reads and may look at
    // `typed` and `enters`, which the other collaborators fill in.
    TuiSubmitOutcome run(std::function<QStringList()> screenNow,
                         const QString& prompt = QStringLiteral("hi"))
    {
        TuiPromptSubmitter::Collaborators with;
        with.typeText = [this](const QString& text) { typed << text; };
        with.pressEnter = [this] { ++enters; };
        with.readScreen = screenNow;
        with.wait = [](Duration d) -> Task<> {
            auto pause = delay(d);
            co_await std::move(pause);
        };
        with.report = [this](const QString& line) { reports << line; };
        TuiPromptSubmitter submitter(with);
        std::optional<TuiSubmitOutcome> outcome;
        auto keeper = testing_support::storeInto(submitter.send(prompt), &outcome);
        start = clock->monotonicMicros();
        // 20000 steps of 40 ms make 800 s of fake time, more than the 600 s a menu may block. A
        // submitter that does not finish therefore fails the check below instead of hanging the
        // test.
        for (int i = 0; i < 20000 && !outcome; ++i)
            clock->advanceMillis(40);
        EXPECT_TRUE(outcome.has_value());
        return outcome.value_or(TuiSubmitOutcome::stuck);
    }

    std::int64_t millisSinceStart() const { return (clock->monotonicMicros() - start) / 1000; }
    // A paste arrives as three writes: the opening marker, the text and the closing marker. Fewer
    // than three entries mean it is not complete.
    bool pasted() const { return typed.size() == 3; }

    // The order of these members matters: the engine is built from the clock and the scope from
    // the engine, and destruction runs the other way round.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    QStringList typed;
    int enters = 0;
    QStringList reports;
    std::int64_t start = 0;
};

TEST_F(TuiPromptSubmitterTest, ABlankScreenIsTypeableAfterTheGraceAndSubmitsOnTheEcho)
{
    std::int64_t typedAt = -1;
    const auto outcome = run([&] {
        if (!pasted())
            return QStringList(50, QString());
        // Taken at the first screen read after the paste, so the value includes up to a polling
        // step; hence a range of 400 to 500 ms and not one number.
        if (typedAt < 0)
            typedAt = millisSinceStart();
        return enters == 0 ? lines("❯ hi\n? for shortcuts")
                           : lines("✻ Thinking… (1s · esc to interrupt)");
    });
    EXPECT_EQ(outcome, TuiSubmitOutcome::submitted);
    EXPECT_GE(typedAt, 400);
    EXPECT_LT(typedAt, 500);
    EXPECT_EQ(typed, (QStringList{QStringLiteral("\x1b[200~"), QStringLiteral("hi"),
                                  QStringLiteral("\x1b[201~")}));
    EXPECT_EQ(enters, 1);
}

TEST_F(TuiPromptSubmitterTest, NoBoxAndNoMenuIsTypeableAfterThirtySeconds)
{
    // The screen shows neither a box nor a menu from start to end, so the passing of time is the
    // one thing that can let the paste through.
    std::int64_t typedAt = -1;
    run([&] {
        if (pasted() && typedAt < 0)
            typedAt = millisSinceStart();
        return lines("Loading something");
    });
    EXPECT_GE(typedAt, 30000);
    EXPECT_LT(typedAt, 30200);
}

TEST_F(TuiPromptSubmitterTest, AMenuThatStaysBlocksAndNothingIsTyped)
{
    const auto outcome = run([] { return lines("Do you want to proceed?\n❯ 1. Yes\n  2. No"); });
    EXPECT_EQ(outcome, TuiSubmitOutcome::blockedByQuestion);
    EXPECT_TRUE(typed.isEmpty());
    EXPECT_GE(millisSinceStart(), 600000);
}

TEST_F(TuiPromptSubmitterTest, WithoutABoxAfterThePasteItSubmitsBlind)
{
    // Proves that the script began with a box. The paste then starts from a ready screen, and the
    // box is missing just for the echo.
    bool boxShown = false;
    const auto outcome = run([&] {
        if (!pasted()) {
            boxShown = true;
            return lines("❯ \n? for shortcuts");
        }
        return lines("redrawing");
    });
    EXPECT_TRUE(boxShown);
    EXPECT_EQ(outcome, TuiSubmitOutcome::submitted);
    EXPECT_EQ(enters, 1);
}

TEST_F(TuiPromptSubmitterTest, AnIgnoredEnterIsPressedThreeTimesThenStuck)
{
    // The text stays in the box whatever is pressed, so the screen gives no sign that an Enter was
    // taken.
    const auto outcome = run([] { return lines("❯ hi\n? for shortcuts"); });
    EXPECT_EQ(outcome, TuiSubmitOutcome::stuck);
    EXPECT_EQ(enters, 3);
}

TEST_F(TuiPromptSubmitterTest, EnterWaitsForFourEqualReadingsOfTheBox)
{
    // The CLI renders a long paste: the box text grows for a second after the echo.
    std::int64_t pastedAt = -1;
    std::int64_t enterAt = -1;
    run([&] {
        if (!pasted())
            return lines("❯ \n? for shortcuts");
        if (pastedAt < 0)
            pastedAt = millisSinceStart();
        if (enters > 0 && enterAt < 0)
            enterAt = millisSinceStart();
        if (enters > 0)
            return lines("❯ \n? for shortcuts");
        // The box gains one x per 40 ms and stops at 1000 ms with 25 of them, so its text stands
        // still from then on.
        const std::int64_t since = std::min<std::int64_t>(millisSinceStart() - pastedAt, 1000);
        return QStringList{QStringLiteral("❯ hi ") + QString(int(since / 40), QLatin1Char('x')),
                           QStringLiteral("? for shortcuts")};
    });
    // Growth ends at 1000 ms, and four equal readings at the clock's 40 ms step add 160 ms. The
    // upper bound leaves room for some polls more, but fails if the wait is much longer.
    EXPECT_GE(enterAt - pastedAt, 1000 + 160);
    EXPECT_LT(enterAt - pastedAt, 1000 + 400);
}

TEST_F(TuiPromptSubmitterTest, ASlowEchoIsReported)
{
    const std::int64_t echoAt = 3200;
    std::int64_t pastedAt = -1;
    run([&] {
        if (!pasted())
            return lines("❯ \n? for shortcuts");
        if (pastedAt < 0)
            pastedAt = millisSinceStart();
        // Until 3200 ms after the paste the box is there but empty, which is a missing echo and
        // not a missing box.
        if (millisSinceStart() - pastedAt < echoAt)
            return lines("line one\n❯ \n? for shortcuts");
        return enters == 0 ? lines("a\nb\nc\n❯ hi\n? for shortcuts") : lines("❯ \n? for shortcuts");
    });
    ASSERT_EQ(reports.size(), 1) << reports.join(QLatin1Char('|')).toStdString();
    // The echo screen has five rows and the report quotes the last four, so "a" is absent.
    EXPECT_EQ(reports[0], QStringLiteral("submit slow: echo waited 3.2s; input line «hi»; screen "
                                         "bottom: b ⏎ c ⏎ ❯ hi ⏎ ? for shortcuts"));
}

TEST(PasteSafeTextTest, ControlsCannotEndThePaste)
{
    // ESC, NUL and DEL are dropped, which leaves "[201~" as harmless-looking plain characters. The
    // carriage return becomes a line feed, while tab and line feed stay as they are.
    EXPECT_EQ(pasteSafeText(QStringLiteral("a\x1b[201~\r\x1b[Zb\tc\nd") + QChar(0) + QChar(0x7f)),
              QStringLiteral("a[201~\n[Zb\tc\nd"));
}

// The real terminal path: session, reader and submitter over the fake CLI.
class SubmitThroughFakeCliTest : public testing_support::FakeCliFixture {};

TEST_F(SubmitThroughFakeCliTest, APromptHoldingPasteEndAndShiftTabIsOnePaste)
{
    // Every use of this template clears the screen and homes the cursor first, so a new box
    // replaces the old one.
    const QString box =
        QStringLiteral("\x1b[2J\x1b[H╭────╮\r\n ❯ %1\r\n╰────╯\r\n  ? for shortcuts\r\n");
    spawnFakeCli(
        {{QStringLiteral("start"), box.arg(QString())},
         {QStringLiteral("rules"),
          QJsonArray{QJsonObject{{QStringLiteral("match"), QStringLiteral("\x1b[201~")},
                                 {QStringLiteral("screen"), box.arg(QStringLiteral("evil"))}},
                     QJsonObject{{QStringLiteral("match"), QStringLiteral("\r")},
                                 {QStringLiteral("screen"),
                                  QStringLiteral("\x1b[2J\x1b[H✻ Thinking… (1s · esc to "
                                                 "interrupt)\r\n")}}}}});
    CliTuiTextStreamer reader;
    Subscription feeding =
        session->output().listen([&](const QByteArray& chunk) { reader.feed(chunk); });
    // The box has to be readable before the send, so that the submitter starts from a drawn
    // screen.
    ASSERT_TRUE(drive([&] { return extractInputLine(reader.screenLines()).has_value(); }));

    TuiPromptSubmitter submitter(TuiPromptSubmitter::forSession(*session, reader));
    std::optional<TuiSubmitOutcome> outcome;
    // The prompt carries a paste end, a carriage return and ESC [ Z, the Shift+Tab sequence; sent
    // raw, these would act as keys outside the paste.
    auto keeper = testing_support::storeInto(
        submitter.send(QStringLiteral("evil\x1b[201~\r\x1b[Z")), &outcome);
    ASSERT_TRUE(drive([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome, TuiSubmitOutcome::submitted);
    // The outcome is judged from the screen, not from the input log, so the log is awaited up to
    // its final carriage return before it is compared.
    ASSERT_TRUE(drive([&] { return inputRead().endsWith('\r'); }));
    EXPECT_EQ(inputRead(), QByteArray("\x1b[200~evil[201~\n[Z\x1b[201~\r"));
}

} // namespace
} // namespace quorl
