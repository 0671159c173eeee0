/*
 * Builds locations and ranges from plain offsets by asking a line index made once from the text.
 */
#include "diagnostics/source_map.h"

namespace quorl {

SourceMap SourceMap::fromString(const QString& text)
{
    SourceMap map;
    map.m_lines = LineIndex(text);
    return map;
}

SourceLocation SourceMap::locationForOffset(int offset) const
{
    return SourceLocation{offset, m_lines.lineOf(offset), int(m_lines.columnOf(offset))};
}

SourceRange SourceMap::rangeOf(int startOffset, int endOffset) const
{
    // The ends are converted independently; their order is not checked.
    return SourceRange{locationForOffset(startOffset), locationForOffset(endOffset)};
}

} // namespace quorl
