/*
 * Checks the text helpers behind caret moves, word selection, bracket matching and indent rails,
 * and the line list they read. Most tests loop over a table of cases and name the current one with
 * SCOPED_TRACE, so a failure tells which row broke. Positions are a line and a column, and columns
 * count UTF-16 units, so an emoji takes two. The line list is checked against a plain QStringList
 * that receives the same edits.
 */
#include "code_editor/document_lines.h"
#include "code_editor/editor_document_text_utils.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorl {
namespace {

DocumentLines linesOf(const QString& text)
{
    return DocumentLines::fromText(text);
}

// ---- Characters

// Unicode's own test of extended grapheme clusters: every line lists code points with "÷"
// (a boundary) or "×" (none) between them.
TEST(TextUtilsTest, CharacterBoundariesFollowUnicodesGraphemeBreakTest)
{
    QFile file(u"/usr/share/unicode/auxiliary/GraphemeBreakTest.txt"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "install unicode-data (scripts/install-deps.sh)";
    int checked = 0;
    QStringList failures;
    while (!file.atEnd()) {
        // Keeps what stands before the first "#"; a line that is just a comment becomes empty and
        // is skipped.
        const QString line = QString::fromUtf8(file.readLine()).section(u'#', 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        QString text;
        std::vector<int> boundaries;
        // Rebuilds the text and notes its length at each "÷". For "÷ 0061 × 0301 ÷" the text is
        // two units long and the boundaries are {0, 2}. A code point above U+FFFF adds two units,
        // which keeps the boundaries in the same unit as the helpers' offsets.
        for (const QString& token : line.split(u' ', Qt::SkipEmptyParts)) {
            if (token == u"÷")
                boundaries.push_back(int(text.size()));
            else if (token != u"×")
                text += QString::fromUcs4(
                    std::u32string{char32_t(token.toUInt(nullptr, 16))}.data(), 1);
        }
        // Walks the text from both ends. The loops end because a call has to move on from its
        // offset; a helper that returned the offset it was given would keep them running.
        std::vector<int> forward{0};
        while (forward.back() < text.size())
            forward.push_back(nextCharacterBoundary(text, forward.back()));
        std::vector<int> backward{int(text.size())};
        while (backward.back() > 0)
            backward.push_back(previousCharacterBoundary(text, backward.back()));
        std::reverse(backward.begin(), backward.end());
        ++checked;
        // Differing lines are collected instead of asserted one by one, so a single run reports
        // how many there are and shows the first.
        if (forward != boundaries || backward != boundaries)
            failures << line;
    }
    // Without this a file that opens but holds no test lines would pass, as it yields no failures.
    EXPECT_GT(checked, 500);
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " of " << checked
                                    << " lines differ, first: " << failures.value(0).toStdString();
}

TEST(TextUtilsTest, AnOffsetInsideACharacterClampsToItsStart)
{
    // The characters start at 0 (a), 1 (the emoji, two units), 3 (e with its combining accent) and
    // 5 (b), and the text ends at 6.
    const QString text = u"a\U0001F600e\u0301b"_s;
    struct Case {
        int offset;
        int clamped, next, previous;
    };
    // From inside a character, previous gives that character's own start: offset 2 lies within the
    // emoji and leads to 1, not 0. Offsets outside the text count as its nearest end, so 9 behaves
    // like 6 and its previous boundary is 5.
    const Case cases[] = {
        {-1, 0, 1, 0}, {0, 0, 1, 0}, {2, 1, 3, 1}, {3, 3, 5, 1},
        {4, 3, 5, 3},  {6, 6, 6, 5}, {9, 6, 6, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(clampToCharacterBoundary(text, c.offset), c.clamped);
        EXPECT_EQ(nextCharacterBoundary(text, c.offset), c.next);
        EXPECT_EQ(previousCharacterBoundary(text, c.offset), c.previous);
    }
}

// ---- Words

TEST(TextUtilsTest, WordBoundaries)
{
    struct Case {
        const char* name;
        QString text;
        DocPosition from;
        DocPosition right, left;
    };
    // A move right passes a word and the spaces after it (0 to 5 in "foo  bar"); a move left
    // passes the spaces first and then the word before them (2 to 0 in "x $name"). At a line's
    // start, left goes to the end of the line above, and at the end of the document right stays
    // where it is.
    const Case cases[] = {
        {"two words and two spaces, from the start and the end",
         u"foo  bar"_s,
         {0, 0},
         {0, 5},
         {0, 0}},
        {"from the end of the line", u"foo  bar"_s, {0, 8}, {0, 8}, {0, 5}},
        {"an operator is passed one character at a time", u"a+=b"_s, {0, 1}, {0, 2}, {0, 0}},
        {"a tab stops each move once more", u"foo\tbar"_s, {0, 3}, {0, 4}, {0, 0}},
        {"line ends join the lines", u"ab\ncd"_s, {1, 0}, {1, 2}, {0, 2}},
        {"the last line's end stays", u"ab\ncd"_s, {1, 2}, {1, 2}, {1, 0}},
        {"$, @ and # are word characters", u"x $name"_s, {0, 2}, {0, 7}, {0, 0}},
        {"a surrogate pair is one character", u"\U0001F600x"_s, {0, 0}, {0, 2}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DocumentLines lines = linesOf(c.text);
        EXPECT_EQ(wordBoundaryRight(lines, c.from), c.right);
        EXPECT_EQ(wordBoundaryLeft(lines, c.from), c.left);
    }
    const DocumentLines twoWords = linesOf(u"foo  bar"_s);
    EXPECT_EQ(wordBoundaryLeft(twoWords, {0, 8}), (DocPosition{0, 5}));
    EXPECT_EQ(wordBoundaryRight(twoWords, {0, 0}), (DocPosition{0, 5}));
}

TEST(TextUtilsTest, WordAtACaret)
{
    struct Case {
        QString text;
        int column;
        QString word;
    };
    // A caret right after a word still belongs to it, as column 3 of "foo bar" gives foo. Spaces
    // and operators are no words: column 3 of "a + b" lies between the plus and a space and gives
    // an empty string.
    const Case cases[] = {
        {u"x $name y"_s, 3, u"$name"_s}, {u"@macro"_s, 1, u"@macro"_s},
        {u"#block:"_s, 1, u"#block"_s},  {u"foo bar"_s, 3, u"foo"_s},
        {u"foo bar"_s, 7, u"bar"_s},     {u" foo"_s, 0, QString()},
        {u"a + b"_s, 3, QString()},      {QString(), 0, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " at " + std::to_string(c.column));
        EXPECT_EQ(wordAt(linesOf(c.text), {0, c.column}), c.word);
    }
}

// ---- Brackets

TEST(TextUtilsTest, ADoubleClickSelectsTheWordWithoutTheSpaceAfterIt)
{
    struct Case {
        const char* name;
        QString text;
        int column;
        int start, end;
    };
    // Unlike wordAt, a range is found for spaces and marks too: column 4 of "foo   bar" selects
    // the run of three spaces, 3 to 6. Between two marks the one after the column counts, so
    // column 2 of "a+=b" selects the "=". An empty line gives an empty range.
    const Case cases[] = {
        {"inside a word followed by spaces", u"foo  bar"_s, 1, 0, 3},
        {"right after a word", u"foo  bar"_s, 3, 0, 3},
        {"between two spaces", u"foo   bar"_s, 4, 3, 6},
        {"the last word", u"foo bar"_s, 7, 4, 7},
        {"one mark", u"a+=b"_s, 2, 2, 3},
        {"an empty line", QString(), 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [start, end] = wordRangeAt(linesOf(c.text), {0, c.column});
        EXPECT_EQ(start, (DocPosition{0, c.start}));
        EXPECT_EQ(end, (DocPosition{0, c.end}));
    }
}

TEST(TextUtilsTest, MatchingBrackets)
{
    // Columns in the first line: "(" 1, "[" 3, "]" 5, "{" 8, "}" 10, ")" 11. The "(" alone on the
    // second line stays open, because the pair on the third line closes within itself.
    const DocumentLines lines = linesOf(u"f(a[1], {b})\n(\n  ( )\n"_s);
    struct Case {
        const char* name;
        DocPosition at;
        std::optional<DocPosition> partner;
    };
    // The bracket at the column is tried as well as the one before it: column 12 is past the last
    // character and finds the ")" at 11, and column 4 holds a "1" and finds the "[" at 3.
    const Case cases[] = {
        {"before an opener", {0, 1}, DocPosition{0, 11}},
        {"right after a closer", {0, 12}, DocPosition{0, 1}},
        {"other kinds in between do not count", {0, 8}, DocPosition{0, 10}},
        {"after an opener", {0, 4}, DocPosition{0, 5}},
        {"no bracket at or before the column", {0, 7}, std::nullopt},
        {"an opener whose partner is missing, though an inner pair closes", {1, 0}, std::nullopt},
        {"across lines backwards", {2, 5}, DocPosition{2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findMatchingBracket(lines, c.at), c.partner);
    }
}

// ---- Rails

TEST(TextUtilsTest, IndentGuideRails)
{
    using Rails = std::vector<std::vector<IndentRail>>;
    struct Case {
        const char* name;
        QString text;
        Rails rails;
    };
    const Case cases[] = {
        {"levels 0, 1, 2, 2, 1: the root has two children",
         u"root\n  a\n    b\n    c\n  d"_s,
         {{}, {}, {{1, 0}}, {{1, 0}}, {}}},
        {"a block with a single child gets no rail", u"root\n  a\n    b"_s, {{}, {}, {}}},
        {"a blank line between lines that share a rail carries it; one before the first "
         "does not",
         u"\nroot\n  a\n    b\n\n    c\n  d"_s,
         {{}, {}, {}, {{1, 1}}, {{1, 1}}, {{1, 1}}, {}}},
        {"deeper nesting lists the innermost rail first",
         u"r\n  a\n    b\n      c\n      d\n    e\n  f"_s,
         {{}, {}, {{1, 0}}, {{2, 1}, {1, 0}}, {{2, 1}, {1, 0}}, {{1, 0}}, {}}},
        {"tab indentation is level 0", u"r\n\ta\n\tb"_s, {{}, {}, {}}},
        {"an empty document line", QString(), {{}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(indentGuideRails(linesOf(c.text)), c.rails);
    }
}

// ---- The line list

TEST(TextUtilsTest, DocumentLinesSpliceAcrossChunksKeepsEveryLine)
{
    QStringList reference;
    for (int i = 0; i < 500; ++i)
        reference << QString::number(i);
    DocumentLines lines = DocumentLines::fromList(reference);
    // A copy taken before the edits; the checks after the loop make sure that splicing the
    // original leaves it at its 500 lines.
    const DocumentLines before = lines;
    // The length goes from 500 to 492, 491, 292 and 592, and the last edit changes nothing. The
    // 300 lines go in at 290, two lines before the end at that point, so each index is valid only
    // in this order.
    const struct {
        int from, remove;
        QStringList inserted;
    } edits[] = {
        {60, 10, {u"x"_s, u"y"_s}},         {0, 1, {}}, {120, 200, {u"z"_s}},
        {290, 0, QStringList(300, u"w"_s)}, {5, 0, {}},
    };
    for (const auto& edit : edits) {
        lines.splice(edit.from, edit.remove, edit.inserted);
        reference.remove(edit.from, edit.remove);
        // Inserted one at a time at a rising index, which keeps their order.
        for (qsizetype i = 0; i < edit.inserted.size(); ++i)
            reference.insert(edit.from + i, edit.inserted[i]);
        ASSERT_EQ(lines.toList(), reference);
        for (int i = 0; i < lines.size(); i += 37)
            ASSERT_EQ(lines.at(i), reference[i]);
    }
    EXPECT_EQ(before.size(), 500);
    EXPECT_EQ(before.at(499), u"499"_s);
    EXPECT_EQ(lines.join(), reference.join(u'\n'));
}

} // namespace
} // namespace quorl
