// The value rules of the operators: numbers, texts, conversions, division and truthiness.

#include "element_parser/expressions/arithmetic.h"

#include "base/value_map.h"
#include "element_parser/expressions/coercion.h"
#include "element_parser/expressions/work_budget.h"

#include "element_parser/testing/markup_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorl {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Collects the reports of the operators, so that a test can check the wording and the number of
// reports beside the result.
class ArithmeticTest : public testing::MarkupTest {
protected:
    // Runs one operator with a reporter that appends to m_reasons. A refused operation is still a
    // successful result that holds null; the has_value check separates that from a failed one,
    // which is recorded as a test failure and then read as null so the test can go on.
    Value binary(ExprBinaryOp op, const Value& left, const Value& right)
    {
        Result<Value> result = QuorlArithmetic::binary(
            op, left, right, [this](const QString& reason) { m_reasons.append(reason); });
        EXPECT_TRUE(result.has_value());
        return result.value_or(Value());
    }

    // Grows with every call to binary(), so a test that compares it after several calls must clear
    // it in between.
    QStringList m_reasons;
};

// One row of the operator table. The table is built before any fixture exists, so a row can hold
// only values that can be made without one.
struct BinaryCase {
    const char* name;
    ExprBinaryOp op;
    Value left;
    Value right;
    // Compared by kind as well as by value, so a real result must be written as one: 6 / 3 expects
    // 2.0, not 2.
    Value expected;
    const char* reason; // the one report expected, or nullptr for none
};

// Value(6) and Value(6.0) compare equal, so the test checks each result's kind as well.
const BinaryCase kBinaryCases[] = {
    {"int + int stays int", ExprBinaryOp::add, Value(2), Value(3), Value(5), nullptr},
    {"int + double is double", ExprBinaryOp::add, Value(2), Value(0.5), Value(2.5), nullptr},
    {"true + true", ExprBinaryOp::add, Value(true), Value(true), Value(2), nullptr},
    {"text 3 times 2", ExprBinaryOp::mul, Value(u"3"), Value(2), Value(6), nullptr},
    {"text 3 plus 2 joins", ExprBinaryOp::add, Value(u"3"), Value(2), Value(u"32"), nullptr},
    {"null plus text", ExprBinaryOp::add, Value(), Value(u"a"), Value(u"a"), nullptr},
    {"text plus double", ExprBinaryOp::add, Value(u"x"), Value(2.0), Value(u"x2.0"), nullptr},
    {"text plus list", ExprBinaryOp::add, Value(u"x"), Value::list({Value(1), Value(u"a")}),
     Value(u"x[1, a]"), nullptr},
    {"null plus 1", ExprBinaryOp::add, Value(), Value(1), Value(1), "a missing value — read as 0"},
    {"list plus 1", ExprBinaryOp::add, Value::list({}), Value(1), Value(1),
     "List is not a number — read as 0"},
    {"NaN is read as 0", ExprBinaryOp::sub, Value(kNaN), Value(1), Value(-1),
     "NaN is not a finite number — read as 0"},
    {"text with spaces is a number", ExprBinaryOp::sub, Value(u" 0x10 "), Value(1), Value(15),
     nullptr},
    // Wrapping two's complement, never undefined behaviour.
    {"max + 1 wraps", ExprBinaryOp::add, Value(kMax), Value(1), Value(kMin), nullptr},
    {"min - 1 wraps", ExprBinaryOp::sub, Value(kMin), Value(1), Value(kMax), nullptr},
    {"max * 2 wraps", ExprBinaryOp::mul, Value(kMax), Value(2), Value(-2), nullptr},
    // Division.
    {"7 / 2", ExprBinaryOp::div, Value(7), Value(2), Value(3.5), nullptr},
    {"6 / 3 is real", ExprBinaryOp::div, Value(6), Value(3), Value(2.0), nullptr},
    {"-7 ~/ 2 truncates", ExprBinaryOp::intDiv, Value(-7), Value(2), Value(-3), nullptr},
    {"-7 % 3 is positive", ExprBinaryOp::mod, Value(-7), Value(3), Value(2), nullptr},
    {"7 % -3 is positive", ExprBinaryOp::mod, Value(7), Value(-3), Value(1), nullptr},
    {"-7.5 % 2", ExprBinaryOp::mod, Value(-7.5), Value(2), Value(0.5), nullptr},
    {"5 / 0", ExprBinaryOp::div, Value(5), Value(0), Value(0), "division by zero — read as 0"},
    {"5 % 0", ExprBinaryOp::mod, Value(5), Value(0), Value(0), "division by zero — read as 0"},
    {"5 ~/ 0.0", ExprBinaryOp::intDiv, Value(5), Value(0.0), Value(0),
     "division by zero — read as 0"},
    {"overflowing quotient is 0", ExprBinaryOp::div, Value(1e308), Value(1e-308), Value(0),
     nullptr},
    // Integer division and remainder are exact above 2^53, and safe at the edges.
    {"~/ above 2^53", ExprBinaryOp::intDiv, Value(std::int64_t(9007199254740993)), Value(1),
     Value(std::int64_t(9007199254740993)), nullptr},
    {"min ~/ -1 wraps", ExprBinaryOp::intDiv, Value(kMin), Value(-1), Value(kMin), nullptr},
    {"min % -1", ExprBinaryOp::mod, Value(kMin), Value(-1), Value(0), nullptr},
    {"-1 % min", ExprBinaryOp::mod, Value(-1), Value(kMin), Value(kMax), nullptr},
    {"~/ of a huge real saturates", ExprBinaryOp::intDiv, Value(1e300), Value(1), Value(kMax),
     nullptr},
    // Comparisons read numbers, never alphabetically, and exactly across int and double.
    {"text abc < 1", ExprBinaryOp::lt, Value(u"abc"), Value(1), Value(true),
     "\"abc\" is not a number — read as 0"},
    {"'10' > '9'", ExprBinaryOp::gt, Value(u"10"), Value(u"9"), Value(true), nullptr},
    {"2^53 + 1 > 2^53 as a double", ExprBinaryOp::gt, Value(std::int64_t(9007199254740993)),
     Value(9007199254740992.0), Value(true), nullptr},
    {"max < 2^63 as a double", ExprBinaryOp::lt, Value(kMax), Value(9223372036854775808.0),
     Value(true), nullptr},
    {"1 <= 1.0", ExprBinaryOp::lte, Value(1), Value(1.0), Value(true), nullptr},
    {"1.5 >= 2", ExprBinaryOp::gte, Value(1.5), Value(2), Value(false), nullptr},
    // Bitwise operations truncate first.
    {"6 & 3", ExprBinaryOp::bitAnd, Value(6), Value(3), Value(2), nullptr},
    {"6 | 3", ExprBinaryOp::bitOr, Value(6), Value(3), Value(7), nullptr},
    {"6.9 & 3", ExprBinaryOp::bitAnd, Value(6.9), Value(3), Value(2), nullptr},
    {"-1.5 | 0", ExprBinaryOp::bitOr, Value(-1.5), Value(0), Value(-1), nullptr},
    // Equality without conversion.
    {"1 == 1.0", ExprBinaryOp::eq, Value(1), Value(1.0), Value(true), nullptr},
    {"'1' == 1", ExprBinaryOp::eq, Value(u"1"), Value(1), Value(false), nullptr},
    {"and reads truthiness", ExprBinaryOp::and_, Value(u"x"), Value(0), Value(false), nullptr},
    {"or reads truthiness", ExprBinaryOp::or_, Value(0), Value(u"x"), Value(true), nullptr},
    {"ifNull", ExprBinaryOp::ifNull, Value(), Value(2), Value(2), nullptr},
};

TEST_F(ArithmeticTest, BinaryOperationsFollowTheValueRules)
{
    for (const BinaryCase& row : kBinaryCases) {
        SCOPED_TRACE(row.name);
        // Without this, the report of one row, such as "null plus 1", would be counted against
        // every later row.
        m_reasons.clear();
        // The large rows catch a detour through double: 2^53 + 1 has no double of its own and
        // would come back as 2^53. The wrapping rows work modulo 2^64: max * 2 is 2^64 - 2, which
        // reads as -2. For -1 % min the divisor's size, 2^63, is added to -1, which gives exactly
        // max.
        Value result = binary(row.op, row.left, row.right);
        EXPECT_EQ(result, row.expected);
        // An integer 2 for 6 / 3 would pass the check above and fail here.
        EXPECT_EQ(result.type(), row.expected.type());
        QStringList expectedReasons;
        // A row without a reason demands silence: the overflowing quotient gives 0 with no report,
        // whereas 5 / 0 must give 0 and exactly one report.
        if (row.reason)
            expectedReasons.append(QString::fromUtf8(row.reason));
        EXPECT_EQ(m_reasons, expectedReasons);
    }
}

TEST_F(ArithmeticTest, WithoutAReporterTheResultsAreTheSameAndSilent)
{
    EXPECT_EQ(*QuorlArithmetic::binary(ExprBinaryOp::div, Value(5), Value(0)), Value(0));
    // toNum reads text that is no number as 0, where toNumOrNull answers null for such text.
    EXPECT_EQ(QuorlArithmetic::toNum(Value(u"x")), Value(0));
}

TEST_F(ArithmeticTest, TruthinessIsTrueOnlyForTrueNonZeroNumbersAndNonEmptyText)
{
    // NaN counts as true here although arithmetic reads it as 0. Text is judged by its length
    // alone, so "false" and a single space are true.
    for (const Value& value :
         {Value(true), Value(1), Value(-0.5), Value(kNaN), Value(u"false"), Value(u" ")})
        EXPECT_TRUE(QuorlArithmetic::truthy(value)) << ::testing::PrintToString(value);
    // Collections are false whatever they hold: the list with one item is here beside the empty
    // one.
    for (const Value& value : {Value(false), Value(), Value(0), Value(0.0), Value(-0.0), Value(u""),
                               Value::list({}), Value::list({Value(1)}), Value::map()})
        EXPECT_FALSE(QuorlArithmetic::truthy(value)) << ::testing::PrintToString(value);
}

// Surrounding spaces are allowed, but what remains must be a number to its last character, so
// "12abc" gives null and not 12.
TEST_F(ArithmeticTest, TextIsReadAsANumberOnlyWhenItIsOneWhole)
{
    struct Case {
        Value text;
        Value number;
    };
    // The spelling decides the kind: plain digits and hexadecimal give an integer, while a point
    // or an exponent gives a real even for a whole number, as in "12." and "1e3". Twenty nines
    // pass the 64-bit maximum of about 9.2e18 and become the nearest real, 1e20.
    const Case cases[] = {
        {Value(u" 42 "), Value(42)},
        {Value(u"1e3"), Value(1000.0)},
        {Value(u".5"), Value(0.5)},
        {Value(u"12."), Value(12.0)},
        {Value(u"-2.5E-3"), Value(-0.0025)},
        {Value(u"0x1F"), Value(31)},
        {Value(u"99999999999999999999"), Value(1e20)},
        {Value(u"NaN"), Value()},
        {Value(u"Infinity"), Value()},
        {Value(u"12abc"), Value()},
        {Value(u""), Value()},
        {Value(true), Value(1)},
        {Value(kInf), Value()},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(::testing::PrintToString(row.text));
        Value number = QuorlCoercion::toNumOrNull(row.text);
        EXPECT_EQ(number, row.number);
        EXPECT_EQ(number.type(), row.number.type());
    }
    // Cut toward zero; rounding down would give -4.
    EXPECT_EQ(QuorlCoercion::toIntOrNull(Value(-3.9)), Value(-3));
    EXPECT_EQ(QuorlCoercion::toIntOrNull(Value(u"1e300")), Value(kMax));
    // NaN has no integer to stand for it and gives nothing, unlike a number out of range, which
    // goes to the nearest end of the 64-bit range.
    EXPECT_EQ(truncateToInt64(kNaN), std::nullopt);
    EXPECT_EQ(truncateToInt64(-1e300), kMin);
}

TEST_F(ArithmeticTest, JoiningTextsIsChargedAndRefusedPastTheTextLimit)
{
    // Work is counted inside this scope. The 5 units after the first join are its 2 + 3
    // characters, so the count began at 0.
    QuorlWork::Scope scope(std::nullopt);
    EXPECT_EQ(binary(ExprBinaryOp::add, Value(u"ab"), Value(u"cde")), Value(u"abcde"));
    EXPECT_EQ(QuorlWork::units(), 5);

    // Each half fits the limit of 1,000,000 alone; only the join, at 1,200,000, passes it. Both
    // lengths are known beforehand, so the refusal can name the exact size.
    QString half(600000, u'x');
    EXPECT_EQ(binary(ExprBinaryOp::add, Value(half), Value(half)), Value());
    EXPECT_EQ(m_reasons, QStringList({QStringLiteral(
                             "+: the result would be 1200000 characters, the limit is 1000000 — "
                             "returned nothing")}));
    EXPECT_EQ(QuorlWork::units(), 5); // nothing charged for the refused join

    // A text beside a value whose text form cannot fit: refused before the text is written.
    Value huge = Value::list({Value(1)});
    // Each round doubles the items to be written, so after 40 rounds the text would hold 2^40
    // ones. The nesting is 41 levels, below the 64 at which QuorlResultLimit gives up on depth, so
    // it is the size that refuses.
    for (int i = 0; i < 40; ++i)
        huge = Value::list({huge, huge});
    m_reasons.clear();
    // The estimate stops once it passes the limit and never learns the full length, hence the
    // wording without a number.
    EXPECT_EQ(binary(ExprBinaryOp::add, Value(u"x"), huge), Value());
    EXPECT_EQ(m_reasons,
              QStringList({QStringLiteral("+: the result would be longer than 1000000 characters "
                                          "— returned nothing")}));
}

} // namespace
} // namespace quorl
