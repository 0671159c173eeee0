#pragma once

// The timing of a path track: a track with a `speed` walks from key value to key value, so each
// key's moment follows from the distances walked, the speed and the pauses on the way.

#include "base/value.h"

#include <optional>
#include <vector>

namespace quorl {

// The distance between two key values: the absolute difference of two numbers, the Euclidean
// distance of two lists of numbers of equal length; nothing otherwise.
[[nodiscard]] std::optional<double> pathSegmentLength(const Value& from, const Value& to);

// One moment in seconds per key: the first at 0, each next one the previous moment plus the
// previous key's pause (0 past the end of `pauses`) plus the distance divided by `speed`.
// Nothing when `speed` is not greater than 0 (a NaN speed proceeds), when there are no keys, or
// when a distance cannot be measured.
[[nodiscard]] std::optional<std::vector<double>>
pathKeyTimes(const std::vector<Value>& values, const std::vector<double>& pauses, double speed);

} // namespace quorl
