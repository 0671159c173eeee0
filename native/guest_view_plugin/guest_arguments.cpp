/*
 * Looks up typed values in a call's argument map and turns logical sizes into pixels. The typed
 * readers go through FindArgument() and then test the kind, so a missing key and a wrong kind both
 * give an empty optional.
 */
#include "guest_view_plugin/guest_arguments.h"

#include "base/value_map.h"

#include <cmath>
#include <limits>

namespace quorl {

const Value* FindArgument(const Value& arguments, QStringView key)
{
    if (!arguments.isMap() || !arguments.toMap())
        return nullptr;
    return arguments.toMap()->find(Value(key.toString()));
}

std::optional<double> ReadRealArgument(const Value& arguments, QStringView key)
{
    const Value* value = FindArgument(arguments, key);
    if (!value)
        return std::nullopt;
    if (value->isDouble())
        return value->toDouble();
    // Whole numbers may arrive as integers; beyond 2^53 the conversion can round.
    if (value->isInt())
        return double(value->toInt());
    return std::nullopt;
}

std::optional<std::int32_t> ReadIntegerArgument(const Value& arguments, QStringView key)
{
    const Value* value = FindArgument(arguments, key);
    if (!value || !value->isInt())
        return std::nullopt;
    // Wraps instead of clamping: 4294967297 becomes 1 and 4294967295 becomes -1.
    return std::int32_t(std::uint32_t(std::uint64_t(value->toInt()) & 0xFFFFFFFFu));
}

std::optional<QString> ReadStringArgument(const Value& arguments, QStringView key)
{
    const Value* value = FindArgument(arguments, key);
    if (!value || !value->isString())
        return std::nullopt;
    return value->toString();
}

std::optional<bool> ReadBoolArgument(const Value& arguments, QStringView key)
{
    const Value* value = FindArgument(arguments, key);
    if (!value || !value->isBool())
        return std::nullopt;
    return value->toBool();
}

std::int32_t physicalPixels(double logical, double dpr)
{
    // Rounds up so that a partly covered pixel counts: 333 at 1.5 is 499.5, giving 500.
    const double pixels = std::ceil(logical * dpr);
    // Catches infinities as well as NaN.
    if (!std::isfinite(pixels))
        return 0;
    // Clamped before the cast, because converting an out-of-range double to an integer is
    // undefined.
    const double clamped = std::clamp(pixels, double(std::numeric_limits<std::int32_t>::min()),
                                      double(std::numeric_limits<std::int32_t>::max()));
    return std::int32_t(clamped);
}

} // namespace quorl
