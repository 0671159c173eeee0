#pragma once

// Chat sessions: a row of a back-end's session list, and the persisted description of a session
// (SessionMeta) with its JSON form.

#include "base/result.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quorl {

struct AgentChatSession {
    QString id;
    QString title;
    QDateTime updatedAt;
    bool archived = false;
    // A short preview of the latest message, cut by the back-end.
    std::optional<QString> lastPreview;
    // The session's transcript still exists, so switching to it restores the conversation.
    bool resumable = false;
};

// The fields SessionMeta::copyWith may change. For lastPreview an absent outer optional keeps the
// old preview and a present but empty one clears it; the others keep the old value when absent.
struct SessionMetaChanges {
    std::optional<QString> title{};
    std::optional<bool> titleOverridden{};
    std::optional<QDateTime> updatedAt{};
    std::optional<bool> archived{};
    std::optional<std::int64_t> messageCount{};
    std::optional<std::optional<QString>> lastPreview{};
};

struct SessionMeta {
    QString id;
    QString title;
    // The person named the session; automatic titles no longer replace it.
    bool titleOverridden = false;
    QDateTime createdAt;
    QDateTime updatedAt;
    bool archived = false;
    std::int64_t messageCount = 0;
    std::optional<QString> lastPreview;

    // id and createdAt never change.
    [[nodiscard]] SessionMeta copyWith(const SessionMetaChanges& changes) const;

    // {"id", "title", "titleOverridden", "createdAt", "updatedAt", "archived", "messageCount"}
    // and "lastPreview" when there is one, in that order; dates as ISO 8601 text.
    [[nodiscard]] Value toJson() const;
    // Fails (kind "session.meta") when "id", "title", "createdAt" or "updatedAt" is missing or
    // not text, a date does not parse, or an optional key holds a value of the wrong type.
    [[nodiscard]] static Result<SessionMeta> fromJson(const Value& json);
};

} // namespace quorl
