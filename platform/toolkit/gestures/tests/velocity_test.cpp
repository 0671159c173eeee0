// The velocity tracker on recorded drags, and the fling velocity a drag reports.

#include "toolkit/gestures/drag.h"
#include "toolkit/gestures/tap.h"
#include "toolkit/gestures/velocity_tracker.h"

#include "gesture_test_support.h"

namespace tk {
namespace {

using quorl::Duration;

Duration ms(double t)
{
    // Durations count microseconds, so 8 ms becomes 8000; a fraction of a microsecond is cut off.
    return Duration{std::int64_t(t * 1000)};
}

TEST(VelocityTracker, EstimatesFromRecordedDrags)
{
    struct Sample {
        double t;
        double x;
        double y;
    };
    struct Case {
        const char* name;
        std::vector<Sample> samples;
        Offset expected;
    };
    // Velocities are in px/s: 64 px in 32 ms is 2 px/ms, or 2000. The accelerating case averages
    // only 160 / 40 = 4 px/ms, so a straight line through it would miss the 8000. In the 100 ms
    // case the newest sample is at 150 ms, which leaves those from 60 ms on, all resting at x =
    // 600.
    const Case cases[] = {
        {"steady motion, 2 px/ms right and 1 px/ms up",
         {{0, 0, 0}, {8, 16, -8}, {16, 32, -16}, {24, 48, -24}, {32, 64, -32}},
         {2000, -1000}},
        {"accelerating: the slope at the newest sample",
         // x = t^2 / 10: dx/dt at 40 ms is 8 px/ms
         {{0, 0, 0}, {10, 10, 0}, {20, 40, 0}, {30, 90, 0}, {40, 160, 0}},
         {8000, 0}},
        {"a pause longer than 40 ms before the release: nothing after it counts",
         {{0, 0, 0}, {8, 16, 0}, {16, 32, 0}, {80, 32, 0}},
         {0, 0}},
        {"only samples of the last 100 ms count",
         {{0, 0, 0}, {30, 300, 0}, {60, 600, 0}, {90, 600, 0}, {120, 600, 0}, {150, 600, 0}},
         {0, 0}},
        {"two samples are too few", {{0, 0, 0}, {8, 16, 0}}, {0, 0}},
        {"samples without time between them (synthetic input)",
         {{0, 0, 0}, {0, 10, 0}, {0, 20, 0}, {0, 30, 0}},
         {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VelocityTracker tracker;
        for (const Sample& s : c.samples)
            tracker.addPosition(ms(s.t), {s.x, s.y});
        const Offset v = tracker.velocity();
        EXPECT_NEAR(v.dx, c.expected.dx, 1e-6);
        EXPECT_NEAR(v.dy, c.expected.dy, 1e-6);
    }
}

TEST(VelocityTracker, FitsAreExactForPolynomialsAndConfidentWhenTheyMatch)
{
    const LeastSquaresSolver solver({0, 1, 2, 3}, {1, 3, 7, 13}, {1, 1, 1, 1});
    const std::optional<LeastSquaresSolver::Fit> fit = solver.solve(2);
    // Checked first because the lines below read through the optional, which is empty when no fit
    // can be made.
    ASSERT_TRUE(fit);
    EXPECT_NEAR(fit->coefficients[0], 1, 1e-9); // y = 1 + x + x^2
    EXPECT_NEAR(fit->coefficients[1], 1, 1e-9);
    EXPECT_NEAR(fit->coefficients[2], 1, 1e-9);
    EXPECT_NEAR(fit->confidence, 1, 1e-9);
    // A curve of degree 2 has three coefficients, and two points cannot fix them.
    EXPECT_FALSE(LeastSquaresSolver({0, 1}, {0, 1}, {1, 1}).solve(2)) << "too few points";
}

class DragVelocity : public testing::GestureTest {};

TEST_F(DragVelocity, AFlingReportsItsVelocityAndASlowReleaseReportsNone)
{
    std::vector<DragEndDetails> ends;
    // The empty handler matters: without a callback the tap would refuse the pointer and not
    // compete with the drag.
    add<TapGestureRecognizer>(TapGestureRecognizer::Callbacks{.onTap = [] {}});
    add<DragGestureRecognizer>(DragAxis::vertical,
                               DragGestureRecognizer::Callbacks{
                                   .onEnd = [&](const DragEndDetails& d) { ends.push_back(d); }});
    // A recorded flick: 3 px/ms down (and some sideways movement the axis ignores).
    down(1, {50, 0});
    for (int i = 1; i <= 6; ++i) {
        wait(8);
        // 24 px every 8 ms is 3 px/ms, the 3000 px/s expected below.
        move(1, {50.0 + i, 24.0 * i});
    }
    up(1, {56, 144});
    // A slow drag: released after resting.
    down(2, {50, 0});
    for (int i = 1; i <= 6; ++i) {
        wait(8);
        move(2, {50, 24.0 * i});
    }
    // A rest longer than the 40 ms pause after which earlier movement no longer counts, so the
    // same path ends with no velocity.
    wait(100);
    up(2, {50, 144});
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_NEAR(ends[0].velocity.dy, 3000, 1e-6);
    EXPECT_EQ(ends[0].velocity.dx, 0);
    EXPECT_NEAR(*ends[0].primaryVelocity, 3000, 1e-6);
    EXPECT_EQ(ends[1].velocity, (Offset{0, 0})) << "a release after a rest is no fling";
}

TEST_F(DragVelocity, FlingsAreCappedAtTheFastestVelocity)
{
    std::optional<DragEndDetails> end;
    add<DragGestureRecognizer>(
        DragAxis::free,
        DragGestureRecognizer::Callbacks{.onEnd = [&](const DragEndDetails& d) { end = d; }});
    down(1, {0, 0});
    for (int i = 1; i <= 5; ++i) {
        wait(1);
        // 100 px per millisecond is 100000 px/s, far above the 8000 at which the reported velocity
        // is capped.
        move(1, {100.0 * i, 0});
    }
    up(1, {500, 0});
    ASSERT_TRUE(end);
    EXPECT_NEAR(end->velocity.dx, 8000, 1e-6);
}

} // namespace
} // namespace tk
