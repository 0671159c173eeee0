/*
 * Checks that what the build computes in C++ equals what the page's JavaScript computes from the
 * same input. Each test walks a table, writes every input beside its C++ answer into a JavaScript
 * `cases` array, and joins that to a runtime script from webScript and a comparing loop. Node runs
 * the joined text; the loop prints the mismatches and exits with 1 if it found one, so the exit
 * code is the verdict and the output is the failure message. Colour texts run once, while the
 * markup calls run in two time zones.
 */
#include "base/json.h"
#include "fs/files.h"
#include "web_render/css_value_parser.h"
#include "web_render/element_read.h"
#include "web_render/web_scripts.h"

#include "web_test_support.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// Markup calls whose script twin is the same call on R$: the markup folds each at build time,
// the runtime table computes it in Node, and the two answers must be equal.
const char16_t* const kTwinCalls[] = {
    u"round(2.4)",
    u"floor(-2.5)",
    u"ceil('x')",
    u"round('2.5')",
    u"round(-2.5)",
    u"abs(null)",
    u"abs(-3)",
    u"sqrt(16)",
    u"sqrt(-1)",
    u"pow(2, 10)",
    u"pow(10, 400)",
    u"clamp(5, 0, 3)",
    u"max(1, [5, [7]], 'x')",
    u"min([3, 2])",
    u"sum([1, 2, 'a'])",
    u"avg([1, 2])",
    u"avg([])",
    u"count([1, 2, 3])",
    u"first([])",
    u"last([1, 2])",
    u"accumulate([1, 2, 3])",
    u"range(3)",
    u"range(5, 1, -2)",
    u"range(0, 200001)",
    u"pick(1, 'a', 'b')",
    u"pick(' 2 ', 'a', 'b', 'c')",
    u"pick(-1, 'a')",
    u"lerp(0, 10, 0.25)",
    u"toFixed(2.345, 2)",
    u"separators(-1234567.891, 2)",
    u"compact(1500)",
    u"compact(999.5, 1)",
    u"compact(2000000)",
    u"resample([0, 10], 3)",
    u"rand(7)",
    u"rand(4294967297)",
    u"lowerCase('ÀБВ')",
    u"upperCase('straße')",
    u"slugify('Привет, мир!')",
    u"slugify('Hello World', 6)",
    u"isEmpty('')",
    u"length('a😀')",
    u"contains('hello', 'ell')",
    u"contains([1, 2], 3)",
    u"startsWith('hello', 'he')",
    u"trim('  a b ')",
    u"replace('ab', '', '-')",
    u"split('a,b', ',')",
    u"substring('hello', 1, 3)",
    u"substring('hello', -5)",
    u"padLeft('4', 3, 'ab')",
    u"padRight('x', 3)",
    u"chars('a😀b')",
    u"words('  one two  three ')",
    u"indexOf([1, 2, 3], 2)",
    u"indexOf('hello', 'l')",
    u"join(['a', 1, true], ', ')",
    u"unique([1, 1, 2])",
    u"take([1, 2, 3], -2)",
    u"add([1], 2)",
    u"remove([1, 2, 1], 1)",
    u"toggle([1, 2], 2)",
    u"jsonEncode([1, 'a', null])",
    u"jsonDecode('[1, 2]')",
    u"num('0x1F')",
    u"int('-2.7')",
    u"bool('TRUE')",
    u"string(2.5)",
    u"dateKey('2024-03-05')",
    u"formatDate('2024-03-05', 'dd.MM.yyyy')",
    u"weekday('2024-03-04')",
    u"daysBetween('2024-03-01', '2024-04-01')",
    u"dateKey(startOfWeek('2024-03-07'))",
    u"dateKey(addDays('2024-02-28', 2))",
};

class RuntimeTwinsTest : public WebTest {};

// Runs a Node script and expects it to exit with 0; its output is the failure message.
void expectNodePasses(const QString& script)
{
    // Declared before the process, so it is destroyed after it and the script file exists for as
    // long as Node may read it.
    QTemporaryDir folder;
    const QString path = folder.filePath(u"twins.js"_qs);
    // An ASSERT needs a function that returns void and leaves only this helper, so Node is not
    // started on a script that was not written.
    ASSERT_TRUE(writeTextFileAtomically(path, script));
    QProcess node;
    node.start(QStandardPaths::findExecutable(u"node"_qs), {path});
    // False on a timeout of 30 seconds and also when Node did not start, so the exit code below is
    // read only from a run that ended.
    ASSERT_TRUE(node.waitForFinished(30000));
    EXPECT_EQ(node.exitCode(), 0) << node.readAllStandardOutput().toStdString()
                                  << node.readAllStandardError().toStdString();
}

// Colour texts as pages hold them, in the markup's #AARRGGBB order and the other forms a page
// script hands to a style. The page script's R$col must give the CSS the build writes for each;
// a text the build refuses gives no colour ("").
const char16_t* const kColourTexts[] = {
    u"#FF2196F3",
    u"#802196F3",
    u"#002196F3",
    u"#ff000000",
    u"#Ff2196f3",
    u"#2196F3",
    u"#fff",
    u"#0f08",
    u"#12345",
    u"#GG2196F3",
    u"#",
    u"0xFF2196F3",
    u"0x802196f3",
    u"0x1F",
    u"0x",
    u"0xZZ",
    u"red",
    u"transparent",
    u"rgba(33, 150, 243, 0.5)",
    u"red;background:url(x)",
    u"}body{color:red",
};

TEST_F(RuntimeTwinsTest, ThePageScriptReadsColourTextsAsTheBuildDoes)
{
    // findExecutable gives an empty string when Node is not on the path; the test then fails
    // instead of passing without a comparison.
    ASSERT_FALSE(QStandardPaths::findExecutable(u"node"_qs).isEmpty());
    QString cases = u"const cases = [\n"_qs;
    for (const char16_t* text : kColourTexts) {
        const QString colour = QString::fromUtf16(text);
        const std::optional<QString> css = CssValueParser::color(Value(colour));
        // A JSON string is also a JavaScript literal, so encodeJson does the quoting and a text
        // such as `}body{color:red` cannot break the array.
        cases += u"  ["_qs + encodeJson(Value(colour)).value() + u", "_qs +
                 encodeJson(Value(css.value_or(QString()))).value() + u"],\n"_qs;
    }
    cases += u"];\n"_qs;
    // The comparison is `!==` on strings: the same colour spelled differently counts as a
    // mismatch. The loop goes on after one, so a single run lists them all.
    expectNodePasses(webScript(u"color_runtime.js"_qs) + u'\n' + cases + uR"(let failed = 0;
for (const [text, build] of cases) {
  const script = R$col(text);
  if (script !== build) { failed++; console.log(text + ': script ' + script + ', build ' + build); }
}
process.exit(failed ? 1 : 0);
)"_qs);
}

TEST_F(RuntimeTwinsTest, TheRuntimeTableAnswersAsTheMarkupDoes)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(u"node"_qs).isEmpty());
    QString cases = u"const cases = [\n"_qs;
    for (const char16_t* call : kTwinCalls) {
        const QString text = QString::fromUtf16(call);
        // The call stands in braces as a parameter of a Box, for example `Box value:{round(2.4)}`,
        // so the parser itself works out the answer that rawAt reads below.
        parse(u"Box value:{"_qs + text + u'}');
        const std::optional<Value> raw = ElementRead::rawAt(*top(), Value(u"value"_qs));
        ASSERT_TRUE(raw) << text.toStdString();
        const Result<QString> json = encodeJson(ElementRead::plainValue(*raw));
        ASSERT_TRUE(json) << text.toStdString();
        // The answer is encoded twice: once to JSON, then as a string holding that JSON. A list
        // `[1,2]` is written as `"[1,2]"`, and the script gets the list back with JSON.parse.
        cases += u"  ["_qs + encodeJson(Value(text)).value() + u", "_qs +
                 encodeJson(Value(*json)).value() + u"],\n"_qs;
    }
    cases += u"];\n"_qs;
    // The members of R$ become parameters of a new function, so `round(2.4)` runs as written;
    // names starting with `_` are left out. JSON.stringify turns NaN and Infinity into null and
    // gives undefined for undefined, which the check also reads as null. Parsing and writing both
    // sides again removes differences of number format. The 1e-12 tolerance covers only answers
    // that are a single number; numbers inside a list must match exactly.
    const QString check = webScript(u"runtime_table.js"_qs) + u'\n' + cases + uR"(let failed = 0;
for (const [call, markup] of cases) {
  const names = Object.keys(R$).filter((n) => n[0] !== '_');
  const run = new Function(...names, 'return ' + call);
  const script = JSON.stringify(run(...names.map((n) => R$[n])));
  const a = JSON.parse(script === undefined ? 'null' : script);
  const b = JSON.parse(markup);
  const same = JSON.stringify(a) === JSON.stringify(b) ||
    (typeof a === 'number' && typeof b === 'number' && Math.abs(a - b) < 1e-12);
  if (!same) { failed++; console.log(call + ': script ' + script + ', markup ' + markup); }
}
process.exit(failed ? 1 : 0);
)"_qs;
    QTemporaryDir folder;
    const QString path = folder.filePath(u"twins.js"_qs);
    ASSERT_TRUE(writeTextFileAtomically(path, check));
    // Date helpers can depend on the zone. JavaScript reads '2024-03-05' as midnight UTC, which in
    // Los Angeles is 16:00 on 4 March. Summer time starts there on 10 March, so 1 March to 1 April
    // lasts 743 hours, not 744, and dividing by 24 gives less than 31 days.
    for (const char* zone : {"UTC", "America/Los_Angeles"}) {
        QProcess node;
        // setProcessEnvironment replaces the whole environment, so TZ is added to a copy of the
        // current one.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"TZ"_qs, QString::fromLatin1(zone));
        node.setProcessEnvironment(environment);
        node.start(QStandardPaths::findExecutable(u"node"_qs), {path});
        ASSERT_TRUE(node.waitForFinished(30000));
        EXPECT_EQ(node.exitCode(), 0) << zone << "\n"
                                      << node.readAllStandardOutput().toStdString()
                                      << node.readAllStandardError().toStdString();
    }
}

} // namespace
} // namespace quorl::testing
