/*
 * Forwards file operations to m_local, except writes to files named at the start whose links lead
 * out of the root: those go to the link's target. Both write methods meet in write, which picks
 * the route and keeps the last error for each path in m_unwritten until a write of that path
 * succeeds.
 */
#include "edit_file_system.h"

#include "editor_core/path_write_queue.h"

#include "async/file_tasks.h"
#include "async/worker.h"
#include "fs/files.h"
#include "fs/path_guard.h"

#include <QDir>

namespace quorl {

namespace {

// Whether `path` leads out of `root` once its links are followed.
bool leadsOutOf(const QString& root, const QString& path)
{
    // The root is resolved too, since it may be a link itself: with /w/p linking to /data/p,
    // /w/p/a resolves to /data/p/a and counts as inside. If either path can't be resolved the
    // answer is false, and the file takes the ordinary route.
    const Result<QString> target = resolvePath(path);
    const Result<QString> folder = resolvePath(root);
    return target && folder && !isAtOrBelow(*target, *folder);
}

// Writes a named file where its links lead, one write of the target at a time.
Result<void> writeThroughLinks(const QString& path, const QByteArray& bytes)
{
    // Resolved anew on each write, so a link that was pointed elsewhere meanwhile is followed to
    // its present target.
    TRY_ASSIGN(target, resolvePath(path));
    // Held by target rather than by path, so two links to one file take turns; the hold lasts
    // until the function returns.
    PathWriteQueue::Hold hold(target);
    return writeFileAtomically(target, bytes);
}

} // namespace

EditFileSystem::EditFileSystem(const QString& root, const QStringList& named)
{
    // Decided once, here: a file outside this list is written through m_local wherever its links
    // lead.
    for (const QString& path : named) {
        if (leadsOutOf(root, path))
            m_throughLinks.insert(QDir::cleanPath(path));
    }
}

Task<Result<void>> EditFileSystem::write(QString root, QString path, QByteArray bytes)
{
    // Taken before path is moved from below, and cleaned as in the constructor so that both spell
    // a file alike: /p/x/../a becomes /p/a.
    const QString key = QDir::cleanPath(path);
    Result<void> written;
    if (m_throughLinks.contains(key)) {
        auto writing =
            runOnWorker(fileWorker(), [path = std::move(path), bytes = std::move(bytes)] {
                return writeThroughLinks(path, bytes);
            });
        written = co_await std::move(writing);
    } else {
        auto writing = m_local.writeBytes(std::move(root), std::move(path), std::move(bytes));
        written = co_await std::move(writing);
    }
    if (written)
        m_unwritten.erase(key);
    else
        m_unwritten[key] = written.error().message;
    co_return written;
}

Task<Result<void>> EditFileSystem::writeFile(QString root, QString path, QString text)
{
    return write(std::move(root), std::move(path), text.toUtf8());
}

Task<Result<void>> EditFileSystem::writeBytes(QString root, QString path, QByteArray bytes)
{
    return write(std::move(root), std::move(path), std::move(bytes));
}

Task<Result<QString>> EditFileSystem::resolveInside(QString root, QString path)
{
    return m_local.resolveInside(std::move(root), std::move(path));
}

Task<Result<void>> EditFileSystem::createDirectory(QString root, QString path)
{
    return m_local.createDirectory(std::move(root), std::move(path));
}

Task<bool> EditFileSystem::exists(QString path)
{
    return m_local.exists(std::move(path));
}

Task<Result<std::vector<FileEntry>>> EditFileSystem::listDirectory(QString path,
                                                                   FileEntryFilter filter)
{
    return m_local.listDirectory(std::move(path), std::move(filter));
}

Task<Result<QString>> EditFileSystem::readFile(QString path)
{
    return m_local.readFile(std::move(path));
}

Task<Result<QString>> EditFileSystem::readFileUpTo(QString path, qint64 maxBytes)
{
    return m_local.readFileUpTo(std::move(path), maxBytes);
}

Task<Result<QByteArray>> EditFileSystem::readBytes(QString path)
{
    return m_local.readBytes(std::move(path));
}

// Like the other operations that don't pass through write, this leaves m_unwritten alone, so a
// failure is told only to the caller.
Task<Result<void>> EditFileSystem::createFile(QString root, QString path)
{
    return m_local.createFile(std::move(root), std::move(path));
}

Task<Result<void>> EditFileSystem::deleteEntry(QString root, QString path)
{
    return m_local.deleteEntry(std::move(root), std::move(path));
}

Task<Result<void>> EditFileSystem::move(QString root, QString from, QString to)
{
    return m_local.move(std::move(root), std::move(from), std::move(to));
}

Task<Result<void>> EditFileSystem::copy(QString root, QString from, QString to)
{
    return m_local.copy(std::move(root), std::move(from), std::move(to));
}

Task<std::vector<QString>> EditFileSystem::listFilesRecursive(QString path)
{
    return m_local.listFilesRecursive(std::move(path));
}

} // namespace quorl
