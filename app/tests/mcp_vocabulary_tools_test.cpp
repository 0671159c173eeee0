// The vocabulary and documentation tools as an agent meets them: the official MCP SDK client
// against "quorl mcp serve" on a small project with a docs folder.

#include "mcp_sdk_calls.h"
#include "mcp_serve_project.h"

#include "async/event_waits.h"
#include "engine/engine_context.h"
#include "mcp_tools/knowledge_tools.h"
#include "mcp_tools/tool_catalogue.h"
#include "mcp_tools/tool_registry.h"

#include "base/json.h"
#include "base/value_map.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace quorl {
namespace {

// Checks what an SDK client is told about a served project's building blocks: tool names, view
// schemas, theme tokens and strings, the analysis, formatting and unpacking of markup, and tickets
// for knowledge questions. SetUp writes the project through the base fixture; the test sends one
// batch of calls to a server process and stops it. The answers are then compared with fixed texts,
// with the tool names compiled into the test or, for the analysis, with an in-process call.
class McpVocabularyToolsTest : public testing::McpServeProjectTest {
protected:
    void SetUp() override
    {
        put(u"project.json"_qs, R"({"title": "Cafe", "brandKit": {"uid": "kit-1"}})");
        // The macro Dish is defined once and used twice, which the analysis has to report as ×2.
        put(u"pages/home.quorl"_qs, "@Dish\n  Text \"dish\"\n"
                                    "Column\n  @count: 0\n  Text $strings.title\n"
                                    "  $Dish\n  $Dish\n");
        put(u"data/strings/en.arb"_qs, "{\n  \"title\": \"Welcome\",\n  \"cta\": \"Book\"\n}\n");
        put(u"data/strings/ru.arb"_qs, "{\n  \"title\": \"Привет\"\n}\n");
        // Both layers set primary and only the kit sets accent, so the token list must give
        // #112233 from the project and #00AA00 from the kit.
        put(u"data/theme/brandkit/light.json"_qs,
            "{\"colors\": {\"primary\": \"#FF5500\", \"accent\": \"#00AA00\"}}");
        put(u"data/theme/light.json"_qs, "{\"colors\": {\"primary\": \"#112233\"}}");
        put(u"docs/guide.md"_qs, "# Guide\n\nCards hold a title.\n");
    }

    // Runs one tool in this process, serving microtasks and events until it answers or ten seconds
    // pass. An answer that is missing or not a map comes back as a fixed marker text, which the
    // comparison then shows as a difference.
    QString callInProcess(ToolRegistry& registry, EngineContext& engine, const QString& tool,
                          const Value& args)
    {
        std::optional<Value> result;
        auto done = registry.call(tool, args).then([&](std::optional<Value> answer) {
            result = answer.value_or(Value());
        });
        QDeadlineTimer deadline(10'000);
        while (!result && !deadline.hasExpired()) {
            engine.microtasks().drain();
            processEventsOrWait(5);
        }
        if (!result || !result->isMap())
            return u"<no answer>"_qs;
        return result->toMap()
            ->value(Value(u"content"))
            .toList()
            ->front()
            .toMap()
            ->value(Value(u"text"))
            .toString();
    }
};

TEST_F(McpVocabularyToolsTest, TheSdkClientGetsTheVocabularyTokensAndShapesOfTheProject)
{
    ASSERT_TRUE(
        QFileInfo::exists(QStringLiteral(MCPCHECK_DIR "/node_modules/@modelcontextprotocol/sdk")));
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess server;
    ASSERT_TRUE(testing::startMcpServe(server, environment(), root));

    // Answers are read by position, so the order is fixed. The first entry yields a list of names
    // rather than a text. In this raw string \n stays two characters, which JSON decoding turns
    // into a line break.
    const QByteArray calls = R"([
        ["#list", {}],
        ["quorl_schema", {"name": "Column"}],
        ["quorl_schema", {"query": "scroll"}],
        ["quorl_tokens", {}],
        ["quorl_analyze", {"path": "pages/home.quorl"}],
        ["quorl_format", {"content": "Column\n    Text a\n"}],
        ["quorl_decompress", {"content": "#packed T:Text p:padding C:Column\n^0C spacing:4^1T p:8 'a b'"}],
        ["quorl_knowledge_begin", {"question": "What holds a card?"}],
        ["quorl_knowledge_begin", {"question": "Again?"}]
    ])";
    const Value served = testing::callMcpThroughSdk(environment(), root, calls);
    ::kill(static_cast<pid_t>(server.processId()), SIGTERM);
    ASSERT_TRUE(server.waitForFinished(15'000));
    ASSERT_TRUE(served.isList());
    // Guards the fixed positions 0 to 8 used below.
    ASSERT_EQ(served.toList()->size(), 9u);
    const auto field = [&](std::size_t i, const char16_t* key) {
        return served.toList()->at(i).toMap()->value(Value(QString::fromUtf16(key)));
    };
    const auto textOf = [&](std::size_t i) { return field(i, u"text").toString(); };

    QStringList names;
    for (const Value& name : *field(0, u"names").toList())
        names.append(name.toString());
    // Order counts: the catalogue's names come first, then those of the knowledge tools.
    QStringList expected = toolCatalogueNames();
    for (const Value& definition : KnowledgeToolRegistry({}).definitions())
        expected.append(definition.toMap()->value(Value(u"name"_qs)).toString());
    // Pins the total as well, since a tool dropped from the catalogue could vanish from both lists
    // and leave them equal.
    EXPECT_EQ(names.size(), 92);
    EXPECT_EQ(names, expected);

    EXPECT_TRUE(textOf(1).startsWith(u"## `Column` — multiWidget\n\nLays its children out "
                                     u"vertically.\n\n**Params**\n"))
        << textOf(1).toStdString();
    EXPECT_TRUE(textOf(2).startsWith(u"## Search `scroll` — ")) << textOf(2).toStdString();
    const QString tokens = textOf(3);
    // The project's layer wins over the kit's; what neither sets is the editor's default.
    EXPECT_EQ(tokens, u"## Theme tokens (mode: light; modes: light, dark)\n"
                      u"- `primary` `#112233` — project\n"
                      u"- `accent` `#00AA00` — kit\n"
                      u"- `sizeClass` `expanded` — base\n\n"
                      u"_source: `project` overrides win (edit `data/theme/<mode>.json`); `kit` = "
                      u"the baseline an applied kit contributed (override it in the project — "
                      u"never hand-edit `data/theme/brandkit/*`); `base` = editor default._\n\n"
                      u"## Strings (locale: en)\n- `title`\n- `cta`"_qs);

    EngineContext engine;
    EngineContext::Scope scope(engine);
    ToolRegistry registry(root);
    const QString analysis =
        callInProcess(registry, engine, u"quorl_analyze"_qs,
                      decodeJson(u"{\"path\": \"pages/home.quorl\"}"_qs).value_or(Value()));
    EXPECT_EQ(textOf(4), analysis);
    EXPECT_TRUE(analysis.contains(u"**Macros**\n- `Dish` ×2")) << analysis.toStdString();
    // The four-space indent becomes two. The content's own final line break is kept, hence the
    // empty line before the closing fence.
    EXPECT_EQ(textOf(5), u"```quorl\nColumn\n  Text a\n\n```"_qs);
    // The header line maps short names to full ones and the digit after ^ gives the depth: ^1T p:8
    // 'a b' becomes an indented Text padding:8 "a b", while spacing, which has no short name,
    // stays as written.
    EXPECT_EQ(textOf(6), u"```quorl\nColumn spacing:4\n  Text padding:8 \"a b\"\n```"_qs);
    // Each question gets a ticket of its own.
    EXPECT_EQ(textOf(7), u"q1"_qs);
    EXPECT_EQ(textOf(8), u"q2"_qs);
}

} // namespace
} // namespace quorl
