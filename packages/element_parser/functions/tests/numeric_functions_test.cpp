// The numeric functions: number formatting and rand against texts Node produced
// (data/numeric_formats.mjs), and the rest as expressions call them.

#include "element_parser/functions/numeric_functions.h"

#include "base/number_text.h"
#include "base/value_map.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/expression_function.h"
#include "element_parser/functions/builtin_functions.h"

#include "element_parser/testing/function_case_table.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

namespace quorl {
namespace {

// The tests check number formatting and `rand` against a data file, and rounding, random numbers,
// interpolation and mathematics through tables of expression sources. `call` goes to the
// registered function with ready values, which lets tests pass infinity, NaN and -0.0 and see an
// error as a failed result. The same error inside an expression becomes null plus one report. The
// constructor registers the functions before either way is used.
class NumericFunctionsTest : public testing::FunctionCaseTest {
protected:
    NumericFunctionsTest() { registerBuiltinExpressionFunctions(); }

    static Result<Value> call(const QString& name, const ValueList& positional)
    {
        ValueMap args;
        for (std::size_t i = 0; i < positional.size(); ++i)
            args.insert(Value(std::int64_t(i)), positional[i]);
        return QuorlExpressionContext::getFunction(name)->call(args);
    }
};

TEST_F(NumericFunctionsTest, FormattingAndRandAgreeWithNode)
{
    // Each row has four fields separated by tabs: function, number, digits and expected result.
    // The digits are read for the formatting functions and left aside for `rand`.
    QFile file(QStringLiteral(ELEMENT_PARSER_TEST_DATA "/numeric_formats.tsv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    int rows = 0;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        ASSERT_EQ(fields.size(), 4) << line.toStdString();
        SCOPED_TRACE(line.toStdString());
        const QString& function = fields[0];
        const Value x(*parseDouble(fields[1]));
        if (function == u"rand") {
            Result<Value> result = call(function, {x});
            ASSERT_TRUE(result && result->isDouble());
            // The doubles must match exactly, with no tolerance.
            EXPECT_EQ(result->toDouble(), *parseDouble(fields[3]));
        } else {
            Result<Value> result = call(function, {x, Value(*parseInteger(fields[2]))});
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(*result, Value(fields[3]));
        }
        ++rows;
    }
    // Without this check an empty data file would pass, since the loop would compare nothing.
    EXPECT_GT(rows, 0);
}

TEST_F(NumericFunctionsTest, RoundingKeepsIntegersAndRefusesWhatIsNotAFiniteNumber)
{
    // Halves round away from zero, so -2.5 gives -3. A result too large for an integer stops at
    // the largest one, as 1e300 shows. Digits default to 0 in `toFixed`, and 'x' as digits counts
    // as 0 too, so 1284.5 becomes "1,285". `compact` shows 1.25 million with one digit, "1.3M".
    check({
        {"round(2.5)", "3"},
        {"round(-2.5)", "-3"},
        {"round(7)", "7"},
        {"round('2')", "null"},
        {"round(double('1e300'))", "9223372036854775807"},
        {"floor(-1.5)", "-2"},
        {"ceil(-1.5)", "-1"},
        {"abs(-3)", "3"},
        {"abs(-2.5)", "2.5"},
        {"abs(null)", "null"},
        {"toFixed(3.7)", "\"4\""},
        {"toFixed('3', 2)", "null"},
        {"separators(1284.5, 'x')", "\"1,285\""},
        {"compact(1250000)", "\"1.3M\""},
    });
    Value infinity(std::numeric_limits<double>::infinity());
    EXPECT_EQ(*call(u"round"_qs, {infinity}), Value());
    EXPECT_EQ(*call(u"floor"_qs, {Value(std::nan(""))}), Value());
    // `abs` differs from its neighbours here: it passes infinity on instead of giving null.
    EXPECT_EQ(call(u"abs"_qs, {Value(-infinity.toDouble())})->toDouble(), infinity.toDouble());
    EXPECT_EQ(*call(u"separators"_qs, {infinity}), Value());
    EXPECT_EQ(*call(u"compact"_qs, {infinity}), Value());
}

TEST_F(NumericFunctionsTest, DigitsOutsideTheirRangeAbandonTheEvaluation)
{
    // These arguments are numbers outside the allowed range, which ends the whole evaluation,
    // unlike the 'x' above that merely falls back to 0. For `random` the value tried is 2^32 + 1.
    for (const char* source :
         {"toFixed(1, 21)", "separators(1, -1)", "compact(1, 100)", "random(4294967297)"}) {
        SCOPED_TRACE(source);
        m_degrades.clear();
        EXPECT_EQ(valueOf(QString::fromUtf8(source)), Value());
        ASSERT_EQ(m_degrades.size(), 1);
        EXPECT_TRUE(m_degrades.at(0).startsWith(u"expression failed:"));
    }
    // Called directly, the function returns the error itself. Digits of NaN are refused in the
    // same way.
    EXPECT_FALSE(call(u"toFixed"_qs, {Value(1), Value(std::nan(""))}).has_value());
}

TEST_F(NumericFunctionsTest, RandomStaysInItsRange)
{
    check({{"random(0)", "0"}, {"random(-5)", "0"}, {"random('x')", "0"}, {"random(1)", "0"}});
    for (int i = 0; i < 50; ++i) {
        // 3.9 is cut to 3, and the upper bound is excluded, so 0, 1 and 2 are the possible
        // results.
        std::int64_t value = call(u"random"_qs, {Value(3.9)})->toInt();
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 2);
    }
}

TEST_F(NumericFunctionsTest, InterpolationAndBounds)
{
    // `lerp` does not limit its factor, so 1.5 goes past the end to 15.0, and a null end gives the
    // other one. In `clamp` the lower bound wins when the bounds cross: 5 with 10 and 3 gives 10.
    // `resample` spreads its points evenly: five points over (0, 'x', 4) lie at 0, 0.5, 1, 1.5 and
    // 2, with 'x' read as 0, giving 0, 0.0, 0, 2.0 and 4. Points that fall on an item keep its
    // integer type. An empty list stays empty before the size limit matters.
    check({
        {"lerp(10, 20, 0.5)", "15.0"},
        {"lerp(null, 20, 0.5)", "20"},
        {"lerp(10, null, 0.5)", "10"},
        {"lerp(10, 20, null)", "10"},
        {"lerp(0, 10, 1)", "10.0"},
        {"lerp(0, 10, 1.5)", "15.0"},
        {"lerp(0, 10, -0.5)", "-5.0"},
        {"clamp(5, 0, 3)", "3"},
        {"clamp(-1, 0, 3)", "0"},
        {"clamp(5, null, 3)", "3"},
        {"clamp(5, 10, 3)", "10"},
        {"clamp(2.5, 0, 3)", "2.5"},
        {"clamp('5', 0, 3)", "null"},
        {"resample(listOf(0, 10), 3)", "[0,5.0,10]"},
        {"resample(listOf(1, 2, 3), 1)", "[1]"},
        {"resample(listOf(7), 3)", "[7,7,7]"},
        {"resample(listOf('a'), 2)", "[0,0]"},
        {"resample(listOf(0, 'x', 4), 5)", "[0,0.0,0,2.0,4]"},
        {"resample(listOf(1, 2), 0)", "[]"},
        {"resample(5, 3)", "[]"},
        {"resample(listOf(1, 2), 200000)", "null",
         "resample: the result would be 200000 items, the limit is 100000 — returned nothing"},
        {"resample(listOf(), 200000)", "[]"},
    });
}

TEST_F(NumericFunctionsTest, MathGivesNullRatherThanNaNOrInfinity)
{
    // The three null powers fail differently: a fractional power of a negative number is NaN, 0 to
    // the power -1 is infinite, and 10^400 is beyond the range of a double.
    check({
        {"sqrt(-4)", "null"},
        {"sqrt(16)", "4.0"},
        {"pow(2, 10)", "1024.0"},
        {"pow(-8, 1/3)", "null"},
        {"pow(0, -1)", "null"},
        {"pow(10, 400)", "null"},
        {"pow('2', 2)", "null"},
        {"sin(0)", "0.0"},
        {"cos(0)", "1.0"},
    });
    EXPECT_EQ(call(u"atan2"_qs, {Value(1), Value(0)})->toDouble(), M_PI / 2);
    // -0.0 equals 0.0 in a comparison, so the sign has to be read from its bit.
    EXPECT_TRUE(std::signbit(call(u"sqrt"_qs, {Value(-0.0)})->toDouble()));
    EXPECT_EQ(*call(u"rand"_qs, {Value()}), Value());
    EXPECT_EQ(*call(u"rand"_qs, {Value(std::numeric_limits<double>::infinity())}), Value());
    // The fraction of a seed makes no difference here: -0.5 and -1 give one number. That also
    // needs `rand` to repeat itself for the same seed.
    EXPECT_EQ(*call(u"rand"_qs, {Value(-1)}), *call(u"rand"_qs, {Value(-0.5)}));
}

} // namespace
} // namespace quorl
