#include "diagnostics/source_map.h"

namespace quorl {

SourceMap SourceMap::fromString(const QString& text)
{
    SourceMap map;
    const QChar* data = text.constData();
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        if (data[i].unicode() == u'\n')
            map.m_lineStarts.append(int(i + 1));
    }
    return map;
}

int SourceMap::lineOfOffset(int offset) const
{
    // The last line whose start is not greater than the offset.
    qsizetype lo = 0;
    qsizetype hi = m_lineStarts.size() - 1;
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (offset < m_lineStarts[mid])
            hi = mid - 1;
        else
            lo = mid;
    }
    return int(lo);
}

SourceLocation SourceMap::locationForOffset(int offset) const
{
    const int line = lineOfOffset(offset);
    return SourceLocation{offset, line, offset - m_lineStarts[line]};
}

SourceRange SourceMap::rangeOf(int startOffset, int endOffset) const
{
    return SourceRange{locationForOffset(startOffset), locationForOffset(endOffset)};
}

} // namespace quorl
