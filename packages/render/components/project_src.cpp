/*
 * Sorts a source by its form, in a fixed order: scheme first, then absolute path, then relative
 * path. resolveProjectSrc only joins text and cannot fail, while resolveSceneMediaPath leaves
 * paths to resolveInside and passes on its failure.
 */
#include "render/components/project_src.h"

#include "fs/path_guard.h"

namespace quorl {

namespace {

bool hasScheme(const QString& src)
{
    return src.contains(u"://");
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

bool isFilesystemAbsoluteSrc(const QString& src)
{
    if (src.startsWith(u'/') || src.startsWith(u"\\\\"))
        return true;
    return src.size() >= 3 && isAsciiLetter(src[0]) && src[1] == u':' &&
           (src[2] == u'/' || src[2] == u'\\');
}

QString resolveProjectSrc(const QString& src, AllowAbsolute allowAbsolute, const QString& root)
{
    if (src.isEmpty() || hasScheme(src))
        return src;
    // A refused absolute path becomes an empty string, not an error.
    if (isFilesystemAbsoluteSrc(src))
        return allowAbsolute == AllowAbsolute::Yes ? src : QString();
    if (root.isEmpty())
        return src;
    // With root "/p", "img/a.png" becomes "/p/img/a.png".
    return root + u'/' + src;
}

Result<QString> resolveSceneMediaPath(const QString& src, const QString& root)
{
    if (src.startsWith(u"https://") || src.startsWith(u"http://"))
        return src;
    if (hasScheme(src))
        return fail(u"render.media"_qs,
                    u"only files of the project and http or https addresses are read"_qs);
    if (root.isEmpty())
        return fail(u"render.media"_qs, u"no project is open to read the file from"_qs);
    return resolveInside(root, src);
}

} // namespace quorl
