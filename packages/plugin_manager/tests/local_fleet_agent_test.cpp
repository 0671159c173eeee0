// The local fleet back-end's turns against a running fleet server (the fake of
// packages/agent_model/tests/fake_fleet_server.py): rounds, tool calls, clarification and plan
// cards, and what it does without a server; and that the router's installation removes it.

#include "plugin_manager/local_fleet_agent.h"
#include "plugin_manager/quorl_content_provider.h"

#include "plugin_manager/agent_backend_router.h"
#include "plugin_manager/plugin_manager.h"

#include "base/json.h"
#include "base/value_map.h"
#include "engine/engine_context.h"
#include "engine/system_clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// A workspace whose active file is the home page.
class OneOpenFile final : public QuorlContentProvider {
public:
    // No root, no project files and no readable content: what a turn can learn from this workspace
    // is the path and text of the active file.
    std::optional<QString> workspaceRoot() const override { return std::nullopt; }
    QStringList projectFiles() const override { return {}; }
    QStringList openFiles() const override { return {u"pages/home.quorl"_qs}; }
    std::optional<ActiveFile> activeFile() const override
    {
        // The first test looks for this path in the agent's log, so the two must be changed
        // together.
        return ActiveFile{u"pages/home.quorl"_qs, u"Text 'hi'"_qs};
    }
    std::optional<QString> getFileContent(const QString&) const override { return std::nullopt; }
    Task<Result<bool>> writeFileContent(QString, QString) override { co_return false; }
};

// Runs the back-end against a real child process, so time is real too. A test first calls
// startServer with the scripted stream, then backend(), which points a new agent at the port the
// server reported. The two sides share a temporary home, and the server's journal of requests is
// read back through bodiesOf.
class LocalFleetAgentTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Runs before the members are destroyed, so the child has been ended and waited for while
        // its temporary folders still exist. Without a started server both calls have nothing to
        // do.
        m_server.kill();
        m_server.waitForFinished(5000);
    }

    // A fleet server that holds a token and wrote it to the discovery file; the back-end reuses it.
    void startServer(const QByteArray& streamPieces)
    {
        // Written before the process starts, because the server is handed the path and not the
        // text.
        writeText(m_folder.filePath(u"stream.json"_qs), streamPieces);
        // Starts out empty instead of copying the test's own environment, so the child sees
        // nothing but the variables inserted here. PATH has to be carried over by hand for that
        // reason.
        QProcessEnvironment environment;
        environment.insert(u"PATH"_qs, qEnvironmentVariable("PATH"));
        // The same folder that backend() passes as HOME; the discovery file can be found by the
        // other side only if both agree on it.
        environment.insert(u"HOME"_qs, m_home.path());
        environment.insert(u"FLEET_TOKEN"_qs, u"t"_qs);
        environment.insert(u"FAKE_FLEET_DISCOVERY"_qs, u"1"_qs);
        environment.insert(u"FAKE_FLEET_JOURNAL"_qs, m_folder.filePath(u"journal"_qs));
        environment.insert(u"FAKE_FLEET_STREAM"_qs, m_folder.filePath(u"stream.json"_qs));
        m_server.setProcessEnvironment(environment);
        // Port 0 lets the system pick a free port, so test runs in parallel do not collide. The
        // chosen number is then read from the server's output.
        m_server.start(QStringLiteral(PYTHON3_PROGRAM),
                       {QStringLiteral(FAKE_FLEET_SERVER), u"--addr"_qs, u"127.0.0.1:0"_qs});
        ASSERT_TRUE(m_server.waitForReadyRead(20000));
        // The port is the last word of the first line, after the last space. Text that is not a
        // number converts to 0, which the next assertion rejects.
        m_port = QString::fromUtf8(m_server.readLine()).trimmed().section(u' ', -1).toInt();
        ASSERT_GT(m_port, 0);
    }

    // Builds an agent for the given port, where 0 means the port of the server that startServer
    // launched. Call startServer first unless you pass a port of your own.
    std::unique_ptr<QuorlLocalAgentPlugin> backend(int port = 0)
    {
        QProcessEnvironment environment;
        environment.insert(u"HOME"_qs, m_home.path());
        environment.insert(u"QUORL_FLEET_PORT"_qs, QString::number(port ? port : m_port));
        // Nothing creates this file in the temporary home, so the agent cannot launch a server
        // itself: it must use the running one or report that it found none.
        environment.insert(u"LM_ENGINE_BIN"_qs, m_home.filePath(u"no-server"_qs));
        // The number 777 is the process id the agent reports; the first test expects it back as
        // {"pid":777} in the /attach request.
        auto agent = std::make_unique<QuorlLocalAgentPlugin>(
            QuorlLocalAgentPlugin::Options{environment, 777});
        // Stands in for the editor's tools: it records the call and answers "shot ok" for `screen`
        // and "created" for other names. The lambda holds the fixture's `this`, so the agent must
        // not outlive the fixture; the tests keep it in a local variable.
        agent->setToolInvoker([this](QString name,
                                     Value arguments) -> Task<AgentToolInvocationResult> {
            // Name and compact JSON in one string, for example `screen {"x":1}`.
            m_toolCalls << name + u' ' + QString::fromUtf8(*encodeJsonUtf8(arguments));
            co_return AgentToolInvocationResult{name == u"screen" ? u"shot ok"_qs : u"created"_qs,
                                                false};
        });
        return agent;
    }

    // Returns nothing because ASSERT_TRUE can be used only in a void function. The file is flushed
    // and closed when `file` goes out of scope.
    static void writeText(const QString& path, const QByteArray& text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // The bodies of the journal's requests to `path`, as JSON text.
    QStringList bodiesOf(const QString& path) const
    {
        // The journal holds one JSON object per line with `path` and `body`. Bodies keep the
        // journal's order, and they are encoded again, so the expected texts are compact JSON
        // whatever spacing the server wrote.
        QStringList bodies;
        QFile file(m_folder.filePath(u"journal"_qs));
        // A journal that cannot be opened gives an empty list, so an expectation about requests
        // fails on the comparison.
        if (!file.open(QIODevice::ReadOnly))
            return bodies;
        for (const QByteArray& raw : file.readAll().split('\n')) {
            // The text after the final newline is an empty piece, which would not decode as JSON.
            if (raw.isEmpty())
                continue;
            const ValueMap entry = *decodeJsonUtf8(raw)->toMap();
            if (entry.value(u"path"_qs) == Value(path))
                bodies << QString::fromUtf8(*encodeJsonUtf8(entry.value(u"body"_qs)));
        }
        return bodies;
    }

    // Processes Qt events until the condition holds or 30 seconds have passed. Replies of the
    // server reach the agent through the event loop, so a test has to wait here and not by
    // sleeping. The condition is evaluated on every pass and once more at the end, so it must have
    // no side effects. A timeout is recorded as a failure, but the test goes on.
    void runUntil(const std::function<bool()>& done)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        EXPECT_TRUE(done()) << "timed out";
    }

    // Returns the first match, or null. The pointer leads into `messages`, so the caller must keep
    // that list alive for as long as it uses the result.
    static const AgentChatMessage* find(const AgentMessageList& messages,
                                        const std::function<bool(const AgentChatMessage&)>& test)
    {
        for (std::size_t i = 0; i < messages.size(); ++i)
            if (test(messages[i]))
                return &messages[i];
        return nullptr;
    }

    // Flattens the blocks into one line, in their order, so that one comparison covers ids, texts
    // and status. A finished tool call reads `tool2 screen success tool2_res: shot ok`; without a
    // result the last part is left out. A block of another kind adds nothing.
    static QString describeBlocks(const AgentChatMessage& message)
    {
        QStringList parts;
        for (const AgentMessageBlock& block : message.blocks) {
            if (const auto* thinking = std::get_if<AgentThinkingBlock>(&block))
                parts << thinking->id + u": "_qs + thinking->text;
            else if (const auto* text = std::get_if<AgentTextBlock>(&block))
                parts << text->id + u": "_qs + text->text;
            else if (const auto* tool = std::get_if<AgentToolUseBlock>(&block))
                parts << tool->id + u' ' + tool->name + u' ' +
                             (tool->status == AgentToolStatus::success ? u"success"_qs
                                                                       : u"not done"_qs) +
                             (tool->result
                                  ? u" "_qs + tool->result->id + u": "_qs + tool->result->content
                                  : QString());
        }
        return parts.join(u" | "_qs);
    }

    // The system clock is used because the tests wait for a separate process. The scope follows
    // the context it enters and so ends before it.
    EngineContext m_engine{{std::make_shared<SystemClock>(), {}}};
    EngineContext::Scope m_scope{m_engine};
    QTemporaryDir m_folder;
    QTemporaryDir m_home;
    QProcess m_server;
    int m_port = 0;
    // Filled by the invoker that backend() installs, in call order.
    QStringList m_toolCalls;
};

TEST_F(LocalFleetAgentTest, ATurnShowsItsRoundsToolCallsAndAnswerInOneAgentMessage)
{
    // The three rounds differ on purpose: a coder with padded thinking, a planner that repeats the
    // same thinking under another model, and data that is not JSON at all.
    startServer(R"([
        "event: round\ndata: {\"round\": 1, \"action\": \"look\", \"role\": \"coder\", \"model\": \"m1\", \"thinking\": \" look first \", \"out_tokens\": 1000, \"ms\": 500}\n\n",
        "event: round\ndata: {\"round\": 2, \"role\": \"planner\", \"model\": \"big\", \"thinking\": \"look first\"}\n\n",
        "event: round\ndata: plain words\n\n",
        "event: tool_call\ndata: {\"id\": \"c1\", \"name\": \"screen\", \"args\": {\"x\": 1}}\n\n",
        {"await_tool_result": true},
        "event: done\ndata: All set\n\n"])");
    auto agent = backend();
    agent->setContentProvider(std::make_shared<OneOpenFile>());
    // Declared before the subscription, whose listener writes into it, so it is destroyed later.
    QList<std::optional<QString>> phases;
    Subscription watching =
        agent->currentPhaseStream().listen([&phases](const auto& phase) { phases << phase; });
    bool ended = false;
    auto turn = agent->sendMessage(u"Make a button"_qs, std::nullopt).then([&ended](Result<void>) {
        ended = true;
    });
    // The phase stream delivers on its own turn: its last phase may come after the turn ended.
    runUntil([&] { return ended && !phases.isEmpty() && !phases.constLast().has_value(); });

    const AgentMessageList messages = agent->messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].id, u"u0");
    EXPECT_EQ(messages[0].role, AgentMessageRole::user);
    EXPECT_EQ(messages[0].text, u"Make a button");
    const AgentChatMessage& reply = messages[1];
    // User message, reply and tool call take their numbers from one sequence: u0, a1, tool2. The
    // block ids are built from the id of their owner, as in think_a1 and tool2_res.
    EXPECT_EQ(reply.id, u"a1");
    EXPECT_EQ(reply.text, u"All set");
    // The three rounds give two lines: " look first " is trimmed, the planner's repetition is not
    // added again, and the plain words are taken as they came.
    EXPECT_EQ(reply.thinkingText, std::optional(u"look first\nplain words"_qs));
    EXPECT_EQ(reply.agentRole, std::optional(u"coder"_qs)) << "a planner round keeps the coder";
    EXPECT_EQ(reply.agentModel, std::optional(u"m1"_qs));
    EXPECT_EQ(describeBlocks(reply), u"think_a1: look first\nplain words | tool2 screen success "
                                     u"tool2_res: shot ok | text_a1: All set");
    EXPECT_EQ(m_toolCalls, QStringList{uR"(screen {"x":1})"_qs});
    // The id is the one the server gave the call, c1, and not the tool2 of the message block; the
    // output is the invoker's answer.
    EXPECT_EQ(
        bodiesOf(u"/tool_result"_qs),
        QStringList{uR"({"session":"editor","id":"c1","output":"shot ok","is_error":false})"_qs});
    const QStringList turns = bodiesOf(u"/task/stream"_qs);
    ASSERT_EQ(turns.size(), 1);
    // The long context is checked at its beginning and end, so its middle can change without
    // breaking the test.
    EXPECT_TRUE(turns[0].startsWith(
        uR"({"session":"editor","question":"Make a button","locale":"en","context":"You are QUORL AI)"_qs))
        << turns[0].toStdString();
    EXPECT_TRUE(turns[0].endsWith(uR"(Look before you act.","mode":"home"})"_qs))
        << turns[0].toStdString();
    EXPECT_EQ(bodiesOf(u"/attach"_qs), QStringList{uR"({"pid":777})"_qs});

    EXPECT_EQ(agent->currentPhase(), std::nullopt);
    ASSERT_FALSE(phases.isEmpty());
    EXPECT_EQ(phases.constLast(), std::nullopt);
    EXPECT_TRUE(phases.contains(std::optional(u"tool: screen"_qs)));
    bool namedTheActiveFile = false;
    for (const AgentLogEntry& entry : agent->logHistory())
        namedTheActiveFile |= entry.tag == u"context" && entry.message == u"active file pages/home.quorl";
    EXPECT_TRUE(namedTheActiveFile);
    QStringList lines;
    // Entries with other tags are skipped, so what is pinned is the order start, call, result,
    // answer, end.
    for (const AgentLogEntry& entry : agent->logHistory())
        if (entry.tag == u"turn" || entry.tag == u"tool" || entry.tag == u"done")
            lines << entry.tag + u' ' + entry.message;
    EXPECT_EQ(lines,
              (QStringList{uR"(turn START session=editor "Make a button")"_qs,
                           uR"(tool call screen {"x":1})"_qs, u"tool result screen shot ok"_qs,
                           u"done All set"_qs, u"turn END"_qs}));
}

TEST_F(LocalFleetAgentTest, CardsWaitForThePersonAndAnApprovedPlanCreatesTheProject)
{
    // The blank option and the spaces around the plan are there to be cleaned up; see the
    // expectations below.
    startServer(R"([
        "event: tool_call\ndata: {\"id\": \"q1\", \"name\": \"ask_user\", \"args\": {\"question\": \"Which colour?\", \"options\": [\"red\", \" \", \"blue\"]}}\n\n",
        {"await_tool_result": true},
        "event: tool_call\ndata: {\"id\": \"p1\", \"name\": \"submit_plan\", \"args\": {\"plan\": \" Build it \", \"name\": \"Shop\"}}\n\n",
        {"await_tool_result": true},
        "event: done\ndata: ok\n\n"])");
    auto agent = backend();
    bool ended = false;
    auto turn = agent->sendMessage(u"A shop"_qs, std::nullopt).then([&ended](Result<void>) {
        ended = true;
    });

    // Asks the agent for its current messages on every call, as the wait needs a fresh look each
    // time. The pointer from find is compared with null while the temporary list still exists.
    const auto shows = [&agent](const std::function<bool(const AgentChatMessage&)>& test) {
        return find(agent->messages(), test) != nullptr;
    };
    const auto isQuestion = [](const AgentChatMessage& m) {
        return m.clarificationOptions.has_value();
    };
    runUntil([&] { return shows(isQuestion); });
    // Kept in a variable because `question` points into it.
    const AgentMessageList asked = agent->messages();
    const AgentChatMessage* question = find(asked, isQuestion);
    ASSERT_TRUE(question);
    EXPECT_EQ(question->text, u"Which colour?");
    // The option made of a single space is dropped, which leaves two of the three.
    EXPECT_EQ(*question->clarificationOptions, (QStringList{u"red"_qs, u"blue"_qs}));
    EXPECT_EQ(agent->currentPhase(), std::nullopt) << "idle while the person decides";
    (void)agent->answerPickerOption(u"blue"_qs);

    // The plan can appear only after the question was answered, since the script waits for that
    // result first. Approval in turn needs the card to be there.
    runUntil([&] {
        return shows([](const AgentChatMessage& m) { return m.planProposal.has_value(); });
    });
    (void)agent->approvePlan();
    runUntil([&] { return ended; });

    // Neither ask_user nor submit_plan reaches the invoker. Approving the plan makes the one call,
    // with the server's name and the trimmed plan text.
    EXPECT_EQ(m_toolCalls,
              QStringList{uR"(quorl_create_project {"name":"Shop","plan":"Build it"})"_qs});
    // The chosen option goes back as the result of q1, and the outcome of creating the project,
    // "created", as the result of p1.
    EXPECT_EQ(
        bodiesOf(u"/tool_result"_qs),
        (QStringList{uR"({"session":"editor","id":"q1","output":"blue","is_error":false})"_qs,
                     uR"({"session":"editor","id":"p1","output":"created","is_error":false})"_qs}));
    QStringList shown;
    const AgentMessageList messages = agent->messages();
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const AgentChatMessage& m = messages[i];
        // One line per message: id and text, then the answer and the plan with its decision where
        // present, with "-" for an undecided plan. A plan card has no text, hence the two spaces
        // in "p3  plan".
        shown << m.id + u' ' + m.text +
                     (m.clarificationAnswer ? u" answered "_qs + *m.clarificationAnswer
                                            : QString()) +
                     (m.planProposal ? u" plan "_qs + m.planProposal->plan + u' ' +
                                           m.planProposal->decision.value_or(u"-"_qs)
                                     : QString());
    }
    // The numbers run from 0 to 4 across all kinds of message, so the plan is p3 although the
    // server's call was p1. The answer also appears as a user message of its own, u2.
    EXPECT_EQ(shown, (QStringList{u"u0 A shop"_qs, u"q1 Which colour? answered blue"_qs,
                                  u"u2 blue"_qs, u"p3  plan Build it approved"_qs, u"a4 ok"_qs}));
}

TEST_F(LocalFleetAgentTest, WithoutAServerATurnChangesNoMessageAndSaysWhy)
{
    // Borrows a free port and gives it back, so that no server answers there. The number is read
    // before close(), after which it would be 0.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    auto agent = backend(port);
    bool ended = false;
    auto turn =
        agent->sendMessage(u"Hi"_qs, std::nullopt).then([&ended](Result<void>) { ended = true; });
    runUntil([&] { return ended; });
    // Not even the user's own text stays in the list when it could not be sent.
    EXPECT_TRUE(agent->messages().empty());
    EXPECT_EQ(agent->modelStatus(), AgentModelStatus::error);
    QStringList errors;
    for (const AgentLogEntry& entry : agent->logHistory())
        if (entry.level == AgentLogLevel::error)
            errors << entry.tag + u' ' + entry.message;
    // The order tells the story: the launch fails first because LM_ENGINE_BIN names a missing
    // file, then the message has nowhere to go.
    EXPECT_EQ(errors, (QStringList{u"spawn fleet-server binary not found (set LM_ENGINE_BIN or "
                                   u"publish the engine artifact)"_qs,
                                   u"send No transport — fleet not running"_qs}));
    bool failed = false;
    // Here the failure is in the task's result. A success or a different message leaves `failed`
    // false, and the wait below then times out.
    auto system = agent->sendSystemTurn(u"p"_qs, u"note"_qs).then([&failed](Result<void> r) {
        failed = !r && r.error().message == u"флот не запущен — системный ход не ушёл";
    });
    runUntil([&] { return failed; });
}

TEST(LocalFleetAgentRegistration, TheRoutersInstallationRemovesTheDormantBackEnd)
{
    EngineContext engine;
    // The context is entered before the first use of the plug-in registry, as in the other
    // registry tests.
    EngineContext::Scope scope(engine);
    QuorlLocalAgentPlugin::registerWith();
    PluginManager& plugins = PluginManager::instance();
    const auto agent = plugins.getFirst<AgentInterface>();
    ASSERT_TRUE(agent);
    EXPECT_EQ(agent->backendId(), u"local");
    EXPECT_TRUE(agent->isDormant());
    // A dormant back-end alone is not enough to install a router: the call reports nothing, and
    // the registry ends up empty, without the back-end and without a router.
    EXPECT_FALSE(installAgentRouter(plugins));
    EXPECT_TRUE(plugins.getAll().empty());
}

} // namespace
} // namespace quorl
