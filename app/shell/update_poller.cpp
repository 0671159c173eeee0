/*
 * Works out when the next content check is due and keeps a one-shot timer aimed at that moment.
 * Each firing runs the check, stamps the schedule and arms the timer again, so checks repeat until
 * suspend cancels it.
 */
#include "shell/update_poller.h"

#include "engine/clock.h"
#include "engine/engine_context.h"

#include <algorithm>

namespace quorl {

std::optional<Duration> UpdateSchedule::untilNext(std::int64_t nowMillis) const
{
    if (!interval)
        return std::nullopt;
    if (!lastCheckMillis || nowMillis < *lastCheckMillis)
        return Duration{};
    const std::int64_t left = interval->inMilliseconds() - (nowMillis - *lastCheckMillis);
    // An overdue check is clamped to zero, which isDue relies on: with an interval of 60000, a
    // last check at 10000 and now 75000, -5000 becomes 0.
    return Duration::fromMilliseconds(std::max<std::int64_t>(0, left));
}

bool UpdateSchedule::isDue(std::int64_t nowMillis) const
{
    const auto left = untilNext(nowMillis);
    return left && left->microseconds == 0;
}

UpdateSchedule UpdateSchedule::checked(std::int64_t nowMillis) const
{
    return {interval, nowMillis};
}

UpdatePoller::UpdatePoller(std::function<void()> check)
    : m_check(std::move(check))
{}

std::int64_t UpdatePoller::nowMillis()
{
    return EngineContext::require().clock().wallClockMillis();
}

void UpdatePoller::follow(UpdateSchedule schedule)
{
    m_schedule = schedule;
    // A running wait was computed from the old schedule, so it is started afresh; a suspended
    // poller just stores the new one.
    if (m_timer.isActive()) {
        suspend();
        resume();
    }
}

void UpdatePoller::resume()
{
    if (!m_schedule.interval)
        return;
    if (m_schedule.isDue(nowMillis()))
        ask();
    arm();
}

void UpdatePoller::suspend()
{
    m_timer.cancel();
}

void UpdatePoller::ask()
{
    // The time is stamped before the callback runs, so a callback that reads the schedule already
    // sees this check counted.
    m_schedule = m_schedule.checked(nowMillis());
    if (m_check)
        m_check();
}

void UpdatePoller::arm()
{
    m_timer.cancel();
    const auto left = m_schedule.untilNext(nowMillis());
    if (!left)
        return;
    m_timer = Timer::singleShot(*left, [this] {
        ask();
        arm();
    });
}

} // namespace quorl
