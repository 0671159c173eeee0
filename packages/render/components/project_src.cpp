#include "render/components/project_src.h"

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
    if (isFilesystemAbsoluteSrc(src))
        return allowAbsolute == AllowAbsolute::Yes ? src : QString();
    if (root.isEmpty())
        return src;
    return root + u'/' + src;
}

} // namespace quorl
