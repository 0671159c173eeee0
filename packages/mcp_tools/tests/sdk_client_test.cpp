// The official MCP SDK client against the tool server, on a test host with fake handlers.

#include "engine/engine_context.h"
#include "engine/system_clock.h"
#include "engine_host/bytes_value.h"
#include "http_test_client.h"
#include "mcp_test_support.h"
#include "mcp_tools/composite_tool_set.h"
#include "mcp_tools/embedded_mcp_server.h"
#include "mcp_tools/knowledge_tools.h"
#include "mcp_tools/tool_args.h"
#include "mcp_tools/tool_catalogue.h"
#include "mcp_tools/tool_registry.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::json;
using testing::jsonText;

// Runs a Node script that uses the official MCP SDK against an in-process server, then checks the
// JSON report the script prints. SetUp installs fake handlers on the registry and starts the
// server, so each handler must be set before the client connects. The test passes the port as an
// argument and the token through the environment, waits for the script to exit and compares its
// report field by field. The members build on one another in declaration order, and the server,
// declared last, is destroyed first.
class SdkClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(
            QStringLiteral(MCPCHECK_DIR "/node_modules/@modelcontextprotocol/sdk")))
            << "the MCP SDK is not installed in " MCPCHECK_DIR
               " (scripts/install-deps.sh installs it)";
        ToolHandlers& h = registry->handlers();
        h.browserControl = [](QString, Value) -> Task<std::optional<Value>> {
            Value answer = Value::map();
            // Ten bytes go in here, while the report checked below holds the first eight of them
            // in hex.
            answer.toMap()->insert(Value(u"png"),
                                   bytesValue(QByteArray::fromHex("89504e470d0a1a0a0000")));
            co_return answer;
        };
        // Answers slowly for the first path, so that the two sessions' replies cross.
        h.editorNav = [](QString, Value args) -> Task<std::optional<Value>> {
            if (tool_args::field(args, u"path") == Value(u"first.quorl")) {
                // The 150 ms wait falls on the first path alone, so a reply to the second can
                // overtake it.
                auto waiting = delay(Duration::fromMilliseconds(150));
                co_await std::move(waiting);
            }
            co_return Value::map();
        };
        h.gitControl = [](QString, Value) -> Task<std::optional<Value>> {
            throw ToolError("the repository is locked");
            // Never reached, but the co_return makes this lambda a coroutine, so the error is
            // thrown inside the Task's body and not by a plain function call.
            co_return std::nullopt;
        };
        // Port 0 lets the system pick a free port; the test reads the real one back from
        // server.port().
        const Result<void> started = server.start(composite, 0);
        ASSERT_TRUE(started.has_value()) << started.error().message.toStdString();
    }

    std::shared_ptr<SystemClock> clock = std::make_shared<SystemClock>();
    EngineContext engine{{clock, QStringLiteral("sdk")}};
    EngineContext::Scope scope{engine};
    std::shared_ptr<ToolRegistry> registry = std::make_shared<ToolRegistry>(u"/tmp"_qs);
    // The knowledge tools after the registry, as the editor serves them.
    std::shared_ptr<KnowledgeToolRegistry> knowledge =
        std::make_shared<KnowledgeToolRegistry>(DocCorpusProvider{});
    // The order in this list matters: the test expects the catalogue names first and the knowledge
    // tools after them.
    std::shared_ptr<CompositeToolSet> composite =
        std::make_shared<CompositeToolSet>(std::vector<std::shared_ptr<McpToolSet>>{registry,
                                                                                     knowledge},
                                           std::make_shared<StreamController<ToolCallEvent>>());
    EmbeddedMcpServer server{u"127.0.0.1"_qs, [](const QString&) {}};
};

TEST_F(SdkClientTest, ListsAndCallsToolsAndIsRefusedWithoutTheToken)
{
    QProcess node;
    node.setProgram(QStringLiteral(NODE_PROGRAM));
    node.setArguments({QStringLiteral(SDK_CLIENT_SCRIPT), QString::number(*server.port())});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QUORL_MCP_TOKEN"_qs, QString::fromLatin1(server.token()));
    environment.insert(u"QUORL_MCPCHECK_DIR"_qs, QStringLiteral(MCPCHECK_DIR));
    node.setProcessEnvironment(environment);
    bool finished = false;
    // Connected before start(), so an early exit is not missed. A program that cannot be started
    // emits no finished signal, and the wait then ends at its 60 second limit.
    QObject::connect(&node, &QProcess::finished, [&] { finished = true; });
    node.start();
    ASSERT_TRUE(testing::serveUntil([&] { return finished; }, 60000)) << "node did not end";
    const QByteArray output = node.readAllStandardOutput();
    const Value report = json(output.trimmed().constData());
    // Fatal, because the later checks read a complete report; both output streams are printed to
    // explain a failure.
    ASSERT_EQ(tool_args::field(report, u"ok"), Value(true))
        << output.constData() << node.readAllStandardError().constData();

    EXPECT_EQ(jsonText(tool_args::field(report, u"server")),
              u"{\"name\":\"quorl-editor\",\"version\":\"1.0.0\"}");
    EXPECT_EQ(tool_args::field(report, u"protocolVersion"), Value(u"2025-11-25"));
    EXPECT_EQ(jsonText(tool_args::field(report, u"capabilities")),
              u"{\"tools\":{\"listChanged\":false}}");
    QStringList names;
    for (const Value& name : tool_args::fieldList(report, u"names"))
        names.append(name.toString());
    // The expected list is built from the catalogue and the live definitions, so adding a tool
    // needs no edit here, but a changed order fails.
    QStringList expected = toolCatalogueNames();
    for (const Value& definition : knowledge->definitions())
        expected.append(tool_args::fieldText(definition, u"name"));
    EXPECT_EQ(names, expected);
    EXPECT_EQ(jsonText(tool_args::field(report, u"invalidSchemas")), u"[]");
    EXPECT_EQ(jsonText(tool_args::field(report, u"image")),
              u"[{\"type\":\"image\",\"mimeType\":\"image/png\",\"bytes\":\"89504e470d0a1a0a\"}]");
    // Each session must hold the answer for its own path, although the first was delayed.
    EXPECT_EQ(jsonText(tool_args::field(report, u"sessions")),
              u"[\"✓ Opened `first.quorl`\",\"✓ Opened `second.quorl`\"]");
    EXPECT_EQ(jsonText(tool_args::field(report, u"thrower")),
              u"{\"text\":\"The tool threw: the repository is locked\",\"isError\":true}");
    // An unknown tool comes back as a tool result marked isError, not as a protocol error.
    EXPECT_EQ(jsonText(tool_args::field(report, u"unknown")),
              u"{\"text\":\"Unknown tool: no_such_tool\",\"isError\":true}");
    // -32601 is the JSON-RPC code for a method not found, which fits a server that announces tools
    // alone.
    EXPECT_EQ(tool_args::field(report, u"resources"), Value(-32601));
    EXPECT_TRUE(tool_args::field(report, u"wrongToken").toString().startsWith(u"refused: 401"))
        << jsonText(tool_args::field(report, u"wrongToken")).toStdString();
}

} // namespace
} // namespace quorl
