/*
 * Packs four 8-bit channels into one integer and unpacks them by shifting and masking. The
 * factories and the with... methods go through fromARGB, and fractional opacity is first turned
 * into an alpha step by alphaFromOpacity.
 */
#pragma once

// A 32-bit ARGB colour, not premultiplied, as documents write it (0xAARRGGBB).

#include <cmath>
#include <cstdint>

namespace tk {

class Color {
public:
    constexpr Color() = default;
    constexpr explicit Color(std::uint32_t argb)
        : m_argb(argb)
    {}

    static constexpr Color fromARGB(int a, int r, int g, int b)
    {
        // Masking wraps rather than limits: 256 becomes 0. The casts to unsigned come before the
        // shifts, so an alpha of 128 or more does not run into a sign bit.
        return Color((std::uint32_t(a & 0xff) << 24) | (std::uint32_t(r & 0xff) << 16) |
                     (std::uint32_t(g & 0xff) << 8) | std::uint32_t(b & 0xff));
    }
    // Opacity 0..1 (outside values are limited) rounded to the nearest alpha step.
    static Color fromRGBO(int r, int g, int b, double opacity)
    {
        return fromARGB(alphaFromOpacity(opacity), r, g, b);
    }
    static constexpr Color transparent() { return Color(0); }

    constexpr std::uint32_t value() const { return m_argb; }
    constexpr int alpha() const { return int(m_argb >> 24); }
    constexpr int red() const { return int((m_argb >> 16) & 0xff); }
    constexpr int green() const { return int((m_argb >> 8) & 0xff); }
    constexpr int blue() const { return int(m_argb & 0xff); }
    constexpr double opacity() const { return alpha() / 255.0; }
    constexpr bool isOpaque() const { return alpha() == 0xff; }

    constexpr Color withAlpha(int a) const { return fromARGB(a, red(), green(), blue()); }
    // Replaces the current alpha; it does not multiply by it.
    Color withOpacity(double opacity) const { return withAlpha(alphaFromOpacity(opacity)); }

    friend constexpr bool operator==(Color, Color) = default;

private:
    static int alphaFromOpacity(double opacity)
    {
        // Written negated so that NaN also gives 0 and never reaches lround.
        if (!(opacity > 0))
            return 0;
        if (opacity >= 1)
            return 255;
        // 0.5 gives 127.5, which rounds to 128.
        return int(std::lround(opacity * 255));
    }

    std::uint32_t m_argb = 0;
};

} // namespace tk
