#pragma once

// The last segment of a "/" path, as the chat names files in rows, chips and copies.

#include <QString>

namespace quorl {

[[nodiscard]] inline QString lastPathSegment(const QString& path)
{
    QString normal = path;
    normal.replace(u'\\', u'/');
    return normal.mid(normal.lastIndexOf(u'/') + 1);
}

} // namespace quorl
