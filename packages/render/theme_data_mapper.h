#pragma once

// QuorlThemeDataMapper: a published theme map (a composed theme document: colour tokens,
// typography, named text styles, per-toolkit overrides) turned into the toolkit's material and
// cupertino theme data. The ambient theme view calls it whenever the theme changes.
//
// Colour tokens are looked up in "colors", then at the top level; a token that does not parse is
// opaque black, an absent one leaves the generated role. A section or text-style entry of the
// wrong kind is ignored; a "fontFamily" that is not text fails the mapping.
//
// Pure functions; no state.

#include "base/result.h"
#include "base/value_map.h"

#include "toolkit/cupertino/cupertino_theme.h"
#include "toolkit/material/theme_data.h"

#include <QString>

#include <optional>

namespace quorl {

class QuorlThemeDataMapper {
public:
    [[nodiscard]] static Result<tk::ThemeData> materialThemeFromDocument(const ValueMap& document);
    [[nodiscard]] static tk::CupertinoThemeData
    cupertinoThemeFromDocument(const ValueMap& document);
    // "brightness" exactly "dark" or "light"; else the luminance of the page (or surface)
    // background: below 0.5 dark; light without either.
    [[nodiscard]] static tk::Brightness brightness(const ValueMap& document);
    [[nodiscard]] static std::optional<tk::Color> color(const ValueMap& document,
                                                        const QString& token);
};

} // namespace quorl
