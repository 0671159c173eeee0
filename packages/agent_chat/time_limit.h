#pragma once

// Awaiting a task for at most a while on the engine's clock:
//
//   auto reading = withTimeLimit(service.inspectState(), Duration::fromMilliseconds(1200));
//   const std::optional<Result<Value>> state = co_await std::move(reading);   // none: too late
//
// The task runs on to its end either way; a value that comes too late is dropped. Engine thread
// only.

#include "async/task.h"
#include "engine/timer.h"

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace quorl {

namespace time_limit_detail {

template <class T> struct Race {
    std::optional<T> value;
    bool settled = false;
    std::coroutine_handle<> waiting;
    Timer timer;

    void settle()
    {
        settled = true;
        timer.cancel();
        if (auto handle = std::exchange(waiting, {}))
            handle.resume();
    }
};

template <class T> struct RaceAwaiter {
    std::shared_ptr<Race<T>> race;
    bool await_ready() const noexcept { return race->settled; }
    void await_suspend(std::coroutine_handle<> handle) { race->waiting = handle; }
    void await_resume() const noexcept {}
};

template <class T> Task<> runRace(Task<T> task, std::shared_ptr<Race<T>> race)
{
    T value = co_await std::move(task);
    if (race->settled)
        co_return;
    race->value = std::move(value);
    race->settle();
}

} // namespace time_limit_detail

template <class T> Task<std::optional<T>> withTimeLimit(Task<T> task, Duration limit)
{
    using namespace time_limit_detail;
    auto race = std::make_shared<Race<T>>();
    auto running = runRace(std::move(task), race);
    if (!race->settled) {
        std::weak_ptr<Race<T>> weak = race;
        race->timer = Timer::singleShot(limit, [weak] {
            if (auto r = weak.lock(); r && !r->settled)
                r->settle();
        });
        RaceAwaiter<T> waiting{race};
        co_await waiting;
    }
    co_return std::move(race->value);
}

} // namespace quorl
