/*
 * Each function tests the value's type in turn and converts the types it accepts; anything else
 * gives nothing, so the choice of a default stays with the caller.
 */
#include "render/param_coercion.h"

#include "render/quorl_params.h"

#include "base/number_text.h"
#include "base/value_text.h"
#include "element_parser/expressions/coercion.h"

#include <cmath>
#include <limits>

namespace quorl {

std::optional<QString> coerceParamToText(const Value& value)
{
    if (value.isString())
        return value.toString();
    // Must come before valueToText(), which takes whatever is left.
    if (value.hostAs<QuorlParams>())
        return std::nullopt;
    return valueToText(value);
}

std::optional<double> coerceParamToDouble(const Value& value)
{
    if (value.isDouble())
        return value.toDouble();
    // Integers beyond 2^53 may be rounded to the nearest double.
    if (value.isInt())
        return double(value.toInt());
    if (value.isString())
        return parseDouble(value.toString());
    return std::nullopt;
}

std::optional<std::int64_t> coerceParamToInt(const Value& value)
{
    if (value.isInt())
        return value.toInt();
    // A non-finite double has no integer; it fails like an unreadable text.
    if (value.isDouble())
        return truncateToInt64(value.toDouble());
    if (value.isString())
        return parseInteger(value.toString());
    return std::nullopt;
}

std::optional<Duration> coerceParamToDuration(const Value& value)
{
    if (value.isDuration())
        return value.toDuration();
    // Beyond what a duration in microseconds can hold (NaN included) there is no duration.
    constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 1000;
    if (value.isInt()) {
        // Both bounds are compared directly, since the absolute value of the smallest integer
        // would overflow.
        if (value.toInt() > kLimit || value.toInt() < -kLimit)
            return std::nullopt;
        return Duration::fromMilliseconds(value.toInt());
    }
    if (value.isDouble()) {
        const double milliseconds = std::round(value.toDouble());
        // The negation makes NaN fail here, as comparisons with it are false. The check has to
        // precede the cast, which is undefined for a double outside the integer's range.
        if (!(std::abs(milliseconds) < double(kLimit)))
            return std::nullopt;
        return Duration::fromMilliseconds(std::int64_t(milliseconds));
    }
    return std::nullopt;
}

std::optional<bool> coerceParamToBool(const Value& value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isString()) {
        // The match is exact: "True" or "1" gives nothing, and so does a number.
        if (value.toString() == u"true")
            return true;
        if (value.toString() == u"false")
            return false;
    }
    return std::nullopt;
}

} // namespace quorl
