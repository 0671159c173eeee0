/*
 * Checks the conversion of text offsets into lines and columns, and the equality and text form of
 * locations and ranges. A SourceMap is built from a string and holds the offset at which each line
 * starts; a column is the offset minus the start of its line. Lines and columns count from zero,
 * in UTF-16 units. Since equality ignores line and column, tests that care about those compare the
 * fields one by one.
 */
#include "diagnostics/source_location.h"
#include "diagnostics/source_map.h"

#include <gtest/gtest.h>

#include <QList>

namespace quorl {
namespace {

// The text is UTF-16 so that offsets count the same units as QString. The name becomes part of the
// test's name, so it must be unique and hold only letters, digits or underscores.
struct SourceMapLocationCase {
    const char* name;
    const char16_t* text;
    int offset;
    int line;
    int column;
};

// Names the case in failure messages (the default prints the struct's raw bytes, padding
// included).
void PrintTo(const SourceMapLocationCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class SourceMapLocationTest : public ::testing::TestWithParam<SourceMapLocationCase> {};

TEST_P(SourceMapLocationTest, FindsTheLineAndColumnOfAnOffset)
{
    const SourceMapLocationCase& testCase = GetParam();
    // fromUtf16 without a length stops at the first null unit, so a case cannot contain one.
    const SourceMap map = SourceMap::fromString(QString::fromUtf16(testCase.text));
    const SourceLocation location = map.locationForOffset(testCase.offset);
    EXPECT_EQ(location.offset, testCase.offset);
    EXPECT_EQ(location.line, testCase.line);
    EXPECT_EQ(location.column, testCase.column);
    // The line-only lookup must agree with the full one, also for offsets outside the text.
    EXPECT_EQ(map.lineOfOffset(testCase.offset), testCase.line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SourceMapLocationTest,
    ::testing::Values(SourceMapLocationCase{"emptySource", u"", 0, 0, 0},
                      SourceMapLocationCase{"firstCharacter", u"a\nb\n", 0, 0, 0},
                      SourceMapLocationCase{"lineBreakBelongsToItsLine", u"a\nb\n", 1, 0, 1},
                      SourceMapLocationCase{"secondLine", u"a\nb\n", 2, 1, 0},
                      SourceMapLocationCase{"emptyLastLine", u"a\nb\n", 4, 2, 0},
                      SourceMapLocationCase{"carriageReturnStaysInItsLine", u"a\r\nb", 1, 0, 1},
                      SourceMapLocationCase{"lineAfterCarriageReturn", u"a\r\nb", 3, 1, 0},
                      SourceMapLocationCase{"loneCarriageReturnIsNoBreak", u"a\rb", 2, 0, 2},
                      SourceMapLocationCase{"emptyLinesInARow", u"\n\n\nx", 3, 3, 0},
                      SourceMapLocationCase{"surrogatePairCountsTwoUnits", u"\U0001F600x\ny", 2, 0,
                                            2},
                      SourceMapLocationCase{"negativeOffsetIsNotClamped", u"ab\ncd", -3, 0, -3},
                      SourceMapLocationCase{"offsetPastTheEndIsNotClamped", u"ab\ncd", 10, 1, 7}),
    [](const ::testing::TestParamInfo<SourceMapLocationCase>& info) { return info.param.name; });

TEST(SourceMapTest, StartsALineAfterEveryLineBreak)
{
    EXPECT_EQ(SourceMap::fromString(QString()).lineStarts(), QList<int>{0});
    // A final line break opens an empty last line, so a start at 4 is listed although the text is
    // only 4 units long.
    EXPECT_EQ(SourceMap::fromString(QStringLiteral("a\nb\n")).lineStarts(), (QList<int>{0, 2, 4}));
    EXPECT_EQ(SourceMap::fromString(QStringLiteral("a\r\nb\r\n")).lineStarts(),
              (QList<int>{0, 3, 6}));
    EXPECT_EQ(SourceMap().lineStarts(), QList<int>{0});
}

TEST(SourceMapTest, RangeOfConvertsBothEnds)
{
    const SourceMap map = SourceMap::fromString(QStringLiteral("ab\ncdef\n"));
    const SourceRange range = map.rangeOf(1, 6);
    EXPECT_EQ(range.start.line, 0);
    EXPECT_EQ(range.start.column, 1);
    EXPECT_EQ(range.end.line, 1);
    EXPECT_EQ(range.end.column, 3);
}

TEST(SourceLocationTest, EqualityLooksAtOffsetsOnly)
{
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ((SourceLocation{5, 0, 5}), (SourceLocation{5, 3, 1}));
    EXPECT_NE((SourceLocation{5, 0, 5}), (SourceLocation{6, 0, 5}));

    const SourceRange range{{2, 0, 2}, {8, 1, 3}};
    EXPECT_EQ(range, (SourceRange{{2, 9, 9}, {8, 9, 9}}));
    EXPECT_NE(range, (SourceRange{{2, 0, 2}, {9, 1, 3}}));
    EXPECT_NE(range, (SourceRange{{3, 0, 2}, {8, 1, 3}}));

    const SourceRange point = SourceRange::point({4, 1, 0});
    EXPECT_EQ(point.start, point.end);
    // The line is checked separately because the equality above would not notice a wrong one.
    EXPECT_EQ(point.end.line, 1);
}

TEST(SourceLocationTest, TextForms)
{
    EXPECT_EQ((SourceLocation{12, 1, 4}).toString(),
              QStringLiteral("SourceLocation(12, line: 1, column: 4)"));
    EXPECT_EQ((SourceRange{{0, 0, 0}, {12, 1, 4}}).toString(),
              QStringLiteral("SourceRange(SourceLocation(0, line: 0, column: 0), "
                             "SourceLocation(12, line: 1, column: 4))"));
    EXPECT_EQ((SourceLocation{-2, 0, -2}).toString(),
              QStringLiteral("SourceLocation(-2, line: 0, column: -2)"));
}

} // namespace
} // namespace quorl
