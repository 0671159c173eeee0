#pragma once

// Shared by the studio tests: an engine on fake time, running tasks on it while the thread's Qt
// events bring back the file worker's results, and a frame scheduler driven by the test.

#include "async/task.h"
#include "common/app_logger.h"
#include "editing/frame_scheduler.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorl::studio_test {

// An engine on a FakeClock whose logger writes into `logLines`.
class EngineTest : public ::testing::Test {
protected:
    EngineTest();

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    QStringList logLines;
};

// Runs what is due now and the thread's Qt events until `done`; gives up after ten seconds.
void runUntil(FakeClock& clock, const std::function<bool()>& done);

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

inline void finish(FakeClock& clock, Task<> task)
{
    bool done = false;
    auto runner = detail::markDone(std::move(task), &done);
    runUntil(clock, [&done] { return done; });
    EXPECT_TRUE(done) << "the task waits for more than the current time";
}

template <class T> T finish(FakeClock& clock, Task<T> task)
{
    std::optional<T> result;
    auto runner = detail::storeResult(std::move(task), &result);
    runUntil(clock, [&result] { return result.has_value(); });
    EXPECT_TRUE(result.has_value()) << "the task waits for more than the current time";
    return result ? std::move(*result) : T{};
}

// Frames run when the test says so; post-frame callbacks run at the end of each.
class FakeFrames final : public FrameScheduler {
public:
    bool isInFrame() const override { return false; }
    void addPostFrameCallback(std::function<void()> callback) override;
    void scheduleFrame() override { ++frameRequests; }
    void scheduleForcedFrame() override { ++frameRequests; }
    bool producesFrames() const override { return true; }
    Task<> endOfFrame() override;

    void runFrame();
    std::size_t pendingCallbacks() const { return m_callbacks.size(); }

    int frameRequests = 0;

private:
    std::vector<std::function<void()>> m_callbacks;
};

} // namespace quorl::studio_test
