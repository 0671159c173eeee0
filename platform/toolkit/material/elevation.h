#pragma once

// What elevation does to a Material surface: the shadows under it and the surface-tint colour
// over it, both read from the metrics table. A NaN, infinite or negative elevation counts as 0.

#include "toolkit/foundation/color.h"
#include "toolkit/painting/decoration.h"

#include <optional>
#include <vector>

namespace tk {

// `elevation` when it is finite and positive, else 0.
[[nodiscard]] double sanitizedElevation(double elevation);

// The key and ambient shadows under a surface at `elevation`, in `shadowColor` (none at 0 or
// for a transparent colour).
[[nodiscard]] std::vector<BoxShadow> elevationShadows(double elevation, Color shadowColor);

// The share of the tint over a surface at `elevation` (0 at rest, up to 0.14).
[[nodiscard]] double surfaceTintOpacity(double elevation);

// `surface` with `tint` laid over it at the elevation's opacity; `surface` unchanged without a
// tint.
[[nodiscard]] Color surfaceTintedColor(Color surface, std::optional<Color> tint, double elevation);

// `foreground` composited over `background` (source-over, straight alpha).
[[nodiscard]] Color alphaBlend(Color foreground, Color background);

} // namespace tk
