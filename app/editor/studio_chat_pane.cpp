#include "editor/studio_chat_pane.h"

#include "editor/quorl_editor_plugin.h"

#include "editor/embedded_mcp_service.h"

#include "agent_chat/chat_panel_widget.h"
#include "editor_core/editor_project_state.h"
#include "editor_core/project_consent_gate.h"
#include "plugin_manager/agent_interface.h"
#include "plugin_manager/plugin_manager.h"

namespace quorl {

tk::ViewPtr makeStudioChatPane()
{
    QuorlEditorPlugin& editor = QuorlEditorPlugin::instance();
    ChatPanelServices services;
    services.agent = PluginManager::instance().getFirst<AgentInterface>();
    services.attachments = editor.homeAttachmentController();
    services.hooks.projectRoot = [] {
        return QuorlEditorPlugin::instance().projectState().projectRoot();
    };
    services.hooks.trustStore = &editor.workspaceTrust();
    services.images = editor.chatImages();
    services.abandonPendingConsent = [] {
        QuorlEditorPlugin::instance().projectConsentGate().abandon();
    };
    services.debugControl = editor.debugControl.get();
    // The window's plug-in keeps the agent log for the whole window; a second writer here would
    // write every line twice.
    services.environment = [] {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"QUORL_DEBUG_CONTROL"_qs);
        return environment;
    };
    services.projectRootChanges = &editor.projectState().projectPath();
    services.toolCalls = []() -> std::optional<Stream<ToolCallEvent>> {
        if (const auto& mcp = QuorlEditorPlugin::instance().mcpService)
            return mcp->toolCallStream();
        return std::nullopt;
    };
    services.pendingConsent = [] {
        return QuorlEditorPlugin::instance().projectConsentGate().pendingId();
    };
    services.messageScreen = [] {
        return QuorlEditorPlugin::instance().loadChromeMarkup(u"chrome/chat_message"_qs);
    };
    return makeChatPanelWidget(std::move(services));
}

} // namespace quorl
