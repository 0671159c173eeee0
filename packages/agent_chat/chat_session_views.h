#pragma once

// The chat's sessions: ChatSessionBar, the strip above the transcript with the conversation's
// title, "New chat" and the "Chat history" toggle; ChatSessionList, the history under it: live
// sessions first, then a collapsible "Archive (n)" section, each row with a menu to rename,
// archive or unarchive, and delete. Both only present what the back-end published (in its order)
// and call the panel's callbacks with a session id; an expired (not resumable) row cannot be
// opened, but its menu still works. English or Russian texts. Engine thread only.

#include "agent_model/agent_session.h"

#include "toolkit/widgets/component.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

using ChatSessionCallback = std::function<void(const QString& sessionId)>;

// "just now" below two minutes (a future time too), then minutes, hours and whole days.
[[nodiscard]] QString chatSessionRelativeTime(const QDateTime& updatedAt, const QDateTime& now,
                                              bool russian);

class ChatSessionBar final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::optional<QString> title{};
        std::function<void()> onNewChat{};
        std::function<void()> onToggleHistory{};
        bool historyOpen = false;
        bool russian = false;
    };
    TK_VIEW_CLASS(ChatSessionBar)
    TK_VIEW_FACTORY(ChatSessionBar)
    explicit ChatSessionBar(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

class ChatSessionList final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::vector<AgentChatSession> sessions{};
        std::optional<QString> activeSessionId{};
        ChatSessionCallback onSelect{};
        ChatSessionCallback onRename{};
        ChatSessionCallback onArchive{};
        ChatSessionCallback onUnarchive{};
        ChatSessionCallback onDelete{};
        bool russian = false;
        // The clock rows measure their age against; the engine's clock when absent.
        std::function<QDateTime()> now{};
    };
    TK_VIEW_CLASS(ChatSessionList)
    TK_VIEW_FACTORY(ChatSessionList)
    explicit ChatSessionList(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
