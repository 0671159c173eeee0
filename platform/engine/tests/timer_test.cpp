/*
 * Checks timers against a fake clock that moves only when told to, so due times can be compared
 * exactly. Advancing the clock runs the callbacks that fall due on the way, in the order of their
 * times. The last test uses the real clock and an event loop instead.
 */
#include "engine/timer.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "engine/microtask_queue.h"

#include <QEventLoop>

#include <gtest/gtest.h>

#include <vector>

namespace quorl {
namespace {

class FakeTimeTest : public ::testing::Test {
protected:
    // The member order matters: the engine takes the clock and the scope takes the engine, and
    // destruction runs the other way round.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("test")}};
    EngineContext::Scope scope{engine};
};

Duration ms(std::int64_t n)
{
    return Duration::fromMilliseconds(n);
}

TEST_F(FakeTimeTest, TimersFireInDueOrderEachAtItsOwnTime)
{
    std::vector<std::pair<int, std::int64_t>> fired;
    Timer late = Timer::singleShot(ms(300), [&] {
        fired.push_back({3, clock->monotonicMicros()});
    });
    Timer early = Timer::singleShot(ms(100), [&] {
        fired.push_back({1, clock->monotonicMicros()});
    });
    Timer sameTime = Timer::singleShot(ms(100), [&] {
        fired.push_back({2, clock->monotonicMicros()});
    });

    // The steps add up to 99, 249 and 300 ms: just short of the first two timers, past them but
    // not the third, then exactly on the third.
    clock->advanceMillis(99);
    EXPECT_TRUE(fired.empty());
    clock->advanceMillis(150);
    ASSERT_EQ(fired.size(), 2u);
    // The callback sees 100000 microseconds and not 249000, so the clock stands at each due time
    // while its timer fires.
    EXPECT_EQ(fired[0], std::make_pair(1, std::int64_t(100000)));
    EXPECT_EQ(fired[1], std::make_pair(2, std::int64_t(100000))) << "ties fire in start order";
    EXPECT_FALSE(early.isActive());
    EXPECT_TRUE(late.isActive());
    clock->advanceMillis(51);
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[2], std::make_pair(3, std::int64_t(300000)));
}

TEST_F(FakeTimeTest, CancelledOrDestroyedTimersNeverFire)
{
    int count = 0;
    Timer cancelled = Timer::singleShot(ms(10), [&] { ++count; });
    cancelled.cancel();
    EXPECT_FALSE(cancelled.isActive());
    {
        // Leaves its scope at once, and the destructor cancels it.
        Timer dropped = Timer::singleShot(ms(10), [&] { ++count; });
    }
    // Adds 100 so that a stray firing of the replaced callback would give 101 and not 1.
    Timer reassigned = Timer::singleShot(ms(10), [&] { count += 100; });
    reassigned = Timer::singleShot(ms(20), [&] { ++count; });
    clock->advanceMillis(50);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(clock->pendingTimers(), 0u);
}

TEST_F(FakeTimeTest, PeriodicTimerRepeatsUntilCancelledFromItsOwnCallback)
{
    int ticks = 0;
    Timer periodic;
    // Assigned after its declaration so that the callback can refer to it. It fires at 100, 200
    // and 300 ms; without the cancel, 1000 ms would allow ten ticks.
    periodic = Timer::periodic(ms(100), [&] {
        if (++ticks == 3)
            periodic.cancel();
    });
    clock->advanceMillis(1000);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(periodic.isActive());
}

TEST_F(FakeTimeTest, MicrotasksRunBeforeTheNextTimer)
{
    std::vector<int> order;
    Timer first = Timer::singleShot(ms(10), [&] {
        order.push_back(1);
        scheduleMicrotask([&] { order.push_back(2); });
    });
    // Due at the same moment as the first timer, so the microtask can come in between only if it
    // is drained before this callback.
    Timer second = Timer::singleShot(ms(10), [&] { order.push_back(3); });
    clock->advanceMillis(10);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(SystemClockTimer, FiresOnTheEventLoop)
{
    EngineContext engine;
    EngineContext::Scope scope(engine);
    QEventLoop loop;
    bool fired = false;
    Timer timer = Timer::singleShot(Duration::fromMilliseconds(1), [&] {
        fired = true;
        loop.quit();
    });
    // Due ahead of the 1 ms timer, so a cancel without effect would show up before the loop quits.
    Timer cancelled =
        Timer::singleShot(Duration{0}, [&] { ADD_FAILURE() << "cancelled timer fired"; });
    cancelled.cancel();
    loop.exec();
    EXPECT_TRUE(fired);
    EXPECT_GT(engine.clock().wallClockMillis(), 1700000000000);
}

} // namespace
} // namespace quorl
