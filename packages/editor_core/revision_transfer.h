#pragma once

// Moving a cloud revision's files onto this device, and what the sync service reads of a local
// project folder.
//
// A revision is checked before anything is written: at most kMaxRevisionFiles files, each path
// syncable (relative, no "..", no hidden segment) and listed once, each digest 64 lower-case
// hexadecimal digits, no declared size over kMaxSyncFileBytes. Each blob is read from the
// platform, its SHA-256 compared with the manifest's (and its size with a declared one) before
// it is written, and written inside the target folder only (the containment check resolves
// links). A check that fails ends the transfer with a platform format error.
//
// The fetch runs on the engine's thread and writes on the given file workers; the other
// functions block (run them on a worker).

#include "async/task.h"
#include "base/result.h"
#include "platform_client/platform_apis.h"
#include "project/project_remote.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

namespace quorl {

[[nodiscard]] Result<void> checkRevisionManifest(const RevisionManifest& manifest);

// Bytes received so far and the total (the sum of the declared sizes; none when not declared).
using TransferProgress = std::function<void(qint64 received, std::optional<qint64> total)>;

// Writes every file of the revision under `folder`, which exists. Fails at the first blob that
// cannot be read or does not match; what was written stays for the caller to discard.
[[nodiscard]] Task<Result<void>> fetchRevisionInto(std::shared_ptr<BlobsApi> blobs,
                                                   QString projectId, RevisionManifest manifest,
                                                   QString folder, QThreadPool& workers,
                                                   TransferProgress progress);

// ---- Local folders (blocking)

// The content hash of the folder's syncable files and how many there are.
struct LocalSnapshot {
    QString contentHash;
    std::vector<SnapshotFile> entries;
};
[[nodiscard]] Result<LocalSnapshot> snapshotProjectFolder(const QString& root);

// The folder's syncable files with readers that read them when asked.
[[nodiscard]] std::vector<SyncFile> projectSyncFiles(const QString& root);

// Sets (or, with none, removes) the "remote" object of the folder's project.json, keeping every
// other key and the order of the keys; a folder without project.json gets one holding only the
// remote. Written atomically.
[[nodiscard]] Result<void> writeManifestRemote(const QString& root,
                                               const std::optional<ProjectRemote>& remote);

// Copies every file of `from` (a staged revision) over the same path under `root`, each written
// atomically inside `root`.
[[nodiscard]] Result<void> copyStagedFiles(const QString& from, const QString& root,
                                           const RevisionManifest& manifest);

} // namespace quorl
