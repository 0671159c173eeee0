/*
 * Turns the parameters of a sound element into the values an audio mix needs: its source text, its
 * trim range and its levels. They are read from the parameters at each call and not stored, and
 * missing entries fall back to none, zero or false.
 */
#include "render/motion/sound_component.h"

#include "base/value_map.h"

#include <cmath>

namespace quorl {

namespace {

Value soundParam(const QuorlParams& params, const char16_t* key)
{
    return params.get<Value>(Value(QString::fromUtf16(key))).value_or(Value());
}

// A duration, or a number of seconds, rounded to whole microseconds.
std::optional<Duration> trimEntry(const Value& value)
{
    const std::optional<double> seconds = quorlSecondsOf(value);
    if (!seconds || !std::isfinite(*seconds))
        return std::nullopt;
    // 1.5 seconds become 1500000. NaN and infinity are turned away first because llround has no
    // defined result for them.
    return Duration{std::int64_t(std::llround(*seconds * 1e6))};
}

} // namespace

std::optional<QuorlSoundTrim> QuorlSoundTrim::of(const QuorlParams& params)
{
    const Value list = soundParam(params, u"trim");
    if (!list.isList() || list.toList()->empty())
        return std::nullopt;
    const std::optional<Duration> from = trimEntry(list.toList()->at(0));
    if (!from)
        return std::nullopt;
    QuorlSoundTrim trim{.from = *from};
    // An unreadable second entry leaves the end open and keeps the start.
    if (list.toList()->size() > 1)
        trim.to = trimEntry(list.toList()->at(1));
    return trim;
}

double QuorlSoundLevels::amplitude() const
{
    // -6 dB gives about 0.501, 20 dB gives 10.
    return std::pow(10.0, gainDb / 20.0);
}

QuorlSoundLevels QuorlSoundLevels::of(const QuorlParams& params)
{
    return {.gainDb = params.getValue<double>(Value(u"gain"_qs), 0),
            .duckDb = params.getValue<double>(Value(u"duck"_qs), 0),
            .fadeIn = quorlSecondsOf(soundParam(params, u"fadeIn")).value_or(0),
            .fadeOut = quorlSecondsOf(soundParam(params, u"fadeOut")).value_or(0),
            .voice = params.get<QString>(Value(u"role"_qs)) == u"voice"_qs};
}

std::optional<QString> QuorlSound::src() const
{
    const std::optional<QString> text = params()->get<QString>(Value(u"src"_qs));
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

} // namespace quorl
