/*
 * Holds the figures of the type scale and a way to lay one style over all of it. material3 fills
 * the slots through the scale helper, which gives them the same baseline and leading settings,
 * while apply changes a copy and leaves the original theme as it was.
 */
#include "toolkit/material/text_theme.h"

namespace tk {

namespace {

TextStyle scale(double size, double lineHeight, int weight, double letterSpacing, Color color,
                const QString& family)
{
    // The style wants its line height as a multiple of the font size, so the absolute height is
    // divided: 24 over 16 gives 1.5. The size must therefore not be zero.
    return TextStyle{.color = color,
                     .fontFamily = family,
                     .fontSize = size,
                     .fontWeight = weight,
                     .letterSpacing = letterSpacing,
                     .height = lineHeight / size,
                     .leadingDistribution = TextLeadingDistribution::even,
                     .textBaseline = TextBaseline::alphabetic};
}

} // namespace

TextTheme TextTheme::material3(Color c, const QString& f)
{
    // The figures in each row are size, line height, weight and letter spacing.
    return TextTheme{
        .displayLarge = scale(57, 64, 400, -0.25, c, f),
        .displayMedium = scale(45, 52, 400, 0, c, f),
        .displaySmall = scale(36, 44, 400, 0, c, f),
        .headlineLarge = scale(32, 40, 400, 0, c, f),
        .headlineMedium = scale(28, 36, 400, 0, c, f),
        .headlineSmall = scale(24, 32, 400, 0, c, f),
        .titleLarge = scale(22, 28, 400, 0, c, f),
        .titleMedium = scale(16, 24, 500, 0.15, c, f),
        .titleSmall = scale(14, 20, 500, 0.1, c, f),
        .bodyLarge = scale(16, 24, 400, 0.5, c, f),
        .bodyMedium = scale(14, 20, 400, 0.25, c, f),
        .bodySmall = scale(12, 16, 400, 0.4, c, f),
        .labelLarge = scale(14, 20, 500, 0.1, c, f),
        .labelMedium = scale(12, 16, 500, 0.5, c, f),
        .labelSmall = scale(11, 16, 500, 0.5, c, f),
    };
}

TextTheme TextTheme::apply(const TextStyle& style) const
{
    TextTheme out = *this;
    // The list has to name each slot: a style added to TextTheme but not here would silently miss
    // the overlay.
    for (TextStyle* slot :
         {&out.displayLarge, &out.displayMedium, &out.displaySmall, &out.headlineLarge,
          &out.headlineMedium, &out.headlineSmall, &out.titleLarge, &out.titleMedium,
          &out.titleSmall, &out.bodyLarge, &out.bodyMedium, &out.bodySmall, &out.labelLarge,
          &out.labelMedium, &out.labelSmall})
        *slot = style.mergedOver(*slot);
    return out;
}

} // namespace tk
