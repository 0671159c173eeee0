#include "fs/files.h"

#include "fs/file_descriptor.h"
#include "fs/open_folders.h"
#include "fs/path_guard.h"
#include "fs/system_error.h"

#include <QFile>
#include <QStringList>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorl {

namespace {

// A size for people: bytes below one mebibyte, else mebibytes with one decimal where needed.
QString sizeInWords(qint64 bytes)
{
    constexpr qint64 kMiB = qint64(1) << 20;
    if (bytes < kMiB)
        return QString::number(bytes) + QStringLiteral(" bytes");
    if (bytes % kMiB == 0)
        return QString::number(bytes / kMiB) + QStringLiteral(" MiB");
    return QString::number(double(bytes) / double(kMiB), 'f', 1) + QStringLiteral(" MiB");
}

tl::unexpected<Error> tooLarge(const QString& path, qint64 size, qint64 maxBytes)
{
    return fail(QStringLiteral("fs.too_large"), QStringLiteral("cannot read ") + path +
                                                    QStringLiteral(": it is ") + sizeInWords(size) +
                                                    QStringLiteral(", more than the limit of ") +
                                                    sizeInWords(maxBytes));
}

// Opening flags of a file to read. Not blocking: opening a pipe must not wait for a writer
// before it can be refused.
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// The file of a plain relative path below the resolved folder `root`, opened by a walk that
// follows no link; nothing when the walk meets a link or anything else it cannot open (the full
// resolution then decides, and names the error).
std::optional<FileDescriptor> openBelowWithoutLinks(const QString& root, const QString& path)
{
    std::optional<QStringList> segments = plainRelativeSegments(path);
    if (!segments)
        return std::nullopt;
    const QString name = segments->takeLast();
    FileDescriptor folder(
        ::open(QFile::encodeName(root).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    for (const QString& segment : *segments) {
        if (!folder.isOpen())
            return std::nullopt;
        folder = FileDescriptor(::openat(folder.get(), QFile::encodeName(segment).constData(),
                                         O_PATH | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    }
    if (!folder.isOpen())
        return std::nullopt;
    FileDescriptor file(
        ::openat(folder.get(), QFile::encodeName(name).constData(), kReadFlags | O_NOFOLLOW));
    if (!file.isOpen())
        return std::nullopt;
    return file;
}

// Reads the open file, which `path` names in messages.
Result<QByteArray> readOpenFile(const FileDescriptor& file, const QString& path, qint64 maxBytes)
{
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return fail(QStringLiteral("fs.read"), QStringLiteral("cannot read ") + path +
                                                   QStringLiteral(": ") + systemErrorText(errno));
    if (S_ISDIR(info.st_mode))
        return fail(QStringLiteral("fs.not_file"),
                    QStringLiteral("cannot read ") + path + QStringLiteral(": it is a folder"));
    if (!S_ISREG(info.st_mode))
        return fail(QStringLiteral("fs.not_file"),
                    QStringLiteral("cannot read ") + path +
                        QStringLiteral(": it is not a regular file (a device, pipe or socket)"));
    if (info.st_size > maxBytes)
        return tooLarge(path, info.st_size, maxBytes);

    // One byte more than the file holds, so that the read which finds its end needs no larger
    // buffer.
    QByteArray bytes(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qsizetype total = 0;
    for (;;) {
        // The file may grow while it is read: what lies beyond the limit is never taken.
        if (total == bytes.size()) {
            if (total > maxBytes)
                return tooLarge(path, total, maxBytes);
            bytes.resize(total + std::min<qsizetype>(64 * 1024, maxBytes - total + 1));
        }
        const ssize_t n =
            ::read(file.get(), bytes.data() + total, std::size_t(bytes.size() - total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(QStringLiteral("fs.read"), QStringLiteral("cannot read ") + path +
                                                       QStringLiteral(": ") +
                                                       systemErrorText(errno));
        if (n == 0)
            break;
        total += n;
    }
    if (total > maxBytes)
        return tooLarge(path, total, maxBytes);
    bytes.truncate(total);
    return bytes;
}

// The file of a plain relative path below the root, opened through its kept folders; nothing as
// for the walk above.
std::optional<FileDescriptor> openThroughOpenFolders(OpenFolders& root, const QString& path)
{
    std::optional<QStringList> segments = plainRelativeSegments(path);
    if (!segments)
        return std::nullopt;
    const QString name = segments->takeLast();
    const std::optional<OpenFolders::Folder> folder = root.open(*segments, false);
    if (!folder)
        return std::nullopt;
    FileDescriptor file(
        ::openat(folder->fd(), QFile::encodeName(name).constData(), kReadFlags | O_NOFOLLOW));
    if (!file.isOpen())
        return std::nullopt;
    return file;
}

} // namespace

Result<QByteArray> readFileBytes(const QString& path, qint64 maxBytes)
{
    const FileDescriptor file(::open(QFile::encodeName(path).constData(), kReadFlags));
    if (file.get() < 0)
        return fail(QStringLiteral("fs.read"), QStringLiteral("cannot read ") + path +
                                                   QStringLiteral(": ") + systemErrorText(errno));
    return readOpenFile(file, path, maxBytes);
}

Result<QByteArray> readFileBytesInside(const ResolvedFolder& root, const QString& path,
                                       qint64 maxBytes)
{
    // The common case, a build reading its project's files, takes one walk of open folders
    // instead of a resolution that looks up every segment from the file system's root first.
    if (const std::optional<FileDescriptor> file = openBelowWithoutLinks(root.resolved, path))
        return readOpenFile(*file, root.resolved + u'/' + path, maxBytes);
    TRY_ASSIGN(resolved, resolveInside(root, path));
    return readFileBytes(resolved, maxBytes);
}

Result<QByteArray> readFileBytesInside(OpenFolders& root, const QString& path, qint64 maxBytes)
{
    if (const std::optional<FileDescriptor> file = openThroughOpenFolders(root, path))
        return readOpenFile(*file, root.root().resolved + u'/' + path, maxBytes);
    return readFileBytesInside(root.root(), path, maxBytes);
}

std::optional<QString> decodeUtf8Strict(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

Result<QString> readTextFile(const QString& path, qint64 maxBytes)
{
    TRY_ASSIGN(bytes, readFileBytes(path, maxBytes));
    std::optional<QString> text = decodeUtf8Strict(bytes);
    if (!text)
        return fail(QStringLiteral("fs.encoding"),
                    path + QStringLiteral(" is not valid UTF-8 text"));
    return std::move(*text);
}

} // namespace quorl
