#include "fs/path_guard.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace quorl {

namespace {

// As many links as the system itself follows in one path before it gives up.
constexpr int kMaxLinkHops = 40;

QString withSlashes(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

// The target of the link at `path`; nothing when it is no link (or cannot be read).
std::optional<QString> linkTarget(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    QByteArray buffer(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink(name.constData(), buffer.data(), std::size_t(buffer.size()));
    if (length < 0 || length >= buffer.size())
        return std::nullopt;
    buffer.truncate(length);
    return QFile::decodeName(buffer);
}

QString joined(const QStringList& segments)
{
    return QLatin1Char('/') + segments.join(QLatin1Char('/'));
}

// Walks the absolute path segment by segment, as the system follows it. `from` is a resolved
// folder the walk starts in ("" for the root) and `absolute` the rest of the path below it.
Result<QString> resolveAbsolute(const QString& absolute, const QString& from = QString())
{
    QStringList pending = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList resolved = from.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The resolved folders as one path ("" for the root), kept beside the list so that each
    // segment's lookup does not join the list again.
    QString prefix = resolved.isEmpty() ? QString() : joined(resolved);
    const auto keep = [&](const QString& segment) {
        resolved << segment;
        prefix += QLatin1Char('/') + segment;
    };
    bool missing = false;
    int hops = 0;
    while (!pending.isEmpty()) {
        const QString segment = pending.takeFirst();
        if (segment == u".")
            continue;
        if (segment == u"..") {
            if (!resolved.isEmpty()) {
                resolved.removeLast();
                prefix.truncate(prefix.lastIndexOf(QLatin1Char('/')));
            }
            continue;
        }
        if (missing) {
            keep(segment);
            continue;
        }
        const QString candidate = prefix + QLatin1Char('/') + segment;
        struct stat info {};
        if (::lstat(QFile::encodeName(candidate).constData(), &info) != 0) {
            // Not there (or not reachable): this and what follows is where it would be created.
            missing = true;
            keep(segment);
            continue;
        }
        if (!S_ISLNK(info.st_mode)) {
            keep(segment);
            continue;
        }
        if (++hops > kMaxLinkHops)
            return fail(QStringLiteral("fs.read"), QStringLiteral("too many links in ") + absolute);
        const std::optional<QString> target = linkTarget(candidate);
        if (!target) {
            missing = true;
            keep(segment);
            continue;
        }
        if (target->startsWith(QLatin1Char('/'))) {
            resolved.clear();
            prefix.clear();
        }
        pending = target->split(QLatin1Char('/'), Qt::SkipEmptyParts) + pending;
    }
    return joined(resolved);
}

} // namespace

std::optional<QStringList> plainRelativeSegments(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')))
        return std::nullopt;
    QStringList segments = path.split(QLatin1Char('/'));
    for (const QString& segment : segments) {
        if (segment.isEmpty() || segment == u"." || segment == u"..")
            return std::nullopt;
    }
    return segments;
}

bool isAtOrBelow(const QString& path, const QString& folder)
{
    if (path == folder)
        return true;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix);
}

Result<QString> resolvePath(const QString& path)
{
    return resolveAbsolute(QDir::current().absoluteFilePath(withSlashes(path)));
}

Result<ResolvedFolder> resolveFolder(const QString& root)
{
    ResolvedFolder folder;
    folder.given = root;
    folder.absolute = QDir::cleanPath(QDir::current().absoluteFilePath(root));
    TRY_ASSIGN(resolved, resolveAbsolute(folder.absolute));
    if (!QFileInfo(resolved).isDir())
        return fail(QStringLiteral("fs.read"),
                    QStringLiteral("the folder ") + root + QStringLiteral(" does not exist"));
    folder.resolved = std::move(resolved);
    return folder;
}

Result<QString> resolveInside(const ResolvedFolder& root, const QString& path)
{
    const QString normalized = withSlashes(path);
    const bool absolute = QDir::isAbsolutePath(normalized);
    const QString spelled =
        QDir::cleanPath(absolute ? normalized : root.absolute + QLatin1Char('/') + normalized);
    if (!isAtOrBelow(spelled, root.absolute) && !isAtOrBelow(spelled, root.resolved))
        return fail(QStringLiteral("fs.outside"),
                    path + QStringLiteral(" is outside ") + root.given);
    // The walk starts again from the written form: ".." after a link steps back from the link's
    // target, as the system does. A relative path starts in the resolved folder, whose own
    // segments hold no link.
    TRY_ASSIGN(resolved, absolute ? resolveAbsolute(normalized)
                                  : resolveAbsolute(normalized, root.resolved));
    if (!isAtOrBelow(resolved, root.resolved))
        return fail(QStringLiteral("fs.outside"),
                    path + QStringLiteral(" is outside ") + root.given);
    return resolved;
}

Result<QString> resolveInside(const QString& root, const QString& path)
{
    TRY_ASSIGN(folder, resolveFolder(root));
    return resolveInside(folder, path);
}

} // namespace quorl
