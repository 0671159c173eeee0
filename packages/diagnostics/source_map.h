#pragma once

// SourceMap: turns offsets of one source text into lines and columns. Line 0 starts at offset 0;
// every line break (code unit 10) at index j starts a line at j + 1, so a text that ends with a
// line break has a last, empty line. A carriage return is an ordinary character of its line.
// Immutable once built; cheap to copy (the line starts are shared).

#include "diagnostics/source_location.h"

#include <QList>
#include <QString>

namespace quorl {

class SourceMap {
public:
    SourceMap() = default;

    [[nodiscard]] static SourceMap fromString(const QString& text);

    // The offsets at which the lines begin, ascending; element 0 is 0.
    [[nodiscard]] const QList<int>& lineStarts() const { return m_lineStarts; }
    [[nodiscard]] int lineCount() const { return int(m_lineStarts.size()); }

    // The location of `offset`. Offsets are not clamped: a negative offset gives line 0 with a
    // negative column, an offset past the end the last line with a column past its end.
    [[nodiscard]] SourceLocation locationForOffset(int offset) const;
    // The 0-based line that holds `offset` (same rules).
    [[nodiscard]] int lineOfOffset(int offset) const;
    // The range from one offset to another, both converted.
    [[nodiscard]] SourceRange rangeOf(int startOffset, int endOffset) const;

private:
    QList<int> m_lineStarts{0};
};

} // namespace quorl
