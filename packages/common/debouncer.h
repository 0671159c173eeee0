#pragma once

// Delays an action until calls stop: each run() replaces the waiting action and restarts the
// wait. Used for quiet times (project watch, autosave, completion, previews).
//
// Owned by the service that debounces; used on its engine's thread; destroying it cancels the
// waiting action. The action always runs as an event of its own, never inside run().

#include "base/value.h"
#include "engine/timer.h"

#include <functional>
#include <optional>

namespace quorl {

class Debouncer {
public:
    explicit Debouncer(Duration delay)
        : m_delay(delay)
    {}

    // Cancels a waiting action, then schedules `action` to run once after `duration` when given,
    // else after the debouncer's delay.
    void run(std::function<void()> action, std::optional<Duration> duration = std::nullopt);
    // Cancels the waiting action, if any.
    void cancel() { m_timer.cancel(); }
    // True while an action waits: scheduled and neither run nor cancelled.
    bool isActive() const { return m_timer.isActive(); }
    Duration delay() const { return m_delay; }

private:
    Duration m_delay;
    Timer m_timer;
};

} // namespace quorl
