// The strict conversions behind the conversion functions and the record elements.

#include "element_parser/expressions/coercion.h"

#include "base/value.h"
#include "base/value_map.h"
#include "element_parser/expressions/quorl_limits.h"

#include "element_parser/testing/markup_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorl {
namespace {

// Limits and value text belong to an engine.
class CoercionTest : public testing::MarkupTest {};

// A null expected value means that the conversion must refuse the input; the null inputs expect
// null as well.
struct ConversionCase {
    const char* what;
    Value input;
    Value expected;
};

// A failure in here is reported at the lines of this helper, so callers with a table name the row
// through SCOPED_TRACE.
void expectIdentical(const Value& actual, const Value& expected)
{
    // 1 and 1.0 compare equal; the conversions promise the kind as well.
    EXPECT_EQ(actual.type(), expected.type());
    EXPECT_EQ(actual, expected);
}

// The number 9223372036854775808 is 2^63, one past the largest 64-bit integer, so it is kept as a
// real, which holds it exactly. The text 1e400 lies beyond the largest double, about 1.8e308, and
// gives null rather than infinity.
TEST_F(CoercionTest, NumbersReadFromTextKeepTheirKind)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ConversionCase cases[] = {
        {"spaced integer", Value(u" 42 "), Value(42)},
        {"exponent", Value(u"1e3"), Value(1000.0)},
        {"hexadecimal", Value(u"0x1F"), Value(31)},
        {"leading point", Value(u".5"), Value(0.5)},
        {"trailing point", Value(u"12."), Value(12.0)},
        {"too large for 64 bits", Value(u"9223372036854775808"), Value(9223372036854775808.0)},
        {"NaN text", Value(u"NaN"), Value()},
        {"overflowing literal", Value(u"1e400"), Value()},
        {"trailing garbage", Value(u"12abc"), Value()},
        {"NaN", Value(nan), Value()},
        {"true", Value(true), Value(1)},
        {"false", Value(false), Value(0)},
        {"list", Value::list({Value(1)}), Value()},
    };
    for (const ConversionCase& row : cases) {
        SCOPED_TRACE(row.what);
        expectIdentical(QuorlCoercion::toNumOrNull(row.input), row.expected);
    }
    // toIntOrNull cuts toward zero, and a real too large for 64 bits goes to the maximum instead
    // of null.
    expectIdentical(QuorlCoercion::toIntOrNull(Value(-3.9)), Value(-3));
    expectIdentical(QuorlCoercion::toIntOrNull(Value(1e300)),
                    Value(std::numeric_limits<std::int64_t>::max()));
    // The text alone would read as the integer 7; this conversion always promises a real when it
    // succeeds.
    expectIdentical(QuorlCoercion::toDoubleOrNull(Value(u"7")), Value(7.0));
    expectIdentical(QuorlCoercion::toDoubleOrNull(Value(u"seven")), Value());
}

// Stricter than truthiness: among numbers only 0 and 1 are flags, so 2 and 0.5 give null although
// both are truthy.
TEST_F(CoercionTest, FlagsAcceptOnlyTheirOwnWordsAndNumbers)
{
    const ConversionCase cases[] = {
        {"spaced capitals", Value(u" TRUE "), Value(true)},
        {"false", Value(u"false"), Value(false)},
        {"yes", Value(u"yes"), Value()},
        {"one", Value(1), Value(true)},
        {"zero double", Value(0.0), Value(false)},
        {"two", Value(2), Value()},
        {"half", Value(0.5), Value()},
        {"null", Value(), Value()},
    };
    for (const ConversionCase& row : cases) {
        SCOPED_TRACE(row.what);
        expectIdentical(QuorlCoercion::toBoolOrNull(row.input), row.expected);
    }
}

// The rule holds for a double on its own: 12.0 becomes "12", but the 1.0 inside the map is still
// written as 1.0. Whole doubles are written out in full at 1e20 and with an exponent at 1e21. Null
// stays null and does not become the text "null".
TEST_F(CoercionTest, TextsWriteWholeDoublesWithoutAFraction)
{
    auto map = std::make_shared<ValueMap>();
    map->insert(Value(u"k"), Value(1.0));
    const ConversionCase cases[] = {
        {"whole double", Value(12.0), Value(u"12")},
        {"negative zero", Value(-0.0), Value(u"0")},
        {"large whole double", Value(1e20), Value(u"100000000000000000000")},
        {"exponent form", Value(1e21), Value(u"1e+21")},
        {"fraction", Value(0.1 + 0.2), Value(u"0.30000000000000004")},
        {"infinity", Value(std::numeric_limits<double>::infinity()), Value(u"Infinity")},
        {"integer", Value(-7), Value(u"-7")},
        {"flag", Value(true), Value(u"true")},
        {"list", Value::list({Value(1), Value(u"a")}), Value(u"[1,\"a\"]")},
        {"map", Value(map), Value(u"{\"k\":1.0}")},
        {"null", Value(), Value()},
    };
    for (const ConversionCase& row : cases) {
        SCOPED_TRACE(row.what);
        expectIdentical(QuorlCoercion::toStringOrNull(row.input), row.expected);
    }
}

TEST_F(CoercionTest, ACollectionTooLargeForTheTextLimitHasNoText)
{
    QuorlLimits limits;
    limits.maxResultChars = 10;
    // The limits are read again at each check, so the new ones must be in place before the
    // conversions run.
    QuorlLimits::setCurrent(limits);
    // Estimated as 2 + 3 + 1 = 6 units and written as 7 characters, both within 10.
    Value fits = Value::list({Value(u"abc")});
    // Estimated as 2 + 12 + 1 = 15 units, so it is over the limit of 10 before any text is
    // written.
    Value tooLong = Value::list({Value(u"abcdefghijkl")});
    EXPECT_EQ(QuorlCoercion::toStringOrNull(fits), Value(u"[\"abc\"]"));
    EXPECT_EQ(QuorlCoercion::toStringOrNull(tooLong), Value());
}

} // namespace
} // namespace quorl
