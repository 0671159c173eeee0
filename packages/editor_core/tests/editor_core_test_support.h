#pragma once

// Shared by the editor core tests: an engine on fake time with a captured log, running tasks to
// their end, and golden files.

#include "async/task.h"
#include "common/app_logger.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace quorl::editor_core_test {

// An engine on a FakeClock whose logger writes into `logLines`.
class EngineTest : public ::testing::Test {
protected:
    EngineTest();

    // Log lines without their level tag: "[ProjectService] Failed to load ...".
    [[nodiscard]] QStringList loggedMessages() const;

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    QStringList logLines;
};

namespace detail {
template <class T> Task<> storeResult(Task<T> task, std::optional<T>* out)
{
    *out = co_await task;
}
inline Task<> markDone(Task<> task, bool* done)
{
    co_await task;
    *done = true;
}
} // namespace detail

// Runs a task on the engine's current time (microtasks and due timers) and returns its result;
// fails the test when it needs more time than that.
template <class T> T finish(FakeClock& clock, Task<T> task)
{
    std::optional<T> result;
    auto runner = detail::storeResult(std::move(task), &result);
    clock.flush();
    EXPECT_TRUE(result.has_value()) << "the task waits for more than the current time";
    return result ? std::move(*result) : T{};
}

inline void finish(FakeClock& clock, Task<> task)
{
    bool done = false;
    auto runner = detail::markDone(std::move(task), &done);
    clock.flush();
    EXPECT_TRUE(done) << "the task waits for more than the current time";
}

// Compares `actual` with tests/golden/<name> (testing/golden_file.h).
void expectGolden(const QString& name, const QString& actual);

} // namespace quorl::editor_core_test
