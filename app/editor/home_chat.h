#pragma once

// The chat of the home screen: what the person types there goes to the agent as a slash command
// or starts a new home generation; the composer's actions attach and remove files and switch the
// back-end. While a full chat panel is showing, it takes every send and action instead.
//
// How a screen uses it: `send(text)` with the composer's text, `handleAction(action)` with its
// "chat:" and "agent-backend:" actions; `attachmentRows()` is what the composer lists.
//
// Owned by the window's editor plug-in; engine thread only.

#include "async/task.h"
#include "base/value.h"

#include <QString>

#include <functional>
#include <memory>

namespace quorl {

class AgentInterface;
class AttachmentController;

// A full chat panel that has bound itself to the home chat.
class HomeChatPanel {
public:
    virtual ~HomeChatPanel() = default;
    virtual void send(const QString& text) = 0;
    virtual bool handleAction(const QString& action) = 0;
};

class HomeChat {
public:
    struct Functions {
        std::function<std::shared_ptr<AgentInterface>()> agent;
        std::shared_ptr<AttachmentController> attachments;
        // Stages the attachments and launches a home generation with the text.
        std::function<void(const QString& text)> startGeneration;
        // Switches the agent back-end; true when it switched.
        std::function<bool(const QString& id)> selectBackend;
        // Any other action of the composer; false when nobody handles it.
        std::function<bool(const QString& action)> otherAction;
    };
    explicit HomeChat(Functions functions);

    [[nodiscard]] Task<> send(QString text);
    // Whether the action was handled.
    bool handleAction(const QString& action);
    // A full panel binds itself; none unbinds.
    void bindPanel(std::shared_ptr<HomeChatPanel> panel);

    // One {"name", "removeAction"} per attachment, in order.
    [[nodiscard]] ValueList attachmentRows() const;

private:
    Functions m_functions;
    std::shared_ptr<HomeChatPanel> m_panel;
};

} // namespace quorl
