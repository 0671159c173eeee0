// The atomic write of files.h: a temporary sibling created exclusively in the target's own
// folder, reached from a resolved starting folder without following any link, then renamed over
// the target. Stale temporaries of the same file are removed first (temporary_files.h).

#include "fs/file_descriptor.h"
#include "fs/files.h"
#include "fs/open_folders.h"
#include "fs/path_guard.h"
#include "fs/system_error.h"
#include "fs/temporary_files.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorl {

namespace {

// Attempts at a free temporary name before giving up; a clash needs 48 random bits to repeat.
constexpr int kTemporaryNameAttempts = 16;

tl::unexpected<Error> writeError(const QString& path, const QString& reason)
{
    return fail(QStringLiteral("fs.write"),
                QStringLiteral("cannot write ") + path + QStringLiteral(": ") + reason);
}

QByteArray encoded(const QString& name)
{
    return QFile::encodeName(name);
}

// The folder `start` (already resolved), then each of `segments` below it, created where missing.
// No segment is followed when it is a link, so the folder reached lies where the segments say.
Result<FileDescriptor> openFolderChain(const QString& start, const QStringList& segments,
                                       const QString& target)
{
    FileDescriptor folder(
        ::open(encoded(start).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (!folder.isOpen())
        return writeError(target, QStringLiteral("cannot open the folder ") + start +
                                      QStringLiteral(": ") + systemErrorText(errno));
    for (const QString& segment : segments) {
        const QByteArray name = encoded(segment);
        int next =
            ::openat(folder.get(), name.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (next < 0 && errno == ENOENT) {
            if (::mkdirat(folder.get(), name.constData(), 0777) != 0 && errno != EEXIST)
                return writeError(target, QStringLiteral("cannot create the folder ") + segment +
                                              QStringLiteral(": ") + systemErrorText(errno));
            next = ::openat(folder.get(), name.constData(),
                            O_PATH | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        }
        if (next < 0) {
            const int error = errno;
            const QString reason = (error == ENOTDIR || error == ELOOP)
                                       ? QStringLiteral("is not a folder")
                                       : systemErrorText(error);
            return writeError(target, segment + QStringLiteral(": ") + reason);
        }
        folder = FileDescriptor(next);
    }
    return folder;
}

Result<void> writeAll(int fd, const QByteArray& bytes, const QString& target)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + written, std::size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return writeError(target, systemErrorText(errno));
        written += n;
    }
    return {};
}

// What stands at `name` in the open folder now, not following a link; nothing when nothing does.
std::optional<struct stat> entryIn(int folder, const QByteArray& name)
{
    struct stat existing {};
    if (::fstatat(folder, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return existing;
}

// Creates the file `name`, which must not exist yet, in the open folder and writes `bytes` into
// it; a file that could not be written whole is removed again. False when something took the name
// first (another writer of the same file).
Result<bool> createInFolder(int folder, const QByteArray& name, const QByteArray& bytes,
                            const QString& target)
{
    FileDescriptor file(::openat(folder, name.constData(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.isOpen() && errno == EEXIST)
        return false;
    if (!file.isOpen())
        return writeError(target, systemErrorText(errno));
    Result<void> written = writeAll(file.get(), bytes, target);
    if (written && !file.close())
        written = writeError(target, systemErrorText(errno));
    if (!written) {
        file.close();
        ::unlinkat(folder, name.constData(), 0);
        return tl::unexpected(written.error());
    }
    return true;
}

// Writes `bytes` as the file `name` of the open folder, where `existing` is what stands there.
Result<void> replaceEntry(int folder, const QByteArray& targetName,
                          const std::optional<struct stat>& existing, const QString& name,
                          const QByteArray& bytes, const QString& target,
                          WriteDurability durability)
{
    std::optional<mode_t> keptMode;
    if (existing) {
        if (S_ISDIR(existing->st_mode))
            return writeError(target, QStringLiteral("a folder is in the way"));
        if (S_ISREG(existing->st_mode))
            keptMode = existing->st_mode & 07777;
    }
    // Before this write adds its own: a writer killed before its rename left its temporary.
    // Rebuildable output is written into a folder its build made new, which holds none; listing
    // the folder for each of its thousands of files would cost time that grows with the square
    // of their number.
    const bool durable = durability == WriteDurability::durable;
    if (durable)
        removeStaleTemporaries(folder, targetName);
    if (!existing && durability == WriteDurability::staged) {
        TRY_ASSIGN(created, createInFolder(folder, targetName, bytes, target));
        if (created)
            return {};
    }

    QByteArray temporaryName;
    FileDescriptor file;
    for (int attempt = 0; attempt < kTemporaryNameAttempts && !file.isOpen(); ++attempt) {
        temporaryName = encoded(temporaryNameFor(name));
        file = FileDescriptor(::openat(folder, temporaryName.constData(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!file.isOpen() && errno != EEXIST)
            return writeError(target, systemErrorText(errno));
    }
    if (!file.isOpen())
        return writeError(target, QStringLiteral("no free name for a temporary file"));

    auto discard = [&](const QString& reason) {
        file.close();
        ::unlinkat(folder, temporaryName.constData(), 0);
        return writeError(target, reason);
    };
    if (Result<void> written = writeAll(file.get(), bytes, target); !written) {
        file.close();
        ::unlinkat(folder, temporaryName.constData(), 0);
        return written;
    }
    if (keptMode && ::fchmod(file.get(), *keptMode) != 0)
        return discard(systemErrorText(errno));
    if (durable && ::fsync(file.get()) != 0)
        return discard(systemErrorText(errno));
    if (!file.close())
        return discard(systemErrorText(errno));
    if (::renameat(folder, temporaryName.constData(), folder, targetName.constData()) !=
        0)
        return discard(systemErrorText(errno));
    if (!durable)
        return {};
    // The rename itself reaches the disk with the folder; a folder that cannot be synced
    // (some file systems refuse) still holds a whole file.
    const FileDescriptor synced(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (synced.isOpen())
        ::fsync(synced.get());
    return {};
}

// Writes `bytes` as the file `name` of the open folder.
Result<void> replaceInFolder(const FileDescriptor& folder, const QString& name,
                             const QByteArray& bytes, const QString& target,
                             WriteDurability durability)
{
    const QByteArray targetName = encoded(name);
    return replaceEntry(folder.get(), targetName, entryIn(folder.get(), targetName), name, bytes,
                        target, durability);
}

// The write of a plain relative path without resolving it first: its folders are reached from
// the resolved root by a walk that follows no link, so the file lands inside the root. False
// (nothing written) when the walk meets anything but folders, or the file's own name is a link:
// the full resolution then follows links as the system does and gives the errors.
Result<bool> writeBelowWithoutLinks(const QString& root, QStringList segments,
                                    const QByteArray& bytes, const QString& shownPath,
                                    WriteDurability durability)
{
    const QString name = segments.takeLast();
    Result<FileDescriptor> opened = openFolderChain(root, segments, shownPath);
    if (!opened)
        return false;
    const QByteArray targetName = encoded(name);
    const std::optional<struct stat> existing = entryIn(opened->get(), targetName);
    if (existing && S_ISLNK(existing->st_mode))
        return false;
    TRY(replaceEntry(opened->get(), targetName, existing, name, bytes, shownPath, durability));
    return true;
}

// The write of a plain relative path through folders kept open: false (nothing written) when the
// walk meets anything but folders or the file's own name is a link, as for the walk above.
Result<bool> writeThroughOpenFolders(OpenFolders& root, QStringList segments,
                                     const QByteArray& bytes, const QString& shownPath,
                                     WriteDurability durability)
{
    const QString name = segments.takeLast();
    const std::optional<OpenFolders::Folder> folder = root.open(segments, true);
    if (!folder)
        return false;
    const QByteArray targetName = encoded(name);
    // A staged file is most often new: created at once, without a look first. The exclusive
    // create never follows a link; whatever stands there takes the look and the replacement.
    if (durability == WriteDurability::staged) {
        TRY_ASSIGN(created, createInFolder(folder->fd(), targetName, bytes, shownPath));
        if (created)
            return true;
    }
    const std::optional<struct stat> existing = entryIn(folder->fd(), targetName);
    if (existing && S_ISLNK(existing->st_mode))
        return false;
    TRY(replaceEntry(folder->fd(), targetName, existing, name, bytes, shownPath, durability));
    return true;
}

// The largest span one kernel copy is asked for.
constexpr qint64 kCopySpan = qint64(1) << 30;

// Copies the open regular file `source` of `size` bytes into the new file `name` of the open
// folder in the kernel; false, with nothing left behind, when it cannot be done so (the name is
// taken, the file systems cannot copy between them, the file grew past `maxBytes`): the copy then
// takes the general way.
bool copyIntoNewFile(int source, qint64 maxBytes, int folder, const QByteArray& name)
{
    FileDescriptor file(::openat(folder, name.constData(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.isOpen())
        return false;
    qint64 total = 0;
    bool whole = false;
    while (total <= maxBytes) {
        const ssize_t n = ::copy_file_range(source, nullptr, file.get(), nullptr,
                                            std::size_t(std::min(maxBytes - total + 1, kCopySpan)),
                                            0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            whole = n == 0;
            break;
        }
        total += n;
    }
    if (whole && file.close())
        return true;
    file.close();
    ::unlinkat(folder, name.constData(), 0);
    return false;
}

// The copy of a plain relative path between folders kept open, where the source is a regular file
// within its limit and the target a staged file not there yet; false when it is not that case.
bool copyStagedThroughOpenFolders(OpenFolders& from, OpenFolders& to, QStringList segments,
                                  qint64 maxBytes)
{
    const QByteArray name = encoded(segments.takeLast());
    const std::optional<OpenFolders::Folder> sourceFolder = from.open(segments, false);
    if (!sourceFolder)
        return false;
    const FileDescriptor source(::openat(sourceFolder->fd(), name.constData(),
                                         O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
    struct stat info {};
    if (!source.isOpen() || ::fstat(source.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size > maxBytes)
        return false;
    const std::optional<OpenFolders::Folder> targetFolder = to.open(segments, true);
    return targetFolder && copyIntoNewFile(source.get(), maxBytes, targetFolder->fd(), name);
}

// Writes the resolved `target`, reaching its folder from `start` (a resolved folder at or above
// it).
Result<void> writeResolved(const QString& start, const QString& target, const QByteArray& bytes,
                           const QString& shownPath,
                           WriteDurability durability = WriteDurability::durable)
{
    const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash <= 0 ? QStringLiteral("/") : target.first(slash);
    const QString name = target.sliced(slash + 1);
    if (name.isEmpty() || !isAtOrBelow(folder, start))
        return writeError(shownPath, QStringLiteral("a folder is in the way"));
    const QStringList segments =
        folder.sliced(start.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    TRY_ASSIGN(opened, openFolderChain(start, segments, shownPath));
    return replaceInFolder(opened, name, bytes, shownPath, durability);
}

} // namespace

Result<void> writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    TRY_ASSIGN(target, resolvePath(path));
    return writeResolved(QStringLiteral("/"), target, bytes, path);
}

Result<void> writeTextFileAtomically(const QString& path, const QString& text)
{
    return writeFileAtomically(path, text.toUtf8());
}

Result<void> writeFileAtomicallyInside(const ResolvedFolder& root, const QString& path,
                                       const QByteArray& bytes, WriteDurability durability)
{
    // The common case, a build writing thousands of files below its output folder, takes the
    // short way: one walk of open folders instead of a resolution that looks up every segment
    // from the file system's root and then the same walk.
    if (const std::optional<QStringList> segments = plainRelativeSegments(path)) {
        TRY_ASSIGN(written, writeBelowWithoutLinks(root.resolved, *segments, bytes, path,
                                                   durability));
        if (written)
            return {};
    }
    TRY_ASSIGN(target, resolveInside(root, path));
    if (target == root.resolved)
        return writeError(path, QStringLiteral("a folder is in the way"));
    return writeResolved(root.resolved, target, bytes, path, durability);
}

Result<void> writeFileAtomicallyInside(const QString& root, const QString& path,
                                       const QByteArray& bytes, WriteDurability durability)
{
    TRY_ASSIGN(folder, resolveFolder(root));
    return writeFileAtomicallyInside(folder, path, bytes, durability);
}

Result<void> createFolderInside(const QString& root, const QString& path)
{
    TRY_ASSIGN(resolvedRoot, resolveFolder(root));
    TRY_ASSIGN(folder, resolveInside(resolvedRoot, path));
    const QStringList segments =
        folder.sliced(resolvedRoot.resolved.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    TRY(openFolderChain(resolvedRoot.resolved, segments, path));
    return {};
}

Result<void> writeTextFileAtomicallyInside(const QString& root, const QString& path,
                                           const QString& text, WriteDurability durability)
{
    return writeFileAtomicallyInside(root, path, text.toUtf8(), durability);
}

Result<void> writeTextFileAtomicallyInside(const ResolvedFolder& root, const QString& path,
                                           const QString& text, WriteDurability durability)
{
    return writeFileAtomicallyInside(root, path, text.toUtf8(), durability);
}

Result<void> writeFileAtomicallyInside(OpenFolders& root, const QString& path,
                                       const QByteArray& bytes, WriteDurability durability)
{
    if (std::optional<QStringList> segments = plainRelativeSegments(path)) {
        TRY_ASSIGN(written, writeThroughOpenFolders(root, std::move(*segments), bytes, path,
                                                    durability));
        if (written)
            return {};
    }
    return writeFileAtomicallyInside(root.root(), path, bytes, durability);
}

Result<void> writeTextFileAtomicallyInside(OpenFolders& root, const QString& path,
                                           const QString& text, WriteDurability durability)
{
    return writeFileAtomicallyInside(root, path, text.toUtf8(), durability);
}

Result<void> copyFileInside(OpenFolders& from, OpenFolders& to, const QString& path,
                            WriteDurability durability, qint64 maxBytes)
{
    if (durability == WriteDurability::staged) {
        if (std::optional<QStringList> segments = plainRelativeSegments(path);
            segments && copyStagedThroughOpenFolders(from, to, std::move(*segments), maxBytes))
            return {};
    }
    TRY_ASSIGN(bytes, readFileBytesInside(from, path, maxBytes));
    return writeFileAtomicallyInside(to, path, bytes, durability);
}

} // namespace quorl
