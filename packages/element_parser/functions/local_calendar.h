#pragma once

// The local-time calendar of the date functions: timestamps (milliseconds since the Unix epoch)
// to local date-times and back through POSIX localtime_r / mktime / timegm, never through a
// locale, and the ISO-8601 texts they accept. Fields out of their range (day 0, day 32, a local
// midnight that a daylight-saving change skips) are normalised forward as mktime does.
//
// Pure functions of the process's time zone (TZ); thread-safe.

#include "base/result.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace quorl {

struct LocalDateTime {
    std::int64_t year = 1970;
    int month = 1; // 1-12
    int day = 1;   // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int weekday = 4; // 1 = Monday … 7 = Sunday
};

// Timestamps beyond this magnitude (100,000,000 days) are refused.
inline constexpr std::int64_t kMaxTimestamp = 8640000000000000;

// The local date-time of a timestamp; fails beyond kMaxTimestamp.
[[nodiscard]] Result<LocalDateTime> localDateTimeOf(std::int64_t timestamp);
// The timestamp of local fields, normalised by the calendar; milliseconds are taken as given.
[[nodiscard]] std::int64_t timestampOfLocal(std::int64_t year, int month, int day, int hour,
                                            int minute, int second, int millisecond = 0);
// An ISO-8601 date or date-time (already trimmed): with a zone that instant, without one local
// time. Nothing for any other text.
[[nodiscard]] std::optional<std::int64_t> parseIsoDate(const QString& text);

} // namespace quorl
