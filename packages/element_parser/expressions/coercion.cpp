#include "element_parser/expressions/coercion.h"

#include "base/json.h"
#include "base/number_text.h"
#include "base/value.h"
#include "base/value_text.h"
#include "element_parser/expressions/result_limit.h"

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

// A list or map as JSON, refused before encoding when its estimate passes the text limit and
// after when the written text does.
Value collectionText(const Value& value)
{
    if (!QuorlResultLimit::textFits(value))
        return Value();
    Result<QString> json = encodeJson(value);
    // Values JSON cannot write (durations, host objects, cycles) keep their plain text form.
    QString text = json ? *json : valueToText(value);
    if (!QuorlResultLimit::fits(text))
        return Value();
    return Value(text);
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

Value QuorlCoercion::toDoubleOrNull(const Value& value)
{
    Value number = toNumOrNull(value);
    return number.isNull() ? number : Value(number.toNumber());
}

Value QuorlCoercion::toBoolOrNull(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Bool:
        return value;
    case Value::Type::Int:
    case Value::Type::Double: {
        double number = value.toNumber();
        if (number == 1)
            return Value(true);
        if (number == 0)
            return Value(false);
        return Value();
    }
    case Value::Type::String: {
        QString text = value.toString().trimmed().toLower();
        if (text == u"true")
            return Value(true);
        if (text == u"false")
            return Value(false);
        return Value();
    }
    default:
        return Value();
    }
}

Value QuorlCoercion::toStringOrNull(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Null:
    case Value::Type::String:
        return value;
    case Value::Type::Double:
        // The shortest form writes whole numbers without ".0" and negative zero as "0".
        return Value(formatShortestDouble(value.toDouble()));
    case Value::Type::List:
    case Value::Type::Map:
        return collectionText(value);
    default:
        return Value(valueToText(value));
    }
}

} // namespace quorl
