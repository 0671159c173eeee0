#include "editor/editor_link_claims.h"

#include "base/log_sink.h"
#include "editor_core/user_folders.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorl {

namespace {

std::uint32_t fnv1aOfUtf8(const QString& text)
{
    std::uint32_t hash = 2166136261u;
    for (const char byte : text.toUtf8()) {
        hash ^= std::uint8_t(byte);
        hash *= 16777619u;
    }
    return hash;
}

void logClaimProblem(const QString& message)
{
    logEvent(LogLevel::Warning, u"link claims", message);
}

// The folder's descriptor when it is a real folder of this user, private to the user; -1 (logged)
// otherwise. Creates it when missing.
int openClaimsFolder(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        // A missing parent (the ".quorl" fallback on a fresh account): create it, then again.
        if (errno != ENOENT || !QDir().mkpath(QFileInfo(folder).path()) ||
            (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)) {
            logClaimProblem(u"cannot create "_qs + folder);
            return -1;
        }
    }
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        logClaimProblem(folder + u" is not a folder of its own"_qs);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        logClaimProblem(folder + u" belongs to someone else or is open to others; not used"_qs);
        ::close(fd);
        return -1;
    }
    return fd;
}

double ageInSeconds(const struct stat& info)
{
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return double(now.tv_sec - info.st_mtim.tv_sec) +
           double(now.tv_nsec - info.st_mtim.tv_nsec) / 1e9;
}

// Seconds since boot at which this process started, from /proc/self/stat (field 22, in clock
// ticks); 0 when it cannot be read.
QString processStartTime()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return u"0"_qs;
    const QByteArray line = stat.read(4096);
    // The command name (field 2) is in parentheses and may hold blanks: count after its end.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return u"0"_qs;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // Fields after the name start at field 3; the start time is field 22.
    constexpr int kStartTimeIndex = 22 - 3;
    return fields.size() > kStartTimeIndex ? QString::fromLatin1(fields.at(kStartTimeIndex))
                                           : u"0"_qs;
}

} // namespace

QString linkClaimsFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString base = runtime.isEmpty() ? userQuorlFolder() : runtime;
    return QDir(base).filePath(QStringLiteral("quorl-open-claims"));
}

QString linkClaimFileName(const QString& key)
{
    return u"open-"_qs + QString::number(fnv1aOfUtf8(key), 16);
}

bool claimEditorLink(const QString& key, std::chrono::seconds lifetime, const QString& folder)
{
    const int dir = openClaimsFolder(folder);
    if (dir < 0)
        return true;
    const QByteArray name = QFile::encodeName(linkClaimFileName(key));
    struct stat info {};
    if (::fstatat(dir, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (ageInSeconds(info) < double(lifetime.count())) {
            ::close(dir);
            return false;
        }
        // Expired (or something else under the name): the next claimant replaces it.
        ::unlinkat(dir, name.constData(), 0);
    }
    const int file =
        ::openat(dir, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const int error = errno;
    ::close(dir);
    if (file >= 0) {
        ::close(file);
        return true;
    }
    if (error == EEXIST)
        return false;
    logClaimProblem(u"cannot create a claim in "_qs + folder);
    return true;
}

QString launchClaimKey(const QString& canonicalLink)
{
    return u"launch:"_qs + QString::number(::getpid()) + u'.' + processStartTime() + u':' +
           canonicalLink;
}

} // namespace quorl
