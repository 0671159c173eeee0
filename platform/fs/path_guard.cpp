#include "fs/path_guard.h"

#include <QDir>
#include <QFileInfo>

namespace quorl {

namespace {

// Resolves symlinks of the deepest existing ancestor and appends the rest as written (after the
// lexical clean-up, which already removed "." and "..").
QString resolveExistingPrefix(const QString& cleanAbsolute)
{
    QString existing = cleanAbsolute;
    QString rest;
    while (!QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return cleanAbsolute;
        rest = existing.mid(slash) + rest;
        existing.truncate(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return (canonical.isEmpty() ? existing : canonical) + rest;
}

bool isInside(const QString& root, const QString& path)
{
    if (path == root)
        return true;
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return path.startsWith(prefix);
}

} // namespace

Result<QString> resolveInside(const QString& root, const QString& path)
{
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty())
        return fail(QStringLiteral("fs.read"),
                    QStringLiteral("the folder ") + root + QStringLiteral(" does not exist"));
    QString normalized = path;
    normalized.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString absolute = QDir::isAbsolutePath(normalized)
                                 ? normalized
                                 : canonicalRoot + QLatin1Char('/') + normalized;
    const QString cleaned = QDir::cleanPath(absolute);
    // The lexical form must already stay inside: "a/../../x" is refused even if it would land
    // back inside through a symlink.
    const QString lexicalRoot = QDir::cleanPath(
        QDir::isAbsolutePath(normalized) ? QFileInfo(root).absoluteFilePath() : canonicalRoot);
    if (!isInside(lexicalRoot, cleaned) && !isInside(canonicalRoot, cleaned))
        return fail(QStringLiteral("fs.outside"), path + QStringLiteral(" is outside ") + root);
    const QString resolved = resolveExistingPrefix(cleaned);
    if (!isInside(canonicalRoot, resolved))
        return fail(QStringLiteral("fs.outside"), path + QStringLiteral(" is outside ") + root);
    return resolved;
}

} // namespace quorl
