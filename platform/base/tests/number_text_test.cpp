/*
 * Checks the conversions between numbers and text in both directions: shortest and fixed
 * formatting, the form that marks whole doubles with ".0", and parsing of doubles and 64-bit
 * integers. One table of doubles with their ECMAScript texts feeds three tests: the direct
 * comparison, the ".0" form derived from it, and the round trip through parseDouble. A bulk test
 * takes the double-conversion library as its reference. The parsers answer with an optional that
 * is empty when the text as a whole is not a number.
 */
#include "base/number_text.h"

#include <double-conversion/double-to-string.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace quorl {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A row is used by the shortest form, by doubleToText and by the round trip, so a new one has to
// hold in all three tests.
struct ShortestCase {
    double value;
    const char16_t* ecmaScript;
};

// The expected texts were produced with Node's String(number) for each value.
const ShortestCase kShortestCases[] = {
    {0.0, u"0"},
    {-0.0, u"0"},
    {0.1, u"0.1"},
    {0.1 + 0.2, u"0.30000000000000004"},
    {1.0, u"1"},
    {-1.5, u"-1.5"},
    {2.0, u"2"},
    {100.0, u"100"},
    {1e21, u"1e+21"},
    {1e-7, u"1e-7"},
    {-1e-7, u"-1e-7"},
    {1e20, u"100000000000000000000"},
    {123456789012345680000.0, u"123456789012345680000"},
    {1111111111111111111111.0, u"1.1111111111111111e+21"},
    {0.000001, u"0.000001"},
    {-0.000001, u"-0.000001"},
    {0.0000015, u"0.0000015"},
    {0.000001234, u"0.000001234"},
    {1.5e-7, u"1.5e-7"},
    {1.23e-18, u"1.23e-18"},
    {5e-324, u"5e-324"},
    {-5e-324, u"-5e-324"},
    {2.2250738585072014e-308, u"2.2250738585072014e-308"},
    {1.7976931348623157e308, u"1.7976931348623157e+308"},
    {-1.7976931348623157e308, u"-1.7976931348623157e+308"},
    {1.0 / 3.0, u"0.3333333333333333"},
    {9007199254740993.0, u"9007199254740992"},
    {9223372036854775808.0, u"9223372036854776000"},
    {1e300, u"1e+300"},
    {4.35, u"4.35"},
    {123.456, u"123.456"},
    {kNaN, u"NaN"},
    {kInfinity, u"Infinity"},
    {-kInfinity, u"-Infinity"},
};

TEST(NumberText, ShortestFormMatchesEcmaScript)
{
    for (const ShortestCase& c : kShortestCases)
        EXPECT_EQ(formatShortestDouble(c.value), QStringView(c.ecmaScript)) << c.value;
}

// The shortest form is laid out from the converter's digits here; it must read exactly as the
// converter's own ECMAScript form, for random bit patterns and around every power of ten.
TEST(NumberText, ShortestFormIsTheEcmaScriptConvertersForm)
{
    // The characters are copied by the builder's position, which is the length written so far, so
    // the buffer needs no terminator at that point.
    const auto converterForm = [](double value) {
        char buffer[64];
        double_conversion::StringBuilder builder(buffer, int(sizeof buffer));
        double_conversion::DoubleToStringConverter::EcmaScriptConverter().ToShortest(value,
                                                                                     &builder);
        return QString::fromLatin1(buffer, builder.position());
    };
    std::vector<double> values;
    // A fixed seed gives the same bit patterns in each run, so a failure can be repeated. Bit
    // patterns, unlike evenly spread values, reach very small and very large exponents alike, and
    // can be NaN or infinite.
    std::mt19937_64 bits(20261231);
    for (int i = 0; i < 200000; ++i)
        values.push_back(std::bit_cast<double>(bits()));
    // The loop covers both ends of the double range: at -325 the power underflows to zero, and at
    // 308 the mantissa 9.999999999999999 overflows to infinity.
    for (int exponent = -325; exponent <= 308; ++exponent) {
        for (const double mantissa : {1.0, 1.5, 9.999999999999999, 1.2345678901234567}) {
            const double value = mantissa * std::pow(10.0, exponent);
            // The neighbours one step towards zero and one step up are the values where a wrong
            // digit count or a wrongly placed exponent would show.
            values.insert(values.end(), {value, -value, std::nextafter(value, 0.0),
                                         std::nextafter(value, kInfinity)});
        }
    }
    int differing = 0;
    for (const double value : values) {
        const QString expected = converterForm(value);
        // The counter only moves on a mismatch, because && skips it otherwise. The first five
        // mismatches are printed and the check after the loop fails on the total. Comparing texts
        // rather than values lets NaN match itself.
        if (formatShortestDouble(value) != expected && ++differing <= 5)
            ADD_FAILURE() << "formatShortestDouble(" << expected.toStdString() << ") is "
                          << formatShortestDouble(value).toStdString();
    }
    EXPECT_EQ(differing, 0);
}

TEST(NumberText, DoubleTextAddsPointZeroOnlyToPlainWholeNumbers)
{
    for (const ShortestCase& c : kShortestCases) {
        const QString ecmaScript = QString::fromUtf16(c.ecmaScript);
        // The isfinite test is needed because "NaN" and "Infinity" contain neither a point nor an
        // "e" and would otherwise be given ".0". 1e20 is written as plain digits and gets it,
        // while 1e21 is written "1e+21" and does not.
        const bool plainWholeNumber = std::isfinite(c.value) &&
                                      !ecmaScript.contains(QLatin1Char('.')) &&
                                      !ecmaScript.contains(QLatin1Char('e'));
        const QString expected = plainWholeNumber ? ecmaScript + QStringLiteral(".0") : ecmaScript;
        EXPECT_EQ(doubleToText(c.value), expected) << c.value;
    }
    // The examples every reader of the text form knows.
    EXPECT_EQ(doubleToText(2.0), u"2.0");
    // The shortest form drops the sign of negative zero, and so does this one.
    EXPECT_EQ(doubleToText(-0.0), u"0.0");
    EXPECT_EQ(doubleToText(1e21), u"1e+21");
    EXPECT_EQ(doubleToText(1e-7), u"1e-7");
    EXPECT_EQ(doubleToText(kNaN), u"NaN");
    EXPECT_EQ(doubleToText(-kInfinity), u"-Infinity");
}

TEST(NumberText, IntegersAreDigitsWithSign)
{
    EXPECT_EQ(intToText(0), u"0");
    EXPECT_EQ(intToText(-42), u"-42");
    EXPECT_EQ(intToText(std::numeric_limits<std::int64_t>::max()), u"9223372036854775807");
    // The magnitude of the minimum is one more than the maximum, so code that negates the value as
    // a std::int64_t before writing its digits would overflow here.
    EXPECT_EQ(intToText(std::numeric_limits<std::int64_t>::min()), u"-9223372036854775808");
}

TEST(NumberText, TrailingZerosOfAFractionAreDropped)
{
    // Zeros are dropped only behind a decimal point: "100" stays whole, "2.00" loses its point
    // along with the zeros, and "10." loses the bare point.
    const struct {
        const char16_t* text;
        const char16_t* shown;
    } cases[] = {{u"1.50", u"1.5"},  {u"2.00", u"2"},     {u"100", u"100"},
                 {u"0.25", u"0.25"}, {u"-3.10", u"-3.1"}, {u"10.", u"10"}};
    for (const auto& c : cases)
        EXPECT_EQ(withoutTrailingZeros(QString::fromUtf16(c.text)), QString::fromUtf16(c.shown))
            << QString::fromUtf16(c.text).toStdString();
}

TEST(NumberText, FixedRoundsTheExactBinaryValueHalfAwayFromZero)
{
    // Ties are judged on the stored binary value and not on the decimal as written. 2.5 is stored
    // exactly, so it is a real tie and goes to 3. 1.45 is stored a little low and gives "1.4",
    // while 8.345 is stored a little high and gives "8.35".
    struct Case {
        double value;
        int digits;
        const char16_t* expected;
    };
    // The expected texts were produced with Node's Number.prototype.toFixed.
    const Case cases[] = {
        {1.005, 2, u"1.00"}, // stored just below 1.005
        {2.5, 0, u"3"},
        {-2.5, 0, u"-3"},
        {0.5, 0, u"1"},
        {1.5, 0, u"2"},
        {-0.5, 0, u"-1"},
        {9.5, 0, u"10"},
        {10.5, 0, u"11"},
        {0.3, 0, u"0"},
        {1.45, 1, u"1.4"},
        {1.55, 1, u"1.6"},
        {8.345, 2, u"8.35"},
        {-1.005, 2, u"-1.00"},
        {999.995, 2, u"1000.00"},
        {3.14159, 2, u"3.14"},
        {2.0, 1, u"2.0"},
        {3.7, 0, u"4"},
        {123.456, 5, u"123.45600"},
        {0.000001, 3, u"0.000"},
        {0.0, 2, u"0.00"},
        {-0.0, 2, u"0.00"},
        {-0.0001, 2, u"-0.00"},
        {1e-10, 20, u"0.00000000010000000000"},
        {0.1, 20, u"0.10000000000000000555"},
        {0.1, 100,
         u"0.1000000000000000055511151231257827021181583404541015625000"
         u"000000000000000000000000000000000000000000"},
        {1e20, 2, u"100000000000000000000.00"},
        {-1e20, 0, u"-100000000000000000000"},
        {1e21, 2, u"1e+21"},
        {999999999999999999999.0, 0, u"1e+21"},
        {1.5e21, 2, u"1.5e+21"},
        {1e300, 1, u"1e+300"},
        {kNaN, 2, u"NaN"},
        {kInfinity, 2, u"Infinity"},
        {-kInfinity, 0, u"-Infinity"},
    };
    // Values from 1e21 on take the exponent form whatever the digits; 999999999999999999999.0 is
    // already 1e21 once stored. A negative number that rounds to zero keeps its sign, as -0.0001
    // gives "-0.00", but negative zero itself gives "0.00".
    for (const Case& c : cases)
        EXPECT_EQ(formatFixed(c.value, c.digits), QStringView(c.expected))
            << c.value << " with " << c.digits << " digits";
}

TEST(NumberText, FixedClampsDigitsToTheSupportedRange)
{
    // A negative count is treated as 0 digits, so 2.5 rounds to "3".
    EXPECT_EQ(formatFixed(2.5, -3), u"3");
    // A count of 1000 is cut to 100, which leaves "1", the point and 100 zeros: 102 units.
    EXPECT_EQ(formatFixed(1.0, 1000).size(), 2 + 100);
}

TEST(NumberText, ParseDoubleReadsNumbersAndTheNamedValues)
{
    struct Case {
        const char16_t* text;
        double expected;
    };
    // White space around the number is skipped, and digits may be missing on one side of the
    // point. A number too large for a double is no failure but becomes infinity, as "1e400" shows.
    const Case cases[] = {
        {u"1.5", 1.5},
        {u"  42 ", 42.0},
        {u"\t-0.25\n", -0.25},
        {u"+3", 3.0},
        {u".5", 0.5},
        {u"1.", 1.0},
        {u"1e5", 1e5},
        {u"1E-3", 1e-3},
        {u"2.5e+2", 250.0},
        {u"0.1", 0.1},
        {u"007", 7.0},
        {u"9007199254740993", 9007199254740992.0}, // correctly rounded to even
        {u"1e400", kInfinity},
        {u"Infinity", kInfinity},
        {u"+Infinity", kInfinity},
        {u"-Infinity", -kInfinity},
    };
    for (const Case& c : cases) {
        const std::optional<double> parsed = parseDouble(QStringView(c.text));
        // Stops the test here, since an empty optional must not be dereferenced below.
        ASSERT_TRUE(parsed.has_value()) << QString::fromUtf16(c.text).toStdString();
        // Compares exactly, without a tolerance, so a result one step off the nearest double
        // fails.
        EXPECT_EQ(*parsed, c.expected) << QString::fromUtf16(c.text).toStdString();
    }

    // NaN cannot be a row of the table, because it compares unequal even to itself.
    const std::optional<double> nan = parseDouble(u"NaN");
    ASSERT_TRUE(nan.has_value());
    EXPECT_TRUE(std::isnan(*nan));
    const std::optional<double> negativeZero = parseDouble(u"-0");
    ASSERT_TRUE(negativeZero.has_value());
    // Negative zero equals zero, so only the sign bit shows that the minus was read.
    EXPECT_TRUE(*negativeZero == 0 && std::signbit(*negativeZero));
}

TEST(NumberText, ParseDoubleRefusesAnythingElse)
{
    // The whole text has to fit: an unfinished exponent such as "1e+" is not read as 1. The names
    // are matched by case, so "nan" and "infinity" fail, and a no-break space is not white space
    // that may be skipped.
    const char16_t* const refused[] = {
        u"",     u"   ",       u".",     u"-",   u"+",     u"e5",     u"1e",  u"1e+",
        u"1.5x", u"1,5",       u"1 2",   u"- 1", u"--1",   u"0x10",   u"inf", u"infinity",
        u"nan",  u"Infinity1", u"1_000", u"١",   u"1.2.3", u"\u00a0", u"abc",
    };
    for (const char16_t* text : refused)
        EXPECT_FALSE(parseDouble(QStringView(text)).has_value())
            << QString::fromUtf16(text).toStdString();
}

TEST(NumberText, ParseIntegerReadsDecimalAndHexadecimal)
{
    struct Case {
        const char16_t* text;
        std::int64_t expected;
    };
    // Decimal texts must lie in the signed range, but hexadecimal ones may fill all 64 bits and
    // are then taken as a two's complement pattern. So "0xFFFFFFFFFFFFFFFF" is -1, and
    // "0x8000000000000000" is the minimum although the same number in decimal is refused. A minus
    // before "0x" negates the value.
    const Case cases[] = {
        {u"42", 42},
        {u" -17\t", -17},
        {u"+5", 5},
        {u"00012", 12},
        {u"-0", 0},
        {u"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {u"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {u"0x1F", 31},
        {u"0XfF", 255},
        {u"-0x10", -16},
        {u"0x7FFFFFFFFFFFFFFF", std::numeric_limits<std::int64_t>::max()},
        {u"0x8000000000000000", std::numeric_limits<std::int64_t>::min()},
        {u"0xFFFFFFFFFFFFFFFF", -1},
        {u"0x0000000000000000001", 1}, // leading zeros do not count against the 64 bits
    };
    for (const Case& c : cases) {
        const std::optional<std::int64_t> parsed = parseInteger(QStringView(c.text));
        ASSERT_TRUE(parsed.has_value()) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(*parsed, c.expected) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(NumberText, ParseIntegerRefusesOverflowFractionsAndJunk)
{
    // The decimal limits are missed by exactly one on each side, and "0x10000000000000000" needs
    // 65 bits. Fractions and exponents are refused even where the value is whole, as in "1.0" and
    // "1e3".
    const char16_t* const refused[] = {
        u"",
        u"  ",
        u"-",
        u"9223372036854775808",
        u"-9223372036854775809",
        u"99999999999999999999999",
        u"0x10000000000000000",
        u"0x",
        u"0xG",
        u"1.0",
        u"1e3",
        u"12a",
        u"1 2",
        u"- 1",
        u"+-1",
        u"١٢", // digits of another script
    };
    for (const char16_t* text : refused)
        EXPECT_FALSE(parseInteger(QStringView(text)).has_value())
            << QString::fromUtf16(text).toStdString();
}

TEST(NumberText, TextRoundTripsEveryDouble)
{
    for (const ShortestCase& c : kShortestCases) {
        // The shortest text must lead back to the same double. The sign of zero is the exception:
        // -0.0 is written "0" and read as positive zero, which still compares equal.
        const std::optional<double> parsed = parseDouble(formatShortestDouble(c.value));
        ASSERT_TRUE(parsed.has_value()) << c.value;
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(*parsed));
        else
            EXPECT_EQ(*parsed, c.value);
    }
}

} // namespace
} // namespace quorl
