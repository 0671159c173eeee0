#include "agent_model/preview_film_moment.h"

#include "base/number_text.h"
#include "base/value_map.h"

#include <cmath>

namespace quorl {

namespace {

QString seconds(double value)
{
    if (std::isfinite(value) && value == std::round(value))
        return formatFixed(value, 0) + u's';
    return formatFixed(value, 2) + u's';
}

} // namespace

std::optional<PreviewFilmMoment> PreviewFilmMoment::fromMap(const Value& value)
{
    if (!value.isMap())
        return std::nullopt;
    const ValueMap& map = *value.toMap();
    const Value at = map.value(Value(QStringLiteral("at")));
    const Value duration = map.value(Value(QStringLiteral("duration")));
    if (!at.isNumber() || !duration.isNumber())
        return std::nullopt;
    const Value playing = map.value(Value(QStringLiteral("playing")));
    return PreviewFilmMoment{at.toNumber(), duration.toNumber(),
                             playing.isBool() && playing.toBool()};
}

QString PreviewFilmMoment::describe() const
{
    if (playing)
        return u"playing, " + seconds(duration) + u" long";
    return u"stands at " + formatFixed(at, 2) + u"s of " + seconds(duration);
}

} // namespace quorl
