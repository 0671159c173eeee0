/*
 * Runs a CliAgentPlugin against a scripted command line program and checks what reaches the chat,
 * the session registry on disk and the log. A test of a turn gives start() an opening screen and
 * rules, sends a prompt, then drives the event loop until a condition on the backend holds,
 * because a finished send is not yet a finished turn. Transcript lines in the rules supply the
 * answers, while pastes() tells what was typed. The later fixtures plant folders with saved
 * sessions and announce them through a path stream; the files must be on disk before the folder is
 * announced.
 */
#include "agent_cli/cli_agent_plugin.h"

#include "agent_cli/cli_prompt_builder.h"
#include "agent_cli/cli_transcript_paths.h"

#include "agent_cli_test_support.h"
#include "cli_plugin_fixture.h"
#include "engine/engine_context.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <signal.h>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace testing_support;

TEST_F(CliAgentPluginTest, APromptIsAnsweredFromTheTranscriptAndTheNextGoesToTheSameProcess)
{
    // One turn in four transcript lines: a text, a tool call, the call's result and a closing
    // text. The result arrives as a line of type user and is tied to its call by the id toolu_1,
    // so it has to end up in the tool block and not as a message from the person. The last line
    // alone carries end_turn.
    const QJsonArray firstReply{
        assistantLine({textBlock(QStringLiteral("Hi there"))}),
        assistantLine(
            {QJsonObject{{QStringLiteral("type"), QStringLiteral("tool_use")},
                         {QStringLiteral("id"), QStringLiteral("toolu_1")},
                         {QStringLiteral("name"), QStringLiteral("mcp__quorl-editor__read")},
                         {QStringLiteral("input"),
                          QJsonObject{{QStringLiteral("path"), QStringLiteral("a.quorl")}}}}},
            QStringLiteral("tool_use")),
        QJsonObject{
            {QStringLiteral("type"), QStringLiteral("user")},
            {QStringLiteral("message"),
             QJsonObject{{QStringLiteral("content"),
                          QJsonArray{QJsonObject{
                              {QStringLiteral("type"), QStringLiteral("tool_result")},
                              {QStringLiteral("tool_use_id"), QStringLiteral("toolu_1")},
                              {QStringLiteral("content"), QStringLiteral("Column\n  Text")}}}}}}},
        assistantLine({textBlock(QStringLiteral("Done."))}, QStringLiteral("end_turn"))};
    start({{QStringLiteral("start"), emptyBox},
           {QStringLiteral("rules"),
            QJsonArray{echoPastes(), answerOnEnter(QStringLiteral("Please read"), firstReply),
                       answerOnEnter(QStringLiteral("Second"),
                                     {assistantLine({textBlock(QStringLiteral("Again."))},
                                                    QStringLiteral("end_turn"))})}}});
    backend->setProjectPathForTests(project, SessionRegistry{});
    // This context is passed unchanged to both sends, which is what lets the second paste be
    // checked for having no context block.
    AgentMessageContext context;
    context.activeTabPath = QStringLiteral("pages/home.quorl");
    const QString prompt = QStringLiteral("Please read the header of the home page and tell me");

    ASSERT_TRUE(finish(backend->sendMessage(prompt, context)).has_value())
        << logText().toStdString();
    // The send is done once the prompt has been handed over; the answer is read from the
    // transcript afterwards. Without this wait the checks below could see a half-filled reply.
    ASSERT_TRUE(drive([&] { return turnOver(); })) << logText().toStdString();
    // Kept to prove later that the second prompt did not start another process.
    const std::optional<int> pid = backend->livePid();
    ASSERT_TRUE(pid);

    const AgentMessageList messages = backend->messages();
    ASSERT_EQ(messages.size(), 2u) << logText().toStdString();
    EXPECT_EQ(messages[0].role, AgentMessageRole::user);
    EXPECT_EQ(messages[0].text, prompt) << "the context is not shown";
    // The text of a reply is its text blocks joined by an empty line. The tool call between them
    // takes part in the three blocks but leaves no trace in the text.
    EXPECT_EQ(messages[1].text, QStringLiteral("Hi there\n\nDone."));
    EXPECT_EQ(messages[1].agentModel, QStringLiteral("claude-test"));
    ASSERT_EQ(messages[1].blocks.size(), 3u);
    // Block 1 sits between the two texts, so the order of the transcript is kept. The pointer
    // leads into the local list above, which has to stay alive as long as it is used.
    const auto* tool = std::get_if<AgentToolUseBlock>(&messages[1].blocks[1]);
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->status, AgentToolStatus::success);
    ASSERT_TRUE(tool->result);
    EXPECT_EQ(tool->result->content, QStringLiteral("Column\n  Text"));

    // The registry entry was made at the start, titled from the prompt, and counts the reply.
    ASSERT_EQ(backend->registry().sessions.size(), 1u);
    const SessionMeta& meta = backend->registry().sessions[0];
    // The prompt has 51 characters: the title keeps the first 40, the space after "page" included,
    // and counts the other 11 in the suffix.
    EXPECT_EQ(meta.title, prompt.left(40) + QStringLiteral("…(+11)"));
    // Polled, since the count may reach the registry later than the answer reaches the chat. It
    // counts the prompt and the reply, and the registry is fetched anew on each try.
    EXPECT_TRUE(drive([&] { return backend->registry().sessions[0].messageCount == 2; }));
    EXPECT_EQ(backend->activeSessionId(), meta.id);
    EXPECT_TRUE(isSessionIdText(meta.id));
    EXPECT_TRUE(QFileInfo::exists(SessionRegistryStore::registryPath(project)));

    // The same context again: the second prompt is the plain text, to the same process.
    ASSERT_TRUE(finish(backend->sendMessage(QStringLiteral("Second"), context)).has_value());
    ASSERT_TRUE(drive([&] { return turnOver() && backend->messages().size() == 4; }))
        << logText().toStdString();
    EXPECT_EQ(backend->livePid(), pid);
    EXPECT_EQ(backend->messages()[3].text, QStringLiteral("Again."));
    // The first paste carries the context block although messages[0] shows the bare prompt, so
    // what is typed and what is shown differ on purpose. The second is compared whole: one
    // leftover character of context would fail it.
    const QStringList typed = pastes();
    ASSERT_EQ(typed.size(), 2);
    EXPECT_TRUE(typed[0].contains(cliContextBlockMarker.mid(5))) << typed[0].toStdString();
    EXPECT_EQ(typed[1], QStringLiteral("Second"));
    EXPECT_TRUE(logText().contains(QStringLiteral("[turn] START len=")));
    EXPECT_FALSE(logText().contains(QStringLiteral("[pty]"))) << "raw output logging is off";
}

// Without a project the CLI runs in the program's current folder; the editor's guidance files are
// written only into projects, never into a folder nobody opened.
TEST_F(CliAgentPluginTest, WithoutAProjectNothingIsWrittenIntoTheCurrentFolder)
{
    // The current folder belongs to the whole process, so the old one is remembered here and set
    // again at the end for the tests that follow. The temporary folder starts empty, which means
    // an entry found in it later was written during the test.
    QTemporaryDir current;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(current.path()));
    start(
        {{QStringLiteral("start"), emptyBox},
         {QStringLiteral("rules"),
          QJsonArray{echoPastes(), answerOnEnter(QStringLiteral("hello"),
                                                 {assistantLine({textBlock(QStringLiteral("Hi."))},
                                                                QStringLiteral("end_turn"))})}}});
    ASSERT_TRUE(finish(backend->sendMessage(QStringLiteral("hello"), std::nullopt)).has_value())
        << logText().toStdString();
    EXPECT_TRUE(drive([&] { return turnOver(); })) << logText().toStdString();
    // The Hidden flag is needed because names with a leading dot are otherwise left out on Unix,
    // and the check would pass whatever was written. The filter matches a part of the name, so a
    // file such as .claude.json would count as well.
    EXPECT_TRUE(QDir(current.path())
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .filter(QStringLiteral(".claude"))
                    .isEmpty());
    EXPECT_TRUE(logText().contains(QStringLiteral("No project: no guidance files written")));
    QDir::setCurrent(before);
}

// Covers both refusals of sendMessage, before initialize() and while a turn runs, and then the way
// out of the second one. A refused send must come back as an error and leave the chat as it was.
TEST_F(CliAgentPluginTest, SendsRefusedBeforeReadyAndDuringATurn)
{
    CliAgentPlugin::Options options;
    options.executable = QStringLiteral(FAKE_CLI);
    options.capabilities = CliCapabilities{};
    options.configFolder = config;
    // Built by hand and not through start(), so that initialize() has not run and the status is
    // still notLoaded.
    backend = std::make_shared<CliAgentPlugin>(options);
    const Result<void> early = finish(backend->sendMessage(QStringLiteral("x"), std::nullopt));
    ASSERT_FALSE(early.has_value());
    EXPECT_EQ(early.error().message,
              QStringLiteral("Agent is not ready (status: "
                             "AgentModelStatus.notLoaded). Call initialize() first."));
    EXPECT_TRUE(backend->messages().empty());
    backend.reset();

    // The rule reacts to Enter with a working screen and writes no transcript line. Nothing
    // therefore ends the turn on its own, and it is surely still open when the second prompt is
    // sent.
    start({{QStringLiteral("start"), emptyBox},
           {QStringLiteral("rules"),
            QJsonArray{echoPastes(), QJsonObject{{QStringLiteral("match"), QStringLiteral("\r")},
                                                 {QStringLiteral("screen"), working}}}}});
    ASSERT_TRUE(finish(backend->initialize()).has_value()) << "a second initialize does nothing";
    ASSERT_TRUE(finish(backend->sendMessage(QStringLiteral("long job"), std::nullopt)).has_value());
    ASSERT_TRUE(backend->state().turnInProgress);
    const Result<void> during = finish(backend->sendMessage(QStringLiteral("more"), std::nullopt));
    ASSERT_FALSE(during.has_value());
    EXPECT_EQ(during.error().message,
              QStringLiteral("Turn already in progress — call cancelMessage() first."));
    // The two messages are the prompt "long job" and the reply that was opened for it; the refused
    // "more" would have made it larger.
    EXPECT_EQ(backend->messages().size(), 2u) << "nothing added";

    // Cancel types Ctrl+C and closes the turn; the process keeps running.
    ASSERT_TRUE(finish(backend->cancelMessage()).has_value());
    EXPECT_FALSE(backend->state().turnInProgress);
    EXPECT_EQ(backend->messages().back().text, QStringLiteral("Cancelled by user"));
    EXPECT_TRUE(backend->livePid());
    // Ctrl+C is the character U+0003. The journal holds JSON lines, where a control character
    // appears as a six-character escape, so the search is for a backslash followed by u0003 and
    // not for the raw byte. It is polled because the CLI, another process, writes it in its own
    // time.
    EXPECT_TRUE(drive([&] {
        QFile file(home.filePath(QStringLiteral("journal.jsonl")));
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("\\u0003");
    }));
}

// A CLI that cannot be started (a file that is no program) fails the send, and the chat says why:
// otherwise the prompt would only wait in the queue, with nothing on the screen.
TEST_F(CliAgentPluginTest, ACliThatCannotStartSaysWhyInTheChat)
{
    const QString broken = home.filePath(QStringLiteral("not-a-program"));
    {
        // The inner scope closes the file before it is run: its text is then on disk, and Linux
        // refuses to execute a file that is still open for writing. The execute permission is set
        // so that the start fails because of the content and not because of a missing permission.
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("no program here\n");
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    CliAgentPlugin::Options options;
    options.executable = broken;
    options.capabilities = CliCapabilities{};
    options.configFolder = config;
    options.approvalStorePath = approvalStore();
    backend = std::make_shared<CliAgentPlugin>(options);
    // Initializing succeeds even with a broken program; the failure shows up at the first send,
    // which is when the process is needed.
    ASSERT_TRUE(finish(backend->initialize()).has_value());
    const Result<void> sent = finish(backend->sendMessage(QStringLiteral("hello"), std::nullopt));
    ASSERT_FALSE(sent.has_value());
    ASSERT_FALSE(backend->messages().empty());
    EXPECT_TRUE(backend->messages().back().text.startsWith(QStringLiteral("Claude could not start: ")))
        << backend->messages().back().text.toStdString();
    // The failed start must also clear the phase, or the chat would look busy with no process
    // behind it.
    EXPECT_FALSE(backend->currentPhase().has_value()) << "nothing stays busy";
}

TEST_F(CliAgentPluginTest, AnExitEndsTheSessionAndTheNextSendStartsANewConversation)
{
    // On Enter the script writes a complete answer, redraws the input box and exits with code 0.
    // The exit thus comes right after a regular end of turn, and a clean code still has to be
    // reported as the end of the process.
    start({{QStringLiteral("start"), emptyBox},
           {QStringLiteral("rules"),
            QJsonArray{echoPastes(),
                       QJsonObject{{QStringLiteral("match"), QStringLiteral("\r")},
                                   {QStringLiteral("transcript"),
                                    QJsonArray{assistantLine({textBlock(QStringLiteral("Bye"))},
                                                             QStringLiteral("end_turn"))}},
                                   {QStringLiteral("screen"), QString(working + emptyBox)},
                                   {QStringLiteral("exit"), 0}}}}});
    backend->setProjectPathForTests(project, SessionRegistry{});
    ASSERT_TRUE(finish(backend->sendMessage(QStringLiteral("hi"), std::nullopt)).has_value());
    // Waits for the process to be gone and not for the end of the turn, because the message
    // checked next is added on account of the exit.
    ASSERT_TRUE(drive([&] { return !backend->livePid().has_value(); })) << logText().toStdString();
    EXPECT_EQ(backend->messages().back().text,
              QStringLiteral("Claude process exited (code=0). Send another message to restart."));
    // Both the id and the resumable flag have to go. If either stayed, the next send could pick up
    // the old conversation where a new one is expected.
    EXPECT_FALSE(backend->state().sessionId.has_value());
    EXPECT_FALSE(backend->state().resumable);
    EXPECT_TRUE(logText().contains(QStringLiteral("Crashed code=0")));
    ASSERT_TRUE(finish(backend->sendMessage(QStringLiteral("again"), std::nullopt)).has_value());
    // The log covers the whole test: one new start for "hi" and one for "again" make two. The
    // second send also creates its own registry entry, which is why two sessions are expected
    // below.
    EXPECT_EQ(logText().count(QStringLiteral("Spawning (new)")), 2) << logText().toStdString();
    EXPECT_FALSE(logText().contains(QStringLiteral("Spawning (resume)")));
    EXPECT_EQ(backend->registry().sessions.size(), 2u) << "a second conversation";
}

// Resuming starts the CLI on a conversation whose transcript already has content. The chat may
// take in just what is appended from then on; reading from the top would bring "old answer" back
// as if it were the reply to the new prompt.
TEST_F(CliAgentPluginTest, AResumedTranscriptIsNotReplayedIntoTheChat)
{
    const QString id = QStringLiteral("5b0c7a3e-4f1d-4a56-9c1e-2f3a4b5c6d7e");
    // The file has to lie exactly where the plugin looks for this folder and id, otherwise the
    // session could not be resumed.
    const QString transcript = cliTranscriptPath(config, project, id);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(transcript).path()));
    QFile old(transcript);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    const QByteArray oldLine =
        QJsonDocument(
            assistantLine({textBlock(QStringLiteral("old answer"))}, QStringLiteral("end_turn")))
            .toJson(QJsonDocument::Compact) +
        '\n';
    // Repeats the same finished answer until the file has at least 51200 bytes. Every one of these
    // lines says end_turn, so a single old line taken for new could also close the new turn too
    // early.
    while (old.size() < 50 * 1024)
        old.write(oldLine);
    old.close();
    start({{QStringLiteral("start"), emptyBox},
           {QStringLiteral("rules"),
            QJsonArray{echoPastes(),
                       answerOnEnter(QStringLiteral("go on"),
                                     {assistantLine({textBlock(QStringLiteral("new answer"))},
                                                    QStringLiteral("end_turn"))})}}});
    SessionMeta meta;
    meta.id = id;
    meta.createdAt = meta.updatedAt = QDateTime::currentDateTime();
    // The registry names the session as active, and that makes the send resume it. Setting the
    // path this way does not load the old messages into the chat, so the two counted below are the
    // new prompt and its answer.
    backend->setProjectPathForTests(project, SessionRegistry{}.upsert(meta).withActive(id));
    ASSERT_TRUE(finish(backend->sendMessage(QStringLiteral("go on"), std::nullopt)).has_value());
    ASSERT_TRUE(drive([&] { return turnOver(); })) << logText().toStdString();
    // Exactly the new prompt and the new answer; one replayed line would show as a third message
    // or as a different text.
    ASSERT_EQ(backend->messages().size(), 2u);
    EXPECT_EQ(backend->messages()[1].text, QStringLiteral("new answer"));
    EXPECT_TRUE(logText().contains(QStringLiteral("Spawning (resume)")));
    EXPECT_EQ(backend->registry().sessions.size(), 1u) << "no second entry";
}

TEST_F(CliAgentPluginTest, TheLogKeepsTheNewestThousandEntries)
{
    start({{QStringLiteral("start"), emptyBox}});
    // The loop alone goes over the limit: 1005 calls, numbered 0 to 1004, for 1000 places. The
    // oldest entries have to give way, and number 1004 must still be the last one.
    for (int i = 0; i < 1005; ++i)
        backend->logUiAction(QStringLiteral("ui"), QString::number(i));
    const std::vector<AgentLogEntry> history = backend->logHistory();
    ASSERT_EQ(history.size(), 1000u);
    EXPECT_TRUE(history.back().toLogLine().endsWith(QStringLiteral("[ui] 1004")));
}

// The search begins above the given folder. From repo/a/b/c it climbs three levels and finds repo
// through its .git folder; started at repo itself it finds nothing, as a folder is not reported as
// its own root. This relies on there being no such root above the temporary folder.
TEST(CliAllowedDirsTest, TheTopmostRootAboveTheFolderWithinTwelveLevels)
{
    QTemporaryDir root;
    const QString repo = root.filePath(QStringLiteral("repo"));
    const QString deep = repo + QStringLiteral("/a/b/c");
    ASSERT_TRUE(QDir().mkpath(deep));
    ASSERT_TRUE(QDir().mkpath(repo + QStringLiteral("/.git")));
    EXPECT_EQ(CliAgentPlugin::collectAllowedDirs(deep), QStringList{repo});
    EXPECT_EQ(CliAgentPlugin::collectAllowedDirs(repo), QStringList());
}

} // namespace
} // namespace quorl

namespace quorl {
namespace {

// Adds to the plugin fixture what is needed to follow project changes: folders with a saved
// session, a stream to announce them on, and a view of the log reduced to the project lines.
class CliProjectFollowingTest : public CliAgentPluginTest {
protected:
    // A folder whose registry names `id` as active, with a transcript of one exchange when asked.
    QString folderWithSession(const QString& name, const QString& id, bool withTranscript)
    {
        const QString folder = home.filePath(name);
        // Failures are noted with EXPECT here, because the ASSERT macros return without a value
        // and cannot be used in a function that returns a QString.
        EXPECT_TRUE(QDir().mkpath(folder));
        SessionMeta meta;
        meta.id = id;
        meta.title = name;
        meta.createdAt = meta.updatedAt = QDateTime::currentDateTime();
        // Saved at once and waited for, so that the registry is on disk when the folder is
        // announced. Without a transcript the entry still names the session as active, which gives
        // the stale case.
        EXPECT_TRUE(finish(SessionRegistryStore::saveNow(
                               folder, SessionRegistry{}.upsert(meta).withActive(id)))
                        .has_value());
        if (withTranscript) {
            const QString transcript = cliTranscriptPath(config, folder, id);
            EXPECT_TRUE(QDir().mkpath(QFileInfo(transcript).path()));
            QFile file(transcript);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            // Two lines make one exchange. For the name "a" the person wrote "a" and the reply is
            // "Answer in a", so a test can tell from the text which folder a restored chat came
            // from.
            file.write(QJsonDocument(QJsonObject{{QStringLiteral("type"), QStringLiteral("user")},
                                                 {QStringLiteral("message"),
                                                  QJsonObject{{QStringLiteral("content"), name}}}})
                           .toJson(QJsonDocument::Compact) +
                       '\n' +
                       QJsonDocument(assistantLine({textBlock(u"Answer in " + name)},
                                                   QStringLiteral("end_turn")))
                           .toJson(QJsonDocument::Compact) +
                       '\n');
        }
        return folder;
    }

    // Keeps the part of each project line after its tag, in the order of logs. A line ending in
    // "[project] Session reset." gives "Session reset.", so whatever stands before the tag does
    // not matter to the comparison.
    QStringList projectLogs() const
    {
        QStringList picked;
        for (const QString& line : logs) {
            if (line.contains(QStringLiteral("[project]")))
                picked << line.section(QStringLiteral("[project] "), 1);
        }
        return picked;
    }

    // Tests hand this stream to the plugin and then add folders to it, as the editor would when
    // the person opens another project.
    StreamController<std::optional<QString>> paths;
};

// Fixed ids, so that expected log lines can be written out in full. Both have the form of a
// version 4 UUID: the third group begins with 4 and the fourth with 8 or 9.
const QString sessionA = QStringLiteral("11111111-2222-4333-8444-555555555555");
const QString sessionB = QStringLiteral("66666666-7777-4888-9999-aaaaaaaaaaaa");

TEST_F(CliProjectFollowingTest, QuickChangesRunInOrderAndRestoreTheActiveConversation)
{
    const QString a = folderWithSession(QStringLiteral("a"), sessionA, true);
    const QString b = home.filePath(QStringLiteral("b"));
    ASSERT_TRUE(QDir().mkpath(b));
    start({{QStringLiteral("start"), emptyBox}});
    backend->setProjectPathStream(paths.stream());
    paths.add(a);
    paths.add(b);
    // The three folders are added without waiting in between, so the later ones arrive while the
    // first may still be in work. The slash at the end makes the same folder look like a different
    // text.
    paths.add(a + u'/');
    // Five lines are due: two for the first folder (restored, resumed), one for the second, which
    // has no registry and is just reset, and two again for the return. Skipping the folder in the
    // middle, or mixing up two changes, would alter the number or the order.
    ASSERT_TRUE(drive([&] { return projectLogs().size() == 5; })) << logText().toStdString();
    const QString restored =
        QStringLiteral("Restored session %1 (2 messages) for %2.").arg(sessionA, a);
    EXPECT_EQ(
        projectLogs(),
        (QStringList{restored, QStringLiteral("Project changed to %1. Session resumed.").arg(a),
                     QStringLiteral("Project changed to %1. Session reset.").arg(b), restored,
                     QStringLiteral("Project changed to %1. Session resumed.").arg(a)}))
        << "each change after the one before, the last one back in the first folder";
    // The path is stored without the slash it was announced with.
    EXPECT_EQ(backend->state().projectPath, a);
    ASSERT_EQ(backend->messages().size(), 2u);
    EXPECT_EQ(backend->messages()[1].text, QStringLiteral("Answer in a"));
    EXPECT_EQ(backend->state().sessionId, sessionA);
    EXPECT_TRUE(backend->state().resumable);
    ASSERT_EQ(backend->sessions().size(), 1u);
    EXPECT_TRUE(backend->sessions()[0].resumable);

    paths.add(a);
    // The condition is never true, so the loop runs for its full limit. An absence can be shown
    // only by giving a wrong reaction the time to happen.
    drive([] { return false; }, 500);
    EXPECT_EQ(projectLogs().size(), 5) << "the folder in use again: nothing";
}

TEST_F(CliProjectFollowingTest, AStaleActiveSessionIsClearedOnDisk)
{
    // The registry names sessionB as active, but no transcript is written for it.
    const QString c = folderWithSession(QStringLiteral("c"), sessionB, false);
    start({{QStringLiteral("start"), emptyBox}});
    backend->setProjectPathStream(paths.stream());
    paths.add(c);
    ASSERT_TRUE(drive([&] { return projectLogs().size() == 2; })) << logText().toStdString();
    EXPECT_EQ(
        projectLogs()[0],
        QStringLiteral("Transcript for %1 not found — clearing active session.").arg(sessionB));
    // Read back from disk and not from the backend: clearing the id in memory alone would make the
    // same stale session turn up at the next opening.
    const SessionRegistry::Read read = finish(SessionRegistryStore::load(c));
    EXPECT_EQ(read.registry.activeSessionId, std::nullopt);
    EXPECT_EQ(read.registry.sessions.size(), 1u) << "the entry itself stays";
    EXPECT_TRUE(backend->messages().empty());
}

// Adopting succeeds at once if the folder is already the current one, and otherwise waits for it
// to become current. The limit keeps a caller from hanging on a folder that never comes.
TEST_F(CliProjectFollowingTest, AdoptingAFolderWaitsAtMostFiveSeconds)
{
    start({{QStringLiteral("start"), emptyBox}});
    backend->setProjectPathForTests(project, SessionRegistry{});
    const std::int64_t before = clock->monotonicMicros();
    EXPECT_TRUE(finish(backend->adoptWorkingDir(project + u'/')));
    // The times are compared for equality, so not a single microsecond of waiting is allowed,
    // although the path was given with a slash at the end.
    EXPECT_EQ(clock->monotonicMicros(), before) << "the current folder at once";
    EXPECT_FALSE(finish(backend->adoptWorkingDir(home.filePath(QStringLiteral("never")))));
    // Times are in microseconds, so the wait has to last at least 5 seconds and less than 5.2. The
    // folder "never" is not announced by anything, which leaves the limit as the one way out.
    EXPECT_GE(clock->monotonicMicros() - before, 5'000'000);
    EXPECT_LT(clock->monotonicMicros() - before, 5'200'000);
}

TEST_F(CliProjectFollowingTest, AChangeDuringATurnKillsTheCliAndTheConversationComesBack)
{
    // The reply has no end_turn and the screen stays at working, so the turn is open when the
    // folder changes. Unlike the other scripts this one also writes the person's line, because the
    // chat is later rebuilt from the transcript and needs both sides.
    start(
        {{QStringLiteral("start"), emptyBox},
         {QStringLiteral("rules"),
          QJsonArray{
              echoPastes(),
              QJsonObject{{QStringLiteral("match"), QStringLiteral("\r")},
                          {QStringLiteral("transcript"),
                           QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("user")},
                                                  {QStringLiteral("message"),
                                                   QJsonObject{{QStringLiteral("content"),
                                                                QStringLiteral("Build it")}}}},
                                      assistantLine({textBlock(QStringLiteral("Working on it"))})}},
                          {QStringLiteral("screen"), working}}}}});
    backend->setProjectPathStream(paths.stream());
    paths.add(project);
    ASSERT_TRUE(drive([&] { return backend->state().projectPath == project; }));
    // Every published list is recorded because the note about the cut turn is short-lived: the
    // chat is emptied right after it for the new folder, and a look at messages() afterwards would
    // miss it.
    std::vector<AgentMessageList> published;
    Subscription watching = backend->messagesStream().listen(
        [&](const AgentMessageList& list) { published.push_back(list); });
    ASSERT_TRUE(finish(backend->sendMessage(QStringLiteral("Build it"), std::nullopt)).has_value());
    // A reply without text may already be there when the send returns, so the count alone is not
    // enough. The text shows that the transcript line has been read, and with it that there is
    // something to bring back.
    ASSERT_TRUE(drive([&] {
        return backend->messages().size() == 2 && !backend->messages()[1].text.isEmpty();
    })) << logText().toStdString();
    ASSERT_TRUE(backend->state().turnInProgress);
    const std::optional<int> pid = backend->livePid();
    ASSERT_TRUE(pid);

    const QString other = home.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other));
    paths.add(other);
    ASSERT_TRUE(drive([&] { return backend->state().projectPath == other; }));
    EXPECT_FALSE(backend->livePid());
    EXPECT_TRUE(backend->messages().empty());
    bool truncatedShown = false;
    for (const AgentMessageList& list : published) {
        if (!list.empty() &&
            list.back().text == QStringLiteral("Project changing — current turn truncated."))
            truncatedShown = true;
    }
    EXPECT_TRUE(truncatedShown);
    // Signal 0 sends nothing and just asks whether the process exists. The answer -1 means that it
    // has ended and was also collected by its parent, since a zombie would still be found.
    EXPECT_EQ(::kill(*pid, 0), -1) << "the CLI was ended";

    paths.add(project);
    // Waits for the path and the messages together, so that the checks do not run between the two.
    ASSERT_TRUE(drive([&] {
        return backend->state().projectPath == project && !backend->messages().empty();
    })) << logText().toStdString();
    ASSERT_EQ(backend->messages().size(), 2u);
    EXPECT_EQ(backend->messages()[0].text, QStringLiteral("Build it"));
    // The restored reply is the one from the transcript. The note about the cut turn was shown in
    // the chat but is not part of the file, so it does not come back.
    EXPECT_EQ(backend->messages()[1].text, QStringLiteral("Working on it"));
}

TEST(CliComparablePathTest, LinksAndTrailingSlashesCompareEqual)
{
    QTemporaryDir root;
    const QString real = root.filePath(QStringLiteral("real"));
    ASSERT_TRUE(QDir().mkpath(real));
    ASSERT_TRUE(QFile::link(real, root.filePath(QStringLiteral("link"))));
    // A link and its target have to compare equal, even with a slash after the link, or the same
    // folder reached in two ways would count as a project change.
    EXPECT_EQ(CliAgentPlugin::comparablePath(root.filePath(QStringLiteral("link/"))),
              CliAgentPlugin::comparablePath(real));
    // A folder that does not exist has no links to resolve. Its path must lose the slash and
    // otherwise stay as it is, and must not turn into an empty one that equals other missing
    // folders.
    EXPECT_EQ(CliAgentPlugin::comparablePath(QStringLiteral("/no/such/dir/")),
              QStringLiteral("/no/such/dir"));
    EXPECT_EQ(CliAgentPlugin::comparablePath(std::nullopt), std::nullopt);
}

} // namespace
} // namespace quorl

namespace quorl {
namespace {

// Adds nothing of its own; it reuses the folders and the path stream under a separate suite name.
class CliSessionOperationsTest : public CliProjectFollowingTest {};

TEST_F(CliSessionOperationsTest, ArchivingDeletingAndRenamingConversations)
{
    // Two conversations with transcripts; the newer one is active.
    const QString folder = folderWithSession(QStringLiteral("p"), sessionA, true);
    const QString transcriptB = cliTranscriptPath(config, folder, sessionB);
    // The second conversation needs a transcript too, otherwise it could not be continued once the
    // first is archived. Its content does not matter, so the first one's is copied.
    QFile::copy(cliTranscriptPath(config, folder, sessionA), transcriptB);
    SessionRegistry registry = finish(SessionRegistryStore::load(folder)).registry;
    SessionMeta b = registry.sessions[0];
    b.id = sessionB;
    b.title = QStringLiteral("b");
    // One minute older than sessionA. Adding the entry leaves the active id alone, so sessionA is
    // both the newest and the active one.
    b.updatedAt = b.updatedAt.addSecs(-60);
    ASSERT_TRUE(finish(SessionRegistryStore::saveNow(folder, registry.upsert(b))).has_value());
    start({{QStringLiteral("start"), emptyBox}});
    backend->setProjectPathStream(paths.stream());
    paths.add(folder);
    ASSERT_TRUE(drive([&] { return backend->messages().size() == 2; })) << logText().toStdString();

    ASSERT_TRUE(finish(backend->renameSession(sessionB, QStringLiteral("Named"))).has_value());
    // The flag marks the title as chosen by the person, apart from one derived from a prompt.
    EXPECT_TRUE(backend->registry().byId(sessionB)->titleOverridden);

    // Archiving the active one continues with the newest one left.
    ASSERT_TRUE(finish(backend->archiveSession(sessionA)).has_value());
    EXPECT_EQ(backend->activeSessionId(), sessionB);
    EXPECT_EQ(backend->state().sessionId, sessionB);
    // Archiving keeps the entry: both are still listed, with the archived one moved to the end
    // although it is the newer.
    ASSERT_EQ(backend->sessions().size(), 2u);
    EXPECT_EQ(backend->sessions()[0].id, sessionB) << "active ones above archived ones";
    EXPECT_TRUE(backend->sessions()[1].archived);

    // Deleting the last active one starts a fresh, empty conversation; its files stay.
    ASSERT_TRUE(finish(backend->deleteSession(sessionB)).has_value());
    EXPECT_EQ(backend->activeSessionId(), std::nullopt);
    EXPECT_FALSE(backend->state().sessionId.has_value());
    EXPECT_TRUE(backend->messages().empty());
    EXPECT_TRUE(QFileInfo::exists(transcriptB));
    // Loaded from disk to show that the finished delete has been saved. The one entry left is
    // sessionA, still archived.
    const SessionRegistry::Read onDisk = finish(SessionRegistryStore::load(folder));
    ASSERT_EQ(onDisk.registry.sessions.size(), 1u);
    EXPECT_TRUE(onDisk.registry.sessions[0].archived);

    ASSERT_TRUE(finish(backend->unarchiveSession(sessionA)).has_value());
    EXPECT_FALSE(backend->registry().byId(sessionA)->archived);
}

TEST_F(CliSessionOperationsTest, ASwitchToAConversationWithoutTranscriptChangesNothing)
{
    const QString folder = folderWithSession(QStringLiteral("q"), sessionA, true);
    start({{QStringLiteral("start"), emptyBox}});
    backend->setProjectPathStream(paths.stream());
    paths.add(folder);
    ASSERT_TRUE(drive([&] { return backend->messages().size() == 2; }));
    // sessionB has neither a registry entry nor a transcript here. The call still finishes without
    // an error, so the log line is what tells this case from a real switch; the state and the two
    // restored messages must stay with sessionA.
    ASSERT_TRUE(finish(backend->switchSession(sessionB)).has_value());
    EXPECT_EQ(backend->state().sessionId, sessionA);
    EXPECT_EQ(backend->messages().size(), 2u);
    EXPECT_TRUE(logText().contains(QStringLiteral("transcript not found")));
}

} // namespace
} // namespace quorl

namespace quorl {
namespace {

// Shortens the common rule of one prompt and one answer. The answer carries end_turn, which the
// waits for turnOver() count on.
QJsonObject replyTo(const QString& prompt, const QString& answer)
{
    return answerOnEnter(prompt, {assistantLine({textBlock(answer)}, QStringLiteral("end_turn"))});
}

// The context goes along with the first prompt, is left out while the same process already has it,
// and is sent again to a new process, which knows nothing of the earlier one. A changed server
// address is what forces the new process here.
TEST_F(CliAgentPluginTest, TheContextIsSentWhenItChangedAndAgainAfterARespawn)
{
    start({{QStringLiteral("start"), emptyBox},
           {QStringLiteral("rules"),
            QJsonArray{echoPastes(), replyTo(QStringLiteral("one"), QStringLiteral("1")),
                       replyTo(QStringLiteral("two"), QStringLiteral("2")),
                       replyTo(QStringLiteral("three"), QStringLiteral("3"))}}});
    backend->setProjectPathForTests(project, SessionRegistry{});
    QString url = QStringLiteral("http://127.0.0.1:4100/sse");
    // The address is captured by reference, so the assignment before the third turn changes what
    // the provider returns from then on. The token is there to check that it stays out of the log.
    backend->setMcpConfigProvider([&url] {
        return std::optional<EditorMcpServer>(EditorMcpServer{url, QByteArray("secret-token")});
    });
    AgentMessageContext context;
    context.activeTabPath = QStringLiteral("pages/home.quorl");
    context.diagnostics = QStringList{QStringLiteral("warning at 3")};
    // Reads the context by reference as well: changes made between two turns take effect in the
    // next one. It waits for the end of the turn, since a send during a running turn would be
    // refused.
    const auto turn = [&](const QString& text) {
        EXPECT_TRUE(finish(backend->sendMessage(text, context)).has_value());
        EXPECT_TRUE(drive([&] { return turnOver(); })) << logText().toStdString();
    };
    turn(QStringLiteral("one"));
    const std::optional<int> firstPid = backend->livePid();
    context.diagnostics = QStringList{QStringLiteral("error at 9")};
    turn(QStringLiteral("two"));
    EXPECT_EQ(backend->livePid(), firstPid);
    url = QStringLiteral("http://127.0.0.1:4200/sse");
    turn(QStringLiteral("three"));
    EXPECT_NE(backend->livePid(), firstPid);
    EXPECT_TRUE(logText().contains(QStringLiteral(
        "MCP URL changed (http://127.0.0.1:4100/sse → http://127.0.0.1:4200/sse), respawning")));
    // The list spans both processes: "one" and "two" went to the first, "three" to the second. The
    // tab path is in the first and the last of them.
    const QStringList typed = pastes();
    ASSERT_EQ(typed.size(), 3);
    EXPECT_TRUE(typed[0].startsWith(QStringLiteral("one")) &&
                typed[0].contains(u"pages/home.quorl"));
    EXPECT_EQ(typed[1], QStringLiteral("two")) << "only the diagnostics changed";
    EXPECT_TRUE(typed[2].startsWith(QStringLiteral("three")) &&
                typed[2].contains(u"pages/home.quorl"))
        << "a new process gets the context again";
    EXPECT_FALSE(logText().contains(QStringLiteral("secret-token"))) << "the token is never logged";
}

// On a screen it does not recognise, the plugin types nothing and explains why in the chat. A
// system turn is held back each time, while a second send by the person counts as a decision to
// type regardless.
TEST_F(CliAgentPluginTest, AnUnknownScreenHoldsSystemTurnsButNotThePerson)
{
    // The opening screen is cleared and then shows a line without an input box. The first rule
    // answers the end marker of a bracketed paste with the pasted box, so the screen becomes
    // familiar only after something has been typed.
    start({{QStringLiteral("start"),
            QStringLiteral("\x1b[2J\x1b[HSomething the editor never saw\r\n")},
           {QStringLiteral("rules"),
            QJsonArray{QJsonObject{{QStringLiteral("match"), QStringLiteral("\x1b[201~")},
                                   {QStringLiteral("each"), true},
                                   {QStringLiteral("screen"), pastedBox}},
                       replyTo(QStringLiteral("typed anyway"), QStringLiteral("ok"))}}});
    std::vector<QString> requests;
    Subscription attention = backend->terminalAttentionStream().listen(
        [&](const QString& reason) { requests.push_back(reason); });
    // A held prompt is not an error: the send succeeds, the process lives on and no turn is
    // opened. The explanation in the chat is the only sign of it.
    ASSERT_TRUE(finish(backend->sendMessage(QStringLiteral("first"), std::nullopt)).has_value());
    EXPECT_FALSE(backend->state().turnInProgress);
    ASSERT_TRUE(backend->livePid());
    // Kept as a copy to compare with the text after the system turn, when the chat may have grown.
    const QString held = backend->messages().back().text;
    EXPECT_TRUE(held.startsWith(
        QStringLiteral("The editor did not recognise what Claude Code is showing")));
    EXPECT_TRUE(pastes().isEmpty()) << "nothing typed";

    ASSERT_TRUE(
        finish(backend->sendSystemTurn(QStringLiteral("system prompt"), QString())).has_value());
    EXPECT_EQ(backend->messages().back().text, held) << "refused with the hold's text";
    EXPECT_TRUE(pastes().isEmpty());

    ASSERT_TRUE(
        finish(backend->sendMessage(QStringLiteral("typed anyway"), std::nullopt)).has_value());
    EXPECT_TRUE(drive([&] { return turnOver() && backend->messages().back().text == u"ok"; }))
        << logText().toStdString();
    EXPECT_TRUE(logText().contains(QStringLiteral(
        "the person sent again on an unrecognised screen — typing as they decided")));
    clock->flush();
    // A lower bound, so that further requests for the terminal do not break the test.
    EXPECT_GE(requests.size(), 2u);
}

} // namespace
} // namespace quorl

namespace quorl {
namespace {

// The id a1 holds the pieces together: it is named in the launch result, in the names of the
// subagent's files and in the closing notification. The tool call toolu_task is linked through the
// launch result and the meta file.
TEST_F(CliAgentPluginTest, ABackgroundSubagentShowsWhileItRunsAndItsTaskEndsWithIt)
{
    // This result says merely that the agent was launched. Taking it for the end of the call, as
    // with an ordinary tool, would show the task as finished while it still runs.
    const QJsonObject launched{
        {QStringLiteral("type"), QStringLiteral("user")},
        {QStringLiteral("message"),
         QJsonObject{{QStringLiteral("content"),
                      QJsonArray{QJsonObject{
                          {QStringLiteral("type"), QStringLiteral("tool_result")},
                          {QStringLiteral("tool_use_id"), QStringLiteral("toolu_task")},
                          {QStringLiteral("content"),
                           QStringLiteral("Async agent launched successfully. agentId: a1")}}}}}}};
    // The real end comes as plain text in a line of type user, during a later turn, and names the
    // agent by its id and not by the tool call.
    const QJsonObject notified{
        {QStringLiteral("type"), QStringLiteral("user")},
        {QStringLiteral("message"),
         QJsonObject{{QStringLiteral("content"),
                      QStringLiteral("<task-notification><task-id>a1</task-id><status>completed"
                                     "</status></task-notification>")}}}};
    QJsonObject first = answerOnEnter(
        QStringLiteral("research"),
        {assistantLine({QJsonObject{{QStringLiteral("type"), QStringLiteral("tool_use")},
                                    {QStringLiteral("id"), QStringLiteral("toolu_task")},
                                    {QStringLiteral("name"), QStringLiteral("Task")},
                                    {QStringLiteral("input"), QJsonObject{}}}},
                       QStringLiteral("tool_use")),
         launched,
         assistantLine({textBlock(QStringLiteral("Started."))}, QStringLiteral("end_turn"))});
    // Maps file names to contents for the script. The meta file gives the type and the link to the
    // tool call; the other gives the last tool, Grep, and the 12 output tokens. Its line break is
    // a separate literal because a raw string would keep the backslash and the n as two
    // characters.
    first.insert(
        QStringLiteral("subagents"),
        QJsonObject{
            {QStringLiteral("agent-a1.meta.json"),
             QStringLiteral(
                 R"({"agentType":"Explore","description":"Look around","toolUseId":"toolu_task"})")},
            {QStringLiteral("agent-a1.jsonl"),
             QStringLiteral(
                 R"({"timestamp":"2026-01-01T00:00:00Z","message":{"content":[{"type":"tool_use","name":"Grep"}],"usage":{"output_tokens":12}}})"
                 "\n")}});
    start({{QStringLiteral("start"), emptyBox},
           {QStringLiteral("rules"),
            QJsonArray{echoPastes(), first,
                       answerOnEnter(QStringLiteral("status"),
                                     {notified, assistantLine({textBlock(QStringLiteral("Done."))},
                                                              QStringLiteral("end_turn"))})}}});
    backend->setProjectPathForTests(project, SessionRegistry{});
    std::vector<std::vector<AgentSubagentStatus>> lists;
    Subscription watching = backend->subagentsStream().listen(
        [&](const std::vector<AgentSubagentStatus>& list) { lists.push_back(list); });
    ASSERT_TRUE(finish(backend->sendMessage(QStringLiteral("research"), std::nullopt)).has_value());
    // The turn is over and the row is still there: the subagent outlives the turn that launched
    // it.
    ASSERT_TRUE(drive([&] { return turnOver() && backend->subagents().size() == 1; }))
        << logText().toStdString();
    const AgentSubagentStatus row = backend->subagents()[0];
    EXPECT_EQ(row.type, QStringLiteral("Explore"));
    EXPECT_EQ(row.lastTool, QStringLiteral("Grep"));
    EXPECT_EQ(row.outputTokens, 12);
    // Finds the status of the first tool call in the chat, looking it up anew each time because it
    // changes between the two turns.
    const auto taskStatus = [&] {
        for (std::size_t i = 0; i < backend->messages().size(); ++i) {
            for (const AgentMessageBlock& block : backend->messages()[i].blocks) {
                if (const auto* call = std::get_if<AgentToolUseBlock>(&block))
                    return call->status;
            }
        }
        // Without a tool call the result is error, a value neither check expects, so a missing
        // block fails the test and does not pass unnoticed.
        return AgentToolStatus::error;
    };
    EXPECT_EQ(taskStatus(), AgentToolStatus::running);

    ASSERT_TRUE(finish(backend->sendMessage(QStringLiteral("status"), std::nullopt)).has_value());
    // Waits for the status as well as the turn, since the notification has to be matched to a call
    // in an earlier message.
    ASSERT_TRUE(drive([&] { return turnOver() && taskStatus() == AgentToolStatus::success; }))
        << logText().toStdString();
    EXPECT_TRUE(backend->subagents().empty());
    ASSERT_FALSE(lists.empty());
    // The listeners must be told of the empty list too; otherwise a view fed by the stream would
    // go on showing the finished subagent.
    EXPECT_TRUE(lists.back().empty());
}

} // namespace
} // namespace quorl
