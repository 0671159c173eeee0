#pragma once

// The frame scheduler of one engine: it runs frames in phases and tells code which phase is
// running, so that code can defer work that must not happen in the middle of a frame.
//
//   idle                 input, timers and coroutine continuations run here
//   transientCallbacks   one-shot frame callbacks (animation tickers) with the frame time stamp
//   midFrameMicrotasks   the microtasks those callbacks queued are drained
//   persistentCallbacks  build, layout, paint (the binding's persistent callback)
//   postFrameCallbacks   one-shot callbacks registered for the end of this frame
//
// A frame runs when the host calls drawFrame() (or the two halves), which it does after the
// scheduler asked for one through the frame-request handler. Post-frame callbacks never request
// a frame by themselves. Every callback is guarded: one that throws is reported and the frame
// goes on.
//
// Owned by the engine's Binding; used on the engine's thread only.

#include "async/task.h"
#include "base/value.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tk {

using quorl::Duration;

enum class SchedulerPhase {
    idle,
    transientCallbacks,
    midFrameMicrotasks,
    persistentCallbacks,
    postFrameCallbacks
};

[[nodiscard]] QString schedulerPhaseName(SchedulerPhase phase);

class Scheduler {
public:
    using FrameCallback = std::function<void(Duration timeStamp)>;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Phase
    SchedulerPhase phase() const { return m_phase; }
    // True while building, laying out or painting, or draining the mid-frame microtasks: the
    // times when a rebuild must not be requested directly.
    bool isInFrame() const
    {
        return m_phase == SchedulerPhase::persistentCallbacks ||
               m_phase == SchedulerPhase::midFrameMicrotasks;
    }

    // Frame requests
    // The host's way to hear that a frame is wanted; it answers with drawFrame() later.
    void setFrameRequestHandler(std::function<void()> handler)
    {
        m_requestFrame = std::move(handler);
    }
    // Frames are disabled while the window is hidden or minimised.
    void setFramesEnabled(bool enabled);
    bool framesEnabled() const { return m_framesEnabled; }
    // Asks for a frame unless one is already scheduled or frames are disabled.
    void scheduleFrame();
    // Asks for a frame even while frames are disabled (drawing a hidden window once).
    void scheduleForcedFrame();
    bool hasScheduledFrame() const { return m_hasScheduledFrame; }
    // Whether a host should draw a frame now: one is scheduled and frames are enabled, or it was
    // forced.
    bool shouldDrawFrame() const
    {
        return m_hasScheduledFrame && (m_framesEnabled || m_forcedFrame);
    }

    // Callbacks
    // A one-shot callback for the next frame's transient phase; returns an id for cancelling.
    std::uint64_t scheduleFrameCallback(FrameCallback callback);
    void cancelFrameCallback(std::uint64_t id);
    // Runs in every frame's persistent phase, in the order added.
    void addPersistentFrameCallback(FrameCallback callback);
    // Runs once at the end of the current frame, or of the next one when no frame is running
    // (or post-frame callbacks are already running). Does not request a frame.
    void addPostFrameCallback(FrameCallback callback);
    // Completes after the post-frame callbacks of the next frame; requests a frame when none
    // is scheduled or running.
    quorl::Task<> endOfFrame();

    // Driving frames (hosts and the test harness)
    void drawFrame(Duration timeStamp)
    {
        handleBeginFrame(timeStamp);
        handleDrawFrame();
    }
    // Transient callbacks and the mid-frame microtask drain.
    void handleBeginFrame(Duration timeStamp);
    // Persistent callbacks, then post-frame callbacks; back to idle.
    void handleDrawFrame();

    Duration currentFrameTimeStamp() const { return m_frameTimeStamp; }
    // A time every frame begins at instead of the host's time stamp (a scene exported frame by
    // frame); none returns to the host's time.
    void setFrameTimeOverride(std::optional<Duration> time) { m_frameTimeOverride = time; }
    const std::optional<Duration>& frameTimeOverride() const { return m_frameTimeOverride; }
    std::int64_t frameNumber() const { return m_frameNumber; }

private:
    struct PostFrameAwaiter;
    void requestFrame();

    SchedulerPhase m_phase = SchedulerPhase::idle;
    std::function<void()> m_requestFrame;
    bool m_framesEnabled = true;
    bool m_hasScheduledFrame = false;
    bool m_forcedFrame = false;
    Duration m_frameTimeStamp{};
    std::optional<Duration> m_frameTimeOverride;
    std::int64_t m_frameNumber = 0;
    std::uint64_t m_nextCallbackId = 1;
    std::map<std::uint64_t, FrameCallback> m_transientCallbacks;
    std::vector<FrameCallback> m_persistentCallbacks;
    std::vector<FrameCallback> m_postFrameCallbacks;
};

} // namespace tk
