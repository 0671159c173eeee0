/*
 * Decides from the text alone, without touching the disk, whether a planned path may be written
 * below the project folder. The tests run in order and the first that fails supplies the reason in
 * the error. Symlinks cannot be seen here; the writer resolves them separately.
 */
#include "project/scaffold_file.h"

#include <QStringList>

namespace quorl {

namespace {

tl::unexpected<Error> refuse(const QString& path, const QString& why)
{
    return fail(QStringLiteral("project.path"),
                QStringLiteral("Refusing to write \"") + path + QStringLiteral("\": ") + why);
}

bool hasDriveLetter(const QString& path)
{
    // The size test must come first, as it guards both index accesses. The limit of 128 is needed
    // because isLetter also accepts letters outside ASCII.
    return path.size() >= 2 && path[0].unicode() < 128 && path[0].isLetter() && path[1] == u':';
}

bool hasControlCharacter(const QString& path)
{
    for (const QChar c : path) {
        // Codes below 0x20 and DEL are refused; the space, 0x20, is allowed.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    }
    return false;
}

} // namespace

Result<void> checkScaffoldPath(const QString& path)
{
    if (path.isEmpty())
        return refuse(path, QStringLiteral("the path is empty."));
    if (path.startsWith(u'/'))
        return refuse(path, QStringLiteral("the path must be relative to the project folder."));
    if (path.contains(u'\\'))
        return refuse(path, QStringLiteral("paths are separated by \"/\", not \"\\\"."));
    if (hasDriveLetter(path))
        return refuse(path, QStringLiteral("the path names a drive."));
    if (hasControlCharacter(path))
        return refuse(path, QStringLiteral("the path holds a control character."));
    // split keeps empty parts, so "a//b" and a trailing slash as in "a/" are refused too. Whole
    // segments are compared, so a name such as "..b" passes.
    for (const QString& segment : path.split(u'/')) {
        if (segment.isEmpty() || segment == u"." || segment == u"..")
            return refuse(path, QStringLiteral("the path must stay inside the project folder."));
    }
    return {};
}

} // namespace quorl
