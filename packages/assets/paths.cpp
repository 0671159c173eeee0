/*
 * Answers questions about paths by comparing and cutting their text. relativeTo and posixRelative
 * first bring both arguments to the same absolute, cleaned form, so relative arguments depend on
 * the working folder at the time of the call. The other functions work on the text they are given.
 */
#include "assets/paths.h"

#include <QDir>
#include <QStringList>

namespace quorl::paths {

namespace {

// The absolute, normalised form of a host path (relative paths are taken from the working
// folder, as the host's own path functions do).
QString canonicalHostPath(const QString& path)
{
    // Cleaning removes ".", ".." and trailing separators, which the exact comparison in partInside
    // relies on.
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

bool isWindowsDriveRoot(QStringView path)
{
    // The separator after the colon is required: "C:x" is relative to the drive's current folder
    // and so not absolute.
    return path.size() >= 3 && path[0].isLetter() && path[0].unicode() < 128 && path[1] == u':' &&
           (path[2] == u'/' || path[2] == u'\\');
}

// The part of `path` inside `root`, both absolute and normalised: "" for the root itself, nothing
// when the path lies elsewhere.
std::optional<QString> partInside(const QString& root, const QString& path)
{
    if (path == root)
        return QString();
    // The closing "/" keeps "/work/app2" from counting as inside "/work/app". The root "/" already
    // ends in one and must not get a second.
    const QString prefix = root.endsWith(u'/') ? root : root + u'/';
    if (!path.startsWith(prefix))
        return std::nullopt;
    return path.sliced(prefix.size());
}

} // namespace

QString toPosix(QStringView path)
{
    QString posix = path.toString();
    posix.replace(u'\\', u'/');
    return posix;
}

QString relativeTo(const QString& path, const std::optional<QString>& root)
{
    if (!root)
        return path;
    const std::optional<QString> inside =
        partInside(canonicalHostPath(*root), canonicalHostPath(path));
    if (!inside)
        return path;
    return toPosix(*inside);
}

QString posixRelative(const QString& path, const QString& from)
{
    const QStringList target = canonicalHostPath(path).split(u'/', Qt::SkipEmptyParts);
    const QStringList base = canonicalHostPath(from).split(u'/', Qt::SkipEmptyParts);
    // Shared leading segments drop out, and each one left in the base costs a "..". From "/p/b/d"
    // to "/p/a/c.png" one segment is shared, which gives "../../a/c.png".
    qsizetype common = 0;
    while (common < target.size() && common < base.size() && target[common] == base[common])
        ++common;
    QStringList parts;
    for (qsizetype i = common; i < base.size(); ++i)
        parts << QStringLiteral("..");
    for (qsizetype i = common; i < target.size(); ++i)
        parts << target[i];
    return parts.isEmpty() ? QStringLiteral(".") : toPosix(parts.join(u'/'));
}

QString lastSegment(QStringView path)
{
    QString posix = toPosix(path);
    // Stopping at one character leaves "/" for a path made of separators alone.
    while (posix.size() >= 2 && posix.endsWith(u'/'))
        posix.chop(1);
    const qsizetype slash = posix.lastIndexOf(u'/');
    if (slash < 0 || slash == posix.size() - 1)
        return posix;
    return posix.sliced(slash + 1);
}

bool isAbsolutePath(QStringView path)
{
    if (path.isEmpty())
        return false;
    // A leading separator covers host absolute paths, Windows rooted paths and UNC paths.
    if (path[0] == u'/' || path[0] == u'\\')
        return true;
    return isWindowsDriveRoot(path);
}

QString absoluteFrom(const QString& path, const std::optional<QString>& base)
{
    const bool join = !isAbsolutePath(path) && base && !base->isEmpty();
    // A base that ends in "/" gives a doubled separator here, which cleanPath then merges.
    const QString joined = join ? *base + u'/' + path : path;
    return QDir::cleanPath(joined);
}

QString parentOf(QStringView path)
{
    QStringView trimmed = path;
    // Trailing separators go first, so that "a/b/" has the parent "a" and not "a/b".
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    if (slash == 0)
        return QStringLiteral("/");
    QStringView parent = trimmed.first(slash);
    // Repeated separators before the name are dropped too: "a//b" gives "a".
    while (parent.size() > 1 && parent.endsWith(u'/'))
        parent.chop(1);
    // "./x" counts as a bare name, so its parent is the empty text.
    return parent == u"." ? QString() : parent.toString();
}

} // namespace quorl::paths
