// The tools that explain and transform markup without touching the project's files: the design
// tokens the editor holds, re-indenting and unpacking a source, and the structure of a screen.

#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "mcp_test_support.h"
#include "mcp_tools/analyze_tool.h"
#include "mcp_tools/tokens_tool.h"
#include "mcp_tools/tool_registry.h"
#include "mcp_tools/tool_set.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::awaitTask;
using testing::json;
using testing::resultIsError;
using testing::resultText;

class LanguageToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(project.isValid());
        root = QDir(project.path()).canonicalPath();
        registry.setWorkspace(root);
    }

    void write(const QString& relative, const QByteArray& text)
    {
        const QString path = root + u'/' + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    Value run(const QString& tool, const Value& args)
    {
        auto calling = registry.call(tool, args);
        std::optional<Value> result = awaitTask(std::move(calling));
        EXPECT_TRUE(result.has_value()) << tool.toStdString();
        return result.value_or(Value());
    }
    QString text(const char* tool, const char* args)
    {
        return resultText(run(QString::fromUtf8(tool), json(args)));
    }

    // The tokens reply for a handler that answers `answer` (JSON; "null" answers none).
    QString tokensReply(const char* answer)
    {
        const Value given = json(answer);
        registry.handlers().tokens = [given]() -> Task<std::optional<Value>> {
            if (given.isNull())
                co_return std::nullopt;
            co_return given;
        };
        const Value result = run(u"quorl_tokens"_qs, json("{\"ignored\": 1}"));
        EXPECT_FALSE(resultIsError(result));
        return resultText(result);
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("tools")}};
    EngineContext::Scope scope{engine};
    QTemporaryDir project;
    QString root;
    ToolRegistry registry{QTemporaryDir().path()};
};

const QString kNoCatalog =
    u"No design catalog — open a project to expose its $theme tokens and $strings keys."_qs;

TEST_F(LanguageToolsTest, TokensWithoutACatalogSayHowToGetOne)
{
    EXPECT_EQ(resultText(run(u"quorl_tokens"_qs, json("{}"))), kNoCatalog);
    EXPECT_EQ(tokensReply("null"), kNoCatalog);
    EXPECT_EQ(tokensReply(R"({"theme": null, "strings": null})"), kNoCatalog);
    EXPECT_EQ(tokensReply("{}"), kNoCatalog);
}

TEST_F(LanguageToolsTest, TokensRenderTheThemeAndTheStrings)
{
    struct Case {
        const char* answer;
        const char* reply;
    };
    const Case cases[] = {
        // Theme only, with the layers and their footer; a token without a layer has no suffix.
        {R"({"theme": {"mode": "dark", "modes": ["light", "dark"],
                       "tokens": {"primary": "#FF5500", "paper": "#FFFFFF", "gap": "8"},
                       "provenance": {"primary": "project", "paper": "kit"}},
             "strings": null})",
         "## Theme tokens (mode: dark; modes: light, dark)\n"
         "- `primary` `#FF5500` — project\n"
         "- `paper` `#FFFFFF` — kit\n"
         "- `gap` `8`\n\n"
         "_source: `project` overrides win (edit `data/theme/<mode>.json`); `kit` = the baseline "
         "an applied kit contributed (override it in the project — never hand-edit "
         "`data/theme/brandkit/*`); `base` = editor default._"},
        // No mode: the bare heading; an empty layer map: no footer; tokens as a list of names.
        {R"({"theme": {"tokens": ["primary", "accent"], "provenance": {}}})",
         "## Theme tokens\n- `primary`\n- `accent`"},
        // An empty token map: the heading and a line break.
        {R"({"theme": {"mode": "light", "tokens": {}}})", "## Theme tokens (mode: light)\n"},
        // A shape the tool does not know renders as no items.
        {R"({"theme": {"mode": "light", "tokens": "primary"}})", "## Theme tokens (mode: light)\n"},
        // Strings as a list of keys and as a map of key to text, after the theme.
        {R"({"theme": {"mode": "light", "modes": ["light"], "tokens": {"primary": "#000000"}},
             "strings": {"locale": "ru", "locales": ["en", "ru"], "keys": ["title", "cta"]}})",
         "## Theme tokens (mode: light; modes: light)\n- `primary` `#000000`\n\n"
         "## Strings (locale: ru)\n- `title`\n- `cta`"},
        {R"({"strings": {"keys": {"title": "Welcome", "cta": "Book a table"}}})",
         "## Strings\n- `title` — Welcome\n- `cta` — Book a table"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tokensReply(c.answer), QString::fromUtf8(c.reply)) << c.answer;
}

TEST_F(LanguageToolsTest, FormatReindentsToTwoSpacesALevel)
{
    EXPECT_EQ(text("quorl_format",
                   R"({"content": "Column\n    Text \"a  b\"\n    Row\n        Text x\n   \n"})"),
              u"```quorl\nColumn\n  Text \"a  b\"\n  Row\n    Text x\n\n\n```"_qs);
    EXPECT_EQ(text("quorl_format", R"({"content": ""})"), u"```quorl\n\n```"_qs);
    EXPECT_EQ(text("quorl_format", "{}"), u"```quorl\n\n```"_qs);
    // Another JSON type is the tool set's to report.
    EXPECT_THROW((void)run(u"quorl_format"_qs, json(R"({"content": 3})")), ToolError);
}

TEST_F(LanguageToolsTest, DecompressGivesPlainMarkup)
{
    // A plain source comes back in the canonical one-element-a-line form.
    EXPECT_EQ(text("quorl_decompress",
                   R"({"content": "Column\n    Text \"a b\" key:value\n      Text x\n"})"),
              u"```quorl\nColumn\n  Text key:value \"a b\"\n    Text x\n```"_qs);
    EXPECT_EQ(text("quorl_decompress", R"({"content": ""})"), u"```quorl\n\n```"_qs);
    EXPECT_THROW((void)run(u"quorl_decompress"_qs, json(R"({"content": ["x"]})")), ToolError);
}

TEST_F(LanguageToolsTest, AnalyzeReportsHowAScreenIsBuilt)
{
    const QByteArray home = "import \"components/card.quorl\"\n"
                            "import \"components/card.quorl\"\n"
                            "@Card\n"
                            "  Text \"card\"\n"
                            "@Unused\n"
                            "  Text \"never\"\n"
                            "Column\n"
                            "  @count: 0\n"
                            "  $Card\n"
                            "  $Card\n"
                            "  Row\n"
                            "    $Card\n"
                            "    Text $count\n"
                            "  Text \"$Card\"\n";
    write(u"pages/home.quorl"_qs, home);
    const QString reply = text("quorl_analyze", R"({"path": " pages/home.quorl ", "content": ""})");
    // The three uses expand to a Text each: sixteen elements, the deepest at level 3. A macro
    // never used has no count; a use inside a text is no use.
    EXPECT_EQ(reply, u"## Analysis\n\n"
                     u"- Elements: 16\n- Max depth: 3\n\n"
                     u"**Variables**\n- `count` (reactive)\n\n"
                     u"**Macros**\n- `Card` ×3\n- `Unused`\n\n"
                     u"**Imports**\n- `components/card.quorl`\n- `components/card.quorl`\n\n"
                     u"**Outline**\n"
                     u"- `import` (import) — 0:0\n"
                     u"- `import` (import) — 1:0\n"
                     u"- `@Card` (macro) — 2:0\n"
                     u"  - `Text` (element) — 3:2\n"
                     u"- `@Unused` (macro) — 4:0\n"
                     u"  - `Text` (element) — 5:2\n"
                     u"- `Column` (element) — 6:0\n"
                     u"  - `$Card` (element) — 8:2\n"
                     u"  - `$Card` (element) — 9:2\n"
                     u"  - `Row` (element) — 10:2\n"
                     u"    - `$Card` (element) — 11:4\n"
                     u"    - `Text` (element) — 12:4\n"
                     u"  - `Text` (element) — 13:2"_qs)
        << reply.toStdString();
}

TEST_F(LanguageToolsTest, AnalyzeOfAnEmptyDocumentAndItsErrors)
{
    EXPECT_EQ(text("quorl_analyze", R"({"content": "// nothing\n"})"),
              u"## Analysis\n\n- Elements: 0\n- Max depth: 0"_qs);
    const Value missing = run(u"quorl_analyze"_qs, json(R"({"path": "  "})"));
    EXPECT_TRUE(resultIsError(missing));
    EXPECT_EQ(resultText(missing),
              u"**Error:** quorl_analyze: pass `path` (a project .quorl file) or `content`."_qs);
    EXPECT_EQ(text("quorl_analyze", R"({"path": "../outside.quorl"})"),
              u"**Error:** quorl_analyze: file not found: ../outside.quorl"_qs);
}

} // namespace
} // namespace quorl
