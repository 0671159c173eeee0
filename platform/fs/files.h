#pragma once

// Reading and writing whole files, with failures as values.
//
// Reads take regular files only (a device, a pipe or a folder is refused before anything is read,
// so a link to /dev/zero cannot read forever) and at most a number of bytes. Text is UTF-8;
// reading text is strict (invalid UTF-8 is an error, not replacement characters), and a leading
// byte-order mark is dropped.
//
// Writes are atomic: the bytes go to a temporary sibling with a name of its own ("<name>.<random>
// .tmp", created exclusively and never through a link), are flushed to disk, and the sibling is
// renamed over the target. So a crash mid-write never leaves a truncated file, two writers of one
// file never see each other's half-written bytes, and a link planted where a temporary file would
// go is never written through. A writer killed before its rename leaves its temporary behind; the
// next write of that file removes those older than a minute (regular files only, never a link).
// The target keeps its permission bits. Missing parent folders are
// created. The target's path is resolved first (path_guard.h); the writes "inside" a folder fail
// with "fs.outside" when it leads out of that folder, and create no folder outside it.
//
// Error kinds: "fs.read", "fs.write", "fs.encoding", "fs.outside", "fs.not_file" (not a regular
// file), "fs.too_large". Thread-safe (no shared state).

#include "base/result.h"
#include "fs/path_guard.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorl {

class OpenFolders;

// What a read takes at most unless the caller says otherwise.
inline constexpr qint64 kDefaultMaxReadBytes = qint64(1) << 30;

[[nodiscard]] Result<QByteArray> readFileBytes(const QString& path,
                                               qint64 maxBytes = kDefaultMaxReadBytes);
[[nodiscard]] Result<QString> readTextFile(const QString& path,
                                           qint64 maxBytes = kDefaultMaxReadBytes);
// The bytes of the file at `path` (absolute or relative to `root`), which must lie inside `root`
// (path_guard.h), with the errors of `resolveInside` and `readFileBytes`.
[[nodiscard]] Result<QByteArray> readFileBytesInside(const ResolvedFolder& root, const QString& path,
                                                     qint64 maxBytes = kDefaultMaxReadBytes);

// How a write reaches the disk. Both replace the file whole, so a reader never sees half of it;
// `durable` also syncs the file and its folder before returning, so that a crash right after keeps
// the new contents. `rebuildable` is for output a build writes again from its sources into a
// folder it made new (a site build's thousands of pages), where a sync per file would cost most of
// the build's time: it neither syncs nor looks for temporaries that killed writers left.
// `staged` is `rebuildable` output written into a staging folder that no reader sees before the
// build moves it into place whole: a file that is not there yet is created exclusively under its
// own name and written, without a temporary and a rename (a removed partial file on failure); one
// that is there is replaced as `rebuildable` replaces it.
enum class WriteDurability { durable, rebuildable, staged };

// Writes a file the user's own settings or the application own: links on its path are followed.
[[nodiscard]] Result<void> writeFileAtomically(const QString& path, const QByteArray& bytes);
[[nodiscard]] Result<void> writeTextFileAtomically(const QString& path, const QString& text);

// Writes a file that must stay inside `root` (a project folder): `path` is absolute or relative to
// `root`.
[[nodiscard]] Result<void>
writeFileAtomicallyInside(const QString& root, const QString& path, const QByteArray& bytes,
                          WriteDurability durability = WriteDurability::durable);
[[nodiscard]] Result<void>
writeTextFileAtomicallyInside(const QString& root, const QString& path, const QString& text,
                              WriteDurability durability = WriteDurability::durable);

// The same against a folder resolved once (path_guard.h), for many writes into one folder.
[[nodiscard]] Result<void>
writeFileAtomicallyInside(const ResolvedFolder& root, const QString& path, const QByteArray& bytes,
                          WriteDurability durability = WriteDurability::durable);
[[nodiscard]] Result<void>
writeTextFileAtomicallyInside(const ResolvedFolder& root, const QString& path, const QString& text,
                              WriteDurability durability = WriteDurability::durable);

// The reads and writes above through the folders a run keeps open (open_folders.h), for thousands
// of files in a few folders: the same results and errors, without walking to the folder again.
[[nodiscard]] Result<QByteArray> readFileBytesInside(OpenFolders& root, const QString& path,
                                                     qint64 maxBytes = kDefaultMaxReadBytes);
[[nodiscard]] Result<void>
writeFileAtomicallyInside(OpenFolders& root, const QString& path, const QByteArray& bytes,
                          WriteDurability durability = WriteDurability::durable);
[[nodiscard]] Result<void>
writeTextFileAtomicallyInside(OpenFolders& root, const QString& path, const QString& text,
                              WriteDurability durability = WriteDurability::durable);
// Copies the file `path` below `from` to the same path below `to`, as reading it and writing its
// bytes would (with their errors); a staged file that is new is copied by the kernel, without
// taking its bytes through memory.
[[nodiscard]] Result<void> copyFileInside(OpenFolders& from, OpenFolders& to, const QString& path,
                                          WriteDurability durability,
                                          qint64 maxBytes = kDefaultMaxReadBytes);

// Creates the folder `path` (absolute or relative to `root`) and its missing ancestors, all inside
// `root`; succeeds when it exists already.
[[nodiscard]] Result<void> createFolderInside(const QString& root, const QString& path);

// Decodes UTF-8 strictly; nothing on invalid input.
[[nodiscard]] std::optional<QString> decodeUtf8Strict(QByteArrayView bytes);

} // namespace quorl
