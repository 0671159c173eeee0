/*
 * Prints source locations and ranges as text for people, with lines left 0-based.
 */
#include "diagnostics/source_location.h"

namespace quorl {

QString SourceLocation::toString() const
{
    return QStringLiteral("SourceLocation(%1, line: %2, column: %3)")
        .arg(offset)
        .arg(line)
        .arg(column);
}

QString SourceRange::toString() const
{
    // Both texts are substituted in one call, so neither is searched for place markers.
    return QStringLiteral("SourceRange(%1, %2)").arg(start.toString(), end.toString());
}

} // namespace quorl
