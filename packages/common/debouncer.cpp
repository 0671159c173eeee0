/*
 * Restarts the wait by replacing the pending single-shot timer with a new one.
 */
#include "common/debouncer.h"

namespace quorl {

void Debouncer::run(std::function<void()> action, std::optional<Duration> duration)
{
    m_timer = Timer::singleShot(duration.value_or(m_delay), std::move(action));
}

} // namespace quorl
