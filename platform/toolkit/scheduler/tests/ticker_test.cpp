/*
 * Checks when a ticker runs its callback and what elapsed time it passes, by drawing scheduler
 * frames at hand-picked millisecond stamps. The fixture's callback appends each elapsed time to
 * ticks, and the issue hook appends messages to issues, so a test can compare whole lists.
 * hasScheduledFrame() shows whether the ticker has asked for another frame. A test must call
 * start() before a frame can reach the ticker.
 */
#include "toolkit/scheduler/ticker.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/scheduler/scheduler.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace tk {
namespace ticker_test {

using quorl::EngineContext;
using quorl::FakeClock;

class TickerTest : public ::testing::Test {
protected:
    TickerTest()
    {
        engine.slot<IssueSink>().setHook([this](const Issue& i) { issues.push_back(i.message); });
    }

    void frameAt(std::int64_t ms) { scheduler.drawFrame(Duration::fromMilliseconds(ms)); }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("test")}};
    EngineContext::Scope scope{engine};
    Scheduler scheduler;
    std::vector<std::int64_t> ticks;
    std::vector<QString> issues;
    // Declared last so it is destroyed first: its destructor may still cancel a callback on the
    // scheduler.
    Ticker ticker{scheduler,
                  [this](Duration elapsed) { ticks.push_back(elapsed.inMilliseconds()); }};
};

TEST_F(TickerTest, ReportsTimeSinceItsFirstFrame)
{
    ticker.start();
    EXPECT_TRUE(scheduler.hasScheduledFrame());
    frameAt(1000);
    frameAt(1016);
    frameAt(1050);
    // The first stamp, 1000, becomes the start, so the frame at 1050 reports 1050 - 1000 = 50.
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{0, 16, 50}));
    EXPECT_TRUE(scheduler.hasScheduledFrame());
}

TEST_F(TickerTest, StopsAskingForFramesWhenStopped)
{
    ticker.start();
    frameAt(0);
    ticker.stop();
    EXPECT_FALSE(ticker.isActive());
    // The frame already asked for still comes, but asks for no next one.
    frameAt(16);
    EXPECT_FALSE(scheduler.hasScheduledFrame());
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{0}));
    // Started again, it counts from its new first frame.
    ticker.start();
    frameAt(100);
    frameAt(116);
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{0, 0, 16}));
}

TEST_F(TickerTest, MutedTickerKeepsItsStartButIsNotCalled)
{
    ticker.start();
    frameAt(0);
    ticker.setMuted(true);
    EXPECT_TRUE(ticker.isActive());
    EXPECT_FALSE(ticker.isTicking());
    frameAt(16);
    EXPECT_FALSE(scheduler.hasScheduledFrame());
    ticker.setMuted(false);
    frameAt(200);
    // The start stays 0 through muting, so 200 reports 200, and the frame at 16 left no entry.
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{0, 200}));
}

TEST_F(TickerTest, CallbackThatStopsTheTickerEndsTheTicks)
{
    Ticker selfStopping{scheduler, [&](Duration) {
                            ticks.push_back(-1);
                            // tick() checks isTicking() only after this callback returns, so no
                            // further frame is requested.
                            selfStopping.stop();
                        }};
    selfStopping.start();
    frameAt(0);
    frameAt(16);
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{-1}));
    EXPECT_FALSE(scheduler.hasScheduledFrame());
}

TEST_F(TickerTest, StartingTwiceIsReported)
{
    ticker.start();
    ticker.start();
    // Asserted, not expected, because issues[0] below needs an element.
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_TRUE(issues[0].contains(QStringLiteral("started twice")));
}

} // namespace ticker_test
} // namespace tk
