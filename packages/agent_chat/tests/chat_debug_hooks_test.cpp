// The chat's debug hooks on a real debug control server, asked with curl as a script would:
// every answer, POST only for the hooks that change state, the token, and which surface answers.

#include "agent_chat/attachment_controller.h"
#include "agent_chat/chat_debug_hooks.h"
#include "agent_chat/chat_panel_controller.h"

#include "editing/debug_control_host.h"
#include "editing/debug_control_server.h"
#include "editing/frame_scheduler.h"
#include "editing/synthetic_input_target.h"
#include "engine/engine_context.h"
#include "plugin_manager/testing/fake_backend.h"

#include "http_test_client.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::runCurl;

// The chat hooks need none of the window: a host that does nothing.
class IdleFrames final : public FrameScheduler {
public:
    bool isInFrame() const override { return false; }
    // Runs the callback on the spot. No frame is ever produced here, so a callback kept for later
    // would never be called.
    void addPostFrameCallback(std::function<void()> callback) override { callback(); }
    void scheduleFrame() override {}
    void scheduleForcedFrame() override {}
    bool producesFrames() const override { return false; }
    // Finishes without waiting, since a caller that awaited a real end of frame would hang on a
    // host without frames.
    Task<> endOfFrame() override { co_return; }
};

// Accepts each key event as a success and drops it, and reports no focused text field. The
// scheduler it hands out is its own member, so that reference stays valid as long as this object.
class IdleInput final : public SyntheticInputTarget {
public:
    Result<void> dispatchKey(const SyntheticKeyEvent&) override { return {}; }
    void dispatchPointer(const SyntheticPointerEvent&) override {}
    FocusedTextField* focusedTextField() override { return nullptr; }
    FrameScheduler& frameScheduler() override { return frames; }
    IdleFrames frames;
};

// Supplies what the server's constructor asks for and does no work. The capture is an empty byte
// array and maximizing succeeds at once. The fixture declares its host before the server, so the
// host is still there while the server is destroyed.
class IdleHost final : public DebugControlHost {
public:
    SyntheticInputTarget& input() override { return target; }
    Task<PngCapture> captureAppBoundary(double) override { co_return PngCapture(QByteArray()); }
    bool hasRouter() const override { return false; }
    void navigateTo(const QString&) override {}
    Task<Result<void>> maximizeWindow() override { co_return Result<void>(); }
    IdleInput target;
};

// Binds port 0, which makes the system pick an unused port, and reads the number back. The probe
// closes its socket as the function returns, which leaves the port for the server to bind.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Starts a real server per test and joins it to a fake backend through a chat controller. The
// constructor leaves the hooks unregistered, so each test chooses which surface registers, and in
// which order.
class ChatDebugHooksTest : public ::testing::Test {
protected:
    ChatDebugHooksTest()
    {
        // The variable belongs to the whole process, so its old value is kept here for the
        // destructor to put back. The temporary folder has to be in place before the server
        // starts.
        previousRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        environment.insert(u"QUORL_DEBUG_CONTROL"_qs, u"1"_qs);
        environment.insert(u"QUORL_DEBUG_CONTROL_PORT"_qs, QString::number(freePort()));
        // The server gets its settings through this callback and not from the process environment,
        // so the switch and the port must be inserted before start().
        server = std::make_unique<DebugControlServer>(host, DebugPreviewOperations{},
                                                      [this] { return environment; });
        EXPECT_TRUE(server->start().has_value());
        // Read after start(), from the path the server itself reports. hook() sends this token
        // with every request.
        QFile file(server->tokenFilePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        token = QString::fromLatin1(file.readAll());
        agent->permissionModes = {u"plan"_qs};
    }
    ~ChatDebugHooksTest() override
    {
        if (controller)
            controller->dispose();
        // Reset by hand, because the members would otherwise be destroyed only after the variable
        // is restored. At this point the temporary folder and the host still exist.
        server.reset();
        qputenv("XDG_RUNTIME_DIR", previousRuntime);
    }

    // The callbacks read the fixture's fields at each call, so a test may change backendId or
    // consent after registering and the next request sees it. The controller is passed as a raw
    // pointer and must outlive the registration.
    ChatDebugHookBindings bindings(const QString& surface, AgentChatPanelController* on)
    {
        return ChatDebugHookBindings{
            .server = server.get(),
            .backendId = [this] { return backendId; },
            .attachments = attachments,
            .controller = on,
            .pendingConsent = [this] { return consent; },
            .projectRoot = []() -> std::optional<QString> { return u"/p/shop"_qs; },
            .switchBackend = [this](const QString& id) { switched << id; },
            .surface = surface,
        };
    }

    void registerStudio() { registerChatDebugHooks(bindings(u"studio"_qs, controller.get())); }

    // Sends one request with the token, as POST unless told otherwise. The query goes into the
    // address unchanged, so callers encode spaces themselves, as in draft%20one.
    testing::HttpAnswer hook(const QString& query, bool post = true)
    {
        QStringList arguments{u"-H"_qs, u"Authorization: Bearer "_qs + token};
        if (post)
            arguments << u"-X"_qs << u"POST"_qs;
        arguments << u"http://127.0.0.1:"_qs + QString::number(server->port()) + u"/hook?"_qs +
                         query;
        return runCurl(arguments);
    }

    // Drops the status code. Tests about refusals call hook() and look at the status themselves.
    QString body(const QString& query, bool post = true)
    {
        return QString::fromUtf8(hook(query, post).body);
    }

    // Declared before all other members and so destroyed last, after the scope that refers to it
    // and everything built inside that scope.
    EngineContext engine;
    EngineContext::Scope scope{engine};
    QTemporaryDir runtime;
    QByteArray previousRuntime;
    QProcessEnvironment environment;
    IdleHost host;
    std::unique_ptr<DebugControlServer> server;
    QString token;
    std::shared_ptr<testing::FakeBackend> agent =
        std::make_shared<testing::FakeBackend>(u"claude"_qs);
    std::unique_ptr<AgentChatPanelController> controller =
        std::make_unique<AgentChatPanelController>(
            agent, [] { return std::nullopt; }, [] { return true; });
    QTemporaryDir project;
    std::shared_ptr<AttachmentController> attachments = std::make_shared<AttachmentController>(
        [this] { return project.path(); }, []() -> Task<QStringList> { co_return QStringList{}; });
    // Both optionals are read live by the bindings. An empty backendId is answered as "null", and
    // an empty consent means that no card is waiting.
    std::optional<QString> backendId = u"claude"_qs;
    std::optional<QString> consent;
    QStringList switched;
};

// The steps share one controller and build on each other, so their order matters: the busy phase,
// the consent id and the cleared backend all stay in force for the steps after them.
TEST_F(ChatDebugHooksTest, EveryHookAnswersAsAScriptExpects)
{
    registerStudio();
    EXPECT_EQ(server->hookNames(), chatDebugHookNames());
    // The encoded space counts as one character once decoded: "draft one" has 9.
    EXPECT_EQ(body(u"name=chat.fill&text=draft%20one"_qs), u"filled (9 chars)"_qs);
    EXPECT_EQ(controller->draft(), u"draft one"_qs);
    // A missing text is an empty draft for chat.fill, whereas chat.send refuses text made of
    // blanks alone.
    EXPECT_EQ(body(u"name=chat.fill"_qs), u"filled (0 chars)"_qs);
    EXPECT_EQ(body(u"name=chat.send&text=%20%20"_qs), u"no ?text="_qs);
    EXPECT_EQ(body(u"name=chat.send&text=hi"_qs), u"sent: hi"_qs);
    EXPECT_EQ(agent->sent, QStringList{u"hi"_qs});
    // Busy: the next one waits in the queue.
    agent->publishPhase(u"thinking"_qs);
    // Lets the published phase reach the controller before the next hook asks; otherwise it could
    // still count as idle and send at once.
    QCoreApplication::processEvents();
    EXPECT_EQ(body(u"name=chat.send&text=later"_qs), u"queued (1): later"_qs);

    EXPECT_EQ(body(u"name=consent.decide"_qs), u"no consent card on screen"_qs);
    consent = u"pc_1"_qs;
    // Consent can be decided only with a decider in place; this one accepts the call and does
    // nothing.
    controller->consentDecider = [](const QString&, bool) {};
    EXPECT_EQ(body(u"name=consent.decide&approved=0"_qs), u"consent pc_1 declined"_qs);
    // The value 0 declines, while "no" and a missing parameter both approve. A script that wants
    // to decline has to send 0.
    EXPECT_EQ(body(u"name=consent.decide&approved=no"_qs), u"consent pc_1 approved"_qs);
    EXPECT_EQ(body(u"name=consent.decide"_qs), u"consent pc_1 approved"_qs);

    EXPECT_EQ(body(u"name=chat.cancel"_qs), u"cancel sent"_qs);
    EXPECT_EQ(body(u"name=agent.backend"_qs), u"backend claude"_qs);
    // The fixture's switchBackend merely records the id, so the left side is still the current
    // backend and the right side is the one asked for.
    EXPECT_EQ(body(u"name=agent.backend&id=deepseek"_qs), u"backend claude → deepseek"_qs);
    EXPECT_EQ(switched, QStringList{u"deepseek"_qs});
    backendId.reset();
    EXPECT_EQ(body(u"name=agent.backend"_qs), u"backend null"_qs);

    EXPECT_EQ(body(u"name=chat.attach"_qs), u"no ?path="_qs);
    // The folder exists, so this answer shows that existing is not enough: the path has to lead to
    // a file.
    EXPECT_EQ(body(u"name=chat.attach&path="_qs + project.path()),
              u"not a file: "_qs + project.path());
    const QString file = project.filePath(u"shot.png"_qs);
    QFile png(file);
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    png.write("PNG");
    png.close();
    EXPECT_EQ(body(u"name=chat.attach&path="_qs + file),
              u"attach "_qs + file + u" → now 1 pending"_qs);
}

TEST_F(ChatDebugHooksTest, StateIsJsonInMemberOrderWithTheLastTwoHundredCharacters)
{
    registerStudio();
    // Compared as plain text and not as parsed JSON, which pins the member order too. With no
    // messages there is no "last" member at all.
    EXPECT_EQ(body(u"name=chat.state"_qs, false),
              u"{\"surface\":\"studio\",\"project\":\"/p/shop\",\"backend\":\"claude\","
              u"\"phase\":null,\"streaming\":false,\"send\":\"send\",\"queued\":0,"
              u"\"subagents\":[],\"consent\":null,\"permission\":false,\"messages\":0}"_qs);
    // The text is 1000 characters long. The expected tail starts right after the opening quote, so
    // a 201st character, an "a", would already break the match.
    AgentChatMessage last(u"m"_qs, AgentMessageRole::agent,
                          QString(800, u'a') + QString(200, u'z'));
    agent->publish(AgentMessageList{last});
    QCoreApplication::processEvents();
    const QString state = body(u"name=chat.state"_qs, false);
    EXPECT_TRUE(state.endsWith(u"\"messages\":1,\"last\":{\"role\":\"agent\",\"tail\":\""_qs +
                               QString(200, u'z') + u"\"}}"_qs))
        << state.toStdString();
}

TEST_F(ChatDebugHooksTest, StateChangingHooksAnswerOnlyPostAndEveryHookWantsTheToken)
{
    registerStudio();
    const testing::HttpAnswer get = hook(u"name=chat.send&text=hi"_qs, false);
    EXPECT_EQ(get.status, 405);
    EXPECT_EQ(get.header("Allow"), QByteArray("POST"));
    // The refusal has to come before the hook runs, so nothing may have reached the agent.
    EXPECT_TRUE(agent->sent.isEmpty());
    // Walks the full list of names, so a hook added later must also insist on POST or be excepted
    // here.
    for (const QString& name : chatDebugHookNames()) {
        if (name == u"chat.state")
            continue;
        EXPECT_EQ(hook(u"name="_qs + name, false).status, 405) << name.toStdString();
    }
    // Built without hook(), which would add the token. The request is otherwise the valid POST, so
    // 401 can come only from the missing header.
    const testing::HttpAnswer anonymous =
        runCurl({u"-X"_qs, u"POST"_qs,
                 u"http://127.0.0.1:"_qs + QString::number(server->port()) +
                     u"/hook?name=chat.send&text=hi"_qs});
    EXPECT_EQ(anonymous.status, 401);
    EXPECT_TRUE(agent->sent.isEmpty());
    // A megabyte of draft is refused (by the server or the hook), never stored.
    const testing::HttpAnswer huge = hook(u"name=chat.fill&text="_qs + QString(1024 * 1024, u'x'));
    // Either refusal will do: a status other than 200, or a 200 whose text says the draft is too
    // long. The empty draft below is the rule that counts.
    EXPECT_TRUE(huge.status != 200 || huge.body.contains("longer than")) << huge.status;
    EXPECT_TRUE(controller->draft().isEmpty());
}

TEST_F(ChatDebugHooksTest, TheSurfaceThatRegisteredLastAnswersAndTakesTheHooksAway)
{
    // Shares the fake agent with the fixture's controller but is not known to the destructor, so
    // the test disposes it itself.
    auto homeController = std::make_unique<AgentChatPanelController>(
        agent, [] { return std::nullopt; }, [] { return true; });
    registerStudio();
    registerChatDebugHooks(bindings(u"home"_qs, homeController.get()));
    EXPECT_TRUE(body(u"name=chat.state"_qs, false).startsWith(u"{\"surface\":\"home\""_qs));
    // The studio is no longer the last: its removal changes nothing.
    removeChatDebugHooks(server.get(), controller.get());
    // Removal is matched against the controller that registered last. The studio's no longer is
    // that one, so home's hooks stay.
    EXPECT_EQ(server->hookNames(), chatDebugHookNames());
    removeChatDebugHooks(server.get(), homeController.get());
    EXPECT_TRUE(server->hookNames().isEmpty());
    // The token is sent here, so 404 means that the name is unknown and not that access was
    // refused.
    EXPECT_EQ(hook(u"name=chat.state"_qs, false).status, 404);
    homeController->dispose();
}

} // namespace
} // namespace quorl
