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
    node.start(QStandardPaths::findExecutable(u"node"_qs), {u"--check"_qs, path});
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
    const auto analytics = SiteAnalytics::fromJson(
        decodeJson(u"{\"yandexMetrika\": {\"id\": 5}, \"googleAnalytics\": {\"id\": \"G-X1\"}}"_qs)
            .value(),
        [](const QString&) {});
    scripts.emplace_back(u"analytics.js"_qs, analyticsRuntimeJs(analytics->toJs()));
    QuorlWebAmbientInputs inputs;
    inputs.locales = {u"en"_qs, u"ru"_qs};
    inputs.locale = u"ru"_qs;
    inputs.defaultLocale = u"en"_qs;
    inputs.localePrefixed = true;
    scripts.emplace_back(u"locale.js"_qs, QuorlWebAmbient::build(inputs).value()->localeRuntime());
    ASSERT_GE(scripts.size(), 3u);
    for (const auto& [name, text] : scripts) {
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
    ASSERT_TRUE(writeTextFileAtomically(runtime, leanScript(webScript(u"code_runtime.js"_qs))));
    QProcess check;
    check.start(node, {QStringLiteral(WEB_RENDER_TEST_DATA "/code_runtime_check.js"), runtime});
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString()
                                   << check.readAllStandardError().toStdString();
}

TEST(WebScriptTextTest, LeanScriptDropsCommentLines)
{
    EXPECT_EQ(leanScript(u"// a\nvar x = 1; // kept\n   // b\ny();"_qs),
              u"var x = 1; // kept\ny();"_qs);
    EXPECT_FALSE(webScript(u"locale_runtime.js"_qs).isEmpty());
    EXPECT_TRUE(webScript(u"missing.js"_qs).isEmpty());
}

} // namespace
} // namespace quorl::testing
