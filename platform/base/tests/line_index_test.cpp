#include "base/line_index.h"

#include <gtest/gtest.h>

#include <QString>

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
    EXPECT_EQ(LineIndex().lineStarts(), QList<int>{0});
    EXPECT_EQ(LineIndex(u"").lineStarts(), QList<int>{0});
    EXPECT_EQ(LineIndex(u"a\nb\n").lineStarts(), (QList<int>{0, 2, 4}));
    EXPECT_EQ(LineIndex(u"a\r\nb\r\n").lineStarts(), (QList<int>{0, 3, 6}));
    EXPECT_EQ(LineIndex(u"\n").lineCount(), 2);

    // Every offset of a longer text agrees with counting from the start.
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QString(i % 7, u'x') + u'\n';
    const LineIndex index(text);
    int line = 0;
    std::int64_t lineStart = 0;
    for (qsizetype offset = 0; offset <= text.size(); ++offset) {
        ASSERT_EQ(index.lineOf(offset), line) << offset;
        ASSERT_EQ(index.columnOf(offset), offset - lineStart) << offset;
        if (offset < text.size() && text[offset] == u'\n') {
            ++line;
            lineStart = offset + 1;
        }
    }
}

} // namespace
} // namespace quorl
