// Pointer input through the Binding: gesture detectors, hit testing through transforms, mouse
// regions and cursors, tap regions, scroll signals and bad input.

#include "input_test_views.h"

#include "toolkit/gestures/gesture_binding.h"
#include "toolkit/rendering/mouse_tracker.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/pointer_views.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <limits>

namespace tk {
namespace {

using quorl::Duration;
using testing::at;
using testing::box;
using testing::layers;
using testing::solid;

TEST(GestureDetectorView, ASingleTapWaitsOnlyWhereADoubleTapHandlerExists)
{
    ViewTester t;
    QStringList log;
    // Both variants carry the same key, so one finder serves for both, and the only difference
    // between them is the double tap handler.
    auto detector = [&](bool withDoubleTap) {
        GestureDetector::Props p{.key = valueKey(quorl::Value(u"target"_qs)),
                                 .child = solid(100, 100)};
        p.onTap = [&] { log << u"tap"_qs; };
        if (withDoubleTap)
            p.onDoubleTap = [&] { log << u"double tap"_qs; };
        return layers({at(0, 0, make<GestureDetector>(std::move(p)))});
    };
    const Finder target = Finder::byKey(quorl::Value(u"target"_qs));

    t.pumpView(detector(false));
    t.tap(target);
    EXPECT_EQ(log, QStringList({u"tap"_qs}));

    log.clear();
    t.pumpView(detector(true));
    t.tap(target);
    EXPECT_TRUE(log.isEmpty()) << "the tap waits for a second one";
    // Lets the wait for a second tap run out, after which the first one is delivered as a plain
    // tap.
    t.pump(Duration::fromMilliseconds(300));
    EXPECT_EQ(log, QStringList({u"tap"_qs}));

    log.clear();
    t.tap(target);
    // Short enough for the second tap to count as part of a double tap.
    t.pump(Duration::fromMilliseconds(120));
    t.tap(target);
    // Longer than the 300 ms that released the lone tap above, so a stray single tap arriving late
    // would show up in the log.
    t.pump(Duration::fromMilliseconds(400));
    EXPECT_EQ(log, QStringList({u"double tap"_qs}));
}

TEST(GestureDetectorView, PositionsAreLocalThroughTransforms)
{
    ViewTester t;
    std::vector<Offset> downs;
    // A 200 x 100 detector shown at half size at (50, 50).
    t.pumpView(layers({at(
        50, 50,
        make<SizedBox>({.width = 100,
                        .height = 50,
                        .child = make<FittedBox>({.child = make<GestureDetector>(
                                                      {.child = solid(200, 100),
                                                       .onTapDown = [&](const TapDownDetails& d) {
                                                           downs.push_back(d.localPosition);
                                                       }})})}))}));
    // (60, 70) is (10, 20) from the box's corner; undoing the scale of one half gives (20, 40) in
    // the detector's own coordinates. The comparison allows for rounding in the transform.
    t.tapAt({60, 70});
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_NEAR(downs[0].dx, 20, 1e-9);
    EXPECT_NEAR(downs[0].dy, 40, 1e-9);
}

TEST(GestureDetectorView, PanUpdatesAreStepsAndTheEndCarriesTheFlingVelocity)
{
    ViewTester t;
    std::vector<Offset> steps;
    std::optional<Offset> endVelocity;
    // The empty onTap is there to give the pan a competitor for the same pointer; the pan must
    // still win once the pointer moves.
    t.pumpView(layers(
        {at(0, 0,
            make<GestureDetector>(
                {.key = valueKey(quorl::Value(1)),
                 .child = solid(300, 300),
                 .onTap = [] {},
                 .onPanUpdate = [&](const DragUpdateDetails& d) { steps.push_back(d.delta); },
                 .onPanEnd = [&](const DragEndDetails& d) { endVelocity = d.velocity; }}))}));
    // A drag of 100 in 4 moves makes steps of 25. The number of updates is left open, and only
    // their size is checked.
    t.drag(Finder::byKey(quorl::Value(1)), {100, 0}, 4);
    ASSERT_FALSE(steps.empty());
    for (const Offset& step : steps)
        EXPECT_EQ(step, (Offset{25, 0})) << "each update is the step since the previous one";
    ASSERT_TRUE(endVelocity);

    // Cleared so that the value checked next can only come from the fling, not from the drag
    // before it.
    endVelocity.reset();
    t.fling(Finder::byKey(quorl::Value(1)), {0, 100}, 1000);
    ASSERT_TRUE(endVelocity);
    // The velocity is estimated from the pointer's movement, hence the tolerance of 1 around the
    // requested 1000.
    EXPECT_NEAR(endVelocity->dy, 1000, 1);
}

TEST(GestureDetectorView, LongPressReportsWhereItStarted)
{
    ViewTester t;
    std::optional<LongPressStartDetails> start;
    bool tapped = false;
    t.pumpView(layers(
        {at(10, 10,
            make<GestureDetector>(
                {.key = valueKey(quorl::Value(1)),
                 .child = solid(40, 40),
                 .onTap = [&] { tapped = true; },
                 .onLongPressStart = [&](const LongPressStartDetails& d) { start = d; }}))}));
    // The press lands at the centre of the 40 x 40 box. With the box at (10, 10) that is (30, 30)
    // globally and (20, 20) locally.
    t.longPress(Finder::byKey(quorl::Value(1)));
    ASSERT_TRUE(start);
    EXPECT_EQ(start->globalPosition, (Offset{30, 30}));
    EXPECT_EQ(start->localPosition, (Offset{20, 20}));
    // Once the long press has been recognised, lifting the pointer must not count as a tap as
    // well.
    EXPECT_FALSE(tapped);
}

TEST(PointerViews, AbsorbAndIgnoreDecideWhatTheListenersBehindHear)
{
    ViewTester t;
    QStringList log;
    // Opaque behaviour makes the listener take hits over its whole area even without a child,
    // which is how both listeners below are used. The name is captured by value because the
    // callback outlives this call.
    auto listener = [&](QString name, ViewPtr child) {
        return make<Listener>(
            {.callbacks = {.onPointerDown = [&log, name](const PointerEvent&) { log << name; }},
             .behavior = HitTestBehavior::opaque,
             .child = std::move(child)});
    };
    // Later layers lie on top, so "front" is tested before "back" and, being opaque, hides it when
    // neither flag is set.
    auto scene = [&](bool absorbing, bool ignoring) {
        return layers({listener(u"back"_qs, {}),
                       make<IgnorePointer>(
                           {.ignoring = ignoring,
                            .child = make<AbsorbPointer>(
                                {.absorbing = absorbing, .child = listener(u"front"_qs, {})})})});
    };
    t.pumpView(scene(false, false));
    t.tapAt({5, 5});
    // The absorber takes the hit itself, so neither listener hears this tap and the log does not
    // grow. Three taps therefore leave two entries.
    t.pumpView(scene(true, false));
    t.tapAt({5, 5});
    // The ignoring box drops out of the hit test together with the front listener, and the tap
    // falls through to "back".
    t.pumpView(scene(false, true));
    t.tapAt({5, 5});
    EXPECT_EQ(log, QStringList({u"front"_qs, u"back"_qs}))
        << "an absorbing box hides everything; an ignoring box lets the back hear it";
}

// Records what nested mouse regions report, in order: their callbacks go to `log` and the cursor
// changes sent by the binding go to `cursors`.
class MouseRegions : public ::testing::Test {
public:
    // The handler is installed before any tree is pumped, so no cursor change is missed.
    MouseRegions()
    {
        t.binding().setCursorHandler(
            [this](MouseCursor cursor) { cursors << mouseCursorName(cursor); });
    }
    ViewPtr region(QString name, MouseCursor cursor, ViewPtr child)
    {
        return make<MouseRegion>(
            {.onEnter = [this, name](const PointerEvent&) { log << u"enter " + name; },
             .onHover = [this, name](const PointerEvent&) { log << u"hover " + name; },
             .onExit = [this, name](const PointerEvent&) { log << u"exit " + name; },
             .cursor = cursor,
             .child = std::move(child)});
    }
    // outer at `outerLeft` (200 x 200) holding inner (100 x 100) at its centre.
    ViewPtr scene(double outerLeft)
    {
        // The inner region starts 50 in from each side of the outer one: at outerLeft 0 it covers
        // x from 50 to 150, at 200 from 250 to 350. Its `defer` cursor leaves the choice to the
        // outer region.
        return layers(
            {at(outerLeft, 0,
                region(u"outer"_qs, MouseCursor::click,
                       make<SizedBox>(
                           {.width = 200,
                            .height = 200,
                            .child = make<Center>({.child = region(u"inner"_qs, MouseCursor::defer,
                                                                   box(100, 100))})})))});
    }

    ViewTester t;
    QStringList log;
    QStringList cursors;
};

TEST_F(MouseRegions, EnterAndExitOrderHoverOnlyWithoutButtonsAndTheCursor)
{
    t.pumpView(scene(0));
    t.hover({10, 10});
    t.hover({100, 100});
    t.hover({500, 500});
    // (10, 10) is in outer only, (100, 100) in both and (500, 500) in neither. Enters run from the
    // outside in, while hovers and exits run from the inside out.
    EXPECT_EQ(log, QStringList({u"enter outer"_qs, u"hover outer"_qs, u"enter inner"_qs,
                                u"hover inner"_qs, u"hover outer"_qs, u"exit inner"_qs,
                                u"exit outer"_qs}));
    // Three moves give two changes: inner defers to outer, so moving into it keeps "click" and
    // nothing is sent.
    EXPECT_EQ(cursors, QStringList({u"click"_qs, u"basic"_qs}));

    log.clear();
    // The pointer goes up in steps of 100 at x = 100. It is over both regions at y = 100 and ends
    // above them at y = -100, so each is entered and left once.
    t.dragFrom({100, 300}, {0, -400}, 4);
    EXPECT_EQ(log, QStringList(
                       {u"enter outer"_qs, u"enter inner"_qs, u"exit inner"_qs, u"exit outer"_qs}))
        << "a drag enters and exits but does not hover; the up re-tests at its position";
}

TEST_F(MouseRegions, TheLayoutMovingUnderARestingMouseIsFoundAfterTheFrame)
{
    t.pumpView(scene(0));
    t.hover({300, 100});
    EXPECT_TRUE(log.isEmpty());
    // The mouse stays at (300, 100) and no pointer event is sent. The outer region now spans 200
    // to 400 and the inner 250 to 350, so both lie under it. They report enter without hover
    // because the mouse itself did not move.
    t.pumpView(scene(200));
    EXPECT_EQ(log, QStringList({u"enter outer"_qs, u"enter inner"_qs}));
    log.clear();
    // Taking the mouse away leaves every region it was in, innermost first, just as moving out
    // would.
    t.removeMouse();
    EXPECT_EQ(log, QStringList({u"exit inner"_qs, u"exit outer"_qs}));
}

TEST(TapRegionView, ATapOutsideTheGroupFiresOutsideAndOneInsideDoesNot)
{
    ViewTester t;
    int outside = 0;
    // Only the address matters: being static, the object gives an id that no other live object
    // shares.
    static const int groupToken = 0;
    const auto group = reinterpret_cast<std::uintptr_t>(&groupToken);
    // The regions lie apart and only the first has a callback, so a count of one in the end means
    // a single report for the whole group.
    t.pumpView(layers({at(0, 0,
                          make<TapRegion>({.onTapOutside = [&](const PointerEvent&) { ++outside; },
                                           .groupId = group,
                                           .child = box(50, 50)})),
                       at(100, 0, make<TapRegion>({.groupId = group, .child = box(50, 50)}))}));
    t.tapAt({10, 10});
    t.tapAt({110, 10});
    EXPECT_EQ(outside, 0) << "the second region is in the same group";
    t.tapAt({300, 300});
    EXPECT_EQ(outside, 1);
}

TEST(ScrollSignals, GoToTheInnermostClaimantOnly)
{
    ViewTester t;
    QStringList log;
    // A listener under the pointer only puts in a claim here. The resolver picks one claim per
    // signal and calls its handler, so nested scrollables do not all move at once.
    auto claimant = [&](QString name, ViewPtr child) {
        return make<Listener>(
            {.callbacks = {.onPointerSignal =
                               [&t, &log, name](const PointerEvent& e) {
                                   t.binding().gestures().signalResolver().registerHandler(
                                       e, [&log, name](const PointerEvent& s) {
                                           log << name + u' ' + QString::number(s.scrollDelta.dy);
                                       });
                               }},
             .behavior = HitTestBehavior::opaque,
             .child = std::move(child)});
    };
    t.pumpView(claimant(u"outer"_qs, make<Center>({.child = claimant(u"inner"_qs, box(50, 50))})));
    // The inner box is centred in the outer listener and lies under this point, so both put in a
    // claim and the inner one wins. At (10, 10) only the outer one is hit.
    t.scroll({400, 300}, {0, 60});
    t.scroll({10, 10}, {0, -60});
    EXPECT_EQ(log, QStringList({u"inner 60"_qs, u"outer -60"_qs}));
}

TEST(BadPointerInput, IsReportedOrIgnoredAndNothingGetsStuck)
{
    ViewTester t;
    int taps = 0;
    bool throwing = true;
    t.pumpView(layers({at(0, 0, make<GestureDetector>({.child = solid(100, 100), .onTap = [&] {
                                                           // Counted before throwing, so a failed tap still
                                                           // shows that the handler ran.
                                                           ++taps;
                                                           if (throwing)
                                                               throw std::runtime_error(
                                                                   "tap failed");
                                                       }}))}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A position that is not a number is reported and the event dropped, so the up that follows
    // has no down to match and makes no tap. The move and the cancel belong to pointers that never
    // went down and are ignored without a report, leaving one issue in all.
    t.sendPointer({.kind = PointerEventKind::down, .pointer = 9, .position = {nan, 5}});
    t.sendPointer({.kind = PointerEventKind::up, .pointer = 9, .position = {5, 5}});
    t.sendPointer({.kind = PointerEventKind::move, .pointer = 77, .position = {5, 5}});
    t.sendPointer({.kind = PointerEventKind::cancel, .pointer = 78, .position = {5, 5}});
    std::vector<Issue> issues = t.takeIssues();
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_TRUE(issues[0].message.contains(u"not a number"));
    EXPECT_EQ(taps, 0);

    t.tapAt({5, 5});
    EXPECT_EQ(taps, 1);
    // Taking the issues also empties the list, so this count holds nothing from the bad events
    // above.
    issues = t.takeIssues();
    ASSERT_EQ(issues.size(), 1u) << "the throwing handler is reported";
    EXPECT_TRUE(issues[0].message.contains(u"tap failed"));
    throwing = false;
    // An exception that left the previous tap's arena unresolved would disturb this one; the
    // second count shows that the input state was cleaned up.
    t.tapAt({5, 5});
    EXPECT_EQ(taps, 2) << "no arena was left stuck";
    // Pointer 9's down was rejected, so it must not have left an arena waiting for an end.
    EXPECT_FALSE(t.binding().gestures().arena().hasArena(9));
}

} // namespace
} // namespace tk
