#pragma once

// The numeric functions of expressions: rounding, display formatting (toFixed, separators,
// compact), interpolation (lerp, clamp, resample), trigonometry and powers, and randomness
// (random, and rand, a pure hash of its seed shared bit for bit with the web client script).

#include "base/result.h"

#include <QString>

#include <cstdint>

namespace quorl {

// Registers the seventeen numeric functions in their documented order.
void registerNumericFunctions();

// The number with exactly `digits` decimals (0 to 20; other counts fail), as toFixed writes it.
[[nodiscard]] Result<QString> fixedPointText(double value, std::int64_t digits);
// rand's hash of the integer part of a finite seed: a double in [0, 1).
[[nodiscard]] double seededRandom(double seed);

} // namespace quorl
