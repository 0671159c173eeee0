#pragma once

// The two tools that show an agent a motion scene across time in one picture: a sheet of frames
// spread over a span ("quorl_contact_sheet"), and a row of neighbouring frames with an overlaid
// onion cell ("quorl_motion_strip"). They read the span, build the moments and hand them to the
// live preview's handler, which captures and composes; the picture is fitted to what a model
// accepts before it is sent. A sheet of a project is also kept under ".quorl/sheets".
//
// Free functions; they call the handler they are given on the calling engine's thread.

#include "mcp_tools/tool_set.h"

#include <vector>

namespace quorl {

// Most frames a contact sheet shows; an `every` walk stops two past it so the refusal names a
// count past the limit without walking a whole long span.
inline constexpr int kContactSheetFrameLimit = 36;
inline constexpr int kContactSheetWalkLimit = kContactSheetFrameLimit + 2;

// The moments of a sheet from `from` to `to`: every `every` seconds when that is above 0 (at most
// kContactSheetWalkLimit), else `count` spread evenly with both ends; whole microseconds.
[[nodiscard]] std::vector<double> contactSheetMoments(double from, double to,
                                                      std::optional<double> every, std::int64_t count);

// The handler gets {"seconds": [..], "columns", "pixelRatio"} and answers {"png": bytes}, a map
// with "error", or nothing. `workspace` is the project root the sheet is kept in.
[[nodiscard]] Task<Value> callContactSheetTool(ToolArgsHandler handler, QString workspace,
                                               Value args);
// The handler gets {"seconds": [..], "region": {x, y, w, h} or null, "element", "onion"}.
[[nodiscard]] Task<Value> callMotionStripTool(ToolArgsHandler handler, Value args);

} // namespace quorl
