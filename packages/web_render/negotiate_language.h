#pragma once

// Language negotiation of an Accept-Language header against the locales a site supports.

#include <QString>
#include <QStringList>

#include <optional>

namespace quorl {

// The supported code that best fits the header, or none. Ranges are taken by quality (q, default
// 1), then in their order; a range of quality 0 excludes a code (and a language whose primary
// subtag it names). A range gives an exact supported code (compared case-insensitively, "_" read
// as "-"), else its primary subtag when that is supported, else the first supported code with that
// primary subtag; "*" gives `wildcard` when it is supported and not excluded.
[[nodiscard]] std::optional<QString> negotiateLanguage(const std::optional<QString>& acceptLanguage,
                                                       const QStringList& supported,
                                                       const std::optional<QString>& wildcard = {});

} // namespace quorl
