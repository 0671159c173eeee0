#pragma once

// The small records of the agent contract: a back-end's readiness, what an editor tool call
// answers, where the editor's MCP service listens, and the types the contract names for
// permission requests and file analysis.

#include "base/value.h"

#include <QString>

#include <vector>

namespace quorl {

// Readiness of a back-end's model or tool.
enum class AgentModelStatus { notLoaded, loading, ready, error };

// What the editor's tool invoker answers a back-end.
struct AgentToolInvocationResult {
    // The result shown to the model.
    QString text;
    bool isError = false;
};

// The address of the editor's embedded MCP service.
struct EditorMcpServer {
    // Its server-sent-events address.
    QString sseUrl;
    // The server's per-launch token ("Authorization: Bearer"). Agents get it in their
    // environment (QUORL_MCP_TOKEN) only: never in an argument, a log or a project file.
    QByteArray token;
};

// A request to let the agent use a tool. No back-end of this system makes one; the record is
// what a permission queue would hold.
struct AgentPermissionRequest {
    QString id;
    QString toolName;
    Value input;
};

// A finding of analyzeCurrentFile. No back-end produces one.
struct AgentDiagnostic {
    QString message;
    // 1-based; 0 when unknown.
    int line = 0;
};

struct AgentAnalysisResult {
    std::vector<AgentDiagnostic> diagnostics;
};

} // namespace quorl
