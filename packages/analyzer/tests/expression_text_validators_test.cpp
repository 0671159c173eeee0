/*
 * Table-driven checks of the validators that read expressions as text, and of the character
 * searches and bounded scans for the same kind of text. Validator tests compare each finding as an
 * id with a half-open range of offsets from the start of the source, so an empty list means the
 * source must pass without findings. The search tests compare results with fixed offsets or with
 * Qt's own functions, moving the starting offset to shift where matches fall within the
 * eight-character steps.
 */
#include "analyzer/char_search.h"
#include "analyzer/expression_scan.h"
#include "analyzer/expression_syntax_validator.h"
#include "analyzer/flat_interpolation_validator.h"
#include "analyzer/line_text.h"
#include "analyzer/null_as_string_validator.h"
#include "analyzer/redundant_braces_validator.h"
#include "diagnostics/diagnostic.h"

#include "analyzer_test_support.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;

// The span takes in both braces: "Text {name}" gives 5-11. Only a plain name or a dotted path of
// ASCII names qualifies, and true and null do not. What stands next to the braces matters too, as
// a "$" before or a full stop after them silences the hint. One line break before the closing
// brace is accepted, two are not. An unclosed brace or quote ends the whole scan, so a later "{b}"
// that would qualify gives nothing.
TEST(RedundantBracesValidatorTest, HintsBareVariableReadsOnly)
{
    const struct {
        const char* name;
        QString source;
        QStringList findings;
    } cases[] = {
        {"bare name", u"Text {name}"_s, {u"redundant_braces 5-11"_s}},
        {"dotted path after a colon", u"Text value:{a.b}\n"_s, {u"redundant_braces 11-16"_s}},
        {"subscript", u"Text {a[0]}"_s, {}},
        {"arithmetic", u"Text {n + 1}"_s, {}},
        {"true", u"State @on:{true}"_s, {}},
        {"null", u"State @v:{null}"_s, {}},
        {"blanks inside", u"Text { name }"_s, {}},
        {"dollar before the brace", u"Text ${name}"_s, {}},
        {"full stop after the brace", u"Text {name}."_s, {}},
        {"inside a string", u"Text \"{name}\""_s, {}},
        {"after a comment", u"// Text {name}\nText {b}"_s, {u"redundant_braces 20-23"_s}},
        {"unclosed brace ends the scan", u"Text {a\nText {b}"_s, {}},
        {"a line break before the closing brace", u"Text {a\n}"_s, {u"redundant_braces 5-9"_s}},
        {"two line breaks", u"Text {a\n\n}"_s, {}},
        {"underscores and digits", u"Text {_x.y2}"_s, {u"redundant_braces 5-12"_s}},
        {"a path that ends with a dot", u"Text {a.}"_s, {}},
        {"two dots", u"Text {a..b}"_s, {}},
        {"a digit after the dot", u"Text {a.1}"_s, {}},
        {"a letter beyond ASCII", u"Text {ä}"_s, {}},
        {"a quote never closed ends the scan", u"Text 'a {b}\nText {c}"_s, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(testing::findingSpans(RedundantBracesValidator(), c.source), c.findings)
            << c.name;
}

// The finding covers the whole string with its quotes, not the hole: in the first case the quotes
// stand at 5 and 17, which gives 5-18. A string inside an expression is checked too, and there the
// span starts at the quote, 6, not at the brace. Braces that are empty or hold only Cyrillic
// letters count as ordinary text.
TEST(FlatInterpolationValidatorTest, ReportsHolesInPlainStrings)
{
    const struct {
        const char* name;
        QString source;
        QStringList findings;
    } cases[] = {
        {"placeholder in a plain string",
         u"Text \"Итого: ${n}\""_s,
         {u"flat_interpolation 5-18"_s}},
        {"brace hole in a plain string", u"Text \"Итого: {n}\""_s, {u"flat_interpolation 5-17"_s}},
        {"plain string inside braces",
         u"Text {\"Сумма: ${sum(v)}\"}"_s,
         {u"flat_interpolation 6-24"_s}},
        {"template string", u"Text $\"Сумма: ${sum(v)}\""_s, {}},
        {"no Latin name", u"Text \"Нажмите {ОК}\""_s, {}},
        {"empty braces", u"Text \"{}\""_s, {}},
        {"commented out", u"// Text \"Итого: ${n}\""_s, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(testing::findingSpans(FlatInterpolationValidator(), c.source), c.findings)
            << c.name;
}

// The span runs over the operator and the quoted word but leaves out the other operand: in "Text
// {v == "null"" it goes from the "==" at 8 to 17, just past the closing quote. With the quoted
// word first it starts at that quote, 6, and ends after the operator, 15. A comparison on a
// continuation line gives no finding.
TEST(NullAsStringValidatorTest, ReportsComparisonsWithTheTextNull)
{
    const struct {
        const char* name;
        QString source;
        QStringList findings;
    } cases[] = {
        {"double quotes", u"Text {v == \"null\" ? \"a\" : \"b\"}"_s, {u"null_as_string 8-17"_s}},
        {"single quotes", u"Text {v != 'null' ? \"a\" : \"b\"}"_s, {u"null_as_string 8-17"_s}},
        {"null literal", u"Text {v == null ? \"a\" : \"b\"}"_s, {}},
        {"plain text", u"Text \"null\""_s, {}},
        {"longer text", u"Text {v == \"nullable\" ? \"a\" : \"b\"}"_s, {}},
        {"continuation line", u"Text {a +\n  v == \"null\"}"_s, {}},
        {"quoted null first", u"Text {\"null\" == v}"_s, {u"null_as_string 6-15"_s}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(testing::findingSpans(NullAsStringValidator(), c.source), c.findings) << c.name;
}

} // namespace
} // namespace quorl

namespace quorl {
namespace {

using namespace Qt::StringLiterals;

// Each finding stands where the fault is; well-formed expressions, however unusual, give none.
TEST(ExpressionSyntaxValidatorTest, ReportsBrokenExpressionsWhereTheyBreak)
{
    const struct {
        const char* name;
        QString source;
        QStringList findings;
        // Checked against the first finding only; left empty, the wording is not compared.
        QString message;
    } cases[] = {
        {"conditional without its else",
         u"Text {count ? 1 : }"_s,
         {u"parse_error 18-19"_s},
         u"Expected a value after ':', found '}'."_s},
        {"two operators",
         u"Text {count +* 2}"_s,
         {u"parse_error 13-14"_s},
         u"Expected a value after '+', found '*'."_s},
        {"empty last argument",
         u"Text {max(count, )}"_s,
         {u"parse_error 17-18"_s},
         u"Expected an argument after ',', found ')'."_s},
        {"empty argument", u"Text {max(count, , 2)}"_s, {u"parse_error 17-18"_s}, QString()},
        {"operator at the end", u"Text {count *}"_s, {u"parse_error 13-14"_s}, QString()},
        {"operator at the start",
         u"Text {* 2}"_s,
         {u"parse_error 6-7"_s},
         u"Expected a value before '*'."_s},
        {"bracket closed by another",
         u"Text {max(1, 2]}"_s,
         {u"parse_error 14-15"_s},
         u"Expected ')', found ']'."_s},
        {"bracket never closed", u"Text {max(1, 2}"_s, {u"parse_error 9-10"_s}, QString()},
        {"brace never closed",
         u"Text {count\nText \"a\"\n"_s,
         {u"parse_error 5-6"_s},
         u"This '{' is never closed, so the expression swallows every line after it. Close it "
         u"with '}'."_s},
        {"quote never closed",
         u"Text \"abc\nText {count +}\n"_s,
         {u"parse_error 5-6"_s, u"parse_error 23-24"_s},
         QString()},
        {"one finding per expression",
         u"Text {a + * b + * c}"_s,
         {u"parse_error 10-11"_s},
         QString()},
        {"arithmetic and comparisons", u"Text {a + b * -c >= 2 && !d || e ?? f}"_s, {}, {}},
        {"conditional", u"Text {st == \"x\" ? a : b}"_s, {}, {}},
        {"nested conditional", u"Text {a ? b : c ? d : e}"_s, {}, {}},
        {"calls with named arguments", u"Text {records.add('intake', ml: 250)}"_s, {}, {}},
        {"empty calls and literals", u"Text {f() + [] + {}}"_s, {}, {}},
        {"list and map literals", u"Text {[1, 2, [a: 1, b: 2]]}"_s, {}, {}},
        {"subscripts and members", u"Text {rows[0]['label'].size + f().x}"_s, {}, {}},
        {"integer division", u"Text {a ~/ 2 % 3}"_s, {}, {}},
        {"increments and assignments", u"Text {count++; x = x - 1; --y}"_s, {}, {}},
        {"callback literals", u"Text {map(rows, (r){r.name}) + sumBy(v, (a, b){a + b})}"_s, {}, {}},
        {"values side by side", u"Text {'a' b 1}"_s, {}, {}},
        {"templates", u"Text {$\"n = ${count + 1}\"}\nText $\"a ${b}\""_s, {}, {}},
        {"strings with brackets", u"Text {\"(\" + ']' + \"\\\"}\"}"_s, {}, {}},
        {"handler form", u"Button onPressed:(){a(); b()}"_s, {}, {}},
        {"comment", u"// Text {count +}\nText {\"a\"}"_s, {}, {}},
        {"apostrophe in a comment", u"Text 'a' // don't\nText {b}"_s, {}, {}},
        {"empty expression", u"Text {}"_s, {}, {}},
    };
    for (const auto& c : cases) {
        const std::vector<Diagnostic> found =
            testing::runTextValidator(ExpressionSyntaxValidator(), c.source);
        EXPECT_EQ(testing::findingSpans(ExpressionSyntaxValidator(), c.source), c.findings)
            << c.name;
        // When nothing was found, the span check above has already failed, and front() on an empty
        // vector would be undefined behaviour.
        if (!c.message.isEmpty() && !found.empty()) {
            EXPECT_EQ(found.front().message, c.message) << c.name;
        }
        for (const Diagnostic& diagnostic : found)
            EXPECT_EQ(diagnostic.severity, DiagnosticSeverity::error) << c.name;
    }
}

// The search passes over eight characters a step: hits in the first, the last and a later block,
// at the last character, from past the end, and none.
TEST(CharSearchTest, FindsTheFirstOfItsCharactersFromTheOffset)
{
    // The three characters sought stand at 7, 22 and 28, and the text is 29 long. From 0 the brace
    // is the last of the first eight characters; from 23 only six characters are left, fewer than
    // a full step.
    const QString text = u"abcdefg{hijklmnopqrstu\"vwxyz'"_s;
    const struct {
        qsizetype from;
        qsizetype expected;
    } cases[] = {{0, 7}, {7, 7}, {8, 22}, {23, 28}, {28, 28}, {29, 29}, {40, 29}, {-3, 7}};
    // A miss gives the length of the text, not -1, so starts at 29 and 40 both give 29. A negative
    // start counts as 0.
    for (const auto& entry : cases) {
        // The extra parentheses keep the commas between the template arguments from splitting the
        // macro's arguments.
        EXPECT_EQ((nextOf<u'{', u'"', u'\''>(text, entry.from)), entry.expected)
            << "from " << entry.from;
    }
    EXPECT_EQ(nextOf<u'$'>(text, 0), text.size());
    EXPECT_EQ(nextOf<u'$'>(QStringView(), 0), 0);
    // Letters outside Latin-1 check that whole UTF-16 units are compared: the search must pass
    // over ten Cyrillic letters to reach "Ё" at 11 and the brace at 13.
    const QString cyrillic = u"переменная Ё {x}"_s;
    EXPECT_EQ(nextOf<u'{'>(cyrillic, 0), 13);
    EXPECT_EQ(nextOf<u'Ё'>(cyrillic, 0), 11);
}

// The search for a text (and the test for a prefix) gives what the library's gives: needles of one,
// two and many characters, hits that start in one block and end in the next, near-misses that hold
// the needle's first and last character, from every offset (negative and past the end included) of
// texts of every length around the eight-character steps.
TEST(CharSearchTest, FindsATextWhereTheLibraryFindsIt)
{
    // "nxxl" shares its first and last letters with "null", so a match on the ends alone would
    // show up as a wrong hit. The last needle has 17 characters, more than two steps, and one text
    // holds its first 16 just before the full needle.
    const QString needles[] = {
        u"n"_s, u"nu"_s, u"null"_s, u"quorl:ignore"_s, u"nxxl"_s, u"Ёж"_s, u"abcdefghijklmnopq"_s};
    const QString texts[] = {
        QString(),
        u"null"_s,
        u"nul nulll null"_s,
        u"1234567null"_s,
        u"123456null nxxlnull"_s,
        u"nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnull"_s,
        u"// quorl:ignor quorl:ignore-file x quorl:ignore"_s,
        u"ёжЁж Ёж abcdefghijklmnop abcdefghijklmnopq"_s,
        u"nlnlnlnlnlnlnlnl nul"_s,
    };
    for (const QString& text : texts) {
        for (const QString& needle : needles) {
            for (qsizetype from = -2; from <= text.size() + 1; ++from) {
                // The start is raised to 0 for the library because QStringView::indexOf counts a
                // negative offset from the end, while indexOfText is expected to begin at the
                // start.
                const qsizetype expected =
                    QStringView(text).indexOf(needle, std::max<qsizetype>(from, 0));
                EXPECT_EQ(indexOfText(text, needle, from), expected)
                    << text.toStdString() << " / " << needle.toStdString() << " from " << from;
            }
            EXPECT_EQ(containsText(text, needle), text.contains(needle));
            // This loop stays within 0 and the length, since sliced() requires it; at the length
            // itself the rest is empty and no needle may match.
            for (qsizetype from = 0; from <= text.size(); ++from) {
                const QStringView rest = QStringView(text).sliced(from);
                EXPECT_EQ(beginsWith(rest, needle), rest.startsWith(needle))
                    << text.toStdString() << " / " << needle.toStdString() << " at " << from;
            }
        }
    }
}

// The count of a character, eight a step: texts of every length around the steps, with the
// character at the block edges, only it, or none.
TEST(CharSearchTest, CountsACharacterAsTheLibraryCountsIt)
{
    const QString texts[] = {u""_s,
                             u"\n"_s,
                             u"abc"_s,
                             u"\n\n\n\n\n\n\n\n\n"_s,
                             u"1234567\n9"_s,
                             u"\n234567\n\n\n"_s,
                             u"ёж\nЁж\n\r\nx\ny\nz\n\n"_s};
    for (const QString& text : texts) {
        // Cutting one more character off the front each time moves the line breaks through every
        // place in a step, and also gives shorter remainders down to the empty one.
        for (qsizetype from = 0; from <= text.size(); ++from) {
            const QStringView rest = QStringView(text).sliced(from);
            EXPECT_EQ(countOf<u'\n'>(rest), rest.count(u'\n'))
                << text.toStdString() << " at " << from;
        }
    }
}

// The scans bounded by an end read nothing past it, whatever stands there.
TEST(CharSearchTest, BoundedScansStopAtTheirEnd)
{
    using expression_scan::closingBrace;
    using expression_scan::placeholderSpans;
    using expression_scan::Span;
    const QString text = u"{a 'x}' {b}} ${c} tail ${d}"_s;
    // The brace at 5 is inside quotes and the pair at 8 and 10 is nested, so the match for the
    // first brace is at 11. The end is exclusive: with an end of 11 that brace is out of reach and
    // the result is -1.
    EXPECT_EQ(closingBrace(text, 0, int(text.size())), 11);
    EXPECT_EQ(closingBrace(text, 0, 11), -1);
    EXPECT_EQ(closingBrace(text, 8, 11), 10);
    // A span covers what stands between the braces, without them: "c" is 15-16.
    EXPECT_EQ(placeholderSpans(text, 0, int(text.size())), (std::vector<Span>{{15, 16}, {25, 26}}));
    EXPECT_EQ(placeholderSpans(text, 0, 20), (std::vector<Span>{{15, 16}}));
    // The end falls between the "$" at 13 and its brace at 14, so no placeholder may be seen; the
    // next check cuts "${d}" at the same place.
    EXPECT_EQ(placeholderSpans(text, 0, 14), std::vector<Span>{});
    EXPECT_EQ(placeholderSpans(text, 17, 24), std::vector<Span>{});
}

} // namespace
} // namespace quorl
