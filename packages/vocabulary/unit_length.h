#pragma once

// Telling a viewport-relative or percent length ("50vh", "-2.5dvw", "100%") from other values.

#include "base/value.h"

namespace quorl {

// True for a text that, trimmed and with one pair of enclosing quotes removed, is a number with
// one of the units svh, lvh, dvh, vh, svw, lvw, dvw, vw, vmin, vmax or %.
[[nodiscard]] bool isUnitLength(const Value& value);

} // namespace quorl
