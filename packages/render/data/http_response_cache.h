#pragma once

// The HTTP data element's response cache: the key a request is stored under and the envelope
// stored for it (the request's address, the raw response text and when it was stored). An
// envelope older than 24 hours, or stored for another address, gives no cached answer.
//
// Pure functions; thread-safe.

#include "base/value.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace quorl {

inline constexpr std::int64_t kHttpCacheMaxAgeMillis = 24LL * 60 * 60 * 1000;

// FNV-1a 64 over the UTF-16 code units of the text (each unit whole, not its bytes).
[[nodiscard]] std::uint64_t quorlFnv1a64(QStringView text);

// "http:" + method + ":" + the hash of url + "|" + body (a missing body as ""), written as a
// signed 64-bit number in lower-case hexadecimal ("-" and the magnitude when negative) padded on
// the left with "0" to 16 characters; with a scope id, the runtime scope key of it.
[[nodiscard]] QString quorlHttpCacheKey(const QString& method, const QString& url,
                                        const std::optional<QString>& body,
                                        const QString& scopeId);

// The JSON text {"url": url, "body": body, "at": atMillis}.
[[nodiscard]] QString quorlHttpCacheEnvelope(const QString& url, const QString& body,
                                             std::int64_t atMillis);

// The stored response text when `stored` is an envelope for `url` that is at most 24 hours old
// at `nowMillis`; nothing for anything else.
[[nodiscard]] std::optional<QString> quorlCachedBodyOf(const QString& stored,
                                                       std::int64_t nowMillis, const QString& url);

// The stored response decoded as JSON, under the same conditions as quorlCachedBodyOf; nothing
// also when the response is not JSON. The response is decoded straight from the envelope's
// bytes, so a large one is neither copied out as text nor converted back and forth.
[[nodiscard]] std::optional<Value> quorlCachedDataOf(const QString& stored, std::int64_t nowMillis,
                                                     const QString& url);

} // namespace quorl
