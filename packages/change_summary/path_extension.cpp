/*
 * Reads a file extension from the last segment of a path.
 */
#include "change_summary/path_extension.h"

namespace quorl {

QString lowerExtensionOf(QStringView path)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const QStringView segment = path.mid(slash + 1);
    const qsizetype dot = segment.lastIndexOf(u'.');
    // -1 means no dot and 0 a leading one, so ".gitignore" has no extension.
    if (dot <= 0)
        return {};
    return segment.mid(dot).toString().toLower();
}

bool hasJsonObjectExtension(QStringView path)
{
    const QString ext = lowerExtensionOf(path);
    return ext == u".json" || ext == u".arb";
}

} // namespace quorl
