#pragma once

// The content revisions an app has downloaded for one project, kept below the application support
// directory in "apps/<projectId>": one folder per revision under "revisions/", staging folders
// ("revisions/.<id>.part") while a revision is written, and "state.json", which names the current
// revision, the previous one (kept for rollback), the rejected ids and the starts that never
// reached their first frame.
//
// Every engine of the app (one per editor window) and every process opens the same store, so each
// change of the state is a read, a change and a save under an exclusive flock on "state.lock" in
// the store root; the save replaces "state.json" whole through the atomic write. Reads of the state
// are cached by the file's modification time and size.
//
// Revision and project ids name folders, so they must match ^[A-Za-z0-9._-]{1,128}$ and not begin
// with "."; a manifest path must be relative, hold no "\" and stay inside its revision folder
// (path_guard.h), else the access fails with "leaves the revision directory" (kind "argument",
// data "path"); a file is written only under its plain name (no empty, "." or ".." part, no "/"
// at the end). The store never interprets file contents.
//
// A link at the store's root, "revisions", "state.json" or "state.lock" makes the store damaged:
// it reads as empty and every write and read fails with "content.damaged", so nothing is written
// or deleted where the link leads; the app then runs on its shipped content.
//
// Used from one engine's thread; the file work is synchronous and small (the state file) or
// bounded by the revision's size.

#include "shell/content_time.h"

#include "base/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorl {

struct RevisionRef {
    QString revisionId;
    std::int64_t revision = 0;
    // Sorted, without repeats.
    QStringList slices;
    std::optional<ContentTime> downloadedAt;

    friend bool operator==(const RevisionRef&, const RevisionRef&) = default;
};

struct RevisionStoreState {
    std::optional<RevisionRef> current;
    std::optional<RevisionRef> previous;
    // Sorted, without repeats.
    QStringList rejected;
    std::int64_t startsWithoutSuccess = 0;

    // The state file's text: no white space, keys in the format's order.
    [[nodiscard]] QByteArray toJsonText() const;
    // What a state file holds; anything unreadable reads as the empty state.
    [[nodiscard]] static RevisionStoreState fromJsonText(const QByteArray& text);

    friend bool operator==(const RevisionStoreState&, const RevisionStoreState&) = default;
};

class RevisionStore;

// A revision being written: created by RevisionStore::begin or extend, ended by commit (which
// makes it current) or abandon (which deletes it).
class RevisionStaging {
public:
    [[nodiscard]] const QString& revisionId() const { return m_revisionId; }
    [[nodiscard]] const QString& folder() const { return m_folder; }

    [[nodiscard]] Result<void> write(const QString& path, const QByteArray& bytes);
    // Copies a file the store already holds at `path` with this blob hash (from the base, the
    // current or the previous revision) into the staging folder; false when none matches.
    [[nodiscard]] Result<bool> held(const QString& path, const QByteArray& blobSha256);
    [[nodiscard]] Result<void> writeManifest(const QByteArray& text);
    [[nodiscard]] Result<RevisionRef> commit(std::int64_t revision, const QStringList& slices);
    void abandon();

private:
    friend class RevisionStore;
    RevisionStaging(RevisionStore& store, QString revisionId, QString folder, QString base)
        : m_store(&store)
        , m_revisionId(std::move(revisionId))
        , m_folder(std::move(folder))
        , m_base(std::move(base))
    {}

    RevisionStore* m_store;
    QString m_revisionId;
    QString m_folder;
    QString m_base;
};

class RevisionStore {
public:
    struct Options {
        // Wall-clock time, for commit times and the freshness of re-issued revisions.
        std::function<ContentTime()> now;
    };

    // Fails with "content.id" when the project id cannot name a folder.
    [[nodiscard]] static Result<RevisionStore>
    open(const QString& projectId, const QString& supportDirectory, Options options = {});
    [[nodiscard]] static bool isValidId(QStringView id);

    [[nodiscard]] const QString& projectId() const { return m_projectId; }
    [[nodiscard]] const QString& root() const { return m_root; }
    [[nodiscard]] QString revisionDir(const QString& revisionId) const;

    // The state from the state file; the empty state when it is missing or unreadable.
    [[nodiscard]] RevisionStoreState load() const;
    // The link that damages the store, if one does.
    [[nodiscard]] std::optional<QString> damage() const;

    [[nodiscard]] Result<RevisionStaging> begin(const QString& revisionId);
    [[nodiscard]] Result<RevisionStaging> extend(const QString& revisionId);

    // Whether a verified manifest may be installed: never a rejected id; a higher revision number
    // (or any, without a current revision); an equal or lower one only when issued less than 30
    // minutes from now.
    [[nodiscard]] bool accepts(ContentTime issuedAt, std::int64_t revision,
                               const QString& revisionId) const;

    // The current revision's manifest object (".manifest.json"), or nothing.
    [[nodiscard]] std::optional<Value> manifest() const;
    // The current revision's file at a manifest path, or nothing when it does not exist; a path
    // that leaves the folder is an error.
    [[nodiscard]] Result<std::optional<QByteArray>> read(const QString& path) const;

    [[nodiscard]] Result<void> noteStart();
    [[nodiscard]] Result<void> noteHealthy();
    // After two or more starts without a first frame, the previous revision becomes current and
    // the failed one is rejected for good; true when it rolled back.
    [[nodiscard]] Result<bool> rollBackIfUnhealthy();
    // The current revision cannot be opened by this build: everything is forgotten.
    [[nodiscard]] Result<void> discardForeign();
    // Safe mode: current and previous are rejected, the app runs on its shipped content.
    [[nodiscard]] Result<void> escapeToSeed();

    // The most bytes a stored file, a manifest or the state file may have when read back.
    static constexpr qint64 kMaxStoredFileBytes = qint64(256) << 20;

private:
    friend class RevisionStaging;
    RevisionStore(QString projectId, QString root, Options options);

    [[nodiscard]] ContentTime now() const;
    // Fails with "content.damaged" when damage() names a link.
    [[nodiscard]] Result<void> refuseDamage() const;
    [[nodiscard]] QString revisionsFolder() const;
    [[nodiscard]] QString statePath() const;
    // Runs `change` on the freshly read state under the store's lock and saves what it leaves.
    [[nodiscard]] Result<RevisionStoreState>
    update(const std::function<void(RevisionStoreState&)>& change);
    void prune(const QStringList& keep) const;
    [[nodiscard]] Result<RevisionStaging> stage(const QString& revisionId, bool fromInstalled);

    QString m_projectId;
    QString m_root;
    Options m_options;
    struct StateStamp {
        std::uint64_t inode = 0;
        std::int64_t modifiedNanos = 0;
        std::int64_t size = 0;
        friend bool operator==(const StateStamp&, const StateStamp&) = default;
    };
    // The last state read, by the state file's identity, modification time and size.
    mutable std::optional<std::pair<StateStamp, RevisionStoreState>> m_cache;
};

// The resolved path of a manifest path inside a revision folder, or "leaves the revision
// directory".
[[nodiscard]] Result<QString> revisionFilePath(const QString& folder, const QString& path);

} // namespace quorl
