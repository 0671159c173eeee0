#pragma once

// What the file tree does to the files it shows: renaming an entry in place and deleting one, with
// the refusals that keep data safe. A move onto an existing name would replace that file, so a
// taken name is refused; a new name must be one path segment ("/" and control characters are
// refused, and so are "." and ".."). Both operations act only inside the project folder.
//
// Free functions over the editor file system; engine thread (they return tasks).

#include "async/task.h"
#include "base/result.h"

#include <QString>
#include <QStringList>

namespace quorl {

class EditorLocalizations;

class EditorFileSystem;
class ProjectService;

// The new absolute path after renaming `path` (inside `root`) to `newName` in its folder.
// Errors: "tree.bad_name", "tree.name_taken", and the file system's ("fs.outside", ...).
[[nodiscard]] Task<Result<QString>> renameTreeEntry(EditorFileSystem& fileSystem, QString root,
                                                    QString path, QString newName);

// After `from` was renamed to `to` (absolute paths inside `root`), points the project's manifest
// at the new place of every document it named there, so that the project does not lose its entry,
// theme or pages. Does nothing without a manifest or when it names nothing there; fails with the
// manifest write's error.
[[nodiscard]] Task<Result<void>> followRenameInManifest(ProjectService& project, QString root,
                                                        QString from, QString to);

// Deletes the file or folder `path` inside `root` (a folder with everything in it).
[[nodiscard]] Task<Result<void>> deleteTreeEntry(EditorFileSystem& fileSystem, QString root,
                                                 QString path);

// The question the tree asks before deleting: it names the entry and, when any of
// `unsavedFiles` (absolute paths of open files with unsaved changes) is the entry or inside it,
// says that those changes are lost; in the catalogue's language.
[[nodiscard]] QString deleteConfirmationText(const QString& path, bool isDir,
                                             const QStringList& unsavedFiles,
                                             const EditorLocalizations& texts);

} // namespace quorl
