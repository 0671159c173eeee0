/*
 * Turns an elevation into shadow geometry and tint colours by interpolating between neighbouring
 * rows of the metrics tables. Both table readers first pass the elevation through the same
 * clean-up, so the row search sees finite values from 0 up. Past the last row the shadows keep
 * growing, whereas the tint opacity holds its last value. The tinted colour scales the tint's own
 * opacity by the table's share and leaves the mixing to the source-over blend.
 */
#include "toolkit/material/elevation.h"

#include "toolkit/material/material_metrics.h"

#include <cmath>

namespace tk {

namespace {

double mix(double a, double b, double t)
{
    return a + (b - a) * t;
}

// The two rows of a table around `elevation` and where it lies between them; past the end, the
// last two rows (so callers can extrapolate or hold).
template <class Row, std::size_t N>
std::tuple<const Row&, const Row&, double> bracket(const std::array<Row, N>& rows, double elevation)
{
    // Takes the first row at or above the elevation, so the rows must ascend with no two
    // neighbours equal, or the division has no usable result. Between rows at 1 and 3, an
    // elevation of 2 gives t = 0.5.
    for (std::size_t i = 1; i < N; ++i) {
        if (elevation <= rows[i].elevation) {
            const Row& lo = rows[i - 1];
            const Row& hi = rows[i];
            return {lo, hi, (elevation - lo.elevation) / (hi.elevation - lo.elevation)};
        }
    }
    // Here t exceeds 1: with last rows at 8 and 12, an elevation of 14 gives 1.5, and mix()
    // carries on along the same slope.
    const Row& lo = rows[N - 2];
    const Row& hi = rows[N - 1];
    return {lo, hi, (elevation - lo.elevation) / (hi.elevation - lo.elevation)};
}

} // namespace

double sanitizedElevation(double elevation)
{
    return std::isfinite(elevation) && elevation > 0 ? elevation : 0.0;
}

std::vector<BoxShadow> elevationShadows(double elevation, Color shadowColor)
{
    elevation = sanitizedElevation(elevation);
    if (elevation == 0 || shadowColor.alpha() == 0)
        return {};
    const auto [lo, hi, t] = bracket(m3::kElevationShadows, elevation);
    const auto shadow = [&](double opacity, double dy, double blur, double spread) {
        return BoxShadow{.color = shadowColor.withOpacity(shadowColor.opacity() * opacity),
                         .offset = {0, dy},
                         .blurRadius = std::max(blur, 0.0),
                         .spreadRadius = spread};
    };
    return {
        shadow(m3::kKeyShadowOpacity, mix(lo.keyOffsetY, hi.keyOffsetY, t),
               mix(lo.keyBlur, hi.keyBlur, t), mix(lo.keySpread, hi.keySpread, t)),
        shadow(m3::kAmbientShadowOpacity, mix(lo.ambientOffsetY, hi.ambientOffsetY, t),
               mix(lo.ambientBlur, hi.ambientBlur, t), mix(lo.ambientSpread, hi.ambientSpread, t)),
    };
}

double surfaceTintOpacity(double elevation)
{
    elevation = sanitizedElevation(elevation);
    // Returning early keeps bracket() from extrapolating the opacity past the table.
    if (elevation >= m3::kSurfaceTint.back().elevation)
        return m3::kSurfaceTint.back().opacity;
    const auto [lo, hi, t] = bracket(m3::kSurfaceTint, elevation);
    return mix(lo.opacity, hi.opacity, t);
}

Color surfaceTintedColor(Color surface, std::optional<Color> tint, double elevation)
{
    if (!tint || tint->alpha() == 0)
        return surface;
    const double opacity = surfaceTintOpacity(elevation);
    if (opacity == 0)
        return surface;
    return alphaBlend(tint->withOpacity(tint->opacity() * opacity), surface);
}

Color alphaBlend(Color foreground, Color background)
{
    const double fa = foreground.opacity();
    if (fa == 0)
        return background;
    if (fa == 1)
        return foreground;
    const double ba = background.opacity();
    // A foreground of opacity 0.5 over a background of 0.5 gives 0.75. A channel of 255 over 0
    // then becomes 255 * 0.5 / 0.75 = 170, because straight alpha needs the division by the
    // result's opacity.
    const double outA = fa + ba * (1 - fa);
    if (outA == 0)
        return Color::transparent();
    const auto channel = [&](int f, int b) {
        return int(std::lround((f * fa + b * ba * (1 - fa)) / outA));
    };
    return Color::fromARGB(int(std::lround(outA * 255)),
                           channel(foreground.red(), background.red()),
                           channel(foreground.green(), background.green()),
                           channel(foreground.blue(), background.blue()));
}

} // namespace tk
