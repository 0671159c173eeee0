#pragma once

// A clock for tests: time stands still until the test advances it. advance() fires the timers
// that fall due, in due order (ties in start order), each at its own due time, and runs the
// current engine's microtasks before each timer and at the end, as a real event loop would.

#include "engine/clock.h"

#include <map>
#include <utility>

namespace quorl {

class FakeClock final : public Clock {
public:
    // Wall time starts at 2026-01-01T00:00:00Z unless set.
    explicit FakeClock(std::int64_t wallClockStartMillis = 1767225600000);

    std::int64_t monotonicMicros() const override { return m_now; }
    std::int64_t wallClockMillis() const override { return m_wallStart + m_now / 1000; }
    TimerId startTimer(Duration delay, std::function<void()> fire) override;
    void cancelTimer(TimerId id) override;

    // Moves time forward by `by`, firing every timer that falls due on the way.
    void advance(Duration by);
    void advanceMillis(std::int64_t ms) { advance(Duration::fromMilliseconds(ms)); }
    // Runs pending microtasks and timers that are already due, without moving time.
    void flush() { advance(Duration{0}); }
    // Timers waiting to fire.
    std::size_t pendingTimers() const { return m_timers.size(); }

private:
    // Keyed by (due time, start sequence): the map's order is the firing order.
    using Key = std::pair<std::int64_t, TimerId>;

    std::int64_t m_now = 0;
    std::int64_t m_wallStart;
    TimerId m_nextId = 1;
    std::map<Key, std::function<void()>> m_timers;
    std::map<TimerId, Key> m_keys;
};

} // namespace quorl
