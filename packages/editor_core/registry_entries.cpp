#include "editor_core/registry_entries.h"

namespace quorl::registry_entries {

namespace {

// The largest distance from the epoch that a date can have (100,000,000 days).
constexpr std::int64_t kMaxDateMillis = 8'640'000'000'000'000;

} // namespace

TimeField readTime(const Value& value)
{
    if (!value.isInt())
        return {std::nullopt, true};
    const std::int64_t millis = value.toInt();
    if (millis > kMaxDateMillis || millis < -kMaxDateMillis)
        return {std::nullopt, false};
    return {millis, true};
}

} // namespace quorl::registry_entries
