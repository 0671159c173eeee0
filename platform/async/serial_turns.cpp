#include "async/serial_turns.h"

#include "engine/microtask_queue.h"

namespace quorl {

bool SerialTurns::Awaiter::await_ready() const noexcept
{
    if (m_turns.m_busy)
        return false;
    m_turns.m_busy = true;
    return true;
}

void SerialTurns::Awaiter::await_suspend(std::coroutine_handle<> waiting)
{
    m_turns.m_waiting.push_back(waiting);
}

void SerialTurns::release()
{
    if (m_waiting.empty()) {
        m_busy = false;
        return;
    }
    // The turn passes straight to the next operation (still busy), which resumes outside the
    // code that ended the turn before it.
    const std::coroutine_handle<> next = m_waiting.front();
    m_waiting.pop_front();
    scheduleMicrotask([next] { next.resume(); });
}

} // namespace quorl
