/*
 * Runs parseLiteralValue over a table of tokens, one test per row, and checks the type and content
 * of each result. In these rows, a token that only begins like a number, or is too large for one,
 * comes back as its own text.
 */
#include "element_parser/markup/literal_values.h"

#include "base/value.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

struct LiteralCase {
    const char16_t* token;
    Value expected;
};

// The hexadecimal row exceeds a signed 32-bit integer and so needs the 64-bit type. A lone quote
// gives empty text, and quoted digits stay text.
const LiteralCase kLiteralCases[] = {
    {u"10", Value(10)},
    {u"-2.5", Value(-2.5)},
    {u"+7", Value(7)},
    {u".5", Value(0.5)},
    {u"0.5s", Value(Duration::fromMilliseconds(500))},
    {u"250ms", Value(Duration::fromMilliseconds(250))},
    {u"2s", Value(Duration::fromSeconds(2))},
    {u"0.0015ms", Value(Duration{2})}, // 1.5 microseconds, rounded half away from zero
    {u"1.2.3", Value(u"1.2.3")},
    {u"12px", Value(u"12px")},
    {u"1e5", Value(u"1e5")},
    {u"0xFF0E0826", Value(std::int64_t(4279109670))},
    {u"99999999999999999999", Value(u"99999999999999999999")},
    {u"1e400s", Value(u"1e400s")},
    {u"true", Value(true)},
    {u"false", Value(false)},
    {u"null", Value()},
    {u"red", Value(u"red")},
    {u"'hi'", Value(u"hi")},
    {u"\"a b\"", Value(u"a b")},
    {u"'it\\'s'", Value(u"it's")},
    {u"'a\\nb'", Value(u"a\nb")},
    {u"'", Value(u"")},
    {u"'10'", Value(u"10")},
};

class LiteralValueTest : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(LiteralValueTest, ReadsTheValueATokenStandsFor)
{
    const LiteralCase& testCase = GetParam();
    Value value = parseLiteralValue(QString::fromUtf16(testCase.token));
    // Checked separately, so a failure shows whether the type itself was wrong.
    EXPECT_EQ(value.type(), testCase.expected.type())
        << QString::fromUtf16(testCase.token).toStdString();
    EXPECT_EQ(value, testCase.expected) << QString::fromUtf16(testCase.token).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, LiteralValueTest, ::testing::ValuesIn(kLiteralCases));

} // namespace
} // namespace quorl
