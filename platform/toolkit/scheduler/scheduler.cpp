/*
 * Keeps the queues of frame callbacks and runs them phase by phase when the host drives a frame.
 * The begin half must come before the draw half, because it sets the time stamp that the draw half
 * hands to its callbacks. One-shot queues are emptied into locals before they run, so whatever a
 * callback adds to its own queue waits for the next frame. A flag marks a wanted frame, which
 * merges repeated requests and remembers those made while frames are disabled.
 */
#include "toolkit/scheduler/scheduler.h"

#include "toolkit/foundation/issues.h"

#include "engine/engine_context.h"
#include "engine/microtask_queue.h"

#include <coroutine>

namespace tk {

QString schedulerPhaseName(SchedulerPhase phase)
{
    switch (phase) {
    case SchedulerPhase::idle:
        return QStringLiteral("idle");
    case SchedulerPhase::transientCallbacks:
        return QStringLiteral("transientCallbacks");
    case SchedulerPhase::midFrameMicrotasks:
        return QStringLiteral("midFrameMicrotasks");
    case SchedulerPhase::persistentCallbacks:
        return QStringLiteral("persistentCallbacks");
    case SchedulerPhase::postFrameCallbacks:
        return QStringLiteral("postFrameCallbacks");
    }
    return {};
}

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

void Scheduler::setFramesEnabled(bool enabled)
{
    if (m_framesEnabled == enabled)
        return;
    m_framesEnabled = enabled;
    // A frame asked for while hidden is still wanted once the window shows again.
    if (enabled && m_hasScheduledFrame)
        requestFrame();
}

void Scheduler::scheduleFrame()
{
    if (m_hasScheduledFrame)
        return;
    m_hasScheduledFrame = true;
    if (m_framesEnabled)
        requestFrame();
}

// Does not return early when a frame is already scheduled: one wanted while frames were disabled
// has set the flag without reaching the host.
void Scheduler::scheduleForcedFrame()
{
    m_hasScheduledFrame = true;
    m_forcedFrame = true;
    requestFrame();
}

void Scheduler::requestFrame()
{
    if (m_requestFrame)
        guarded(QStringLiteral("the frame request handler"), m_requestFrame);
}

std::uint64_t Scheduler::scheduleFrameCallback(FrameCallback callback)
{
    const std::uint64_t id = m_nextCallbackId++;
    // Ids only grow and the map is ordered by them, so callbacks run in the order they were
    // scheduled.
    m_transientCallbacks.emplace(id, std::move(callback));
    scheduleFrame();
    return id;
}

void Scheduler::cancelFrameCallback(std::uint64_t id)
{
    m_transientCallbacks.erase(id);
}

void Scheduler::addPersistentFrameCallback(FrameCallback callback)
{
    m_persistentCallbacks.push_back(std::move(callback));
}

void Scheduler::addPostFrameCallback(FrameCallback callback)
{
    m_postFrameCallbacks.push_back(std::move(callback));
}

struct Scheduler::PostFrameAwaiter {
    Scheduler& scheduler;
    bool await_ready() const noexcept { return false; }
    // The coroutine is resumed directly from the post-frame loop, in its turn among the other
    // callbacks, so its continuation runs while the phase is still postFrameCallbacks. The
    // scheduler must outlive the wait.
    void await_suspend(std::coroutine_handle<> waiting)
    {
        scheduler.addPostFrameCallback([waiting](Duration) { waiting.resume(); });
    }
    void await_resume() const noexcept {}
};

namespace {

// Without a current engine on this thread nothing is drained.
void drainMicrotasks()
{
    if (quorl::EngineContext* engine = quorl::EngineContext::current())
        engine->microtasks().drain();
}

} // namespace

quorl::Task<> Scheduler::endOfFrame()
{
    // In the other phases the running frame has yet to reach its post-frame callbacks, so the wait
    // ends with that frame and no new one is needed. Once they are running, their queue has
    // already been taken, so another frame must come.
    if (m_phase == SchedulerPhase::idle || m_phase == SchedulerPhase::postFrameCallbacks)
        scheduleFrame();
    PostFrameAwaiter frameEnd{*this};
    co_await std::move(frameEnd);
}

void Scheduler::handleBeginFrame(Duration hostTimeStamp)
{
    const Duration timeStamp = m_frameTimeOverride.value_or(hostTimeStamp);
    m_frameTimeStamp = timeStamp;
    ++m_frameNumber;
    // Cleared before any callback runs, so that a ticker calling scheduleFrame() from its callback
    // requests the following frame instead of being taken for already scheduled.
    m_hasScheduledFrame = false;
    m_forcedFrame = false;

    m_phase = SchedulerPhase::transientCallbacks;
    std::map<std::uint64_t, FrameCallback> transient = std::move(m_transientCallbacks);
    // A moved-from map is valid but its contents are unspecified; clearing it guarantees that
    // callbacks added from here on start from an empty queue.
    m_transientCallbacks.clear();
    for (auto& entry : transient) {
        FrameCallback& callback = entry.second;
        guarded(QStringLiteral("a frame callback"), [&] { callback(timeStamp); });
    }

    m_phase = SchedulerPhase::midFrameMicrotasks;
    drainMicrotasks();
}

void Scheduler::handleDrawFrame()
{
    m_phase = SchedulerPhase::persistentCallbacks;
    // Copied: a persistent callback may add another, which runs from the next frame on.
    const std::vector<FrameCallback> persistent = m_persistentCallbacks;
    for (const FrameCallback& callback : persistent)
        guarded(QStringLiteral("a persistent frame callback"), [&] { callback(m_frameTimeStamp); });

    m_phase = SchedulerPhase::postFrameCallbacks;
    std::vector<FrameCallback> postFrame = std::move(m_postFrameCallbacks);
    m_postFrameCallbacks.clear();
    for (FrameCallback& callback : postFrame)
        guarded(QStringLiteral("a post-frame callback"), [&] { callback(m_frameTimeStamp); });

    m_phase = SchedulerPhase::idle;
}

} // namespace tk
