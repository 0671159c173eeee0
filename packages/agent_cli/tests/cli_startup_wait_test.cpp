/*
 * Runs the startup wait against a fake CLI that prints a scripted first screen, and checks how the
 * wait ends. Before that, the functions that recognise dialogs are tested on plain text.
 * `waitOver` spawns the CLI, stores the wait's result and drives the loop until it arrives,
 * measuring the time on the fake clock. The tests cover a screen that becomes ready, questions
 * left for the person, a timeout and an early exit, and several check that nothing was typed into
 * the CLI.
 */
#include "agent_cli/cli_startup_wait.h"

#include "async/event_waits.h"
#include "base/value_map.h"
#include "fake_cli_fixture.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// The escape codes around the text dim it on the terminal, so the wait has to find the footer in
// spite of them.
const QString footer = QStringLiteral("\x1b[2m  ? for shortcuts\x1b[0m\r\n");

class CliStartupWaitTest : public testing_support::FakeCliFixture {
protected:
    // Runs the wait over a CLI whose first screen is `start`; answers the outcome and the fake
    // time it took.
    std::pair<Result<void>, std::int64_t> waitOver(const QJsonObject& script)
    {
        spawnFakeCli(script);
        std::optional<Result<void>> result;
        // Taken after the spawn, so the measured time covers only the wait.
        const std::int64_t started = clock->monotonicMicros();
        // `keeper` stays in scope while the loop is driven, because the task writes into `result`
        // only when it ends.
        auto keeper = testing_support::storeInto(waitForCliReady(*session), &result);
        EXPECT_TRUE(drive([&] { return result.has_value(); }));
        const std::int64_t took = (clock->monotonicMicros() - started) / 1000;
        // If the wait never ends, the caller gets an error of kind `none` instead of an exception,
        // so its own checks still run and fail.
        return {result.value_or(tl::unexpected(Error(QStringLiteral("none"), {}))), took};
    }
};

TEST(CliStartupRecognisersTest, DialogsAndPointer)
{
    // The double space and the line break show that the words are matched whatever whitespace the
    // screen puts between them.
    EXPECT_TRUE(matchesSignInScreen(QStringLiteral("select  login\nmethod:")));
    EXPECT_EQ(matchStartupDialog(QStringLiteral("new mcp server found in .mcp.json\n❯ 1. use this "
                                                "and all future mcp servers\nesc to reject")),
              CliStartupDialog::mcpApproval);
    EXPECT_EQ(matchStartupDialog(QStringLiteral("bypass permissions mode … esc to cancel")),
              CliStartupDialog::bypassPermissions);
    EXPECT_EQ(matchStartupDialog(QStringLiteral("do you trust this folder? esc to cancel")),
              CliStartupDialog::trust);
    // The question alone is not enough: the same words with `esc to cancel` were recognised just
    // above, so ordinary output that mentions trust isn't taken for a dialog.
    EXPECT_EQ(matchStartupDialog(QStringLiteral("do you trust this folder?")), std::nullopt);
    EXPECT_EQ(cursorIsOnAcceptOption(CliStartupDialog::bypassPermissions,
                                     QStringLiteral("  1. no, exit\n❯ 2. yes, i accept")),
              true);
    // Here the pointer is on the refusing option, where Enter would exit. The answer has three
    // states: true, false, and no value when neither the options nor a pointer can be found.
    EXPECT_EQ(cursorIsOnAcceptOption(CliStartupDialog::bypassPermissions,
                                     QStringLiteral("❯ 1. no, exit\n  2. yes, i accept")),
              false);
    EXPECT_EQ(cursorIsOnAcceptOption(CliStartupDialog::mcpApproval, QStringLiteral("nothing")),
              std::nullopt);
}

TEST_F(CliStartupWaitTest, ReadyAfterTheFooterSettles)
{
    const auto [result, took] = waitOver(
        {{QStringLiteral("start"), QString(QStringLiteral("\x1b[2J╭──╮\r\n ❯\r\n") + footer)}});
    EXPECT_TRUE(result.has_value()) << result.error().message.toStdString() << output.toStdString();
    // Ready is not reported at once: the screen has to stay settled, for at least 600 ms of fake
    // time. The upper bound of 12000 is the time at which the wait gives up.
    EXPECT_GE(took, 600);
    EXPECT_LT(took, 12000) << "ready, not timed out";
    EXPECT_FALSE(session->hold().has_value());
}

TEST_F(CliStartupWaitTest, AFooterDrawnBeforeTheWaitStartedCounts)
{
    spawnFakeCli({{QStringLiteral("start"), QString(QStringLiteral("╭──╮\r\n ❯\r\n") + footer)}});
    // Waits until the footer has been printed, so no further output will announce it. A wait that
    // looked only at new output would run into its timeout.
    ASSERT_TRUE(drive([&] { return output.contains("for shortcuts"); }));
    std::optional<Result<void>> result;
    auto keeper = testing_support::storeInto(waitForCliReady(*session), &result);
    ASSERT_TRUE(drive([&] { return result.has_value(); }));
    EXPECT_TRUE(result->has_value()) << "the screen already shown was missed";
}

TEST_F(CliStartupWaitTest, StartupQuestionsForThePersonEndInAHoldWithNothingTyped)
{
    struct Case {
        const char* name;
        QString start;
        QString kind;
        std::optional<CliHold> hold;
    };
    // The first three rows leave the session in a hold, each with its own reason. A resume that
    // finds no conversation is an error without a hold, as there is no question for the person to
    // answer.
    const Case cases[] = {
        {"the project's MCP servers",
         QStringLiteral(
             "New MCP server found in .mcp.json: tools\r\n\r\n"
             "\x1b[36m❯\x1b[0m 1. Use this and all future MCP servers in this project\r\n"
             "  2. Use this MCP server\r\n  3. Continue without using this MCP server\r\n"
             "Enter to confirm · Esc to reject\r\n"),
         cli_startup_errors::held, CliHold::mcpApproval},
        {"the bypass warning",
         QStringLiteral(
             "WARNING: Claude Code running in Bypass Permissions mode\r\n"
             "❯ 1. No, exit\r\n  2. Yes, I accept\r\nEnter to confirm · Esc to cancel\r\n"),
         cli_startup_errors::held, CliHold::bypassWarning},
        {"sign-in", QStringLiteral("Select login method:\r\n❯ 1. Claude account\r\n"),
         cli_startup_errors::notSignedIn, CliHold::signIn},
        {"resume of a missing conversation",
         QStringLiteral("No conversation found with session ID: sess\r\n"),
         cli_startup_errors::resumeNotFound, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [result, took] = waitOver({{QStringLiteral("start"), c.start}});
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind, c.kind);
        EXPECT_EQ(session->hold(), c.hold);
        // `writeText` stands first so that it is called in each row. Under a hold it has to refuse
        // and return false; without one, either answer passes.
        EXPECT_FALSE(session->writeText(QStringLiteral("typed\r")) && c.hold);
        // Gives typed text time to reach the CLI; checked at once, an empty input would prove
        // little.
        processEventsOrWait(50);
        if (c.hold) {
            EXPECT_TRUE(inputRead().isEmpty()) << inputRead().toStdString();
        }
        if (c.hold == CliHold::mcpApproval) {
            EXPECT_TRUE(result.error().message.contains(
                QStringLiteral("asks whether to start the MCP servers this project lists")));
        }
        // The rows share one fixture, so the session is ended and its journal deleted before the
        // next CLI is spawned.
        session.reset();
        QFile::remove(journalPath());
    }
}

TEST_F(CliStartupWaitTest, TheTrustQuestionIsNotAnsweredAndTimesOutWithTheScreen)
{
    const auto [result, took] = waitOver(
        {{QStringLiteral("start"),
          QStringLiteral("Do you trust the files in this folder?\r\n❯ 1. Yes, I trust "
                         "this folder\r\n  2. No, exit\r\nEnter to confirm · Esc to cancel")}});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, cli_startup_errors::timedOut);
    // The wait uses up its full 12000 ms, which shows that the trust question neither ends it
    // early nor counts as ready.
    EXPECT_GE(took, 12000);
    // The error carries the screen's text in its data, so whoever gets the timeout can see which
    // question was left open.
    EXPECT_TRUE(result.error()
                    .data.toMap()
                    ->value(QStringLiteral("screen"))
                    .toString()
                    .contains(QStringLiteral("trust this folder")));
    EXPECT_TRUE(inputRead().isEmpty());
}

TEST_F(CliStartupWaitTest, ExitBeforeAnyMarker)
{
    // The CLI prints a line that matches no marker and exits with code 2. The wait has to report
    // the exit as its own kind of error instead of staying until the timeout.
    const auto [result, took] = waitOver(
        {{QStringLiteral("start"), QStringLiteral("bye\r\n")}, {QStringLiteral("exit"), 2}});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, cli_startup_errors::exited);
    EXPECT_EQ(result.error().message, QStringLiteral("claude exited before TUI ready"));
}

} // namespace
} // namespace quorl
