#pragma once

// The relative values of record fixtures: starting data a project ships for a collection
// ("data/records/<name>.fixture.json") may write times relative to the moment it is imported,
// so that demo data does not go stale. Any text anywhere in a fixture record (nested lists and
// maps included) that is one of these forms, after trimming, becomes milliseconds since the epoch:
//
//   "today", "yesterday", "tomorrow" (any case)   local midnight at the start of that day
//   "now" (any case)                              the moment itself
//   "<n>d", "<n>w" (n an optionally signed         local midnight n days (7 x n days) from today,
//   integer, spaces allowed before the unit)      by calendar, so daylight saving cannot shift it
//   "<n>h"                                        the moment plus n hours
//
// The unit letter is lower case and ends the text ("3D" stays a text). Pure functions of the
// moment and the process's time zone.

#include "base/value.h"
#include "base/value_map.h"

#include <cstdint>

namespace quorl {

// The value with relative forms replaced, walking lists and maps (copied when walked).
[[nodiscard]] Value materializeRelativeValue(const Value& value, std::int64_t nowMillis);
// A fixture record with text keys and its relative values replaced.
[[nodiscard]] MapRef materializeFixtureRecord(const ValueMap& record, std::int64_t nowMillis);

} // namespace quorl
