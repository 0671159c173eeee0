#pragma once

// What editing needs from the view toolkit's frame scheduler: whether a frame is being built,
// callbacks at the end of a frame, and asking for frames (also while the window is hidden). The
// toolkit's scheduler is adapted to it by the window; tests use a fake. Used on the window's
// event loop only.

#include "async/task.h"

#include <functional>

namespace quorl {

class FrameScheduler {
public:
    virtual ~FrameScheduler();

    // True while the toolkit runs a frame's build, layout and paint, or the microtasks in the
    // middle of a frame: listeners must not rebuild then.
    virtual bool isInFrame() const = 0;
    // Runs once at the end of the current frame, or of the next one when none is running. Does not
    // ask for a frame.
    virtual void addPostFrameCallback(std::function<void()> callback) = 0;
    // Asks for a frame, unless frames are off (the window is hidden or minimised).
    virtual void scheduleFrame() = 0;
    // Asks for a frame even while frames are off.
    virtual void scheduleForcedFrame() = 0;
    // Whether the toolkit is producing frames now: frames are on and it is ready to draw.
    virtual bool producesFrames() const = 0;
    // Completes after the post-frame callbacks of the next frame.
    [[nodiscard]] virtual Task<> endOfFrame() = 0;
};

} // namespace quorl
