// Reading ahead for children: how many direct child lines it counts, and that a parse which reads
// ahead (nobody watching) builds the same tree as one that promotes one-child elements as lines
// come (an observer watching), down to depths and links.

#include "element_parser/markup/child_lines_ahead.h"

#include "element_parser/markup/element_kinds.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"

#include "element_parser/testing/markup_test_support.h"
#include "testing/support/test_names.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// The line to ask about is given as text and not as an offset; the test takes the first place
// where it occurs, so it must not appear earlier in the text, not even inside another word.
struct ChildCountCase {
    const char* name;
    const char16_t* text;
    // The line asked about: its first characters, and its depth.
    const char16_t* line;
    // A nesting level, not a count of spaces: the "A" that stands two spaces in is asked about
    // with depth 1.
    std::int64_t depth;
    // The count expected when reading stops, whether at the end of the children or at a line that
    // ends the reading early.
    std::size_t children;
};

// A line that ends the reading is not counted itself, but the children before it stay counted:
// with "gap: 4" between A and B the answer is 1, not 0 and not 2. In the case of the shallower
// later child, 3 fits levels of two spaces rounded down: A is on level 2, B on 1, c (five spaces)
// on 2 and so below B, d (three spaces) on 1, which leaves A, B and d as children.
const ChildCountCase kChildCountCases[] = {
    {"children at one depth", u"Column\n  A\n  B\n  C\nAfter", u"Column", 0, 3},
    {"a leaf", u"Column\n  A\n  B", u"A", 1, 0},
    {"grandchildren are not counted", u"Column\n  A\n    x\n    y\n  B", u"Column", 0, 2},
    {"a shallower later child is still a child", u"Column\n    A\n  B\n     c\n   d", u"Column", 0,
     3},
    {"blank lines are passed over", u"Column\n\n  A\n   \n  B\n", u"Column", 0, 2},
    {"carriage returns before line feeds", u"Column\r\n  A\r\n  B\r\n", u"Column", 0, 2},
    {"a key line ends the reading", u"Column\n  A\n  gap: 4\n  B", u"Column", 0, 1},
    {"an object line ends the reading", u"Column\n  A\n  #style x:1\n  B", u"Column", 0, 1},
    {"a macro use ends the reading", u"Column\n  A\n  $Card\n  B", u"Column", 0, 1},
    {"a comment ends the reading", u"Column\n  A\n  // note\n  B", u"Column", 0, 1},
    {"a name followed by a brace ends the reading", u"Column\n  A\n  List{Item}\n  B", u"Column", 0,
     1},
    {"a carriage return alone ends the reading", u"Column\n  A\r  B\n  C", u"Column", 0, 0},
    {"a caret ends the reading", u"Column\n  A\n  B '^'\n  C", u"Column", 0, 1},
    {"another shape below a child is read for its depth only",
     u"Column\n  A\n    #style x:1\n    k: v\n  B", u"Column", 0, 2},
    {"a line that opens with something else is not read ahead for", u"'Column'\n  A\n  B",
     u"'Column'", 0, 0},
};

class ChildLinesCountTest : public ::testing::TestWithParam<ChildCountCase> {};

TEST_P(ChildLinesCountTest, CountsThePlainDirectChildLines)
{
    const ChildCountCase& c = GetParam();
    const QString text = QString::fromUtf16(c.text);
    // The offset found is that of the line's first character after its indentation, so the depth
    // has to be passed separately.
    const qsizetype start = text.indexOf(QString::fromUtf16(c.line));
    ASSERT_GE(start, 0);
    ChildLinesAhead ahead(text, 0);
    EXPECT_EQ(ahead.plainChildLines(start, c.depth), c.children);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChildLinesCountTest, ::testing::ValuesIn(kChildCountCases),
                         testing::NameFromCase{});

// Running out of budget gives a count that is too low, not an error: A is counted, the deep lines
// use up the budget, and B, a second direct child, is never reached.
TEST(ChildLinesAheadTest, StopsAfterItsLineBudget)
{
    QString text = QStringLiteral("Column\n  A\n");
    // Four spaces put these lines below A, so they add nothing to the count of Column's children
    // and yet each is a line that has to be read.
    for (std::size_t i = 0; i < ChildLinesAhead::kMaxLinesAhead + 10; ++i)
        text += QStringLiteral("    deep\n");
    text += QStringLiteral("  B\n");
    ChildLinesAhead ahead(text, 0);
    EXPECT_EQ(ahead.plainChildLines(0, 0), 1u);
}

// Each block is twelve characters long, so the questions come at offsets 0, 12, 24 and so on,
// without ever going back. The answer must stay 2 throughout the 9000 lines, however much of the
// earlier reading has been let go.
TEST(ChildLinesAheadTest, AnswersLinesAskedInOrderAfterForgettingOld)
{
    QString text;
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("Row\n  A\n  B\n");
    ChildLinesAhead ahead(text, 0);
    qsizetype at = 0;
    // Searching from one past the current row finds the next one. After the last row the search
    // gives -1, but the loop has ended by then and does not use it.
    for (int i = 0; i < 3000; ++i, at = text.indexOf(u"Row", at + 1))
        ASSERT_EQ(ahead.plainChildLines(at, 0), 2u) << "row " << i;
}

// Kind, name, parameters, depths and links of every element, parents before children.
void describeLinks(const QuorlElement& element, const QuorlElement* holder, QString& out)
{
    // The kind is written as well as the text, so that a single and a multi element with the same
    // name and parameters still differ.
    out += QString::number(int(element.kind())) + u' ' + element.toString();
    out += QStringLiteral(" depth %1 line depth %2").arg(element.depth()).arg(element.lineDepth());
    // Only the root is described without a holder, so its own links are left out. Below it both
    // links, parent and source parent, are compared with the element whose child list led here.
    if (holder) {
        out += element.parent() == holder ? QStringLiteral(" linked") : QStringLiteral(" unlinked");
        QuorlElementRef sourceParent = element.sourceParent();
        out += sourceParent.get() == holder ? QStringLiteral(" sourced")
                                            : QStringLiteral(" sourced elsewhere");
    }
    out += u'\n';
    for (const QuorlElementRef& child : element.childElements())
        describeLinks(*child, &element, out);
}

// A null observer makes the parser read ahead, any other makes it promote. The root is held until
// the description is finished, since the links are read from the living tree.
QString describeAheadParse(const QString& text, QuorlParseObserver* observer)
{
    std::shared_ptr<QuorlRootElement> root = QuorlElementParser::fromString(text, {observer, {}});
    QString out;
    describeLinks(*root, nullptr, out);
    return out;
}

// No expected tree is given: the two ways of parsing are checked against each other, so a new case
// needs only a name and a text.
struct AheadTreeCase {
    const char* name;
    const char16_t* text;
};

// Documents where reading ahead guesses right, guesses wrong, or does not guess.
const AheadTreeCase kAheadTreeCases[] = {
    {"sections", u"Column gap:8\n  Text 'a'\n  Row\n    Icon\n    Text b\n  Button\nColumn\n  A"},
    {"chain", u"Chain\n  A\n  B\n  C"},
    {"object parameter between children", u"Column\n  A\n  #style x:1\n  B\n  C"},
    {"object parameter after children", u"Column\n  A\n  B\n  #style x:1"},
    {"macro definition among children", u"Column\n  A\n  @Card\n    Text x\n  B\n$Card"},
    {"macro uses among children", u"@Card\n  Text x\nColumn\n  $Card\n  $Card\n  A"},
    {"key lines among children", u"Column\n  A\n  gap: 4\n  B\n    k: 1\n  C"},
    {"colon lines among children", u"Column\n  A\n  :'x'\n  B"},
    {"list items", u"List\n  :# id:1\n  :# id:2\n  A\n  B"},
    {"children of varying depth", u"Column\n      A\n    B\n  C\n   D\n E"},
    {"blank and comment lines", u"Column\n\n  A\n  // note\n\n  B\n"},
    {"carriage returns", u"Column\r\n  A\r\n  B\r\n  C\r\n"},
    {"a carriage return alone", u"Column\n  A\r  B\n  C"},
    {"a caret in a value", u"Column\n  A\n  B '^'\n  C"},
    {"a quoted value over two lines", u"Column\n  Text 'one\n  Two'\n  B"},
    {"an expression over two lines", u"Column\n  Text {a +\n  B}\n  C"},
    {"templated multi element", u"List{Item}\n  a\n  b\nColumn\n  List{Item}\n    a\n  B"},
    {"one child only", u"Column\n  A\n    B\n    C"},
    {"import line among children", u"Column\n  A\n  import 'x.quorl'\n  B"},
    {"children under an object parameter", u"Field\n  #decoration\n    A\n    B\n    C"},
    {"packed form", u"#packed C:Column\nC\n  A\n  B"},
    {"a list over two lines", u"Column\n  A [1,\n  #s y:1]\n  B\n  C"},
    {"arguments over two lines", u"Column\n  A (a,\n  #s) {x}\n  B\n  C"},
};

class ReadingAheadTreeTest : public ::testing::TestWithParam<AheadTreeCase> {};

TEST_P(ReadingAheadTreeTest, BuildsWhatPromotingBuilds)
{
    const QString text = QString::fromUtf16(GetParam().text);
    // What it records is not looked at; its presence alone selects the parse that promotes.
    testing::RecordingObserver observer;
    EXPECT_EQ(describeAheadParse(text, nullptr), describeAheadParse(text, &observer));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadingAheadTreeTest, ::testing::ValuesIn(kAheadTreeCases),
                         testing::NameFromCase{});

TEST(ReadingAheadTreeTest, NestingDeeperThanTheLimitBuildsWhatPromotingBuilds)
{
    QString text;
    // Every round writes a Box and, one level deeper, its Leaf; the Box of the next round stands
    // on that same level. Each Box but the last therefore has two children, so the choice between
    // reading ahead and promoting comes up at every level down to the last but one.
    for (int depth = 0; depth < 1010; ++depth)
        text += QString(depth * 2, u' ') + QStringLiteral("Box\n") + QString(depth * 2 + 2, u' ') +
                QStringLiteral("Leaf\n");
    testing::RecordingObserver observer;
    EXPECT_EQ(describeAheadParse(text, nullptr), describeAheadParse(text, &observer));
}

} // namespace
} // namespace quorl
