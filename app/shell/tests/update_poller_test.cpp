/*
 * Checks when UpdatePoller calls its check function, and the time arithmetic of UpdateSchedule
 * beneath it. A fake clock moves in whole minutes, so hours pass at once and m_checks holds the
 * number of calls so far. A poller needs both an interval, set with follow, and a resume before it
 * checks.
 */
#include "shell/update_poller.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

class UpdatePollerTest : public ::testing::Test {
protected:
    void advanceMinutes(std::int64_t minutes) { m_clock->advanceMillis(minutes * 60000); }

    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_clock, {}}};
    EngineContext::Scope m_scope{m_engine};
    int m_checks = 0;
};

TEST_F(UpdatePollerTest, ChecksWhileResumedOnTheScheduleOfTheInterval)
{
    UpdatePoller poller([this] { ++m_checks; });
    poller.resume();
    EXPECT_EQ(m_checks, 0); // no interval yet: idle

    poller.follow({Duration::fromSeconds(3600), std::nullopt});
    poller.resume();
    EXPECT_EQ(m_checks, 1); // never checked: at once
    advanceMinutes(20);
    poller.suspend();
    advanceMinutes(50);
    poller.resume();
    EXPECT_EQ(m_checks, 2); // 70 minutes since the last check
    poller.suspend();
    advanceMinutes(30);
    poller.resume();
    EXPECT_EQ(m_checks, 2);
    // Thirty of the sixty minutes have passed, so resuming arms a timer for the rest instead of
    // checking at once.
    EXPECT_TRUE(poller.isArmed());
    advanceMinutes(29);
    EXPECT_EQ(m_checks, 2);
    advanceMinutes(1);
    EXPECT_EQ(m_checks, 3); // the 30 minutes left
    advanceMinutes(60);
    EXPECT_EQ(m_checks, 4);
    poller.suspend();
    advanceMinutes(600);
    EXPECT_EQ(m_checks, 4);
}

TEST_F(UpdatePollerTest, ANewScheduleAppliesAtOnceOnlyWhileArmed)
{
    UpdatePoller poller([this] { ++m_checks; });
    poller.follow({Duration::fromSeconds(3600), std::nullopt});
    poller.resume();
    advanceMinutes(10);
    // Passing on the last check makes the new interval count from it; nullopt would mean that
    // there was none.
    poller.follow({Duration::fromSeconds(600), poller.schedule().lastCheckMillis});
    EXPECT_EQ(m_checks, 2); // ten minutes have passed: due under the new interval
    poller.suspend();
    // A schedule with no earlier check would be due at once, but a suspended poller only stores
    // it.
    poller.follow({Duration::fromSeconds(60), std::nullopt});
    EXPECT_EQ(m_checks, 2);
    EXPECT_FALSE(poller.isArmed());
}

TEST(UpdateScheduleTest, TimeUntilTheNextCheck)
{
    const UpdateSchedule none;
    EXPECT_FALSE(none.untilNext(1000));
    EXPECT_FALSE(none.isDue(1000));
    const UpdateSchedule hourly{Duration::fromSeconds(3600), 1000000};
    // 600 of the 3600 seconds have passed, which leaves 3000.
    EXPECT_EQ(hourly.untilNext(1000000 + 600000), Duration::fromSeconds(3000));
    // Due at exactly the end of the interval, not only after it.
    EXPECT_TRUE(hourly.isDue(1000000 + 3600000));
    // The time lies before the last check. Counting it as due avoids a long wait for the clock to
    // catch up.
    EXPECT_TRUE(hourly.isDue(999999)); // the clock went back
    EXPECT_EQ(hourly.checked(5).lastCheckMillis, 5);
}

} // namespace
} // namespace quorl
