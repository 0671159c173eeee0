#pragma once

// Asynchronous operations are C++20 coroutines returning QCoro tasks:
//
//   Task<Manifest> loadManifest(QString path) {
//       co_await delay(Duration::fromMilliseconds(400));   // on the engine's clock
//       ...
//       co_return manifest;
//   }
//
// A task starts running when called and resumes on the engine thread that awaits. delay() waits
// on the current engine's clock, so tests drive it with a FakeClock.

#include "base/value.h"
#include "engine/timer.h"

#include <QCoroTask>

#include <coroutine>

namespace quorl {

template <class T = void> using Task = QCoro::Task<T>;

// The awaitable of delay(). Destroying the waiting coroutine cancels the timer.
class DelayAwaiter {
public:
    explicit DelayAwaiter(Duration duration)
        : m_duration(duration)
    {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_timer = Timer::singleShot(m_duration, [waiting] { waiting.resume(); });
    }
    void await_resume() const noexcept {}

private:
    Duration m_duration;
    Timer m_timer;
};

// Waits on the current engine's clock; a zero duration still lets other work run first.
[[nodiscard]] inline DelayAwaiter delay(Duration duration)
{
    return DelayAwaiter(duration);
}

} // namespace quorl
