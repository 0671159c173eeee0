#pragma once

// The tools that look into the running preview and act on it: its state, its record store, a
// data value, a runtime variable, a highlight box, the element picker and the runtime lens. Each
// calls one handler of the preview panel, bound while a guest preview is connected. The panel
// tools and element selection have no back-end and always refuse.
//
// Free functions; they call the handler they are given on the calling engine's thread.

#include "mcp_tools/tool_set.h"

namespace quorl {

// Turns the preview's element picker on or off; not awaited.
using SelectModeHandler = std::function<void(bool enabled)>;

[[nodiscard]] Task<Value> callInspectStateTool(ToolQueryHandler handler);
// The handler gets {"action", "collection", "records"}.
[[nodiscard]] Task<Value> callRecordsTool(ToolArgsHandler handler, Value args);
// The handler gets {"path", "key", "value"}.
[[nodiscard]] Task<Value> callSetDataTool(ToolArgsHandler handler, Value args);
// The handler gets {"kind", "target", "value"} ("value" only when given).
[[nodiscard]] Task<Value> callSetStateTool(ToolArgsHandler handler, Value args);
// The handler gets {"id"}.
[[nodiscard]] Task<Value> callHighlightElementTool(ToolArgsHandler handler, Value args);
[[nodiscard]] Task<Value> callClearHighlightTool(ToolQueryHandler handler);
[[nodiscard]] Value callEnterSelectModeTool(const SelectModeHandler& handler, const Value& args);
[[nodiscard]] Task<Value> callRuntimeLensTool(ToolQueryHandler handler);
[[nodiscard]] Value callSelectElementTool(const Value& args);
[[nodiscard]] Value callGetPanelsTool();
[[nodiscard]] Value callSetPanelTool(const Value& args);

// The Markdown of a state snapshot, and of its selected element.
[[nodiscard]] QString inspectStateMarkdown(const Value& answer);
[[nodiscard]] QString selectionMarkdown(const Value& selection);

} // namespace quorl
