#pragma once

// The aggregate functions of expressions (first, last, sum, min, max, avg, count, accumulate) and
// fade, which sets the opacity of a 0xAARRGGBB colour.

namespace quorl {

// Registers first, last, sum, min, max, avg, count, fade and accumulate, in that order.
void registerAggregateFunctions();

} // namespace quorl
