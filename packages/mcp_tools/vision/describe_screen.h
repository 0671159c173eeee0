#pragma once

// The outline of what is on screen for an agent: one indented line per element worth naming
// (wrappers elided without costing indentation), with its id, box, text, fill and notes, and
// runs of like siblings folded into one line, so that a whole screen costs about as much text as
// one element's schema.
//
// A pure function of one screen model.

#include "mcp_tools/vision/screen_model.h"

#include <QString>

namespace quorl {

[[nodiscard]] QString describeScreen(const ScreenModel& model);

} // namespace quorl
