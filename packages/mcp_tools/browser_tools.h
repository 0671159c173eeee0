#pragma once

// The tools that put the agents' headless browser in their hands: open, navigate, resize,
// scroll, click, screenshot, text and close, each one operation of the browser-control handler
// ("open", "navigate", ...; the tool name without "quorl_browser_").
//
// Free functions; they call the handler they are given on the calling engine's thread.

#include "mcp_tools/tool_set.h"

namespace quorl {

// The longest page text handed back whole.
inline constexpr qsizetype kBrowserTextLimit = 20'000;

[[nodiscard]] Task<Value> callBrowserTool(ToolOpHandler handler, QString op, Value args);

} // namespace quorl
