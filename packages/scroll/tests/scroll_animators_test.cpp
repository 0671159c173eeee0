/*
 * Steps scroll animations and held-key acceleration frame by frame and checks offsets, speeds and
 * log lines. The animator shares its offset and limits with a ScrollStateHolder, which the tests
 * read and adjust directly, and it calls back on each change that the fixture counts. Tickers come
 * from the scheduler of the current binding, so motion advances as the tester is pumped. The
 * accelerator is watched through the distances it hands to its callback.
 */
#include "scroll/scroll_animators.h"

#include "testing/support/log_capture.h"

#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/layout_views.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Tickers on the test binding's scheduler: frames come from ViewTester::pump.
class TestTickers final : public tk::TickerProvider {
public:
    // Looks up the binding at the time of the call, so a ticker belongs to the tester that is
    // current then.
    std::unique_ptr<tk::Ticker> createTicker(tk::Ticker::TickCallback onTick) override
    {
        return std::make_unique<tk::Ticker>(tk::Binding::current().scheduler(), std::move(onTick));
    }
};

struct AnimatorFixture {
    // Declared first, so it is built before the other members and destroyed after them; the
    // tickers run on its frames.
    tk::ViewTester tester;
    TestTickers tickers;
    std::shared_ptr<ScrollStateHolder> holder = std::make_shared<ScrollStateHolder>(
        ScrollStateHolder{.offset = 0, .maxOffset = 500, .clampEdges = true});
    int ticks = 0;
    testing::LogCapture log{u"ANIM"_qs};

    AnimatorFixture() { tester.pumpView(tk::make<tk::SizedBox>({})); }

    // The callback writes to this fixture, so the animator has to be destroyed first; the tests
    // declare it after the fixture for that.
    std::unique_ptr<ScrollAnimator> make(AnimationConfig config = CurvedAnimationConfig{})
    {
        return std::make_unique<ScrollAnimator>(
            config, [this] { ++ticks; }, holder, tickers);
    }
    void frames(int milliseconds)
    {
        for (int elapsed = 0; elapsed < milliseconds; elapsed += 16)
            tester.pump(Duration::fromMilliseconds(16));
    }
};

TEST(ScrollAnimatorTest, ShortMovesJumpAndTargetsAreClamped)
{
    AnimatorFixture fixture;
    auto animator = fixture.make();
    animator->syncOffset(100);
    // A way of 0.4 px is too short to animate: the offset is set at once, with one tick and no
    // frame pumped. The exact log also shows that syncOffset() writes no line of its own.
    animator->animateTo(100.4);
    EXPECT_EQ(fixture.log.messages(),
              (QStringList{u"animateTo(100.4) clamped=100.4 from=100.0 dist=0.4"_qs,
                           u"jumpTo(100.4) from=100.0 wasAnimating=false"_qs}));
    EXPECT_EQ(fixture.ticks, 1);
    EXPECT_EQ(fixture.holder->offset, 100.4);

    animator->animateTo(900);
    EXPECT_EQ(fixture.log.messages().last(),
              u"animateTo(900.0) clamped=500.0 from=100.4 dist=399.6");
    fixture.frames(400);
    EXPECT_EQ(animator->offset(), 500);
    EXPECT_FALSE(animator->isAnimating());
}

TEST(ScrollAnimatorTest, RetargetShortensTheRestOfTheWayDownToAQuarter)
{
    struct Case {
        double target;
        double duration;
    };
    // A full move of 400 takes 0.3 s. With 200 to go, the share is a half: 0.15 s. With 20 to go
    // it would be 0.015 s, but a quarter of the full time is the least: 0.075 s.
    for (const Case c : {Case{200, 0.15}, Case{20, 0.075}}) {
        AnimatorFixture fixture;
        // With the fixture's limit of 500, a target 200 beyond the current offset could be clamped
        // and the distance would no longer be 200.
        fixture.holder->maxOffset = 1000;
        auto animator = fixture.make();
        animator->animateTo(400);
        fixture.tester.pump(Duration::fromMilliseconds(16));
        // Retarget from wherever the motion is now to a point `c.target` away from it.
        animator->retarget(animator->offset() + c.target);
        EXPECT_NEAR(animator->durationSeconds(), c.duration, 1e-9) << c.target;
    }
    AnimatorFixture fixture;
    auto animator = fixture.make();
    animator->animateTo(300);
    animator->retarget(300.3);
    EXPECT_EQ(fixture.log.messages().last(),
              u"retarget(300.3) SKIP — same as current target 300.0");
}

TEST(ScrollAnimatorTest, FlingsStopAtTheEdgeAndOverscrollSnapsBack)
{
    AnimatorFixture fixture;
    auto animator = fixture.make();
    animator->syncOffset(500);
    animator->fling(3000); // its end clamps to where it is: nothing starts
    EXPECT_FALSE(animator->isAnimating());

    animator->syncOffset(400);
    animator->fling(3000);
    // The velocity has to drop to 0 at the edge along with the offset, not run on against it.
    fixture.frames(500);
    EXPECT_EQ(animator->offset(), 500);
    EXPECT_EQ(animator->velocity(), 0);
    EXPECT_FALSE(animator->isAnimating());

    // The unclamped variant is needed to place the offset outside the range, as a drag past the
    // start does.
    animator->syncOffsetUnclamped(-40);
    animator->snapBackToBounds();
    EXPECT_TRUE(animator->inSnapBack());
    fixture.frames(1500);
    EXPECT_NEAR(animator->offset(), 0, 0.5);
    EXPECT_FALSE(animator->inSnapBack());

    // Less than half a pixel outside: the offset is put on the edge at once, without a snap-back
    // animation.
    animator->syncOffsetUnclamped(-0.3);
    animator->snapBackToBounds();
    EXPECT_EQ(animator->offset(), 0);
    EXPECT_FALSE(animator->isAnimating());
}

TEST(HeldKeyAcceleratorTest, SpeedRampsAndDebounceRefusesQuickPresses)
{
    AnimatorFixture fixture;
    std::vector<double> steps;
    HeldKeyAccelerator accelerator(
        Duration::fromMilliseconds(80), Duration::fromMilliseconds(150),
        [&steps](ScrollAxisDirection, double distance) { steps.push_back(distance); },
        fixture.tickers, {});
    // 13 frames, 208 ms, which is well past the 80 ms delay.
    fixture.frames(200); // primed, then muted while idle
    EXPECT_TRUE(accelerator.onKeyDown(ScrollAxisDirection::down));
    fixture.frames(16);
    // Idle longer than the delay: active at the first tick, moving 48 ms at the minimum speed.
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_NEAR(steps.front(), 200 * 0.048, 1e-6);
    EXPECT_FALSE(accelerator.onKeyDown(ScrollAxisDirection::down)); // held already
    fixture.frames(800);
    // A step is speed times frame time, 1500 * 0.016 = 24 px, so dividing by 0.016 gives the speed
    // back.
    EXPECT_NEAR(steps.back() / 0.016, 1500, 1); // after the ramp: the maximum
    // While Down is held and active, an Up press and a quick Down press again.
    EXPECT_TRUE(accelerator.onKeyDown(ScrollAxisDirection::up));
    fixture.frames(32);
    EXPECT_FALSE(accelerator.onKeyDown(ScrollAxisDirection::up)); // within 150 ms: refused
    // The release clears the debounce: the same press that was just refused is accepted with no
    // time passed.
    accelerator.onKeyUp();
    EXPECT_TRUE(accelerator.onKeyDown(ScrollAxisDirection::up)); // after a release: never
}

} // namespace
} // namespace quorl
