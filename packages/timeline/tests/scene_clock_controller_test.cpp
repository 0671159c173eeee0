// The scene clock on fake time: snapping, configuring, playing against the wall clock, scrubbing
// and the hold of nested renders.

#include "timeline/scene_clock_controller.h"

#include "base/value_map.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

class SceneClockTest : public ::testing::Test {
protected:
    SceneClockTest()
    {
        m_listener = m_clock.addListener([this] { ++m_notified; });
        m_clock.configure(5, 30);
        m_notified = 0;
    }
    ~SceneClockTest() override { m_clock.dispose(); }

    std::shared_ptr<FakeClock> m_time = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_time, {}}};
    EngineContext::Scope m_scope{m_engine};
    SceneClockController m_clock;
    Subscription m_listener;
    int m_notified = 0;
};

TEST_F(SceneClockTest, SeeksSnapToWholeFramesWithinTheScene)
{
    struct Case {
        double seconds;
        double position;
    };
    for (const Case c : {Case{1.01, 1.0}, Case{-1, 0}, Case{99, 5}, Case{2.0166, 2.0},
                         Case{2.02, 2.0 + 1.0 / 30}, Case{std::nan(""), 0}}) {
        m_clock.seek(c.seconds);
        EXPECT_DOUBLE_EQ(m_clock.position(), c.position) << c.seconds;
    }
    m_clock.seek(1.0);
    const int before = m_notified;
    m_clock.seek(1.01); // snaps to where it is
    EXPECT_EQ(m_notified, before);
}

TEST_F(SceneClockTest, ConfigureDefaultsFpsAndPullsThePositionIn)
{
    m_clock.configure(5, 0);
    EXPECT_DOUBLE_EQ(m_clock.fps(), 30);
    EXPECT_EQ(m_notified, 1); // the fps passed in differed, even though 30 is stored again
    m_clock.configure(5, 30);
    EXPECT_EQ(m_notified, 1);
    m_clock.seek(4);
    m_clock.configure(3, 30);
    EXPECT_DOUBLE_EQ(m_clock.position(), 3);
    EXPECT_EQ(m_notified, 3);
}

TEST_F(SceneClockTest, PlaysAgainstTheWallClockAndStopsAtTheEnd)
{
    m_clock.setPlaying(true);
    m_time->advanceMillis(1000);
    EXPECT_NEAR(m_clock.position(), 1.0, 1e-9);
    const int ticksPerSecond = m_notified;
    EXPECT_GE(ticksPerSecond, 29); // one change a frame, none twice for the same frame
    EXPECT_LE(ticksPerSecond, 31);
    m_time->advanceMillis(4500);
    EXPECT_FALSE(m_clock.playing());
    EXPECT_DOUBLE_EQ(m_clock.position(), 5);
    EXPECT_EQ(m_time->pendingTimers(), 0U);
    m_clock.setPlaying(true); // from the end: starts again at 0
    EXPECT_DOUBLE_EQ(m_clock.position(), 0);
    m_clock.setPlaying(false);
}

TEST_F(SceneClockTest, SeekWhilePlayingReanchors)
{
    m_clock.setPlaying(true);
    m_time->advanceMillis(500);
    m_clock.seek(3);
    m_time->advanceMillis(1000);
    EXPECT_NEAR(m_clock.position(), 4.0, 1e-9);
    m_clock.setPlaying(false);
}

TEST_F(SceneClockTest, RendersHoldTheClockUntilTheLastEnds)
{
    m_clock.setPlaying(true);
    m_clock.beginScrub();
    m_clock.beginRender();
    EXPECT_FALSE(m_clock.playing());
    EXPECT_FALSE(m_clock.scrubbing());
    m_clock.beginRender();
    m_clock.seek(2);
    m_clock.setPlaying(true);
    m_clock.beginScrub();
    EXPECT_DOUBLE_EQ(m_clock.position(), 0);
    EXPECT_FALSE(m_clock.playing());
    EXPECT_FALSE(m_clock.scrubbing());

    const int before = m_notified;
    m_clock.reportRender(1, 1000);
    m_clock.reportRender(9, 1000);
    EXPECT_EQ(m_notified, before); // still 0 %
    m_clock.reportRender(10, 1000);
    EXPECT_EQ(m_notified, before + 1);
    EXPECT_DOUBLE_EQ(m_clock.renderFraction(), 0.01);

    m_clock.endRender();
    EXPECT_TRUE(m_clock.rendering());
    m_clock.endRender();
    EXPECT_FALSE(m_clock.rendering());
    EXPECT_EQ(m_clock.totalFrames(), 0);
    const int after = m_notified;
    m_clock.endRender(); // without a render: nothing
    EXPECT_EQ(m_notified, after);
    m_clock.reportRender(5, 10); // not rendering: ignored
    EXPECT_EQ(m_clock.renderedFrames(), 0);
}

TEST_F(SceneClockTest, WhileRenderingBracketsTheJob)
{
    const int frames = m_clock.whileRendering([this](auto report) {
        EXPECT_TRUE(m_clock.rendering());
        report(5, 10);
        return m_clock.renderedFrames();
    });
    EXPECT_EQ(frames, 5);
    EXPECT_FALSE(m_clock.rendering());
}

TEST_F(SceneClockTest, Reports)
{
    m_clock.seek(2);
    EXPECT_EQ(m_clock.seekReport().toMap()->value(Value(u"at"_qs)).toNumber(), 2);
    ASSERT_TRUE(m_clock.momentReport());
    EXPECT_FALSE(m_clock.momentReport()->toMap()->value(Value(u"playing"_qs)).toBool());
    m_clock.configure(0, 30);
    EXPECT_FALSE(m_clock.momentReport());
}

} // namespace
} // namespace quorl
