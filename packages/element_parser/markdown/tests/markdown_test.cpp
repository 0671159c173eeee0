/*
 * Checks the parser by printing its output as short strings and comparing them with tables of
 * expected ones. describe() writes a block as a letter for its kind followed by its details, with
 * spans printed by MdSpan::toString, so one string covers kind, style and order. Block tests go
 * through describeAll, span tests through spansText, and the preview test compares the finished
 * line. A further test feeds very long lines of repeated marks and checks how many spans or blocks
 * come out.
 */
#include "element_parser/markdown/markdown.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace quorl {
namespace {

// An empty list gives an empty string, which is how a missing table cell shows up in the
// expectations.
QString spansText(const MdSpans& spans)
{
    QStringList parts;
    for (const MdSpan& span : spans)
        parts << span.toString();
    return parts.join(u' ');
}

// One line per block, for compact expectations.
QString describe(const MdBlock& block)
{
    // std::visit needs an overload for each alternative of MdBlock, so a new block type does not
    // compile until it has a notation here.
    struct Describe {
        QString operator()(const MdParagraph& p) const { return u"P " + spansText(p.spans); }
        QString operator()(const MdHeading& h) const
        {
            return u"H" + QString::number(h.level) + u' ' + spansText(h.spans);
        }
        QString operator()(const MdListItem& l) const
        {
            // The optional parts appear only when set: "L#3@0" is item number 3 at depth 0,
            // "L[x]@0" a ticked task.
            QString out = QStringLiteral("L");
            if (l.ordinal)
                out += u'#' + QString::number(*l.ordinal);
            if (l.checked)
                out += *l.checked ? QStringLiteral("[x]") : QStringLiteral("[ ]");
            return out + u'@' + QString::number(l.depth) + u' ' + spansText(l.spans);
        }
        QString operator()(const MdQuote& q) const { return u"Q " + spansText(q.spans); }
        QString operator()(const MdCodeBlock& c) const
        {
            // A missing language prints as "-", so a bare fence around "c" reads "C - [] c".
            return u"C " + c.language.value_or(QStringLiteral("-")) + u" [" + c.flags.join(u',') +
                   u"] " + c.code;
        }
        QString operator()(const MdRule&) const { return QStringLiteral("R"); }
        QString operator()(const MdTable& t) const
        {
            QStringList header, aligns, rows;
            for (const MdSpans& cell : t.header)
                header << spansText(cell);
            for (MdAlign a : t.aligns)
                aligns << toString(a);
            for (const QList<MdSpans>& row : t.rows) {
                QStringList cells;
                for (const MdSpans& cell : row)
                    cells << spansText(cell);
                rows << cells.join(u" | ");
            }
            // Header, aligns and rows are parted by " / ", rows by " // ". A table without rows
            // therefore ends in " / ".
            return u"T " + header.join(u" | ") + u" / " + aligns.join(u',') + u" / " +
                   rows.join(u" // ");
        }
    };
    return std::visit(Describe{}, block);
}

// One entry per block, so comparing the lists also checks the number of blocks.
QStringList describeAll(const QString& text)
{
    QStringList out;
    for (const MdBlock& block : parseMarkdown(text))
        out << describe(block);
    return out;
}

QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// `expected` lists the blocks in document order, an empty list meaning none; `name` is printed
// when the case fails.
struct BlockCase {
    const char* name;
    const char* text;
    QStringList expected;
};

TEST(MarkdownBlocks, LineRules)
{
    // Many cases sit on the edge of a rule: seven hashes against the limit of six, two dashes
    // against the three a rule needs, and indents of 0, 2 and 4 that halve to depths 0, 1 and 2.
    // Others pin which lines join the block before them and which end it.
    const BlockCase cases[] = {
        {"empty", "", {}},
        {"only line breaks", "\n\n", {}},
        {"lines join into one paragraph", "a\nb", {s("P MdSpan(\"a b\")")}},
        {"blank line splits paragraphs", "a\n\nb", {s("P MdSpan(\"a\")"), s("P MdSpan(\"b\")")}},
        {"paragraph is trimmed", "  a  ", {s("P MdSpan(\"a\")")}},
        {"crlf", "a\r\nb", {s("P MdSpan(\"a b\")")}},
        {"heading", "# Title", {s("H1 MdSpan(\"Title\")")}},
        {"seven hashes", "####### x", {s("P MdSpan(\"####### x\")")}},
        {"no space after hash", "#x", {s("P MdSpan(\"#x\")")}},
        {"closing hashes kept", "## A ##", {s("H2 MdSpan(\"A ##\")")}},
        {"lazy list continuation", "- a\ncontinued", {s("L@0 MdSpan(\"a continued\")")}},
        {"blank line ends the item",
         "- a\n\ncontinued",
         {s("L@0 MdSpan(\"a\")"), s("P MdSpan(\"continued\")")}},
        {"paragraph then item", "text\n- a", {s("P MdSpan(\"text\")"), s("L@0 MdSpan(\"a\")")}},
        {"depths",
         "- a\n  - b\n    - c",
         {s("L@0 MdSpan(\"a\")"), s("L@1 MdSpan(\"b\")"), s("L@2 MdSpan(\"c\")")}},
        {"numbered with parenthesis", "3) x", {s("L#3@0 MdSpan(\"x\")")}},
        {"numbered overflow", "99999999999999999999. x", {s("L#1@0 MdSpan(\"x\")")}},
        {"tasks",
         "- [x] done\n- [ ] todo",
         {s("L[x]@0 MdSpan(\"done\")"), s("L[ ]@0 MdSpan(\"todo\")")}},
        {"numbered is never a task", "1. [x] a", {s("L#1@0 MdSpan(\"[x] a\")")}},
        {"quote lines join", "> a\n> b", {s("Q MdSpan(\"a b\")")}},
        {"empty quote line splits", "> a\n>\n> b", {s("Q MdSpan(\"a\")"), s("Q MdSpan(\"b\")")}},
        {"lazy quote", "> a\nb", {s("Q MdSpan(\"a b\")")}},
        {"rules", "***\n- - -\n___", {s("R"), s("R"), s("R")}},
        {"two dashes are text", "--", {s("P MdSpan(\"--\")")}},
    };
    // EXPECT_EQ rather than ASSERT_EQ, so a failing case does not hide those after it.
    for (const BlockCase& c : cases)
        EXPECT_EQ(describeAll(QString::fromUtf8(c.text)), c.expected) << c.name;
}

TEST(MarkdownBlocks, FencedCode)
{
    // "```my-lang" is not a fence, so both lines form the paragraph "```my-lang x". Its first two
    // backticks pair up as an empty code span and the third, having no partner, stays text.
    const BlockCase cases[] = {
        {"language and flag, code verbatim",
         "```json live\n  {\n\n  }\n```\nafter",
         {s("C json [live]   {\n\n  }"), s("P MdSpan(\"after\")")}},
        {"duplicate flags dropped", "```js a b a\nx\n```", {s("C js [a,b] x")}},
        {"unclosed fence takes the rest",
         "```\n# not a heading\n- nor a list",
         {s("C - [] # not a heading\n- nor a list")}},
        {"language must be word characters",
         "```my-lang\nx",
         {s("P MdSpan(\"\" c) MdSpan(\"`my-lang x\")")}},
        {"fence flushes a paragraph", "p\n```\nc\n```", {s("P MdSpan(\"p\")"), s("C - [] c")}},
    };
    for (const BlockCase& c : cases)
        EXPECT_EQ(describeAll(QString::fromUtf8(c.text)), c.expected) << c.name;
}

TEST(MarkdownBlocks, Tables)
{
    // The last case checks both borders of a table: "p" must be flushed ahead of it, and "after",
    // which has no pipe, must end it and start a paragraph. In "no rows" a single "---" serves two
    // header cells, so the second align is filled in.
    const BlockCase cases[] = {
        {"extra cells dropped, aligns",
         "| a | b |\n|:--|--:|\n| 1 | 2 | 3 |",
         {s("T MdSpan(\"a\") | MdSpan(\"b\") / MdAlign.start,MdAlign.end / MdSpan(\"1\") | "
            "MdSpan(\"2\")")}},
        {"row trimmed to the header",
         "| a |\n|---|\n| 1 | 2 |",
         {s("T MdSpan(\"a\") / MdAlign.start / MdSpan(\"1\")")}},
        {"missing cell is empty",
         "| a | b |\n|---|:-:|\n| 1 |",
         {s("T MdSpan(\"a\") | MdSpan(\"b\") / MdAlign.start,MdAlign.center / MdSpan(\"1\") | ")}},
        {"no rows",
         "a | b\n---",
         {s("T MdSpan(\"a\") | MdSpan(\"b\") / MdAlign.start,MdAlign.start / ")}},
        {"no divider, a paragraph", "x | y", {s("P MdSpan(\"x | y\")")}},
        {"escaped pipe and what ends a table",
         "p\n| a \\| b |\n|---|\n| 1 |\nafter",
         {s("P MdSpan(\"p\")"), s("T MdSpan(\"a | b\") / MdAlign.start / MdSpan(\"1\")"),
          s("P MdSpan(\"after\")")}},
    };
    for (const BlockCase& c : cases)
        EXPECT_EQ(describeAll(QString::fromUtf8(c.text)), c.expected) << c.name;
}

TEST(MarkdownSpans, InlineRules)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // The Cyrillic word shows that letters beyond ASCII count when an underscore stands inside a
    // word; an ASCII-only test would open italic there. "**[x](/y)**" shows that a link takes on
    // the style around it.
    const Case cases[] = {
        {"**b** and *i*", "MdSpan(\"b\" b) MdSpan(\" and \") MdSpan(\"i\" i)"},
        {"`a*b`", "MdSpan(\"a*b\" c)"},
        {"[site](/x)", "MdSpan(\"site\" →/x)"},
        {"[a](b c)", "MdSpan(\"[a](b c)\")"},
        {"snake_case_name", "MdSpan(\"snake_case_name\")"},
        {"2*3*4", "MdSpan(\"2\") MdSpan(\"3\" i) MdSpan(\"4\")"},
        {"**open", "MdSpan(\"open\" b)"},
        {"a `b", "MdSpan(\"a `b\")"},
        {"**[x](/y)**", "MdSpan(\"x\" b →/y)"},
        {"[empty]()", "MdSpan(\"empty\" →)"},
        {"_it_ and __x", "MdSpan(\"it\" i) MdSpan(\" and _\") MdSpan(\"x\" i)"},
        {"слово_слово", "MdSpan(\"слово_слово\")"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spansText(parseMarkdownSpans(QString::fromUtf8(c.text))),
                  QString::fromUtf8(c.expected))
            << c.text;
}

TEST(MarkdownSpans, PathologicalLinesStayLinear)
{
    // Thousands of unmatched openers: each must not rescan the rest of the line.
    const QString brackets(200000, u'[');
    // No "]" exists, so the first search records that and later brackets are not searched for
    // again. All of them join one plain run.
    const MdSpans spans = parseMarkdownSpans(brackets);
    // ASSERT_EQ because first() below needs a span to exist.
    ASSERT_EQ(spans.size(), 1);
    EXPECT_EQ(spans.first().text.size(), brackets.size());
    const QString backticks = QString(100000, u'`');
    // Neighbouring backticks pair up, so 100000 of them make 50000 empty code spans.
    EXPECT_EQ(parseMarkdownSpans(backticks).size(), 50000);
    // The rule matcher reads all the dashes and fails only at the "x"; the line then becomes a
    // single list item.
    EXPECT_EQ(parseMarkdown(QStringLiteral("- ") + QString(100000, u'-') + u'x').size(), 1);

    // The benchmark's hostile line: the openers are one plain span, then each pair of backticks
    // an empty code span.
    const QString line = QString(100000, u'[') + QString(100000, u'`');
    const MdSpans hostile = parseMarkdownSpans(line);
    // One plain span for the brackets plus 100000 / 2 code spans. The brackets are emitted when
    // the first backtick pair is found.
    ASSERT_EQ(hostile.size(), 50001);
    EXPECT_EQ(hostile.first(), (MdSpan{QString(100000, u'['), false, false, false, std::nullopt}));
    EXPECT_EQ(hostile.last(), (MdSpan{QString(), false, false, true, std::nullopt}));
}

// A message's preview line: what a reader sees, without marks or code.
TEST(MarkdownPlainLine, KeepsTheWordsAndDropsTheMarksAndTheCode)
{
    struct Case {
        const char* markdown;
        const char* line;
    };
    // The first case holds both kinds of code: the fenced block disappears, while the inline code
    // keeps its words. In the second, the link leaves its label without the target and the rule
    // leaves nothing. Text that is all fenced code gives an empty line.
    const Case cases[] = {
        {"Here is a page for **A small recipe site**:\n\n```quorl\nColumn\n  Text "
         "'Hello'\n```\n\nI read "
         "it with `quorl_check`.",
         "Here is a page for A small recipe site: I read it with quorl_check."},
        {"# Plan\n- one *step*\n- [docs](https://example.org)\n> quoted\n---\n",
         "Plan one step docs quoted"},
        {"| a | b |\n|---|---|\n| 1 | 2 |\n", "a b 1 2"},
        {"", ""},
        {"```\nonly code\n```", ""},
    };
    // Converted to std::string so that the contents are compared with the literal, not the
    // pointers.
    for (const Case& c : cases)
        EXPECT_EQ(markdownPlainLine(QString::fromUtf8(c.markdown)).toStdString(), c.line)
            << c.markdown;
}

} // namespace
} // namespace quorl
