/*
 * Forces a frame and suspends the caller until that frame ends or a timer fires, whichever is
 * first. Both events share one FirstOfTwo through a shared pointer, so the later one still finds
 * valid state after the awaiter is gone.
 */
#include "editing/hidden_frame.h"

#include "editing/frame_scheduler.h"
#include "engine/timer.h"

#include <coroutine>
#include <memory>

namespace quorl {

namespace {

constexpr Duration kFrameWait = Duration::fromMilliseconds(500);

// Resumes the waiting coroutine on the first of two events; the later one finds it gone.
struct FirstOfTwo {
    std::coroutine_handle<> waiting;
    bool resumed = false;

    void happen()
    {
        if (resumed || !waiting)
            return;
        // Set before resume(), which can run the coroutine on and destroy the awaiter before it
        // returns.
        resumed = true;
        waiting.resume();
    }
};

struct FrameOrTimeout {
    explicit FrameOrTimeout(FrameScheduler& frames)
        : scheduler(frames)
    {}

    FrameScheduler& scheduler;
    std::shared_ptr<FirstOfTwo> state = std::make_shared<FirstOfTwo>();
    Timer timeout;
    Task<> frame;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        // Stored before either event is started, because happen() ignores a call that finds no
        // handle.
        state->waiting = waiting;
        timeout = Timer::singleShot(kFrameWait, [state = state] { state->happen(); });
        frame = waitForFrame(scheduler, state);
    }
    void await_resume() noexcept { timeout.cancel(); }

    static Task<> waitForFrame(FrameScheduler& scheduler, std::shared_ptr<FirstOfTwo> state)
    {
        auto frameEnd = scheduler.endOfFrame();
        co_await std::move(frameEnd);
        state->happen();
    }
};

} // namespace

Task<> drawFrameWhileHidden(FrameScheduler& scheduler)
{
    if (scheduler.producesFrames())
        co_return;
    scheduler.scheduleForcedFrame();
    FrameOrTimeout frameOrTimeout(scheduler);
    co_await std::move(frameOrTimeout);
}

} // namespace quorl
