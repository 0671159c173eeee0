/*
 * Checks, downloads and copies the files of a revision, and reads a local folder for syncing. A
 * fetch validates the whole manifest first, then takes one file at a time: read the blob, compare
 * size and digest, write it on a worker. The folder functions apply the same path rule as the
 * manifest check, so both sides agree on which files count. Errors return at once, and files
 * written before the error remain.
 */
#include "editor_core/revision_transfer.h"

#include "async/worker.h"
#include "base/value_map.h"
#include "fs/files.h"
#include "fs/path_guard.h"
#include "platform_client/platform_error.h"
#include "project/json_document.h"
#include "project/manifest_file.h"

#include <QFile>
#include <QSet>

namespace quorl {

namespace {

// Upper-case digits are refused because the fetch later compares the digest as exact text.
bool isDigest(const QString& text)
{
    if (text.size() != 64)
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f')))
            return false;
    }
    return true;
}

Error invalid(const QString& message)
{
    return platformFormatError(message);
}

} // namespace

Result<void> checkRevisionManifest(const RevisionManifest& manifest)
{
    if (manifest.files.size() > kMaxRevisionFiles)
        return tl::unexpected<Error>(
            invalid(QStringLiteral("the revision has %1 files, more than the %2 a project may have")
                        .arg(manifest.files.size())
                        .arg(kMaxRevisionFiles)));
    QSet<QString> seen;
    for (const SnapshotFileRef& file : manifest.files) {
        // Runs before the path is used in any other message. The quoted path is cut to 200
        // characters because its length is not otherwise limited here.
        if (!isSyncablePath(file.path))
            return tl::unexpected<Error>(
                invalid(QStringLiteral("the revision names a file outside the project: \"%1\"")
                            .arg(file.path.left(200))));
        if (seen.contains(file.path))
            return tl::unexpected<Error>(
                invalid(QStringLiteral("the revision lists \"%1\" twice").arg(file.path)));
        seen.insert(file.path);
        if (!isDigest(file.sha256))
            return tl::unexpected<Error>(invalid(
                QStringLiteral("the revision gives \"%1\" no SHA-256 digest").arg(file.path)));
        // A file without a declared size passes here; the fetch then limits its read to
        // kMaxSyncFileBytes.
        if (file.size && (*file.size < 0 || *file.size > kMaxSyncFileBytes))
            return tl::unexpected<Error>(invalid(
                QStringLiteral("\"%1\" is larger than the %2 MiB a synced file may have")
                    .arg(file.path)
                    .arg(kMaxSyncFileBytes >> 20)));
    }
    return {};
}

// The parameters are taken by value because the coroutine uses them after suspensions, when the
// caller's own objects may be gone.
Task<Result<void>> fetchRevisionInto(std::shared_ptr<BlobsApi> blobs, QString projectId,
                                     RevisionManifest manifest, QString folder,
                                     QThreadPool& workers, TransferProgress progress)
{
    if (Result<void> checked = checkRevisionManifest(manifest); !checked)
        co_return checked;
    // The folder is resolved once, off the engine's thread, and the result serves every write
    // below.
    auto resolving = runOnWorker(workers, [folder] { return resolveFolder(folder); });
    const Result<ResolvedFolder> target = co_await std::move(resolving);
    if (!target)
        co_return tl::unexpected<Error>(target.error());
    const std::optional<qint64> total = manifest.totalSize();
    qint64 received = 0;
    if (progress)
        progress(0, total);
    for (const SnapshotFileRef& file : manifest.files) {
        // A file declared as 1200 bytes is read with a limit of 1200; one without a size gets the
        // general maximum.
        const qint64 limit = file.size ? std::max<qint64>(*file.size, 0) : kMaxSyncFileBytes;
        auto reading = blobs->read(projectId, file.sha256, limit);
        Result<QByteArray> bytes = co_await std::move(reading);
        if (!bytes)
            co_return tl::unexpected<Error>(bytes.error());
        // The size comparison comes first, so a wrong length is rejected without computing the
        // hash.
        if ((file.size && bytes->size() != *file.size) || sha256Hex(*bytes) != file.sha256)
            co_return tl::unexpected<Error>(invalid(
                QStringLiteral("the bytes of \"%1\" do not match the revision's digest")
                    .arg(file.path)));
        // Counted before the bytes are moved into the write task, after which their size can no
        // longer be relied on.
        received += bytes->size();
        auto writing = runOnWorker(workers, [resolved = *target, path = file.path,
                                             content = std::move(*bytes)] {
            return writeFileAtomicallyInside(resolved, path, content,
                                             WriteDurability::rebuildable);
        });
        // The next blob is requested only after this write ends, so the loop holds the contents of
        // one file at a time. Progress is reported only for files already written.
        if (Result<void> written = co_await std::move(writing); !written)
            co_return written;
        if (progress)
            progress(received, total);
    }
    co_return Result<void>();
}

Result<LocalSnapshot> snapshotProjectFolder(const QString& root)
{
    LocalSnapshot snapshot;
    for (const QString& fullPath : listRegularFilesBelow(root)) {
        const QString relative = relativeSyncPath(root, fullPath);
        if (!isSyncablePath(relative))
            continue;
        Result<SnapshotFile> entry = hashFile(fullPath, relative);
        // One file that cannot be hashed fails the whole snapshot, since a hash over the remaining
        // files would describe a different folder.
        if (!entry)
            return tl::unexpected<Error>(entry.error());
        snapshot.entries.push_back(std::move(*entry));
    }
    // The content hash is taken over the entries in path order, so the order in which the file
    // system lists them does not affect it.
    std::sort(snapshot.entries.begin(), snapshot.entries.end(),
              [](const SnapshotFile& a, const SnapshotFile& b) { return a.path < b.path; });
    snapshot.contentHash = contentHashOf(snapshot.entries);
    return snapshot;
}

std::vector<SyncFile> projectSyncFiles(const QString& root)
{
    // Hands over the lister and a size-limited reader as functions.
    return collectSyncFiles(root, listRegularFilesBelow, [](const QString& path) {
        return readFileBytes(path, kMaxSyncFileBytes);
    });
}

Result<void> writeManifestRemote(const QString& root, const std::optional<ProjectRemote>& remote)
{
    const QString manifestPath = projectManifestPath(root);
    MapRef object = std::make_shared<ValueMap>();
    if (QFile::exists(manifestPath)) {
        // Reads at most 4 MiB (4 shifted left by 20 is 4,194,304 bytes). If reading or decoding
        // fails, the function returns before writing, so an unreadable manifest is not replaced by
        // one holding only the remote.
        TRY_ASSIGN(text, readTextFile(manifestPath, qint64(4) << 20));
        TRY_ASSIGN(decoded, decodeJsonObject(text, kProjectManifestFileName));
        // Edits a copy of the decoded map, which carries the other keys over.
        object = std::make_shared<ValueMap>(*decoded);
    }
    if (remote)
        object->insert(QStringLiteral("remote"), remote->toJson());
    else
        object->remove(QStringLiteral("remote"));
    TRY_ASSIGN(encoded, encodeJsonDocument(Value(object)));
    return writeTextFileAtomicallyInside(root, kProjectManifestFileName.toString(), encoded);
}

Result<void> copyStagedFiles(const QString& from, const QString& root,
                             const RevisionManifest& manifest)
{
    TRY_ASSIGN(target, resolveFolder(root));
    // Follows the manifest, not a listing of the staged folder, so extra files there are not
    // copied. The first failure ends the loop and leaves the earlier copies in place.
    for (const SnapshotFileRef& file : manifest.files) {
        TRY_ASSIGN(bytes, readFileBytes(from + u'/' + file.path, kMaxSyncFileBytes));
        TRY(writeFileAtomicallyInside(target, file.path, bytes));
    }
    return {};
}

} // namespace quorl
