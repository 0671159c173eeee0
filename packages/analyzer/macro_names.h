#pragma once

// How the analyzer tells a macro declaration's name from a variable declaration's: `@Card`
// declares a macro, `@count` a variable.

#include <QString>

namespace quorl {

// "@" followed by an upper-case letter (one that upper-casing keeps and lower-casing changes).
[[nodiscard]] inline bool isMacroDeclarationName(const QString& name)
{
    if (name.size() < 2 || name[0] != u'@')
        return false;
    const QChar first = name[1];
    return first.toUpper() == first && first.toLower() != first;
}

} // namespace quorl
