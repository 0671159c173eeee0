/*
 * Turns a colour, given as XYZ or ARGB, into CAM16 hue, chroma and lightness. make() works out in
 * advance what depends on the surroundings alone, and fromXyz() combines those constants with the
 * colour's cone responses. Both apply the same compression curve and the same channel weights,
 * which is what puts the white point at J = 100.
 */
#include "toolkit/material/color_science/cam16.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tk::color_science {

// Each row sums to 1, so an XYZ of (100, 100, 100) gives 100 in each channel. The HCT solver
// derives its own tables from this matrix, which keeps both directions in step.
const Mat3 kXyzToCam16Rgb = {{
    {0.401288, 0.650173, -0.051461},
    {-0.250268, 1.204414, 0.045854},
    {-0.002079, 0.048952, 0.953127},
}};

const Mat3 kCam16RgbToXyz = {{
    {1.8620678, -1.0112547, 0.14918678},
    {0.38752654, 0.62144744, -0.00897398},
    {-0.0158415, -0.03412294, 1.0499644},
}};

const ViewingConditions& ViewingConditions::standard()
{
    static const ViewingConditions conditions =
        make(kWhitePointD65, 200.0 / std::numbers::pi * yFromLstar(50.0) / 100.0, 50.0, 2.0, false);
    return conditions;
}

ViewingConditions ViewingConditions::make(const Vec3& whitePoint, double adaptingLuminance,
                                          double backgroundLstar, double surround,
                                          bool discountingIlluminant)
{
    // A background of L* 0 would make n zero, and nbb below would then divide by zero.
    backgroundLstar = std::max(0.1, backgroundLstar);
    const Vec3 rgbW = multiply(whitePoint, kXyzToCam16Rgb);
    const double f = 0.8 + surround / 10.0;
    const double c =
        f >= 0.9 ? lerp(0.59, 0.69, (f - 0.9) * 10.0) : lerp(0.525, 0.59, (f - 0.8) * 10.0);
    // The degree of adaptation to the illuminant: the standard conditions have f = 1 and an
    // adapting luminance of about 11.7, which gives about 0.85.
    double d = discountingIlluminant
                   ? 1.0
                   : f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
    d = std::clamp(d, 0.0, 1.0);

    ViewingConditions v;
    v.nc = f;
    v.c = c;
    // With d = 1 the white point is scaled to 100 in each channel; with d = 0 the factor is 1.
    for (int i = 0; i < 3; ++i)
        v.rgbD[i] = d * (100.0 / rgbW[i]) + 1.0 - d;
    const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
    const double k4 = k * k * k * k;
    const double k4F = 1.0 - k4;
    v.fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
    v.fLRoot = std::pow(v.fl, 0.25);
    v.n = yFromLstar(backgroundLstar) / whitePoint[1];
    v.z = 1.48 + std::sqrt(v.n);
    v.nbb = 0.725 / std::pow(v.n, 0.2);
    v.ncb = v.nbb;
    Vec3 rgbA{};
    for (int i = 0; i < 3; ++i) {
        const double factor = std::pow(v.fl * v.rgbD[i] * rgbW[i] / 100.0, 0.42);
        rgbA[i] = 400.0 * factor / (factor + 27.13);
    }
    v.aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * v.nbb;
    return v;
}

Cam16 Cam16::fromArgb(std::uint32_t argb)
{
    return fromXyz(xyzFromArgb(argb), ViewingConditions::standard());
}

Cam16 Cam16::fromXyz(const Vec3& xyz, const ViewingConditions& v)
{
    const Vec3 rgbC = multiply(xyz, kXyzToCam16Rgb);
    Vec3 rgbA{};
    // The power is taken of the magnitude and the sign put back afterwards, since pow() of a
    // negative base with a fractional exponent is NaN.
    for (int i = 0; i < 3; ++i) {
        const double discounted = v.rgbD[i] * rgbC[i];
        const double factor = std::pow(v.fl * std::abs(discounted) / 100.0, 0.42);
        rgbA[i] = signum(discounted) * 400.0 * factor / (factor + 27.13);
    }
    // Opponent dimensions: red-green a, yellow-blue b.
    const double a = (11.0 * rgbA[0] - 12.0 * rgbA[1] + rgbA[2]) / 11.0;
    const double b = (rgbA[0] + rgbA[1] - 2.0 * rgbA[2]) / 9.0;
    const double u = (20.0 * rgbA[0] + 20.0 * rgbA[1] + 21.0 * rgbA[2]) / 20.0;
    const double p2 = (40.0 * rgbA[0] + 20.0 * rgbA[1] + rgbA[2]) / 20.0;

    // atan2 gives -180..180 degrees, so -30 has to become 330.
    double hue = std::atan2(b, a) * 180.0 / std::numbers::pi;
    if (hue < 0)
        hue += 360.0;
    else if (hue >= 360.0)
        hue -= 360.0;

    const double ac = p2 * v.nbb;
    const double j = 100.0 * std::pow(ac / v.aw, v.c * v.z);
    const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
    const double eHue = 0.25 * (std::cos(huePrime * std::numbers::pi / 180.0 + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * v.nc * v.ncb;
    // For black all responses are zero; the 0.305 keeps the divisor above zero, so t and with it
    // the chroma come out as 0.
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(1.64 - std::pow(0.29, v.n), 0.73) * std::pow(t, 0.9);

    Cam16 cam;
    cam.hue = hue;
    cam.j = j;
    cam.chroma = alpha * std::sqrt(j / 100.0);
    return cam;
}

} // namespace tk::color_science
