#pragma once

// CAM16, the colour appearance model that HCT takes hue and chroma from, with the viewing
// conditions it is evaluated under. Only the standard conditions are used: the D65 white point,
// an adapting luminance of a grey at L* 50 seen under 200 lux, a background of L* 50, average
// surround, no discounting of the illuminant.
//
// Pure values; the standard conditions are computed once and shared read-only.

#include "toolkit/material/color_science/color_math.h"

namespace tk::color_science {

struct ViewingConditions {
    double n = 0, aw = 0, nbb = 0, ncb = 0, c = 0, nc = 0;
    Vec3 rgbD{};
    double fl = 0, fLRoot = 0, z = 0;

    [[nodiscard]] static const ViewingConditions& standard();
    [[nodiscard]] static ViewingConditions make(const Vec3& whitePoint, double adaptingLuminance,
                                                double backgroundLstar, double surround,
                                                bool discountingIlluminant);
};

// XYZ to the CAM16 cone responses, and back.
extern const Mat3 kXyzToCam16Rgb;
extern const Mat3 kCam16RgbToXyz;

struct Cam16 {
    double hue = 0;    // degrees, 0 <= hue < 360
    double chroma = 0; // C
    double j = 0;      // lightness J

    [[nodiscard]] static Cam16 fromArgb(std::uint32_t argb);
    [[nodiscard]] static Cam16 fromXyz(const Vec3& xyz, const ViewingConditions& conditions);
};

} // namespace tk::color_science
