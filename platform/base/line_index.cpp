#include "base/line_index.h"

#include <algorithm>

namespace quorl {

LineIndex::LineIndex(QStringView text)
{
    for (qsizetype i = text.indexOf(u'\n'); i >= 0; i = text.indexOf(u'\n', i + 1))
        m_lineStarts.append(int(i + 1));

    const qsizetype blockCount = (text.size() >> kBlockShift) + 1;
    m_blockLines.resize(blockCount);
    int line = 0;
    for (qsizetype block = 0; block < blockCount; ++block) {
        const qsizetype blockStart = block << kBlockShift;
        while (line + 1 < m_lineStarts.size() && m_lineStarts[line + 1] <= blockStart)
            ++line;
        m_blockLines[block] = line;
    }
}

int LineIndex::lineOf(std::int64_t offset) const
{
    if (offset <= 0)
        return 0;
    const std::int64_t block = offset >> kBlockShift;
    // Past the last block the offset is past the end of the text, so on the last line.
    if (block >= m_blockLines.size())
        return lineCount() - 1;
    // The answer lies between the lines of this block's first offset and of the next block's.
    const int first = m_blockLines[block];
    const int last = block + 1 < m_blockLines.size() ? m_blockLines[block + 1] : lineCount() - 1;
    // The last line in that span whose start is not greater than the offset.
    const auto starts = m_lineStarts.cbegin();
    const auto after = std::upper_bound(starts + first + 1, starts + last + 1, offset);
    return int(after - starts) - 1;
}

} // namespace quorl
