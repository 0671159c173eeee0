/*
 * Applies the expression operators to loosely typed values. An operation is dispatched by
 * operator; the arithmetic, bitwise and ordering ones first pass each operand through toNum, which
 * leaves a finite integer or double, and the helpers rely on that. Integer pairs stay on integer
 * paths to keep full precision, and a double on either side moves the work to doubles, except for
 * the ordering of an integer against a double, which is exact. Equality, truth tests and the null
 * fallback take the operands as they are.
 */
#include "element_parser/expressions/arithmetic.h"

#include "base/number_text.h"
#include "base/value.h"
#include "element_parser/expressions/coercion.h"
#include "element_parser/expressions/quorl_limits.h"
#include "element_parser/expressions/result_limit.h"
#include "element_parser/expressions/work_budget.h"

#include <cmath>
#include <cstdint>
#include <optional>

namespace quorl {

namespace {

// Calling an empty std::function would throw, so the test is needed for callers that pass no
// reporter.
void report(const QuorlArithmetic::Reporter& reporter, const QString& reason)
{
    if (reporter)
        reporter(reason);
}

// ---- Integers: two's complement that wraps, without the undefined behaviour of signed overflow.

std::int64_t wrappingAdd(std::int64_t a, std::int64_t b)
{
    // Unsigned addition is defined to wrap: the largest integer plus 1 gives the smallest.
    return std::int64_t(std::uint64_t(a) + std::uint64_t(b));
}

std::int64_t wrappingSub(std::int64_t a, std::int64_t b)
{
    return std::int64_t(std::uint64_t(a) - std::uint64_t(b));
}

std::int64_t wrappingMul(std::int64_t a, std::int64_t b)
{
    return std::int64_t(std::uint64_t(a) * std::uint64_t(b));
}

// The quotient truncated toward zero; the smallest integer divided by -1 wraps to itself.
std::int64_t truncatingDiv(std::int64_t a, std::int64_t b)
{
    // The smallest integer has no positive counterpart in 64 bits, so dividing it by -1 directly
    // would overflow. b must not be 0; divide() handles that case before calling.
    if (b == -1)
        return wrappingSub(0, a);
    return a / b;
}

// The remainder that is never negative (-7 % 3 is 2, 7 % -3 is 1).
std::int64_t euclideanMod(std::int64_t a, std::int64_t b)
{
    // The smallest integer % -1 is undefined in C++ although the remainder is plainly 0, so it
    // never reaches the operator.
    if (b == -1 || b == 1)
        return 0;
    std::int64_t r = a % b;
    // C++ gives the remainder the sign of a, so adding the size of b lifts it into range: -7 % 3
    // starts as -1 and becomes 2, and -7 % -3 also becomes 2.
    if (r < 0)
        r = b < 0 ? r - b : r + b; // r - b cannot overflow: r is negative and b at least -2^63
    return r;
}

double euclideanMod(double a, double b)
{
    double r = std::fmod(a, b);
    // fmod takes the sign of a as well: for -7.5 and 2 it gives -1.5, which becomes 0.5.
    if (r < 0)
        r += std::fabs(b);
    return r;
}

// ---- Comparison

// -1, 0 or 1 for an integer against a double, exactly (also beyond 2^53, where converting the
// integer would round); nothing when the double is NaN.
std::optional<int> compareIntWithDouble(std::int64_t i, double d)
{
    if (std::isnan(d))
        return std::nullopt;
    // 2^63 is exact as a double, while the largest 64-bit integer is not and would round up to it.
    constexpr double kTwo63 = 9223372036854775808.0;
    // Every integer is below such a value, positive infinity included. The lower bound is strict
    // because -2^63 is itself a valid integer. Both tests must precede the cast below, which is
    // undefined outside the range.
    if (d >= kTwo63)
        return -1;
    if (d < -kTwo63)
        return 1;
    double whole = std::trunc(d);
    std::int64_t wholeInt = std::int64_t(whole);
    if (i != wholeInt)
        return i < wholeInt ? -1 : 1;
    // The whole parts are equal, so the fraction decides. It has the sign of d: 3 against 3.5
    // leaves 0.5 and gives -1, while -3 against -3.5 leaves -0.5 and gives 1.
    double fraction = d - whole;
    if (fraction > 0)
        return -1;
    if (fraction < 0)
        return 1;
    return 0;
}

std::optional<int> compareNumbers(const Value& a, const Value& b)
{
    if (a.isInt() && b.isInt())
        return a.toInt() < b.toInt() ? -1 : (a.toInt() > b.toInt() ? 1 : 0);
    if (a.isInt())
        return compareIntWithDouble(a.toInt(), b.toDouble());
    if (b.isInt()) {
        // The helper wants the integer first, so the operands are swapped and the answer is
        // negated: 2.5 against 2 is asked as 2 against 2.5, giving -1, and returned as 1.
        std::optional<int> flipped = compareIntWithDouble(b.toInt(), a.toDouble());
        return flipped ? std::optional<int>(-*flipped) : std::nullopt;
    }
    double x = a.toDouble();
    double y = b.toDouble();
    if (std::isnan(x) || std::isnan(y))
        return std::nullopt;
    return x < y ? -1 : (x > y ? 1 : 0);
}

bool comparisonHolds(ExprBinaryOp op, std::optional<int> order)
{
    // Without an order, as with NaN, each of the four comparisons is false.
    if (!order)
        return false;
    switch (op) {
    case ExprBinaryOp::lt:
        return *order < 0;
    case ExprBinaryOp::lte:
        return *order <= 0;
    case ExprBinaryOp::gt:
        return *order > 0;
    // Stands for gte; binary() passes in only the four ordering operators.
    default:
        return *order >= 0;
    }
}

// ---- Operations

Value addSubMul(ExprBinaryOp op, const Value& x, const Value& y)
{
    if (x.isInt() && y.isInt()) {
        if (op == ExprBinaryOp::add)
            return Value(wrappingAdd(x.toInt(), y.toInt()));
        if (op == ExprBinaryOp::sub)
            return Value(wrappingSub(x.toInt(), y.toInt()));
        return Value(wrappingMul(x.toInt(), y.toInt()));
    }
    // An integer beside a double is converted, so beyond 2^53 it may be rounded. The result is not
    // checked for overflow: an infinity is returned as it is, and toNum reads it as 0 when it is
    // used as an operand again.
    double a = x.toNumber();
    double b = y.toNumber();
    if (op == ExprBinaryOp::add)
        return Value(a + b);
    if (op == ExprBinaryOp::sub)
        return Value(a - b);
    return Value(a * b);
}

bool isZero(const Value& number)
{
    return number.isInt() ? number.toInt() == 0 : number.toDouble() == 0.0;
}

// `/` always gives a double; `~/` and `%` of two integers are computed exactly on integers,
// since going through a double would round above 2^53.
Value divide(ExprBinaryOp op, const Value& x, const Value& y,
             const QuorlArithmetic::Reporter& reporter)
{
    // Must come first, since the integer helpers below may not see a zero divisor. -0.0 counts as
    // zero too.
    if (isZero(y)) {
        report(reporter, QStringLiteral("division by zero — read as 0"));
        return Value(0);
    }
    if (x.isInt() && y.isInt() && op != ExprBinaryOp::div) {
        if (op == ExprBinaryOp::mod)
            return Value(euclideanMod(x.toInt(), y.toInt()));
        return Value(truncatingDiv(x.toInt(), y.toInt()));
    }
    double a = x.toNumber();
    double b = y.toNumber();
    double r = op == ExprBinaryOp::mod ? euclideanMod(a, b) : a / b;
    // A quotient can overflow although both operands are finite, as 1e308 / 0.1 does. This has to
    // come before the truncation, which has no answer for an infinity and would leave an empty
    // optional to dereference.
    if (!std::isfinite(r))
        return Value(0);
    // Truncates toward zero like the integer path: 7.5 ~/ 2 is 3.75 and gives 3.
    if (op == ExprBinaryOp::intDiv)
        return Value(*truncateToInt64(r));
    return Value(r);
}

// Joins two values of which at least one is a text, within the text limit. The size is known (or
// estimated) before the joined text is built, so a refused join allocates nothing.
Result<Value> concatenate(const Value& left, const Value& right,
                          const QuorlArithmetic::Reporter& reporter)
{
    const std::int64_t limit = QuorlLimits::current().maxResultChars;
    if (left.isString() && right.isString()) {
        std::int64_t length = std::int64_t(left.toString().size()) + right.toString().size();
        if (length > limit) {
            report(reporter, QStringLiteral("+: ") + QuorlResultLimit::refusal(length));
            return Value();
        }
        // Charged after the limit check and before the text is built, so a refused join costs no
        // work and an exhausted budget stops the join by returning the error.
        TRY(QuorlWork::charge(length));
        return Value(left.toString() + right.toString());
    }
    std::optional<QString> leftText = QuorlResultLimit::textOf(left);
    std::optional<QString> rightText = leftText ? QuorlResultLimit::textOf(right) : std::nullopt;
    // Each text may fit alone and still be too long together: with a limit of 10, two texts of 6
    // characters are refused.
    if (!leftText || !rightText || std::int64_t(leftText->size()) + rightText->size() > limit) {
        report(reporter, QStringLiteral("+: ") + QuorlResultLimit::refusal());
        return Value();
    }
    return Value(*leftText + *rightText);
}

Result<Value> add(const Value& left, const Value& right, const QuorlArithmetic::Reporter& reporter)
{
    // One text is enough to make + a join, while the other arithmetic operators read texts as
    // numbers: "5" + 1 is "51", but "5" - 1 is 4. Two nulls take the numeric path and give 0, with
    // a report for each.
    if (left.isString() || right.isString()) {
        // A missing value beside a text counts as the empty text.
        return concatenate(left.isNull() ? Value(QString()) : left,
                           right.isNull() ? Value(QString()) : right, reporter);
    }
    Value x = QuorlArithmetic::toNum(left, reporter);
    return addSubMul(ExprBinaryOp::add, x, QuorlArithmetic::toNum(right, reporter));
}

Value bitwise(ExprBinaryOp op, const Value& left, const Value& right,
              const QuorlArithmetic::Reporter& reporter)
{
    // toNum answers finite numbers only, so truncation always succeeds.
    auto toInt = [&](const Value& value) {
        Value number = QuorlArithmetic::toNum(value, reporter);
        // Fractions are cut off before the bits are combined: 6.9 & 3 works on 6 and 3 and gives
        // 2.
        return number.isInt() ? number.toInt() : truncateToInt64(number.toDouble()).value_or(0);
    };
    std::int64_t a = toInt(left);
    std::int64_t b = toInt(right); // after a, so that reports keep their order
    return Value(op == ExprBinaryOp::bitAnd ? (a & b) : (a | b));
}

QString notANumberReason(const Value& value)
{
    // A number gets here only when toNumOrNull refused it, which means NaN or an infinity.
    if (value.isNumber())
        return doubleToText(value.toNumber()) +
               QStringLiteral(" is not a finite number — read as 0");
    if (value.isString())
        return u'"' + value.toString() + QStringLiteral("\" is not a number — read as 0");
    if (value.isNull())
        return QStringLiteral("a missing value — read as 0");
    return typeDisplayName(value) + QStringLiteral(" is not a number — read as 0");
}

} // namespace

Value QuorlArithmetic::toNum(const Value& value, const Reporter& reporter)
{
    Value number = QuorlCoercion::toNumOrNull(value);
    if (!number.isNull())
        return number;
    report(reporter, notANumberReason(value));
    return Value(0);
}

// Does not go through toNum, so a text counts by its length and not by its content: "0" is true,
// while the number 0 is false.
bool QuorlArithmetic::truthy(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Bool:
        return value.toBool();
    case Value::Type::Int:
        return value.toInt() != 0;
    case Value::Type::Double:
        return !(value.toDouble() == 0.0); // NaN counts as other than 0
    case Value::Type::String:
        return !value.toString().isEmpty();
    default:
        return false;
    }
}

Result<Value> QuorlArithmetic::binary(ExprBinaryOp op, const Value& left, const Value& right,
                                      const Reporter& reporter)
{
    switch (op) {
    case ExprBinaryOp::add:
        return add(left, right, reporter);
    case ExprBinaryOp::sub:
    case ExprBinaryOp::mul: {
        // Read left before right, so that reports come in the order the author wrote.
        Value x = toNum(left, reporter);
        return addSubMul(op, x, toNum(right, reporter));
    }
    case ExprBinaryOp::div:
    case ExprBinaryOp::intDiv:
    case ExprBinaryOp::mod: {
        Value x = toNum(left, reporter);
        return divide(op, x, toNum(right, reporter), reporter);
    }
    case ExprBinaryOp::eq:
        // Compares the values without toNum, so nothing is read as 0 and nothing is reported.
        return Value(left == right);
    case ExprBinaryOp::neq:
        return Value(left != right);
    case ExprBinaryOp::lt:
    case ExprBinaryOp::lte:
    case ExprBinaryOp::gt:
    case ExprBinaryOp::gte: {
        // A text that is no number takes part as 0: "abc" < 1 holds, with a report.
        Value x = toNum(left, reporter);
        return Value(comparisonHolds(op, compareNumbers(x, toNum(right, reporter))));
    }
    case ExprBinaryOp::and_:
        // Both operands are already evaluated by now, so the short circuit skips only the truth
        // test. The result is a boolean, not one of the operands.
        return Value(truthy(left) && truthy(right));
    case ExprBinaryOp::or_:
        return Value(truthy(left) || truthy(right));
    case ExprBinaryOp::ifNull:
        // Only null is replaced; 0, false and the empty text are kept.
        return left.isNull() ? right : left;
    case ExprBinaryOp::bitAnd:
    case ExprBinaryOp::bitOr:
        return bitwise(op, left, right, reporter);
    }
    // Reached only by an operator value that none of the cases names.
    return Value();
}

} // namespace quorl
