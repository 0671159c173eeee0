#pragma once

// The engine's source of time and one-shot timers. Everything that waits (debounces, time-outs,
// polling, animations) goes through an engine's Clock, so tests replace it with a FakeClock and
// run on fake time without sleeping.

#include "base/value.h"

#include <cstdint>
#include <functional>

namespace quorl {

using TimerId = std::uint64_t;

class Clock {
public:
    virtual ~Clock();

    // Monotonic time since an arbitrary start, in microseconds.
    virtual std::int64_t monotonicMicros() const = 0;
    // Wall-clock time in milliseconds since the Unix epoch.
    virtual std::int64_t wallClockMillis() const = 0;

    // Calls `fire` once, after `delay` (zero or negative: as soon as possible, never inside this
    // call), on the thread that started the timer. Returns an id for cancelTimer; never 0.
    virtual TimerId startTimer(Duration delay, std::function<void()> fire) = 0;
    // Forgets a timer that has not fired yet; an unknown or fired id is ignored.
    virtual void cancelTimer(TimerId id) = 0;
};

} // namespace quorl
