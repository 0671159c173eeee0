#pragma once

// The chat of the home screen: what the person types there goes to the agent as a slash command
// or starts a new home generation; the composer's actions attach and remove files and switch the
// back-end. It keeps the home screen's chat controller (made on first use), whose send handler
// is its own `send`. While a home chat panel is bound, every send and composer action goes
// through that panel instead; unbound again, it publishes its own composer rows.
//
// How a screen uses it: the home composer edits `controller()`'s draft and sends it with the
// action "chat:send"; `handleAction(action)` takes the composer's "chat:" and "agent-backend:"
// actions.
//
// Owned by the window's editor plug-in; engine thread only.

#include "agent_chat/chat_panel_bridge.h"
#include "async/lifetime.h"
#include "async/subscription.h"
#include "async/task.h"
#include "base/value.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class AgentChatPanelController;
class AgentInterface;
class AttachmentController;

class HomeChat {
public:
    struct Functions {
        std::function<std::shared_ptr<AgentInterface>()> agent;
        std::shared_ptr<AttachmentController> attachments;
        // Stages the attachments and launches a home generation with the text; false when the
        // launch was refused (the text then stays in the composer).
        std::function<bool(const QString& text)> startGeneration;
        // Switches the agent back-end; true when it switched.
        std::function<bool(const QString& id)> selectBackend;
        // Whether the platform account is signed in; none: taken as signed in.
        std::function<bool()> isSignedIn{};
    };
    explicit HomeChat(Functions functions);
    ~HomeChat();
    HomeChat(const HomeChat&) = delete;
    HomeChat& operator=(const HomeChat&) = delete;

    // The home screen's controller over the agent of the moment it was first asked for.
    [[nodiscard]] AgentChatPanelController& controller();

    // Whether the text was taken (sent, run as a command or started as a generation).
    [[nodiscard]] Task<bool> send(QString text);
    // Whether the action was handled.
    bool handleAction(const QString& action);
    // A full panel binds itself; none unbinds.
    void bindPanel(std::optional<ChatPanelBridge> bridge);
    [[nodiscard]] bool panelBound() const { return m_panel.has_value(); }

    // One {"name", "removeAction"} per attachment, in order.
    [[nodiscard]] ValueList attachmentRows() const;

private:
    void installSendHandler();
    void publishAttachments();

    Functions m_functions;
    std::optional<ChatPanelBridge> m_panel;
    std::unique_ptr<AgentChatPanelController> m_controller;
    Subscription m_attachmentsChanged;
    LifetimeToken m_lifetime;
};

} // namespace quorl
