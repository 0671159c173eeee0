/*
 * Covers the way from spawn options to a running CLI in a terminal. The first tests call `prepare`
 * and compare arguments, environment and warning as plain values, and the planner tests do the
 * same for key sequences. The session tests spawn a shell script through the runner, collect its
 * output through a subscription and spin the event loop until the expected text or the end
 * arrives. They cover start-up, holds that block the editor's typing, forced termination and a
 * failed spawn.
 */
#include "agent_cli/cli_key_planners.h"
#include "agent_cli/cli_pty_runner.h"
#include "agent_cli/cli_pty_session.h"

#include "agent_cli_test_support.h"
#include "engine/engine_context.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing_support::spinUntil;
using testing_support::writeScript;

CliCapabilities allCapabilities()
{
    CliCapabilities capabilities;
    capabilities.supportsAdditionalDirectories = true;
    capabilities.supportsAllowedTools = true;
    capabilities.supportsSettingSources = true;
    // Differs from the default `--resume`, so a test can tell that the probed flag was used.
    capabilities.resumeFlag = QStringLiteral("--continue");
    return capabilities;
}

QStringList argumentsFor(const CliSpawnOptions& options)
{
    return CliPtyRunner::prepare(options, {}).arguments;
}

TEST(CliPtyRunnerTest, ArgumentTable)
{
    CliSpawnOptions base;
    base.sessionId = QStringLiteral("s-1");
    // Expected in nearly every row: `base` sets no permission mode, and the runner then passes
    // `auto`.
    const QStringList tail{QStringLiteral("--permission-mode"), QStringLiteral("auto"),
                           QStringLiteral("--disallowedTools"), QStringLiteral("AskUserQuestion")};
    struct Case {
        const char* name;
        // Edits a fresh copy of `base`, so no row sees the changes of another.
        std::function<void(CliSpawnOptions&)> change;
        QStringList expected;
    };
    // Optional flags need both the capability and a value: directories without the capability are
    // left out, and the capability without directories adds no `--add-dir`. `--setting-sources` is
    // the exception, since its value is fixed and the capability alone brings it in.
    const Case cases[] = {
        {"a new session", [](CliSpawnOptions&) {},
         QStringList{QStringLiteral("--session-id"), QStringLiteral("s-1")} + tail},
        {"resume with the default flag", [](CliSpawnOptions& o) { o.resume = true; },
         QStringList{QStringLiteral("--resume"), QStringLiteral("s-1")} + tail},
        {"a new session ignores the probed resume flag",
         [](CliSpawnOptions& o) { o.capabilities.resumeFlag = QStringLiteral("--continue"); },
         QStringList{QStringLiteral("--session-id"), QStringLiteral("s-1")} + tail},
        {"model \"default\" is not passed",
         [](CliSpawnOptions& o) { o.model = QStringLiteral("default"); },
         QStringList{QStringLiteral("--session-id"), QStringLiteral("s-1")} + tail},
        {"an empty model is not passed", [](CliSpawnOptions& o) { o.model = QString(); },
         QStringList{QStringLiteral("--session-id"), QStringLiteral("s-1")} + tail},
        {"a named model", [](CliSpawnOptions& o) { o.model = QStringLiteral("opus"); },
         QStringList{QStringLiteral("--session-id"), QStringLiteral("s-1"),
                     QStringLiteral("--model"), QStringLiteral("opus")} +
             tail},
        {"directories without the capability are left out",
         [](CliSpawnOptions& o) { o.additionalDirectories = {QStringLiteral("/a")}; },
         QStringList{QStringLiteral("--session-id"), QStringLiteral("s-1")} + tail},
        {"the capability with no directories adds nothing",
         [](CliSpawnOptions& o) { o.capabilities = allCapabilities(); },
         QStringList{QStringLiteral("--session-id"), QStringLiteral("s-1")} + tail +
             QStringList{QStringLiteral("--setting-sources"),
                         QStringLiteral("user,project,local")}},
        {"one flag before all values",
         [](CliSpawnOptions& o) {
             o.capabilities = allCapabilities();
             o.resume = true;
             o.additionalDirectories = {QStringLiteral("/a"), QStringLiteral("/b c")};
             // Each list becomes one flag followed by all its values. A value with a space, such
             // as `Bash(npm test)`, stays a single argument without quotes, because this is an
             // argument list and not a shell line.
             o.allowedTools = {QStringLiteral("mcp__quorl-editor__*"),
                               QStringLiteral("Bash(npm test)")};
         },
         QStringList{QStringLiteral("--continue"), QStringLiteral("s-1")} + tail +
             QStringList{QStringLiteral("--setting-sources"), QStringLiteral("user,project,local"),
                         QStringLiteral("--add-dir"), QStringLiteral("/a"), QStringLiteral("/b c"),
                         QStringLiteral("--allowedTools"), QStringLiteral("mcp__quorl-editor__*"),
                         QStringLiteral("Bash(npm test)")}},
        {"a mode of the cycle passes through",
         [](CliSpawnOptions& o) { o.permissionMode = QStringLiteral("plan"); },
         QStringList{QStringLiteral("--session-id"), QStringLiteral("s-1"),
                     QStringLiteral("--permission-mode"), QStringLiteral("plan"),
                     QStringLiteral("--disallowedTools"), QStringLiteral("AskUserQuestion")}},
        {"the bypass mode is never started",
         [](CliSpawnOptions& o) { o.permissionMode = QStringLiteral("bypassPermissions"); },
         QStringList{QStringLiteral("--session-id"), QStringLiteral("s-1")} + tail},
    };
    for (const Case& c : cases) {
        CliSpawnOptions options = base;
        c.change(options);
        EXPECT_EQ(argumentsFor(options), c.expected) << c.name;
    }
    // The table shows that the bypass mode falls back to `auto`; here the replacement must also be
    // reported through `warning`, which stays empty for ordinary options.
    CliSpawnOptions bypass = base;
    bypass.permissionMode = QStringLiteral("bypassPermissions");
    EXPECT_TRUE(CliPtyRunner::prepare(bypass, {}).warning.has_value());
    EXPECT_FALSE(CliPtyRunner::prepare(base, {}).warning.has_value());
}

TEST(CliPtyRunnerTest, EnvironmentDropsWhatTheCliMustNotInherit)
{
    CliSpawnOptions options;
    options.mcpToken = QStringLiteral("tok");
    // A mix of entries to drop and to keep. `claude_home` goes although it is in lower case, while
    // `CLAUDE_CONFIG_DIR` and `ANTHROPIC_API_KEY` stay in spite of their neighbours being removed.
    const QStringList editor{
        QStringLiteral("CLAUDECODE=1"),           QStringLiteral("claude_home=/x"),
        QStringLiteral("CLAUDE_BIN=/bin/claude"), QStringLiteral("CLAUDE_CONFIG_DIR=/cfg"),
        QStringLiteral("ANTHROPIC_API_KEY=k"),    QStringLiteral("DEEPSEEK_APP_TOKEN=t"),
        QStringLiteral("QUORL_MCP_TOKEN=old"),    QStringLiteral("LANG=de_DE.UTF-8"),
        QStringLiteral("PATH=/usr/bin"),
    };
    const QStringList environment = CliPtyRunner::prepare(options, editor).environment;
    // Kept entries come first in their old order, then the three the runner sets. The old
    // `QUORL_MCP_TOKEN` must not survive beside the new one, and `CLAUDE_CODE_CHILD_SESSION` is
    // set to an empty value instead of being left out.
    const QStringList expected{
        QStringLiteral("CLAUDE_CONFIG_DIR=/cfg"),     QStringLiteral("ANTHROPIC_API_KEY=k"),
        QStringLiteral("LANG=de_DE.UTF-8"),           QStringLiteral("PATH=/usr/bin"),
        QStringLiteral("CLAUDE_CODE_CHILD_SESSION="), QStringLiteral("QUORL_MCP_TOKEN=tok"),
        QStringLiteral("TERM=xterm-256color"),
    };
    EXPECT_EQ(environment, expected);
}

TEST(CliPtyRunnerTest, PreviewQuotesArgumentsWithSpacesOrQuotes)
{
    // Only arguments with a space or a quote get single quotes; the others stay bare so the
    // preview is easy to read.
    EXPECT_EQ(CliPtyRunner::previewArgs({QStringLiteral("--add-dir"),
                                         QStringLiteral("/home/me/My Projects"),
                                         QStringLiteral("say\"hi"), QStringLiteral("plain")}),
              QStringLiteral("--add-dir '/home/me/My Projects' 'say\"hi' plain"));
}

TEST(CliKeyPlannersTest, ShiftTabStepsAndModelSwitch)
{
    // Shift+Tab goes round the modes in one direction only: one step from `plan` to `auto`, but
    // three back, which makes a cycle of four. A mode outside the cycle has no step count, which
    // is different from the zero for being there already.
    EXPECT_EQ(shiftTabStepsTo(QStringLiteral("plan"), QStringLiteral("auto")), 1);
    EXPECT_EQ(shiftTabStepsTo(QStringLiteral("auto"), QStringLiteral("plan")), 3);
    EXPECT_EQ(shiftTabStepsTo(QStringLiteral("auto"), QStringLiteral("auto")), 0);
    EXPECT_EQ(shiftTabStepsTo(QStringLiteral("auto"), QStringLiteral("bypassPermissions")),
              std::nullopt);

    const QString opus = QStringLiteral("opus");
    // The first argument decides before the names are compared: when it is false the plan is
    // `atNextSpawn` even for equal models. When it is true, equal names need nothing, and for a
    // different or unknown current model the third argument chooses between `whenIdle` and
    // `applyNow`.
    EXPECT_EQ(planModelSwitch(false, opus, false, opus), ModelSwitchPlan::atNextSpawn);
    EXPECT_EQ(planModelSwitch(true, opus, true, opus), ModelSwitchPlan::nothing);
    EXPECT_EQ(planModelSwitch(true, QStringLiteral("sonnet"), true, opus),
              ModelSwitchPlan::whenIdle);
    EXPECT_EQ(planModelSwitch(true, std::nullopt, false, opus), ModelSwitchPlan::applyNow);

    // Empty keys mean that nothing may be typed, because the question has no accept option yet.
    // Otherwise the result depends on whether the last line with the option carries the pointer:
    // Enter alone if it does, Up and Enter if not. In the last row an earlier line has both
    // pointer and option, yet the later line without the pointer decides.
    struct Case {
        const char* name;
        QString screen;
        QByteArray keys;
    } const cases[] = {
        {"no option on screen", QStringLiteral("switch model?"), QByteArray()},
        {"pointer on the accept option",
         QString::fromUtf8("\xE2\x9D\xAF 1. Yes, switch to Opus\n  2. No"), cli_keys::enter},
        {"pointer elsewhere",
         QString::fromUtf8("  1. Yes, switch to Opus\n\xE2\x9D\xAF 2. No, keep"),
         cli_keys::up + cli_keys::enter},
        {"the last occurrence counts",
         QString::fromUtf8("\xE2\x9D\xAF yes, switch to a\n 1. Yes, switch to b"),
         cli_keys::up + cli_keys::enter},
    };
    // The planner is given lower-case text, so the screens above can keep the capitals the CLI
    // shows.
    for (const Case& c : cases)
        EXPECT_EQ(modelSwitchConfirmKeys(c.screen.toLower()), c.keys) << c.name;
}

// A session over a real program in a real terminal: the program is a shell script standing in
// for the CLI.
class CliPtySessionTest : public ::testing::Test {
protected:
    void spawn(const QByteArray& script)
    {
        CliSpawnOptions options;
        options.executable = writeScript(folder.path() + QStringLiteral("/cli"), script);
        options.workingDirectory = folder.path();
        options.sessionId = QStringLiteral("abc");
        options.mcpToken = QStringLiteral("secret-token");
        Result<CliSpawned> spawned = CliPtyRunner().spawn(options);
        ASSERT_TRUE(spawned.has_value()) << spawned.error().message.toStdString();
        session = std::move(spawned->session);
        // The third callback marks the end of the output stream, which tests use to know that
        // everything printed has arrived.
        listening = session->output().listen([this](const QByteArray& chunk) { output += chunk; },
                                             {}, [this] { ended = true; });
    }

    // Members are destroyed in reverse order, so the session goes before the folder that holds its
    // script and before the engine scope it was created in.
    EngineContext engine;
    EngineContext::Scope scope{engine};
    QTemporaryDir folder;
    std::unique_ptr<CliPtySession> session;
    Subscription listening;
    QByteArray output;
    bool ended = false;
};

TEST_F(CliPtySessionTest, StartsInTheProjectWithArgumentsTokenAndTerminalSize)
{
    // `${CLAUDE_CODE_CHILD_SESSION-unset}` prints `unset` only for a missing variable. The
    // expected `child:.` therefore proves that the variable exists and is empty.
    spawn("echo \"args:$*\"; echo \"token:$QUORL_MCP_TOKEN\"; echo \"cwd:$(pwd)\"; "
          "echo \"child:${CLAUDE_CODE_CHILD_SESSION-unset}.\"; stty size\n");
    ASSERT_TRUE(spinUntil([&] { return ended; }));
    EXPECT_TRUE(output.contains("args:--session-id abc --permission-mode auto"))
        << output.toStdString();
    EXPECT_TRUE(output.contains("token:secret-token"));
    EXPECT_TRUE(output.contains(QByteArray("cwd:" + QFile::encodeName(folder.path()))));
    EXPECT_TRUE(output.contains("child:."));
    // `stty size` prints rows first, so the terminal has 50 rows and 400 columns.
    EXPECT_TRUE(output.contains("50 400"));
    EXPECT_EQ(session->exitCodeNow(), 0);
}

TEST_F(CliPtySessionTest, AHoldDropsTheEditorsTypingAndLiftsOnTheReadyMarkers)
{
    // Echoes every line it reads as "in:<line>"; prints the footer on "ready".
    spawn("stty -echo\n"
          "while read line; do\n"
          "  echo \"in:$line\"\n"
          "  if [ \"$line\" = ready ]; then printf '\\033[2m? for\\033[0m\\n shortcuts\\n'; fi\n"
          "done\n");
    // The script's `stty -echo` keeps typed input out of the output, so a line shows up only as
    // the script's own `in:` answer.
    session->holdForPerson(CliHold::signIn);
    session->holdForPerson(CliHold::unknownScreen);
    EXPECT_EQ(session->hold(), CliHold::signIn) << "the first hold stays";
    EXPECT_FALSE(session->releaseByPerson()) << "a sign-in hold lifts only on the markers";
    // During a hold the editor's writes report false and are dropped, not queued for later.
    EXPECT_FALSE(session->writeText(QStringLiteral("dropped\r")));
    EXPECT_FALSE(session->interrupt());

    bool released = false;
    auto waiting = testing_support::markDone(session->released(), &released);
    // The person's typing passes through the hold. Waiting for the answer first shows that
    // ordinary output does not lift it.
    session->writeFromPerson("person\r");
    ASSERT_TRUE(spinUntil([&] { return output.contains("in:person"); }));
    // Makes the script print the footer with styling codes and a line break in the middle, so the
    // marker has to be found in spite of both.
    session->writeFromPerson("ready\r");
    ASSERT_TRUE(spinUntil([&] { return released; }));
    EXPECT_FALSE(session->hold().has_value());
    EXPECT_TRUE(session->writeText(QStringLiteral("typed\r")));
    ASSERT_TRUE(spinUntil([&] { return output.contains("in:typed"); }));
    // Checked only after `in:typed` has come back: the script reads lines in order, so a line sent
    // earlier would have been answered by now.
    EXPECT_FALSE(output.contains("dropped"));

    // Unlike the sign-in hold, this one may be lifted by the person without any marker, and the
    // editor can type again at once.
    session->holdForUnknownScreen();
    EXPECT_TRUE(session->releaseByPerson());
    EXPECT_TRUE(session->enter());
}

TEST_F(CliPtySessionTest, KillGracefullyForcesAProgramThatIgnoresTermination)
{
    spawn("trap '' TERM HUP; echo up; while :; do sleep 0.05; done\n");
    // The script prints `up` after setting its trap. Killing it earlier could end it by the first
    // signal and never reach the forced step.
    ASSERT_TRUE(spinUntil([&] { return output.contains("up"); }));
    bool done = false;
    auto killing = testing_support::markDone(session->killGracefully(), &done);
    ASSERT_TRUE(spinUntil([&] { return done; }));
    ASSERT_TRUE(spinUntil([&] { return session->exitCodeNow().has_value(); }));
    // A program ended by a signal reports 128 plus the signal number, here 137 for SIGKILL, the
    // one signal the script cannot ignore.
    EXPECT_EQ(session->exitCodeNow(), 128 + 9);
    EXPECT_TRUE(spinUntil([&] { return ended; }));
}

TEST_F(CliPtySessionTest, SpawnFailureIsTheTerminalsError)
{
    CliSpawnOptions options;
    // The folder exists but the file does not, so the spawn must return an error and no session.
    options.executable = folder.path() + QStringLiteral("/missing");
    Result<CliSpawned> spawned = CliPtyRunner().spawn(options);
    ASSERT_FALSE(spawned.has_value());
    EXPECT_TRUE(spawned.error().message.startsWith(QStringLiteral("Failed to create PTY: ")));
}

TEST(ReadyMarkerTest, MatchesFooterHintsAcrossWhitespace)
{
    // A line break with indentation counts as the gap between words, since the footer may wrap.
    // The last case has similar words but no complete hint, so loose words must not match.
    EXPECT_TRUE(matchesReadyMarker(QStringLiteral("? for\n   shortcuts")));
    EXPECT_TRUE(matchesReadyMarker(QStringLiteral("⏵⏵ accept edits on (shift+tab to cycle)")));
    EXPECT_TRUE(matchesReadyMarker(QStringLiteral("plan mode on")));
    EXPECT_FALSE(matchesReadyMarker(QStringLiteral("for shortcut keys, shift+tab")));
}

} // namespace
} // namespace quorl
