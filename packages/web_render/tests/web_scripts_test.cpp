/*
 * Checks the JavaScript text that the web renderer supplies to pages and the functions that trim
 * that text. Syntax is tested by nodeCheckProblem, which hands a script to a separate Node.js
 * process through a temporary file; the code runtime is also executed, against a check script from
 * the test data. The trimming functions are compared with exact expected text, and some of their
 * results go through the same syntax check, so that a cut through the middle of a function fails
 * here. The tests that use Node.js need its executable on the search path.
 */
#include "web_render/site_settings.h"
#include "web_render/web_ambient.h"
#include "web_render/web_scripts.h"

#include "base/json.h"
#include "fs/files.h"

#include "web_test_support.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// Whether Node.js accepts the script's syntax; the failure message otherwise.
std::optional<QString> nodeCheckProblem(const QString& name, const QString& script)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    if (!writeTextFileAtomically(path, script))
        return u"cannot write "_qs + path;
    QProcess node;
    // With --check Node.js parses the file and does not run it, so a script that needs a browser's
    // document can still be checked.
    node.start(QStandardPaths::findExecutable(u"node"_qs), {u"--check"_qs, path});
    // A process that never started also fails this wait, so a missing executable, a run over 30
    // seconds and a crash share one message. The exit code below has a meaning only after a normal
    // exit.
    if (!node.waitForFinished(30000) || node.exitStatus() != QProcess::NormalExit)
        return u"node did not finish"_qs;
    if (node.exitCode() != 0)
        return QString::fromUtf8(node.readAllStandardError());
    return std::nullopt;
}

class WebScriptsTest : public WebTest {};

TEST_F(WebScriptsTest, EveryPageScriptIsValidJavaScript)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(u"node"_qs).isEmpty())
        << "Node.js is needed to check the page scripts (scripts/install-deps.sh installs it)";
    std::vector<std::pair<QString, QString>> scripts;
    for (const EmbeddedWebScript& script : embeddedWebScripts()) {
        // The analytics runtime is the body of a function; it is checked whole below. Stylesheets
        // are embedded beside the scripts.
        if (script.fileName != u"analytics_runtime.js" && script.fileName.endsWith(u".js"))
            scripts.emplace_back(script.fileName, script.text);
    }
    // Both services get an id, so the runtime is generated from filled settings.
    const auto analytics = SiteAnalytics::fromJson(
        decodeJson(u"{\"yandexMetrika\": {\"id\": 5}, \"googleAnalytics\": {\"id\": \"G-X1\"}}"_qs)
            .value(),
        [](const QString&) {});
    scripts.emplace_back(u"analytics.js"_qs, analyticsRuntimeJs(analytics->toJs()));
    // The current locale differs from the default one, so the runtime is built with two distinct
    // values.
    QuorlWebAmbientInputs inputs;
    inputs.locales = {u"en"_qs, u"ru"_qs};
    inputs.locale = u"ru"_qs;
    inputs.defaultLocale = u"en"_qs;
    inputs.localePrefixed = true;
    scripts.emplace_back(u"locale.js"_qs, QuorlWebAmbient::build(inputs).value()->localeRuntime());
    // Two scripts are added by hand above, so a count of three proves that the embedded list gave
    // at least one. An empty list would otherwise pass the loop unnoticed.
    ASSERT_GE(scripts.size(), 3u);
    for (const auto& [name, text] : scripts) {
        // The expectation below does not stop the test, so one run reports all the scripts that
        // fail to parse.
        const std::optional<QString> problem = nodeCheckProblem(name, text);
        EXPECT_FALSE(problem.has_value())
            << name.toStdString() << ": " << problem.value_or(QString()).toStdString();
    }
}

TEST_F(WebScriptsTest, CodeRuntimeBehavesInAStandInBrowser)
{
    const QString node = QStandardPaths::findExecutable(u"node"_qs);
    ASSERT_FALSE(node.isEmpty()) << "Node.js is needed (scripts/install-deps.sh installs it)";
    QTemporaryDir folder;
    const QString runtime = folder.filePath(u"code_runtime.js"_qs);
    // The lean form is what gets run, so a comment line dropped wrongly shows up as changed
    // behaviour too.
    ASSERT_TRUE(writeTextFileAtomically(runtime, leanScript(webScript(u"code_runtime.js"_qs))));
    QProcess check;
    // The check script receives the runtime's path as its argument and reports through its exit
    // code; its output is shown on failure.
    check.start(node, {QStringLiteral(WEB_RENDER_TEST_DATA "/code_runtime_check.js"), runtime});
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString()
                                   << check.readAllStandardError().toStdString();
}

TEST(WebScriptTextTest, LeanScriptDropsCommentLines)
{
    // A line that holds only a comment goes together with its line break, even when indented. A
    // comment after code stays.
    EXPECT_EQ(leanScript(u"// a\nvar x = 1; // kept\n   // b\ny();"_qs),
              u"var x = 1; // kept\ny();"_qs);
    EXPECT_FALSE(webScript(u"locale_runtime.js"_qs).isEmpty());
    // An unknown name gives an empty text, not a failure.
    EXPECT_TRUE(webScript(u"missing.js"_qs).isEmpty());
}

// A runtime object of four members: `b` calls `c` through the inner prefix, the start-up line
// after the object calls `d`; `a` carries a comment line that travels with it.
const QString kRuntimeObject = u"var R$x = (function () {\n"
                               "  var helper = 1;\n"
                               "  var api = {\n"
                               "    // a's comment\n"
                               "    a: function () { return 1; },\n"
                               "    b: function () {\n"
                               "      return api.c();\n"
                               "    },\n"
                               "    c: helper,\n"
                               "    d: function () { return 4; },\n"
                               "  };\n"
                               "  document.addEventListener('x', function () { api.d(); });\n"
                               "  return api;\n"
                               "})();"_qs;

TEST(WebScriptTextTest, ARuntimeObjectKeepsTheMembersThePageAndItsKeptMembersCall)
{
    // `named` is what the page asks for, `kept` the members that must survive.
    struct Case {
        QSet<QString> named;
        QStringList kept;
    };
    // `d` is kept in each case because the start-up line calls it. Asking for `b` brings in `c`,
    // which the body of `b` calls, and a name that is not a member changes nothing.
    const std::vector<Case> cases = {
        {{}, {u"d"_qs}},
        {{u"a"_qs}, {u"a"_qs, u"d"_qs}},
        {{u"b"_qs}, {u"b"_qs, u"c"_qs, u"d"_qs}},
        {{u"b"_qs, u"unknown"_qs}, {u"b"_qs, u"c"_qs, u"d"_qs}},
        {{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs}, {u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs}},
    };
    for (const Case& c : cases) {
        const QString trimmed =
            withMembersNamed(kRuntimeObject, u"  var api = {", u"api.", c.named);
        for (const QString& name : {u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs}) {
            // A member is recognised by a line break, four blanks, its name and a colon, so a call
            // such as `api.c()` is not mistaken for the member `c`.
            EXPECT_EQ(trimmed.contains(u"\n    "_qs + name + u':'), c.kept.contains(name))
                << name.toStdString() << " in\n"
                << trimmed.toStdString();
        }
        EXPECT_EQ(trimmed.contains(u"a's comment"_qs), c.kept.contains(u"a"_qs));
        EXPECT_TRUE(trimmed.startsWith(u"var R$x = (function () {\n  var helper = 1;"_qs));
        EXPECT_TRUE(trimmed.endsWith(u"  return api;\n})();"_qs));
        // Members are cut out of an object literal, so what remains must still parse, whichever
        // members went.
        EXPECT_EQ(nodeCheckProblem(u"object.js"_qs, trimmed), std::nullopt)
            << trimmed.toStdString();
    }
    // Without the object line the text stays as it is.
    EXPECT_EQ(withMembersNamed(kRuntimeObject, u"  var other = {", u"api.", {}), kRuntimeObject);
}

TEST(WebScriptTextTest, AShippedScriptLosesTheBlanksThatStartItsLines)
{
    // Tabs count as indentation like blanks, the blanks inside the quoted text stay, and a last
    // line of blanks alone becomes empty.
    EXPECT_EQ(withoutIndentation(u"f({\n  a: 1,\n\t  b: ' x  '\n});\n  "_qs),
              u"f({\na: 1,\nb: ' x  '\n});\n"_qs);
    // A template literal's lines are its text: such a script stays as it is.
    const QString literal = u"var t = `a\n  b`;\n  f(t);"_qs;
    EXPECT_EQ(withoutIndentation(literal), literal);
}

TEST(WebScriptTextTest, ABlockIsLeftOutUpToTheLineThatClosesItAtItsIndent)
{
    // The inner block closes at four blanks, so the cut must pass that brace and end at the one
    // with two blanks, the indent of `if (a)`.
    const QString text =
        u"function f(a) {\n  if (a) {\n    if (b) {\n    }\n    g();\n  }\n  h();\n}"_qs;
    EXPECT_EQ(withoutBlock(text, u"  if (a) {"), u"function f(a) {\n  h();\n}"_qs);
    // An opening line that does not occur leaves the text unchanged.
    EXPECT_EQ(withoutBlock(text, u"  if (z) {"), text);
    // The shipped toast without its icon part is still a whole function.
    const QString toast = withoutBlock(webScript(u"toast.js"_qs), u"  if (_i) {");
    EXPECT_FALSE(toast.contains(u"data-icon"_qs));
    EXPECT_EQ(nodeCheckProblem(u"toast.js"_qs, toast), std::nullopt);
}

TEST(WebScriptTextTest, NamesCalledThroughAPrefixAreFoundOnlyAsWholeCalls)
{
    // `show` is found before a parenthesis and `showDialog` at the end of the text. `xR$nav.` and
    // `a.R$nav.` do not count, as the prefix there continues a longer name or a member access, and
    // `R$nav.;` has no name to give.
    EXPECT_EQ(
        namesCalledAs(u"R$nav.show(1); xR$nav.close(); a.R$nav.back(); R$nav.; R$nav.showDialog",
                      u"R$nav."),
        (QSet<QString>{u"show"_qs, u"showDialog"_qs}));
}

} // namespace
} // namespace quorl::testing
