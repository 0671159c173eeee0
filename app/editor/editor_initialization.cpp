/*
 * Turns optional text into seconds: "45" gives 30, "0.1" gives 0.5, and "abc" or "inf" gives 2.
 */
#include "editor/editor_initialization.h"

#include <algorithm>
#include <cmath>

namespace quorl {

double editorFramesSeconds(const std::optional<QString>& seconds)
{
    double value = 2;
    if (seconds) {
        bool number = false;
        const double parsed = seconds->trimmed().toDouble(&number);
        if (number && std::isfinite(parsed))
            value = parsed;
    }
    return std::clamp(value, 0.5, 30.0);
}

} // namespace quorl
