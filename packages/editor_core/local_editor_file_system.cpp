/*
 * Carries out file operations as jobs on the file worker, with the arguments moved into each job
 * because it runs after the call has returned. Changes to single entries go through entryInside,
 * which settles the real path below the root; writes then take a PathWriteQueue hold on that path
 * and replace the file atomically. Folder walks for listing, collecting and copying carry a set of
 * visited folders through their recursion and do not descend into links they meet.
 */
#include "editor_core/local_editor_file_system.h"

#include "editor_core/path_write_queue.h"

#include "async/file_tasks.h"
#include "async/worker.h"
#include "fs/files.h"
#include "fs/path_guard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quorl {

namespace {

// Folders already walked, by (device, inode): a bind mount or a hard-linked folder cannot make a
// walk endless either.
using VisitedFolders = std::set<std::pair<dev_t, ino_t>>;

// True the first time a folder is met. A folder that cannot be examined, for instance because it
// has just vanished, counts as visited, so a walk passes over it.
bool firstVisit(const QString& folder, VisitedFolders& visited)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    return visited.emplace(info.st_dev, info.st_ino).second;
}

// Dot files and system entries are included; "." and ".." must stay out, or a walk would climb to
// the parent folder. Sorting by name makes the order of a walk repeatable.
QFileInfoList entriesOf(const QString& folder)
{
    return QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Builds the tree depth first: a folder's children are complete and sorted before the folder
// itself is judged. The filter is asked about files alone; with one set, a folder stays when
// something below it was kept.
std::vector<FileEntry> listTree(const QString& folder, const FileEntryFilter& filter,
                                VisitedFolders& visited)
{
    std::vector<FileEntry> entries;
    if (!firstVisit(folder, visited))
        return entries;
    for (const QFileInfo& info : entriesOf(folder)) {
        const QString name = info.fileName();
        if (file_listing::isSkippedName(name))
            continue;
        FileEntry entry{name, info.filePath(), info.isDir(), {}, false};
        if (entry.isDir) {
            // A link to a folder could lead back up the tree; its content is not listed.
            if (!info.isSymLink())
                entry.children = listTree(entry.path, filter, visited);
            // Without a filter empty folders are listed. With one, a linked folder is dropped too,
            // since its children were never read.
            if (filter && entry.children.empty())
                continue;
        } else if (filter && !filter(entry)) {
            continue;
        }
        entries.push_back(std::move(entry));
    }
    file_listing::sortEntries(entries);
    return entries;
}

Result<std::vector<FileEntry>> listFolder(const QString& folder, const FileEntryFilter& filter)
{
    // Checked here because listTree answers an empty list for a folder it cannot enter, which
    // would look like a folder without content.
    if (!QFileInfo(folder).isDir())
        return fail(QStringLiteral("fs.read"),
                    QStringLiteral("cannot list ") + folder + QStringLiteral(": no such folder"));
    VisitedFolders visited;
    return listTree(folder, filter, visited);
}

// Appends to the caller's list, so a subfolder's files stand where the subfolder comes in the name
// order. Links to files are left out as well as links to folders, and so is whatever is not a
// regular file, such as a socket.
void collectFiles(const QString& folder, std::vector<QString>& files, VisitedFolders& visited)
{
    if (!firstVisit(folder, visited))
        return;
    for (const QFileInfo& info : entriesOf(folder)) {
        if (info.isSymLink() || file_listing::isSkippedName(info.fileName()))
            continue;
        if (info.isDir())
            collectFiles(info.filePath(), files, visited);
        else if (info.isFile())
            files.push_back(info.filePath());
    }
}

// The errno value comes in as an argument because the string work here could overwrite errno.
Error systemError(const char* what, const QString& path, int error)
{
    return Error(QStringLiteral("fs.write"), QStringLiteral("cannot ") + QLatin1String(what) +
                                                 u' ' + path + QStringLiteral(": ") +
                                                 QString::fromLocal8Bit(std::strerror(error)));
}

// The path inside `root` without resolving its last segment, so that a link there is the link
// itself; its folder must stay inside.
Result<QString> entryInside(const QString& root, const QString& path)
{
    TRY(file_listing::checkNames(path));
    // Cleaning removes "." and ".." before the last segment is split off, so "a/../b" is the entry
    // "b" in the root.
    const QString absolute =
        QDir::cleanPath(QDir::isAbsolutePath(path) ? path : root + u'/' + path);
    const QFileInfo entry(absolute);
    // Only the parent folder is resolved. With the root "/p", "a/link" becomes "/p/a/link"
    // wherever the link points, so deleting or moving it acts on the link.
    TRY_ASSIGN(folder, quorl::resolveInside(root, entry.path()));
    const QString resolved = folder + u'/' + entry.fileName();
    TRY_ASSIGN(rootResolved, resolvePath(root));
    // The root may itself be reached through a link, so both sides are compared in resolved form.
    // The root itself is refused too: an operation here works on an entry in the project, not on
    // the project folder.
    if (resolved == rootResolved || !isAtOrBelow(resolved, rootResolved))
        return fail(QStringLiteral("fs.outside"), path + QStringLiteral(" is outside ") + root);
    return resolved;
}

Result<void> writeBytesInside(const QString& root, const QString& path, const QByteArray& bytes)
{
    TRY(file_listing::checkNames(path));
    TRY_ASSIGN(target, entryInside(root, path));
    // Held on the resolved path, so that two spellings of one file wait for each other. The hold
    // lasts until the function returns and thus covers the whole write.
    PathWriteQueue::Hold hold(target);
    return writeFileAtomicallyInside(root, target, bytes, WriteDurability::durable);
}

// Reads the whole file into memory and writes it like any other text, with the same checks and
// hold. The permission bits are copied after the write, when the target exists.
Result<void> copyFile(const QString& root, const QString& from, const QString& to)
{
    TRY_ASSIGN(bytes, readFileBytes(from));
    TRY(writeBytesInside(root, to, bytes));
    QFile::setPermissions(to, QFile::permissions(from));
    return {};
}

// The target folder is made before its content, since each file needs its parent. The first
// failure ends the copy and what was copied until then stays. Links inside the folder are not
// copied.
Result<void> copyFolder(const QString& root, const QString& from, const QString& to,
                        VisitedFolders& visited)
{
    if (!firstVisit(from, visited))
        return {};
    TRY(createFolderInside(root, to));
    for (const QFileInfo& info : entriesOf(from)) {
        if (info.isSymLink())
            continue;
        const QString target = to + u'/' + info.fileName();
        if (info.isDir()) {
            TRY(copyFolder(root, info.filePath(), target, visited));
        } else if (info.isFile()) {
            TRY(copyFile(root, info.filePath(), target));
        }
    }
    return {};
}

} // namespace

Task<Result<QString>> LocalEditorFileSystem::resolveInside(QString root, QString path)
{
    return runOnWorker(fileWorker(), [root = std::move(root), path = std::move(path)] {
        // The qualifier is needed: the bare name would find this class's member of the same name
        // instead of the free function.
        return quorl::resolveInside(root, path);
    });
}

Task<Result<void>> LocalEditorFileSystem::createDirectory(QString root, QString path)
{
    return runOnWorker(fileWorker(), [root = std::move(root), path = std::move(path)] {
        return createFolderInside(root, path);
    });
}

Task<bool> LocalEditorFileSystem::exists(QString path)
{
    return runOnWorker(fileWorker(), [path = std::move(path)] {
        const QFileInfo info(path);
        // QFileInfo::exists follows links and is false for a link whose target is gone; the second
        // test makes such a link count as an entry.
        return info.exists() || info.isSymLink();
    });
}

Task<Result<std::vector<FileEntry>>> LocalEditorFileSystem::listDirectory(QString path,
                                                                          FileEntryFilter filter)
{
    return runOnWorker(fileWorker(), [path = std::move(path), filter = std::move(filter)] {
        return listFolder(path, filter);
    });
}

Task<Result<QString>> LocalEditorFileSystem::readFile(QString path)
{
    return readTextFileAsync(std::move(path));
}

Task<Result<QString>> LocalEditorFileSystem::readFileUpTo(QString path, qint64 maxBytes)
{
    return runOnWorker(fileWorker(), [path = std::move(path), maxBytes]() -> Result<QString> {
        TRY_ASSIGN(bytes, readFileBytes(path, maxBytes));
        std::optional<QString> text = decodeUtf8Strict(bytes);
        if (!text)
            return fail(QStringLiteral("fs.encoding"),
                        path + QStringLiteral(" is not valid UTF-8 text"));
        // Bytes that begin with a UTF-8 byte order mark give a text that begins with U+FEFF, so
        // that writing the text back produces the mark again.
        if (bytes.startsWith("\xEF\xBB\xBF"))
            text->prepend(QChar(0xFEFF));
        return std::move(*text);
    });
}

Task<Result<void>> LocalEditorFileSystem::writeFile(QString root, QString path, QString text)
{
    return runOnWorker(fileWorker(),
                       [root = std::move(root), path = std::move(path), text = std::move(text)] {
                           return writeBytesInside(root, path, text.toUtf8());
                       });
}

Task<Result<QByteArray>> LocalEditorFileSystem::readBytes(QString path)
{
    return readFileBytesAsync(std::move(path));
}

Task<Result<void>> LocalEditorFileSystem::writeBytes(QString root, QString path, QByteArray bytes)
{
    return runOnWorker(fileWorker(),
                       [root = std::move(root), path = std::move(path), bytes = std::move(bytes)] {
                           return writeBytesInside(root, path, bytes);
                       });
}

Task<Result<void>> LocalEditorFileSystem::createFile(QString root, QString path)
{
    return runOnWorker(
        fileWorker(), [root = std::move(root), path = std::move(path)]() -> Result<void> {
            TRY_ASSIGN(target, entryInside(root, path));
            const QFileInfo existing(target);
            // isDir follows links, so a link to a folder is refused like a folder.
            if (existing.isDir())
                return fail(QStringLiteral("fs.write"), target + QStringLiteral(" is a folder"));
            // An existing file counts as success and keeps its content; going on would replace it
            // with an empty one. A link without a target is left alone too.
            if (existing.exists() || existing.isSymLink())
                return {};
            return writeBytesInside(root, target, QByteArray());
        });
}

Task<Result<void>> LocalEditorFileSystem::deleteEntry(QString root, QString path)
{
    return runOnWorker(
        fileWorker(), [root = std::move(root), path = std::move(path)]() -> Result<void> {
            TRY_ASSIGN(target, entryInside(root, path));
            const QFileInfo entry(target);
            // Links must be handled first: isDir is true for a link to a folder, and the recursive
            // removal below is meant for real folders. A link without a target does not "exist",
            // hence the separate test.
            if (entry.isSymLink() || (entry.exists() && !entry.isDir())) {
                // ENOENT means the entry went away in the meantime, which is the result that was
                // wanted.
                if (::unlink(QFile::encodeName(target).constData()) != 0 && errno != ENOENT)
                    return tl::unexpected(systemError("delete", target, errno));
                return {};
            }
            if (entry.isDir() && !QDir(target).removeRecursively())
                return fail(QStringLiteral("fs.write"),
                            QStringLiteral("cannot delete everything in ") + target);
            // An entry that was not there to begin with also ends here as a success, so a delete
            // can be repeated.
            return {};
        });
}

Task<Result<void>> LocalEditorFileSystem::move(QString root, QString from, QString to)
{
    return runOnWorker(
        fileWorker(),
        [root = std::move(root), from = std::move(from), to = std::move(to)]() -> Result<void> {
            TRY_ASSIGN(source, entryInside(root, from));
            TRY_ASSIGN(target, entryInside(root, to));
            // Keeps the rename from falling into the middle of a write to the same target.
            PathWriteQueue::Hold hold(target);
            // rename moves a link itself and replaces an existing file at the target. It cannot
            // cross file systems; that failure comes back with the system's text.
            if (::rename(QFile::encodeName(source).constData(),
                         QFile::encodeName(target).constData()) != 0)
                return tl::unexpected(systemError("move", source, errno));
            return {};
        });
}

Task<Result<void>> LocalEditorFileSystem::copy(QString root, QString from, QString to)
{
    return runOnWorker(
        fileWorker(),
        [root = std::move(root), from = std::move(from), to = std::move(to)]() -> Result<void> {
            // The source is resolved in full, unlike the target: copying a link copies what it
            // points to, as long as that lies inside the root.
            TRY_ASSIGN(source, quorl::resolveInside(root, from));
            TRY_ASSIGN(target, entryInside(root, to));
            if (QFileInfo(source).isDir()) {
                // A copy of "/p/a" to "/p/a/b" would create "b", find it among the entries of "a"
                // and copy it into itself again and again.
                if (isAtOrBelow(target, source))
                    return fail(QStringLiteral("fs.write"), QStringLiteral("cannot copy ") +
                                                                source +
                                                                QStringLiteral(" into itself"));
                VisitedFolders visited;
                return copyFolder(root, source, target, visited);
            }
            return copyFile(root, source, target);
        });
}

Task<std::vector<QString>> LocalEditorFileSystem::listFilesRecursive(QString path)
{
    return runOnWorker(fileWorker(), [path = std::move(path)] {
        std::vector<QString> files;
        // The result has no room for an error, so a path that is no folder gives an empty list.
        if (!QFileInfo(path).isDir())
            return files;
        VisitedFolders visited;
        collectFiles(path, files, visited);
        return files;
    });
}

} // namespace quorl
