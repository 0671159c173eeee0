#pragma once

// One conversation of the API back-end as an append-only JSON Lines file, so that a session can
// be resumed with its whole model history (messages, reasoning, tool calls and results) and
// shown again in the chat. Every line is one record with "v": 1 and a "type": "meta" records
// (the last one wins) and "msg" records, one per history message. A line that is not JSON, such
// as a last line cut short by a crash, is skipped on reading.
//
// Files live in "<working folder>/.quorl/deepseek/sessions": "<id>.jsonl" per session and
// "active", the id of the session to reopen there.
//
// A SessionLog is a value bound to its file; the back-end owns the open one. Loading and peeking
// read the file system and may run on any thread; appends are made on the owner's thread, one
// write and one flush per record.

#include "agent_api/api_chat_records.h"

#include "agent_model/agent_chat_message.h"
#include "agent_model/agent_session.h"
#include "base/result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

struct SessionLogMeta {
    QString id;
    QString model;
    QString created;
    std::optional<QString> updated;
    std::optional<QString> title;
};

class SessionLog {
public:
    // Writes the file anew holding only the meta record (no title); creates missing folders.
    [[nodiscard]] static Result<SessionLog> create(QString file, QString id, QString model,
                                                   QString created);
    // Nothing when the file does not exist or cannot be read. Chat messages get `loadedAt` as
    // their time.
    [[nodiscard]] static std::optional<SessionLog> load(const QString& file,
                                                        const QDateTime& loadedAt);

    struct Summary {
        SessionLogMeta meta;
        int messageCount = 0;
        // The first user message, cut to 80 characters and "…".
        std::optional<QString> preview;
    };
    // Nothing when the file does not exist or holds no meta record.
    [[nodiscard]] static std::optional<Summary> peek(const QString& file);

    // Adds the message to the history and appends its record.
    [[nodiscard]] Result<void> appendMessage(const ApiChatMessage& message,
                                             const QStringList& attachments = {});
    // Appends a meta record with the new title.
    [[nodiscard]] Result<void> setTitle(const QString& title);

    [[nodiscard]] const QString& file() const { return m_file; }
    [[nodiscard]] const SessionLogMeta& meta() const { return m_meta; }
    [[nodiscard]] const ApiHistory& history() const { return m_history; }
    // As the file was when it was loaded.
    [[nodiscard]] const AgentMessageList& uiMessages() const { return m_uiMessages; }

private:
    [[nodiscard]] Result<void> appendRecord(const Value& record);

    QString m_file;
    SessionLogMeta m_meta;
    ApiHistory m_history;
    AgentMessageList m_uiMessages;
};

// ---- Paths and ids of the sessions folder

// "ds_" and the current time in microseconds in base 36.
[[nodiscard]] QString newSessionId();
// Whether `id` has that form, so it may name a file.
[[nodiscard]] bool isSessionId(const QString& id);
[[nodiscard]] QString sessionsFolder(const QString& base);
[[nodiscard]] QString sessionFile(const QString& base, const QString& id);
// The id the "active" file names, when it names a well-formed one.
[[nodiscard]] std::optional<QString> readActiveSession(const QString& base);
// A null id deletes the file. Errors are ignored.
void writeActiveSession(const QString& base, const std::optional<QString>& id);

// The rows of the session list of `base`, newest file first; files without a meta record, and
// files whose name is not a session id, are left out.
[[nodiscard]] std::vector<AgentChatSession> listSessionRows(const QString& base);

// How a session file moves to another folder; tests replace them to make a move fail.
struct SessionFileMover {
    std::function<bool(const QString& from, const QString& to)> rename;
    std::function<bool(const QString& from, const QString& to)> copy;
};
[[nodiscard]] SessionFileMover defaultSessionFileMover();
// Renames `from` to `to`, or else copies it and deletes `from`.
[[nodiscard]] Result<void> moveSessionFile(const QString& from, const QString& to,
                                           const SessionFileMover& mover);

} // namespace quorl
