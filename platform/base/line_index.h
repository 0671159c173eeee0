#pragma once

// LineIndex: where the lines of one text begin, found in one pass, so that an offset turns into a
// line and column by a binary search instead of a scan from the start of the text. Build it once
// per text and ask it for every position.
//
// Line 0 starts at offset 0; every line break (code unit 10) at index j starts a line at j + 1, so
// a text that ends with a line break has a last, empty line. A carriage return is an ordinary
// character of its line. Offsets and columns count UTF-16 code units from 0.
//
// Immutable once built; cheap to copy (the line starts are shared).

#include <QList>
#include <QStringView>

#include <cstdint>

namespace quorl {

class LineIndex {
public:
    // The index of an empty text: one line, starting at 0.
    LineIndex() = default;
    explicit LineIndex(QStringView text);

    // The offsets at which the lines begin, ascending; element 0 is 0.
    [[nodiscard]] const QList<int>& lineStarts() const { return m_lineStarts; }
    [[nodiscard]] int lineCount() const { return int(m_lineStarts.size()); }

    // The 0-based line that holds `offset`. Offsets are not clamped: a negative offset is on
    // line 0, an offset past the end on the last line.
    [[nodiscard]] int lineOf(std::int64_t offset) const;
    // `offset` minus the start of its line (same rules, so it may be negative or past the line).
    [[nodiscard]] std::int64_t columnOf(std::int64_t offset) const
    {
        return offset - m_lineStarts[lineOf(offset)];
    }

private:
    QList<int> m_lineStarts{0};
};

} // namespace quorl
