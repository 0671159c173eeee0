/*
 * Describes file tree nodes and drag payloads as short texts, and reduces a node to the path and
 * name a drag carries.
 */
#include "editor_core/file_entry.h"

namespace quorl {

QString DragFileData::toString() const
{
    return QStringLiteral("DragFileData(") + name + QLatin1Char(')');
}

QString FileEntry::toString() const
{
    return QStringLiteral("FileEntry(") + name + QStringLiteral(", isDir=") +
           (isDir ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char(')');
}

DragFileData FileEntry::toDragData() const
{
    return {path, name};
}

} // namespace quorl
