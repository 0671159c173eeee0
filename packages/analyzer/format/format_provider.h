#pragma once

// FormatProvider: the canonical indentation of a markup document, two spaces per nesting level
// of the element tree. Only leading whitespace changes; the line count, a final line break,
// trailing blanks and carriage returns stay. A line that starts inside a quoted string left open
// on an earlier line is kept as it is, since its leading blanks belong to the string. Stateless;
// call it on a thread with a current engine (it parses).

#include <QString>

namespace quorl {

class FormatProvider {
public:
    [[nodiscard]] static const FormatProvider& instance();

    [[nodiscard]] QString format(const QString& source) const;
};

} // namespace quorl
