#pragma once

// Reading and ordering the entries of the per-user registries.

#include "base/value.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace quorl::registry_entries {

// A time in a registry: an integer of milliseconds; nothing for any other value. Times beyond the
// representable date range (8.64e15 ms from the epoch) make the entry unusable, `valid` false.
struct TimeField {
    std::optional<std::int64_t> millis;
    bool valid = true;
};
[[nodiscard]] TimeField readTime(const Value& value);

// Newest first by `timeOf`; entries with equal times keep their order.
template <class Entry, class TimeOf>
void sortNewestFirst(std::vector<Entry>& entries, TimeOf timeOf)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const Entry& a, const Entry& b) { return timeOf(a) > timeOf(b); });
}

} // namespace quorl::registry_entries
