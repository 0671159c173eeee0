/*
 * Sends JSON-RPC text through McpProtocol and compares the whole encoded reply, so member order
 * and filled-in defaults count as much as the values. A scripted tool set stands behind the
 * protocol, and the tool name in a message selects whether the call gives a result, gives none or
 * throws. Each message is decoded, handled as a task and awaited on the test's event loop, with no
 * socket involved. The fixture shares the tool set with the protocol, so a test can also check
 * which arguments reached the tool.
 */
#include "mcp_tools/mcp_protocol.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "mcp_test_support.h"
#include "mcp_tools/tool_args.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::awaitTask;
using testing::json;
using testing::jsonText;

class FakeTools : public McpToolSet {
public:
    ValueList definitions() const override
    {
        // The second tool has a name and nothing else, so the listing has to fill in an empty
        // description and a bare object schema for it.
        return *json("[{\"name\":\"echo\",\"description\":\"Echo.\",\"inputSchema\":{\"type\":"
                     "\"object\",\"properties\":{}}},{\"name\":\"bare\"}]")
                    .toList();
    }
    Task<std::optional<Value>> call(QString name, Value args) override
    {
        // Stored before the name is looked at, so calls that throw or are unknown leave their
        // arguments here too. The latest call wins.
        seen = args;
        // Thrown inside a coroutine, this reaches the protocol through the task. The caller is
        // expected to get a result with the text "The tool threw: broken", not a failed task.
        if (name == u"boom")
            throw ToolError("broken");
        // An unfamiliar item type that has text is expected back as a text item, an image without
        // a type as image/png, and the absent isError as false.
        if (name == u"odd")
            co_return json("{\"content\":[{\"type\":\"audio\",\"text\":\"t\"},{\"type\":\"image\","
                           "\"data\":\"AA==\"}]}");
        // An empty content list is expected back as one text item with empty text.
        if (name == u"empty")
            co_return json("{\"content\":[]}");
        // No value means the tool set does not know the name, which the protocol reports as
        // "Unknown tool: nope" for that call.
        if (name != u"echo")
            co_return std::nullopt;
        co_return json("{\"content\":[{\"type\":\"text\",\"text\":\"hi\"}],\"isError\":false}");
    }
    Value seen;
};

class McpProtocolTest : public ::testing::Test {
protected:
    QString ask(const char* message)
    {
        auto handling = protocol.handle(json(message));
        const std::optional<Value> reply = awaitTask(std::move(handling));
        return reply ? jsonText(*reply) : u"<none>"_qs;
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("protocol")}};
    // Members are built in this order and destroyed in reverse, so the scope is in place before
    // the protocol is built and until after it is gone.
    EngineContext::Scope scope{engine};
    std::shared_ptr<FakeTools> tools = std::make_shared<FakeTools>();
    McpProtocol protocol{tools};
};

TEST_F(McpProtocolTest, NegotiatesTheProtocolVersion)
{
    const QString prefix = u"{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{\"protocolVersion\":\""_qs;
    const QString rest = u"\",\"capabilities\":{\"tools\":{\"listChanged\":false}},\"serverInfo\":"
                         u"{\"name\":\"quorl-editor\",\"version\":\"1.0.0\"}}}"_qs;
    // A version in the list is agreed as asked. For 1999-01-01, which is not supported, the reply
    // offers 2025-11-25 instead of an error.
    const struct {
        const char* asked;
        const char* agreed;
    } cases[] = {{"2025-11-25", "2025-11-25"},
                 {"2025-06-18", "2025-06-18"},
                 {"2025-03-26", "2025-03-26"},
                 {"2024-11-05", "2024-11-05"},
                 {"1999-01-01", "2025-11-25"}};
    for (const auto& c : cases) {
        const QByteArray message =
            QByteArray("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"initialize\",\"params\":{"
                       "\"protocolVersion\":\"") +
            c.asked + "\",\"capabilities\":{}}}";
        EXPECT_EQ(ask(message.constData()), prefix + QString::fromUtf8(c.agreed) + rest);
    }
}

TEST_F(McpProtocolTest, AnswersMethodsAndRefusesOthers)
{
    // The id comes back with its JSON type kept, "a" as a string and 2 as a number. A notification
    // and a message that is itself a response get no reply. Params given as a list are refused
    // even for tools/list, which works without params.
    const struct {
        const char* message;
        QString reply;
    } cases[] = {
        {"{\"jsonrpc\":\"2.0\",\"id\":\"a\",\"method\":\"ping\"}",
         u"{\"jsonrpc\":\"2.0\",\"id\":\"a\",\"result\":{}}"_qs},
        {"{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}", u"<none>"_qs},
        {"{\"jsonrpc\":\"2.0\",\"id\":5,\"result\":{}}", u"<none>"_qs},
        {"{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"resources/list\"}",
         u"{\"jsonrpc\":\"2.0\",\"id\":2,\"error\":{\"code\":-32601,\"message\":\"Method not "
         u"found: resources/list\"}}"_qs},
        {"{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"tools/call\",\"params\":{\"name\":5}}",
         u"{\"jsonrpc\":\"2.0\",\"id\":3,\"error\":{\"code\":-32602,\"message\":\"tools/call "
         u"needs a tool name\"}}"_qs},
        {"{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"tools/call\",\"params\":{\"name\":\"echo\","
         "\"arguments\":[1]}}",
         u"{\"jsonrpc\":\"2.0\",\"id\":3,\"error\":{\"code\":-32602,\"message\":\"tools/call "
         u"arguments must be an object\"}}"_qs},
        {"{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"tools/list\",\"params\":[]}",
         u"{\"jsonrpc\":\"2.0\",\"id\":3,\"error\":{\"code\":-32602,\"message\":\"params must "
         u"be an object\"}}"_qs},
        {"{\"jsonrpc\":\"2.0\",\"id\":4,\"method\":\"tools/list\"}",
         u"{\"jsonrpc\":\"2.0\",\"id\":4,\"result\":{\"tools\":[{\"name\":\"echo\","
         u"\"description\":\"Echo.\",\"inputSchema\":{\"type\":\"object\",\"properties\":{}}},{"
         u"\"name\":\"bare\",\"description\":\"\",\"inputSchema\":{\"type\":\"object\"}}]}}"_qs},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ask(c.message), c.reply) << c.message;
}

TEST_F(McpProtocolTest, ToolCallResults)
{
    // Failures of a tool are successful JSON-RPC results with isError true, unlike the malformed
    // calls above, which get an error member.
    const struct {
        const char* name;
        QString result;
    } cases[] = {
        {"echo", u"{\"content\":[{\"type\":\"text\",\"text\":\"hi\"}],\"isError\":false}"_qs},
        {"nope", u"{\"content\":[{\"type\":\"text\",\"text\":\"Unknown tool: nope\"}],\"isError\":"
                 u"true}"_qs},
        {"boom", u"{\"content\":[{\"type\":\"text\",\"text\":\"The tool threw: broken\"}],"
                 u"\"isError\":true}"_qs},
        {"odd", u"{\"content\":[{\"type\":\"text\",\"text\":\"t\"},{\"type\":\"image\",\"data\":"
                u"\"AA==\",\"mimeType\":\"image/png\"}],\"isError\":false}"_qs},
        {"empty", u"{\"content\":[{\"type\":\"text\",\"text\":\"\"}],\"isError\":false}"_qs},
    };
    for (const auto& c : cases) {
        const QByteArray message =
            QByteArray("{\"jsonrpc\":\"2.0\",\"id\":9,\"method\":\"tools/call\",\"params\":{"
                       "\"name\":\"") +
            c.name + "\",\"arguments\":{\"a\":1},\"_meta\":{\"progressToken\":1}}}";
        EXPECT_EQ(ask(message.constData()),
                  u"{\"jsonrpc\":\"2.0\",\"id\":9,\"result\":" + c.result + u'}')
            << c.name;
    }
    // The arguments arrive alone: _meta, sent beside them in params, is not passed on. The value
    // seen is from the last case, "empty".
    EXPECT_EQ(jsonText(tools->seen), u"{\"a\":1}");
}

} // namespace
} // namespace quorl
