#pragma once

// The agent CLI back-end's list of a project's conversations: SessionRegistry, an immutable value
// (which session is active, each one's title, times, archived flag, message count and preview),
// and SessionRegistryStore, which keeps it in the project's ".quorl/claude-session/sessions.json".
//
// Session ids name transcript files and reach the CLI's resume flag, so only version-4 UUID text
// is accepted from the file: other entries are skipped with a warning.
//
// The registry is a value used on any thread; the store's tasks run their file work on the
// calling engine's file worker.

#include "agent_model/agent_session.h"

#include "async/task.h"
#include "base/result.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorl {

// Whether the text is a version-4 UUID ("5b0c7a3e-4f1d-4a56-9c1e-2f3a4b5c6d7e").
[[nodiscard]] bool isSessionIdText(const QString& text);

class SessionRegistry {
public:
    int version = 1;
    std::optional<QString> activeSessionId;
    std::vector<SessionMeta> sessions; // in insertion order

    // The sessions not archived, newest update first; `archived`: the others, the same way.
    [[nodiscard]] std::vector<SessionMeta> active() const;
    [[nodiscard]] std::vector<SessionMeta> archived() const;
    [[nodiscard]] const SessionMeta* byId(const QString& id) const;
    // The session replaced in place when its id is known, else appended.
    [[nodiscard]] SessionRegistry upsert(const SessionMeta& meta) const;
    // Without that session; the active id is cleared when it was that one.
    [[nodiscard]] SessionRegistry removeById(const QString& id) const;
    [[nodiscard]] SessionRegistry withActive(std::optional<QString> id) const;

    [[nodiscard]] Value toJson() const;
    struct Read;
    // A malformed file reads as the empty registry, as does a malformed session object in it.
    [[nodiscard]] static Read fromJson(const Value& json);
};

struct SessionRegistry::Read {
    SessionRegistry registry;
    // Entries left out, one line each, for the back-end's log.
    QStringList warnings;
};

class SessionRegistryStore {
public:
    [[nodiscard]] static QString registryPath(const QString& workspace);
    // The empty registry when the file is missing or unreadable.
    [[nodiscard]] static Task<SessionRegistry::Read> load(QString workspace);
    // Creates the folder and replaces the file whole.
    [[nodiscard]] static Task<Result<void>> saveNow(QString workspace, SessionRegistry registry);
    // Whether the file exists, read on the file worker.
    [[nodiscard]] static Task<bool> fileExists(QString path);
};

} // namespace quorl
