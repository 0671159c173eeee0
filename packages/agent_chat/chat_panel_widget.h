#pragma once

// The studio's chat pane: the transcript above the composer, with a transient note line for
// what the chat says back ("/cost", a send held by the trust question). It wires a
// ChatSendPath between its controller and the agent, publishes the composer rows, and answers
// the trust question with a modal dialog. Without an agent it says so and offers no composer.
//
// makeChatPanelWidget() is the one call a window makes. The panel makes its own controller
// unless it is given one (then the giver keeps it). Engine thread only.

#include "agent_chat/chat_panel_bridge.h"
#include "agent_chat/chat_send_path.h"
#include "async/stream.h"
#include "mcp_tools/tool_call_event.h"

#include <QProcessEnvironment>

#include "toolkit/widgets/component.h"

#include <memory>
#include <vector>

namespace quorl {

class AgentChatPanelController;
class AgentInterface;
class AttachmentController;
class ChatImageStore;
class ChatMediaController;
class CreditsBilling;
class ChangeNotifier;
class DebugControlServer;

struct ChatPanelServices {
    // The window's agent (the router); none: the panel says the plug-in is missing.
    std::shared_ptr<AgentInterface> agent;
    // A controller the host keeps, alive until the panel has left the screen; the panel makes
    // and owns one when absent.
    AgentChatPanelController* controller = nullptr;
    // The editor's shared attachment list; required.
    std::shared_ptr<AttachmentController> attachments;
    // The window's services for the send path; askForTrust, showSnackBar, onScreen and rebuild
    // are the panel's own and need not be given.
    ChatSendPath::Hooks hooks;
    // The platform account's billing, for the top-up; none: out of credits offers no top-up.
    std::shared_ptr<CreditsBilling> billing;
    // Opens the platform's sign-in over the given view's screen; none: a signed-out notice offers
    // no sign-in.
    std::function<void(tk::BuildContext&)> signIn;
    // Whether the platform account is signed in, for an agent that spends the account's credits;
    // none: a window without platform accounts, taken as signed in.
    std::function<bool()> isSignedIn{};
    // The text of the chat's message screen (chrome/chat_message.quorl); none or no text: the
    // native tiles.
    std::function<Task<std::optional<QString>>()> messageScreen;
    // The text of the agent notice's screen (chrome/components/agent_credits_notice.quorl);
    // none or no text: the native notice.
    std::function<Task<std::optional<QString>>()> noticeScreen;
    // The text of the composer's screen (chrome/components/chat/composer.quorl); none: the
    // native composer. A screen that cannot be shown says so above the native composer.
    std::function<Task<std::optional<QString>>()> composerScreen;
    // The chrome documents the composer's screen imports, by path; none: it imports nothing.
    std::function<Task<std::optional<QString>>(QString path)> composerImports;
    // The window's chat image store; the panel's messages are registered with it while it
    // lives. None: chat images open nothing.
    std::shared_ptr<ChatImageStore> images;
    // The window's shared media controller: plays the audio and video the agent's texts name
    // (found relative to hooks.projectRoot). None: no players in the native tiles.
    std::shared_ptr<ChatMediaController> media;
    // Drops the project consent that waits for the person (a new chat does); none: nothing to
    // drop.
    std::function<void()> abandonPendingConsent;
    // Switches the agent back-end and saves the choice (the composer's "agent-backend:" + id);
    // true when it switched. None: the panel switches the router itself and saves nothing.
    std::function<bool(const QString& id)> selectBackend;
    // The window's debug control server: the panel registers the chat's hooks on it while it
    // lives. None: no hooks.
    DebugControlServer* debugControl = nullptr;
    // The id of the project consent card waiting for the person, or none.
    std::function<std::optional<QString>()> pendingConsent;
    // Takes the person's answer on a consent card (the controller's consentDecider, unless the
    // given controller has one); none: the card's buttons decide nothing.
    std::function<void(const QString& requestId, bool accepted)> decideConsent;
    // Told when the open project changes (a new agent log starts); none: never.
    ChangeNotifier* projectRootChanges = nullptr;
    // Told when what the context of a prompt reads has changed (the code editor's open file or
    // selection, the element picked in the preview): the context chips are brought up to date.
    // Each must outlive the panel.
    std::vector<ChangeNotifier*> contextChanges;
    // The embedded MCP service's tool calls, logged to the agent log; none: not logged.
    std::function<std::optional<Stream<ToolCallEvent>>()> toolCalls;
    // The environment whose debug control switch turns the agent log on; the process's when
    // absent.
    std::function<QProcessEnvironment()> environment;
    // The panel sits inside another screen: no session bar, no background of its own.
    bool embedded = false;
    // A home chat that sends through the panel: when set, the panel hands it its send path
    // (binding on start, unbinding at the end) instead of installing it in the controller, and
    // shows no agent notice and no composer, since the home screen's composer stands in for
    // them. Its debug hooks are the home composer's then.
    ChatPanelBinder onBindPanel;
};

// The text shown in place of the chat when no agent is registered.
inline constexpr char16_t kNoAgentText[] = u"ML Agent plugin not available";

class ChatPanelWidget final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        ChatPanelServices services{};
    };
    TK_VIEW_CLASS(ChatPanelWidget)
    TK_VIEW_FACTORY(ChatPanelWidget)
    explicit ChatPanelWidget(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

[[nodiscard]] tk::ViewPtr makeChatPanelWidget(ChatPanelServices services);

} // namespace quorl
