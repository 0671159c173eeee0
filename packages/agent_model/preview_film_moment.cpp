/*
 * Reads a film's position from a loosely typed map and puts it into words for display as text.
 */
#include "agent_model/preview_film_moment.h"

#include "base/number_text.h"
#include "base/value_fields.h"
#include "base/value_map.h"

#include <cmath>

namespace quorl {

namespace {

// Whole numbers lose their decimals: 12 gives "12s", 12.5 gives "12.50s". The finite check is
// needed because infinity equals its own rounding and would pass as whole.
QString seconds(double value)
{
    if (std::isfinite(value) && value == std::round(value))
        return formatFixed(value, 0) + u's';
    return formatFixed(value, 2) + u's';
}

} // namespace

std::optional<PreviewFilmMoment> PreviewFilmMoment::fromMap(const Value& value)
{
    const ValueMap* map = value_fields::mapOf(value);
    if (!map)
        return std::nullopt;
    const std::optional<double> at = value_fields::numberOf(value_fields::field(*map, u"at"));
    const std::optional<double> duration =
        value_fields::numberOf(value_fields::field(*map, u"duration"));
    if (!at || !duration)
        return std::nullopt;
    // A missing or non-boolean "playing" counts as standing still and does not reject the moment.
    return PreviewFilmMoment{*at, *duration,
                             value_fields::boolOr(value_fields::field(*map, u"playing"), false)};
}

QString PreviewFilmMoment::describe() const
{
    if (playing)
        return u"playing, " + seconds(duration) + u" long";
    return u"stands at " + formatFixed(at, 2) + u"s of " + seconds(duration);
}

} // namespace quorl
