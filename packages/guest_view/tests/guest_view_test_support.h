#pragma once

// Runs tasks of the guest view tests to their end on the tester's fake clock.

#include "async/task.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

#include <optional>

namespace quorl::testing {

namespace detail {
template <class T> Task<> storeInto(Task<T> task, std::optional<T>* out)
{
    *out = co_await std::move(task);
}
} // namespace detail

// Starts `task`; its result lands in the returned slot once it ends.
template <class T> std::shared_ptr<std::optional<T>> start(Task<T> task, Task<>* runner)
{
    auto slot = std::make_shared<std::optional<T>>();
    *runner = detail::storeInto(std::move(task), slot.get());
    return slot;
}

// Runs what is due now; the task must end without time passing.
template <class T> T finishNow(FakeClock& clock, Task<T> task)
{
    std::optional<T> result;
    auto runner = detail::storeInto(std::move(task), &result);
    for (int i = 0; i < 10 && !result; ++i)
        clock.flush();
    EXPECT_TRUE(result.has_value()) << "the task waits for time to pass";
    return result ? std::move(*result) : T{};
}

} // namespace quorl::testing
