#pragma once

// The one identifier under which a brand kit's text style or shadow appears both in the compiled
// theme and in the macro that reads it. Kit names are free text ("Body Large", "card/hover");
// markup names and theme paths are not, so both use the name with everything but "A"-"Z",
// "a"-"z", "0"-"9" and "_" removed.

#include "project/named_entries.h"

#include <QSet>
#include <QStringView>

namespace quorl {

// The trimmed name without other characters; empty when nothing is left.
[[nodiscard]] QString brandIdentifier(QStringView name);

// The entries in order, each under its identifier. An entry without an identifier is left out, and
// so is one whose identifier an earlier entry already took, so that a macro always reads the
// values it was made from.
template <class T>
[[nodiscard]] NamedEntries<T> underBrandIdentifiers(const NamedEntries<T>& entries)
{
    NamedEntries<T> result;
    QSet<QString> taken;
    for (const auto& [name, value] : entries) {
        const QString identifier = brandIdentifier(name);
        if (identifier.isEmpty() || taken.contains(identifier))
            continue;
        taken.insert(identifier);
        result.emplace_back(identifier, value);
    }
    return result;
}

} // namespace quorl
