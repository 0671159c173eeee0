/*
 * Runs the agent back-end against a fake chat service and checks how conversations are stored,
 * listed, reopened and moved between folders. The fixture writes a configuration into a temporary
 * home, builds back-ends that read it, and pumps the Qt event loop until their tasks finish. A
 * test queues the model's replies first, then sends prompts, then compares the back-end's state
 * with the files on disk and with the requests the fake service journalled. Project changes reach
 * a back-end either directly through its working folder or through the shared path stream.
 * HandoverTest adds a conversation held outside a project, which is then carried into one.
 */
#include "agent_api/api_agent_plugin.h"
#include "agent_api/testing/fake_chat_completions.h"

#include "async/event_waits.h"
#include "async/stream.h"
#include "base/json.h"
#include "base/value_map.h"
#include "engine/engine_context.h"
#include "engine/system_clock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

namespace quorl {
namespace {

// One stream event holding a whole answer: the text and the finish reason arrive together. The
// text goes through encodeJson, which supplies the quotes and escapes, so the template has none
// around %1.
QByteArray replyText(const QString& text)
{
    return QStringLiteral(R"({"choices":[{"delta":{"content":%1},"finish_reason":"stop"}]})")
        .arg(encodeJson(Value(text)).value())
        .toUtf8();
}

// A model reply that asks for one tool. The arguments are themselves JSON text carried as a JSON
// string, so they are encoded once more: {} becomes "{}" with its quotes. The id and the name are
// inserted as they are and must need no escaping.
QByteArray replyToolCall(const QString& id, const QString& name, const QString& args)
{
    return QStringLiteral(
               R"({"choices":[{"delta":{"tool_calls":[{"index":0,"id":"%1","function":{"name":"%2","arguments":%3}}]},"finish_reason":"tool_calls"}]})")
        .arg(id, name, encodeJson(Value(args)).value())
        .toUtf8();
}

void writeProjectFile(const QString& path, const QByteArray& bytes)
{
    // QFile creates the file but not its folders, so the parents are made first. An existing file
    // is truncated and replaced.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A fatal assertion leaves only this helper, not the test that called it; the test is still
    // marked as failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// The back-end over the fake service, with sessions in temporary project folders.
class ApiAgentSessionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to happen before a back-end is built, since plugin() points its configuration store
        // at this home. The base URL carries the address of this test's own fake service.
        writeProjectFile(m_home.path() + u"/.quorl/deepseek.json"_qs,
                  QStringLiteral(R"({"mode":"direct","app_token":"sk-test","base_url":"%1"})")
                      .arg(m_fake.baseUrl())
                      .toUtf8());
        m_project = makeProject(u"project"_qs);
    }

    // An empty project.json is what sets these folders apart from the plain workspace folder of
    // HandoverTest, which has none.
    QString makeProject(const QString& name)
    {
        const QString folder = m_home.path() + u'/' + name;
        writeProjectFile(folder + u"/project.json"_qs, "{}");
        return folder;
    }

    // Builds a back-end on the fixture's home, network and path stream. Calling it twice in a test
    // gives two back-ends over the same files, which is how a restart is played. The mover can be
    // replaced to make file moves fail.
    std::shared_ptr<ApiAgentPlugin> plugin(SessionFileMover mover = defaultSessionFileMover())
    {
        ApiAgentPlugin::Options options;
        ApiConfigStore::Options store;
        store.home = m_home.path();
        // An empty environment, so variables set on the machine that runs the tests cannot change
        // the configuration.
        store.environment = QProcessEnvironment();
        options.configStore = ApiConfigStore(store);
        options.approvals =
            AgentApprovalStore(m_home.path() + u"/.quorl/agent/trusted-tools.json"_qs);
        options.client.network = m_network;
        options.homeFolder = m_home.path();
        options.fileMover = std::move(mover);
        auto backend = std::make_shared<ApiAgentPlugin>(std::move(options));
        // Stands in for the editor's tools: it runs nothing and answers with the tool's name. The
        // flag is true for quorl_create_project alone, the tool that the last handover test has
        // its model call.
        backend->setToolInvoker([](QString name, Value) -> Task<AgentToolInvocationResult> {
            co_return AgentToolInvocationResult{u"ran "_qs + name, name == u"quorl_create_project"};
        });
        backend->setProjectPathStream(m_paths.stream());
        // The counter is shared by the back-ends of one test. Tests that wait for it to equal 1
        // therefore build a single back-end and wait before doing anything else that publishes a
        // list.
        m_lists.push_back(backend->sessionsStream().listen(
            [this](const std::vector<AgentChatSession>&) { ++m_listsPublished; }));
        m_backends.push_back(backend);
        return backend;
    }

    // Waits in real time, letting events run between checks. The condition is evaluated once more
    // at the end, so one that becomes true during the last wait still counts; it should have no
    // side effects.
    bool pumpUntil(const std::function<bool()>& done, int ms = 10000)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < ms)
            processEventsOrWait(5);
        return done();
    }
    // Turns a task into a plain value by pumping until it finishes. An empty optional means that
    // ten seconds passed first. When T is itself a Result, a filled optional says only that the
    // task ended, and success has to be read from the Result inside.
    template <class T> std::optional<T> await(Task<T> task)
    {
        // Shared with the continuation, so a task that finishes after the wait was given up still
        // writes to live memory.
        auto result = std::make_shared<std::optional<T>>();
        m_running.push_back(std::move(task).then([result](T value) { *result = value; }));
        pumpUntil([&] { return result->has_value(); });
        return *result;
    }
    // Sends one prompt and returns when the whole turn is over, tool rounds included. Each round
    // takes one queued answer, so a turn with two tool calls needs three.
    void turn(ApiAgentPlugin& backend, const QString& text,
              std::optional<AgentMessageContext> context = std::nullopt)
    {
        ASSERT_TRUE(await(backend.sendMessage(text, std::move(context))));
    }
    // The wire messages of a journalled request.
    static ValueList requestMessages(const FakeRequest& request)
    {
        const Value body = *decodeJsonUtf8(request.body);
        return *body.toMap()->value(Value(u"messages"_qs)).toList();
    }
    static QString contentOf(const Value& message)
    {
        const Value content = message.toMap()->value(Value(u"content"_qs));
        return content.isString() ? content.toString() : QString();
    }

    // Order matters from here on: members are destroyed in reverse. The scope must end before the
    // engine it refers to, and m_running goes before m_backends, so pending tasks are dropped
    // while the back-ends, the fake service and the temporary folder still exist.
    EngineContext m_engine{{std::make_shared<SystemClock>(), {}}};
    EngineContext::Scope m_scope{m_engine};
    std::shared_ptr<QNetworkAccessManager> m_network = std::make_shared<QNetworkAccessManager>();
    FakeChatCompletions m_fake;
    QTemporaryDir m_home;
    QString m_project;
    StreamController<std::optional<QString>> m_paths;
    std::vector<std::shared_ptr<ApiAgentPlugin>> m_backends;
    std::vector<Task<>> m_running;
    std::vector<Subscription> m_lists;
    int m_listsPublished = 0;
};

TEST_F(ApiAgentSessionsTest, ARestartedBackEndListsAndReopensTheConversationWithItsHistory)
{
    writeProjectFile(m_project + u"/.claude/skills/quorl-format/SKILL.md"_qs,
              "---\ndescription: The markup's syntax\n---\nIndent with two spaces.\n");
    writeProjectFile(m_project + u"/.claude/skills/quorl-format/references/syntax.md"_qs, "Syntax.");
    writeProjectFile(m_project + u"/data/strings/en.arb"_qs, R"({"greeting":"Hello"})");
    // Four answers for two turns: the first turn takes both tool calls and "First answer", the
    // second takes "Second answer". The same skill is asked for twice to reach the reply for a
    // repeated load.
    m_fake.enqueue(FakeAnswer::events({replyToolCall(
        u"c1"_qs, u"load_skill"_qs, uR"({"skill":"quorl-format"})"_qs)}));
    m_fake.enqueue(FakeAnswer::events({replyToolCall(
        u"c2"_qs, u"load_skill"_qs, uR"({"skill":"quorl-format"})"_qs)}));
    m_fake.enqueue(FakeAnswer::events({replyText(u"First answer"_qs)}));
    m_fake.enqueue(FakeAnswer::events({replyText(u"Second answer"_qs)}));

    std::optional<QString> sessionId;
    {
        auto backend = plugin();
        backend->setDiscoveryWorkingDir(m_project);
        turn(*backend, u"Make a greeting screen"_qs);
        turn(*backend, u"And a second one"_qs);
        sessionId = backend->activeSessionId();
        ASSERT_TRUE(sessionId);

        // The first request opens with the primer, the project's names and the skill index.
        const ValueList first = requestMessages(m_fake.journal().front());
        const QString system = contentOf(first.front());
        EXPECT_TRUE(system.startsWith(u"You are the editor agent"_qs));
        EXPECT_TRUE(system.contains(u"- `$strings.<key>` (e.g. `$strings.greeting`) — greeting"_qs));
        EXPECT_TRUE(system.contains(u"- `$theme.<token>` (e.g. `$theme.accent`)"_qs));
        // The index entry is put together from the skill's folder name, the description in its
        // front matter and the size of its reference file: "Syntax." has 7 characters, hence 7c.
        EXPECT_TRUE(system.contains(u"- `quorl-format` — The markup's syntax\n  refs: syntax.md (7c)"_qs));
        EXPECT_TRUE(system.contains(u"A project is open."_qs));
        const Value body = *decodeJsonUtf8(m_fake.journal().front().body);
        bool offered = false;
        for (const Value& tool : *body.toMap()->value(Value(u"tools"_qs)).toList())
            offered = offered || encodeJson(tool)->contains(u"\"load_skill\""_qs);
        EXPECT_TRUE(offered);

        // load_skill answers the guide once, then points back.
        const ValueList third = requestMessages(m_fake.journal()[2]);
        ASSERT_GE(third.size(), 6u);
        EXPECT_TRUE(contentOf(third[3]).startsWith(u"# skill: quorl-format\n\nIndent with two spaces."_qs));
        EXPECT_EQ(contentOf(third[5]), u"`quorl-format` was already loaded earlier in this "
                                       u"conversation — scroll up rather than re-reading it."_qs);
        // Leaving the block does not destroy this back-end, because m_backends still holds it.
        // Disposing of it is what ends the first run before the second one opens the same files.
        EXPECT_TRUE(await(backend->dispose()));
    }

    auto restarted = plugin();
    restarted->setDiscoveryWorkingDir(m_project);
    // The list arrives some time after the working folder is set, so it is waited for and not read
    // at once.
    ASSERT_TRUE(pumpUntil([&] { return !restarted->sessions().empty(); }));
    ASSERT_EQ(restarted->sessions().size(), 1u);
    EXPECT_EQ(restarted->sessions()[0].id, *sessionId);
    EXPECT_EQ(restarted->sessions()[0].title, u"Make a greeting screen");
    // Title and preview both come from the first prompt, although a second prompt followed it.
    EXPECT_EQ(restarted->sessions()[0].lastPreview, u"Make a greeting screen");

    ASSERT_TRUE(await(restarted->switchSession(*sessionId)));
    EXPECT_EQ(restarted->activeSessionId(), sessionId);
    const AgentMessageList shown = restarted->messages();
    // Each stored reply of the model is a message of its own: two tool rounds, two answers.
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[0].text, u"Make a greeting screen");
    EXPECT_EQ(shown[4].text, u"And a second one");
    EXPECT_EQ(shown[5].text, u"Second answer");
    EXPECT_EQ(restarted->limitsSnapshot(), std::nullopt);

    m_fake.enqueue(FakeAnswer::events({replyText(u"Third answer"_qs)}));
    const std::size_t before = m_fake.journal().size();
    turn(*restarted, u"Third"_qs);
    ASSERT_EQ(m_fake.journal().size(), before + 1);
    // The stored history follows a fresh system prompt, exactly as the last request sent it.
    const ValueList lastBefore = requestMessages(m_fake.journal()[before - 1]);
    const ValueList resumed = requestMessages(m_fake.journal().back());
    ASSERT_EQ(resumed.size(), lastBefore.size() + 2);
    for (std::size_t i = 0; i < lastBefore.size(); ++i)
        EXPECT_EQ(encodeJson(resumed[i]).value(), encodeJson(lastBefore[i]).value()) << i;
    EXPECT_EQ(contentOf(resumed[lastBefore.size()]), u"Second answer");
    EXPECT_EQ(contentOf(resumed.back()), u"Third");
}

TEST_F(ApiAgentSessionsTest, SessionsAreTitledDeletedAndRenamed)
{
    auto backend = plugin();
    backend->setDiscoveryWorkingDir(m_project);
    m_fake.setFallback(FakeAnswer::events({replyText(u"ok"_qs)}));
    // One character over the limit: 61 letters are cut to 60 and an ellipsis is added. A prompt of
    // exactly 60 would not show where the cut falls.
    const QString longPrompt = QString(61, u'p');
    turn(*backend, longPrompt);
    const QString first = *backend->activeSessionId();
    EXPECT_TRUE(pumpUntil([&] { return backend->sessions().size() == 1; }));
    EXPECT_EQ(backend->sessions()[0].title, QString(60, u'p') + u"…"_qs);
    turn(*backend, u"a later prompt keeps the title"_qs);
    EXPECT_EQ(backend->sessions()[0].title, QString(60, u'p') + u"…"_qs);

    ASSERT_TRUE(await(backend->newSession()));
    EXPECT_EQ(backend->messages().size(), 0u);
    turn(*backend, u"second session"_qs);
    const QString second = *backend->activeSessionId();
    ASSERT_NE(first, second);
    ASSERT_TRUE(pumpUntil([&] { return backend->sessions().size() == 2; }));

    // The cut applies to titles taken from a prompt; a title given by renaming is kept at its full
    // 10000 characters.
    ASSERT_TRUE(await(backend->renameSession(first, QString(10000, u't'))));
    const std::vector<AgentChatSession> rows = backend->sessions();
    const auto titled = std::find_if(rows.begin(), rows.end(),
                                     [&](const AgentChatSession& s) { return s.id == first; });
    ASSERT_NE(titled, rows.end());
    EXPECT_EQ(titled->title.size(), 10000);

    // Deleting another session only refreshes the list; deleting the active one starts afresh.
    ASSERT_TRUE(await(backend->deleteSession(first)));
    EXPECT_EQ(backend->sessions().size(), 1u);
    EXPECT_EQ(backend->activeSessionId(), second);
    // The two messages are the prompt and the answer of the second session, untouched by the
    // deletion of the first.
    EXPECT_EQ(backend->messages().size(), 2u);
    ASSERT_TRUE(await(backend->deleteSession(second)));
    EXPECT_TRUE(backend->sessions().empty());
    EXPECT_EQ(backend->activeSessionId(), std::nullopt);
    EXPECT_EQ(backend->messages().size(), 0u);

    // Ids that are not of the session form name no file.
    writeProjectFile(m_home.path() + u"/x.jsonl"_qs,
              R"({"v":1,"type":"meta","id":"x","model":"m","created":"c","title":"outside"})");
    const std::optional<Result<void>> escaped = await(backend->switchSession(u"../../../x"_qs));
    ASSERT_TRUE(escaped);
    // The optional asserted above says that the call finished; the Result inside says that it was
    // refused.
    EXPECT_FALSE(*escaped);
    EXPECT_EQ(backend->messages().size(), 0u);
    ASSERT_TRUE(await(backend->deleteSession(u"../../../x"_qs)));
    EXPECT_TRUE(QFile::exists(m_home.path() + u"/x.jsonl"_qs));
}

TEST_F(ApiAgentSessionsTest, OpeningAnotherProjectBringsUpItsLastConversation)
{
    const QString other = makeProject(u"other"_qs);
    const QString empty = makeProject(u"empty"_qs);
    m_fake.setFallback(FakeAnswer::events({replyText(u"ok"_qs)}));
    auto backend = plugin();
    // No working folder is set in this test: the path stream alone tells the back-end which
    // project is open.
    m_paths.add(other);
    ASSERT_TRUE(pumpUntil([&] { return m_listsPublished == 1; }));
    turn(*backend, u"old talk"_qs);
    ASSERT_TRUE(await(backend->newSession()));
    turn(*backend, u"newest talk in other"_qs);
    // Without an active file the newest session is reopened.
    writeActiveSession(other, std::nullopt);

    m_paths.add(empty);
    // The conversation has two messages at this point, so the count can reach zero only once the
    // change of project has been applied.
    ASSERT_TRUE(pumpUntil([&] { return backend->messages().size() == 0; }));
    EXPECT_EQ(backend->activeSessionId(), std::nullopt);
    EXPECT_TRUE(backend->sessions().empty());

    m_paths.add(other);
    ASSERT_TRUE(pumpUntil([&] { return backend->messages().size() == 2; }));
    // Both sessions of this project hold two messages, so the count alone would not tell them
    // apart; the first prompt does.
    EXPECT_EQ(backend->messages()[0].text, u"newest talk in other");
    EXPECT_EQ(backend->sessions().size(), 2u);
    // The record was cleared above, so reopening has to leave it naming the session that was
    // chosen.
    EXPECT_EQ(readActiveSession(other), backend->activeSessionId());
}

TEST_F(ApiAgentSessionsTest, ProjectChangesDuringATurnApplyOnlyTheLastAfterIt)
{
    const QString second = makeProject(u"second"_qs);
    const QString third = makeProject(u"third"_qs);
    auto backend = plugin();
    m_paths.add(m_project);
    ASSERT_TRUE(pumpUntil([&] { return m_listsPublished == 1; }));
    // The answer arrives slowly, so the changes are made while the turn runs.
    FakeAnswer slow = FakeAnswer::events({replyText(u"slow"_qs)});
    slow.pieces.front().pauseMs = 400;
    m_fake.enqueue(slow);
    // The turn is started without await(), which would pump until it ended and leave no moment to
    // change the project in between.
    auto done = std::make_shared<bool>(false);
    m_running.push_back(backend->sendMessage(u"long work"_qs, std::nullopt).then([done](Result<void>) {
        *done = true;
    }));
    // Once the request is journalled the turn is surely under way, and the 400 ms pause leaves
    // time for both changes.
    ASSERT_TRUE(pumpUntil([&] { return m_fake.journal().size() == 1; }));
    m_paths.add(second);
    m_paths.add(third);
    QCoreApplication::processEvents();
    ASSERT_TRUE(pumpUntil([&] { return *done; }));
    // The turn was written to the project it ran in, then the last change was applied.
    EXPECT_EQ(listSessionRows(m_project).size(), 1u);
    // Reaching zero messages shows that the delayed change was applied. The next prompt then shows
    // where: its session is stored in the third project, and the second one gets none.
    ASSERT_TRUE(pumpUntil([&] { return backend->messages().size() == 0; }));
    m_fake.enqueue(FakeAnswer::events({replyText(u"here"_qs)}));
    turn(*backend, u"where am I"_qs);
    EXPECT_EQ(listSessionRows(third).size(), 1u);
    EXPECT_TRUE(listSessionRows(second).empty());
}

class HandoverTest : public ApiAgentSessionsTest {
protected:
    // A home conversation with one exchange, in the home folder.
    std::shared_ptr<ApiAgentPlugin> homeConversation(SessionFileMover mover = defaultSessionFileMover())
    {
        auto backend = plugin(std::move(mover));
        m_homeFolder = m_home.path() + u"/workspace"_qs;
        QDir().mkpath(m_homeFolder);
        backend->setDiscoveryWorkingDir(m_homeFolder);
        m_fake.enqueue(FakeAnswer::events({replyText(u"Let us plan it"_qs)}));
        turn(*backend, u"Build me a quiz app"_qs);
        return backend;
    }
    // Starts a handover without waiting for it. The result stays empty while the handover is open,
    // so a test can tell "not decided yet" from "answered false".
    std::shared_ptr<std::optional<bool>> beginHandoff(ApiAgentPlugin& backend, const QString& target)
    {
        auto result = std::make_shared<std::optional<bool>>();
        m_running.push_back(backend.beginProjectHandoff(target).then([result](bool carried) {
            *result = carried;
        }));
        return result;
    }
    QString m_homeFolder;
};

TEST_F(HandoverTest, AHomeConversationMovesIntoTheCreatedProject)
{
    auto backend = homeConversation();
    const QString id = *backend->activeSessionId();
    const QString target = makeProject(u"quiz"_qs);
    auto carried = beginHandoff(*backend, target);
    // Beginning the handover only announces it. The answer comes after the target has been opened
    // through the path stream.
    EXPECT_FALSE(carried->has_value());
    m_paths.add(target);
    ASSERT_TRUE(pumpUntil([&] { return carried->has_value(); }));
    EXPECT_TRUE(**carried);
    EXPECT_TRUE(QFile::exists(sessionFile(target, id)));
    EXPECT_FALSE(QFile::exists(sessionFile(m_homeFolder, id)));
    EXPECT_EQ(readActiveSession(target), id);
    EXPECT_FALSE(readActiveSession(m_homeFolder));
    // The prompt and the answer stay on show while their file changes folders.
    EXPECT_EQ(backend->messages().size(), 2u);

    m_fake.enqueue(FakeAnswer::events({replyText(u"Continuing"_qs)}));
    turn(*backend, u"go on"_qs);
    const std::optional<SessionLog> log = SessionLog::load(sessionFile(target, id), {});
    ASSERT_TRUE(log);
    // Two exchanges, so four entries, in the file at its new place. This shows that writing went
    // on in the moved file and did not start another.
    EXPECT_EQ(log->history().size(), 4u);
    // The conversation goes on with the history it had.
    EXPECT_EQ(requestMessages(m_fake.journal().back()).size(), 4u);
}

TEST_F(HandoverTest, AFileThatCannotMoveAnswersFalseAndKeepsTheConversation)
{
    const auto refuse = [](const QString&, const QString&) { return false; };
    // Both operations of the mover refuse, so neither way of bringing the file across can succeed.
    auto backend = homeConversation({refuse, refuse});
    const QString id = *backend->activeSessionId();
    const QString target = makeProject(u"quiz"_qs);
    auto carried = beginHandoff(*backend, target);
    m_paths.add(target);
    ASSERT_TRUE(pumpUntil([&] { return carried->has_value(); }));
    EXPECT_FALSE(**carried);
    EXPECT_EQ(backend->messages().size(), 2u);
    EXPECT_TRUE(QFile::exists(sessionFile(m_homeFolder, id)));
    bool warned = false;
    // The log entry has to name the file that stayed behind, so the user can find the
    // conversation.
    for (const AgentLogEntry& entry : backend->logHistory())
        warned = warned || (entry.tag == u"handoff" &&
                            entry.message.contains(sessionFile(m_homeFolder, id)));
    EXPECT_TRUE(warned);
}

TEST_F(HandoverTest, AHandoverIsRefusedInAProjectAndAFailedCreateAnswersFalse)
{
    auto inProject = plugin();
    inProject->setDiscoveryWorkingDir(m_project);
    m_fake.enqueue(FakeAnswer::events({replyText(u"ok"_qs)}));
    turn(*inProject, u"hello"_qs);
    // Comparing the optional with false also fails on a timeout, since an empty optional does not
    // equal false.
    EXPECT_EQ(await(inProject->beginProjectHandoff(makeProject(u"x"_qs))), false);

    auto backend = homeConversation();
    // The target is the folder the conversation is already in, so there is nowhere to move it.
    EXPECT_EQ(await(backend->beginProjectHandoff(m_homeFolder)), false);
    // This folder is neither created nor sent through the path stream, so the handover cannot be
    // completed by an opened project.
    const QString target = m_home.path() + u"/never"_qs;
    auto carried = beginHandoff(*backend, target);
    m_fake.enqueue(FakeAnswer::events({replyToolCall(u"c1"_qs, u"quorl_create_project"_qs, u"{}"_qs)}));
    m_fake.enqueue(FakeAnswer::events({replyText(u"It failed"_qs)}));
    turn(*backend, u"create it"_qs);
    // Checked without any further pumping: the answer must already be there when the turn that
    // tried to create the project ends.
    ASSERT_TRUE(carried->has_value());
    EXPECT_FALSE(**carried);
}

} // namespace
} // namespace quorl
