#pragma once

// The colour arithmetic under the perceptual colour models: sRGB transfer curves, CIE XYZ, L*
// (CIE lightness) and relative luminance Y, and angle helpers. Linear RGB and XYZ components
// are on a 0..100 scale; 8-bit components 0..255; colours are 0xAARRGGBB.
//
// Pure functions; thread-safe.

#include <array>
#include <cstdint>

namespace tk::color_science {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

// sRGB primaries under D65 to CIE XYZ, and back.
extern const Mat3 kSrgbToXyz;
extern const Mat3 kXyzToSrgb;
// Y of the D65 white point is 100.
extern const Vec3 kWhitePointD65;

[[nodiscard]] Vec3 multiply(const Vec3& row, const Mat3& matrix);

[[nodiscard]] constexpr int redOf(std::uint32_t argb)
{
    return int((argb >> 16) & 0xff);
}
[[nodiscard]] constexpr int greenOf(std::uint32_t argb)
{
    return int((argb >> 8) & 0xff);
}
[[nodiscard]] constexpr int blueOf(std::uint32_t argb)
{
    return int(argb & 0xff);
}
[[nodiscard]] std::uint32_t argbFromRgb(int red, int green, int blue);

// An 8-bit sRGB component to linear light (0..100), and back (rounded and limited to 0..255).
[[nodiscard]] double linearized(int component);
[[nodiscard]] int delinearized(double linear);
// The unrounded inverse of linearized: 0..255 for 0..100.
[[nodiscard]] double trueDelinearized(double linear);

// An opaque colour from linear RGB (0..100 per component).
[[nodiscard]] std::uint32_t argbFromLinrgb(const Vec3& linrgb);
[[nodiscard]] Vec3 xyzFromArgb(std::uint32_t argb);
[[nodiscard]] std::uint32_t argbFromXyz(const Vec3& xyz);

// L* (0..100) and relative luminance Y (0..100) of each other.
[[nodiscard]] double yFromLstar(double lstar);
[[nodiscard]] double lstarFromY(double y);
// L* of a colour; the grey of an L*.
[[nodiscard]] double lstarFromArgb(std::uint32_t argb);
[[nodiscard]] std::uint32_t argbFromLstar(double lstar);

[[nodiscard]] double sanitizeDegrees(double degrees);
[[nodiscard]] double signum(double x);
[[nodiscard]] double lerp(double start, double stop, double amount);

} // namespace tk::color_science
