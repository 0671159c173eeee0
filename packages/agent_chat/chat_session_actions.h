#pragma once

// What the session bar and list do: start a new chat, switch, rename, archive, unarchive and
// delete a session on the panel's agent, with the UI log lines the back-ends keep ("ui" tag,
// English texts). The rename and delete steps take the dialogs' answers; the dialogs themselves
// (showRenameChatDialog, confirmChatDelete) are modal, in the chat's colours. The agent's calls
// are started, not awaited: the list changes when the back-end publishes its new sessions.
// Engine thread only.

#include "agent_model/agent_session.h"
#include "async/task.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tk {
class BuildContext;
}

namespace quorl {

class AgentChatPanelController;
class AgentInterface;
class AttachmentController;

struct ChatSessionActions {
    std::shared_ptr<AgentInterface> agent;
    AgentChatPanelController* controller = nullptr;
    std::shared_ptr<AttachmentController> attachments;
    // Drops the project consent waiting for the person, if any; none: nothing waits.
    std::function<void()> abandonPendingConsent;

    // Logs "New session", drops a waiting consent, starts a new session, clears the composer's
    // attachments and purges the staging folder of all but the queued messages' files.
    void newChat() const;
    void select(const QString& id) const;
    void archive(const QString& id) const;
    void unarchive(const QString& id) const;
    // A present, non-blank answer (trimmed) renames; nothing else does.
    void rename(const QString& id, const std::optional<QString>& answer) const;
    void remove(const QString& id, bool confirmed) const;

    // The title of the first session with the id (also when empty); empty for an unknown id.
    [[nodiscard]] static QString initialName(const std::vector<AgentChatSession>& sessions,
                                             const QString& id);
};

// "Rename chat": a field with the name, focused; Enter or "Rename" answer its text trimmed,
// "Cancel" and a tap outside answer none.
[[nodiscard]] Task<std::optional<QString>> showRenameChatDialog(tk::BuildContext& context,
                                                                QString initialName, bool russian);
// "Delete chat?": true only for "Delete"; "Cancel" and a tap outside answer false.
[[nodiscard]] Task<bool> confirmChatDelete(tk::BuildContext& context, bool russian);

} // namespace quorl
