#pragma once

// Clamping that cannot misbehave on bad input. std::clamp is undefined when the bounds cross and
// passes NaN through; values that reach the toolkit from documents can be anything, so the
// toolkit clamps with safeClamp only.

#include <cmath>

namespace tk {

// `value` limited to [lo, hi]. Crossing bounds (lo > hi, or a NaN bound) give `lo`; a NaN value
// gives `lo` too, so the result is always one of the bounds or a value between them.
[[nodiscard]] inline double safeClamp(double value, double lo, double hi)
{
    if (!(lo <= hi))
        return lo;
    if (std::isnan(value) || value < lo)
        return lo;
    if (value > hi)
        return hi;
    return value;
}

} // namespace tk
