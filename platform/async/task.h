#pragma once

// Asynchronous operations are C++20 coroutines returning QCoro tasks:
//
//   Task<Manifest> loadManifest(QString path) {
//       auto settling = delay(Duration::fromMilliseconds(400));   // on the engine's clock
//       co_await std::move(settling);
//       ...
//       co_return manifest;
//   }
//
// A task starts running when called and resumes on the engine thread that awaits. delay() waits
// on the current engine's clock, so tests drive it with a FakeClock.
//
// The one rule for co_await: build the task (or awaiter) in a statement of its own and await it
// by name, `auto task = f(x); co_await std::move(task);`, and build nothing else in the
// expression that awaits (no `?:` around a co_await, no braced object or lambda before it).
// g++ 12, our compiler, miscompiles objects built inside a co_await expression:
//   - an aggregate or a lambda built there (`co_await f(Options{...})`, `co_await f([&] {...})`,
//     `co_await Awaiter{...}`) is destroyed twice, and so is a temporary in the other branch of
//     a `?:` that awaits;
//   - `if (co_await f() == x) co_return y;` (a temporary task awaited in a condition whose
//     branch jumps) corrupts the coroutine frame: the coroutine crashes when it resumes.
// tests/coawait_temporaries_test.cpp reproduces the first; scripts/checks/coawait_temporaries
// finds code that breaks the rule. g++ 12 also copies an awaiter awaited as an lvalue, so move-only
// awaiters (delay(), guarded awaits) are awaited as `std::move(name)`.
//
// Parameters of coroutines are taken by value: a reference parameter may outlive what it names.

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
