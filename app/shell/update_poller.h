#pragma once

// Periodic content checks while the app is in the foreground. The poller follows an
// UpdateSchedule (an interval, or none, and the time of the last check); `resume` (the app came
// to the foreground) checks at once when a check is due and then arms a one-shot timer for the time
// left, `suspend` (any other lifecycle state) cancels the timer. The callback is never awaited.
//
// Times come from the current engine's clock (wall time for the schedule, its timers for the
// waits), so tests run it on a FakeClock. Lives on one engine's thread.

#include "engine/timer.h"

#include <functional>
#include <optional>

namespace quorl {

struct UpdateSchedule {
    std::optional<Duration> interval;
    // Wall-clock milliseconds of the last check.
    std::optional<std::int64_t> lastCheckMillis;

    // None without interval; zero when never checked or when the clock went back before the last
    // check; else the interval minus the time since the last check, never below zero.
    [[nodiscard]] std::optional<Duration> untilNext(std::int64_t nowMillis) const;
    [[nodiscard]] bool isDue(std::int64_t nowMillis) const;
    [[nodiscard]] UpdateSchedule checked(std::int64_t nowMillis) const;
};

class UpdatePoller {
public:
    explicit UpdatePoller(std::function<void()> check);

    void follow(UpdateSchedule schedule);
    void resume();
    void suspend();

    [[nodiscard]] const UpdateSchedule& schedule() const { return m_schedule; }
    [[nodiscard]] bool isArmed() const { return m_timer.isActive(); }

private:
    void ask();
    void arm();
    [[nodiscard]] static std::int64_t nowMillis();

    std::function<void()> m_check;
    UpdateSchedule m_schedule;
    Timer m_timer;
};

} // namespace quorl
