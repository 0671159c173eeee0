#pragma once

// Times of the content format: ISO 8601 texts held as UTC microseconds since the Unix epoch.
// Years follow ISO 8601 (there is a year 0), so the format's "first instant of year 0" is a value
// like any other. A text without zone designator is local time.
//
// Thread-safe: no shared state.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace quorl {

struct ContentTime {
    std::int64_t microsSinceEpoch = 0;

    [[nodiscard]] static ContentTime fromMillis(std::int64_t millis) { return {millis * 1000}; }
    // 0000-01-01T00:00:00Z, what a missing or unreadable time reads as.
    [[nodiscard]] static ContentTime yearZero();

    friend bool operator==(ContentTime, ContentTime) = default;
    friend auto operator<=>(ContentTime, ContentTime) = default;
};

// "2026-03-01T10:00:00Z", "2026-03-01T13:00:00.5+03:00", "2026-03-01T10:00:00.000123" (local),
// a date alone; nothing for any other text.
[[nodiscard]] std::optional<ContentTime> parseContentTime(QStringView text);

// The canonical form: UTC, milliseconds always, microseconds only when not zero, "Z"; years from
// -9999 to 9999 with four digits, others with a sign and six.
[[nodiscard]] QString canonicalTime(ContentTime time);

// The form of stored state: local time without zone designator, milliseconds always, microseconds
// when not zero.
[[nodiscard]] QString localIsoTime(ContentTime time);

} // namespace quorl
