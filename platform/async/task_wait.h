#pragma once

// Waiting on one task from a thread that is not itself a coroutine (a test's body, a tool's
// main): the thread's events run, without spinning, until the task has ended or the time is up.

#include "async/event_waits.h"
#include "async/task.h"

#include <QDeadlineTimer>

#include <optional>

namespace quorl {

namespace detail {
template <class T> Task<> keepResult(Task<T> task, std::optional<T>* out)
{
    *out = co_await std::move(task);
}
} // namespace detail

// The task's result; none when it had not ended after `millis`.
template <class T> std::optional<T> waitForTask(Task<T> task, int millis = 20000)
{
    std::optional<T> result;
    auto keeper = detail::keepResult(std::move(task), &result);
    QDeadlineTimer deadline(millis);
    while (!result && !deadline.hasExpired())
        processEventsOrWait(20);
    return result;
}

} // namespace quorl
