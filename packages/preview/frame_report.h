#pragma once

// The one-line report of the editor's frame timings that its debug hook answers after measuring
// for a few seconds: frames and rate, the worst frame, how many took longer than 16 ms, and how
// many tickers ran.

#include "base/value.h"

#include <QString>

#include <vector>

namespace quorl {

[[nodiscard]] QString describeFrames(const std::vector<Duration>& durations, int tickers,
                                     double seconds);

} // namespace quorl
