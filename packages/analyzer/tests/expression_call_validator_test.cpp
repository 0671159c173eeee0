/*
 * Runs small source texts through the call checks and compares what comes back with literal
 * expectations. The first tests feed whole documents to ExpressionCallValidator through a fixture
 * and compare findings by id, line and column, or by message. The later ones call
 * expressionCallsIn and positionalArgs directly, which pins down call offsets and argument
 * splitting apart from the findings. Lines, columns and offsets all count from zero, so a changed
 * source literal usually means recounting its expectation.
 */
#include "analyzer/expression_call_validator.h"
#include "analyzer/expression_calls.h"
#include "diagnostics/diagnostic.h"

#include "analyzer_test_support.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;
using testing::findingMessages;
using testing::findingsAt;

class ExpressionCallValidatorTest : public testing::AnalyzerTest {
protected:
    // Builds a fresh validator and source map for each call, so no finding carries over from one
    // case to the next. The map is a named local because it has to match this source and live
    // until the validator is done.
    std::vector<Diagnostic> validate(const QString& source)
    {
        std::vector<Diagnostic> diagnostics;
        const SourceMap map = SourceMap::fromString(source);
        ExpressionCallValidator().validate(SourceText{source, map, std::nullopt}, diagnostics);
        return diagnostics;
    }
};

// A finding points at the name that is wrong: in "Text {records.nosuchmethod(" the column is 14,
// where the method starts, not 6, where "records" does. An @ name followed by a colon, by blanks
// and a colon, or by a line break makes the call known; one followed by a dot or by the end of the
// text does not. In a template only "${today(2)}" is checked, while "{today(1)}" counts as text.
TEST_F(ExpressionCallValidatorTest, ChecksCallsAgainstTheFunctionTableAndNamespaces)
{
    const struct {
        const char* name;
        QString source;
        // Id, then line:column; an empty list demands that the source gives no finding at all.
        QStringList findings;
    } cases[] = {
        {"unknown function",
         u"State @n:{1}\nText {toStringAsFixed(n, 2)}"_s,
         {u"unknown_function 1:6"_s}},
        {"unknown namespace method",
         u"Text {records.nosuchmethod(\"intake\")}"_s,
         {u"unknown_namespace_method 0:14"_s}},
        {"too many arguments", u"Text {today(n)}"_s, {u"wrong_arity 0:6"_s}},
        {"right count", u"Text {today()}"_s, {}},
        {"string for a callback", u"Text {sumBy(rows, \"ml\")}"_s, {u"arg_type_mismatch 0:6"_s}},
        {"callback literal", u"Text {sumBy(rows, (r){r})}"_s, {}},
        {"declared name", u"Video play:@go\nButton onTap:{go()}"_s, {}},
        {"declared before a colon", u"State @go:{1}\nButton onTap:{go()}"_s, {}},
        {"declared with blanks before the colon", u"State @go  :1\nButton onTap:{go()}"_s, {}},
        {"an @ name at the end declares nothing",
         u"Button onTap:{go()}\nText @go"_s,
         {u"unknown_function 0:14"_s}},
        {"an @ name followed by a dot declares nothing",
         u"Text '@go.x'\nButton onTap:{go()}"_s,
         {u"unknown_function 1:14"_s}},
        {"call inside a plain string", u"Text \"today(1, 2)\""_s, {}},
        {"call inside a template placeholder",
         u"Text $\"a {today(1)} ${today(2)}\""_s,
         {u"wrong_arity 0:22"_s}},
        {"chained member", u"Text {a.b.c()}"_s, {}},
        {"name after a digit", u"Text {1today(3)}"_s, {}},
        {"unclosed call", u"Text {today(1"_s, {}},
        {"commented out", u"// Text {nosuch()}"_s, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findingsAt(validate(c.source)), c.findings) << c.name;
}

TEST_F(ExpressionCallValidatorTest, MessagesNameTheSignature)
{
    EXPECT_EQ(findingMessages(validate(u"Text {today(n)}"_s), u"wrong_arity"_s),
              QStringList{u"'today' expects 0 argument(s), got 1."_s});
    EXPECT_EQ(findingMessages(validate(u"Text {sumBy(rows, \"ml\")}"_s), u"arg_type_mismatch"_s),
              QStringList{u"'sumBy' expects a callback `(x){…}` for 'fn', got a string."_s});
    const QStringList methods = findingMessages(
        validate(u"Text {records.nosuchmethod(\"intake\")}"_s), u"unknown_namespace_method"_s);
    // Stops the test here on a wrong count, since indexing an empty list below would be out of
    // range.
    ASSERT_EQ(methods.size(), 1);
    EXPECT_TRUE(methods[0].startsWith(u"'records' has no method 'nosuchmethod'. Available: add"))
        << methods[0].toStdString();
    const QStringList unknown =
        findingMessages(validate(u"Text {sumy(v)}"_s), u"unknown_function"_s);
    ASSERT_EQ(unknown.size(), 1);
    // The expected text ends at the opening quote, so the test holds whichever name is suggested.
    EXPECT_TRUE(unknown[0].startsWith(u"Unknown function 'sumy'. Did you mean '"))
        << unknown[0].toStdString();
}

// An argument with a name, such as ml:250, is left out of the result. Commas and parentheses
// inside brackets or quotes do not split or end the list, and a call that is never closed gives
// nullopt rather than the arguments read so far.
TEST(ExpressionCallsTest, PositionalArgumentsLeaveOutNamedOnes)
{
    const QString source = u"records.add(\"intake\", ml:250)"_s;
    const std::vector<ExpressionCall> calls = expressionCallsIn(source);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].toString(), u"records.add()"_s);
    EXPECT_EQ(ExpressionCallValidator::positionalArgs(source, calls[0].openParen),
              QStringList{u"\"intake\""_s});
    // The second parameter is the offset of the "(", here 1, just after "f".
    EXPECT_EQ(ExpressionCallValidator::positionalArgs(u"f(a, [1, 2], \"x,)\")"_s, 1),
              (QStringList{u"a"_s, u"[1, 2]"_s, u"\"x,)\""_s}));
    EXPECT_EQ(ExpressionCallValidator::positionalArgs(u"f(a, b"_s, 1), std::nullopt);
}

TEST(ExpressionCallsTest, TemplatePlaceholdersReportDocumentOffsets)
{
    const QString source = u"x $\"{a(1)} ${b(${c(2)})}\" d(3)"_s;
    QStringList found;
    for (const ExpressionCall& call : expressionCallsIn(source))
        found.append(call.name + u'@' + QString::number(call.start));
    // Offsets count from the start of the document, not of the placeholder: "b" stands at 13 and
    // the nested "c" at 17. The call a(1) is absent because its brace has no "$" before it.
    EXPECT_EQ(found, (QStringList{u"b@13"_s, u"c@17"_s, u"d@26"_s}));
    // The end is exclusive, so end minus start is the length of the name.
    for (const ExpressionCall& call : expressionCallsIn(source))
        EXPECT_EQ(source.mid(call.start, call.end - call.start), call.name);
}

// A call is a name right before its "(", blanks and tabs between: not a word's tail after a
// digit, not after "$", not inside a string or a comment.
TEST(ExpressionCallsTest, FindsTheNameBeforeEachParenthesis)
{
    const struct {
        QString source;
        // Name, start-end of the name and the offset of the parenthesis: "go  \t(x)" gives 0-2 and
        // 5, as the blanks belong to neither.
        QStringList calls;
    } cases[] = {
        {u"go()"_s, {u"go@0-2 (2"_s}},
        {u"go  \t(x)"_s, {u"go@0-2 (5"_s}},
        {u"go\n(x)"_s, {}},
        {u"(go)"_s, {}},
        {u"2x(1) x2(1) _a(1)"_s, {u"x2@6-8 (8"_s, u"_a@12-14 (14"_s}},
        {u"$go(1) @go(1)"_s, {u"go@8-10 (10"_s}},
        {u"a.b(1) a.b.c(2)"_s, {u"a.b()@2-3 (3"_s, u"c()@11-12 (12"_s}},
        {u"'go(' \"f(\" g(1)"_s, {u"g@11-12 (12"_s}},
        {u"'a\\'go(' h(1)"_s, {u"h@9-10 (10"_s}},
        {u"// go(\nf(1)"_s, {u"f@7-8 (8"_s}},
        {u"x/2(1) y/ z(1)"_s, {u"z@10-11 (11"_s}},
        {u"'s'go(1) 'open"_s, {u"go@3-5 (5"_s}},
        {u"f(g(h(1)))"_s, {u"f@0-1 (1"_s, u"g@2-3 (3"_s, u"h@4-5 (5"_s}},
    };
    for (const auto& entry : cases) {
        QStringList found;
        for (const ExpressionCall& call : expressionCallsIn(entry.source)) {
            // Members print through toString, which shows the namespace: a.b(1) gives "a.b()", but
            // the longer chain a.b.c(2) gives just "c()".
            const QString name = call.isMember ? call.toString() : call.name;
            found.append(QStringLiteral("%1@%2-%3 (%4")
                             .arg(name)
                             .arg(call.start)
                             .arg(call.end)
                             .arg(call.openParen));
        }
        EXPECT_EQ(found, entry.calls) << entry.source.toStdString();
    }
}

} // namespace
} // namespace quorl
