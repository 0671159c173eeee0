/*
 * Appends timestamped lines to the journal file, opening and closing it for each one. journalLine
 * gets the path, which is worked out once, cuts the text, and under a mutex handles the first
 * write's extra steps: emptying an oversized file and writing the header. Failures are dropped
 * silently, so callers need no error handling.
 */
#include "guest_view_plugin/preview_journal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace quorl {

namespace {

// Limits the text alone; the prefix and the newline come on top.
constexpr qsizetype kMaxLineBytes = 1023;

std::mutex& journalMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Read and changed only under journalMutex.
bool firstWrite = true;

QByteArray linePrefix()
{
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    return "[" + stamp.toUtf8() + "] [pid " + QByteArray::number(qint64(::getpid())) + "] ";
}

void appendRaw(int fd, const QByteArray& bytes)
{
    // One write per line: O_APPEND places it whole at the end, whoever else writes.
    (void)!::write(fd, bytes.constData(), std::size_t(bytes.size()));
}

QByteArray commandLine()
{
    QFile file(QStringLiteral("/proc/self/cmdline"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray line = file.read(4096);
    // The kernel separates arguments with NUL bytes: "app\0--preview\0" becomes "app --preview"
    // after the trim.
    line.replace('\0', ' ');
    return line.trimmed();
}

QByteArray systemRelease()
{
    utsname name{};
    if (::uname(&name) != 0)
        return "unknown";
    return QByteArray(name.release);
}

void writeHeader(int fd)
{
    const QByteArray exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe")).toUtf8();
    appendRaw(fd, "\n" + linePrefix() + "=== preview journal: " + exe + "\n");
    appendRaw(fd, linePrefix() + "=== command line: " + commandLine() + "\n");
    appendRaw(fd, linePrefix() + "=== Linux " + systemRelease() + "\n");
}

} // namespace

// An empty result means that the journal is off, which is also the outcome when the default is
// wanted but there is no home directory.
QString journalPathFor(const QByteArray& setting, const QByteArray& home)
{
    if (setting == "0" || setting == "false")
        return QString();
    if (!setting.isEmpty() && setting != "1" && setting != "true")
        return QString::fromLocal8Bit(setting);
    if (home.isEmpty())
        return QString();
    return QString::fromLocal8Bit(home) + QStringLiteral("/.quorl/preview.log");
}

QString journalFilePath()
{
    static const QString path = [] {
        const QByteArray setting = qgetenv("QUORL_PREVIEW_LOG");
        const QString chosen = journalPathFor(setting, qgetenv("HOME"));
        const bool isDefault = setting.isEmpty() || setting == "1" || setting == "true";
        // Only the default's directory is created; for a path given by the user it has to exist,
        // or the open fails and nothing is written.
        if (isDefault && !chosen.isEmpty())
            QDir().mkpath(QFileInfo(chosen).absolutePath());
        return chosen;
    }();
    return path;
}

bool journalEnabled()
{
    return !journalFilePath().isEmpty();
}

void journalLine(const QString& text)
{
    const QString path = journalFilePath();
    if (path.isEmpty())
        return;
    QByteArray body = text.toUtf8();
    if (body.size() > kMaxLineBytes) {
        // With 600 two-byte characters the cut at 1023 leaves 511 whole ones and a lone lead byte,
        // which the last check removes, giving 1022.
        body.truncate(kMaxLineBytes);
        // Do not end inside a UTF-8 sequence.
        while (!body.isEmpty() && (std::uint8_t(body.back()) & 0xC0) == 0x80)
            body.chop(1);
        if (!body.isEmpty() && std::uint8_t(body.back()) >= 0xC0)
            body.chop(1);
    }
    const QByteArray nativePath = QFile::encodeName(path);
    std::lock_guard lock(journalMutex());
    if (firstWrite) {
        struct stat status {};
        if (::stat(nativePath.constData(), &status) == 0 && status.st_size > kJournalTruncateBytes)
            (void)::truncate(nativePath.constData(), 0);
    }
    const int fd = ::open(nativePath.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    if (firstWrite) {
        // Cleared only once the file is open, so after a failed open the next line tries the size
        // check and the header again.
        firstWrite = false;
        writeHeader(fd);
    }
    // Joined into one buffer first, so that the line goes out in a single write.
    appendRaw(fd, linePrefix() + body + "\n");
    ::close(fd);
}

} // namespace quorl
