/*
 * Runs short markup texts through the variable validator and through the expression scan
 * functions, and compares the answers with positions and names counted by hand. Most tests are
 * tables: a row holds a label, a source text and the expected strings, and a loop feeds the rows
 * to one entry point. The validator tests go through the fixture's validate(), which returns fresh
 * diagnostics for each text, or call the static readsFrom() directly. The scan tests need no
 * fixture, because those functions take the text and give back spans into it.
 */
#include "analyzer/expression_scan.h"
#include "analyzer/expression_variable_validator.h"
#include "analyzer/variable_scopes.h"
#include "diagnostics/diagnostic.h"

#include "analyzer_test_support.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;
using testing::findingMessages;
using testing::findingsAt;

class ExpressionVariableValidatorTest : public testing::AnalyzerTest {
protected:
    // Builds the source map from the same text that is validated, so the offsets in the
    // diagnostics and the line and column positions derived from them agree. The validator is a
    // temporary, so nothing it might hold carries over from one row to the next.
    std::vector<Diagnostic> validate(const QString& source)
    {
        std::vector<Diagnostic> diagnostics;
        const SourceMap map = SourceMap::fromString(source);
        ExpressionVariableValidator().validate(SourceText{source, map, std::nullopt}, diagnostics);
        return diagnostics;
    }
};

// Findings read as code, zero-based line and zero-based column. In `Scaffold\n  Text {count}` the
// name follows two blanks, `Text`, a blank and the brace, which gives 1:8. The validator looks at
// the whole file here: a single `*Repeat` anywhere admits `index`, and an import line or a file
// made of macros silences the check, since the names may come from elsewhere.
TEST_F(ExpressionVariableValidatorTest, ReportsUndeclaredReadsAndAcceptsWhatTheFileDeclares)
{
    // Rows come in pairs that differ in one detail, so a change that loosens a rule fails the
    // partner row. `x = 1` writes x and passes while `x == 1` reads it. `(r){` opens a callback
    // and declares r while `(a) +` does not. In `{cond ? a : b}` the a before the colon is taken
    // as a key, so just cond at 6 and b at 17 are reported.
    const struct {
        const char* name;
        QString source;
        // The expected list is complete and ordered. An empty list means the text must give no
        // finding of this code, though it may give others.
        QStringList findings;
    } cases[] = {
        {"undeclared read", u"Scaffold\n  Text {count}"_s, {u"unknown_variable 1:8"_s}},
        {"declared above", u"Scaffold\n  State @count:0\n  Text {count}"_s, {}},
        {"placeholder of a quoted string",
         u"Text $\"n = ${count}\""_s,
         {u"unknown_variable 0:13"_s}},
        // A whole-value read is checked as a braced one is.
        {"undeclared dollar reference", u"Text $count"_s, {u"unknown_variable 0:6"_s}},
        {"declared dollar reference", u"State @count:1\n  Text $count"_s, {}},
        {"macro use and ambient member", u"Column\n  $Card\n  Text $theme.brightness"_s, {}},
        {"ambient name and member", u"Text {theme.primary}"_s, {}},
        {"conditional branch before a colon",
         u"Text {cond ? a : b}"_s,
         {u"unknown_variable 0:6"_s, u"unknown_variable 0:17"_s}},
        {"assignment target", u"Text {x = 1}"_s, {}},
        {"comparison", u"Text {x == 1}"_s, {u"unknown_variable 0:6"_s}},
        {"index in a file with a loop", u"*Repeat over:{[1]}\nText {index}"_s, {}},
        {"index without a loop", u"Text {index}"_s, {u"unknown_variable 0:6"_s}},
        {"file that imports", u"  import components/site\nText {count}"_s, {}},
        {"import after a tab and blank lines", u"\n\n\timport site\nText {count}"_s, {}},
        {"import inside a line", u"Text 'import x'\nText {count}"_s, {u"unknown_variable 1:6"_s}},
        {"a word that begins with import",
         u"importer x\nText {count}"_s,
         {u"unknown_variable 1:6"_s}},
        {"import without anything after it",
         u"Text {count}\nimport"_s,
         {u"unknown_variable 0:6"_s}},
        {"macro library", u"// parts\n@Card title:\"\"\n  Text {nope}\n\n@Badge\n  Text {x}"_s, {}},
        {"commented line", u"// Text {count}"_s, {}},
        {"// inside a string", u"Text {\"a // b\" + c}"_s, {u"unknown_variable 0:17"_s}},
        {"callback parameter", u"Text {(r){r.name}}"_s, {}},
        {"callback parameters across blanks and a line break",
         u"Row onTap:(first, second)\n  {first + second}"_s,
         {}},
        {"parentheses that open no callback",
         u"Text {(a) + b}"_s,
         {u"unknown_variable 0:7"_s, u"unknown_variable 0:12"_s}},
        {"a list that fails before one that opens a callback",
         u"Text {(a + b) ? (c) {c} : 1}"_s,
         {u"unknown_variable 0:7"_s, u"unknown_variable 0:11"_s}},
        {"a name after a second @", u"State @@a:0\nText {a}"_s, {}},
        {"an @ inside a text declares the name after it", u"Text 'x@b'\nText {b}"_s, {}},
        {"an @ before a digit declares nothing",
         u"Text '@1b'\nText {b}"_s,
         {u"unknown_variable 1:6"_s}},
        {"name after a digit", u"Text {1e5}"_s, {}},
        {"upper-case name", u"Text {Foo}"_s, {u"unknown_variable 0:6"_s}},
        {"literals and plural categories", u"Text {true ? few : other}"_s, {}},
        {"macro header parameters", u"@Card title:\"\" count:0\n  Text {title}\nCard"_s, {}},
        {"unclosed brace", u"Text {abc"_s, {u"unknown_variable 0:6"_s}},
        {"lines after an unclosed brace",
         u"Text {abc\nText {def}\n"_s,
         {u"unknown_variable 0:6"_s, u"unknown_variable 1:6"_s}},
        {"lines after an unclosed quote",
         u"Text {\"abc}\nText {def}\n"_s,
         {u"unknown_variable 1:6"_s}},
        {"a backslash in a template's text escapes nothing",
         u"Text {$\"path\\\" + x}"_s,
         {u"unknown_variable 0:17"_s}},
    };
    // Filtering by code keeps the other checks of the validator, such as the one for scope, from
    // disturbing these rows. The comparison is between whole lists, so an extra, missing or
    // reordered finding fails as well.
    for (const auto& c : cases)
        EXPECT_EQ(findingsAt(validate(c.source), u"unknown_variable"_s), c.findings) << c.name;
}

// The same code carries two wordings. A name that is a built-in function gets a text about the
// missing call, and another name gets the general text about a missing declaration.
TEST_F(ExpressionVariableValidatorTest, NamesABuiltInFunctionReadAsAVariable)
{
    const std::vector<Diagnostic> found = validate(u"Text {toFixed}"_s);
    // No code is passed here, so this also proves that the read gives exactly one finding. It must
    // be an ASSERT, because the lines below index found[0].
    ASSERT_EQ(findingsAt(found), QStringList{u"unknown_variable 0:6"_s});
    EXPECT_TRUE(found[0].message.startsWith(u"'toFixed' is a built-in function and `{toFixed}`"))
        << found[0].message.toStdString();
    EXPECT_EQ(found[0].severity, DiagnosticSeverity::warning);
    EXPECT_TRUE(found[0].messageRu->startsWith(u"“toFixed” — встроенная функция"));

    // `clicks` is neither declared nor a built-in function, so it takes the general wording. The
    // text is compared in full, with the name filled in at three places.
    const std::vector<Diagnostic> plain = validate(u"Text {clicks}"_s);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].message,
              u"Unknown variable 'clicks' — nothing in this file declares it, so the expression "
              u"will render the text \"clicks\" instead of a value. Declare it (`@clicks:…`) or "
              u"read it from a scope this file can see; a route screen does not inherit the "
              u"router's variables."_s);
    // The range covers the bare name without its braces: `clicks` has 6 characters.
    EXPECT_EQ(plain[0].range.end.offset - plain[0].range.start.offset, 6);
}

// readsFrom() lists names rather than positions. They come in order of first appearance and once
// each: `{a + b}`, `{go()}`, `$c`, `{a}` gives a, b, go, c, with the second a dropped. Its rules
// differ from validate() in two ways: an upper-case name is left out here but reported there, and
// `index` is accepted only inside its own loop, not throughout the file.
TEST_F(ExpressionVariableValidatorTest, ReadsFromListsWhatAComponentMustReceive)
{
    const struct {
        const char* name;
        QString source;
        QStringList reads;
    } cases[] = {
        {"upper-case first letter", u"Text {Foo}"_s, {}},
        {"reads, calls of non-functions and dollar references",
         u"Text {a + b}\nButton onTap:{go()}\nText $c\nText {a}"_s,
         {u"a"_s, u"b"_s, u"go"_s, u"c"_s}},
        {"functions are not reads", u"Text {sum(v)}"_s, {u"v"_s}},
        {"declared names", u"State @a:0\nText {a}"_s, {}},
        {"placeholder that is more than a name", u"Text $\"${a + 1}\""_s, {u"a"_s}},
        {"index inside its own loop", u"*Repeat over:{xs}\n  Text {index}"_s, {u"xs"_s}},
        {"index outside the loop",
         u"*Repeat over:{xs}\n  Text {x}\nText {index}"_s,
         {u"xs"_s, u"x"_s, u"index"_s}},
        {"builder owner", u"List\n  itemBuilder.builder\n    Text {count}"_s, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpressionVariableValidator::readsFrom(c.source), c.reads) << c.name;
}

// A declaration reaches the lines indented deeper than the element that owns it. In the first row
// State stands at column 2, so the Text at column 4 sees x and the Text at column 2 does not,
// which gives 3:8. A declaration written on a parameter line belongs to the element above it, so
// `status:@st` at column 4 takes its scope from Video at column 2. A name declared in two places
// is not judged, and an `@x` inside a quoted text counts as such a place.
TEST_F(ExpressionVariableValidatorTest, ReportsReadsOutsideTheDeclaringBranch)
{
    const struct {
        const char* name;
        QString source;
        QStringList findings;
    } cases[] = {
        {"sibling of the declaration",
         u"Column\n  State @x:{7}\n    Text {x}\n  Text {x}"_s,
         {u"variable_out_of_scope 3:8"_s}},
        // The declaration at column 0 owns only the lines indented deeper than column 0; the
        // `Column` written at column 0 below it is a sibling and ends the scope, as the renderer
        // sees it, so its reads are reported.
        {"declaration at column 0 above Column",
         u"State @x:{7}\n  Text {x}\nColumn\n  Text {x}"_s,
         {u"variable_out_of_scope 3:8"_s}},
        {"file-level declaration covers reads before it", u"Text {a}\n@a:0\nText {a}"_s, {}},
        {"parameter line continues the element",
         u"Column\n  Video\n    status:@st\n    Text {st}\n  Text {st}"_s,
         {u"variable_out_of_scope 4:8"_s}},
        {"declaration on its own line covers deeper lines only",
         u"Column\n  Video @st\n  Text {st}"_s,
         {u"variable_out_of_scope 2:8"_s}},
        {"read on the declaring line", u"Column\n  Video status:@st onTap:{st}\nText {x}"_s, {}},
        {"declared twice turns the check off",
         u"Column\n  State @x:{7}\n  Text \"@x\"\nText {x}"_s,
         {}},
        {"dollar reference out of scope",
         u"Column\n  State @x:{7}\nText $x"_s,
         {u"variable_out_of_scope 2:6"_s}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(findingsAt(validate(c.source), u"variable_out_of_scope"_s), c.findings) << c.name;
    }
    const std::vector<Diagnostic> found =
        validate(u"Column\n  State @x:{7}\n    Text {x}\n  Text {x}"_s);
    const QStringList messages = findingMessages(found, u"variable_out_of_scope"_s);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(u"'x' is declared on line 2, but"));
}

// The `$` form takes a dotted name and no brackets, so a subscript after it is an error, while the
// same subscript inside braces is fine. The finding starts at the `$` itself, at column 5, unlike
// unknown_variable, which starts at the name after it.
TEST_F(ExpressionVariableValidatorTest, ReportsSubscriptsAfterDollarReferences)
{
    const struct {
        const char* name;
        QString source;
        QStringList findings;
        // Characters from the `$` through the closing bracket: `$weekLabels[0]` is 1 + 10 + 3 =
        // 14. For `$m["a]b"]` it is 9, which shows that a bracket inside the quotes does not end
        // the subscript. Rows without a finding leave it at 0.
        int length;
    } cases[] = {
        {"list subscript", u"Text $weekLabels[0]"_s, {u"dollar_subscript 0:5"_s}, 14},
        {"dotted path", u"Text $row.name[0]"_s, {u"dollar_subscript 0:5"_s}, 12},
        {"subscript in an expression", u"Text {a[0]}"_s, {}, 0},
        {"subscript in a placeholder", u"Text ${a[0]}"_s, {}, 0},
        {"plain reference", u"Text $a"_s, {}, 0},
        {"quoted key with a bracket", u"Text $m[\"a]b\"]"_s, {u"dollar_subscript 0:5"_s}, 9},
        {"bracket closed on the next line", u"Text $m[0\n]"_s, {}, 0},
    };
    for (const auto& c : cases) {
        const std::vector<Diagnostic> found = validate(c.source);
        EXPECT_EQ(findingsAt(found, u"dollar_subscript"_s), c.findings) << c.name;
        for (const Diagnostic& diagnostic : found) {
            // The same text may also bring findings of other codes, such as one for the undeclared
            // name, and their ranges have other lengths.
            if (diagnostic.code == u"dollar_subscript") {
                EXPECT_EQ(diagnostic.range.end.offset - diagnostic.range.start.offset, c.length)
                    << c.name;
                EXPECT_EQ(diagnostic.severity, DiagnosticSeverity::error);
            }
        }
    }
    // The message must quote the source as written, once as the `$` form and once as the braced
    // form that replaces it.
    const std::vector<Diagnostic> found = validate(u"Text $row.name[0]"_s);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0].message,
              u"`$row.name[0]` does not read an element: the `$` form takes the whole token as a "
              u"variable NAME (it follows dots, not brackets), so nothing matches \"row.name[0]\" "
              u"and the value is null — the widget renders EMPTY, with no error. Subscripts "
              u"belong in an expression: `{row.name[0]}`."_s);
}

TEST(ExpressionScanTest, SpansOfExpressionsPlaceholdersAndDollarReferences)
{
    using expression_scan::Span;
    // Puts the hard cases into one text: a placeholder nested in an expression, a bare reference,
    // a placeholder in a plain string, a brace inside a comment, which must be skipped, and a
    // brace that is never closed.
    const QString source = u"Text {a + \"${b}\"} $c \"${d}\" // {e}\n{f"_s;
    std::vector<QString> expressions;
    for (Span span : expression_scan::expressionSpans(source))
        expressions.push_back(expression_scan::textOf(source, span));
    // A string's placeholders come before the enclosing brace span; the unclosed brace ends with
    // its line.
    EXPECT_EQ(expressions, (std::vector<QString>{u"b"_s, u"a + \"${b}\""_s, u"d"_s, u"f"_s}));
    // A placeholder that holds just a name counts as a dollar reference too, so b and d appear
    // beside the bare `$c`. The spans leave out the `$` and the braces.
    std::vector<QString> refs;
    for (Span span : expression_scan::dollarRefs(source))
        refs.push_back(expression_scan::textOf(source, span));
    EXPECT_EQ(refs, (std::vector<QString>{u"b"_s, u"c"_s, u"d"_s}));
}

// One walk per expression finds what identifiersIn and callsIn find apart, in the same order.
TEST(ExpressionScanTest, NamesInAllAreTheReadsAndCallsOfEachExpression)
{
    using expression_scan::Span;
    // Spans hold only positions, so the source passed here must be the text they were computed
    // from.
    const auto texts = [](const QString& source, const std::vector<Span>& spans) {
        QStringList out;
        for (Span span : spans)
            out.append(expression_scan::textOf(source, span));
        return out;
    };
    // No row reads one name twice. That lets the same expected list serve both for the read spans
    // and for readNames.
    const struct {
        const char* name;
        QString source;
        QStringList reads;
        QStringList calls;
    } cases[] = {
        {"reads and calls of two expressions",
         u"Text {go (a) + b} onTap:{x = y == z ? f(w) : v}"_s,
         {u"a"_s, u"b"_s, u"y"_s, u"z"_s, u"w"_s, u"v"_s},
         {u"go"_s, u"f"_s}},
        {"keys, members, references and strings left out",
         u"Text {t(k:1, m.n) + $p + 'q' + 2r}"_s,
         {u"m"_s},
         {u"t"_s}},
        {"placeholders before their enclosing expression",
         u"Text {a + \"${b(c)}\"} ${d}"_s,
         {u"c"_s, u"a"_s, u"d"_s},
         {u"b"_s}},
        {"no expression", u"Text 'plain'"_s, {}, {}},
    };
    for (const auto& c : cases) {
        const std::vector<Span> expressions = expression_scan::expressionSpans(c.source);
        const expression_scan::ExpressionNames names =
            expression_scan::namesInAll(c.source, expressions);
        std::vector<Span> reads;
        std::vector<Span> calls;
        // A nested placeholder is an expression of its own and comes before the one around it. For
        // `{a + "${b(c)}"} ${d}` the walk yields c, then a, then d, and c is not found a second
        // time inside the outer expression.
        for (Span expression : expressions) {
            for (Span read : expression_scan::identifiersIn(c.source, expression))
                reads.push_back(read);
            for (Span call : expression_scan::callsIn(c.source, expression))
                calls.push_back(call);
        }
        EXPECT_EQ(texts(c.source, names.reads), c.reads) << c.name;
        EXPECT_EQ(texts(c.source, names.calls), c.calls) << c.name;
        EXPECT_EQ(texts(c.source, reads), c.reads) << c.name << " (apart)";
        EXPECT_EQ(texts(c.source, calls), c.calls) << c.name << " (apart)";
        EXPECT_EQ(QStringList(names.readNames.begin(), names.readNames.end()), c.reads) << c.name;
    }
}

} // namespace
} // namespace quorl
