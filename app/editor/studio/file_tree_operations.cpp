/*
 * Carries out the file tree's renames and deletes and words the question asked before a delete. A
 * rename checks the name, resolves the path inside the root, refuses a taken target and then
 * moves; the caller passes the old and new paths on to followRenameInManifest() as a separate
 * step, so a failed manifest write leaves the rename in place. The functions share no state, and
 * failures come back as results for the tree to show.
 */
#include "file_tree_operations.h"

#include "editor_core/editor_file_system.h"
#include "editor_core/project_service.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "project/project_files.h"
#include "project/project_manifest.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace quorl {

namespace {

Result<void> checkNewName(const QString& name)
{
    const bool control = std::any_of(name.begin(), name.end(), [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7f;
    });
    // Trimming serves the test for a blank name alone; spaces around an accepted name are kept.
    if (name.trimmed().isEmpty() || name.contains(u'/') || name.contains(u'\\') || control ||
        name == u"." || name == u"..") {
        return fail(QStringLiteral("tree.bad_name"),
                    QStringLiteral("A name must be one name without “/”, “\\” or control "
                                   "characters, other than “.” and “..”."));
    }
    return {};
}

bool isSameOrInside(const QString& path, const QString& folder)
{
    // The added slash keeps siblings with a common beginning apart: "/p/ab" starts with "/p/a" but
    // does not lie inside it.
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

Task<Result<QString>> renameTreeEntry(EditorFileSystem& fileSystem, QString root, QString path,
                                      QString newName)
{
    // The name is checked before the file system is asked for anything, so a bad one has no effect
    // on disk.
    if (Result<void> valid = checkNewName(newName); !valid)
        co_return tl::unexpected(valid.error());
    auto resolving = fileSystem.resolveInside(root, path);
    Result<QString> from = co_await std::move(resolving);
    if (!from)
        co_return tl::unexpected(from.error());
    // The new path is built on the resolved path's folder: "/p/a/x.json" renamed to "y.json" gives
    // "/p/a/y.json".
    const QString to = QFileInfo(*from).path() + QLatin1Char('/') + newName;
    // An unchanged name succeeds here; further down, exists() would find the entry itself and
    // report the name as taken.
    if (to == *from)
        co_return to;
    auto checking = fileSystem.exists(to);
    const bool taken = co_await std::move(checking);
    if (taken) {
        co_return fail(QStringLiteral("tree.name_taken"),
                       QStringLiteral("“%1” already exists in this folder.").arg(newName));
    }
    auto moving = fileSystem.move(root, *from, to);
    Result<void> moved = co_await std::move(moving);
    if (!moved)
        co_return tl::unexpected(moved.error());
    co_return to;
}

Task<Result<void>> followRenameInManifest(ProjectService& project, QString root, QString from,
                                          QString to)
{
    const ProjectService::ManifestRef manifest = project.manifest().value();
    if (!manifest)
        co_return Result<void>{};
    const QDir folder(root);
    // The manifest is matched by paths relative to the root: with root "/p", the file
    // "/p/pages/a.quorl" is looked up as "pages/a.quorl".
    std::optional<ProjectManifest> moved =
        manifestAfterMove(*manifest, folder.relativeFilePath(from), folder.relativeFilePath(to));
    if (!moved)
        co_return Result<void>{};
    auto saving = project.save(std::move(*moved));
    Result<void> saved = co_await std::move(saving);
    co_return saved;
}

Task<Result<void>> deleteTreeEntry(EditorFileSystem& fileSystem, QString root, QString path)
{
    auto resolving = fileSystem.resolveInside(root, path);
    Result<QString> target = co_await std::move(resolving);
    if (!target)
        co_return tl::unexpected(target.error());
    // The root goes through the same resolving as the target, so that both sides of the comparison
    // have the same form. If the root cannot be resolved, the delete is refused as well.
    auto resolvingRoot = fileSystem.resolveInside(root, root);
    const Result<QString> resolvedRoot = co_await std::move(resolvingRoot);
    if (!resolvedRoot || *target == *resolvedRoot) {
        co_return fail(QStringLiteral("tree.root"),
                       QStringLiteral("The project folder itself cannot be deleted here."));
    }
    auto deleting = fileSystem.deleteEntry(root, *target);
    Result<void> deleted = co_await std::move(deleting);
    co_return deleted;
}

QString deleteConfirmationText(const QString& path, bool isDir, const QStringList& unsavedFiles,
                               const EditorLocalizations& texts)
{
    const QString name = QFileInfo(path).fileName();
    // The name goes into this sentence before the next one is appended, so a file whose name
    // contains "{files}" is not altered by the later replacement.
    QString text =
        texts.text(isDir ? u"treeDeleteFolder" : u"treeDeleteFile").replace(u"{name}"_qs, name);
    QStringList unsaved;
    for (const QString& file : unsavedFiles) {
        if (isSameOrInside(file, path))
            unsaved << QFileInfo(file).fileName();
    }
    if (unsaved.isEmpty())
        return text;
    // A single file is already named in the question, so its warning needs no list.
    if (!isDir)
        return text + texts.text(u"treeUnsavedFileLost");
    return text +
           texts.text(u"treeUnsavedFilesLost").replace(u"{files}"_qs, unsaved.join(u", "_qs));
}

} // namespace quorl
