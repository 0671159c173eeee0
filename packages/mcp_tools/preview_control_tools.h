#pragma once

// The tools that read and steer the live preview through its control handler: its state
// ("get"), a restart ("restart"), the device ("set_device") and the source ("set_source").
//
// Free functions; they call the handler they are given on the calling engine's thread.

#include "mcp_tools/tool_set.h"

namespace quorl {

[[nodiscard]] Task<Value> callPreviewControlTool(ToolOpHandler handler, QString op, Value args);
// The Markdown of a preview state snapshot.
[[nodiscard]] QString previewStateMarkdown(const Value& answer);

} // namespace quorl
