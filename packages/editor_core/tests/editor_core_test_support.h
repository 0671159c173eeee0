#pragma once

// Shared by the editor core tests: an engine on fake time with a captured log, running tasks to
// their end, and golden files.

#include "async/task.h"
#include "common/app_logger.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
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
    *out = co_await std::move(task);
}
inline Task<> markDone(Task<> task, bool* done)
{
    co_await std::move(task);
    *done = true;
}
} // namespace detail

// Runs what is due on the engine's current time (microtasks and due timers) until `done`, and
// meanwhile the thread's Qt event loop, which brings back the results of the engine's file
// worker (real files are read and written there). Gives up after ten seconds of real time.
void runUntil(FakeClock& clock, const std::function<bool()>& done);

// Runs a task on the engine's current time and returns its result; fails the test when it needs
// more time than that.
template <class T> T finish(FakeClock& clock, Task<T> task)
{
    std::optional<T> result;
    auto runner = detail::storeResult(std::move(task), &result);
    runUntil(clock, [&result] { return result.has_value(); });
    EXPECT_TRUE(result.has_value()) << "the task waits for more than the current time";
    return result ? std::move(*result) : T{};
}

inline void finish(FakeClock& clock, Task<> task)
{
    bool done = false;
    auto runner = detail::markDone(std::move(task), &done);
    runUntil(clock, [&done] { return done; });
    EXPECT_TRUE(done) << "the task waits for more than the current time";
}

// Compares `actual` with tests/golden/<name> (testing/golden_file.h).
void expectGolden(const QString& name, const QString& actual);

} // namespace quorl::editor_core_test
