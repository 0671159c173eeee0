#pragma once

// Making sure a window has current pixels before it is captured, also while it is hidden.

#include "async/task.h"

namespace quorl {

class FrameScheduler;

// When the toolkit is not producing frames (the window is hidden or minimised, or not ready
// yet), forces one frame and waits for its end, at most 500 ms; otherwise completes at once. The
// scheduler must outlive the wait.
[[nodiscard]] Task<> drawFrameWhileHidden(FrameScheduler& scheduler);

} // namespace quorl
