// The chat panel in a real window on an X server, typed into with real X input from xdotool: the
// prompt leaves by Enter and the scripted reply streams into the window. The test starts Xvfb and
// runs itself again on it (the test program itself runs without a display).

#include "agent_chat/attachment_controller.h"
#include "agent_chat/chat_panel_controller.h"
#include "agent_chat/chat_panel_widget.h"
#include "agent_chat/pasteboard_file.h"

#include "editor_builders/agent_backends_data.h"
#include "editor_builders/chat_data.h"
#include "editor_core/workspace_trust_store.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "fs/files.h"
#include "plugin_manager/testing/scripted_agent_backend.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/hosts/window_host.h"
#include "toolkit/material/material.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>

#include "agent_chat/chat_style.h"
#include "base/value_map.h"
#include "render/ambient_scope.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "chat_theme_ambient.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace quorl {
namespace {

constexpr char kChildSwitch[] = "QUORL_CHAT_WINDOW_CHILD";

// Runs `program` on the display and waits for it; true when it exited with 0.
bool runOnDisplay(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Waits while the window and the engine's fake time run on.
bool runUntil(FakeClock& clock, const std::function<bool()>& done, int millis = 10000)
{
    const QDeadlineTimer deadline(millis);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        clock.advanceMillis(10);
    }
    return true;
}

// A project folder the person trusts, the scripted agent and the chat's controller, on an engine
// of fake time whose toolkit issues are collected.
struct ScriptedChat {
    ScriptedChat()
    {
        engine.slot<tk::IssueSink>().setHook([this](const tk::Issue& i) { issues.push_back(i); });
        if (!writeFileAtomically(project + u"/main.quorl"_qs, "App"))
            return;
        trust.grant(project);
        auto made = testing::ScriptedAgentBackend::fromFile(QStringLiteral(DEMO_SCENARIO));
        if (!made)
            return;
        backend = *made;
        controller = std::make_unique<AgentChatPanelController>(
            backend, AgentChatPanelController::CreditBalance{}, [] { return true; });
    }
    [[nodiscard]] bool ready() const { return controller != nullptr; }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, u"chat window"_qs}};
    EngineContext::Scope scope{engine};
    std::vector<tk::Issue> issues;
    QTemporaryDir home;
    QString project = home.filePath(u"site"_qs);
    WorkspaceTrustStore trust{{home.filePath(u"trust.json"_qs), home.filePath(u".claude.json"_qs)}};
    std::shared_ptr<testing::ScriptedAgentBackend> backend;
    std::unique_ptr<AgentChatPanelController> controller;
};

Task<std::optional<QString>> readScreen(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    co_return QString::fromUtf8(file.readAll());
}

// The chat panel of a project with the scripted agent and its controller; with `screen`, its
// messages are drawn by the studio's chat message screen; with `composer`, its composer by the
// studio's composer screen.
tk::ViewPtr panelFor(const std::shared_ptr<testing::ScriptedAgentBackend>& backend,
                     AgentChatPanelController& controller, const QString& project,
                     WorkspaceTrustStore& trust, bool screen = false, bool composer = false)
{
    ChatPanelServices services;
    services.agent = backend;
    services.controller = &controller;
    services.attachments = std::make_shared<AttachmentController>([project] { return project; });
    services.hooks.projectRoot = [project] { return std::optional<QString>(project); };
    services.hooks.trustStore = &trust;
    if (screen)
        services.messageScreen = []() -> Task<std::optional<QString>> {
            QFile file(QStringLiteral(CHAT_MESSAGE_SCREEN));
            if (!file.open(QIODevice::ReadOnly))
                co_return std::nullopt;
            co_return QString::fromUtf8(file.readAll());
        };
    if (composer) {
        QuorlRegister::instance().addAllBuilders(
            {std::make_shared<ChatComposerDataBuilder>(),
             std::make_shared<AgentBackendsDataBuilder>(AgentBackendsSource{})});
        services.composerScreen = [] { return readScreen(QStringLiteral(CHAT_COMPOSER_SCREEN)); };
    }
    return makeChatPanelWidget(std::move(services));
}

// A panel in a window of its own on the X server. The panel leaves the screen before the
// controller and the agent it uses end (the window goes first).
class PanelWindow {
public:
    PanelWindow(EngineContext& engine, FakeClock& clock, tk::ViewPtr panel)
        : m_clock(clock)
        , m_window(engine,
                   {.title = u"Chat"_qs, .size = {720, 560}, .followDesktopSettings = false})
    {
        m_window.postToEngine([panel](tk::EngineConnection& c) {
            c.binding().attachRootView(tk::make<tk::Navigator>(
                {.initialRoutes = {std::make_shared<tk::PageRoute>(tk::PageRoute::Options{
                     .builder =
                         [panel](tk::BuildContext&, const tk::AnimationPtr&) {
                             return tk::make<tk::Material>({.child = panel});
                         },
                     .transitionDuration = Duration::fromMilliseconds(1)})}}));
        });
        m_window.show();
        m_window.requestActivate();
    }
    ~PanelWindow()
    {
        m_window.postToEngine(
            [](tk::EngineConnection& c) { c.binding().attachRootView(tk::SizedBox::shrink()); });
        runUntil(
            m_clock, [] { return false; }, 100);
    }
    PanelWindow(const PanelWindow&) = delete;
    PanelWindow& operator=(const PanelWindow&) = delete;

    const QImage& frame() const { return m_window.shownFrame(); }

    // Whether the window showed a frame and took the keyboard: without a window manager,
    // xdotool gives it, as a manager would.
    [[nodiscard]] bool shownWithTheKeyboard()
    {
        if (!runUntil(m_clock, [&] { return m_window.framesShown() >= 1; }))
            return false;
        const QString id = QString::number(m_window.winId());
        if (!runOnDisplay(u"xdotool"_qs, {u"windowfocus"_qs, u"--sync"_qs, id}))
            return false;
        runUntil(
            m_clock, [] { return false; }, 200);
        return true;
    }

private:
    FakeClock& m_clock;
    tk::WindowHost m_window;
};

// Starts an X server, runs this program's tests matching `filter` on it, and expects them to
// pass; skips where Xvfb or `tool` is missing.
void runChildOnXServer(const QString& filter, const QString& tool)
{
    const QString xvfb = QStandardPaths::findExecutable(u"Xvfb"_qs);
    if (xvfb.isEmpty() || QStandardPaths::findExecutable(tool).isEmpty())
        GTEST_SKIP() << "Xvfb and " << tool.toStdString() << " are needed";
    // A display no other server holds: its lock file is absent, and the server we start stays up.
    int display = 140 + int(::getpid() % 400);
    while (QFileInfo::exists(u"/tmp/.X%1-lock"_qs.arg(display)))
        ++display;
    QProcess server;
    server.start(xvfb, {u":%1"_qs.arg(display), u"-screen"_qs, u"0"_qs, u"900x700x24"_qs,
                        u"-nolisten"_qs, u"tcp"_qs});
    ASSERT_TRUE(server.waitForStarted(5000));
    const QString socket = u"/tmp/.X11-unix/X%1"_qs.arg(display);
    const QDeadlineTimer up(10000);
    while (!QFileInfo::exists(socket) && !up.hasExpired() && server.state() == QProcess::Running)
        QThread::msleep(20);
    ASSERT_TRUE(QFileInfo::exists(socket) && server.state() == QProcess::Running)
        << "the X server did not come up";

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_qs, u":%1"_qs.arg(display));
    environment.insert(u"QT_QPA_PLATFORM"_qs, u"xcb"_qs);
    environment.insert(QString::fromLatin1(kChildSwitch), u"1"_qs);
    // Under the address sanitizer, as the application's window tests do: xkbcommon copies the
    // X server's unterminated keymap names with strndup, which the strict string checks take for
    // an overread. (The leak checker's list of system-library leaks comes with the test's own
    // environment.)
    if (const QString asan = environment.value(u"ASAN_OPTIONS"_qs); !asan.isEmpty())
        environment.insert(u"ASAN_OPTIONS"_qs, asan + u":strict_string_checks=0"_qs);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter="_qs + filter});
    const bool finished = child.waitForFinished(60000);
    const QString output = QString::fromUtf8(child.readAll());
    server.terminate();
    server.waitForFinished(5000);
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(u"[  PASSED  ] 1 test"_qs)) << output.toStdString();
}

TEST(ChatWindowTest, TypingInTheWindowStreamsTheScriptedReply)
{
    runChildOnXServer(u"ChatWindowChild.TypesAPromptAndSeesTheReplyStreamIn"_qs, u"xdotool"_qs);
}

TEST(ChatWindowTest, AToolWaitingForApprovalIsAllowedByKeyboard)
{
    runChildOnXServer(u"ChatWindowChild.ApprovesAToolByKeyboard"_qs, u"xdotool"_qs);
}

TEST(ChatWindowTest, TheClipboardGivesAListedFileAPastedImageAndNoFileForText)
{
    runChildOnXServer(u"ChatWindowChild.ReadsTheClipboardThatXclipFilled"_qs, u"xclip"_qs);
}

TEST(ChatWindowTest, TheComposerScreenTakesMentionsCommandsAndPickerChoicesByKeyboard)
{
    runChildOnXServer(u"ChatWindowChild.WorksTheComposerScreenByKeyboard"_qs, u"xdotool"_qs);
}

TEST(ChatWindowTest, TheScreenDrawsTheReplyAndTheHistoryOpensByKeyboard)
{
    runChildOnXServer(u"ChatWindowChild.DrawsTheReplyWithTheScreenAndOpensTheHistory"_qs,
                      u"xdotool"_qs);
}

// Runs on the X server: the transcript drawn by chrome/chat_message.quorl, then Tab to the
// session bar's history button and Enter. CHAT_WINDOW_SHOTS names a folder for the frames.
TEST(ChatWindowChild, DrawsTheReplyWithTheScreenAndOpensTheHistory)
{
    if (qEnvironmentVariableIsEmpty(kChildSwitch))
        GTEST_SKIP() << "runs on the X server of TheScreenDrawsTheReplyAndTheHistoryOpens...";
    ScriptedChat chat;
    ASSERT_TRUE(chat.ready());
    const chat_test::ChatThemeAmbient theme;
    FakeClock* const clock = chat.clock.get();
    AgentChatPanelController& controller = *chat.controller;
    PanelWindow window(chat.engine, *clock,
                       panelFor(chat.backend, controller, chat.project, chat.trust, true));
    ASSERT_TRUE(window.shownWithTheKeyboard());
    ASSERT_TRUE(
        runOnDisplay(u"xdotool"_qs, {u"type"_qs, u"--delay"_qs, u"30"_qs, u"a greeting"_qs}));
    ASSERT_TRUE(runOnDisplay(u"xdotool"_qs, {u"key"_qs, u"Return"_qs}));
    ASSERT_TRUE(
        runUntil(*clock, [&] { return !controller.phase() && controller.messages().size() >= 2; }));
    runUntil(
        *clock, [] { return false; }, 300);
    const QString shots = qEnvironmentVariable("CHAT_WINDOW_SHOTS");
    if (!shots.isEmpty())
        window.frame().save(shots + u"/chat-screen-reply.png"_qs);
    // From the composer: the terminal toggle, send, "New chat", then "Chat history".
    ASSERT_TRUE(runOnDisplay(u"xdotool"_qs, {u"key"_qs, u"--delay"_qs, u"80"_qs, u"Tab"_qs,
                                             u"Tab"_qs, u"Tab"_qs, u"Tab"_qs, u"Return"_qs}));
    runUntil(
        *clock, [] { return false; }, 300);
    if (!shots.isEmpty())
        window.frame().save(shots + u"/chat-screen-history.png"_qs);
    EXPECT_EQ(controller.messages().size(), 2u) << "a key reached New chat";
    for (const tk::Issue& issue : chat.issues)
        ADD_FAILURE() << qPrintable(issue.message);
}

// Runs on the X server: the composer drawn by chrome/components/chat/composer.quorl, worked by
// real keys. CHAT_WINDOW_SHOTS names a folder for the frames.
TEST(ChatWindowChild, WorksTheComposerScreenByKeyboard)
{
    if (qEnvironmentVariableIsEmpty(kChildSwitch))
        GTEST_SKIP() << "runs on the X server of TheComposerScreenTakesMentionsCommands...";
    ScriptedChat chat;
    ASSERT_TRUE(chat.ready());
    for (const char16_t* page : {u"/quorl/pages/home.quorl", u"/quorl/pages/hotels.quorl"})
        ASSERT_TRUE(writeFileAtomically(chat.project + QString::fromUtf16(page), "Page"));
    const chat_test::ChatThemeAmbient theme;
    FakeClock* const clock = chat.clock.get();
    AgentChatPanelController& controller = *chat.controller;
    const std::shared_ptr<testing::ScriptedAgentBackend>& backend = chat.backend;
    PanelWindow window(chat.engine, *clock,
                       panelFor(backend, controller, chat.project, chat.trust, false, true));
    ASSERT_TRUE(window.shownWithTheKeyboard());
    const QString shots = qEnvironmentVariable("CHAT_WINDOW_SHOTS");
    const auto keys = [](const QStringList& names) {
        return runOnDisplay(u"xdotool"_qs, QStringList{u"key"_qs, u"--delay"_qs, u"80"_qs} + names);
    };
    const auto type = [](const QString& text) {
        return runOnDisplay(u"xdotool"_qs, {u"type"_qs, u"--delay"_qs, u"60"_qs, text});
    };

    // "@ho" offers both pages; Down and Enter put the second in, the next Enter sends it.
    ASSERT_TRUE(type(u"@ho"_qs));
    ASSERT_TRUE(runUntil(*clock, [&] { return controller.draft() == u"@ho"; }))
        << controller.draft().toStdString();
    runUntil(
        *clock, [] { return false; }, 200);
    if (!shots.isEmpty())
        window.frame().save(shots + u"/chat-composer-mention.png"_qs);
    ASSERT_TRUE(keys({u"Down"_qs, u"Return"_qs}));
    ASSERT_TRUE(runUntil(*clock, [&] {
        return controller.draft() == u"@quorl/pages/hotels.quorl ";
    })) << controller.draft().toStdString();
    EXPECT_TRUE(backend->prompts().isEmpty()) << "the Enter took the mention";
    ASSERT_TRUE(keys({u"Return"_qs}));
    ASSERT_TRUE(runUntil(*clock, [&] { return !backend->prompts().isEmpty(); }));
    EXPECT_EQ(backend->prompts().back().trimmed(), u"@quorl/pages/hotels.quorl"_qs);
    ASSERT_TRUE(runUntil(*clock, [&] { return !controller.phase(); }));

    // "/co" offers two commands and Tab takes the first; a mention's list closed by Escape lets
    // Enter send.
    ASSERT_TRUE(type(u"/co"_qs));
    ASSERT_TRUE(runUntil(*clock, [&] { return controller.draft() == u"/co"; }));
    ASSERT_TRUE(keys({u"Tab"_qs}));
    ASSERT_TRUE(runUntil(*clock, [&] { return controller.draft() == u"/compact "; }))
        << controller.draft().toStdString();
    ASSERT_TRUE(keys({u"ctrl+a"_qs, u"BackSpace"_qs}));
    ASSERT_TRUE(type(u"/review @ho"_qs));
    ASSERT_TRUE(runUntil(*clock, [&] { return controller.draft() == u"/review @ho"; }));
    ASSERT_TRUE(keys({u"Escape"_qs, u"Return"_qs}));
    // A slash text goes to the agent as a command, which the scripted agent notes in the chat.
    ASSERT_TRUE(runUntil(*clock, [&] {
        return controller.messages().back().text == u"Ran /review @ho";
    })) << controller.messages().back().text.toStdString();

    // From the field: the terminal switch, send, the model picker; Enter opens it, Tab goes past
    // the permission picker into the options and Enter chooses the second.
    ASSERT_TRUE(keys({u"Tab"_qs, u"Tab"_qs, u"Tab"_qs, u"Return"_qs}));
    runUntil(
        *clock, [] { return false; }, 200);
    if (!shots.isEmpty())
        window.frame().save(shots + u"/chat-composer-models.png"_qs);
    ASSERT_TRUE(keys({u"Tab"_qs, u"Tab"_qs, u"Tab"_qs, u"Return"_qs}));
    ASSERT_TRUE(runUntil(*clock, [&] { return backend->selectedModel() == u"scripted-fast"; }))
        << backend->selectedModel().toStdString();
    // The keyboard is back in the field: four Tabs reach the permission picker.
    ASSERT_TRUE(keys({u"Tab"_qs, u"Tab"_qs, u"Tab"_qs, u"Tab"_qs, u"Return"_qs, u"Tab"_qs,
                      u"Tab"_qs, u"Return"_qs}));
    ASSERT_TRUE(runUntil(*clock, [&] { return backend->permissionMode() == u"plan"; }))
        << backend->permissionMode().toStdString();
    EXPECT_EQ(backend->prompts().size(), 1) << "no key sent the empty field";
    runUntil(
        *clock, [] { return false; }, 200);
    if (!shots.isEmpty())
        window.frame().save(shots + u"/chat-composer-done.png"_qs);
    for (const tk::Issue& issue : chat.issues)
        ADD_FAILURE() << qPrintable(issue.message);
}

// Runs in the program started above, on its X server.
TEST(ChatWindowChild, TypesAPromptAndSeesTheReplyStreamIn)
{
    if (qEnvironmentVariableIsEmpty(kChildSwitch))
        GTEST_SKIP() << "runs on the X server of TypingInTheWindowStreamsTheScriptedReply";
    ScriptedChat chat;
    ASSERT_TRUE(chat.ready());
    FakeClock* const clock = chat.clock.get();
    std::vector<tk::Issue>& issues = chat.issues;
    const std::shared_ptr<testing::ScriptedAgentBackend>& backend = chat.backend;
    AgentChatPanelController& controller = *chat.controller;
    // Every streamed state of the answer's text, as the transcript received it.
    QStringList seen;
    Subscription watching = controller.addListener([&] {
        const AgentMessageList& messages = controller.messages();
        if (!messages.empty() && messages.back().role == AgentMessageRole::agent &&
            (seen.isEmpty() || seen.back() != messages.back().text))
            seen << messages.back().text;
    });
    PanelWindow window(chat.engine, *clock,
                       panelFor(backend, controller, chat.project, chat.trust));
    ASSERT_TRUE(window.shownWithTheKeyboard());
    ASSERT_TRUE(
        runOnDisplay(u"xdotool"_qs, {u"type"_qs, u"--delay"_qs, u"30"_qs, u"a greeting"_qs}));
    ASSERT_TRUE(runOnDisplay(u"xdotool"_qs, {u"key"_qs, u"Return"_qs}));

    ASSERT_TRUE(runUntil(*clock, [&] { return !backend->prompts().isEmpty(); }))
        << "Enter sent nothing";
    EXPECT_EQ(backend->prompts(), QStringList{u"a greeting"_qs});
    ASSERT_TRUE(runUntil(*clock, [&] { return !controller.phase() && seen.size() > 3; }));
    EXPECT_TRUE(seen.back().startsWith(u"Here is a page for **a greeting**"_qs))
        << seen.back().toStdString();
    EXPECT_GT(seen.size(), 5) << "the answer came in pieces";
    EXPECT_TRUE(controller.draft().isEmpty());
    for (const tk::Issue& issue : issues)
        ADD_FAILURE() << qPrintable(issue.message);
}

// Runs in the program started above: the scripted agent asks to run a shell command, and the
// person, without the mouse, walks back from the composer to "Allow this tool for session".
TEST(ChatWindowChild, ApprovesAToolByKeyboard)
{
    if (qEnvironmentVariableIsEmpty(kChildSwitch))
        GTEST_SKIP() << "runs on the X server of AToolWaitingForApprovalIsAllowedByKeyboard";
    ScriptedChat chat;
    ASSERT_TRUE(chat.ready());
    FakeClock* const clock = chat.clock.get();
    std::vector<tk::Issue>& issues = chat.issues;
    const std::shared_ptr<testing::ScriptedAgentBackend>& backend = chat.backend;
    AgentChatPanelController& controller = *chat.controller;
    PanelWindow window(chat.engine, *clock,
                       panelFor(backend, controller, chat.project, chat.trust));
    ASSERT_TRUE(window.shownWithTheKeyboard());
    ASSERT_TRUE(
        runOnDisplay(u"xdotool"_qs, {u"type"_qs, u"--delay"_qs, u"30"_qs, u"use the tools"_qs}));
    ASSERT_TRUE(runOnDisplay(u"xdotool"_qs, {u"key"_qs, u"Return"_qs}));

    const auto waiting = [&] {
        const AgentMessageList& messages = controller.messages();
        if (messages.empty())
            return false;
        for (const AgentMessageBlock& block : messages.back().blocks)
            if (const auto* use = std::get_if<AgentToolUseBlock>(&block);
                use && use->status == AgentToolStatus::needsApproval)
                return true;
        return false;
    };
    ASSERT_TRUE(runUntil(*clock, waiting)) << "the agent never asked";
    runUntil(
        *clock, [] { return false; }, 300);
    EXPECT_TRUE(backend->approvals().isEmpty());
    // Back from the composer past the attach button, then Enter on the chip.
    ASSERT_TRUE(runOnDisplay(u"xdotool"_qs, {u"key"_qs, u"--delay"_qs, u"60"_qs, u"shift+Tab"_qs,
                                             u"shift+Tab"_qs, u"Return"_qs}));
    ASSERT_TRUE(runUntil(*clock, [&] { return !backend->approvals().isEmpty(); }))
        << "Enter on the chip approved nothing";
    EXPECT_EQ(backend->approvals(), QStringList{u"session:Bash"_qs});
    ASSERT_TRUE(runUntil(*clock, [&] { return !controller.phase(); }));
    EXPECT_TRUE(controller.messages().back().text.startsWith(u"I looked at **home.quorl**"_qs))
        << controller.messages().back().text.toStdString();
    EXPECT_TRUE(backend->prompts() == QStringList{u"use the tools"_qs})
        << "the Enter went to the chip, not to the composer";
    for (const tk::Issue& issue : issues)
        ADD_FAILURE() << qPrintable(issue.message);
}

// Fills the X clipboard with xclip (which stays to serve it) and reads it as a paste would.
TEST(ChatWindowChild, ReadsTheClipboardThatXclipFilled)
{
    if (qEnvironmentVariableIsEmpty(kChildSwitch))
        GTEST_SKIP() << "runs on the X server of TheClipboardGivesAListedFile...";
    QTemporaryDir dir;
    const QString file = dir.filePath(u"brief.txt"_qs);
    ASSERT_TRUE(writeFileAtomically(file, "notes"));
    const QString png = dir.filePath(u"shot.png"_qs);
    QImage image(5, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(png));
    const QString plain = dir.filePath(u"plain.txt"_qs);
    ASSERT_TRUE(writeFileAtomically(plain, "just words"));
    const QString list = dir.filePath(u"list.txt"_qs);
    ASSERT_TRUE(writeFileAtomically(
        list, (u"file://"_qs + dir.path() + u"\r\nfile://"_qs + file + u"\r\n"_qs).toUtf8()));

    // Fills the clipboard and waits until this process sees the new owner's content.
    auto fill = [&](const QString& type, const QString& from, const std::function<bool()>& seen) {
        QProcess::startDetached(
            u"xclip"_qs, {u"-selection"_qs, u"clipboard"_qs, u"-t"_qs, type, u"-i"_qs, from});
        const QDeadlineTimer deadline(5000);
        while (!seen() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    QClipboard* clipboard = QGuiApplication::clipboard();

    fill(u"text/uri-list"_qs, list, [&] { return clipboard->mimeData()->hasUrls(); });
    EXPECT_EQ(pasteboardFileFrom(clipboard->mimeData()), file) << "the folder is passed over";

    fill(u"image/png"_qs, png, [&] { return clipboard->mimeData()->hasImage(); });
    const std::optional<QString> pasted = pasteboardFileFrom(clipboard->mimeData());
    ASSERT_TRUE(pasted);
    EXPECT_EQ(QImage(*pasted).size(), QSize(5, 4));
    QDir(QFileInfo(*pasted).path()).removeRecursively();

    fill(u"text/plain"_qs, plain, [&] { return clipboard->text() == u"just words"_qs; });
    EXPECT_EQ(pasteboardFileFrom(clipboard->mimeData()), std::nullopt);
}

} // namespace
} // namespace quorl
