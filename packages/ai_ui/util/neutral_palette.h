#pragma once

// The neutral colours of a brand kit, derived from its primary colour: page, surface and
// elevated backgrounds, three text strengths and a border, each at a fixed tone of the light or
// the dark theme with the primary's hue and a very low chroma (greys faintly tinted with the
// brand), and a readable colour on top of the primary and of the accent. Colours are worked in
// HCT (the toolkit's colour science) and written as "#AARRGGBB" in upper case; every result is
// opaque, whatever the alpha of the colours given.
//
// Pure functions; any thread.

#include "toolkit/foundation/brightness.h"
#include "toolkit/foundation/color.h"

#include <QString>

#include <utility>
#include <vector>

namespace quorl {

struct NeutralPaletteInputs {
    tk::Color primary;
    // The kit's accent of that theme, or its primary when it has none.
    tk::Color accent;
    tk::Brightness brightness = tk::Brightness::light;
};

// Token to colour text, nine entries in this order: "backgroundPage", "backgroundSurface",
// "backgroundElevated", "textPrimary", "textSecondary", "textMuted", "border", "onPrimary",
// "onAccent".
[[nodiscard]] std::vector<std::pair<QString, QString>>
generateNeutralsFromPrimary(const NeutralPaletteInputs& inputs);

// "background", "text" or "border" for the seven neutrals; "onColor" for any other token.
[[nodiscard]] QString brandNeutralRole(QStringView token);

// The readable colour on top of a colour of that HCT hue and tone: a very dark tinted grey
// (tone 15) from tone 60 up, white (tone 100) below.
[[nodiscard]] tk::Color readableOnColor(double hue, double tone);

} // namespace quorl
