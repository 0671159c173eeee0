#pragma once

// A tonal palette: one hue and chroma at every tone from 0 (black) to 100 (white). The roles of
// a dynamic scheme each pick a tone of one of the scheme's palettes.
//
// A value; tones are solved on every call (schemes ask each tone a few times at most).

#include <cstdint>

namespace tk::color_science {

class TonalPalette {
public:
    TonalPalette() = default;
    TonalPalette(double hue, double chroma)
        : m_hue(hue)
        , m_chroma(chroma)
    {}

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    // The colour of this hue and chroma at the tone (0..100, fractions allowed).
    [[nodiscard]] std::uint32_t tone(double tone) const;

private:
    double m_hue = 0;
    double m_chroma = 0;
};

} // namespace tk::color_science
