#pragma once

// The motion-scene tools. quorl_timeline reads a scene's structure (duration, frame rate, layers,
// tracks, keyframes, markers, each with its 0-based source line) from the file, the editor's
// unsaved text first, so it works without a preview. quorl_keyframe changes one keyframe, named
// by file and line, through the editor's keyframe edit: the same edit a drag of its diamond
// makes.
//
// Engine thread of the tool server.

#include "async/task.h"
#include "base/value.h"
#include "mcp_tools/list_read_tools.h"
#include "mcp_tools/tool_set.h"

namespace quorl {

[[nodiscard]] Value callTimelineTool(const SourceToolSettings& settings, const Value& args);

// The request to the handler: {"path", "line", "at"?, "v"?, "curve"?, "pause"?, "arc"?}; its
// answer {"ok": true, "line"} or {"error"}.
[[nodiscard]] Task<Value> callKeyframeTool(ToolArgsHandler handler, Value args);

} // namespace quorl
