/*
 * Drives ApiAgentPlugin over real HTTP against a scripted service on loopback, and checks what the
 * chat shows, what the service received and which tools ran. Answers are taken in order, one per
 * request, so a test enqueues as many as its turns will need: a tool call usually takes two, the
 * call itself and the closing text. Client, server and tools share one event loop and a real
 * clock, so a test waits by pumping that loop until a condition holds. Settings, approvals and the
 * project live in a temporary home that is new for each test.
 */
#include "agent_api/api_agent_plugin.h"
#include "agent_api/testing/fake_chat_completions.h"

#include "async/event_waits.h"
#include "base/json.h"
#include "engine/engine_context.h"
#include "engine/system_clock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <unistd.h>

namespace quorl {
namespace {

// The arguments are encoded into a JSON string first, so the placeholder for them stands without
// quotes. All three values are filled in by one arg() call, which keeps a percent sign in the
// arguments from being replaced.
QByteArray toolCallAnswer(const QString& id, const QString& name, const QString& args)
{
    return QStringLiteral(
               R"({"choices":[{"delta":{"tool_calls":[{"index":0,"id":"%1","function":{"name":"%2","arguments":%3}}]},"finish_reason":"tool_calls"}]})")
        .arg(id, name, encodeJson(Value(args)).value())
        .toUtf8();
}

// The usage numbers are fixed, so the limits can be worked out by hand: 25 cached of 100 prompt
// tokens is a hit rate of 0.25.
QByteArray textAnswer(const QString& text)
{
    return QStringLiteral(
               R"({"choices":[{"delta":{"content":%1},"finish_reason":"stop"}],"usage":{"prompt_tokens":100,"prompt_cache_hit_tokens":25,"completion_tokens":7}})")
        .arg(encodeJson(Value(text)).value())
        .toUtf8();
}

class ApiAgentPluginTest : public ::testing::Test {
protected:
    // The fake service is a member and already has its port when this runs, so its address can go
    // into the settings file. The file has to be in place before a test uses the plugin, which
    // finds its configuration through m_home.
    void SetUp() override
    {
        QDir().mkpath(m_home.path() + u"/.quorl"_qs);
        QFile settings(m_home.path() + u"/.quorl/deepseek.json"_qs);
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(QStringLiteral(R"({"mode":"direct","app_token":"sk-test","base_url":"%1"})")
                           .arg(m_fake.baseUrl())
                           .toUtf8());
        settings.close();
        m_project = m_home.path() + u"/project"_qs;
        QDir().mkpath(m_project);
    }

    std::shared_ptr<ApiAgentPlugin> plugin()
    {
        ApiAgentPlugin::Options options;
        ApiConfigStore::Options store;
        store.home = m_home.path();
        // An empty environment keeps the variables of the machine running the tests from reaching
        // the configuration store.
        store.environment = QProcessEnvironment();
        options.configStore = ApiConfigStore(store);
        options.approvals =
            AgentApprovalStore(m_home.path() + u"/.quorl/agent/trusted-tools.json"_qs);
        options.client.network = m_network;
        // Short enough for the stall test to end quickly, and shorter than the 400 ms that the
        // approval test waits with a question open. Raising it above 400 ms would take the meaning
        // out of that wait.
        options.client.idleTimeout = Duration::fromMilliseconds(300);
        auto backend = std::make_shared<ApiAgentPlugin>(std::move(options));
        backend->setDiscoveryWorkingDir(m_project);
        // The invoker is kept by the plugin, so capturing a strong pointer to the plugin would
        // form a cycle and neither would ever be freed.
        std::weak_ptr<ApiAgentPlugin> weak = backend;
        // Runs run_shell only once the person allowed it, as the editor's invoker does.
        backend->setToolInvoker(
            [this, weak](QString name, Value input) -> Task<AgentToolInvocationResult> {
                auto self = weak.lock();
                if (name == u"run_shell" && self) {
                    auto asking = self->requestToolApproval(name, input);
                    const QString decision = co_await std::move(asking);
                    // An answer of "always" must arrive here as "allow": the plugin remembers the
                    // choice and passes on a plain permission. Any other decision counts as a
                    // refusal, and its text becomes the tool result that the model reads.
                    if (decision != u"allow")
                        co_return AgentToolInvocationResult{
                            u"The person declined to run this command."_qs, true};
                }
                m_ran << name;
                co_return AgentToolInvocationResult{u"ran "_qs + name, false};
            });
        m_subscriptions.push_back(backend->permissionRequestStream().listen(
            [this](const AgentPermissionRequest& request) { m_requests.push_back(request); }));
        return backend;
    }
    // Runs the event loop until the condition holds or the time, in real milliseconds, is up. The
    // condition is checked once more at the end, so the return value tells whether it was met.
    // With a condition that is never true it serves as a plain wait that keeps the network and
    // timers going.
    bool pumpUntil(const std::function<bool()>& done, int ms = 10000)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < ms)
            processEventsOrWait(5);
        return done();
    }
    // The flag is set when the turn ends, whether it succeeded or failed, so a test must look at
    // the messages to learn which. It is shared because the continuation can run long after this
    // function has returned. The task is stored in m_running so that it outlives the call.
    std::shared_ptr<bool> send(ApiAgentPlugin& backend, const QString& text,
                               std::optional<AgentMessageContext> context = std::nullopt)
    {
        auto done = std::make_shared<bool>(false);
        m_running.push_back(
            backend.sendMessage(text, std::move(context)).then([done](Result<void>) {
                *done = true;
            }));
        return done;
    }
    // Returns the first tool block, or null if there is none. The pointer leads into the message's
    // own blocks, so it is good only while that message exists unchanged.
    static const AgentToolUseBlock* toolBlock(const AgentChatMessage& message)
    {
        for (const AgentMessageBlock& block : message.blocks) {
            if (const auto* tool = std::get_if<AgentToolUseBlock>(&block))
                return tool;
        }
        return nullptr;
    }

    EngineContext m_engine{{std::make_shared<SystemClock>(), {}}};
    EngineContext::Scope m_scope{m_engine};
    std::shared_ptr<QNetworkAccessManager> m_network = std::make_shared<QNetworkAccessManager>();
    FakeChatCompletions m_fake;
    QTemporaryDir m_home;
    QString m_project;
    QStringList m_ran;
    std::vector<AgentPermissionRequest> m_requests;
    std::vector<Subscription> m_subscriptions;
    // Declared last and so destroyed first: tasks still pending go away before the subscriptions,
    // the fake service and the engine scope they may depend on.
    std::vector<Task<>> m_running;
};

TEST_F(ApiAgentPluginTest, AReplyStreamsIntoTheChatAndUsageBecomesTheLimits)
{
    m_fake.enqueue(FakeAnswer::events({textAnswer(u"Hello there"_qs)}));
    auto backend = plugin();
    auto done = send(*backend, u"hi"_qs);
    ASSERT_TRUE(pumpUntil([&] { return *done; }));
    const AgentMessageList messages = backend->messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].role, AgentMessageRole::user);
    EXPECT_EQ(messages[1].text, u"Hello there");
    EXPECT_EQ(messages[1].agentModel, u"deepseek-v4-flash"_qs);
    // One turn with 100 prompt tokens gives 100 both as input and as context size. The rate of
    // 0.25 has an exact binary form, so comparing it with EXPECT_EQ is sound.
    ASSERT_TRUE(backend->limitsSnapshot());
    EXPECT_EQ(backend->limitsSnapshot()->inputTokens, 100);
    EXPECT_EQ(backend->limitsSnapshot()->contextTokens, 100);
    EXPECT_EQ(backend->limitsSnapshot()->cacheHitRate, 0.25);
    EXPECT_EQ(backend->limitsSnapshot()->turns, 1);
    EXPECT_FALSE(backend->currentPhase());
    // The system prompt, then the person's text.
    const QByteArray body = m_fake.journal()[0].body;
    EXPECT_TRUE(body.contains(R"("role":"system")"));
    EXPECT_TRUE(body.contains(R"({"role":"user","content":"hi"})"));
    EXPECT_TRUE(body.contains(R"("name":"quorl_look")"));
}

TEST_F(ApiAgentPluginTest, AShellCommandWaitsUntimedForThePersonAndRunsOnlyWhenAllowed)
{
    m_fake.enqueue(
        FakeAnswer::events({toolCallAnswer(u"c1"_qs, u"run_shell"_qs, uR"({"command":"ls"})"_qs)}));
    m_fake.enqueue(FakeAnswer::events({textAnswer(u"listed"_qs)}));
    auto backend = plugin();
    auto done = send(*backend, u"list"_qs);
    ASSERT_TRUE(pumpUntil([&] { return !m_requests.empty(); }));
    EXPECT_EQ(m_requests[0].toolName, u"run_shell");
    // While the question is open, the chat already shows the call, marked as waiting for approval.
    const AgentToolUseBlock* block = toolBlock(backend->messages().back());
    ASSERT_TRUE(block);
    EXPECT_EQ(block->status, AgentToolStatus::needsApproval);
    // A plain wait of 400 ms, longer than the client's idle timeout of 300 ms. The turn must still
    // be open afterwards, with nothing run, which shows that the person's thinking time does not
    // count as silence from the service.
    pumpUntil([] { return false; }, 400);
    EXPECT_TRUE(m_ran.isEmpty());
    EXPECT_FALSE(*done);
    backend->respondToPermission(m_requests[0].id, u"allow"_qs);
    ASSERT_TRUE(pumpUntil([&] { return *done; }));
    EXPECT_EQ(m_ran, QStringList{u"run_shell"_qs});
    // Both rounds of the turn end up in one chat message, which holds the finished tool block as
    // well as the closing text.
    EXPECT_EQ(backend->messages().back().text, u"listed");
    EXPECT_EQ(toolBlock(backend->messages().back())->status, AgentToolStatus::success);
}

// Three turns on one plugin, whose requests and runs add up: a refusal runs nothing, "always" runs
// the command and is remembered, and the third turn runs it with no new question. That leaves two
// questions and two runs in total.
TEST_F(ApiAgentPluginTest, ADenialTellsTheModelAndAlwaysIsRemembered)
{
    m_fake.enqueue(FakeAnswer::events({toolCallAnswer(u"c1"_qs, u"run_shell"_qs, u"{}"_qs)}));
    m_fake.enqueue(FakeAnswer::events({textAnswer(u"ok"_qs)}));
    auto backend = plugin();
    auto done = send(*backend, u"go"_qs);
    ASSERT_TRUE(pumpUntil([&] { return !m_requests.empty(); }));
    backend->respondToPermission(m_requests[0].id, u"deny"_qs);
    ASSERT_TRUE(pumpUntil([&] { return *done; }));
    EXPECT_TRUE(m_ran.isEmpty());
    // Request 0 brought the tool call, and request 1 carries the tool's result back, so the
    // refusal has to appear in the second body.
    EXPECT_TRUE(m_fake.journal()[1].body.contains("The person declined to run this command."));

    m_fake.enqueue(FakeAnswer::events({toolCallAnswer(u"c2"_qs, u"run_shell"_qs, u"{}"_qs)}));
    m_fake.enqueue(FakeAnswer::events({textAnswer(u"ok"_qs)}));
    done = send(*backend, u"again"_qs);
    ASSERT_TRUE(pumpUntil([&] { return m_requests.size() == 2; }));
    backend->respondToPermission(m_requests[1].id, u"always"_qs);
    ASSERT_TRUE(pumpUntil([&] { return *done; }));
    EXPECT_EQ(m_ran, QStringList{u"run_shell"_qs});
    // A separate store opened on the same file must see the permission, which proves that it was
    // written to disk and is tied to this project and tool.
    EXPECT_TRUE(AgentApprovalStore(m_home.path() + u"/.quorl/agent/trusted-tools.json"_qs)
                    .isAlwaysAllowed(m_project, u"run_shell"_qs));

    m_fake.enqueue(FakeAnswer::events({toolCallAnswer(u"c3"_qs, u"run_shell"_qs, u"{}"_qs)}));
    m_fake.enqueue(FakeAnswer::events({textAnswer(u"ok"_qs)}));
    done = send(*backend, u"third"_qs);
    ASSERT_TRUE(pumpUntil([&] { return *done; }));
    EXPECT_EQ(m_requests.size(), 2u) << "no question once always allowed";
    EXPECT_EQ(m_ran.size(), 2);
}

// Only one answer is scripted because no second request may follow. Cancelling settles the open
// approval with something other than "allow", so the waiting invoker finishes without running the
// command and the turn can end.
TEST_F(ApiAgentPluginTest, CancellingDeniesAnOpenRequestAndEndsTheTurn)
{
    m_fake.enqueue(FakeAnswer::events({toolCallAnswer(u"c1"_qs, u"run_shell"_qs, u"{}"_qs)}));
    auto backend = plugin();
    auto done = send(*backend, u"go"_qs);
    ASSERT_TRUE(pumpUntil([&] { return !m_requests.empty(); }));
    m_running.push_back(backend->cancelMessage().then([](Result<void>) {}));
    ASSERT_TRUE(pumpUntil([&] { return *done; }));
    EXPECT_TRUE(m_ran.isEmpty());
    EXPECT_EQ(m_fake.journal().size(), 1u) << "no round after a cancel";
}

TEST_F(ApiAgentPluginTest, AStalledAnswerEndsWithTheServiceMessage)
{
    // One piece of text without the closing [DONE], after which the connection stays open and
    // silent. The client's 300 ms idle timeout is what ends the turn. The text received so far is
    // kept, and the notice is added below it.
    FakeAnswer stall = FakeAnswer::events({R"({"choices":[{"delta":{"content":"par"}}]})"}, false);
    stall.end = FakeAnswer::End::stall;
    m_fake.enqueue(stall);
    auto backend = plugin();
    auto done = send(*backend, u"go"_qs);
    ASSERT_TRUE(pumpUntil([&] { return *done; }));
    EXPECT_EQ(backend->messages().back().text,
              u"par\n\n_Сервис временно недоступен, попробуйте ещё раз._");
}

TEST_F(ApiAgentPluginTest, LookReadsOnlyPicturesOfTheProjectOrTheChat)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString attachments = m_project + u"/.quorl/attachments"_qs;
    QDir().mkpath(attachments);
    ASSERT_TRUE(picture.save(attachments + u"/shot.png"_qs));
    ASSERT_TRUE(picture.save(m_home.path() + u"/outside.png"_qs));
    // The link itself lies inside the project but its target does not, so a check of the path
    // alone would let it through. The refusal expected below requires the link to be resolved
    // first.
    ASSERT_EQ(::symlink(QFile::encodeName(m_home.path() + u"/outside.png"_qs).constData(),
                        QFile::encodeName(m_project + u"/link.png"_qs).constData()),
              0);

    // An absolute path, a step up out of the project and a link leading outside. Each refused look
    // uses two answers, one for the call and one for the reply after the refusal.
    for (const QString& source : {u"/etc/passwd"_qs, u"../outside.png"_qs, u"link.png"_qs}) {
        m_fake.enqueue(FakeAnswer::events({toolCallAnswer(
            u"l"_qs, u"quorl_look"_qs,
            QStringLiteral(R"({"question":"What colour?","source":"%1"})").arg(source))}));
        m_fake.enqueue(FakeAnswer::events({textAnswer(u"ok"_qs)}));
    }
    // An allowed look uses three answers: the call, the answer to a separate request that carries
    // the picture, and the final reply. A relative source is resolved against the project
    // directory.
    m_fake.enqueue(FakeAnswer::events({toolCallAnswer(
        u"l"_qs, u"quorl_look"_qs,
        uR"({"question":"What colour?","source":".quorl/attachments/shot.png"})"_qs)}));
    m_fake.enqueue(FakeAnswer::events({textAnswer(u"It is red."_qs)}));
    m_fake.enqueue(FakeAnswer::events({textAnswer(u"red it is"_qs)}));
    auto backend = plugin();
    for (int i = 0; i < 4; ++i) {
        auto done = send(*backend, u"look"_qs + QString::number(i));
        ASSERT_TRUE(pumpUntil([&] { return *done; }));
    }
    const std::vector<FakeRequest>& journal = m_fake.journal();
    // Three refused looks of two requests each and one allowed look of three make 9.
    ASSERT_EQ(journal.size(), 9u);
    // Turn i begins at request 2i, so its tool result is sent in request 2i + 1, that is in 1, 3
    // and 5.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(journal[std::size_t(2 * i + 1)].body.contains(
            "Only pictures of the project or attached to the chat can be looked at."))
            << i;
    // Request 6 brought the call. Request 7 sends the picture and the question together, and
    // request 8 returns the description to the conversation as the tool's result.
    EXPECT_TRUE(journal[7].body.contains(R"("url":"data:image/png;base64,iVBOR)"));
    EXPECT_TRUE(journal[7].body.contains(R"({"type":"text","text":"What colour?"})"));
    EXPECT_TRUE(journal[8].body.contains(R"("content":"It is red.")"));
    const AgentToolUseBlock* block = toolBlock(backend->messages().back());
    ASSERT_TRUE(block && block->result);
    EXPECT_TRUE(block->result->imageBase64);
}

// The same context is sent twice and then with another tab. The first and third requests carry it,
// the second only the typed text. The diagnostics stay the same throughout, so the new tab alone
// is enough to have the context sent again.
TEST_F(ApiAgentPluginTest, TheEditorContextIsSentOnlyWhenItChanged)
{
    for (int i = 0; i < 3; ++i)
        m_fake.enqueue(FakeAnswer::events({textAnswer(u"ok"_qs)}));
    auto backend = plugin();
    AgentMessageContext context;
    context.activeTabPath = u"pages/home.quorl"_qs;
    context.diagnostics = QStringList{u"line 3: unknown element"_qs};
    for (const char16_t* tab : {u"pages/home.quorl", u"pages/home.quorl", u"pages/about.quorl"}) {
        context.activeTabPath = QString::fromUtf16(tab);
        auto done = send(*backend, u"fix it"_qs, context);
        ASSERT_TRUE(pumpUntil([&] { return *done; }));
    }
    const std::vector<FakeRequest>& journal = m_fake.journal();
    ASSERT_EQ(journal.size(), 3u);
    // Every request repeats the whole conversation, so searching the full body would also find the
    // context of earlier turns. Cutting at the last user message limits the check to the newest
    // one.
    const auto lastUserContent = [](const QByteArray& body) {
        return body.mid(body.lastIndexOf(R"({"role":"user")"));
    };
    EXPECT_TRUE(lastUserContent(journal[0].body).contains("- Active editor tab: pages/home.quorl"));
    EXPECT_TRUE(lastUserContent(journal[0].body).contains("  - line 3: unknown element"));
    // The closing quote and brace right after the typed text show that nothing was appended to it.
    EXPECT_TRUE(
        lastUserContent(journal[1].body).startsWith(R"({"role":"user","content":"fix it"})"));
    EXPECT_TRUE(lastUserContent(journal[2].body).contains("pages/about.quorl"));
    EXPECT_EQ(backend->messages()[0].text, u"fix it") << "the chat shows what was typed";
}

// The chat shows the label in place of the prompt that the model receives. When the service
// answers the second turn with status 400, both its label and its empty reply are removed, so the
// count stays at the two messages of the first turn.
TEST_F(ApiAgentPluginTest, ASystemTurnShowsNoBubbleAndAFailedOneIsTakenBack)
{
    m_fake.enqueue(FakeAnswer::events({textAnswer(u"Checked."_qs)}));
    m_fake.enqueue(FakeAnswer::error(400, R"({"error":"bad"})"));
    auto backend = plugin();
    std::optional<Result<void>> result;
    m_running.push_back(
        backend->sendSystemTurn(u"check the project"_qs, u"Checking"_qs).then([&](Result<void> r) {
            result = r;
        }));
    ASSERT_TRUE(pumpUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    ASSERT_EQ(backend->messages().size(), 2u);
    EXPECT_EQ(backend->messages()[0].text, u"Checking");
    EXPECT_EQ(backend->messages()[1].text, u"Checked.");

    // Cleared so that the next wait cannot be satisfied by the first turn's result.
    result.reset();
    m_running.push_back(backend->sendSystemTurn(u"again"_qs, u"Again"_qs).then([&](Result<void> r) {
        result = r;
    }));
    ASSERT_TRUE(pumpUntil([&] { return result.has_value(); }));
    ASSERT_FALSE(*result);
    EXPECT_EQ(backend->messages().size(), 2u) << "the label and the empty reply are gone";
}

// The settings written by SetUp are replaced by a file that has a mode but neither token nor
// address. The prompt then gets a single system note in place of a user message and a reply, the
// model status turns to error, and no request leaves the plugin. The send still completes, so a
// caller waiting for it does not hang.
TEST_F(ApiAgentPluginTest, WithoutSettingsAPromptGetsTheSetupNote)
{
    QFile::remove(m_home.path() + u"/.quorl/deepseek.json"_qs);
    QFile settings(m_home.path() + u"/.quorl/deepseek.json"_qs);
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(R"({"mode":"direct"})");
    settings.close();
    auto backend = plugin();
    auto done = send(*backend, u"hi"_qs);
    ASSERT_TRUE(pumpUntil([&] { return *done; }));
    ASSERT_EQ(backend->messages().size(), 1u);
    EXPECT_EQ(backend->messages()[0].role, AgentMessageRole::system);
    EXPECT_EQ(backend->modelStatus(), AgentModelStatus::error);
    EXPECT_TRUE(m_fake.journal().empty());
}

} // namespace
} // namespace quorl
