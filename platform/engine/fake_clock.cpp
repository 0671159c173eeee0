/*
 * Steps m_now from one due time to the next and runs timer callbacks inside advance(). Each
 * pending timer is in both m_timers and m_keys, which must change together.
 */
#include "engine/fake_clock.h"

#include "engine/engine_context.h"
#include "engine/microtask_queue.h"

namespace quorl {

namespace {

void drainMicrotasks()
{
    if (EngineContext* engine = EngineContext::current())
        engine->microtasks().drain();
}

} // namespace

FakeClock::FakeClock(std::int64_t wallClockStartMillis)
    : m_wallStart(wallClockStartMillis)
{}

TimerId FakeClock::startTimer(Duration delay, std::function<void()> fire)
{
    const TimerId id = m_nextId++;
    const Key key{m_now + std::max<std::int64_t>(0, delay.microseconds), id};
    m_timers.emplace(key, std::move(fire));
    m_keys.emplace(id, key);
    return id;
}

void FakeClock::cancelTimer(TimerId id)
{
    auto it = m_keys.find(id);
    if (it == m_keys.end())
        return;
    m_timers.erase(it->second);
    m_keys.erase(it);
}

void FakeClock::advance(Duration by)
{
    const std::int64_t target = m_now + std::max<std::int64_t>(0, by.microseconds);
    drainMicrotasks();
    // The target stays fixed: in a 10 ms advance, a callback at 4 ms may start a 5 ms timer, which
    // fires at 9 ms; a 7 ms one waits.
    while (!m_timers.empty() && m_timers.begin()->first.first <= target) {
        auto first = m_timers.begin();
        m_now = first->first.first;
        std::function<void()> fire = std::move(first->second);
        // Forgotten before it runs, so a callback cancelling its own id finds nothing.
        m_keys.erase(first->first.second);
        m_timers.erase(first);
        fire();
        drainMicrotasks();
    }
    m_now = target;
}

} // namespace quorl
