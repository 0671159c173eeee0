#pragma once

// The project's ".quorl/sync.json": which cloud revision the folder holds and a hash of its
// content, as the cloud sync service last left them. A bad file reads as if the project had never
// been synchronised, so sync problems stay invisible to the user.

#include "async/lifetime.h"
#include "async/task.h"
#include "base/result.h"

#include <QString>

#include <optional>

namespace quorl {

class EditorFileSystem;

// The cloud sync facts of a project; the empty record stands for a project never synchronised.
struct SyncCacheData {
    std::optional<QString> lastSyncedRevisionId;
    std::optional<QString> revisionLabel;
    std::optional<QString> contentHash;

    [[nodiscard]] bool isEmpty() const
    {
        return !lastSyncedRevisionId && !revisionLabel && !contentHash;
    }

    friend bool operator==(const SyncCacheData&, const SyncCacheData&) = default;
};

class ProjectSyncCache {
public:
    explicit ProjectSyncCache(EditorFileSystem& fileSystem);

    // The record of the project; the empty one when the file is missing or not usable.
    [[nodiscard]] Task<SyncCacheData> read(QString projectRoot);
    // Writes the record (keys only for the fields present); file errors reach the caller.
    [[nodiscard]] Task<Result<void>> write(QString projectRoot, SyncCacheData data);

    // root + "/.quorl/sync.json"
    [[nodiscard]] static QString filePath(const QString& projectRoot);

private:
    EditorFileSystem& m_fileSystem;
    // A read still waiting on the file worker when its owner (and the file system it was given)
    // has gone ends there.
    LifetimeToken m_lifetime;
};

} // namespace quorl
