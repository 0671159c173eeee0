#pragma once

// The tools that read and steer the code editor: the active editor with its tabs, and five
// actions (open, focus and close a tab, go to a line, select code) sent to one navigation
// handler as "open_tab", "focus_tab", "close_tab", "goto_line" and "set_code_selection".
//
// Free functions; they call the handler they are given on the calling engine's thread.

#include "mcp_tools/tool_set.h"

namespace quorl {

// One of the five actions; `op` is one of the names above.
[[nodiscard]] Task<Value> callEditorNavTool(ToolOpHandler handler, QString op, Value args);
[[nodiscard]] Task<Value> callGetActiveEditorTool(ToolQueryHandler handler);
// The Markdown of an active-editor answer.
[[nodiscard]] QString activeEditorMarkdown(const Value& answer);

} // namespace quorl
