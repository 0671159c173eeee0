#pragma once

// The JSON-RPC 2.0 side of the agents' tool server: "initialize" (protocol versions
// kMcpProtocolVersions; the client's when listed, else the newest), "ping", "tools/list" and
// "tools/call" over one tool set; notifications and client responses are ignored, other methods
// answer -32601 and bad parameters -32602. The server offers tools only.
//
// A tool that no set knows answers as a failed tool result ("Unknown tool: <name>"); a tool that
// throws answers "The tool threw: <text>" as a failed tool result.
//
// Lives on one engine's thread.

#include "async/task.h"
#include "base/value.h"
#include "mcp_tools/tool_set.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace quorl {

inline constexpr char16_t kMcpServerName[] = u"quorl-editor";
inline constexpr char16_t kMcpServerVersion[] = u"1.0.0";

// Newest first.
[[nodiscard]] const QStringList& mcpProtocolVersions();

class McpProtocol {
public:
    // The definitions are read once, here: tools added later are not served.
    explicit McpProtocol(std::shared_ptr<McpToolSet> tools);

    // The answer to one message (keys starting with "_" are the transport's and are not
    // echoed), or nothing for a notification or a response.
    [[nodiscard]] Task<std::optional<Value>> handle(Value message);

    // An MCP tool result made of a tool set's answer.
    [[nodiscard]] static Value toolResult(const QString& name, const std::optional<Value>& answer);

private:
    [[nodiscard]] Task<Value> callTool(Value id, Value params);

    std::shared_ptr<McpToolSet> m_tools;
    Value m_toolList;
};

} // namespace quorl
