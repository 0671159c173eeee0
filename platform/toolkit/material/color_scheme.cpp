/*
 * Produces complete colour schemes in three ways: literal tables for the baseline light and dark
 * schemes, a spread of eight named colours for the 2018 pair, and a computed tonal-spot scheme for
 * a seed. The table returned by roles() pairs each role's name with its member pointer; fromSeed()
 * walks it to fill a scheme, and role() searches it to find one colour by name. Seeded schemes are
 * cached per thread, so no lock is needed.
 */
#include "toolkit/material/color_scheme.h"

#include "toolkit/material/color_science/material_dynamic_colors.h"

namespace tk {

// Sets every colour role, which matters beyond the light theme because dark() starts from this
// result. The fixed roles repeat the container pairs here: primaryFixed equals primaryContainer,
// and onPrimaryFixed equals onPrimaryContainer. The surface containers darken from lowest to
// highest.
ColorScheme ColorScheme::light()
{
    ColorScheme s;
    s.brightness = Brightness::light;
    s.primary = Color(0xFF6750A4);
    s.onPrimary = Color(0xFFFFFFFF);
    s.primaryContainer = Color(0xFFEADDFF);
    s.onPrimaryContainer = Color(0xFF21005D);
    s.primaryFixed = Color(0xFFEADDFF);
    s.primaryFixedDim = Color(0xFFD0BCFF);
    s.onPrimaryFixed = Color(0xFF21005D);
    s.onPrimaryFixedVariant = Color(0xFF4F378B);
    s.secondary = Color(0xFF625B71);
    s.onSecondary = Color(0xFFFFFFFF);
    s.secondaryContainer = Color(0xFFE8DEF8);
    s.onSecondaryContainer = Color(0xFF1D192B);
    s.secondaryFixed = Color(0xFFE8DEF8);
    s.secondaryFixedDim = Color(0xFFCCC2DC);
    s.onSecondaryFixed = Color(0xFF1D192B);
    s.onSecondaryFixedVariant = Color(0xFF4A4458);
    s.tertiary = Color(0xFF7D5260);
    s.onTertiary = Color(0xFFFFFFFF);
    s.tertiaryContainer = Color(0xFFFFD8E4);
    s.onTertiaryContainer = Color(0xFF31111D);
    s.tertiaryFixed = Color(0xFFFFD8E4);
    s.tertiaryFixedDim = Color(0xFFEFB8C8);
    s.onTertiaryFixed = Color(0xFF31111D);
    s.onTertiaryFixedVariant = Color(0xFF633B48);
    s.error = Color(0xFFB3261E);
    s.onError = Color(0xFFFFFFFF);
    s.errorContainer = Color(0xFFF9DEDC);
    s.onErrorContainer = Color(0xFF410E0B);
    s.surface = Color(0xFFFEF7FF);
    s.onSurface = Color(0xFF1D1B20);
    s.surfaceDim = Color(0xFFDED8E1);
    s.surfaceBright = Color(0xFFFEF7FF);
    s.surfaceContainerLowest = Color(0xFFFFFFFF);
    s.surfaceContainerLow = Color(0xFFF7F2FA);
    s.surfaceContainer = Color(0xFFF3EDF7);
    s.surfaceContainerHigh = Color(0xFFECE6F0);
    s.surfaceContainerHighest = Color(0xFFE6E0E9);
    s.onSurfaceVariant = Color(0xFF49454F);
    s.outline = Color(0xFF79747E);
    s.outlineVariant = Color(0xFFCAC4D0);
    s.shadow = Color(0xFF000000);
    s.scrim = Color(0xFF000000);
    s.inverseSurface = Color(0xFF322F35);
    s.onInverseSurface = Color(0xFFF5EFF7);
    s.inversePrimary = Color(0xFFD0BCFF);
    s.surfaceTint = Color(0xFF6750A4);
    return s;
}

// Overrides a copy of the light scheme. The twelve fixed roles, shadow and scrim are not assigned,
// so they stay the same in both brightnesses. A role added to light() alone would likewise carry
// its light value into the dark scheme. Here the surface containers lighten from lowest to
// highest, the reverse of light().
ColorScheme ColorScheme::dark()
{
    ColorScheme s = light();
    s.brightness = Brightness::dark;
    s.primary = Color(0xFFD0BCFF);
    s.onPrimary = Color(0xFF381E72);
    s.primaryContainer = Color(0xFF4F378B);
    s.onPrimaryContainer = Color(0xFFEADDFF);
    s.secondary = Color(0xFFCCC2DC);
    s.onSecondary = Color(0xFF332D41);
    s.secondaryContainer = Color(0xFF4A4458);
    s.onSecondaryContainer = Color(0xFFE8DEF8);
    s.tertiary = Color(0xFFEFB8C8);
    s.onTertiary = Color(0xFF492532);
    s.tertiaryContainer = Color(0xFF633B48);
    s.onTertiaryContainer = Color(0xFFFFD8E4);
    s.error = Color(0xFFF2B8B5);
    s.onError = Color(0xFF601410);
    s.errorContainer = Color(0xFF8C1D18);
    s.onErrorContainer = Color(0xFFF9DEDC);
    s.surface = Color(0xFF141218);
    s.onSurface = Color(0xFFE6E0E9);
    s.surfaceDim = Color(0xFF141218);
    s.surfaceBright = Color(0xFF3B383E);
    s.surfaceContainerLowest = Color(0xFF0F0D13);
    s.surfaceContainerLow = Color(0xFF1D1B20);
    s.surfaceContainer = Color(0xFF211F26);
    s.surfaceContainerHigh = Color(0xFF2B2930);
    s.surfaceContainerHighest = Color(0xFF36343B);
    s.onSurfaceVariant = Color(0xFFCAC4D0);
    s.outline = Color(0xFF938F99);
    s.outlineVariant = Color(0xFF49454F);
    s.inverseSurface = Color(0xFFE6E0E9);
    s.onInverseSurface = Color(0xFF322F35);
    s.inversePrimary = Color(0xFF6750A4);
    s.surfaceTint = Color(0xFFD0BCFF);
    return s;
}

namespace {

// Roles a fixed scheme does not name take the nearest named role.
ColorScheme fromNamedRoles(Brightness brightness, Color primary, Color onPrimary, Color secondary,
                           Color onSecondary, Color error, Color onError, Color surface,
                           Color onSurface)
{
    // Tertiary has no parameter of its own and borrows the secondary pair. Outlines take onSurface
    // at full strength, and all the surface containers equal surface, so this scheme has no tonal
    // steps between them. The inverse roles swap surface with onSurface and use onPrimary as the
    // accent.
    ColorScheme s;
    s.brightness = brightness;
    s.primary = s.primaryContainer = s.primaryFixed = s.primaryFixedDim = primary;
    s.onPrimary = s.onPrimaryContainer = s.onPrimaryFixed = s.onPrimaryFixedVariant = onPrimary;
    s.secondary = s.secondaryContainer = s.secondaryFixed = s.secondaryFixedDim = secondary;
    s.onSecondary = s.onSecondaryContainer = s.onSecondaryFixed = s.onSecondaryFixedVariant =
        onSecondary;
    s.tertiary = s.tertiaryContainer = s.tertiaryFixed = s.tertiaryFixedDim = secondary;
    s.onTertiary = s.onTertiaryContainer = s.onTertiaryFixed = s.onTertiaryFixedVariant =
        onSecondary;
    s.error = s.errorContainer = error;
    s.onError = s.onErrorContainer = onError;
    s.surface = s.surfaceDim = s.surfaceBright = s.surfaceContainerLowest = s.surfaceContainerLow =
        s.surfaceContainer = s.surfaceContainerHigh = s.surfaceContainerHighest = surface;
    s.onSurface = s.onSurfaceVariant = s.outline = s.outlineVariant = onSurface;
    s.shadow = s.scrim = Color(0xFF000000);
    s.inverseSurface = onSurface;
    s.onInverseSurface = surface;
    s.inversePrimary = onPrimary;
    s.surfaceTint = primary;
    return s;
}

} // namespace

// The arguments are all plain Colors after the brightness, so a swapped pair would still compile;
// they run as primary, secondary, error and surface, each followed by its "on" colour. Through the
// spread, the outline here becomes black, the value of onSurface.
ColorScheme ColorScheme::baseline2018Light()
{
    return fromNamedRoles(Brightness::light, Color(0xFF6200EE), Color(0xFFFFFFFF),
                          Color(0xFF03DAC6), Color(0xFF000000), Color(0xFFB00020),
                          Color(0xFFFFFFFF), Color(0xFFFFFFFF), Color(0xFF000000));
}

// Secondary is the same colour as in the light scheme, while the black text colours on primary and
// error replace white ones.
ColorScheme ColorScheme::baseline2018Dark()
{
    return fromNamedRoles(Brightness::dark, Color(0xFFBB86FC), Color(0xFF000000), Color(0xFF03DAC6),
                          Color(0xFF000000), Color(0xFFCF6679), Color(0xFF000000),
                          Color(0xFF121212), Color(0xFFFFFFFF));
}

ColorScheme ColorScheme::fromSeed(Color seed, Brightness brightness)
{
    // Themes ask for the same few schemes on every rebuild, and solving the roles takes a few
    // hundred colour solves: the last schemes made on this thread are kept.
    struct Made {
        std::uint32_t seed;
        Brightness brightness;
        ColorScheme scheme;
    };
    // Light and dark schemes of one seed take separate entries, so four entries hold two seeds in
    // both brightnesses.
    constexpr std::size_t kKept = 4;
    thread_local std::vector<Made> made;
    // Forcing the alpha byte to FF before the lookup lets seeds that differ only in alpha share an
    // entry: 0x802196F3 and 0xFF2196F3 both become 0xFF2196F3.
    const std::uint32_t opaqueSeed = seed.value() | 0xFF000000u;
    for (const Made& entry : made) {
        // A hit returns a copy, so a caller can change its scheme without touching the cached one.
        // The entry keeps its place in the list.
        if (entry.seed == opaqueSeed && entry.brightness == brightness)
            return entry.scheme;
    }

    const color_science::DynamicScheme dynamic =
        color_science::tonalSpotScheme(opaqueSeed, brightness == Brightness::dark);
    ColorScheme s;
    s.brightness = brightness;
    // Brightness is set separately because roles() lists only colours. The result of
    // materialRole() is used directly, so each name in the table has to be one it knows.
    for (const auto& [name, member] : roles())
        s.*member = Color(color_science::materialRole(name)->getArgb(dynamic));

    // Entries leave in the order they were made, not by last use: a fifth distinct scheme pushes
    // out the first even if that one was just read. Erasing before the push keeps the size at four
    // or less.
    if (made.size() == kKept)
        made.erase(made.begin());
    made.push_back(Made{opaqueSeed, brightness, s});
    return s;
}

const std::vector<std::pair<QString, Color ColorScheme::*>>& ColorScheme::roles()
{
// Makes the name string and the member pointer from the same token, so the two cannot drift apart.
#define TK_ROLE(name)                                                                              \
    {                                                                                              \
        QStringLiteral(#name), &ColorScheme::name                                                  \
    }
    // Built once, on the first call, and then shared by all callers. A new role needs a line here
    // as well as a member: without it, fromSeed() would leave the member at its default and role()
    // would not find it.
    static const std::vector<std::pair<QString, Color ColorScheme::*>> table = {
        TK_ROLE(primary),
        TK_ROLE(onPrimary),
        TK_ROLE(primaryContainer),
        TK_ROLE(onPrimaryContainer),
        TK_ROLE(primaryFixed),
        TK_ROLE(primaryFixedDim),
        TK_ROLE(onPrimaryFixed),
        TK_ROLE(onPrimaryFixedVariant),
        TK_ROLE(secondary),
        TK_ROLE(onSecondary),
        TK_ROLE(secondaryContainer),
        TK_ROLE(onSecondaryContainer),
        TK_ROLE(secondaryFixed),
        TK_ROLE(secondaryFixedDim),
        TK_ROLE(onSecondaryFixed),
        TK_ROLE(onSecondaryFixedVariant),
        TK_ROLE(tertiary),
        TK_ROLE(onTertiary),
        TK_ROLE(tertiaryContainer),
        TK_ROLE(onTertiaryContainer),
        TK_ROLE(tertiaryFixed),
        TK_ROLE(tertiaryFixedDim),
        TK_ROLE(onTertiaryFixed),
        TK_ROLE(onTertiaryFixedVariant),
        TK_ROLE(error),
        TK_ROLE(onError),
        TK_ROLE(errorContainer),
        TK_ROLE(onErrorContainer),
        TK_ROLE(surface),
        TK_ROLE(onSurface),
        TK_ROLE(surfaceDim),
        TK_ROLE(surfaceBright),
        TK_ROLE(surfaceContainerLowest),
        TK_ROLE(surfaceContainerLow),
        TK_ROLE(surfaceContainer),
        TK_ROLE(surfaceContainerHigh),
        TK_ROLE(surfaceContainerHighest),
        TK_ROLE(onSurfaceVariant),
        TK_ROLE(outline),
        TK_ROLE(outlineVariant),
        TK_ROLE(shadow),
        TK_ROLE(scrim),
        TK_ROLE(inverseSurface),
        TK_ROLE(onInverseSurface),
        TK_ROLE(inversePrimary),
        TK_ROLE(surfaceTint),
    };
#undef TK_ROLE
    return table;
}

// Returns a writable pointer into this very scheme, valid only as long as the scheme lives. The
// match is exact and case-sensitive: "surfaceTint" finds its member, while "SurfaceTint" gives
// null.
Color* ColorScheme::role(const QString& name)
{
    for (const auto& [roleName, member] : roles()) {
        if (roleName == name)
            return &(this->*member);
    }
    return nullptr;
}

} // namespace tk
