#pragma once

// The editor's file access: every part of the editor that reads or writes project and state files
// goes through one EditorFileSystem, so tests can hand it an in-memory one.
//
// Text is UTF-8; reading is strict (invalid UTF-8 fails with "fs.encoding"). Writes replace the
// whole file atomically (a temporary sibling renamed over the target, which a folder watch sees as
// the target appearing) after creating missing parent folders.
//
// The editor writes only into a project: writes, new files and folders, deletions, moves and
// copies name the project folder they belong to, and a path that leads out of it once links are
// resolved fails with "fs.outside" (a cloned project may carry links). Reads of project files ask
// resolveInside first. Names with control characters are refused ("fs.name"). Listings and copies
// never follow links, so a link cycle cannot make them endless. Errors: "fs.read", "fs.write",
// "fs.encoding", "fs.outside", "fs.too_large", "fs.name", "fs.unsupported".
//
// Asynchronous: each operation is a task that the caller awaits on its engine's thread. Arguments
// are taken by value, so a task never refers to a caller's temporary.

#include "async/task.h"
#include "base/result.h"
#include "editor_core/file_entry.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace quorl {

// Decides which files a listing keeps; folders are kept when they keep any file. It decides from
// the entry alone: a file system may call it on a worker thread.
using FileEntryFilter = std::function<bool(const FileEntry& file)>;

class EditorFileSystem {
public:
    virtual ~EditorFileSystem();

    // The resolved form of `path` (absolute, or relative to `root`) when it stays inside the
    // folder `root`; "fs.outside" when it leads out.
    [[nodiscard]] virtual Task<Result<QString>> resolveInside(QString root, QString path) = 0;

    // Creates the folder `path` inside `root` and any missing ancestors; succeeds when the folder
    // already exists.
    [[nodiscard]] virtual Task<Result<void>> createDirectory(QString root, QString path) = 0;

    // True when any entry (file, folder or link, even a broken one) is at the path.
    [[nodiscard]] virtual Task<bool> exists(QString path) = 0;

    // The file-tree nodes of a folder's entries, folders listed with their children. Entries
    // named ".git", ".quorl", ".idea", ".vscode" or ".DS_Store" are skipped; with a filter, files
    // it rejects and folders left without files are skipped too. Folders come before files, each
    // group in name order. Every node is collapsed. Links to folders are listed without their
    // content.
    [[nodiscard]] virtual Task<Result<std::vector<FileEntry>>>
    listDirectory(QString path, FileEntryFilter filter) = 0;

    [[nodiscard]] virtual Task<Result<QString>> readFile(QString path) = 0;
    // As readFile, refusing a file of more than `maxBytes` with "fs.too_large" before reading it,
    // and keeping a leading byte-order mark as the character U+FEFF, so that an editor can write
    // the file back byte for byte.
    [[nodiscard]] virtual Task<Result<QString>> readFileUpTo(QString path, qint64 maxBytes) = 0;

    // Writes the file `path` inside `root`.
    [[nodiscard]] virtual Task<Result<void>> writeFile(QString root, QString path,
                                                       QString text) = 0;

    // ---- Further operations; a file system that does not offer one fails with "fs.unsupported".

    [[nodiscard]] virtual Task<Result<QByteArray>> readBytes(QString path);
    [[nodiscard]] virtual Task<Result<void>> writeBytes(QString root, QString path,
                                                        QByteArray bytes);
    // Creates an empty file (and missing folders); an existing file is left as it is.
    [[nodiscard]] virtual Task<Result<void>> createFile(QString root, QString path);
    // Deletes a file, or a folder with everything in it; a link is deleted itself, never what it
    // points at. Nothing at the path is no error.
    [[nodiscard]] virtual Task<Result<void>> deleteEntry(QString root, QString path);
    // Moves a file or folder to `to`, replacing a file there.
    [[nodiscard]] virtual Task<Result<void>> move(QString root, QString from, QString to);
    // Copies a file (replacing the target) or a folder with everything in it, hidden names
    // included; links inside a copied folder are left out.
    [[nodiscard]] virtual Task<Result<void>> copy(QString root, QString from, QString to);
    // The paths of every file below the folder, depth first in name order, without hidden names
    // and links; a folder that cannot be read is left out alone. A missing folder gives none.
    [[nodiscard]] virtual Task<std::vector<QString>> listFilesRecursive(QString path);
};

// Listing rules shared by the implementations.
namespace file_listing {

// Names the file tree never shows.
[[nodiscard]] bool isSkippedName(QStringView name);

// Folders first, then files, each group in name order (UTF-16 code units).
void sortEntries(std::vector<FileEntry>& entries);

// Whether the name ends with one of the comma-separated endings (trimmed, empty ones ignored),
// compared case-sensitively: ".quorl,.json" keeps "home.quorl", not "HOME.QUORL".
[[nodiscard]] bool matchesEndings(QStringView name, QStringView endings);
// A filter over matchesEndings.
[[nodiscard]] FileEntryFilter endingsFilter(const QString& endings);

// "fs.name" when a segment of the path holds a control character (U+0000-U+001F, U+007F).
[[nodiscard]] Result<void> checkNames(const QString& path);

} // namespace file_listing

} // namespace quorl
