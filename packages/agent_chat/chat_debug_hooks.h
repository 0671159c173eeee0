#pragma once

// The chat's hooks on the debug control server, for scripts that drive a chat from outside:
//
//   "chat.fill"      ?text=         the draft                        "filled (n chars)"
//   "chat.send"      ?text=         draft and send   "sent: t", "queued (n): t", "blocked (issue)",
//                                                    "held (workspace not trusted)", "no ?text="
//   "consent.decide" ?approved=0|1  the waiting consent card         "consent <id>
//   approved|declined" "chat.state"                    the chat as compact JSON "chat.cancel"
//   "chat:cancel"                    "cancel sent" "agent.backend"  ?id=           reads or
//   switches the back-end   "backend a → b" "chat.attach"    ?path=         attaches a regular file
//   "attach p → now n pending"
//
// Every hook but "chat.state" changes state and answers only POST. The surface that registered
// last (the studio panel or the home composer) answers every hook; when it goes, the hooks go
// with it until a surface registers again. Engine thread only.

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class AgentChatPanelController;
class AttachmentController;
class DebugControlServer;

struct ChatDebugHookBindings {
    // Nothing is registered without a server.
    DebugControlServer* server = nullptr;
    std::function<std::optional<QString>()> backendId;
    std::shared_ptr<AttachmentController> attachments;
    AgentChatPanelController* controller = nullptr;
    // The id of the project consent card waiting on screen, or none.
    std::function<std::optional<QString>()> pendingConsent;
    std::function<std::optional<QString>()> projectRoot;
    // Switches the active back-end (the surface's composer action "agent-backend:" + id).
    std::function<void(const QString& id)> switchBackend;
    // "studio" or "home".
    QString surface;
};

// The hook names, in registration order.
[[nodiscard]] const QStringList& chatDebugHookNames();

void registerChatDebugHooks(ChatDebugHookBindings bindings);
// Removes the hooks when `controller` registered them last; otherwise does nothing.
void removeChatDebugHooks(DebugControlServer* server, const AgentChatPanelController* controller);

// The "chat.state" answer: {"surface", "project", "backend", "phase", "streaming", "send",
// "queued", "subagents", "consent", "permission", "messages"} and "last" when there are messages.
[[nodiscard]] QString chatDebugState(const ChatDebugHookBindings& bindings);

} // namespace quorl
