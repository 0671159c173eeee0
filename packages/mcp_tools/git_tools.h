#pragma once

// The tools through which an agent uses version control on its working directory: status, log,
// commit, branch, remote, push, pull and clone, each one operation of the git-control handler
// (the tool name without "quorl_git_").
//
// Free functions; they call the handler they are given on the calling engine's thread.

#include "mcp_tools/tool_set.h"

namespace quorl {

[[nodiscard]] Task<Value> callGitTool(ToolOpHandler handler, QString op, Value args);
// The Markdown of a successful answer to `op`.
[[nodiscard]] QString gitMarkdown(const QString& op, const Value& answer);

} // namespace quorl
