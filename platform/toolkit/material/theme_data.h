#pragma once

// Everything Material components read for their look: the colour scheme, the type scale, the icon
// theme, the font family and the named colours that older components use. light() and dark() are
// the Material 3 defaults; fromScheme() derives the rest from a scheme, as a theme document or a
// Theme element gives one.

#include "toolkit/material/color_scheme.h"
#include "toolkit/material/component_themes.h"
#include "toolkit/material/text_theme.h"
#include "toolkit/widgets/icon_theme.h"

#include <optional>

namespace tk {

struct ThemeData {
    bool useMaterial3 = true;
    Brightness brightness = Brightness::light;
    ColorScheme colorScheme = ColorScheme::light();
    TextTheme textTheme{};
    IconThemeData iconTheme{};
    QString fontFamily{};
    bool applyElevationOverlayColor = false;

    Color canvasColor, cardColor, disabledColor, dividerColor, focusColor, highlightColor,
        hintColor, hoverColor, primaryColor, primaryColorDark, primaryColorLight,
        scaffoldBackgroundColor, secondaryHeaderColor, shadowColor, splashColor,
        unselectedWidgetColor;

    AppBarThemeData appBarTheme{};
    ElevatedButtonThemeData elevatedButtonTheme{};
    InputDecorationThemeData inputDecorationTheme{};
    CardThemeData cardTheme{};
    NavigationBarThemeData navigationBarTheme{};
    ButtonThemeData filledButtonTheme{};
    ButtonThemeData outlinedButtonTheme{};
    ButtonThemeData textButtonTheme{};
    ButtonThemeData iconButtonTheme{};
    SliderThemeData sliderTheme{};
    // How compact components are, and whether their pointer targets are padded to 48 pixels.
    VisualDensity visualDensity = VisualDensity::standard();
    MaterialTapTargetSize materialTapTargetSize = MaterialTapTargetSize::padded;

    static ThemeData light() { return fromScheme(ColorScheme::light()); }
    static ThemeData dark() { return fromScheme(ColorScheme::dark()); }
    // A theme whose colours, text and icons follow `scheme`, set in `fontFamily` (Inter when
    // empty).
    static ThemeData fromScheme(const ColorScheme& scheme, const QString& fontFamily = {});

    friend bool operator==(const ThemeData&, const ThemeData&) = default;
};

} // namespace tk
