// One table of values judged twice: by the rules' own checks and by Node running each rule's
// browser test, wrapped the way a generated page's form runtime wraps it. Both must agree.

#include "form_validation/quorl_validators.h"

#include "base/json.h"
#include "base/value_map.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// One row for both judges. The message is what the C++ check and the script must each give, with
// none for a value that passes.
struct BrowserCase {
    const char* rule;
    std::optional<QString> value;
    ValueList arguments;
    std::optional<QString> message;
};

// runInNode writes the same field by hand as its constant f; a field added here has to be added
// there, or the two judges compare against different forms.
const QuorlFormValues kBrowserForm{{u"password"_qs, Value(u"secret1"_qs)}};

// The emoji rows tell code points from UTF-16 units. Three emoji are 3 code points but 6 units, so
// a maxLength of 3 passes only when code points are counted; two emoji are 4 units, so a minLength
// of 3 would wrongly pass if units were counted. The pattern "^.$" on one emoji checks the same
// thing for expressions.
const BrowserCase kBrowserCases[] = {
    {"minLength", u"😀😀😀"_qs, {Value(3)}, std::nullopt},
    {"minLength", u"😀😀"_qs, {Value(3), Value(u"Three at least"_qs)}, u"Three at least"_qs},
    {"maxLength", u"😀😀😀"_qs, {Value(3)}, std::nullopt},
    {"maxLength", u"abcd"_qs, {Value(u"3"_qs)}, u"Value is too long"_qs},
    {"numeric", u".5"_qs, {}, std::nullopt},
    {"numeric", u"-3"_qs, {}, std::nullopt},
    {"numeric", u"4."_qs, {}, std::nullopt},
    {"numeric", u" +12.25 "_qs, {}, std::nullopt},
    {"numeric", u"1,5"_qs, {}, u"Enter a number"_qs},
    {"numeric", u"1e5"_qs, {}, u"Enter a number"_qs},
    {"numeric", u"   "_qs, {}, std::nullopt},
    {"email", u"ann@example.org"_qs, {}, std::nullopt},
    {"email", u"анна@пример.рф"_qs, {}, std::nullopt},
    {"email", u"ann@example"_qs, {}, u"Enter a valid email address"_qs},
    {"email", u"ann\u00a0b@example.org"_qs, {}, u"Enter a valid email address"_qs},
    {"email", std::nullopt, {}, std::nullopt},
    {"isEmpty", u" \t "_qs, {}, u"This field is required"_qs},
    {"isEmpty", std::nullopt, {Value(u"Say something"_qs)}, u"Say something"_qs},
    {"isEmpty", u"x"_qs, {}, std::nullopt},
    {"match", u"secret1"_qs, {Value(u"password"_qs)}, std::nullopt},
    {"match", u"secret2"_qs, {Value(u"password"_qs)}, u"The values do not match"_qs},
    {"match", u""_qs, {Value(u"nothere"_qs)}, u"The values do not match"_qs},
    {"max", u"10"_qs, {Value(10)}, std::nullopt},
    {"max", u"10.5"_qs, {Value(u"10"_qs)}, u"Value is too large"_qs},
    {"max", u"ten"_qs, {Value(10)}, u"Value is too large"_qs},
    {"min", u"abc"_qs, {Value(3)}, u"Value is too small"_qs},
    {"min", u"  "_qs, {Value(3)}, std::nullopt},
    {"min", u"-1"_qs, {Value(-2)}, std::nullopt},
    {"pattern", u"xx AB-12"_qs, {Value(u"[A-Z]{2}-\\d{2}"_qs)}, std::nullopt},
    {"pattern", u"xx AB-12"_qs, {Value(u"^[A-Z]{2}-\\d{2}$"_qs)}, u"Wrong format"_qs},
    {"pattern", u"\u0661\u0662\u0663"_qs, {Value(u"^\\d+$"_qs)}, u"Wrong format"_qs},
    {"pattern", u"\u00e9t\u00e9"_qs, {Value(u"^\\w+$"_qs)}, u"Wrong format"_qs},
    {"pattern", u"snake_case_1"_qs, {Value(u"^\\w+$"_qs)}, std::nullopt},
    {"pattern", u"😀"_qs, {Value(u"^.$"_qs)}, std::nullopt},
    {"phone", u"+7 (912) 345-67-89"_qs, {}, std::nullopt},
    {"phone", u"123-456"_qs, {}, u"Enter a valid phone number"_qs},
    {"phone", u"555-CALL-NOW"_qs, {}, u"Enter a valid phone number"_qs},
    {"url", u"HTTPS://EXAMPLE.COM/Path?q=1"_qs, {}, std::nullopt},
    {"url", u"http://a.b"_qs, {}, std::nullopt},
    {"url", u"javascript:alert(1)"_qs, {}, u"Enter a valid link"_qs},
    {"url", u"ftp://example.org"_qs, {}, u"Enter a valid link"_qs},
    {"url", u"https://localhost"_qs, {}, u"Enter a valid link"_qs},
};

// The rule name must be in the catalogue, because the pointer found here is used without a test;
// the first table test asserts this for its row before it calls.
QuorlFieldValidators oneRule(const BrowserCase& row)
{
    QuorlFieldRule rule{findValidator(QString::fromLatin1(row.rule)), row.arguments, {}};
    // Preparing first makes the pattern rows run on the expression compiled ahead.
    prepareFieldRule(rule);
    return {{rule}, {}};
}

TEST(ValidatorCaseTableTest, TheRulesChecksGiveTheTablesMessages)
{
    for (const BrowserCase& row : kBrowserCases) {
        SCOPED_TRACE(std::string(row.rule) + " " + row.value.value_or(u"<none>"_qs).toStdString());
        ASSERT_TRUE(findValidator(QString::fromLatin1(row.rule)));
        // The form is passed for every row, though only the match rows lead to its being read.
        EXPECT_EQ(validateFieldValue(oneRule(row), row.value, [] { return kBrowserForm; }),
                  row.message);
    }
}

// A rule as a page's form runtime writes it: the rule's browser test behind the blank-value
// prefix of rules that let blanks pass, giving null or the message.
QString browserRuleFunction(const QuorlValidator& validator)
{
    // In script, v == null is true for undefined as well as null, so a field without a value
    // counts as blank before String(v) could turn it into the text "null".
    const QString blankPrefix = validator.blankPasses
                                    ? u"(v == null || String(v).trim() === '') ? null : "_qs
                                    : QString();
    return u"(v, a, f) => "_qs + blankPrefix + u"("_qs + validator.webTest + u") ? null : (a["_qs +
           QString::number(validator.messageIndex) + u"] ?? "_qs +
           *encodeJson(Value(validator.defaultMessage)) + u")"_qs;
}

Value textOrNull(const std::optional<QString>& text)
{
    return text ? Value(*text) : Value();
}

// Runs every row's rule in Node; one result per row: the message, null, or the name of the error
// the browser test threw.
Result<ValueList> runInNode(const QString& node)
{
    // All the rules go into one object keyed by rule name, so a single Node process can judge the
    // whole table.
    QString script = u"const rules = {\n"_qs;
    for (const QuorlValidator& validator : quorlValidators())
        script += u"  "_qs + validator.name + u": "_qs + browserRuleFunction(validator) + u",\n"_qs;
    script += u"};\nconst f = {password: 'secret1'};\nconst rows = "_qs;
    // The rows travel as JSON, which can stand in the script as a literal; none becomes null
    // there.
    Value rows = Value::list();
    for (const BrowserCase& row : kBrowserCases) {
        Value entry = Value::map();
        entry.toMap()->insert(Value(u"rule"_qs), Value(QString::fromLatin1(row.rule)));
        entry.toMap()->insert(Value(u"value"_qs), textOrNull(row.value));
        entry.toMap()->insert(Value(u"args"_qs), Value::list(row.arguments));
        rows.toList()->push_back(entry);
    }
    script += *encodeJson(rows);
    // A throw is caught for each row and turned into an object. That equals neither a text nor
    // null, so the row fails in the comparison while the others still get their results.
    script += u";\nconst out = rows.map(r => { try { return rules[r.rule](r.value, r.args, f); }"
              " catch (e) { return {threw: e.name}; } });\n"
              "process.stdout.write(JSON.stringify(out));\n"_qs;

    QProcess process;
    // The argument "-" makes Node read the script from standard input, which keeps the long script
    // off the command line.
    process.start(node, {u"-"_qs});
    process.write(script.toUtf8());
    // Node starts running only at the end of its input; without closing the channel it would wait
    // for more until the time limit.
    process.closeWriteChannel();
    // The wait is 30 seconds. A time-out, a crash and a non-zero exit code all become one error
    // that carries what Node wrote to its error output.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return fail(u"test.node"_qs, QString::fromUtf8(process.readAllStandardError()));
    Result<Value> answer = decodeJsonUtf8(process.readAllStandardOutput());
    if (!answer)
        return tl::unexpected(answer.error());
    // The script prints the result of rows.map, so the decoded answer is a list.
    return *answer->toList();
}

TEST(ValidatorCaseTableTest, TheBrowserTestsGiveTheSameMessagesInNode)
{
    const QString node = QStandardPaths::findExecutable(u"node"_qs);
    ASSERT_FALSE(node.isEmpty()) << "node is installed by scripts/install-deps.sh";
    const Result<ValueList> results = runInNode(node);
    ASSERT_TRUE(results) << results.error().message.toStdString();
    // Results are matched to rows by index, so the lengths have to agree before the loop reads
    // either.
    ASSERT_EQ(results->size(), std::size(kBrowserCases));
    for (std::size_t i = 0; i < results->size(); ++i) {
        const BrowserCase& row = kBrowserCases[i];
        SCOPED_TRACE(std::string(row.rule) + " " + row.value.value_or(u"<none>"_qs).toStdString());
        EXPECT_EQ((*results)[i], textOrNull(row.message));
    }
}

TEST(ValidatorCaseTableTest, AnInvalidPatternIsReportedAppSideAndThrowsInTheBrowser)
{
    // The row's own message stays none and is not read; the expected text is written out below.
    const BrowserCase row{"pattern", u"a"_qs, {Value(u"([a"_qs), Value(u"Mine"_qs)}, {}};
    EXPECT_EQ(validateFieldValue(oneRule(row), row.value, {}), u"Invalid pattern: ([a"_qs)
        << "an author's own message does not hide a broken pattern";

    const QString node = QStandardPaths::findExecutable(u"node"_qs);
    ASSERT_FALSE(node.isEmpty());
    QProcess process;
    // The constants v, a and f take the place of the parameters that the generated function would
    // have, so the bare test can be evaluated by itself.
    const QString script = u"const v = 'a', a = ['([a'], f = {}; try { ("_qs +
                           findValidator(u"pattern")->webTest +
                           u"); process.stdout.write('passed'); }"
                           " catch (e) { process.stdout.write(e.name); }"_qs;
    process.start(node, {u"-e"_qs, script});
    ASSERT_TRUE(process.waitForFinished(30000));
    // JavaScript throws a SyntaxError when a regular expression is built from "([a"; the output
    // "passed" would mean that the broken pattern went unnoticed.
    EXPECT_EQ(process.readAllStandardOutput(), "SyntaxError");
}

TEST(ValidatorCaseTableTest, APatternRunsOnlyOnValuesUpToTheCap)
{
    // A catastrophically backtracking expression on a value past the cap fails at once.
    const BrowserCase row{"pattern", QString(), {Value(u"^(a+)+$"_qs)}, {}};
    const QuorlFieldValidators rules = oneRule(row);
    // Exactly 4096 units, the longest value still run: the expression matches a plain run of "a"
    // without backtracking.
    const QString atCap(kPatternInputMaxLength, u'a');
    EXPECT_EQ(validateFieldValue(rules, atCap, {}), std::nullopt);
    // This value has 4096 + 1 + 4096 = 8193 units. The "!" in the middle rules out a match, and
    // the nested repeats would then try a huge number of ways to split the first run, so the
    // length has to be tested before the expression runs.
    const std::optional<QString> pastCap =
        validateFieldValue(rules, atCap + u"!"_qs + atCap, {});
    ASSERT_TRUE(pastCap);
    // Only the start of the message is fixed here, which leaves the rest of its wording free.
    EXPECT_TRUE(pastCap->startsWith(u"Value is too long to check against the pattern"_qs))
        << pastCap->toStdString();
}

} // namespace
} // namespace quorl
