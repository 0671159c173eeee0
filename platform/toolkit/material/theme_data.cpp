/*
 * Derives a complete theme from a colour scheme, so that the light and dark defaults and custom
 * schemes go through the same rules. Fields not assigned here, such as the component themes, keep
 * the defaults of ThemeData.
 */
#include "toolkit/material/theme_data.h"

#include "toolkit/text/font_registry.h"

namespace tk {

ThemeData ThemeData::fromScheme(const ColorScheme& scheme, const QString& fontFamily)
{
    const bool dark = scheme.brightness == Brightness::dark;
    ThemeData t;
    t.brightness = scheme.brightness;
    t.colorScheme = scheme;
    t.fontFamily = fontFamily;
    // An empty family falls back to Inter for the type scale only; t.fontFamily itself stays
    // empty.
    t.textTheme =
        TextTheme::material3(scheme.onSurface, fontFamily.isEmpty() ? kInterFamily : fontFamily);
    t.iconTheme = IconThemeData{24.0, scheme.onSurface, 1.0};
    t.canvasColor = scheme.surface;
    t.cardColor = scheme.surface;
    t.scaffoldBackgroundColor = scheme.surface;
    t.dividerColor = scheme.outlineVariant;
    t.shadowColor = scheme.shadow;
    // Dark themes use the surface colour here, so code that wants the accent in both modes should
    // read colorScheme.primary.
    t.primaryColor = dark ? scheme.surface : scheme.primary;
    t.primaryColorLight = scheme.primaryContainer;
    t.primaryColorDark = scheme.onPrimaryContainer;
    t.secondaryHeaderColor = scheme.secondaryContainer;
    // The translucent overlays of the Material state layers.
    t.disabledColor = dark ? Color(0x62FFFFFF) : Color(0x61000000);
    // These overlays depend on brightness alone, so a custom scheme does not tint them.
    t.focusColor = dark ? Color(0x1FFFFFFF) : Color(0x1F000000);
    t.hoverColor = dark ? Color(0x0AFFFFFF) : Color(0x0A000000);
    t.highlightColor = dark ? Color(0x40CCCCCC) : Color(0x66BCBCBC);
    t.splashColor = dark ? Color(0x40CCCCCC) : Color(0x66C8C8C8);
    t.hintColor = dark ? Color(0x99FFFFFF) : Color(0x99000000);
    t.unselectedWidgetColor = dark ? Color(0xB3FFFFFF) : Color(0x8A000000);
    return t;
}

} // namespace tk
