#pragma once

// The conversations a user starts on the home screen before a project exists: the per-user
// "home/sessions.json", newest first. Each session has its own scratch folder beside the
// registry, in which the agent works until a project is created; after that the session points
// at the project's folder.
//
// Several windows share the file: each change re-reads it under a lock and applies itself to what
// it holds. A change that cannot be saved (another window holds the lock past the wait, or the
// write fails) is logged and still shown by this window; an entry that cannot be read is skipped
// on its own. Entries whose id is not of the form the store makes ("h_" and base-36 digits) are
// skipped too: an id names a folder that the store may delete, so it must never reach outside
// the sessions folder.
//
// Owned by the editor plug-in; used on the window's engine thread. Listeners hear every change.

#include "async/notifier.h"
#include "editor_core/registry_file.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quorl {

// Immutable: a change makes a new entry.
struct HomeSessionEntry {
    QString id;
    QString prompt;
    // Milliseconds since the Unix epoch.
    std::int64_t createdAt = 0;
    std::int64_t updatedAt = 0;
    // "planning" (new), "created" (a project is attached) or "waiting" (touched without a
    // project); a state read from the file is kept as it is.
    QString state = QStringLiteral("planning");
    // Carried through; the store never sets it.
    std::optional<QString> title;
    std::optional<QString> projectPath;
    // The agent back-end that serves the session.
    std::optional<QString> backendId;
    std::optional<QString> lastReply;

    friend bool operator==(const HomeSessionEntry&, const HomeSessionEntry&) = default;
};

class HomeSessionStore final : public ChangeNotifier {
public:
    struct Options {
        // The sessions root; "home" in the user's ".quorl" folder when empty.
        QString root;
    };

    HomeSessionStore();
    explicit HomeSessionStore(Options options);

    // Reads the registry and keeps its entries, newest first.
    const std::vector<HomeSessionEntry>& load();

    [[nodiscard]] const std::vector<HomeSessionEntry>& entries() const { return m_entries; }
    [[nodiscard]] std::optional<HomeSessionEntry> entry(const QString& id) const;

    // Folders: the sessions root, a session's scratch folder, and the draft folder that a new
    // session takes over.
    [[nodiscard]] const QString& root() const { return m_root; }
    [[nodiscard]] QString dirOf(const QString& id) const;
    [[nodiscard]] QString draftDir() const;
    // The session's project folder when it has one, else its scratch folder.
    [[nodiscard]] QString workingDirOf(const QString& id) const;

    // Starts a session: takes over the draft folder (or creates the session's folder) and
    // returns the new id.
    QString create(const QString& backendId, const QString& prompt);
    // Points the session at its project; state "created".
    void attachProject(const QString& id, const QString& projectPath);
    // Marks the session as used now; without a project its state becomes "waiting".
    void touch(const QString& id);
    // Keeps a one-line preview of the agent's last reply (at most 200 UTF-16 code units).
    void noteReply(const QString& id, const QString& reply);
    // Deletes the session's folder and entry; returns the folder's real path when it existed.
    std::optional<QString> remove(const QString& id);
    // Deletes the session's folder only.
    void releaseDir(const QString& id);

    // Whether `id` has the form the store makes.
    [[nodiscard]] static bool isSessionId(const QString& id);
    // The note kept of a reply: its words without Markdown marks and code blocks
    // (markdownPlainLine), white space collapsed, cut to 199 units and "…" when longer than 200;
    // nothing when no words are left.
    [[nodiscard]] static std::optional<QString> replyNote(const QString& reply);

private:
    [[nodiscard]] std::vector<HomeSessionEntry>
    baseFor(const RegistryFile::Contents& contents) const;
    // Applies `edit` to the registry's entries; writes when it returns true.
    void change(const std::function<bool(std::vector<HomeSessionEntry>&)>& edit);
    [[nodiscard]] QString unusedId(const std::vector<HomeSessionEntry>& entries) const;
    void takeOverDraft(const QString& id) const;
    // The folder of a session that may be deleted: the id has the store's form and the folder
    // lies directly in the sessions folder.
    [[nodiscard]] std::optional<QString> deletableFolderOf(const QString& id) const;

    QString m_root;
    RegistryFile m_file;
    std::vector<HomeSessionEntry> m_entries;
};

} // namespace quorl
