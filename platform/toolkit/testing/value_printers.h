#pragma once

// How GoogleTest prints the toolkit's geometry values in failure messages.

#include "toolkit/foundation/geometry.h"

#include <ostream>

namespace tk {

inline void PrintTo(const Offset& o, std::ostream* os)
{
    *os << "Offset(" << o.dx << ", " << o.dy << ")";
}

inline void PrintTo(const Size& s, std::ostream* os)
{
    *os << "Size(" << s.width << ", " << s.height << ")";
}

inline void PrintTo(const Rect& r, std::ostream* os)
{
    *os << "Rect.LTWH(" << r.left << ", " << r.top << ", " << r.width() << ", " << r.height()
        << ")";
}

} // namespace tk
