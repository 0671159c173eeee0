#pragma once

// quorl_extract_component: checks the agent's arguments (a file, a 1-based line, an optional
// name, what happens to the comment above) and hands them to the editor, which moves the element
// into a component file and writes both files; the reply says what moved where.
//
// Engine thread of the tool server.

#include "async/task.h"
#include "base/value.h"
#include "mcp_tools/tool_set.h"

namespace quorl {

[[nodiscard]] Task<Value> callExtractComponentTool(ToolArgsHandler handler, Value args);

} // namespace quorl
