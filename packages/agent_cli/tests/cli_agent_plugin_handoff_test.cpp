// A home conversation carried into the project it created, against the fake CLI on the fake
// clock: the transcript moves, the project's registry names it, the next prompt resumes it there.

#include "agent_cli/cli_agent_plugin.h"
#include "agent_cli/cli_transcript_paths.h"

#include "cli_plugin_fixture.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace testing_support;

// Runs the handoff of a conversation from a scratch folder to a project folder, with both folders
// made fresh under the test home. A test usually calls startAtHome for an answered conversation,
// arms the move with beginProjectHandoff, then pushes a folder into the paths stream, which is
// what settles the armed handoff. Results are read from the plugin's state, messages and registry,
// from its log, and from where the transcript file lies on disk. Waiting goes through drive and
// finish, so each step has to be settled before the next one is checked.
class CliHandoffTest : public CliAgentPluginTest {
protected:
    void SetUp() override
    {
        CliAgentPluginTest::SetUp();
        scratch = home.filePath(QStringLiteral("scratch"));
        app = home.filePath(QStringLiteral("app"));
        ASSERT_TRUE(QDir().mkpath(scratch) && QDir().mkpath(app));
        // The manifest is the only thing set up differently between the two folders: app has a
        // project.json, scratch stays empty.
        QFile manifest(app + QStringLiteral("/project.json"));
        ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
        manifest.write("{}");
    }

    // A home conversation with one answered prompt in the scratch folder; `rules` follow.
    void startAtHome(QJsonArray rules = {})
    {
        QJsonArray all{echoPastes(),
                       answerOnEnter(QStringLiteral("make me a site"),
                                     {assistantLine({textBlock(QStringLiteral("Made"))},
                                                    QStringLiteral("end_turn"))})};
        for (const QJsonValue& r : rules)
            all.append(r);
        start({{QStringLiteral("start"), emptyBox}, {QStringLiteral("rules"), all}});
        backend->setProjectPathStream(paths.stream());
        open(scratch);
        ASSERT_TRUE(finish(backend->sendMessage(QStringLiteral("make me a site"), std::nullopt)));
        // A finished sendMessage does not mean the answer has arrived, so this waits for the turn
        // to end with two messages: the prompt at index 0 and the answer at index 1.
        ASSERT_TRUE(drive([&] {
            return turnOver() && backend->messages().size() == 2 &&
                   backend->messages()[1].text == u"Made";
        })) << logText().toStdString();
        sessionId = backend->state().sessionId.value_or(QString());
        ASSERT_TRUE(QFileInfo::exists(cliTranscriptPath(config, scratch, sessionId)))
            << logText().toStdString();
    }

    // Opens the folder and waits until the change has run to its end.
    void open(const QString& folder)
    {
        // Counted before the folder is added, so the line logged by an earlier open cannot satisfy
        // the wait: on a second call the count starts at 1 and must reach 2.
        const qsizetype changes = logText().count(QStringLiteral("[project] Project changed to"));
        paths.add(folder);
        ASSERT_TRUE(drive([&] {
            return logText().count(QStringLiteral("[project] Project changed to")) > changes;
        })) << logText().toStdString();
        ASSERT_EQ(CliAgentPlugin::comparablePath(backend->state().projectPath),
                  CliAgentPlugin::comparablePath(folder));
    }

    // Compares the whole text, so a changed wording in the plugin must be changed in these tests
    // too.
    bool hasSystemMessage(const QString& text) const
    {
        const AgentMessageList messages = backend->messages();
        for (std::size_t i = 0; i < messages.size(); ++i) {
            if (messages[i].role == AgentMessageRole::system && messages[i].text == text)
                return true;
        }
        return false;
    }

    StreamController<std::optional<QString>> paths;
    QString scratch;
    QString app;
    // Filled by startAtHome once the first turn is over; empty in a test that does not call it.
    QString sessionId;
};

TEST_F(CliHandoffTest, TheConversationContinuesInTheProjectItCreated)
{
    startAtHome();
    // The project had a conversation of its own.
    SessionMeta own;
    own.id = QStringLiteral("11111111-2222-4333-8444-555555555555");
    own.createdAt = own.updatedAt = QDateTime::currentDateTime();
    // Saved before the handoff, so the project already has an active conversation that the carried
    // one must displace without removing it from the list.
    ASSERT_TRUE(finish(SessionRegistryStore::saveNow(
        app, SessionRegistry{}.upsert(own).withActive(own.id))));

    // Empty while the handoff is pending, then true if the conversation was carried over or false
    // if not.
    std::optional<bool> continued;
    auto keeper = storeInto(backend->beginProjectHandoff(app), &continued);
    EXPECT_TRUE(logText().contains(QStringLiteral("Armed: ") + sessionId));
    paths.add(app);
    ASSERT_TRUE(drive([&] { return continued.has_value(); })) << logText().toStdString();
    EXPECT_TRUE(*continued);
    EXPECT_FALSE(backend->livePid().has_value()) << "the CLI in the scratch folder was ended";
    // This check and the next one together tell a move from a copy.
    EXPECT_TRUE(QFileInfo::exists(cliTranscriptPath(config, app, sessionId)));
    EXPECT_FALSE(QFileInfo::exists(cliTranscriptPath(config, scratch, sessionId)));
    EXPECT_EQ(backend->state().sessionId, sessionId);
    EXPECT_EQ(backend->registry().activeSessionId, sessionId);
    EXPECT_TRUE(backend->registry().byId(own.id)) << "the project's own conversation stays listed";
    EXPECT_EQ(backend->messages()[1].text, QStringLiteral("Made")) << "the chat is kept";
    EXPECT_TRUE(hasSystemMessage(
        QStringLiteral("У проекта была своя переписка — она осталась в списке сессий.")));
    EXPECT_TRUE(hasSystemMessage(
        QStringLiteral("Папка проекта ещё не доверена Claude Code — инструменты редактора "
                       "появятся, когда вы ответите на его вопрос о папке.")));
    EXPECT_TRUE(logText().contains(QStringLiteral(": carried")));

    // The next prompt resumes the conversation in the project.
    ASSERT_TRUE(finish(backend->sendMessage(QStringLiteral("more"), std::nullopt)));
    // The last recorded start is the one made for this prompt, since the scratch folder's CLI has
    // already ended.
    const QStringList args = startArguments().back();
    EXPECT_TRUE(args.contains(QStringLiteral("--resume"))) << args.join(u' ').toStdString();
    EXPECT_TRUE(args.contains(sessionId));
}

TEST_F(CliHandoffTest, ArmingNeedsAHomeConversationWithMessages)
{
    start({{QStringLiteral("start"), emptyBox},
           {QStringLiteral("rules"), QJsonArray{echoPastes()}}});
    backend->setProjectPathStream(paths.stream());
    open(scratch);
    // The folder is right but no prompt was sent, so arming is refused at once with false.
    EXPECT_EQ(finish(backend->beginProjectHandoff(app)), false) << "an empty conversation";
    open(app);
    EXPECT_EQ(finish(backend->beginProjectHandoff(scratch)), false) << "not from a project";
}

TEST_F(CliHandoffTest, AnotherFolderOpeningCancelsTheArmedHandoff)
{
    startAtHome();
    const QString other = home.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other));
    std::optional<bool> continued;
    auto keeper = storeInto(backend->beginProjectHandoff(app), &continued);
    // The handoff was armed for app, so opening a different folder must settle it with false.
    open(other);
    ASSERT_TRUE(drive([&] { return continued.has_value(); }));
    EXPECT_FALSE(*continued);
    EXPECT_TRUE(logText().contains(QStringLiteral("Cancelled: ")));
    EXPECT_TRUE(QFileInfo::exists(cliTranscriptPath(config, scratch, sessionId)))
        << "nothing was moved";
}

TEST_F(CliHandoffTest, ATurnThatDoesNotEndIsOverriddenAfterTenMinutes)
{
    // Enter after this prompt only shows the working screen; no answer is written, so the turn
    // stays in progress.
    startAtHome({QJsonObject{{QStringLiteral("match"), QStringLiteral("\r")},
                             {QStringLiteral("after"), QStringLiteral("keep going")},
                             {QStringLiteral("screen"), working}}});
    ASSERT_TRUE(finish(backend->sendMessage(QStringLiteral("keep going"), std::nullopt)));
    ASSERT_TRUE(backend->state().turnInProgress);
    std::optional<bool> continued;
    auto keeper = storeInto(backend->beginProjectHandoff(app), &continued);
    paths.add(app);
    // Nine minutes on: still waiting for the turn.
    for (int second = 0; second < 540 && !continued; second += 5) {
        // The condition never holds, so drive only gives pending work a chance to run before the
        // clock jumps again. The loop makes 108 steps of 5 seconds, 540 in all, which is short of
        // the 600-second limit.
        drive([] { return false; }, 40);
        clock->advanceMillis(5000);
    }
    EXPECT_FALSE(continued.has_value());
    // Carries the clock on from 540 to at most 700 seconds, past the limit at 600, and stops early
    // once the handoff reports a result.
    for (int second = 540; second < 700 && !continued; second += 5) {
        drive([] { return false; }, 40);
        clock->advanceMillis(5000);
    }
    ASSERT_TRUE(drive([&] { return continued.has_value(); })) << logText().toStdString();
    EXPECT_TRUE(*continued);
    EXPECT_TRUE(logText().contains(QStringLiteral(
        "Turn did not end in 10 min — moving the conversation into the project over it.")));
    EXPECT_TRUE(hasSystemMessage(QStringLiteral(
        "Ход шёл слишком долго — переношу разговор в проект, не дожидаясь его конца.")));
    EXPECT_TRUE(QFileInfo::exists(cliTranscriptPath(config, app, sessionId)));
}

TEST_F(CliHandoffTest, SweepingDeletesScratchTranscriptsAndSkipsFoldersWithoutThem)
{
    startAtHome();
    // The lambda captures nothing and takes its arguments by value, so they are kept in the
    // coroutine's own frame; captures would die with the temporary lambda while the coroutine
    // could still be suspended. The wrapper returns true just to give finish a value to wait for.
    finish([](std::shared_ptr<CliAgentPlugin> backend, QStringList folders) -> Task<bool> {
        auto sweeping = backend->sweepScratchTranscripts(folders);
        co_await std::move(sweeping);
        co_return true;
    }(backend, {home.filePath(QStringLiteral("never")), scratch}));
    EXPECT_FALSE(QFileInfo::exists(cliTranscriptPath(config, scratch, sessionId)));
}

} // namespace
} // namespace quorl
