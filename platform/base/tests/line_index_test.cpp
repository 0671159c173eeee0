/*
 * Checks LineIndex, which is built from UTF-16 text, first against tables of worked answers and
 * then against a plain count of line feeds. Lines and columns are zero-based, and offsets are
 * counted in UTF-16 units. The counting test ties the members together: a column must be the
 * offset minus the start that lineStarts() holds for the line lineOf() gave. An offset outside the
 * text is still given a line of the text, but its column is not clamped.
 */
#include "base/line_index.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>

namespace quorl {
namespace {

TEST(LineIndex, LinesAndColumnsOfOffsets)
{
    struct Case {
        const char* name;
        const char16_t* text;
        std::int64_t offset;
        int line;
        std::int64_t column;
    };
    const Case cases[] = {
        {"empty text", u"", 0, 0, 0},
        {"first character", u"a\nb\n", 0, 0, 0},
        {"a line break belongs to its line", u"a\nb\n", 1, 0, 1},
        {"second line", u"a\nb\n", 2, 1, 0},
        {"empty last line", u"a\nb\n", 4, 2, 0},
        {"carriage return stays in its line", u"a\r\nb", 1, 0, 1},
        {"line after a carriage return", u"a\r\nb", 3, 1, 0},
        {"lone carriage return is no break", u"a\rb", 2, 0, 2},
        {"empty lines in a row", u"\n\n\nx", 3, 3, 0},
        {"surrogate pair counts two units", u"\U0001F600x\ny", 2, 0, 2},
        {"negative offset is not clamped", u"ab\ncd", -3, 0, -3},
        {"offset past the end is not clamped", u"ab\ncd", 10, 1, 7},
    };
    for (const Case& c : cases) {
        const LineIndex index(QStringView(c.text));
        EXPECT_EQ(index.lineOf(c.offset), c.line) << c.name;
        EXPECT_EQ(index.columnOf(c.offset), c.column) << c.name;
    }
}

TEST(LineIndex, StartsALineAfterEveryLineBreak)
{
    // Even a text without characters has one line, and a break as the last unit opens an empty
    // line at the text's end: "a\nb\n" has 4 units and its last start is 4.
    EXPECT_EQ(LineIndex().lineStarts(), QList<int>{0});
    EXPECT_EQ(LineIndex(u"").lineStarts(), QList<int>{0});
    EXPECT_EQ(LineIndex(u"a\nb\n").lineStarts(), (QList<int>{0, 2, 4}));
    EXPECT_EQ(LineIndex(u"a\r\nb\r\n").lineStarts(), (QList<int>{0, 3, 6}));
    EXPECT_EQ(LineIndex(u"\n").lineCount(), 2);
}

// Counts from the start of the text to the offset, the way the index must answer.
int countedLineOf(const QString& text, qsizetype offset)
{
    // An offset before the text counts no breaks, and one past it counts them all. A break at the
    // offset itself is left out, so it belongs to the line it ends.
    const qsizetype end = std::clamp<qsizetype>(offset, 0, text.size());
    return int(QStringView(text).left(end).count(u'\n'));
}

TEST(LineIndex, EveryOffsetAgreesWithCountingFromTheStart)
{
    // Lines shorter and longer than the index's blocks, runs of empty lines, and lengths on and
    // beside a block boundary.
    const auto lines = [](int count, auto lengthOf) {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QString(lengthOf(i), u'x') + u'\n';
        return text;
    };
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"short lines", lines(200, [](int i) { return i % 7; })},
        {"long lines", lines(60, [](int i) { return 20 + (i * 37) % 150; })},
        {"empty lines", lines(300, [](int) { return 0; })},
        {"one long line", QString(1000, u'x')},
        {"block-sized lines", lines(40, [](int) { return 31; })},
        {"no break at the end", lines(30, [](int i) { return i; }) + QStringLiteral("tail")},
    };
    for (const auto& c : cases) {
        const LineIndex index(c.text);
        for (qsizetype offset = -3; offset <= c.text.size() + 70; ++offset) {
            const int line = countedLineOf(c.text, offset);
            // Stops at the first mismatch, so one wrong start does not fail again for every later
            // offset.
            ASSERT_EQ(index.lineOf(offset), line) << c.name << " at " << offset;
            ASSERT_EQ(index.columnOf(offset), offset - index.lineStarts()[line])
                << c.name << " at " << offset;
        }
    }
}

} // namespace
} // namespace quorl
