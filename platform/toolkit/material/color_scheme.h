#pragma once

// The colour roles of a Material 3 colour scheme. Components read roles, never fixed colours, so
// one scheme recolours everything. light() and dark() are the Material 3 baseline schemes;
// baseline2018Light()/Dark() the older fixed schemes that documents start from when they name
// their own roles; fromSeed() the schemes generated from one colour (color_science/).

#include "toolkit/foundation/brightness.h"
#include "toolkit/foundation/color.h"

#include <QString>

#include <functional>
#include <vector>

namespace tk {

struct ColorScheme {
    Brightness brightness = Brightness::light;
    Color primary, onPrimary, primaryContainer, onPrimaryContainer;
    Color primaryFixed, primaryFixedDim, onPrimaryFixed, onPrimaryFixedVariant;
    Color secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    Color secondaryFixed, secondaryFixedDim, onSecondaryFixed, onSecondaryFixedVariant;
    Color tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    Color tertiaryFixed, tertiaryFixedDim, onTertiaryFixed, onTertiaryFixedVariant;
    Color error, onError, errorContainer, onErrorContainer;
    Color surface, onSurface, surfaceDim, surfaceBright;
    Color surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
        surfaceContainerHighest;
    Color onSurfaceVariant, outline, outlineVariant, shadow, scrim;
    Color inverseSurface, onInverseSurface, inversePrimary, surfaceTint;

    static ColorScheme light();
    static ColorScheme dark();
    static ColorScheme forBrightness(Brightness brightness)
    {
        return brightness == Brightness::dark ? dark() : light();
    }
    // The fixed schemes with primary 0xFF6200EE (light) and 0xFFBB86FC (dark); roles they do not
    // name follow from the named ones.
    static ColorScheme baseline2018Light();
    static ColorScheme baseline2018Dark();

    // The standard blue that seeds a scheme when nothing else does.
    static constexpr Color kDefaultSeed = Color(0xFF2196F3);
    // The tonal-spot scheme of a seed colour: every role a tone of a palette of the seed's hue,
    // with the contrast rules of the Material dynamic colours. Only the seed's hue is kept; its
    // alpha is ignored.
    static ColorScheme fromSeed(Color seed, Brightness brightness = Brightness::light);

    // Each role with its name, in the order documents list them ("primary", "onPrimary", ...).
    static const std::vector<std::pair<QString, Color ColorScheme::*>>& roles();
    // The role of that name, or null.
    Color* role(const QString& name);

    friend bool operator==(const ColorScheme&, const ColorScheme&) = default;
};

} // namespace tk
