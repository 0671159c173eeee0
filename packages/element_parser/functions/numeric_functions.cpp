/*
 * Implements the numeric functions of expressions, from rounding and display text to random
 * numbers, interpolation and powers, and binds them to their names in one table at the end.
 * Handlers fetch arguments by position through numberAt, and those that cannot work with NaN or
 * infinities pass the result through _finite. An unusable main argument usually gives nothing,
 * while digit counts and ranges outside their bounds fail the call through Result. The three
 * display functions share fixedPointText, and both forms of rand share hashToUnit. Only random
 * keeps state between calls, a generator guarded by a mutex.
 */
#include "element_parser/functions/numeric_functions.h"

#include "base/number_text.h"
#include "base/value.h"
#include "base/value_map.h"
#include "element_parser/expressions/coercion.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/markup_errors.h"
#include "element_parser/expressions/quorl_limits.h"
#include "element_parser/expressions/result_limit.h"
#include "element_parser/functions/builtin_function.h"
#include "element_parser/functions/function_arguments.h"

#include <cmath>
#include <mutex>
#include <random>

namespace quorl {

namespace {

using Type = QuorlArgType;

// The positional argument when it is a number; text is never read as one here.
std::optional<Value> numberAt(const ValueMap& args, std::int64_t position)
{
    Value value = args.value(Value(position));
    if (!value.isNumber())
        return std::nullopt;
    return value;
}

// The number when it is finite (every integer is).
std::optional<Value> _finite(const std::optional<Value>& value)
{
    if (!value || (value->isDouble() && !std::isfinite(value->toDouble())))
        return std::nullopt;
    return value;
}

// A number truncated toward zero, `fallback` when there is none; fails for NaN and infinities.
Result<std::int64_t> truncatedAt(const ValueMap& args, std::int64_t position,
                                 const QString& functionName, std::int64_t fallback)
{
    std::optional<Value> number = numberAt(args, position);
    if (!number)
        return fallback;
    // Integers skip the double path, which could not hold those beyond 2^53 exactly.
    if (number->isInt())
        return number->toInt();
    return truncateArgument(number->toDouble(), functionName);
}

// `whole` must be finite: the truncation result is dereferenced unchecked, and roundingCall
// filters out NaN and infinities with _finite first.
Value doubleToIntValue(double whole)
{
    // Outside the 64-bit range the nearest end is taken, as truncation does everywhere.
    return Value(*truncateToInt64(whole));
}

QuorlFnSignature numberSignature(std::int64_t minArgs, QStringList names)
{
    // Both sizes are read before `names` is moved into the call. Names beyond `minArgs` are
    // optional arguments.
    std::vector<Type> types(std::size_t(names.size()), Type::number);
    const std::int64_t maxArgs = names.size();
    return fixedSignature(minArgs, maxArgs, std::move(names), std::move(types));
}

// ---- Rounding

template <double (*round)(double)> Result<Value> roundingCall(const ValueMap& args, const QString&)
{
    std::optional<Value> x = _finite(numberAt(args, 0));
    if (!x)
        return Value();
    // An integer is already rounded; sending it through a double could change its low digits.
    if (x->isInt())
        return *x;
    return doubleToIntValue(round(x->toDouble()));
}

// std::round rounds halves away from zero, as the language does.
double roundHalfAway(double x)
{
    return std::round(x);
}
double floorOf(double x)
{
    return std::floor(x);
}
double ceilOf(double x)
{
    return std::ceil(x);
}

Result<Value> absCall(const ValueMap& args, const QString&)
{
    std::optional<Value> x = numberAt(args, 0);
    if (!x)
        return Value();
    // Only the sign bit is cleared here, so -0.0 becomes 0.0, and infinities and NaN pass through.
    if (x->isDouble())
        return Value(std::fabs(x->toDouble()));
    // Integers wrap as the language's arithmetic does: the smallest one stays itself.
    const std::int64_t i = x->toInt();
    // The subtraction is unsigned because negating the smallest signed integer directly would be
    // undefined behaviour.
    return Value(i < 0 ? std::int64_t(0 - std::uint64_t(i)) : i);
}

// ---- Display formatting

Result<Value> toFixedCall(const ValueMap& args, const QString& name)
{
    std::optional<Value> x = numberAt(args, 0);
    if (!x)
        return Value();
    TRY_ASSIGN(digits, truncatedAt(args, 1, name, 0));
    TRY_ASSIGN(text, fixedPointText(x->toNumber(), digits));
    return Value(text);
}

Result<Value> separatorsCall(const ValueMap& args, const QString& name)
{
    std::optional<Value> x = numberAt(args, 0);
    if (!x)
        return Value();
    TRY_ASSIGN(digits, truncatedAt(args, 1, name, 0));
    const double value = x->toNumber();
    // Grouping the letters of "Infinity" helps nobody.
    if (!std::isfinite(value))
        return Value();
    // The magnitude is formatted without its sign, which the grouping would count as a digit:
    // "-123456" would become "-,123,456".
    TRY_ASSIGN(fixed, fixedPointText(std::fabs(value), digits));
    const qsizetype point = fixed.indexOf(u'.');
    const QString integer = point < 0 ? fixed : fixed.left(point);
    const QString rest = point < 0 ? QString() : fixed.mid(point);
    QString grouped;
    for (qsizetype i = 0; i < integer.size(); ++i) {
        // A comma goes in wherever a multiple of three digits remains. For 1234567 that is at i =
        // 1 (6 left) and i = 4 (3 left), giving 1,234,567.
        if (i > 0 && (integer.size() - i) % 3 == 0)
            grouped.append(u',');
        grouped.append(integer.at(i));
    }
    return Value((value < 0 ? u"-"_qs : QString()) + grouped + rest);
}

Result<Value> compactCall(const ValueMap& args, const QString& name)
{
    std::optional<Value> x = numberAt(args, 0);
    if (!x)
        return Value();
    // One digit is the default here, where separators defaults to none.
    TRY_ASSIGN(digits, truncatedAt(args, 1, name, 1));
    const double value = x->toNumber();
    // "InfinityB" helps nobody.
    if (!std::isfinite(value))
        return Value();
    const double a = std::fabs(value);
    QString body;
    QString suffix;
    if (a >= 1000) {
        const struct {
            double unit;
            const char16_t* suffix;
        } units[] = {{1e9, u"B"}, {1e6, u"M"}, {1e3, u"k"}};
        // Units run from largest to smallest, so the first that fits is the right one: 1500000 is
        // below 1e9, is divided by 1e6 and reads 1.5M.
        for (const auto& candidate : units) {
            if (a >= candidate.unit) {
                TRY_ASSIGN(text, fixedPointText(a / candidate.unit, digits));
                body = text;
                suffix = QString::fromUtf16(candidate.suffix);
                break;
            }
        }
    } else {
        // The digits are checked even when a whole number does not use them.
        TRY_ASSIGN(text, fixedPointText(a, digits));
        body = text;
        if (a == std::floor(a)) {
            TRY_ASSIGN(whole, fixedPointText(a, 0));
            body = whole;
        }
    }
    // Without a point the zeros are part of the number, so 100 must stay as it is, while 2.50
    // becomes 2.5 and 2.0 becomes 2.
    if (body.contains(u'.')) {
        // Trailing zeros, then the point they leave.
        while (body.endsWith(u'0'))
            body.chop(1);
        if (body.endsWith(u'.'))
            body.chop(1);
    }
    return Value((value < 0 ? u"-"_qs : QString()) + body + suffix);
}

// ---- Randomness

Result<Value> randomCall(const ValueMap& args, const QString& name)
{
    TRY_ASSIGN(n, truncatedAt(args, 0, name, 0));
    // Below 1 there is no integer to pick, and the distribution requires its lower end not to
    // exceed its upper. A missing number arrives here as 0.
    if (n < 1)
        return Value(0);
    constexpr std::int64_t kMaxRange = 4294967296;
    if (n > kMaxRange)
        return fail(QString(markup_errors::kEvaluation),
                    name + QStringLiteral(": ") + intToText(n) +
                        QStringLiteral(" is above the largest range 4294967296"));
    // Both ends are inclusive, so n = 6 picks from 0 to 5.
    std::uniform_int_distribution<std::int64_t> pick(0, n - 1);
    // One generator for the process; engines on other threads share it.
    static std::mutex mutex;
    static std::mt19937_64 generator{std::random_device{}()};
    std::lock_guard lock(mutex);
    // Drawing advances the shared generator, so it must happen while the lock is held; `pick` is
    // local and needs no guard.
    return Value(pick(generator));
}

// The result is at least 0 and below 1: the largest hash, 4294967295, is divided by 4294967296,
// and a double holds both exactly. Unsigned overflow wraps by definition, so a seed gives the same
// number each time.
double hashToUnit(std::uint32_t s)
{
    // 32-bit multiplications, as Math.imul does in the web client.
    std::uint32_t h = s * 374761393u + 668265263u;
    // Multiplication carries changes only toward higher bits; the shifts bring them back down to
    // the low ones.
    h = (h ^ (h >> 13)) * 1274126177u;
    h = h ^ (h >> 16);
    return double(h) / 4294967296.0;
}

Result<Value> randCall(const ValueMap& args, const QString&)
{
    std::optional<Value> seed = _finite(numberAt(args, 0));
    if (!seed)
        return Value();
    // Keeping the low 32 bits turns -1 into 4294967295, the same value seededRandom reaches for
    // -1.0, so integer and double forms of a seed agree.
    if (seed->isInt())
        return Value(hashToUnit(std::uint32_t(std::uint64_t(seed->toInt()))));
    return Value(seededRandom(seed->toDouble()));
}

// ---- Interpolation

Result<Value> lerpCall(const ValueMap& args, const QString&)
{
    std::optional<Value> a = numberAt(args, 0);
    std::optional<Value> b = numberAt(args, 1);
    std::optional<Value> t = numberAt(args, 2);
    // Without a start the end is the answer, whatever t is; without an end or a t the value stays
    // at the start.
    if (!a)
        return b.value_or(Value());
    if (!t || !b)
        return *a;
    const double from = a->toNumber();
    // t is not limited to 0 to 1: from 10 to 20, t = 0.25 gives 12.5 and t = 1.5 gives 25.
    return Value(from + (b->toNumber() - from) * t->toNumber());
}

Result<Value> clampCall(const ValueMap& args, const QString&)
{
    std::optional<Value> x = numberAt(args, 0);
    if (!x)
        return Value();
    std::optional<Value> lo = numberAt(args, 1);
    std::optional<Value> hi = numberAt(args, 2);
    // A bound that is no number is ignored. The lower one is tested first, so with crossed bounds
    // clamp(5, 8, 3) gives 8.
    if (lo && numberLess(*x, *lo))
        return *lo;
    if (hi && numberLess(*hi, *x))
        return *hi;
    return *x;
}

// Elements that are not numbers count as 0 instead of being skipped, which would shift the
// positions of those after them.
Value numberOrZero(const Value& value)
{
    return value.isNumber() ? value : Value(0);
}

Result<Value> resampleCall(const ValueMap& args, const QString& name)
{
    Value listArgument = args.value(Value(0));
    // `list` may refer to this local or into `listArgument`, so both must outlive the loop.
    const ValueList empty;
    const ValueList& list = listArgument.isList() ? *listArgument.toList() : empty;
    TRY_ASSIGN(n, truncatedAt(args, 1, name, 0));
    if (n <= 0 || list.empty())
        return Value::list();
    // Checked before the reserve below, so an oversized request allocates nothing.
    if (n > QuorlLimits::current().maxResultItems) {
        QuorlExpressionContext::reportArgumentDegraded(name, QuorlResultLimit::listRefusal(n));
        return Value();
    }
    ValueList samples;
    samples.reserve(std::size_t(n));
    // A single sample takes the first element; the loop below would give it the last.
    if (list.size() == 1 || n == 1) {
        samples.assign(std::size_t(n), numberOrZero(list.front()));
        return Value::list(std::move(samples));
    }
    const double last = double(list.size() - 1);
    // Samples are spread evenly over the index range. For the list 0, 10 and n = 3 the positions
    // are 0, 0.5 and 1, giving 0, 5 and 10.
    for (std::int64_t i = 0; i < n; ++i) {
        // The last position is exactly the last element.
        const double p = i == n - 1 ? last : double(i) / double(n - 1) * last;
        const double lo = std::floor(p);
        const double hi = std::ceil(p);
        Value low = numberOrZero(list[std::size_t(lo)]);
        // A position exactly on an element returns that element unblended, so an integer there
        // stays an integer.
        if (lo == hi) {
            samples.push_back(low);
            continue;
        }
        const double high = numberOrZero(list[std::size_t(hi)]).toNumber();
        samples.emplace_back(low.toNumber() + (high - low.toNumber()) * (p - lo));
    }
    return Value::list(std::move(samples));
}

// ---- Trigonometry and powers

template <double (*math)(double)> Result<Value> unaryMathCall(const ValueMap& args, const QString&)
{
    std::optional<Value> x = _finite(numberAt(args, 0));
    if (!x)
        return Value();
    return Value(math(x->toNumber()));
}

// Takes radians, as std::sin does. The wrapper gives unaryMathCall a plain double(double) function
// as its template argument.
double sineOf(double x)
{
    return std::sin(x);
}
double cosineOf(double x)
{
    return std::cos(x);
}

Result<Value> sqrtCall(const ValueMap& args, const QString&)
{
    std::optional<Value> x = _finite(numberAt(args, 0));
    // A negative number has no real root, and std::sqrt would answer NaN.
    if (!x || x->toNumber() < 0)
        return Value();
    return Value(std::sqrt(x->toNumber()));
}

Result<Value> powCall(const ValueMap& args, const QString&)
{
    std::optional<Value> a = _finite(numberAt(args, 0));
    std::optional<Value> b = _finite(numberAt(args, 1));
    if (!a || !b)
        return Value();
    const double result = std::pow(a->toNumber(), b->toNumber());
    // Finite arguments can still overflow or have no real result: pow(0, -1) is infinite and
    // pow(-8, 0.5) is NaN, and both give nothing.
    return std::isfinite(result) ? Value(result) : Value();
}

Result<Value> atan2Call(const ValueMap& args, const QString&)
{
    std::optional<Value> y = _finite(numberAt(args, 0));
    std::optional<Value> x = _finite(numberAt(args, 1));
    if (!y || !x)
        return Value();
    // y comes first, and the signs of both select the quadrant, so y = 1 with x = -1 gives three
    // quarters of pi.
    return Value(std::atan2(y->toNumber(), x->toNumber()));
}

} // namespace

Result<QString> fixedPointText(double value, std::int64_t digits)
{
    // The digit limit holds for toFixed, separators and compact alike, and makes the narrowing to
    // int below lossless.
    if (digits < 0 || digits > 20)
        return fail(QString(markup_errors::kEvaluation),
                    QStringLiteral("toFixed() digits must be between 0 and 20, got ") +
                        intToText(digits));
    return formatFixed(value, int(digits));
}

// `seed` must be finite, since fmod of an infinity is NaN and has no 32-bit conversion; randCall
// filters with _finite first. Seeds are floored, so 2.7 and 2 give the same number.
double seededRandom(double seed)
{
    // The low 32 bits of the integer part, as ToInt32 takes them in the web client: fmod is exact,
    // so seeds beyond the 64-bit range agree too.
    double wrapped = std::fmod(std::floor(seed), 4294967296.0);
    // fmod keeps the sign of its first operand. A seed of -1.5 floors to -2 and is lifted to
    // 4294967294, within the range the cast needs.
    if (wrapped < 0)
        wrapped += 4294967296.0;
    return hashToUnit(std::uint32_t(wrapped));
}

void registerNumericFunctions()
{
    // The number given to numberSignature is the fewest arguments allowed. Only separators and
    // compact name more than they require, so their `digits` may be left out, unlike that of
    // toFixed.
    registerFunctionRows({
        {u"round"_qs, numberSignature(1, {u"x"_qs}), roundingCall<roundHalfAway>},
        {u"floor"_qs, numberSignature(1, {u"x"_qs}), roundingCall<floorOf>},
        {u"ceil"_qs, numberSignature(1, {u"x"_qs}), roundingCall<ceilOf>},
        {u"abs"_qs, numberSignature(1, {u"x"_qs}), absCall},
        {u"toFixed"_qs, numberSignature(2, {u"x"_qs, u"digits"_qs}), toFixedCall},
        {u"random"_qs, numberSignature(1, {u"n"_qs}), randomCall},
        {u"lerp"_qs, numberSignature(3, {u"a"_qs, u"b"_qs, u"t"_qs}), lerpCall},
        {u"clamp"_qs, numberSignature(3, {u"x"_qs, u"lo"_qs, u"hi"_qs}), clampCall},
        {u"resample"_qs, fixedSignature(2, 2, {u"list"_qs, u"n"_qs}, {Type::list, Type::number}),
         resampleCall},
        {u"separators"_qs, numberSignature(1, {u"x"_qs, u"digits"_qs}), separatorsCall},
        {u"compact"_qs, numberSignature(1, {u"x"_qs, u"digits"_qs}), compactCall},
        {u"sin"_qs, numberSignature(1, {u"x"_qs}), unaryMathCall<sineOf>},
        {u"cos"_qs, numberSignature(1, {u"x"_qs}), unaryMathCall<cosineOf>},
        {u"sqrt"_qs, numberSignature(1, {u"x"_qs}), sqrtCall},
        {u"pow"_qs, numberSignature(2, {u"a"_qs, u"b"_qs}), powCall},
        {u"atan2"_qs, numberSignature(2, {u"y"_qs, u"x"_qs}), atan2Call},
        {u"rand"_qs, numberSignature(1, {u"seed"_qs}), randCall},
    });
}

} // namespace quorl
