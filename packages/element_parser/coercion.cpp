#include "element_parser/coercion.h"

#include "base/number_text.h"
#include "base/value.h"

#include <cmath>
#include <limits>

namespace quorl {

namespace {

// A number literal as the conversions read it; the text is already trimmed.
Value numberFromText(const QString& text)
{
    if (std::optional<std::int64_t> integer = parseInteger(text))
        return Value(*integer);
    std::optional<double> real = parseDouble(text);
    // parseDouble also reads "NaN" and "Infinity", which are not numbers here.
    if (!real || !std::isfinite(*real))
        return Value();
    return Value(*real);
}

} // namespace

std::optional<std::int64_t> truncateToInt64(double value)
{
    if (std::isnan(value) || std::isinf(value))
        return std::nullopt;
    // 2^63 is exactly representable; every double below it and at or above -2^63 converts.
    constexpr double kTwo63 = 9223372036854775808.0;
    if (value >= kTwo63)
        return std::numeric_limits<std::int64_t>::max();
    if (value < -kTwo63)
        return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(value);
}

Value QuorlCoercion::toNumOrNull(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Int:
        return value;
    case Value::Type::Double:
        return std::isfinite(value.toDouble()) ? value : Value();
    case Value::Type::Bool:
        return Value(std::int64_t(value.toBool() ? 1 : 0));
    case Value::Type::String:
        return numberFromText(value.toString().trimmed());
    default:
        return Value();
    }
}

Value QuorlCoercion::toIntOrNull(const Value& value)
{
    Value number = toNumOrNull(value);
    if (!number.isDouble())
        return number;
    std::optional<std::int64_t> truncated = truncateToInt64(number.toDouble());
    return truncated ? Value(*truncated) : Value();
}

} // namespace quorl
