#include "toolkit/foundation/dump_format.h"

#include <cmath>

namespace tk {

QString dumpNumber(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Avoid "-0.00" for values that round to zero from below.
    if (std::abs(v) < 0.005)
        v = 0;
    return QString::number(v, 'f', 2);
}

} // namespace tk
