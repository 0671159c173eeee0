/*
 * Turns a seed colour into the palettes of a scheme and holds the table of colour roles that are
 * read against such a scheme. A role is a constant recipe: functions that pick a palette and a
 * tone and, for many roles, a background to contrast with, a contrast curve and a partner role.
 * The recipes store no colour, so one table serves light, dark and every contrast level. Roles
 * refer to one another by address, which needs the forward declarations below, and callers reach
 * them by name through a hash built on first use.
 */
#include "toolkit/material/color_science/material_dynamic_colors.h"

#include "toolkit/material/color_science/color_math.h"

#include <QHash>

namespace tk::color_science {

// Only the seed's hue reaches the palettes; its chroma and tone stay behind in sourceColor. Two
// seeds of equal hue thus get equal palettes, however vivid or dull they are. isDark and
// contrastLevel are just stored here and take effect when a role picks its tone.
DynamicScheme tonalSpotScheme(std::uint32_t seedArgb, bool isDark, double contrastLevel)
{
    DynamicScheme s;
    s.sourceColor = Hct::fromArgb(seedArgb);
    s.isDark = isDark;
    s.contrastLevel = contrastLevel;
    const double hue = s.sourceColor.hue();
    s.primaryPalette = TonalPalette(hue, 36.0);
    s.secondaryPalette = TonalPalette(hue, 16.0);
    // A seed hue of 330 gives 390, which sanitizeDegrees wraps to 30, so the palette's stored hue
    // stays within one turn.
    s.tertiaryPalette = TonalPalette(sanitizeDegrees(hue + 60.0), 24.0);
    s.neutralPalette = TonalPalette(hue, 6.0);
    s.neutralVariantPalette = TonalPalette(hue, 8.0);
    // Hue and chroma are constants here, so error colours do not shift with the seed.
    s.errorPalette = TonalPalette(25.0, 84.0);
    return s;
}

namespace {

// ---- Palettes

const TonalPalette& primaryPalette(const DynamicScheme& s)
{
    // These accessors exist because a role names its palette through a function of the scheme,
    // which lets the constant tables below work for any scheme. The reference points into the
    // scheme passed in and is valid no longer than that scheme.
    return s.primaryPalette;
}
const TonalPalette& secondaryPalette(const DynamicScheme& s)
{
    return s.secondaryPalette;
}
const TonalPalette& tertiaryPalette(const DynamicScheme& s)
{
    return s.tertiaryPalette;
}
const TonalPalette& neutralPalette(const DynamicScheme& s)
{
    return s.neutralPalette;
}
const TonalPalette& neutralVariantPalette(const DynamicScheme& s)
{
    return s.neutralVariantPalette;
}
const TonalPalette& errorPalette(const DynamicScheme& s)
{
    return s.errorPalette;
}

// ---- Contrast curves (reduced, standard, medium, high)

constexpr ContrastCurve kText = {4.5, 7, 11, 21};
// Text on containers asks for one step less than kText: 4.5 instead of 7 at standard contrast, 11
// instead of 21 at high. 21 is the largest ratio there is, black on white.
constexpr ContrastCurve kOnContainer = {3, 4.5, 7, 11};
// Stops at 7 for high contrast. Besides the accents, onSurfaceVariant and inversePrimary use it.
constexpr ContrastCurve kAccent = {3, 4.5, 7, 7};
// A ratio of 1 is met by two equal colours, so at reduced and standard contrast this curve demands
// nothing and containers may sit close to the surface. Demands begin at medium with 3.
constexpr ContrastCurve kContainer = {1, 1, 3, 4.5};
constexpr ContrastCurve kOutline = {1.5, 3, 4.5, 7};

// A tone that depends only on light or dark.
template <int light, int dark> double toneOf(const DynamicScheme& s)
{
    // The tones are template arguments so that each instantiation is a plain function of the
    // scheme, ready to be stored as a role's tone. toneOf<40, 80> gives 80 for a dark scheme and
    // 40 for a light one.
    return s.isDark ? dark : light;
}
// Surface tones that move with the contrast level.
double curveTone(const DynamicScheme& s, ContrastCurve light, ContrastCurve dark)
{
    // The curves hold tones here, not contrast ratios; ContrastCurve is reused for its lookup by
    // contrast level. The light curve {87, 87, 80, 75} means tone 87 at standard contrast and 75
    // at high.
    return (s.isDark ? dark : light).get(s.contrastLevel);
}

// Lets highestSurface and the lambdas below take the address of roles defined further down, and
// lets the two roles of a pair name each other. Without extern these lines would be definitions. A
// new role that is referred to before its definition must be added here.
extern const DynamicColor surfaceDim, surfaceBright, inverseSurface, primary, primaryContainer,
    secondary, secondaryContainer, tertiary, tertiaryContainer, error, errorContainer, primaryFixed,
    primaryFixedDim, secondaryFixed, secondaryFixedDim, tertiaryFixed, tertiaryFixedDim;

// The surface text is checked against: the one farthest from the text's own end of the range.
const DynamicColor* highestSurface(const DynamicScheme& s)
{
    // Dark schemes carry light text, so the lightest surface is the hardest case: surfaceBright at
    // 24, against 22 for surfaceContainerHighest. Light schemes carry dark text, so it is the
    // darkest: surfaceDim at 87, against 90. Text that has enough contrast there has it on the
    // other surfaces too, as long as no surface tone goes beyond these two.
    return s.isDark ? &surfaceBright : &surfaceDim;
}

// ---- Surfaces

const DynamicColor surface{.palette = neutralPalette, .tone = toneOf<98, 6>, .isBackground = true};
// In a dark scheme this equals surface, tone 6, at every contrast level. In a light one it lies 11
// tones below surface's 98 at standard contrast and 23 below at high.
const DynamicColor surfaceDim{.palette = neutralPalette,
                              .tone =
                                  [](const DynamicScheme& s) {
                                      return curveTone(s, {87, 87, 80, 75}, {6, 6, 6, 6});
                                  },
                              .isBackground = true};
// The mirror image of surfaceDim: equal to surface in a light scheme, and well above its 6 in a
// dark one, rising from 24 to 34 as contrast grows.
const DynamicColor surfaceBright{.palette = neutralPalette,
                                 .tone =
                                     [](const DynamicScheme& s) {
                                         return curveTone(s, {98, 98, 98, 98}, {24, 24, 29, 34});
                                     },
                                 .isBackground = true};
// First of five container steps, from lowest to highest. At standard contrast they run 100, 96,
// 94, 92, 90 in light and 4, 10, 12, 17, 22 in dark, so a higher step is darker in light schemes
// and lighter in dark ones. Edits to a curve should keep that order in each of its four columns.
const DynamicColor surfaceContainerLowest{
    .palette = neutralPalette,
    .tone =
        [](const DynamicScheme& s) {
            // At high contrast the dark end reaches tone 0, which is black.
            return curveTone(s, {100, 100, 100, 100}, {4, 4, 2, 0});
        },
    .isBackground = true};
const DynamicColor surfaceContainerLow{
    .palette = neutralPalette,
    .tone =
        [](const DynamicScheme& s) {
            return curveTone(s, {96, 96, 96, 95}, {10, 10, 11, 12});
        },
    .isBackground = true};
// The spacing of the steps widens with contrast: in a light scheme this one is 2 tones below
// surfaceContainerLow at standard (94 and 96) and 5 below at high (90 and 95).
const DynamicColor surfaceContainer{.palette = neutralPalette,
                                    .tone =
                                        [](const DynamicScheme& s) {
                                            return curveTone(s, {94, 94, 92, 90}, {12, 12, 16, 20});
                                        },
                                    .isBackground = true};
const DynamicColor surfaceContainerHigh{
    .palette = neutralPalette,
    .tone =
        [](const DynamicScheme& s) {
            return curveTone(s, {92, 92, 88, 85}, {17, 17, 21, 25});
        },
    .isBackground = true};
// The step nearest to the limits that highestSurface relies on. Its light tones 90, 90, 84, 80
// stay above surfaceDim's 87, 87, 80, 75, and its dark tones 22, 22, 26, 30 stay below
// surfaceBright's 24, 24, 29, 34. Crossing either would leave text checked against the wrong
// surface.
const DynamicColor surfaceContainerHighest{
    .palette = neutralPalette,
    .tone =
        [](const DynamicScheme& s) {
            return curveTone(s, {90, 90, 84, 80}, {22, 22, 26, 30});
        },
    .isBackground = true};
const DynamicColor onSurface{.palette = neutralPalette,
                             .tone = toneOf<10, 90>,
                             .background = highestSurface,
                             .contrastCurve = kText};
// Quieter than onSurface in two ways: tones 30 and 80 lie closer to the surfaces than 10 and 90,
// and the curve asks for 4.5 rather than 7 at standard contrast.
const DynamicColor onSurfaceVariant{.palette = neutralVariantPalette,
                                    .tone = toneOf<30, 80>,
                                    .background = highestSurface,
                                    .contrastCurve = kAccent};
// Takes the lightness of the opposite mode: dark (20) in a light scheme, light (90) in a dark one.
// Roles drawn on it therefore name it as their background, since highestSurface would check them
// against the wrong end of the range.
const DynamicColor inverseSurface{.palette = neutralPalette, .tone = toneOf<20, 90>};
const DynamicColor onInverseSurface{
    .palette = neutralPalette,
    .tone = toneOf<95, 20>,
    .background = [](const DynamicScheme&) { return &inverseSurface; },
    .contrastCurve = kText};
const DynamicColor outline{.palette = neutralVariantPalette,
                           .tone = toneOf<50, 60>,
                           .background = highestSurface,
                           .contrastCurve = kOutline};
// Shares kContainer, so at standard contrast tone 80 against surfaceDim's 87 is acceptable; a
// ratio is demanded from medium upwards.
const DynamicColor outlineVariant{.palette = neutralVariantPalette,
                                  .tone = toneOf<80, 30>,
                                  .background = highestSurface,
                                  .contrastCurve = kContainer};
// Tone 0 in both modes is black, whatever hue and chroma the palette has.
const DynamicColor shadow{.palette = neutralPalette, .tone = toneOf<0, 0>};
const DynamicColor scrim{.palette = neutralPalette, .tone = toneOf<0, 0>};
// Same palette and tones as primary, but with no background or curve, so it does not follow the
// contrast level as primary can.
const DynamicColor surfaceTint{
    .palette = primaryPalette, .tone = toneOf<40, 80>, .isBackground = true};

// ---- Accent colours: each with its container, kept ten tones apart, and the text on both

#define QUORL_ACCENT(name, container, paletteOf)                                                   \
    const DynamicColor name{                                                                       \
        .palette = paletteOf,                                                                      \
        .tone = toneOf<40, 80>,                                                                    \
        .isBackground = true,                                                                      \
        .background = highestSurface,                                                              \
        .contrastCurve = kAccent,                                                                  \
        .toneDeltaPair = [](const DynamicScheme&) {                                                \
            return ToneDeltaPair{&container, &name, 10, TonePolarity::nearer, false};              \
        }};                                                                                        \
    const DynamicColor container{                                                                  \
        .palette = paletteOf,                                                                      \
        .tone = toneOf<90, 30>,                                                                    \
        .isBackground = true,                                                                      \
        .background = highestSurface,                                                              \
        .contrastCurve = kContainer,                                                               \
        .toneDeltaPair = [](const DynamicScheme&) {                                                \
            return ToneDeltaPair{&container, &name, 10, TonePolarity::nearer, false};              \
        }};

// Text on an accent and on its container, each measured against the colour directly beneath it and
// not against a surface. In a light scheme that is tone 100 on 40 and 30 on 90; in a dark one, 20
// on 80 and 90 on 30.
#define QUORL_ON_ACCENT(onName, onContainer, name, container, paletteOf)                           \
    const DynamicColor onName{.palette = paletteOf,                                                \
                              .tone = toneOf<100, 20>,                                             \
                              .background = [](const DynamicScheme&) { return &name; },            \
                              .contrastCurve = kText};                                             \
    const DynamicColor onContainer{.palette = paletteOf,                                           \
                                   .tone = toneOf<30, 90>,                                         \
                                   .background = [](const DynamicScheme&) { return &container; },  \
                                   .contrastCurve = kOnContainer};

// Fixed colours are the same in light and dark schemes: a light fixed colour, its dim variant,
// and text for both.
#define QUORL_FIXED(fixed, fixedDim, onFixed, onFixedVariant, paletteOf)                           \
    const DynamicColor fixed{                                                                      \
        .palette = paletteOf,                                                                      \
        .tone = toneOf<90, 90>,                                                                    \
        .isBackground = true,                                                                      \
        .background = highestSurface,                                                              \
        .contrastCurve = kContainer,                                                               \
        .toneDeltaPair = [](const DynamicScheme&) {                                                \
            return ToneDeltaPair{&fixed, &fixedDim, 10, TonePolarity::lighter, true};              \
        }};                                                                                        \
    const DynamicColor fixedDim{                                                                   \
        .palette = paletteOf,                                                                      \
        .tone = toneOf<80, 80>,                                                                    \
        .isBackground = true,                                                                      \
        .background = highestSurface,                                                              \
        .contrastCurve = kContainer,                                                               \
        .toneDeltaPair = [](const DynamicScheme&) {                                                \
            return ToneDeltaPair{&fixed, &fixedDim, 10, TonePolarity::lighter, true};              \
        }};                                                                                        \
    const DynamicColor onFixed{.palette = paletteOf,                                               \
                               .tone = toneOf<10, 10>,                                             \
                               .background = [](const DynamicScheme&) { return &fixedDim; },       \
                               .secondBackground = [](const DynamicScheme&) { return &fixed; },    \
                               .contrastCurve = kText};                                            \
    const DynamicColor onFixedVariant{                                                             \
        .palette = paletteOf,                                                                      \
        .tone = toneOf<30, 30>,                                                                    \
        .background = [](const DynamicScheme&) { return &fixedDim; },                              \
        .secondBackground = [](const DynamicScheme&) { return &fixed; },                           \
        .contrastCurve = kOnContainer};

// Both roles of a pair return the same ToneDeltaPair, so the rule reads alike from either side;
// change one and the other must follow. Light primary tones 40 and 90 start 50 apart, well over
// the ten required, while the fixed tones 90 and 80 start exactly at it. Text on fixed colours
// names both as backgrounds because it can lie on either. The error group has no fixed colours.
QUORL_ACCENT(primary, primaryContainer, primaryPalette)
QUORL_ON_ACCENT(onPrimary, onPrimaryContainer, primary, primaryContainer, primaryPalette)
QUORL_FIXED(primaryFixed, primaryFixedDim, onPrimaryFixed, onPrimaryFixedVariant, primaryPalette)
QUORL_ACCENT(secondary, secondaryContainer, secondaryPalette)
QUORL_ON_ACCENT(onSecondary, onSecondaryContainer, secondary, secondaryContainer, secondaryPalette)
QUORL_FIXED(secondaryFixed, secondaryFixedDim, onSecondaryFixed, onSecondaryFixedVariant,
            secondaryPalette)
QUORL_ACCENT(tertiary, tertiaryContainer, tertiaryPalette)
QUORL_ON_ACCENT(onTertiary, onTertiaryContainer, tertiary, tertiaryContainer, tertiaryPalette)
QUORL_FIXED(tertiaryFixed, tertiaryFixedDim, onTertiaryFixed, onTertiaryFixedVariant,
            tertiaryPalette)
QUORL_ACCENT(error, errorContainer, errorPalette)
QUORL_ON_ACCENT(onError, onErrorContainer, error, errorContainer, errorPalette)

#undef QUORL_ACCENT
#undef QUORL_ON_ACCENT
#undef QUORL_FIXED

const DynamicColor inversePrimary{
    .palette = primaryPalette,
    .tone = toneOf<80, 40>,
    .background = [](const DynamicScheme&) { return &inverseSurface; },
    .contrastCurve = kAccent};

} // namespace

const DynamicColor* materialRole(const QString& name)
{
// The key is the identifier itself turned into a string, so renaming a role above also renames it
// for callers. The trailing comma is part of the macro, which is why the uses below stand without
// separators.
#define QUORL_ROLE(role) {QStringLiteral(#role), &role},
    // Built once, on the first call; C++ makes that initialisation thread-safe, and later calls
    // only read. The values are addresses of objects with static storage, so callers may keep them
    // but never delete them.
    static const QHash<QString, const DynamicColor*> roles = {
        QUORL_ROLE(primary) QUORL_ROLE(onPrimary) QUORL_ROLE(primaryContainer) QUORL_ROLE(
            onPrimaryContainer) QUORL_ROLE(primaryFixed) QUORL_ROLE(primaryFixedDim)
            QUORL_ROLE(onPrimaryFixed) QUORL_ROLE(onPrimaryFixedVariant) QUORL_ROLE(secondary)
                QUORL_ROLE(onSecondary) QUORL_ROLE(secondaryContainer) QUORL_ROLE(
                    onSecondaryContainer) QUORL_ROLE(secondaryFixed) QUORL_ROLE(secondaryFixedDim)
                    QUORL_ROLE(onSecondaryFixed) QUORL_ROLE(onSecondaryFixedVariant) QUORL_ROLE(
                        tertiary) QUORL_ROLE(onTertiary) QUORL_ROLE(tertiaryContainer)
                        QUORL_ROLE(onTertiaryContainer) QUORL_ROLE(tertiaryFixed)
                            QUORL_ROLE(tertiaryFixedDim) QUORL_ROLE(onTertiaryFixed) QUORL_ROLE(
                                onTertiaryFixedVariant) QUORL_ROLE(error) QUORL_ROLE(onError)
                                QUORL_ROLE(errorContainer) QUORL_ROLE(onErrorContainer) QUORL_ROLE(
                                    surface) QUORL_ROLE(onSurface) QUORL_ROLE(surfaceDim)
                                    QUORL_ROLE(surfaceBright) QUORL_ROLE(surfaceContainerLowest)
                                        QUORL_ROLE(surfaceContainerLow) QUORL_ROLE(surfaceContainer)
                                            QUORL_ROLE(surfaceContainerHigh)
                                                QUORL_ROLE(surfaceContainerHighest) QUORL_ROLE(
                                                    onSurfaceVariant) QUORL_ROLE(outline)
                                                    QUORL_ROLE(outlineVariant) QUORL_ROLE(shadow)
                                                        QUORL_ROLE(scrim) QUORL_ROLE(inverseSurface)
                                                            QUORL_ROLE(onInverseSurface)
                                                                QUORL_ROLE(inversePrimary)
                                                                    QUORL_ROLE(surfaceTint)};
#undef QUORL_ROLE
    // The match is exact and case-sensitive; an empty or unlisted name gives null.
    return roles.value(name, nullptr);
}

} // namespace tk::color_science
