#pragma once

// Which files of a project take part in cloud sync, their manifest entries (path, SHA-256 digest,
// size) and the content hash of a project: the one digest of all its entries that tells whether
// the folder changed since its last sync.
//
// A syncable path is relative, "/"-separated, without empty, "." or ".." segments and without
// hidden segments (a leading "."), except ".well-known"; so ".quorl", ".git" and dot files stay
// local at any depth. Files are read only when their entry is computed, one at a time.
//
// Free functions without state; any thread. The readers block: callers run them on a worker.

#include "base/result.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace quorl {

// One project file that takes part in sync.
struct SyncFile {
    // Relative to the project root, "/"-separated.
    QString path;
    // Reads the file's bytes when called, not before; may be called more than once.
    std::function<Result<QByteArray>()> read;
};

// One manifest entry.
struct SnapshotFile {
    QString path;
    // 64 lower-case hexadecimal digits.
    QString sha256;
    std::int64_t size = 0;

    friend bool operator==(const SnapshotFile&, const SnapshotFile&) = default;
};

[[nodiscard]] bool isSyncablePath(const QString& path);

// The path relative to the root with "/" separators; the path unchanged when it does not lie
// below the root (which isSyncablePath then refuses, being absolute).
[[nodiscard]] QString relativeSyncPath(const QString& root, const QString& path);

using ListFiles = std::function<std::vector<QString>(const QString& folder)>;
using ReadBytes = std::function<Result<QByteArray>(const QString& path)>;

// The syncable files under the root, sorted by relative path in code-unit order.
[[nodiscard]] std::vector<SyncFile> collectSyncFiles(const QString& root, const ListFiles& listFiles,
                                                     const ReadBytes& readBytes);

// Every regular file below the folder (full paths), not entering or listing symbolic links: a
// link in a project never brings a file from elsewhere into its cloud copy.
[[nodiscard]] std::vector<QString> listRegularFilesBelow(const QString& folder);

// The entries of the files in their order; the first file that cannot be read fails the whole.
[[nodiscard]] Result<std::vector<SnapshotFile>> manifestEntries(const std::vector<SyncFile>& files);

// SHA-256 over the sorted lines "path:digest" joined by line feeds, in lower-case hexadecimal.
[[nodiscard]] QString contentHashOf(const std::vector<SnapshotFile>& entries);

// The SHA-256 digest of the bytes in lower-case hexadecimal.
[[nodiscard]] QString sha256Hex(QByteArrayView bytes);

// Reads and hashes a file in pieces, never holding more than one piece of it: its digest and
// size, or the read error ("fs.read").
[[nodiscard]] Result<SnapshotFile> hashFile(const QString& fullPath, const QString& relativePath);

} // namespace quorl
