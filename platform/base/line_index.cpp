#include "base/line_index.h"

#include <algorithm>

namespace quorl {

LineIndex::LineIndex(QStringView text)
{
    for (qsizetype i = text.indexOf(u'\n'); i >= 0; i = text.indexOf(u'\n', i + 1))
        m_lineStarts.append(int(i + 1));
}

int LineIndex::lineOf(std::int64_t offset) const
{
    // The last line whose start is not greater than the offset.
    const auto after = std::upper_bound(m_lineStarts.begin() + 1, m_lineStarts.end(), offset);
    return int(after - m_lineStarts.begin()) - 1;
}

} // namespace quorl
