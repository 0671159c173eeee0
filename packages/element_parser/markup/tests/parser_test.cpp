/*
 * Checks how markup text becomes an element tree, what the parse reports to its observer, and that
 * nesting limits and broken input still leave a usable root. The table of cases compares a text
 * dump of the whole tree; other tests look at elements, offsets and expression contexts directly.
 * Many of them call dump() first and then read the root and the observer lines it leaves in the
 * fixture. The last two tests feed in malformed and pseudo-random text and ask little more than
 * that a root comes back and can be walked.
 */
#include "element_parser/markup/element_parser.h"

#include "base/value_text.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/quorl_limits.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element_kinds.h"
#include "element_parser/markup/root_element.h"

#include "element_parser/testing/markup_test_support.h"
#include "testing/support/test_names.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::dumpTree;
using testing::RecordingObserver;

class ParserTest : public testing::MarkupTest {
protected:
    QString dump(const QString& text)
    {
        // Without a path the dump leaves out element offsets, which keeps the expected trees
        // short. Expressions still show theirs: "Text {a + b}" gives @5-12, from the opening brace
        // to just past the closing one.
        m_root = QuorlElementParser::fromString(text, {&m_observer, QString()});
        return dumpTree(*m_root);
    }

    std::shared_ptr<QuorlRootElement> m_root;
    // GoogleTest builds a new fixture for each test, so recorded lines do not carry over from one
    // test to the next.
    RecordingObserver m_observer;
};

// One text and the dump expected from it. Each case runs as a test of its own, so one failure does
// not hide the others.
struct TreeCase {
    const char* name;
    // Two spaces make one level. Outside a chain, an element line becomes a child of the nearest
    // element line above it at a lower level, which is why D in "A, B, C, D" at levels 0, 1, 2, 1
    // belongs to A.
    const char16_t* text;
    // Written as dumpTree prints it. Positional parameters are numbered from 0 and come before the
    // named ones, so :'x' written below width: 10 still gives 0: "x" first.
    const char16_t* tree;
};

// Each line kind, and how lines find their parent.
const TreeCase kTreeCases[] = {
    {"one-child element promoted by a second child", u"Column\n  Text 'a'\n  Text 'b'",
     u"root [root]\n"
     u"  multi [Column[]]\n"
     u"    single [Text] params: {0: \"a\"}\n"
     u"    single [Text] params: {0: \"b\"}\n"},
    {"chain nests its children in order", u"Chain\n  A\n  B\n  C",
     u"root [root]\n"
     u"  chain [Chain]\n"
     u"    single [A]\n"
     u"      single [B]\n"
     u"        single [C]\n"},
    {"parameter lines add to the element above", u"Box\n  width: 10\n  :'x'\n  :key:value",
     u"root [root]\n"
     u"  single [Box] params: {0: \"x\", width: 10, key: \"value\"}\n"},
    {"object parameter", u"Field\n  #decoration color:red\n    width: 2",
     u"root [root]\n"
     u"  single [Field] params: {decoration: [#decoration] params: {color: \"red\", width: 2}}\n"},
    {"list items", u"List\n  :# id:1\n  :# id:2",
     u"root [root]\n"
     u"  single [List] params: {0: [#0] params: {id: 1}, 1: [#1] params: {id: 2}}\n"},
    {"collection literals", u"Box items:[1, [2, 3]] map:[a: 1, b: [c: x]] empty:[] none:[:]",
     u"root [root]\n"
     u"  single [Box] params: {items: [1, [2, 3]], map: {a: 1, b: {c: x}}, empty: [], none: {}}\n"},
    {"mixed collection literal keeps the keyed entries", u"Box m:[a: 1, 2]",
     u"root [root]\n  single [Box] params: {m: {a: 1}}\n"},
    {"unclosed collection is dropped with its line", u"Box a:1 b:[1, 2 c:3\nRow",
     u"root [root]\n  single [Box] params: {a: 1}\n  single [Row]\n"},
    {"brace expressions", u"Text {a + b} size:{n * 2}",
     u"root [root]\n"
     u"  single [Text] params: {0: \"null\", size: \"null\"}\n"
     u"    = 0: ['a', '+', 'b'] @5-12\n"
     u"    = size: ['n', '*', '2'] @18-25\n"},
    {"interpolated string", u"Text $'n = ${count}!'",
     u"root [root]\n"
     u"  single [Text] params: {0: \"null\"}\n"
     u"    = 0: ['n = ', '{', 'count', '}', '!'] template @5-21\n"},
    {"callback with argument names", u"List onTap:(item, index) {select(item)}",
     u"root [root]\n"
     u"  single [List] params: {onTap: \"null\"}\n"
     u"    = onTap: ['select', '(', 'item', ')'] callback(item, index) @25-39\n"},
    {"callback without arguments", u"Button onTap:() {count++}",
     u"root [root]\n"
     u"  single [Button] params: {onTap: \"null\"}\n"
     u"    = onTap: ['count', '+', '+'] callback() @16-25\n"},
    {"expression spanning lines", u"Text {a +\n  b}\nRow",
     u"root [root]\n"
     u"  single [Text] params: {0: \"null\"}\n"
     u"    = 0: ['a', '+', 'b'] @5-14\n"
     u"  single [Row]\n"},
    {"item template", u"Column{Text} gap:4\n  a\n  b color:red",
     u"root [root]\n"
     u"  multi [Column[]{Text}] params: {gap: 4}\n"
     u"    single [Text] params: {0: \"a\"}\n"
     u"    single [Text] params: {0: \"b\", color: \"red\"}\n"},
    {"top-level parameters belong to the document", u"title: 'Home'\n:extra\nPage",
     u"root [root] params: {0: \"extra\", title: \"Home\"}\n  single [Page]\n"},
    {"import line", u"import components/card ../shared",
     u"root [root]\n  import [import] params: {0: \"components/card\", 1: \"../shared\"}\n"},
    {"dedent returns to the right parent", u"A\n  B\n    C\n  D\nE",
     u"root [root]\n"
     u"  multi [A[]]\n"
     u"    single [B]\n"
     u"      single [C]\n"
     u"    single [D]\n"
     u"  single [E]\n"},
    {"a key without a value is dropped", u"Box width:\nRow",
     u"root [root]\n  single [Box]\n  single [Row]\n"},
    {"comments and blank lines", u"// header\n\nBox a:1 // note\n  // inside\n  Text",
     u"root [root]\n  single [Box] params: {a: 1}\n    single [Text]\n"},
    {"tabs start the first token", u"Box\n  \tText",
     u"root [root]\n  single [Box]\n    single [\tText]\n"},
    {"odd indentation rounds down", u"Box\n   Text\n Row",
     u"root [root]\n  single [Box]\n    single [Text]\n  single [Row]\n"},
    {"a quote cannot open a line's first token", u"Box\n  'a b' c",
     u"root [root]\n  single [Box]\n    single ['a] params: {0: \"b' c\"}\n"},
    {"a line opened by a bracket stays out of the tree with its children", u"[\n  Box\nRow",
     u"root [root]\n  single [Row]\n"},
    {"hash packed on a later line is an object parameter", u"Box\n  #packed a:1",
     u"root [root]\n  single [Box] params: {packed: [#packed] params: {a: 1}}\n"},
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// TreeCase. Failures then show the case name instead of the raw bytes of the struct.
void PrintTo(const TreeCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

// The leading :: is needed, because plain testing inside quorl means quorl::testing.
// WithParamInterface adds only the parameter; the test base already comes in through ParserTest.
class ParserTreeTest : public ParserTest, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(ParserTreeTest, BuildsTheExpectedTree)
{
    const TreeCase& testCase = GetParam();
    // Without a length, fromUtf16 reads up to the terminating null, so a case cannot hold a null
    // character.
    EXPECT_EQ(dump(QString::fromUtf16(testCase.text)), QString::fromUtf16(testCase.tree));
}

// The last argument generates the suffix of each test name. GoogleTest requires those to be
// unique, so two cases must not yield the same one.
INSTANTIATE_TEST_SUITE_P(Cases, ParserTreeTest, ::testing::ValuesIn(kTreeCases),
                         quorl::testing::NameFromCase{});

// ---- Positions and the observer

TEST_F(ParserTest, ElementsCarryTheirPositionsWhenTheDocumentHasAPath)
{
    // Box a:1 takes offsets 0 to 7, width: 2 runs from 10 to 18 and Text {x} from 21 to 29. Ends
    // are exclusive and indentation belongs to no range.
    const QString text = QStringLiteral("Box a:1\n  width: 2\n  Text {x}\n");
    m_root =
        QuorlElementParser::fromString(text, {&m_observer, QStringLiteral("quorl/main.quorl")});
    QuorlElementRef box = m_root->children().at(0);
    EXPECT_EQ(box->sourcePath(), QStringLiteral("quorl/main.quorl"));
    EXPECT_EQ(box->sourceOffset(), 0);
    EXPECT_EQ(box->headerEndOffset(), 18); // moved on by the parameter line
    QuorlElementRef textElement = box->childElements().at(0);
    EXPECT_EQ(textElement->sourceOffset(), 21);
    EXPECT_EQ(textElement->headerEndOffset(), 29);
    // The parse keeps the expression as read; its context is made, once, when first asked for.
    const QuorlExpressionEntry& entry = textElement->expressionContexts().at(0);
    // Has to come before the expressionContext call below, since that call makes the context.
    EXPECT_FALSE(entry.isMade());
    EXPECT_EQ(entry.tokens(), QStringList({QStringLiteral("x")}));
    std::shared_ptr<QuorlExpressionContext> made = textElement->expressionContext(entry.key);
    ASSERT_TRUE(made);
    // Asking again returns the same object, not a second context.
    EXPECT_EQ(textElement->expressionContext(entry.key), made);
    EXPECT_EQ(made->owner().get(), textElement.get());
    const QuorlExpressionContext& expression = *made;
    EXPECT_EQ(expression.sourcePath, QStringLiteral("quorl/main.quorl"));
    // This is the offset of the element, while textStart and textEnd mark the expression itself:
    // 26 and 29 here, braces included.
    EXPECT_EQ(expression.sourceOffset, 21);
    EXPECT_EQ(text.mid(expression.textStart, expression.textEnd - expression.textStart),
              QStringLiteral("{x}"));
    // A parameter line is reported as a further parse of the element above it. The second entry
    // names Box again with both parameters gathered so far, but with the range of that line alone.
    EXPECT_EQ(m_observer.lines,
              QStringList({QStringLiteral("parsed [Box] params: {a: 1} 0-7"),
                           QStringLiteral("parsed [Box] params: {a: 1, width: 2} 10-18"),
                           QStringLiteral("parsed [Text] params: {0: \"null\"} 21-29")}));
}

TEST_F(ParserTest, WithoutAPathElementsHaveNoPositions)
{
    dump(QStringLiteral("Box"));
    // The marker has to differ from 0, which is a real offset: the one this Box would have if the
    // document had a path.
    EXPECT_EQ(m_root->children().at(0)->sourceOffset(), QuorlElement::kNoOffset);
}

TEST_F(ParserTest, ReportsIndentationProblems)
{
    // Lost starts at offset 2 with no line above it to belong to, Odd at 14 after three spaces,
    // and the tab stands at 20.
    dump(QStringLiteral("  Lost\nBox\n   Odd\n  \tTab"));
    EXPECT_EQ(m_observer.linesStartingWith(QStringLiteral("detached")),
              QStringList({QStringLiteral("detached 2 2")}));
    EXPECT_EQ(m_observer.linesStartingWith(QStringLiteral("odd")),
              QStringList({QStringLiteral("odd 14 3")}));
    EXPECT_EQ(m_observer.linesStartingWith(QStringLiteral("tab")),
              QStringList({QStringLiteral("tab 20")}));
}

TEST_F(ParserTest, ReactiveDocumentParameterIsAVariableRightAfterTheParse)
{
    // The @ makes the value a variable and is not part of the key. The checks below look at the
    // wrapper first and then at the text inside it.
    dump(QStringLiteral("@theme: 'dark'\nPage"));
    Value theme = m_root->params().value(Value(u"theme"));
    ASSERT_TRUE(isQuorlVariable(theme));
    EXPECT_EQ(testing::plainValue(theme), Value(u"dark"));
}

// ---- Nesting limit

QString nestedLines(int levels)
{
    // Line n is indented by 2n spaces, so each Box is the only child of the one before it. The
    // text grows with the square of levels.
    QString text;
    for (int level = 0; level < levels; ++level)
        text += QString(level * 2, u' ') + QStringLiteral("Box\n");
    return text;
}

TEST_F(ParserTest, LinesNestedPastTheLimitAreLeftOutAndReported)
{
    // Goes past the limit by more than one line, so that the single report checked below shows the
    // later refusals were silent.
    int levels = int(kMaxElementDepth) + 3;
    QString text = nestedLines(levels) + QStringLiteral("After");
    dump(text);
    std::int64_t deepest = 0;
    QuorlElementRef element = m_root->children().at(0);
    // No element here has more than one child, so following the first child reaches the bottom of
    // the tree.
    while (!element->childElements().empty()) {
        element = element->childElements().front();
        deepest = element->depth();
    }
    EXPECT_EQ(deepest, kMaxElementDepth);
    EXPECT_EQ(m_observer.linesStartingWith(QStringLiteral("too-deep")).size(), 1)
        << "the limit is told once per document";
    // The document goes on normally after the refused lines.
    ASSERT_EQ(m_root->children().size(), 2u);
    EXPECT_EQ(m_root->children().at(1)->name(), QStringLiteral("After"));
}

// The packed form writes each line's depth as a number, so a small document can nest as deep as it
// likes; every line past the limit is left out, and the document says so once.
TEST_F(ParserTest, AHundredThousandNestedLevelsAreToldOnce)
{
    // The text reads #packed^0Box^1Box^2Box and so on, with no line breaks, since a caret starts a
    // line too. Indenting the same 100,000 levels would take about ten billion spaces.
    QString text = QStringLiteral("#packed");
    for (int level = 0; level < 100'000; ++level)
        text += u'^' + QString::number(level) + QStringLiteral("Box");
    dump(text);
    const QStringList reports = m_observer.linesStartingWith(QStringLiteral("too-deep"));
    // Asserted rather than expected, because front() on an empty list is undefined.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.front().endsWith(QStringLiteral(" 1000")));
}

TEST_F(ParserTest, AVeryLongChainStopsAtTheLimit)
{
    // A chain puts each child inside the one before it, so 3000 lines at the same indentation ask
    // for 3000 levels. The limit therefore has to hold for the depth in the tree, not only for the
    // indentation.
    QString text = QStringLiteral("Chain\n");
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("  Box\n");
    dump(text);
    EXPECT_EQ(m_observer.linesStartingWith(QStringLiteral("too-deep")).size(), 1);
    // The cast is unchecked: it relies on the line Chain having produced a QuorlChainElement.
    auto chain = std::static_pointer_cast<QuorlChainElement>(m_root->children().at(0));
    EXPECT_LE(chain->lastChild()->depth(), kMaxElementDepth);
}

TEST_F(ParserTest, MalformedInputNeverFails)
{
    // Fragments that leave a quote, bracket or expression open, close one that was not opened, or
    // consist of a lone marker. The last one writes a depth too long for 64 bits.
    const char16_t* inputs[] = {
        u"{",
        u"}",
        u"[",
        u"]",
        u"$",
        u"$'",
        u"'",
        u"\"",
        u"(",
        u")",
        u":",
        u"::",
        u"#",
        u"@",
        u"^",
        u"^^^",
        u"//",
        u"/",
        u"Box {",
        u"Box $'${",
        u"Box ((",
        u"Box [[[",
        u"Box a:[b:[c:",
        u":#",
        u"  :# a:1",
        u"Chain\n  $x\n  $y",
        u"\t\t\t",
        u"0",
        u"999999999999999999999999Box",
    };
    for (const char16_t* input : inputs) {
        // Parsed with neither observer nor path, so the parser has to manage without both.
        std::shared_ptr<QuorlRootElement> root =
            QuorlElementParser::fromString(QString::fromUtf16(input));
        ASSERT_TRUE(root) << QString::fromUtf16(input).toStdString();
        // The text of the dump is not compared; the call walks the whole tree, which must work
        // even for broken input.
        dumpTree(*root);
    }
}

TEST_F(ParserTest, RandomInputParsesWithoutFailing)
{
    // Pieces that steer the tokenizer and the parser into every state, glued at random.
    const QStringList pieces = {
        QStringLiteral(" "),
        QStringLiteral("  "),
        QStringLiteral("\n"),
        QStringLiteral("\r\n"),
        QStringLiteral("\t"),
        QStringLiteral(":"),
        QStringLiteral(":#"),
        QStringLiteral("#o"),
        QStringLiteral("{"),
        QStringLiteral("}"),
        QStringLiteral("["),
        QStringLiteral("]"),
        QStringLiteral("("),
        QStringLiteral(")"),
        QStringLiteral("$"),
        QStringLiteral("$'"),
        QStringLiteral("${"),
        QStringLiteral("'"),
        QStringLiteral("\""),
        QStringLiteral("\\"),
        QStringLiteral("^"),
        QStringLiteral("^3"),
        QStringLiteral("//"),
        QStringLiteral("/"),
        QStringLiteral(","),
        QStringLiteral("Box"),
        QStringLiteral("Chain"),
        QStringLiteral("@M"),
        QStringLiteral("$M"),
        QStringLiteral("@x"),
        QStringLiteral("child"),
        QStringLiteral("import"),
        QStringLiteral("12"),
        QStringLiteral("1.5s"),
        QStringLiteral("\U0001F600"),
        QStringLiteral("\n@M $a\n  Box child\n"),
        QStringLiteral("\n$M 1\n  Box\n  Row\n"),
    };
    // A fixed seed gives the same documents on each run, so a failure can be repeated.
    std::uint64_t state = 12345;
    auto next = [&state] {
        // A linear congruential step. The unsigned arithmetic wraps at 64 bits, which is well
        // defined and part of the method.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The low bits of such a generator repeat after short periods, so the upper 31 are taken.
        return std::uint32_t(state >> 33);
    };
    for (int document = 0; document < 1500; ++document) {
        QString text;
        // Gives 0 to 59 pieces, so an empty document is possible too.
        int length = int(next() % 60);
        for (int i = 0; i < length; ++i)
            text += pieces[qsizetype(next() % std::uint32_t(pieces.size()))];
        std::shared_ptr<QuorlRootElement> root =
            QuorlElementParser::fromString(text, {&m_observer, QStringLiteral("random.quorl")});
        ASSERT_TRUE(root) << text.toStdString();
        dumpTree(*root, text);
        // Goes a step beyond parsing by mounting what came out of the random text. The return
        // value is dropped because the test only asks that the call gets through.
        for (const QuorlElementRef& child : root->children())
            (void)child->setMountedToWidgetTree();
    }
}

} // namespace
} // namespace quorl
