#pragma once

// An engine for the platform client's tests and a way to wait for a task's result.

#include "async/task.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

namespace quorl::platform_client_test {

class EngineTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
};

namespace detail {
template <class T> Task<> storeResult(Task<T> task, std::optional<T>* out)
{
    *out = co_await std::move(task);
}
} // namespace detail

// Runs the engine (and the thread's event loop) until the task ends; at most ten seconds.
template <class T> T finish(FakeClock& clock, Task<T> task)
{
    std::optional<T> result;
    auto runner = detail::storeResult(std::move(task), &result);
    const QDeadlineTimer deadline(10000);
    clock.flush();
    while (!result && !deadline.hasExpired()) {
        QThread::msleep(1);
        QCoreApplication::processEvents();
        clock.flush();
    }
    EXPECT_TRUE(result.has_value()) << "the task did not end";
    return result ? std::move(*result) : T{};
}

} // namespace quorl::platform_client_test
