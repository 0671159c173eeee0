/*
 * Drives animation controllers with hand-fed frames and compares values, statuses and the recorded
 * notifications with what the elapsed milliseconds should give. Tests mostly build their
 * controller through the fixture, start a run, then advance time with frameAfter or let settle
 * carry the run to its end. The first frame after a start counts as the run's time zero, which is
 * why frameAfter(0) comes before the frames that move the value. The last tests put reversed,
 * curved and delayed animations on top of a controller.
 */
#include "toolkit/animation/animation_controller.h"
#include "toolkit/animation/interval.h"

#include "animation_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tk {
namespace animation_controller_test {

using animation_test_support::FrameDriver;

class ControllerTest : public ::testing::Test {
protected:
    // Replaces the fixture's controller, so a reference from an earlier call must not be used
    // afterwards. The listeners are attached after construction, so the initial value and status
    // are not recorded.
    AnimationController& make(AnimationController::Options options)
    {
        controller = std::make_unique<AnimationController>(frames, options);
        statusSubscription = controller->addStatusListener(
            [this](AnimationStatus s) { statuses.push_back(animationStatusName(s)); });
        valueSubscription =
            controller->addListener([this] { values.push_back(controller->value()); });
        return *controller;
    }

    // Members are destroyed in reverse order: the subscriptions go first, then the lists their
    // callbacks write to, then the controller, and last the frames it runs on.
    FrameDriver frames;
    std::unique_ptr<AnimationController> controller;
    std::vector<QString> statuses;
    std::vector<double> values;
    quorl::Subscription statusSubscription;
    quorl::Subscription valueSubscription;
};

// These must match the texts from animationStatusName, because the tests compare recorded statuses
// as strings.
const QString dismissed = QStringLiteral("dismissed");
const QString forward = QStringLiteral("forward");
const QString reverse = QStringLiteral("reverse");
const QString completed = QStringLiteral("completed");

TEST_F(ControllerTest, ForwardRunsOverItsDurationAndCompletes)
{
    auto& c = make({.duration = Duration::fromMilliseconds(100)});
    EXPECT_EQ(c.status(), AnimationStatus::dismissed);
    c.forward();
    EXPECT_EQ(statuses, (std::vector<QString>{forward}));
    frames.frameAfter(0);
    EXPECT_DOUBLE_EQ(c.value(), 0.0);
    frames.frameAfter(25);
    EXPECT_DOUBLE_EQ(c.value(), 0.25);
    frames.frameAfter(50);
    EXPECT_DOUBLE_EQ(c.value(), 0.75);
    EXPECT_TRUE(c.isAnimating());
    frames.frameAfter(25);
    EXPECT_DOUBLE_EQ(c.value(), 1.0);
    EXPECT_EQ(statuses, (std::vector<QString>{forward, completed}));
    EXPECT_FALSE(c.isAnimating());
    // A run that completes leaves no frame requested, unlike a stop midway, after which one is
    // still pending.
    EXPECT_EQ(frames.settle(), 0);
}

TEST_F(ControllerTest, ReverseMidwayTakesItsShareOfTheReverseDuration)
{
    auto& c = make({.duration = Duration::fromMilliseconds(100),
                    .reverseDuration = Duration::fromMilliseconds(200)});
    c.forward();
    frames.frameAfter(0);
    frames.frameAfter(50);
    c.reverse();
    // Half the range back at the reverse duration: 100 ms.
    frames.frameAfter(0);
    // 50 of those 100 ms cover half of the remaining 0.5, which leaves 0.25.
    frames.frameAfter(50);
    EXPECT_DOUBLE_EQ(c.value(), 0.25);
    frames.frameAfter(50);
    EXPECT_DOUBLE_EQ(c.value(), 0.0);
    EXPECT_EQ(statuses, (std::vector<QString>{forward, reverse, dismissed}));
}

TEST_F(ControllerTest, StatusSequences)
{
    struct Case {
        const char* name;
        std::function<void(AnimationController&)> run;
        std::vector<QString> expected;
    };
    const std::vector<Case> cases = {
        {"forward from the end is completed at once",
         [](AnimationController& c) {
             // Setting the upper bound already reports completed. The forward that follows has no
             // distance to run and adds no entry.
             c.setValue(1);
             c.forward();
         },
         {completed}},
        {"reverse from the start stays dismissed", [](AnimationController& c) { c.reverse(); }, {}},
        {"animateBack reports reverse then dismissed",
         [](AnimationController& c) {
             // A value between the bounds reports forward by itself, which accounts for the first
             // expected entry.
             c.setValue(0.5);
             c.animateBack(0);
         },
         {forward, reverse, dismissed}},
        {"animateTo a middle value completes there",
         [](AnimationController& c) { c.animateTo(0.5); },
         {forward, completed}},
        {"zero duration jumps",
         [](AnimationController& c) { c.animateTo(1, Duration{}); },
         {completed}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // make does not empty the list, so without this a case would also see the statuses of the
        // cases before it.
        statuses.clear();
        auto& c = make({.duration = Duration::fromMilliseconds(100)});
        testCase.run(c);
        frames.settle();
        EXPECT_EQ(statuses, testCase.expected);
    }
}

TEST_F(ControllerTest, StopKeepsValueAndStatus)
{
    auto& c = make({.duration = Duration::fromMilliseconds(100)});
    c.forward();
    frames.frameAfter(0);
    frames.frameAfter(30);
    c.stop();
    EXPECT_EQ(c.status(), AnimationStatus::forward);
    EXPECT_DOUBLE_EQ(c.value(), 0.3);
    EXPECT_EQ(frames.settle(), 1); // the frame already asked for, and no more
    EXPECT_DOUBLE_EQ(c.value(), 0.3);
}

TEST_F(ControllerTest, AnimateToMiddleValueTakesItsShareOfTheDuration)
{
    auto& c = make({.duration = Duration::fromMilliseconds(200)});
    // Half the range gets half of the 200 ms, so this run lasts 100 ms and stands at 0.25 after
    // 50.
    c.animateTo(0.5);
    frames.frameAfter(0);
    frames.frameAfter(50);
    EXPECT_DOUBLE_EQ(c.value(), 0.25);
    frames.frameAfter(50);
    EXPECT_DOUBLE_EQ(c.value(), 0.5);
    // Completed here means that an upward run reached its target, not that the value is at the
    // upper bound.
    EXPECT_EQ(c.status(), AnimationStatus::completed);
}

TEST_F(ControllerTest, SetValueLimitsToTheBoundsAndSettlesTheStatus)
{
    auto& c =
        make({.duration = Duration::fromMilliseconds(100), .lowerBound = -1, .upperBound = 2});
    c.setValue(5);
    EXPECT_DOUBLE_EQ(c.value(), 2);
    EXPECT_EQ(c.status(), AnimationStatus::completed);
    // NaN compares false with both bounds, so a plain clamp would let it through; the controller
    // is expected to fall back to the lower bound.
    c.setValue(std::nan(""));
    EXPECT_DOUBLE_EQ(c.value(), -1);
    EXPECT_EQ(c.status(), AnimationStatus::dismissed);
    c.setValue(0.5);
    // Nothing is running here: a value strictly between the bounds reads as forward even when it
    // was simply set.
    EXPECT_EQ(c.status(), AnimationStatus::forward);
    // One notification for each setValue call, carrying the value after limiting.
    EXPECT_EQ(values, (std::vector<double>{2, -1, 0.5}));
}

TEST_F(ControllerTest, RepeatAlternatesUntilStopped)
{
    auto& c = make({.duration = Duration::fromMilliseconds(100)});
    c.repeat({}, {}, /*reverse=*/true);
    frames.frameAfter(0);
    frames.frameAfter(50);
    EXPECT_DOUBLE_EQ(c.value(), 0.5);
    // 125 ms in total: one full leg up, then 25 ms back down, so 1 - 0.25.
    frames.frameAfter(75);
    EXPECT_NEAR(c.value(), 0.75, 1e-9); // on its way back
    // 225 ms in total is 25 ms into the third leg, which runs upwards again.
    frames.frameAfter(100);
    EXPECT_NEAR(c.value(), 0.25, 1e-9); // forward again
    EXPECT_TRUE(c.isAnimating());
    c.stop();
    EXPECT_EQ(frames.settle(), 1);
    // Turning round within a repeat is not a status change, and neither is stopping, so the list
    // holds one entry.
    EXPECT_EQ(statuses, (std::vector<QString>{forward}));
}

TEST_F(ControllerTest, RepeatWithoutPeriodIsReported)
{
    // With neither a duration nor a period there is no cycle length, so repeat must stay idle and
    // report a single issue.
    auto& c = make({});
    c.repeat();
    EXPECT_FALSE(c.isAnimating());
    ASSERT_EQ(frames.issues.size(), 1u);
}

TEST_F(ControllerTest, FlingSettlesAtTheBoundItHeadsFor)
{
    // No duration is set, because a fling runs on its velocity alone.
    auto& c = make({.value = 0.5});
    c.fling(2.0);
    EXPECT_EQ(c.status(), AnimationStatus::forward);
    frames.settle();
    // Coming within a tolerance of the bound is not enough: the final value must be the bound
    // itself.
    EXPECT_DOUBLE_EQ(c.value(), 1.0);
    EXPECT_EQ(c.status(), AnimationStatus::completed);

    c.fling(-2.0);
    EXPECT_EQ(c.status(), AnimationStatus::reverse);
    frames.settle();
    EXPECT_DOUBLE_EQ(c.value(), 0.0);
    EXPECT_EQ(c.status(), AnimationStatus::dismissed);
}

TEST_F(ControllerTest, ReducedMotionShortensNormalAnimationsAndKeepsPreservedOnes)
{
    frames.reducedMotion = true;
    auto& normal = make({.duration = Duration::fromMilliseconds(1000)});
    normal.forward();
    frames.frameAfter(0);
    frames.frameAfter(25);
    EXPECT_DOUBLE_EQ(normal.value(), 0.5); // 1000 ms at 5 %: 50 ms
    frames.settle();

    // This call destroys the controller that `normal` refers to, so that check has to be finished
    // by now.
    auto& preserved = make(
        {.duration = Duration::fromMilliseconds(1000), .behavior = AnimationBehavior::preserve});
    preserved.forward();
    frames.frameAfter(0);
    frames.frameAfter(500);
    // Halfway after 500 ms shows the full 1000 ms in use, although reduced motion is still on.
    EXPECT_DOUBLE_EQ(preserved.value(), 0.5);
}

TEST_F(ControllerTest, MutedTickerHoldsTheAnimation)
{
    // A provider whose tickers are muted (a hidden subtree).
    struct MutedProvider : TickerProvider {
        Scheduler* scheduler;
        std::unique_ptr<Ticker> createTicker(Ticker::TickCallback onTick) override
        {
            auto ticker = std::make_unique<Ticker>(*scheduler, std::move(onTick));
            // Muting happens before the ticker is handed over, so the controller never holds an
            // unmuted one.
            ticker->setMuted(true);
            return ticker;
        }
    } muted;
    // Must be set before the controller is built on this provider, since createTicker dereferences
    // the pointer.
    muted.scheduler = &frames.scheduler;
    AnimationController c(muted, {.duration = Duration::fromMilliseconds(100)});
    c.forward();
    // The run counts as started, with status forward, yet a muted ticker asks for no frame and the
    // value stays put.
    EXPECT_FALSE(frames.scheduler.hasScheduledFrame());
    EXPECT_DOUBLE_EQ(c.value(), 0.0);
    EXPECT_EQ(c.status(), AnimationStatus::forward);
}

TEST_F(ControllerTest, ReverseAnimationMirrorsValueAndStatus)
{
    auto& c = make({.duration = Duration::fromMilliseconds(100)});
    // The empty deleter makes this a non-owning handle. The fixture's unique_ptr remains the
    // owner, and a normal deleter would destroy the controller twice.
    AnimationPtr shared(controller.get(), [](Animation*) {});
    ReverseAnimation reversed(shared);
    std::vector<QString> seen;
    auto sub = reversed.addStatusListener(
        [&](AnimationStatus s) { seen.push_back(animationStatusName(s)); });
    // The controller rests at 0 and dismissed, so its mirror starts at 1 and completed.
    EXPECT_DOUBLE_EQ(reversed.value(), 1.0);
    EXPECT_EQ(reversed.status(), AnimationStatus::completed);
    c.forward();
    frames.settle();
    EXPECT_EQ(seen, (std::vector<QString>{reverse, dismissed}));
}

TEST_F(ControllerTest, CurvedAnimationKeepsTheCurveOfTheRunUnderWay)
{
    auto& c = make({.duration = Duration::fromMilliseconds(100)});
    AnimationPtr shared(controller.get(), [](Animation*) {});
    CurvedAnimation curved(shared, curveRef(Curves::easeIn), curveRef(Curves::easeOut));
    c.forward();
    frames.frameAfter(0);
    frames.frameAfter(50);
    EXPECT_DOUBLE_EQ(curved.value(), Curves::easeIn.transform(0.5));
    // Turning back mid-way keeps the forward curve until the run ends.
    c.reverse();
    frames.frameAfter(0);
    frames.frameAfter(25);
    // The controller has gone back from 0.5 to 0.25. Still using easeIn keeps the output from
    // jumping at the turn, where the two curves may differ.
    EXPECT_DOUBLE_EQ(curved.value(), Curves::easeIn.transform(0.25));
    frames.settle();
    // The previous run has ended, so this reverse from 1.0 is a new run and takes the second
    // curve.
    c.reverse(1.0);
    frames.frameAfter(0);
    frames.frameAfter(50);
    EXPECT_DOUBLE_EQ(curved.value(), Curves::easeOut.transform(0.5));
}

TEST_F(ControllerTest, IntervalHoldsStillForTheDelay)
{
    // 100 ms of delay before a 400 ms run: the value does not move during the first fifth.
    auto& c = make({.duration = Duration::fromMilliseconds(500)});
    AnimationPtr shared(controller.get(), [](Animation*) {});
    // The start of the interval is delay / total: 100 / 500 = 0.2.
    CurvedAnimation delayed(shared, std::make_shared<Interval>(0.2, 1.0));
    c.forward();
    frames.frameAfter(0);
    frames.frameAfter(100);
    EXPECT_DOUBLE_EQ(delayed.value(), 0.0);
    frames.frameAfter(200);
    // 300 of 500 ms is 0.6, and (0.6 - 0.2) / (1.0 - 0.2) = 0.5.
    EXPECT_DOUBLE_EQ(delayed.value(), 0.5);
    // An empty interval at the end jumps when the run ends.
    Interval atEnd(1.0, 1.0);
    // With begin equal to end there is no span to divide by, so the result must be 0 before the
    // point and 1 at it.
    EXPECT_EQ(atEnd.transform(0.99), 0.0);
    EXPECT_EQ(atEnd.transform(1.0), 1.0);
}

} // namespace animation_controller_test
} // namespace tk
