/*
 * Checks the debouncer's timing on a fake clock, so that waits pass only when a test moves the
 * time and each limit can be tested to the millisecond. The fixture hands that clock to an engine
 * and keeps the engine current while the debouncers schedule their timers.
 */
#include "common/debouncer.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace quorl {
namespace {

class DebouncerTest : public ::testing::Test {
protected:
    // Comes first because the engine below is constructed with it.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
};

TEST_F(DebouncerTest, OnlyTheLastOfQuickCallsRunsAfterTheFullDelay)
{
    Debouncer debouncer(Duration::fromMilliseconds(300));
    QStringList ran;
    std::int64_t ranAt = -1;
    debouncer.run([&] { ran << QStringLiteral("first"); });
    clock->advanceMillis(10);
    debouncer.run([&] {
        ran << QStringLiteral("second");
        ranAt = clock->monotonicMicros() / 1000;
    });
    // The second call came at 10 ms, so its wait ends at 310. This step reaches 309, where a wait
    // counted from the first call would already be over.
    clock->advanceMillis(299);
    EXPECT_TRUE(ran.isEmpty());
    clock->advanceMillis(1);
    EXPECT_EQ(ran, QStringList{QStringLiteral("second")});
    EXPECT_EQ(ranAt, 310);
}

TEST_F(DebouncerTest, ExplicitDurationAppliesToThatRunOnly)
{
    Debouncer debouncer(Duration::fromMilliseconds(300));
    int runs = 0;
    debouncer.run([&] { ++runs; }, Duration::fromMilliseconds(50));
    clock->advanceMillis(50);
    EXPECT_EQ(runs, 1);
    // Without a duration the wait is 300 ms again; the 50 ms given before were not kept.
    debouncer.run([&] { ++runs; });
    clock->advanceMillis(299);
    EXPECT_EQ(runs, 1);
    clock->advanceMillis(1);
    EXPECT_EQ(runs, 2);
}

TEST_F(DebouncerTest, IsActiveOnlyWhileAnActionWaits)
{
    Debouncer debouncer(Duration::fromMilliseconds(100));
    EXPECT_FALSE(debouncer.isActive()) << "before the first run";
    // Starts as true, so the false expected below can only come from the action itself, which must
    // no longer count as waiting while it runs.
    bool activeInside = true;
    debouncer.run([&] { activeInside = debouncer.isActive(); });
    EXPECT_TRUE(debouncer.isActive());
    clock->advanceMillis(100);
    EXPECT_FALSE(debouncer.isActive()) << "after the action ran";
    EXPECT_FALSE(activeInside);

    int runs = 0;
    debouncer.run([&] { ++runs; });
    debouncer.cancel();
    EXPECT_FALSE(debouncer.isActive()) << "after cancel";
    // Goes far past the 100 ms delay, to show that the cancelled action does not come late.
    clock->advanceMillis(1000);
    EXPECT_EQ(runs, 0);
}

TEST_F(DebouncerTest, NeverRunsInsideRunEvenWithZeroDelay)
{
    Debouncer debouncer(Duration{0});
    bool ran = false;
    debouncer.run([&] { ran = true; });
    // Even a zero delay leaves the action for a later event, here run by flush().
    EXPECT_FALSE(ran);
    clock->flush();
    EXPECT_TRUE(ran);
}

TEST_F(DebouncerTest, DestroyingTheDebouncerCancelsTheAction)
{
    bool ran = false;
    {
        // The inner block ends the debouncer's life before its 10 ms have passed.
        Debouncer debouncer(Duration::fromMilliseconds(10));
        debouncer.run([&] { ran = true; });
    }
    clock->advanceMillis(100);
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace quorl
