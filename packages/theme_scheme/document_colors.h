#pragma once

// The colours of a theme document (a map decoded from JSON): its colour tokens, its brightness,
// and the colour scheme with the surfaces its tokens give. The native renderer's theme data and
// the web page's colour variables are both made from this one reading, so a page has the same
// colours on both sides.
//
// Tokens are looked up in the document's "colors" object, then at its top level. A token that is
// present but does not parse is opaque black; an absent token leaves its role to the scheme.
// Pure functions; thread-safe.

#include "base/value.h"
#include "base/value_map.h"

#include "toolkit/material/color_scheme.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace quorl {

struct ThemeDocumentColors {
    // Seeded from the "primary" token (the baseline scheme without one), then the roles the tokens
    // name replaced.
    tk::ColorScheme scheme;
    // Beside the scheme, what the tokens set; absent ones follow the scheme.
    std::optional<tk::Color> page;    // "backgroundPage": the page behind everything
    std::optional<tk::Color> canvas;  // "backgroundSurface"
    std::optional<tk::Color> card;    // "backgroundElevated"
    std::optional<tk::Color> divider; // "border"
    std::optional<tk::Color> icon;    // "icon", else "iconMuted"

    [[nodiscard]] tk::Color pageColor() const { return page.value_or(scheme.surface); }
    [[nodiscard]] tk::Color canvasColor() const { return canvas.value_or(scheme.surface); }
};

namespace theme_colors {

// The token's colour, or nothing when the document does not name it.
[[nodiscard]] std::optional<tk::Color> token(const ValueMap& document, const QString& name);

// "brightness" "dark" or "light" as written; otherwise the luminance of "backgroundPage", else of
// "backgroundSurface" (below one half is dark); light without either.
[[nodiscard]] tk::Brightness brightness(const ValueMap& document);

[[nodiscard]] ThemeDocumentColors of(const ValueMap& document);

// Every colour a page can name by role: the scheme's roles ("primary", "onSurface",
// "surfaceContainerLow", ...) and the theme-document tokens the components read
// ("backgroundPage", "backgroundSurface", "backgroundElevated", "border", "borderSoft",
// "textPrimary", "textMuted", "accent", "onAccent", "primarySoft"), each once, in that order.
[[nodiscard]] std::vector<std::pair<QString, tk::Color>> named(const ThemeDocumentColors& colors);

} // namespace theme_colors

} // namespace quorl
