/*
 * Computes results over lists and positional arguments, and sets the alpha byte of a colour.
 * registerAggregateFunctions puts the calls into the engine's function table; a call reads its
 * arguments by integer key, skips the elements it cannot use and keeps no state between runs.
 * Unusable input mostly ends as null, 0 or an empty list rather than as a failure. sum, avg and
 * accumulate add through QuorlArithmetic::binary and pass its failure on to the expression.
 */
#include "element_parser/functions/aggregate_functions.h"

#include "base/value.h"
#include "base/value_map.h"
#include "base/value_text.h"
#include "element_parser/expressions/arithmetic.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/markup_errors.h"
#include "element_parser/functions/builtin_function.h"
#include "element_parser/functions/function_arguments.h"

#include <cmath>

namespace quorl {

namespace {

using Type = QuorlArgType;

// Lists nested deeper than this are not walked by min and max, so a list that holds itself
// cannot make them loop.
constexpr int kMaxNumberDepth = 8;

// The numbers of a list, in order; nothing for a non-list.
ValueList _nums(const Value& value)
{
    ValueList numbers;
    if (!value.isList())
        return numbers;
    for (const Value& element : *value.toList()) {
        if (element.isNumber())
            numbers.push_back(element);
    }
    return numbers;
}

// Appends to `numbers` instead of returning a list, so the order is that of a left-to-right walk:
// 1, [2, [3]] gives 1, 2, 3. An argument starts at depth 0, so eight levels of list are opened and
// a ninth is skipped without a report. Values that are neither number nor list are skipped too.
void collectNumbers(const Value& value, int depth, ValueList& numbers)
{
    if (value.isNumber()) {
        numbers.push_back(value);
        return;
    }
    if (!value.isList() || depth >= kMaxNumberDepth)
        return;
    for (const Value& element : *value.toList())
        collectNumbers(element, depth + 1, numbers);
}

// The numbers of the positional arguments up to the first absent one, lists flattened.
ValueList _variadicNums(const ValueMap& args)
{
    ValueList numbers;
    for (std::int64_t i = 0;; ++i) {
        const Value* argument = args.find(Value(i));
        if (!argument)
            break;
        collectNumbers(*argument, 0, numbers);
    }
    return numbers;
}

// Numbers add as the + operator adds them: integers stay integers until a double joins.
Result<Value> sumOf(const ValueList& numbers)
{
    // Starting from integer 0 makes the sum of no numbers 0 and keeps the type rule: 1, 2, 0.5
    // runs through 1, 3 and 3.5.
    Value sum(0);
    for (const Value& number : numbers) {
        TRY_ASSIGN(next, QuorlArithmetic::binary(ExprBinaryOp::add, sum, number));
        sum = std::move(next);
    }
    return sum;
}

QuorlFnSignature listSignature()
{
    return fixedSignature(1, 1, {u"list"_qs}, {Type::list});
}

enum class ListEnd { First, Last };

template <ListEnd end> Result<Value> listEndCall(const ValueMap& args, const QString&)
{
    Value list = args.value(Value(0));
    // The empty check must come before front() and back(), which are undefined on an empty list.
    if (!list.isList() || list.toList()->empty())
        return Value();
    return end == ListEnd::First ? list.toList()->front() : list.toList()->back();
}

Result<Value> sumCall(const ValueMap& args, const QString&)
{
    return sumOf(_nums(args.value(Value(0))));
}

enum class Extreme { Min, Max };

// Null when the arguments hold no number. On a tie the later number replaces the earlier one,
// which shows when the two are equal but of different types.
template <Extreme kind> Result<Value> extremeCall(const ValueMap& args, const QString&)
{
    const ValueList numbers = _variadicNums(args);
    if (numbers.empty())
        return Value();
    // Pairwise from the left: a stays only when strictly better than b.
    Value best = numbers.front();
    for (std::size_t i = 1; i < numbers.size(); ++i) {
        const Value& b = numbers[i];
        const bool keep = kind == Extreme::Min ? numberLess(best, b) : numberLess(b, best);
        if (!keep)
            best = b;
    }
    return best;
}

// Divides by the count of numbers, not by the list's size: [1, 2, "x"] gives 3 / 2 = 1.5. The
// empty check prevents a division by zero, and the result is a double even for integer input.
Result<Value> avgCall(const ValueMap& args, const QString&)
{
    const ValueList numbers = _nums(args.value(Value(0)));
    if (numbers.empty())
        return Value();
    TRY_ASSIGN(sum, sumOf(numbers));
    return Value(sum.toNumber() / double(numbers.size()));
}

// Counts every element, numbers or not, so it can be larger than the divisor avg uses for the same
// list.
Result<Value> countCall(const ValueMap& args, const QString&)
{
    Value list = args.value(Value(0));
    return Value(list.isList() ? std::int64_t(list.toList()->size()) : std::int64_t(0));
}

Result<Value> accumulateCall(const ValueMap& args, const QString&)
{
    Value list = args.value(Value(0));
    if (!list.isList())
        return Value::list();
    // Exclusive totals: entry i sums the numbers before element i.
    ValueList totals;
    totals.reserve(list.toList()->size());
    Value running(0);
    for (const Value& element : *list.toList()) {
        // The push comes before the number check, so the result keeps the input's length and a
        // non-number repeats the running total: [1, "x", 2] gives [0, 1, 1]. The grand total, 3
        // here, is not in the list.
        totals.push_back(running);
        if (!element.isNumber())
            continue;
        TRY_ASSIGN(next, QuorlArithmetic::binary(ExprBinaryOp::add, running, element));
        running = std::move(next);
    }
    return Value::list(std::move(totals));
}

// ---- fade

// A hexadecimal integer with an optional sign and nothing else.
std::optional<std::int64_t> parseHex(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    // Sixteen digits are exactly 64 bits, so the loop below cannot shift a digit out. A sign alone
    // leaves the text empty and is refused.
    if (text.isEmpty() || text.size() > 16)
        return std::nullopt;
    std::uint64_t value = 0;
    for (QChar c : text) {
        const int digit = QStringView(u"0123456789abcdef").indexOf(c.toLower());
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + std::uint64_t(digit);
    }
    // The negation is done unsigned, where it wraps instead of overflowing.
    return std::int64_t(negative ? 0 - value : value);
}

// A colour: an integer as it is, or text written in hexadecimal ("#112233", "0x80112233").
std::optional<std::int64_t> _rgb(const Value& value)
{
    if (value.isInt())
        return value.toInt();
    if (!value.isString())
        return std::nullopt;
    // The prefixes go before parseHex runs because it accepts digits and a leading sign only; the
    // x of 0x would make it refuse the text.
    QStringView text = QStringView(value.toString()).trimmed();
    if (text.startsWith(u'#'))
        text = text.mid(1);
    if (text.startsWith(u"0x") || text.startsWith(u"0X"))
        text = text.mid(2);
    return parseHex(text);
}

// Files a refused or clamped alpha of fade.
void reportFadeAlpha(const QString& name, const QString& text)
{
    QuorlExpressionContext::reportArgumentDegraded(name, text);
}

Result<Value> fadeCall(const ValueMap& args, const QString& name)
{
    // An unreadable colour returns null before the alpha is looked at, so no alpha report is filed
    // for it.
    std::optional<std::int64_t> colour = _rgb(args.value(Value(0)));
    if (!colour)
        return Value();
    Value alpha = args.value(Value(1));
    double opacity = 1.0;
    if (alpha.isNumber()) {
        opacity = alpha.toNumber();
        // NaN is tested first because it compares false with both bounds and would otherwise reach
        // the conversion to an integer.
        if (std::isnan(opacity))
            return fail(QString(markup_errors::kEvaluation),
                        name + QStringLiteral(": alpha NaN cannot be rounded to a byte"));
        if (opacity < 0 || opacity > 1) {
            const bool below = opacity < 0;
            reportFadeAlpha(name, QStringLiteral("alpha is ") + valueToText(alpha) +
                                      QStringLiteral(", but the scale is 0..1 — clamped to ") +
                                      (below ? u"0"_qs : u"1"_qs));
            opacity = below ? 0.0 : 1.0;
        }
    } else if (!alpha.isNull()) {
        reportFadeAlpha(name, QStringLiteral("alpha must be a number 0..1, got ") +
                                  typeDisplayName(alpha) +
                                  QStringLiteral(" — the colour stayed opaque"));
    }
    // std::round takes halves away from zero: 0.5 gives 128.
    const std::int64_t alphaByte = std::int64_t(std::round(opacity * 255));
    // The mask drops the alpha the colour came with, so fading replaces it rather than
    // multiplying. Multiplying by 16777216 moves the byte above the 24 colour bits: "#112233" at
    // 0.5 gives 128 * 16777216 + 0x112233 = 0x80112233.
    return Value(alphaByte * 16777216 + (*colour & 0xFFFFFF));
}

} // namespace

void registerAggregateFunctions()
{
    registerFunctionRows({
        {u"first"_qs, listSignature(), listEndCall<ListEnd::First>},
        {u"last"_qs, listSignature(), listEndCall<ListEnd::Last>},
        {u"sum"_qs, listSignature(), sumCall},
        {u"min"_qs, variadic(fixedSignature(1, 1, {u"value"_qs})), extremeCall<Extreme::Min>},
        {u"max"_qs, variadic(fixedSignature(1, 1, {u"value"_qs})), extremeCall<Extreme::Max>},
        {u"avg"_qs, listSignature(), avgCall},
        {u"count"_qs, listSignature(), countCall},
        {u"fade"_qs, fixedSignature(2, 2, {u"color"_qs, u"alpha"_qs}, {Type::any, Type::number}),
         fadeCall},
        {u"accumulate"_qs, listSignature(), accumulateCall},
    });
}

} // namespace quorl
