/*
 * Builds a circular Container whose size limits come from up to three optional radii and whose
 * colours fall back to the theme. Radii are checked first, then turned into a diameter range; the
 * child, if there is one, is wrapped in icon and text themes that share one colour.
 */
#include "toolkit/material/circle_avatar.h"

#include "toolkit/material/material_metrics.h"
#include "toolkit/material/theme.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/icon_theme.h"
#include "toolkit/widgets/layout_views.h"

#include <cmath>

namespace tk {

namespace {

// A radius that is not a length counts as absent.
std::optional<double> validRadius(std::optional<double> r)
{
    // NaN, infinities and negative values are dropped, while zero is kept. The test for a value
    // must come first, since the others dereference r.
    return r && std::isfinite(*r) && *r >= 0 ? r : std::nullopt;
}

} // namespace

ViewPtr CircleAvatar::build(BuildContext& context) const
{
    const Props& p = m_props;
    const std::optional<double> radius = validRadius(p.radius);
    const std::optional<double> minRadius = validRadius(p.minRadius);
    const std::optional<double> maxRadius = validRadius(p.maxRadius);
    const bool anyRadius = radius || minRadius || maxRadius;
    // A fixed radius beats both bounds. A radius of 30 gives 60 to 60, minRadius 10 alone gives 20
    // to infinity, and maxRadius 50 alone gives 0 to 100. With no valid radius both ends take the
    // default.
    const double minDiameter =
        anyRadius ? 2 * radius.value_or(minRadius.value_or(0.0)) : 2 * m3::kAvatarRadius;
    const double maxDiameter =
        anyRadius ? 2 * radius.value_or(maxRadius.value_or(kInfinity)) : 2 * m3::kAvatarRadius;

    const ThemeData theme = Theme::of(context);
    const Color ink = p.foregroundColor.value_or(theme.colorScheme.onPrimaryContainer);
    TextStyle style = theme.textTheme.titleMedium;
    style.color = ink;
    ViewPtr content;
    if (p.child) {
        content =
            make<IconTheme>({.data = {.color = ink},
                             .child = make<DefaultTextStyle>(
                                 {.style = style, .child = make<Center>({.child = p.child})})});
    }
    // The larger of the two diameters serves as the maximum, so the constraints stay ordered:
    // minRadius 30 with maxRadius 20 gives 60 to 60.
    return make<Container>({
        .decoration = BoxDecoration::make(
            {.color = p.backgroundColor.value_or(theme.colorScheme.primaryContainer),
             .image = p.backgroundImage,
             .shape = BoxShape::circle}),
        .foregroundDecoration = p.foregroundImage ? BoxDecoration::make({.image = p.foregroundImage,
                                                                         .shape = BoxShape::circle})
                                                  : nullptr,
        .constraints = BoxConstraints{.minWidth = minDiameter,
                                      .maxWidth = std::max(minDiameter, maxDiameter),
                                      .minHeight = minDiameter,
                                      .maxHeight = std::max(minDiameter, maxDiameter)},
        .child = std::move(content),
    });
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::CircleAvatar)
