/*
 * Converts between 8-bit sRGB, linear RGB, XYZ, Y and L* by chaining small steps: xyzFromArgb()
 * linearizes the components and applies a matrix, and argbFromXyz() runs the inverse path, ending
 * in rounding and clamping. L* depends on Y alone. The matrices, the transfer curve and the L*
 * curve come in inverse pairs whose halves must change together.
 */
#include "toolkit/material/color_science/color_math.h"

#include <algorithm>
#include <cmath>

namespace tk::color_science {

const Mat3 kSrgbToXyz = {{
    {0.41233895, 0.35762064, 0.18051042},
    {0.2126, 0.7152, 0.0722},
    {0.01932141, 0.11916382, 0.95034478},
}};

const Mat3 kXyzToSrgb = {{
    {3.2413774792388685, -1.5376652402851851, -0.49885366846268053},
    {-0.9691452513005321, 1.8758853451067872, 0.04156585616912061},
    {0.05562093689691305, -0.20395524564742123, 1.0571799111220335},
}};

const Vec3 kWhitePointD65 = {95.047, 100.0, 108.883};

namespace {

// The CIE constants of the L* curve: its linear segment below epsilon, with slope kappa.
constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

double labF(double t)
{
    return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16) / 116;
}

double labInvf(double ft)
{
    const double ft3 = ft * ft * ft;
    return ft3 > kEpsilon ? ft3 : (116 * ft - 16) / kKappa;
}

} // namespace

// Takes the dot product of the vector with each matrix row, so it acts as matrix times column
// vector; in a product of matrices the right-hand one applies first.
Vec3 multiply(const Vec3& row, const Mat3& matrix)
{
    Vec3 result{};
    for (int i = 0; i < 3; ++i)
        result[i] = row[0] * matrix[i][0] + row[1] * matrix[i][1] + row[2] * matrix[i][2];
    return result;
}

std::uint32_t argbFromRgb(int red, int green, int blue)
{
    return 0xFF000000u | (std::uint32_t(red & 0xff) << 16) | (std::uint32_t(green & 0xff) << 8) |
           std::uint32_t(blue & 0xff);
}

double linearized(int component)
{
    const double normalized = component / 255.0;
    // Component 10 (0.0392) still falls on the linear segment, 11 (0.0431) on the power curve. The
    // solver's critical planes repeat this formula and must match it.
    if (normalized <= 0.040449936)
        return normalized / 12.92 * 100.0;
    return std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
}

double trueDelinearized(double linear)
{
    const double normalized = linear / 100.0;
    const double delinearized = normalized <= 0.0031308
                                    ? normalized * 12.92
                                    : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
    return delinearized * 255.0;
}

int delinearized(double linear)
{
    // Out-of-range input ends at 0 or 255 here; argbFromRgb() would wrap it instead, since it
    // keeps just the low eight bits.
    return std::clamp(int(std::round(trueDelinearized(linear))), 0, 255);
}

std::uint32_t argbFromLinrgb(const Vec3& linrgb)
{
    return argbFromRgb(delinearized(linrgb[0]), delinearized(linrgb[1]), delinearized(linrgb[2]));
}

Vec3 xyzFromArgb(std::uint32_t argb)
{
    const Vec3 linrgb = {linearized(redOf(argb)), linearized(greenOf(argb)),
                         linearized(blueOf(argb))};
    return multiply(linrgb, kSrgbToXyz);
}

std::uint32_t argbFromXyz(const Vec3& xyz)
{
    return argbFromLinrgb(multiply(xyz, kXyzToSrgb));
}

double yFromLstar(double lstar)
{
    return 100.0 * labInvf((lstar + 16.0) / 116.0);
}

double lstarFromY(double y)
{
    return labF(y / 100.0) * 116.0 - 16.0;
}

double lstarFromArgb(std::uint32_t argb)
{
    return lstarFromY(xyzFromArgb(argb)[1]);
}

std::uint32_t argbFromLstar(double lstar)
{
    // The Y row of kSrgbToXyz sums to 1, so the linear component of a grey equals its Y: L* 50
    // gives Y 18.4 and component 119.
    const int component = delinearized(yFromLstar(lstar));
    return argbFromRgb(component, component, component);
}

double sanitizeDegrees(double degrees)
{
    // fmod keeps the sign, so -30 stays -30 and then becomes 330.
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

double signum(double x)
{
    return x < 0 ? -1.0 : x == 0 ? 0.0 : 1.0;
}

double lerp(double start, double stop, double amount)
{
    return (1.0 - amount) * start + amount * stop;
}

} // namespace tk::color_science
