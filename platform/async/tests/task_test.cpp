/*
 * Checks that tasks start at once, suspend on delays measured by the engine's clock and pass their
 * results on to whoever awaits them. The fake clock is advanced by hand, so each resumption is
 * tied to an exact millisecond and no real time passes.
 */
#include "async/task.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

#include <optional>

namespace quorl {
namespace {

// The steps record how far the body got: 1 at the call, 2 after 100 ms, 3 after 150 ms.
Task<int> addLater(int a, int b, std::vector<int>* steps)
{
    steps->push_back(1);
    auto first = delay(Duration::fromMilliseconds(100));
    co_await std::move(first);
    steps->push_back(2);
    auto second = delay(Duration::fromMilliseconds(50));
    co_await std::move(second);
    steps->push_back(3);
    co_return a + b;
}

Task<> setAfterZeroDelay(bool* after)
{
    auto none = delay(Duration{0});
    co_await std::move(none);
    *after = true;
}

Task<int> outer(std::vector<int>* steps)
{
    auto adding = addLater(2, 3, steps);
    const int inner = co_await std::move(adding);
    co_return inner * 10;
}

class TaskTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
};

TEST_F(TaskTest, DelayWaitsOnTheEngineClock)
{
    std::vector<int> steps;
    std::optional<int> result;
    // The inner task gives 2 + 3 = 5 and outer multiplies it by 10, so the callback receives 50.
    auto task = outer(&steps).then([&](int v) { result = v; });
    EXPECT_EQ(steps, std::vector<int>{1}) << "a task runs until its first wait when called";
    clock->advanceMillis(99);
    EXPECT_EQ(steps.size(), 1u);
    clock->advanceMillis(1);
    EXPECT_EQ(steps, (std::vector<int>{1, 2}));
    clock->advanceMillis(50);
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3}));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, 50);
}

TEST_F(TaskTest, ZeroDelayStillYields)
{
    bool after = false;
    auto task = setAfterZeroDelay(&after);
    // Even a zero delay suspends, so the caller goes on first.
    EXPECT_FALSE(after);
    clock->flush();
    EXPECT_TRUE(after);
}

} // namespace
} // namespace quorl
