/*
 * Dispatches one decoded JSON-RPC message by its method name and builds the reply as a value map.
 * The constructor turns the tool set's definitions into one stored list, which handle hands out
 * for listing requests. A tool call goes through callTool, which awaits the shared tool set and
 * passes the answer to toolResult to be put in shape. Two kinds of failure stay apart: a malformed
 * request becomes an error reply, while an unknown or throwing tool becomes an ordinary reply
 * whose result has isError true.
 */
#include "mcp_tools/mcp_protocol.h"

#include "base/value_map.h"
#include "mcp_tools/composite_tool_set.h"
#include "mcp_tools/md.h"
#include "mcp_tools/tool_args.h"

namespace quorl {

using tool_args::field;

namespace {

constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;

Value mapOf(std::initializer_list<std::pair<const char16_t*, Value>> entries)
{
    Value map = Value::map();
    for (const auto& [key, value] : entries)
        map.toMap()->insert(Value(key), value);
    return map;
}

// The id goes back as it was received, because the client pairs replies with its requests by it.
Value resultReply(const Value& id, Value result)
{
    return mapOf({{u"jsonrpc", Value(u"2.0")}, {u"id", id}, {u"result", std::move(result)}});
}

Value errorReply(const Value& id, int code, const QString& message)
{
    return mapOf({{u"jsonrpc", Value(u"2.0")},
                  {u"id", id},
                  {u"error", mapOf({{u"code", Value(code)}, {u"message", Value(message)}})}});
}

Value initializeResult(const Value& params)
{
    // A version that is not text or not in the list falls back to the first entry: a client asking
    // for "2024-10-07" is offered "2025-11-25" and decides itself whether to go on.
    const Value asked = field(params, u"protocolVersion");
    const QString version = asked.isString() && mcpProtocolVersions().contains(asked.toString())
                                ? asked.toString()
                                : mcpProtocolVersions().first();
    return mapOf({{u"protocolVersion", Value(version)},
                  {u"capabilities", mapOf({{u"tools", mapOf({{u"listChanged", Value(false)}})}})},
                  {u"serverInfo", mapOf({{u"name", Value(kMcpServerName)},
                                         {u"version", Value(kMcpServerVersion)}})}});
}

// The caller has already checked that the name is text. The other two fields are repaired here: a
// missing description becomes the empty text and a schema that is no map becomes {"type":
// "object"}. Further keys of the definition are not passed on.
Value toolEntry(const Value& definition)
{
    const Value name = field(definition, u"name");
    const Value description = field(definition, u"description");
    const Value schema = field(definition, u"inputSchema");
    return mapOf(
        {{u"name", name},
         {u"description", description.isString() ? description : Value(u"")},
         {u"inputSchema", schema.isMap() ? schema : mapOf({{u"type", Value(u"object")}})}});
}

// Anything that is not an image is treated as text, so a null item gives an empty text item;
// toolResult relies on that.
Value contentItem(const Value& item)
{
    if (field(item, u"type") == Value(u"image")) {
        const Value data = field(item, u"data");
        const Value mime = field(item, u"mimeType");
        return mapOf({{u"type", Value(u"image")},
                      {u"data", data.isString() ? data : Value(u"")},
                      {u"mimeType", mime.isString() ? mime : Value(u"image/png")}});
    }
    const Value text = field(item, u"text");
    return mapOf({{u"type", Value(u"text")}, {u"text", text.isString() ? text : Value(u"")}});
}

} // namespace

// The first entry doubles as the fallback of initializeResult, so the order is part of the
// behaviour.
const QStringList& mcpProtocolVersions()
{
    static const QStringList versions{u"2025-11-25"_qs, u"2025-06-18"_qs, u"2025-03-26"_qs,
                                      u"2024-11-05"_qs};
    return versions;
}

// The tool set must not be null, as it is read at once. A definition whose name is not text is
// left out of the list.
McpProtocol::McpProtocol(std::shared_ptr<McpToolSet> tools)
    : m_tools(std::move(tools))
{
    ValueList entries;
    for (const Value& definition : m_tools->definitions()) {
        if (field(definition, u"name").isString())
            entries.push_back(toolEntry(definition));
    }
    m_toolList = mapOf({{u"tools", Value::list(std::move(entries))}});
}

Value McpProtocol::toolResult(const QString& name, const std::optional<Value>& answer)
{
    if (!answer)
        return mdResult(u"Unknown tool: " + name, true);
    ValueList items;
    for (const Value& item : tool_args::fieldList(*answer, u"content"))
        items.push_back(contentItem(item));
    // The content list is kept from being empty: an answer of {} becomes one empty text item with
    // isError false.
    if (items.empty())
        items.push_back(contentItem(Value()));
    // A flag that is not a boolean counts as false, even the text "true".
    const Value isError = field(*answer, u"isError");
    return mapOf({{u"content", Value::list(std::move(items))},
                  {u"isError", Value(isError.isBool() && isError.toBool())}});
}

Task<std::optional<Value>> McpProtocol::handle(Value message)
{
    const Value method = field(message, u"method");
    // This test comes before the one on params, so a notification with bad params still gets no
    // reply.
    if (!tool_args::hasField(message, u"id") || !method.isString())
        co_return std::nullopt;
    const Value id = field(message, u"id");
    const Value params = field(message, u"params");
    if (!params.isNull() && !params.isMap())
        co_return errorReply(id, kInvalidParams, u"params must be an object"_qs);
    const QString name = method.toString();
    if (name == u"initialize")
        co_return resultReply(id, initializeResult(params));
    if (name == u"ping")
        co_return resultReply(id, Value::map());
    if (name == u"tools/list")
        co_return resultReply(id, m_toolList);
    if (name == u"tools/call") {
        auto calling = callTool(id, params);
        Value reply = co_await std::move(calling);
        co_return reply;
    }
    co_return errorReply(id, kMethodNotFound, u"Method not found: " + name);
}

Task<Value> McpProtocol::callTool(Value id, Value params)
{
    const Value name = field(params, u"name");
    Value arguments = field(params, u"arguments");
    if (!name.isString() || name.toString().isEmpty())
        co_return errorReply(id, kInvalidParams, u"tools/call needs a tool name"_qs);
    // Missing arguments become an empty map, so the tool set is handed a map in every call.
    if (arguments.isNull())
        arguments = Value::map();
    if (!arguments.isMap())
        co_return errorReply(id, kInvalidParams, u"tools/call arguments must be an object"_qs);
    // Copied: the protocol may be dropped while the tool waits.
    const std::shared_ptr<McpToolSet> tools = m_tools;
    // The exception is carried out of the handler and put into words below. The try block covers
    // both a throw from call itself and one that surfaces at the await.
    std::optional<Value> answer;
    std::exception_ptr thrown;
    try {
        auto calling = tools->call(name.toString(), arguments);
        answer = co_await std::move(calling);
    } catch (...) {
        thrown = std::current_exception();
    }
    if (thrown)
        co_return resultReply(id, mdResult(u"The tool threw: " + thrownText(thrown), true));
    co_return resultReply(id, toolResult(name.toString(), answer));
}

} // namespace quorl
