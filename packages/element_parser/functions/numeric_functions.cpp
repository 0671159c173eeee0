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
#include <memory>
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
    if (number->isInt())
        return number->toInt();
    return truncateArgument(number->toDouble(), functionName);
}

Value doubleToIntValue(double whole)
{
    // Outside the 64-bit range the nearest end is taken, as truncation does everywhere.
    return Value(*truncateToInt64(whole));
}

QuorlFnSignature numberSignature(std::int64_t minArgs, QStringList names)
{
    std::vector<Type> types(std::size_t(names.size()), Type::number);
    const std::int64_t maxArgs = names.size();
    return fixedSignature(minArgs, maxArgs, std::move(names), std::move(types));
}

// ---- Rounding

class RoundingFunction final : public QuorlBuiltinFunction {
public:
    using Round = double (*)(double);

    RoundingFunction(QString name, Round round)
        : QuorlBuiltinFunction(std::move(name), numberSignature(1, {u"x"_qs}))
        , m_round(round)
    {}

    Result<Value> call(const ValueMap& args) const override
    {
        std::optional<Value> x = _finite(numberAt(args, 0));
        if (!x)
            return Value();
        if (x->isInt())
            return *x;
        return doubleToIntValue(m_round(x->toDouble()));
    }

private:
    Round m_round;
};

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

class AbsFunction final : public QuorlBuiltinFunction {
public:
    AbsFunction()
        : QuorlBuiltinFunction(u"abs"_qs, numberSignature(1, {u"x"_qs}))
    {}

    Result<Value> call(const ValueMap& args) const override
    {
        std::optional<Value> x = numberAt(args, 0);
        if (!x)
            return Value();
        if (x->isDouble())
            return Value(std::fabs(x->toDouble()));
        // Integers wrap as the language's arithmetic does: the smallest one stays itself.
        const std::int64_t i = x->toInt();
        return Value(i < 0 ? std::int64_t(0 - std::uint64_t(i)) : i);
    }
};

// ---- Display formatting

class ToFixedFunction final : public QuorlBuiltinFunction {
public:
    ToFixedFunction()
        : QuorlBuiltinFunction(u"toFixed"_qs, numberSignature(2, {u"x"_qs, u"digits"_qs}))
    {}

    Result<Value> call(const ValueMap& args) const override
    {
        std::optional<Value> x = numberAt(args, 0);
        if (!x)
            return Value();
        TRY_ASSIGN(digits, truncatedAt(args, 1, name(), 0));
        TRY_ASSIGN(text, fixedPointText(x->toNumber(), digits));
        return Value(text);
    }
};

class SeparatorsFunction final : public QuorlBuiltinFunction {
public:
    SeparatorsFunction()
        : QuorlBuiltinFunction(u"separators"_qs, numberSignature(1, {u"x"_qs, u"digits"_qs}))
    {}

    Result<Value> call(const ValueMap& args) const override
    {
        std::optional<Value> x = numberAt(args, 0);
        if (!x)
            return Value();
        TRY_ASSIGN(digits, truncatedAt(args, 1, name(), 0));
        const double value = x->toNumber();
        // Grouping the letters of "Infinity" helps nobody.
        if (!std::isfinite(value))
            return Value();
        TRY_ASSIGN(fixed, fixedPointText(std::fabs(value), digits));
        const qsizetype point = fixed.indexOf(u'.');
        const QString integer = point < 0 ? fixed : fixed.left(point);
        const QString rest = point < 0 ? QString() : fixed.mid(point);
        QString grouped;
        for (qsizetype i = 0; i < integer.size(); ++i) {
            if (i > 0 && (integer.size() - i) % 3 == 0)
                grouped.append(u',');
            grouped.append(integer.at(i));
        }
        return Value((value < 0 ? u"-"_qs : QString()) + grouped + rest);
    }
};

class CompactFunction final : public QuorlBuiltinFunction {
public:
    CompactFunction()
        : QuorlBuiltinFunction(u"compact"_qs, numberSignature(1, {u"x"_qs, u"digits"_qs}))
    {}

    Result<Value> call(const ValueMap& args) const override
    {
        std::optional<Value> x = numberAt(args, 0);
        if (!x)
            return Value();
        TRY_ASSIGN(digits, truncatedAt(args, 1, name(), 1));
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
        if (body.contains(u'.')) {
            // Trailing zeros, then the point they leave.
            while (body.endsWith(u'0'))
                body.chop(1);
            if (body.endsWith(u'.'))
                body.chop(1);
        }
        return Value((value < 0 ? u"-"_qs : QString()) + body + suffix);
    }
};

// ---- Randomness

class RandomFunction final : public QuorlBuiltinFunction {
public:
    RandomFunction()
        : QuorlBuiltinFunction(u"random"_qs, numberSignature(1, {u"n"_qs}))
    {}

    Result<Value> call(const ValueMap& args) const override
    {
        TRY_ASSIGN(n, truncatedAt(args, 0, name(), 0));
        if (n < 1)
            return Value(0);
        constexpr std::int64_t kMaxRange = 4294967296;
        if (n > kMaxRange)
            return fail(QString(markup_errors::kEvaluation),
                        name() + QStringLiteral(": ") + intToText(n) +
                            QStringLiteral(" is above the largest range 4294967296"));
        std::uniform_int_distribution<std::int64_t> pick(0, n - 1);
        // One generator for the process; engines on other threads share it.
        static std::mutex mutex;
        static std::mt19937_64 generator{std::random_device{}()};
        std::lock_guard lock(mutex);
        return Value(pick(generator));
    }
};

class RandFunction final : public QuorlBuiltinFunction {
public:
    RandFunction()
        : QuorlBuiltinFunction(u"rand"_qs, numberSignature(1, {u"seed"_qs}))
    {}

    Result<Value> call(const ValueMap& args) const override
    {
        std::optional<Value> seed = _finite(numberAt(args, 0));
        if (!seed)
            return Value();
        if (seed->isInt())
            return Value(hashToUnit(std::uint32_t(std::uint64_t(seed->toInt()))));
        return Value(seededRandom(seed->toDouble()));
    }

    static double hashToUnit(std::uint32_t s)
    {
        // 32-bit multiplications, as Math.imul does in the web client.
        std::uint32_t h = s * 374761393u + 668265263u;
        h = (h ^ (h >> 13)) * 1274126177u;
        h = h ^ (h >> 16);
        return double(h) / 4294967296.0;
    }
};

// ---- Interpolation

class LerpFunction final : public QuorlBuiltinFunction {
public:
    LerpFunction()
        : QuorlBuiltinFunction(u"lerp"_qs, numberSignature(3, {u"a"_qs, u"b"_qs, u"t"_qs}))
    {}

    Result<Value> call(const ValueMap& args) const override
    {
        std::optional<Value> a = numberAt(args, 0);
        std::optional<Value> b = numberAt(args, 1);
        std::optional<Value> t = numberAt(args, 2);
        if (!a)
            return b.value_or(Value());
        if (!t || !b)
            return *a;
        const double from = a->toNumber();
        return Value(from + (b->toNumber() - from) * t->toNumber());
    }
};

class ClampFunction final : public QuorlBuiltinFunction {
public:
    ClampFunction()
        : QuorlBuiltinFunction(u"clamp"_qs, numberSignature(3, {u"x"_qs, u"lo"_qs, u"hi"_qs}))
    {}

    Result<Value> call(const ValueMap& args) const override
    {
        std::optional<Value> x = numberAt(args, 0);
        if (!x)
            return Value();
        std::optional<Value> lo = numberAt(args, 1);
        std::optional<Value> hi = numberAt(args, 2);
        if (lo && less(*x, *lo))
            return *lo;
        if (hi && less(*hi, *x))
            return *hi;
        return *x;
    }

private:
    // By value, exactly for two integers; any comparison with NaN is false.
    static bool less(const Value& a, const Value& b)
    {
        if (a.isInt() && b.isInt())
            return a.toInt() < b.toInt();
        const long double x = a.isInt() ? (long double)a.toInt() : a.toDouble();
        const long double y = b.isInt() ? (long double)b.toInt() : b.toDouble();
        return x < y;
    }
};

class ResampleFunction final : public QuorlBuiltinFunction {
public:
    ResampleFunction()
        : QuorlBuiltinFunction(u"resample"_qs, fixedSignature(2, 2, {u"list"_qs, u"n"_qs},
                                                              {Type::list, Type::number}))
    {}

    Result<Value> call(const ValueMap& args) const override
    {
        Value listArgument = args.value(Value(0));
        const ValueList empty;
        const ValueList& list = listArgument.isList() ? *listArgument.toList() : empty;
        TRY_ASSIGN(n, truncatedAt(args, 1, name(), 0));
        if (n <= 0 || list.empty())
            return Value::list();
        if (n > QuorlLimits::current().maxResultItems) {
            QuorlExpressionContext::reportArgumentDegraded(name(),
                                                           QuorlResultLimit::listRefusal(n));
            return Value();
        }
        ValueList samples;
        samples.reserve(std::size_t(n));
        if (list.size() == 1 || n == 1) {
            samples.assign(std::size_t(n), numberOrZero(list.front()));
            return Value::list(std::move(samples));
        }
        const double last = double(list.size() - 1);
        for (std::int64_t i = 0; i < n; ++i) {
            // The last position is exactly the last element.
            const double p = i == n - 1 ? last : double(i) / double(n - 1) * last;
            const double lo = std::floor(p);
            const double hi = std::ceil(p);
            Value low = numberOrZero(list[std::size_t(lo)]);
            if (lo == hi) {
                samples.push_back(low);
                continue;
            }
            const double high = numberOrZero(list[std::size_t(hi)]).toNumber();
            samples.emplace_back(low.toNumber() + (high - low.toNumber()) * (p - lo));
        }
        return Value::list(std::move(samples));
    }

private:
    static Value numberOrZero(const Value& value) { return value.isNumber() ? value : Value(0); }
};

// ---- Trigonometry and powers

class UnaryMathFunction final : public QuorlBuiltinFunction {
public:
    using Math = double (*)(double);

    UnaryMathFunction(QString name, Math math)
        : QuorlBuiltinFunction(std::move(name), numberSignature(1, {u"x"_qs}))
        , m_math(math)
    {}

    Result<Value> call(const ValueMap& args) const override
    {
        std::optional<Value> x = _finite(numberAt(args, 0));
        if (!x)
            return Value();
        return Value(m_math(x->toNumber()));
    }

private:
    Math m_math;
};

double sineOf(double x)
{
    return std::sin(x);
}
double cosineOf(double x)
{
    return std::cos(x);
}

class SqrtFunction final : public QuorlBuiltinFunction {
public:
    SqrtFunction()
        : QuorlBuiltinFunction(u"sqrt"_qs, numberSignature(1, {u"x"_qs}))
    {}

    Result<Value> call(const ValueMap& args) const override
    {
        std::optional<Value> x = _finite(numberAt(args, 0));
        if (!x || x->toNumber() < 0)
            return Value();
        return Value(std::sqrt(x->toNumber()));
    }
};

class PowFunction final : public QuorlBuiltinFunction {
public:
    PowFunction()
        : QuorlBuiltinFunction(u"pow"_qs, numberSignature(2, {u"a"_qs, u"b"_qs}))
    {}

    Result<Value> call(const ValueMap& args) const override
    {
        std::optional<Value> a = _finite(numberAt(args, 0));
        std::optional<Value> b = _finite(numberAt(args, 1));
        if (!a || !b)
            return Value();
        const double result = std::pow(a->toNumber(), b->toNumber());
        return std::isfinite(result) ? Value(result) : Value();
    }
};

class Atan2Function final : public QuorlBuiltinFunction {
public:
    Atan2Function()
        : QuorlBuiltinFunction(u"atan2"_qs, numberSignature(2, {u"y"_qs, u"x"_qs}))
    {}

    Result<Value> call(const ValueMap& args) const override
    {
        std::optional<Value> y = _finite(numberAt(args, 0));
        std::optional<Value> x = _finite(numberAt(args, 1));
        if (!y || !x)
            return Value();
        return Value(std::atan2(y->toNumber(), x->toNumber()));
    }
};

} // namespace

Result<QString> fixedPointText(double value, std::int64_t digits)
{
    if (digits < 0 || digits > 20)
        return fail(QString(markup_errors::kEvaluation),
                    QStringLiteral("toFixed() digits must be between 0 and 20, got ") +
                        intToText(digits));
    return formatFixed(value, int(digits));
}

double seededRandom(double seed)
{
    // The low 32 bits of the integer part, as ToInt32 takes them in the web client: fmod is exact,
    // so seeds beyond the 64-bit range agree too.
    double wrapped = std::fmod(std::floor(seed), 4294967296.0);
    if (wrapped < 0)
        wrapped += 4294967296.0;
    return RandFunction::hashToUnit(std::uint32_t(wrapped));
}

void registerNumericFunctions()
{
    auto add = [](std::shared_ptr<const QuorlExpressionFunction> function) {
        QuorlExpressionContext::registerFunction(std::move(function));
    };
    add(std::make_shared<RoundingFunction>(u"round"_qs, &roundHalfAway));
    add(std::make_shared<RoundingFunction>(u"floor"_qs, &floorOf));
    add(std::make_shared<RoundingFunction>(u"ceil"_qs, &ceilOf));
    add(std::make_shared<AbsFunction>());
    add(std::make_shared<ToFixedFunction>());
    add(std::make_shared<RandomFunction>());
    add(std::make_shared<LerpFunction>());
    add(std::make_shared<ClampFunction>());
    add(std::make_shared<ResampleFunction>());
    add(std::make_shared<SeparatorsFunction>());
    add(std::make_shared<CompactFunction>());
    add(std::make_shared<UnaryMathFunction>(u"sin"_qs, &sineOf));
    add(std::make_shared<UnaryMathFunction>(u"cos"_qs, &cosineOf));
    add(std::make_shared<SqrtFunction>());
    add(std::make_shared<PowFunction>());
    add(std::make_shared<Atan2Function>());
    add(std::make_shared<RandFunction>());
}

} // namespace quorl
