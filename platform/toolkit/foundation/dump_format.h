#pragma once

// How dumps (layout trees, display lists) write numbers: two decimals, a point as separator
// whatever the locale, "Infinity" and "NaN" spelled out, so dumps compare as text across machines.

#include <QString>

namespace tk {

[[nodiscard]] QString dumpNumber(double v);

} // namespace tk
