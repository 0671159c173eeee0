#pragma once

// Dynamic colours: a colour role described by rules instead of a fixed value. A role picks a
// palette of the scheme and a tone; the tone is then moved as little as needed to keep the
// contrast its curve asks for against its background, and paired roles (a colour and its
// container) keep a minimum tone distance.
//
// The roles are immutable tables (material_dynamic_colors.h); thread-safe.

#include "toolkit/material/color_science/hct.h"
#include "toolkit/material/color_science/tonal_palette.h"

#include <cstdint>
#include <optional>

namespace tk::color_science {

// A scheme's inputs: the seed colour, light or dark, the contrast level (-1 reduced, 0
// standard, 1 high) and the six palettes the roles draw from.
struct DynamicScheme {
    Hct sourceColor = Hct::fromArgb(0xFF000000);
    bool isDark = false;
    double contrastLevel = 0.0;
    TonalPalette primaryPalette, secondaryPalette, tertiaryPalette;
    TonalPalette neutralPalette, neutralVariantPalette, errorPalette;
};

// A contrast ratio for each contrast level: reduced (-1), standard (0), medium (0.5), high (1);
// linear in between.
struct ContrastCurve {
    double low = 0, normal = 0, medium = 0, high = 0;
    [[nodiscard]] double get(double contrastLevel) const;
};

struct DynamicColor;

// Which of two paired roles must lie toward the background or away from it.
enum class TonePolarity { darker, lighter, nearer, farther };

// Two roles that keep at least `delta` of tone between them. With stayTogether, when the farther
// one falls into tones 50..59 both move out of that range together.
struct ToneDeltaPair {
    const DynamicColor* roleA = nullptr;
    const DynamicColor* roleB = nullptr;
    double delta = 0;
    TonePolarity polarity = TonePolarity::nearer;
    bool stayTogether = false;
};

struct DynamicColor {
    using PaletteOf = const TonalPalette& (*)(const DynamicScheme&);
    using ToneOf = double (*)(const DynamicScheme&);
    using ColorOf = const DynamicColor* (*)(const DynamicScheme&);
    using PairOf = ToneDeltaPair (*)(const DynamicScheme&);

    PaletteOf palette = nullptr;
    ToneOf tone = nullptr;
    // Backgrounds never take tones 50..59, where neither light nor dark text reads well.
    bool isBackground = false;
    ColorOf background = nullptr;
    ColorOf secondBackground = nullptr;
    std::optional<ContrastCurve> contrastCurve{};
    PairOf toneDeltaPair = nullptr;

    // The tone after the contrast rules.
    [[nodiscard]] double getTone(const DynamicScheme& scheme) const;
    [[nodiscard]] std::uint32_t getArgb(const DynamicScheme& scheme) const;

    // The tone against `backgroundTone` that reaches `ratio`, preferring light text on dark
    // backgrounds and dark text on light ones.
    [[nodiscard]] static double foregroundTone(double backgroundTone, double ratio);
    [[nodiscard]] static bool tonePrefersLightForeground(double tone);

private:
    double pairedTone(const DynamicScheme& scheme) const;
    double singleTone(const DynamicScheme& scheme) const;
};

} // namespace tk::color_science
