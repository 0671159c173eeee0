/*
 * Gathers what a chat panel needs from the plug-in singleton into one ChatPanelServices and makes
 * the window's three chat views. Objects such as the agent are taken once, while the bundle is
 * filled; values that change, such as the project root or a pending consent, are lambdas that ask
 * the singleton again at each call. The studio pane uses the bundle as it is, and the home panel
 * adds the home chat's controller. The home composer fills a smaller bundle around the same
 * controller, so both home views work on one conversation.
 */
#include "editor/studio_chat_pane.h"

#include "editor/quorl_editor_plugin.h"

#include "editor/embedded_mcp_service.h"

#include "editor/editor_diagnostics.h"
#include "editor/home_chat.h"
#include "editor/issue_fix_service.h"

#include "agent_chat/chat_panel_widget.h"
#include "agent_chat/home_composer_island.h"
#include "ai_ui/shell/platform_account.h"
#include "code_editor/diagnostics_hub.h"
#include "editing/guest_inspector_bus.h"
#include "editor_core/editor_project_state.h"
#include "editor_core/project_consent_gate.h"
#include "plugin_manager/agent_backend_router.h"
#include "plugin_manager/agent_interface.h"
#include "plugin_manager/plugin_manager.h"

namespace quorl {

namespace {

// A chat's signed-out notice opens the studio's sign-in over the chat's screen.
void signInFromChat(tk::BuildContext& context)
{
    // The false asks for signing in, not registering. Without an account cubit the call does
    // nothing.
    if (const auto& account = QuorlEditorPlugin::instance().authCubit())
        account->signIn(context, false);
}

// What the person has open, read for the context of a prompt through the slots of the window's
// tool service, which the code editor and the preview fill while they are on screen.
class WindowEditorReads final : public ChatEditorReads {
public:
    explicit WindowEditorReads(std::shared_ptr<EmbeddedMcpService> service)
        : m_service(std::move(service))
    {}
    Task<Result<Value>> inspectState() override
    {
        return read(m_service, &EmbeddedMcpService::inspectState);
    }
    Task<Result<Value>> getActiveEditor() override
    {
        return read(m_service, &EmbeddedMcpService::getActiveEditor);
    }
    Task<Result<Value>> getPreviewState() override
    {
        return read(m_service, &EmbeddedMcpService::getPreviewState);
    }

private:
    using Slot = Task<std::optional<Value>> (EmbeddedMcpService::*)();

    // Static, with the service passed by value: the coroutine frame keeps its own shared pointer,
    // so the service outlives a suspended read even if this reader is destroyed in the meantime.
    // The three reads differ only in the slot they pass.
    static Task<Result<Value>> read(std::shared_ptr<EmbeddedMcpService> service, Slot slot)
    {
        auto reading = ((*service).*slot)();
        std::optional<Value> value = co_await std::move(reading);
        // An empty optional becomes the error not_open instead of a successful null value, so the
        // caller can tell a closed editor from one with nothing in it.
        if (!value)
            co_return fail(u"not_open"_qs, u"nothing of this kind is open"_qs);
        co_return std::move(*value);
    }

    std::shared_ptr<EmbeddedMcpService> m_service;
};

// The window's problems as the lines that go with a prompt; none when there are none.
QStringList windowIssueLines()
{
    return issueLines(QuorlEditorPlugin::instance().editorDiagnostics().hub().all());
}

} // namespace

ChatPanelServices windowChatServices()
{
    QuorlEditorPlugin& editor = QuorlEditorPlugin::instance();
    ChatPanelServices services;
    services.agent = PluginManager::instance().getFirst<AgentInterface>();
    services.attachments = editor.homeAttachmentController();
    services.hooks.projectRoot = [] {
        return QuorlEditorPlugin::instance().projectState().projectRoot();
    };
    services.hooks.trustStore = &editor.workspaceTrust();
    services.hooks.diagnosticLines = windowIssueLines;
    services.hooks.localeName = [] { return QuorlEditorPlugin::instance().editorLanguage(); };
    // The brand kit open in its editor, described with every prompt while it is open.
    services.hooks.workspace = [] {
        return QuorlEditorPlugin::instance().workspaceContext.value();
    };
    services.contextChanges.push_back(&editor.workspaceContext);
    // Without the tool service, editorReads stays unset and no change notifier of it is listed.
    // With it, the reader shares ownership of the service, while the notifier goes in as a bare
    // address.
    if (editor.mcpService) {
        services.hooks.editorReads = std::make_shared<WindowEditorReads>(editor.mcpService);
        services.contextChanges.push_back(&editor.mcpService->editorChanged());
    }
    if (editor.windowSessions.inspectorBus)
        services.contextChanges.push_back(editor.windowSessions.inspectorBus.get());
    services.images = editor.chatImages();
    services.media = editor.chatMedia();
    services.abandonPendingConsent = [] {
        QuorlEditorPlugin::instance().projectConsentGate().abandon();
    };
    services.selectBackend = [](const QString& id) {
        return QuorlEditorPlugin::instance().selectAgentBackend(id);
    };
    services.debugControl = editor.debugControl.get();
    // The window's plug-in keeps the agent log for the whole window; a second writer here would
    // write every line twice.
    services.environment = [] {
        // systemEnvironment returns a copy, so removing the variable affects only the environment
        // handed to the panel; this process keeps it.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"QUORL_DEBUG_CONTROL"_qs);
        return environment;
    };
    services.projectRootChanges = &editor.projectState().projectPath();
    // The service is looked up at each call, so a call made before it exists gives nullopt and a
    // later one can still get a stream. The return type is spelled out because the two branches
    // return different types.
    services.toolCalls = []() -> std::optional<Stream<ToolCallEvent>> {
        if (const auto& mcp = QuorlEditorPlugin::instance().mcpService)
            return mcp->toolCallStream();
        return std::nullopt;
    };
    services.pendingConsent = [] {
        return QuorlEditorPlugin::instance().projectConsentGate().pendingId();
    };
    services.decideConsent = [](const QString& id, bool accepted) {
        (void)QuorlEditorPlugin::instance().projectConsentGate().decide(id, accepted);
    };
    services.signIn = signInFromChat;
    services.isSignedIn = [] { return QuorlEditorPlugin::instance().accountSignedIn(); };
    services.messageScreen = [] {
        return QuorlEditorPlugin::instance().loadChromeMarkup(u"chrome/chat_message"_qs);
    };
    services.noticeScreen = [] {
        return QuorlEditorPlugin::instance().loadChromeMarkup(
            u"chrome/components/agent_credits_notice"_qs);
    };
    services.composerScreen = [] {
        return QuorlEditorPlugin::instance().loadChromeMarkup(u"chrome/components/chat/composer"_qs);
    };
    // An import names its document with the extension; the loader's keys have none.
    services.composerImports = [](QString path) {
        // Six is the length of .quorl: chrome/components/chat/composer.quorl becomes
        // chrome/components/chat/composer, while a path already without the extension goes through
        // unchanged.
        if (path.endsWith(u".quorl"_qs))
            path.chop(6);
        return QuorlEditorPlugin::instance().loadChromeMarkup(path);
    };
    return services;
}

tk::ViewPtr makeStudioChatPane()
{
    // No controller, embedded flag or onBindPanel is set here, so the panel runs with their
    // defaults; only the home panel fills them.
    return makeChatPanelWidget(windowChatServices());
}

tk::ViewPtr makeHomeChatPanel()
{
    HomeChat& home = QuorlEditorPlugin::instance().homeChat();
    ChatPanelServices services = windowChatServices();
    services.controller = &home.controller();
    services.embedded = true;
    services.onBindPanel = [](std::optional<ChatPanelBridge> bridge) {
        QuorlEditorPlugin::instance().homeChat().bindPanel(std::move(bridge));
    };
    return tk::make<ChatPanelWidget>(
        {.key = tk::valueKey(Value(u"home-chat-panel"_qs)), .services = std::move(services)});
}

tk::ViewPtr makeHomeComposer()
{
    QuorlEditorPlugin& editor = QuorlEditorPlugin::instance();
    HomeComposerServices services;
    services.controller = &editor.homeChat().controller();
    services.handleAction = [](const QString& action) {
        return QuorlEditorPlugin::instance().homeChat().handleAction(action);
    };
    services.backends = [] {
        // The cast gives null both when there is no agent and when the agent is not a router, and
        // either way the composer gets an empty list.
        const auto router = std::dynamic_pointer_cast<AgentBackendRouter>(
            PluginManager::instance().getFirst<AgentInterface>());
        return router ? router->backendIds() : QStringList();
    };
    services.debugControl = editor.debugControl.get();
    services.signIn = signInFromChat;
    services.attachments = editor.homeAttachmentController();
    services.pendingConsent = [] {
        return QuorlEditorPlugin::instance().projectConsentGate().pendingId();
    };
    // Unlike the chat panels, which take the project state's root, the composer gets the agent's
    // working root.
    services.projectRoot = [] { return QuorlEditorPlugin::instance().agentWorkingRoot(); };
    return tk::make<HomeComposerIsland>(
        {.key = tk::valueKey(Value(u"home-composer"_qs)), .services = std::move(services)});
}

} // namespace quorl
