#pragma once

// LineIndex: where the lines of one text begin, found in one pass, so that an offset turns into a
// line and column without a scan from the start of the text. Build it once per text and ask it for
// every position.
//
// Besides the line starts it keeps, for every block of 32 code units, the line its first offset is
// on, so that a lookup searches only the few lines that begin inside one block: the cost of a
// position does not grow with the length of the text, and the table it reads is small enough to
// stay in the cache while a long document is walked.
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
    // Offsets are grouped in blocks of 1 << kBlockShift code units.
    static constexpr int kBlockShift = 5;

    QList<int> m_lineStarts{0};
    // The line of the first offset of every block, for the blocks that start within the text.
    QList<int> m_blockLines{0};
};

} // namespace quorl
