// The scene timeline's geometry: tick steps and lists, frame steps, seconds labels and keyframe
// drops, as tables of named cases.

#include "timeline/timeline_geometry.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(TimelineGeometry, TickStepsAreTheFirstAtLeast56PixelsWide)
{
    const struct {
        const char* name;
        double duration, width, step;
    } cases[] = {
        {"56 px a second", 10, 560, 1},
        {"55.9 px a second", 10, 559, 2},
        {"a wide short scene", 1, 1000, 0.1},
        {"a long scene in a narrow lane", 3600, 100, 300},
        {"duration 0", 0, 600, 300},
        {"width 0", 10, 0, 300},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimelineGeometry(c.duration, c.width, 30).tickSeconds(), c.step) << c.name;
}

TEST(TimelineGeometry, TicksEndWithTheDurationInsteadOfAnyTickWithinHalfAStep)
{
    using Ticks = std::vector<double>;
    EXPECT_EQ(TimelineGeometry(5, 300, 30).ticks(), (Ticks{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(TimelineGeometry(5.3, 318, 30).ticks(), (Ticks{0, 1, 2, 3, 4, 5.3}));
    EXPECT_EQ(TimelineGeometry(0, 600, 30).ticks(), (Ticks{0}));
    // Steps of 0.1 add up to 0.30000000000000004; the ticks are rounded to milliseconds.
    EXPECT_EQ(TimelineGeometry(0.5, 1000, 30).ticks()[3], 0.3);
}

TEST(TimelineGeometry, PixelsAndSecondsWithoutAScaleSitAtZero)
{
    const TimelineGeometry none(0, 600, 30);
    EXPECT_EQ(none.pixelsPerSecond(), 0);
    EXPECT_EQ(none.xOf(4), 0);
    EXPECT_EQ(none.secondsOf(300), 0);
    const TimelineGeometry ten(10, 500, 25);
    EXPECT_EQ(ten.secondsOf(125), 2.5);
    EXPECT_EQ(ten.secondsOf(-20), 0);
    EXPECT_EQ(ten.secondsOf(900), 10);
    EXPECT_EQ(ten.frameOf(0.02), 1); // 0.5 frames rounds away from zero
    EXPECT_EQ(ten.snapToFrame(1.03), 1.04);
    EXPECT_EQ(TimelineGeometry(10, 500, 0).snapToFrame(1.03), 1.03);
}

TEST(TimelineGeometry, FrameStepsStayInsideTheScene)
{
    const struct {
        const char* name;
        double position;
        int direction;
        double expected;
    } cases[] = {
        {"back from 0", 0, -1, 0},
        {"on from the end", 2, 1, 2},
        {"on from between frames", 1.01, 1, 1.1},
        {"back from between frames", 1.06, -1, 1.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(steppedTime(c.position, c.direction, 2, 10), c.expected, 1e-12) << c.name;
}

TEST(TimelineGeometry, SecondsLabelsAreWholeOrTwoDecimals)
{
    EXPECT_EQ(timelineSecondsLabel(2), u"2");
    EXPECT_EQ(timelineSecondsLabel(2.5), u"2.50");
    EXPECT_EQ(timelineSecondsLabel(0.1), u"0.10");
    EXPECT_EQ(timelineSecondsLabel(0), u"0");
}

TEST(TimelineGeometry, AKeyframeDropUnderHalfAFrameMovesNothing)
{
    // fps 30: half a frame is 1/60 s.
    EXPECT_FALSE(keyframeDropTime(1.01, 0, 1.0, 30));
    EXPECT_EQ(keyframeDropTime(1.5, 0.5, 0.5, 30), 1.0);
    // Dragged before the row's origin: the drag stops at the origin, which is own time 0.
    EXPECT_EQ(keyframeDropTime(0.5, 0.5, 0.4, 30), 0.0);
}

} // namespace
} // namespace quorl
