#pragma once

// A readable dump of a parsed element tree, one element per line, for goldens, debugging and the
// command line: the element kind, its name and parameters, its source range (with line:column in
// the entry document when its text is given, counted from 1 and 0), then its unprepared
// expressions and its children, indented by two spaces a level.

#include <QString>

#include <cstdint>

namespace quorl {

class LineIndex;
class QuorlElement;

[[nodiscard]] QString dumpElementTree(const QuorlElement& root,
                                      const QString& sourceText = QString());

// "line:column" of a UTF-16 offset in the text `lines` indexes: the line counted from 1, the column
// from 0.
[[nodiscard]] QString lineColumn(const LineIndex& lines, std::int64_t offset);

} // namespace quorl
