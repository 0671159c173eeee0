/*
 * Reads what another process has added to a file and cuts it into lines. Each read compares the
 * file now at the path with the open one, reopens when they differ, and takes a limited piece from
 * the remembered offset. The cutter takes such pieces in order, hands over the finished lines and
 * carries the unfinished tail to the next call, so a read may stop anywhere, even inside a
 * character.
 */
#include "agent_cli/appended_file_reader.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorl {

namespace {

Error readError(const QString& path, int error)
{
    return Error(
        QStringLiteral("file.read"),
        QStringLiteral("Cannot read %1: %2").arg(path, QString::fromLocal8Bit(strerror(error))));
}

} // namespace

AppendedFileReader::AppendedFileReader(QString path, qint64 startOffset)
    : m_path(std::move(path))
    , m_offset(std::max<qint64>(0, startOffset))
{}

AppendedFileReader::~AppendedFileReader()
{
    close();
}

void AppendedFileReader::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

Result<QByteArray> AppendedFileReader::readAppended(qint64 budget)
{
    const QByteArray native = QFile::encodeName(m_path);
    struct stat atPath {};
    if (::stat(native.constData(), &atPath) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return QByteArray();
        return tl::unexpected(readError(m_path, errno));
    }
    // Device and inode together identify a file, so one renamed into place under the same path is
    // noticed although the old descriptor still works.
    if (m_fd < 0 || quint64(atPath.st_dev) != m_device || quint64(atPath.st_ino) != m_inode) {
        close();
        m_fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            return tl::unexpected(readError(m_path, errno));
        struct stat opened {};
        if (::fstat(m_fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            close();
            return QByteArray();
        }
        // Taken from the opened descriptor, not from the stat above: the path may have come to
        // name another file in between.
        m_device = quint64(opened.st_dev);
        m_inode = quint64(opened.st_ino);
    }
    struct stat now {};
    if (::fstat(m_fd, &now) != 0)
        return tl::unexpected(readError(m_path, errno));
    const qint64 length = qint64(now.st_size);
    if (m_offset >= length)
        return QByteArray();
    // With offset 100, length 1000 and budget 256 this asks for 256 bytes; a budget of zero or
    // less still asks for one, so a reader always advances.
    const qint64 wanted = std::min(length - m_offset, std::max<qint64>(1, budget));
    QByteArray bytes(wanted, Qt::Uninitialized);
    qint64 got = 0;
    while (got < wanted) {
        const ssize_t n = ::pread(m_fd, bytes.data() + got, size_t(wanted - got), m_offset + got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return tl::unexpected(readError(m_path, errno));
        // The file was cut shorter after fstat; what arrived so far is returned.
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    // Moved only after the loop, so an error there leaves the offset alone and the same bytes are
    // read again.
    m_offset += got;
    return bytes;
}

qint64 fileLengthOrZero(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    return qint64(info.st_size);
}

void JsonLinesCutter::append(QByteArrayView bytes, const std::function<void(QString)>& onLine,
                             const std::function<void(qint64)>& onDropped)
{
    appendBytes(
        bytes,
        [&](QByteArrayView line) {
            QString text = QString::fromUtf8(line).trimmed();
            if (!text.isEmpty())
                onLine(std::move(text));
        },
        onDropped);
}

void JsonLinesCutter::appendBytes(QByteArrayView bytes,
                                  const std::function<void(QByteArrayView)>& onLine,
                                  const std::function<void(qint64)>& onDropped)
{
    const auto deliver = [&](QByteArrayView line) {
        line = line.trimmed();
        if (!line.isEmpty())
            onLine(line);
    };
    qsizetype start = 0;
    if (m_skipping) {
        const qsizetype end = bytes.indexOf('\n');
        if (end < 0)
            return;
        m_skipping = false;
        start = end + 1;
    }
    // Lines that lie wholly inside `bytes` are handed over from it without copying them.
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            break;
        if (m_carry.isEmpty()) {
            deliver(bytes.sliced(start, end - start));
        } else {
            m_carry.append(bytes.sliced(start, end - start));
            // The carry is emptied before the callback runs, while the local copy keeps the bytes
            // behind the view alive.
            const QByteArray line = std::exchange(m_carry, QByteArray());
            deliver(line);
        }
        start = end + 1;
    }
    m_carry.append(bytes.sliced(start));
    // With a limit of 10, a carry of 8 and 5 more bytes without a line break, 13 bytes are dropped
    // and reported, and skipping begins.
    if (m_carry.size() > m_maxCarry) {
        const qint64 dropped = m_carry.size();
        m_carry.clear();
        m_carry.squeeze();
        m_skipping = true;
        if (onDropped)
            onDropped(dropped);
    }
}

QString JsonLinesCutter::takeRest()
{
    // What follows a dropped beginning is no whole line, so nothing is returned.
    if (m_skipping)
        return {};
    QString rest = QString::fromUtf8(m_carry).trimmed();
    m_carry.clear();
    return rest;
}

} // namespace quorl
