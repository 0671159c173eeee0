#pragma once

// The design catalog the agents' token tool reads: the theme entry (the current mode, the modes,
// every published token of the mode with its value text in the theme's own order, and which
// layer each token comes from) and the strings entry (the locale, the locales, the keys), as the
// maps {"theme": ..., "strings": ...} that the tool renders.
//
// Pure functions; thread-safe.

#include "base/value.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorl {

// The theme entry of a published theme map; the mode's own keys ("mode", "brightness") and the
// nested groups are no tokens. `provenance` is asked with the token names, in order.
[[nodiscard]] Value themeCatalogEntry(
    const Value& published, const QString& mode, const QStringList& modes,
    const std::function<std::optional<QHash<QString, QString>>(const QStringList& names)>&
        provenance);

// The strings entry.
[[nodiscard]] Value stringsCatalogEntry(const QString& locale, const QStringList& locales,
                                        const QStringList& keys);

// {"theme": theme or null, "strings": strings or null}
[[nodiscard]] Value designCatalog(Value theme, Value strings);

} // namespace quorl
