/*
 * Turns raw call arguments into typed values for the library functions, choosing between a value,
 * nothing and a failure. The readers look an argument up in the ValueMap and test its kind. A
 * wrong kind files a degrade report through QuorlExpressionContext and the call goes on with
 * nothing or an empty container, while a double that cannot be truncated becomes a failed Result.
 * The padding check reports through the same channel, but the number comparison reports nothing.
 */
#include "element_parser/functions/function_arguments.h"

#include "base/number_text.h"
#include "base/value.h"
#include "base/value_map.h"
#include "element_parser/expressions/coercion.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/markup_errors.h"
#include "element_parser/expressions/quorl_limits.h"
#include "element_parser/expressions/result_limit.h"

#include <limits>

namespace quorl {

namespace {

void reportWrongType(const QString& functionName, std::int64_t position, const QString& expected,
                     const Value& value)
{
    // Positions count from 0 in the map but from 1 in messages, so a bad value at position 0 is
    // reported as "argument 1".
    QuorlExpressionContext::reportArgumentDegraded(
        functionName, QStringLiteral("argument ") + intToText(position + 1) +
                          QStringLiteral(" must be ") + expected + QStringLiteral(", got ") +
                          typeDisplayName(value) + QStringLiteral(" — returned nothing"));
}

} // namespace

const Value* positionalArgument(const ValueMap& args, std::int64_t position)
{
    // Positional and named arguments share one map: an integer key is a position and a text key is
    // a name, so position 0 and a name "0" are different keys.
    return args.find(Value(position));
}

const Value* namedArgument(const ValueMap& args, const QString& name)
{
    return args.find(Value(name));
}

std::optional<QString> _asString(const ValueMap& args, std::int64_t position,
                                 const QString& functionName)
{
    const Value* value = positionalArgument(args, position);
    if (!value || value->isNull())
        return std::nullopt;
    if (value->isString())
        return value->toString();
    reportWrongType(functionName, position, QStringLiteral("text"), *value);
    return std::nullopt;
}

Result<std::optional<std::int64_t>> _asInt(const ValueMap& args, std::int64_t position,
                                           const QString& functionName)
{
    const Value* value = positionalArgument(args, position);
    if (!value || value->isNull())
        return std::optional<std::int64_t>();
    if (value->isInt())
        return std::optional<std::int64_t>(value->toInt());
    if (value->isDouble()) {
        // A failed truncation leaves _asInt here with the error, unlike a wrong type, which only
        // files a report. 2.7 reads as 2 and -2.7 as -2.
        TRY_ASSIGN(truncated, truncateArgument(value->toDouble(), functionName));
        return std::optional<std::int64_t>(truncated);
    }
    reportWrongType(functionName, position, QStringLiteral("a number"), *value);
    return std::optional<std::int64_t>();
}

Result<std::int64_t> truncateArgument(double value, const QString& functionName)
{
    std::optional<std::int64_t> truncated = truncateToInt64(value);
    if (!truncated)
        return fail(QString(markup_errors::kEvaluation),
                    functionName + QStringLiteral(": ") + formatShortestDouble(value) +
                        QStringLiteral(" cannot be truncated to an integer"));
    return *truncated;
}

namespace {

void reportDropped(const QString& functionName, const QString& expected, const Value& value)
{
    QuorlExpressionContext::reportArgumentDegraded(
        functionName, QStringLiteral("argument 1 must be ") + expected + QStringLiteral(", got ") +
                          typeDisplayName(value) + QStringLiteral(" — the original was dropped"));
}

} // namespace

ValueList _listArg(const QString& functionName, const ValueMap& args)
{
    Value value = args.value(Value(0));
    // The list is copied out, so the caller may change the result without touching the argument.
    if (value.isList())
        return *value.toList();
    if (!value.isNull())
        reportDropped(functionName, QStringLiteral("a list"), value);
    return {};
}

ValueMap _mapArg(const QString& functionName, const ValueMap& args)
{
    Value value = args.value(Value(0));
    if (value.isMap())
        return *value.toMap();
    if (!value.isNull())
        reportDropped(functionName, QStringLiteral("a map"), value);
    return {};
}

bool _padFits(const QString& functionName, const QString& s, std::int64_t width, const QString& pad)
{
    const std::int64_t length = s.size();
    // width is at most 2^63 - 1 and length at least 0, so the difference cannot overflow.
    const std::int64_t missing = width - length;
    if (missing <= 0 || pad.isEmpty())
        return true;
    const std::int64_t limit = QuorlLimits::current().maxResultChars;
    // Each missing character costs one whole copy of pad. Dividing instead of multiplying keeps a
    // huge width from overflowing. With a limit of 100, a text of 10 and a pad of 3, (100 - 10) /
    // 3 allows 30 copies, which gives exactly 100; 31 are refused.
    if (missing <= (limit - length) / pad.size())
        return true;
    std::optional<std::int64_t> size;
    // The size is worked out for the message only while the product is sure to fit in 64 bits;
    // beyond that the refusal is built without one.
    if (missing <= std::numeric_limits<std::int32_t>::max())
        size = length + missing * pad.size();
    QuorlExpressionContext::reportArgumentDegraded(functionName, QuorlResultLimit::refusal(size));
    return false;
}

bool numberLess(const Value& a, const Value& b)
{
    // Two integers are compared as integers because a double cannot tell 2^53 from 2^53 + 1.
    if (a.isInt() && b.isInt())
        return a.toInt() < b.toInt();
    const long double x = a.isInt() ? (long double)a.toInt() : a.toDouble();
    const long double y = b.isInt() ? (long double)b.toInt() : b.toDouble();
    // False in both directions means equal or NaN, so callers must not read it as equality.
    return x < y;
}

} // namespace quorl
