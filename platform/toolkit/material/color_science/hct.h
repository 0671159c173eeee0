#pragma once

// HCT: a colour as hue and chroma of CAM16 and tone (CIE L*). Tone alone decides contrast, so
// colours of one tone are equally light whatever their hue; hue and chroma are perceptual.
//
// A plain value; thread-safe.

#include <cstdint>

namespace tk::color_science {

class Hct {
public:
    // The colour nearest to that hue, chroma and tone (chroma limited to what sRGB allows).
    [[nodiscard]] static Hct from(double hue, double chroma, double tone);
    [[nodiscard]] static Hct fromArgb(std::uint32_t argb);

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    double tone() const { return m_tone; }
    std::uint32_t argb() const { return m_argb; }

private:
    explicit Hct(std::uint32_t argb);

    double m_hue = 0;
    double m_chroma = 0;
    double m_tone = 0;
    std::uint32_t m_argb = 0;
};

} // namespace tk::color_science
