#pragma once

// Finds the sRGB colour of a hue, chroma and tone (HCT: CAM16 hue and chroma, L* tone). When the
// chroma cannot be reached in sRGB at that tone, the answer keeps hue and tone and has the most
// chroma sRGB allows.
//
// Pure function; thread-safe.

#include <cstdint>

namespace tk::color_science {

// hue in degrees (any value, taken modulo 360), chroma >= 0, tone 0..100; an opaque colour.
[[nodiscard]] std::uint32_t solveToArgb(double hueDegrees, double chroma, double lstar);

} // namespace tk::color_science
