#pragma once

// SourceMap: turns offsets of one source text into source locations, over the text's LineIndex
// (whose rules it follows: line 0 starts at offset 0, every line break starts the next line, a
// carriage return is an ordinary character). Immutable once built; cheap to copy (the line starts
// are shared).

#include "base/line_index.h"
#include "diagnostics/source_location.h"

#include <QList>
#include <QString>

namespace quorl {

class SourceMap {
public:
    SourceMap() = default;

    [[nodiscard]] static SourceMap fromString(const QString& text);

    [[nodiscard]] const LineIndex& lineIndex() const { return m_lines; }
    // The offsets at which the lines begin, ascending; element 0 is 0.
    [[nodiscard]] const QList<int>& lineStarts() const { return m_lines.lineStarts(); }
    [[nodiscard]] int lineCount() const { return m_lines.lineCount(); }

    // The location of `offset`. Offsets are not clamped: a negative offset gives line 0 with a
    // negative column, an offset past the end the last line with a column past its end.
    [[nodiscard]] SourceLocation locationForOffset(int offset) const;
    // The 0-based line that holds `offset` (same rules).
    [[nodiscard]] int lineOfOffset(int offset) const { return m_lines.lineOf(offset); }
    // The range from one offset to another, both converted.
    [[nodiscard]] SourceRange rangeOf(int startOffset, int endOffset) const;

private:
    LineIndex m_lines;
};

} // namespace quorl
