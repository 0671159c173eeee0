#pragma once

// Asks a published site which domains it serves: GET BASE + "/.well-known/quorl-site", whose
// JSON object lists them under "domains". The answer is read up to 64 KiB and waited for 4 s on
// the engine's clock; any failure (time-out, status, malformed answer) gives none, unreported.
//
// Engine thread only.

#include "async/task.h"
#include "engine/timer.h"

#include <QSet>
#include <QString>

#include <optional>

namespace quorl {

struct SiteFacts {
    // Lower-cased, without duplicates.
    QSet<QString> domains;
};

inline constexpr Duration kSiteFactsTimeout = Duration::fromMilliseconds(4'000);
inline constexpr qint64 kMaxSiteFactsBytes = 64 * 1024;

[[nodiscard]] Task<std::optional<SiteFacts>> probeSiteFacts(std::optional<QString> baseUrl);

// The facts in an answer body; none unless it is an object whose "domains" is a list.
[[nodiscard]] std::optional<SiteFacts> siteFactsFromBody(const QByteArray& body);

} // namespace quorl
