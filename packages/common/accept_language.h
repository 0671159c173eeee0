#pragma once

// Accept-Language helpers: the header the app sends, built from the system's locales and the
// interface language, and the server-side half (parsing a header, matching it against the
// supported languages). Pure functions.

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace quorl {

// "ru-RU,ru;q=0.9,en-US;q=0.8,en;q=0.7" for ru_RU and en-US; the preferred tag first; "system"
// and empty tags skipped; each tag's language follows it; the empty text without tags.
[[nodiscard]] QString acceptLanguageHeader(const QStringList& locales,
                                           const std::optional<QString>& preferred = std::nullopt);

// (quality, range) pairs, highest quality first, equal ones in header order.
[[nodiscard]] std::vector<std::pair<double, QString>>
parseAcceptLanguage(const std::optional<QString>& header);

[[nodiscard]] std::optional<QString>
matchLanguage(const std::vector<std::pair<double, QString>>& parsed, const QStringList& supported,
              const std::optional<QString>& wildcard = std::nullopt);
[[nodiscard]] std::optional<QString>
negotiateAcceptLanguage(const std::optional<QString>& header, const QStringList& supported,
                        const std::optional<QString>& wildcard = std::nullopt);

} // namespace quorl
