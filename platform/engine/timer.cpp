#include "engine/timer.h"

#include "engine/engine_context.h"
#include "engine/microtask_queue.h"

namespace quorl {

Timer::Timer(Timer&& other) noexcept
    : m_state(std::move(other.m_state))
{}

Timer& Timer::operator=(Timer&& other) noexcept
{
    if (this != &other) {
        cancel();
        m_state = std::move(other.m_state);
    }
    return *this;
}

Timer Timer::singleShot(Duration delay, std::function<void()> callback)
{
    return start(delay, false, std::move(callback));
}

Timer Timer::periodic(Duration interval, std::function<void()> callback)
{
    return start(interval, true, std::move(callback));
}

Timer Timer::start(Duration delay, bool periodic, std::function<void()> callback)
{
    EngineContext& engine = EngineContext::require();
    Timer timer;
    timer.m_state = std::make_shared<State>();
    timer.m_state->clock = &engine.clock();
    timer.m_state->engine = &engine;
    timer.m_state->interval = delay;
    timer.m_state->periodic = periodic;
    timer.m_state->callback = std::move(callback);
    arm(timer.m_state, delay);
    return timer;
}

void Timer::arm(const std::shared_ptr<State>& state, Duration delay)
{
    // The clock holds only a weak reference: a cancelled or destroyed Timer's state is gone, and
    // a late firing finds nothing to call.
    std::weak_ptr<State> weak = state;
    state->id = state->clock->startTimer(delay, [weak]() {
        std::shared_ptr<State> s = weak.lock();
        if (!s || s->id == 0)
            return;
        s->engine->microtasks().drain();
        if (s->id == 0) // a microtask cancelled it
            return;
        if (s->periodic)
            arm(s, s->interval);
        else
            s->id = 0;
        // Copy: the callback may destroy or re-arm the Timer that owns it.
        std::function<void()> callback = s->callback;
        callback();
    });
}

void Timer::cancel()
{
    if (!m_state)
        return;
    if (m_state->id != 0) {
        m_state->clock->cancelTimer(m_state->id);
        m_state->id = 0;
    }
    m_state.reset();
}

} // namespace quorl
