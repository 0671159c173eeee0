// Recognisers competing in the arena: who wins for which input, the double tap's timing on the
// fake clock, secondary taps, scale with two pointers and with a trackpad pinch.

#include "toolkit/gestures/double_tap.h"
#include "toolkit/gestures/drag.h"
#include "toolkit/gestures/long_press.h"
#include "toolkit/gestures/scale.h"
#include "toolkit/gestures/tap.h"

#include "gesture_test_support.h"

#include <cmath>
#include <numbers>

namespace tk {
namespace {

// The scripts below take no arguments, so a table can hold them as member pointers and run each
// against the recognisers a case names. They use pointers 1 and 2 only, the two whose arenas are
// checked afterwards.
class Recognizers : public testing::GestureTest {
public:
    // Adds a recogniser that logs its callbacks under a short name.
    void addLogging(const QString& kind)
    {
        if (kind == u"tap") {
            add<TapGestureRecognizer>(TapGestureRecognizer::Callbacks{
                .onTapDown = [this](const TapDownDetails&) { say(u"tap down"_qs); },
                .onTap = [this] { say(u"tap"_qs); },
                .onTapCancel = [this] { say(u"tap cancel"_qs); }});
        } else if (kind == u"double") {
            add<DoubleTapGestureRecognizer>(DoubleTapGestureRecognizer::Callbacks{
                .onDoubleTap = [this] { say(u"double tap"_qs); }});
        } else if (kind == u"long") {
            add<LongPressGestureRecognizer>(LongPressGestureRecognizer::Callbacks{
                .onLongPressStart = [this](const LongPressStartDetails&) { say(u"long press"_qs); },
                .onLongPressEnd =
                    [this](const LongPressEndDetails&) { say(u"long press end"_qs); }});
        } else if (kind == u"scale") {
            add<ScaleGestureRecognizer>(ScaleGestureRecognizer::Callbacks{
                .onStart = [this](const ScaleStartDetails&) { say(u"scale start"_qs); },
                .onEnd = [this](const ScaleEndDetails&) { say(u"scale end"_qs); }});
        } else {
            // A kind not matched so far becomes a drag, and a name other than "pan" or
            // "horizontal" gives a vertical one, so a misspelt kind does not fail here.
            const DragAxis axis = kind == u"pan"          ? DragAxis::free
                                  : kind == u"horizontal" ? DragAxis::horizontal
                                                          : DragAxis::vertical;
            // kind is captured by value, since the callbacks run long after addLogging has
            // returned. It is also the prefix of the log entries, which tells two drags in one
            // arena apart.
            add<DragGestureRecognizer>(
                axis,
                DragGestureRecognizer::Callbacks{
                    .onStart = [this, kind](const DragStartDetails&) { say(kind + u" start"); },
                    .onEnd = [this, kind](const DragEndDetails&) { say(kind + u" end"); },
                    .onCancel = [this, kind] { say(kind + u" cancel"); }});
        }
    }

    void quickTap()
    {
        down(1, {10, 10});
        wait(50);
        up(1, {10, 10});
        // Longer than the 300 ms a double tap waits for its second tap, so a single tap held back
        // by one has been decided before the log is compared.
        wait(400);
    }
    void hold()
    {
        down(1, {10, 10});
        // Long enough for the long press to start while the pointer is down; the up then gives its
        // end.
        wait(600);
        up(1, {10, 10});
    }
    void dragBy(Offset step)
    {
        Offset at{10, 10};
        down(1, at);
        // Five steps, 16 ms apart. With a step of (10, 0) the pointer goes from (10, 10) to (60,
        // 10) in 80 ms.
        for (int i = 0; i < 5; ++i) {
            wait(16);
            at = at + step;
            move(1, at);
        }
        up(1, at);
    }
    void dragRight() { dragBy({10, 0}); }
    void dragDown() { dragBy({0, 10}); }
    void doubleTap()
    {
        tap(1, {10, 10});
        wait(100);
        // 100 ms after the first tap and 2 px beside it, within the limits of a double tap. It is
        // a new pointer, so it has an arena of its own.
        tap(2, {12, 10});
        wait(400);
    }
    void mouseWiggle()
    {
        down(1, {10, 10});
        // Sent without a wait, so the movement alone decides, before a press deadline can report
        // the tap's down.
        move(1, {13, 10});
        up(1, {13, 10});
        wait(400);
    }
};

// Each case registers its recognisers in the listed order, plays one script and compares the
// complete log. Callbacks that must stay silent are thus checked as well: a drag that beats a tap
// shows no "tap down", because the first step of 10 px comes before the tap's delay is over.
TEST_F(Recognizers, ArenaOutcomesForEachPairOfRecognizers)
{
    struct Case {
        const char* name;
        QStringList recognizers;
        void (Recognizers::*script)();
        QStringList expected;
    };
    // An early "tap down" needs a cancel when the tap then loses. During a hold the deadline
    // reports the down, the long press wins, and the tap's rejection reports the cancel ahead of
    // "long press". In a quick tap with a pan, the pan gives up on the up, so its cancel comes
    // before the tap's down.
    const Case cases[] = {
        {"a tap alone", {u"tap"_qs}, &Recognizers::quickTap, {u"tap down"_qs, u"tap"_qs}},
        {"a single tap waits out a double tap, then wins",
         {u"tap"_qs, u"double"_qs},
         &Recognizers::quickTap,
         {u"tap down"_qs, u"tap"_qs}},
        {"two quick taps are a double tap, not taps",
         {u"tap"_qs, u"double"_qs},
         &Recognizers::doubleTap,
         {u"double tap"_qs}},
        {"a double tap alone ignores a single tap", {u"double"_qs}, &Recognizers::quickTap, {}},
        {"a hold beats a tap, whose early down is cancelled",
         {u"tap"_qs, u"long"_qs},
         &Recognizers::hold,
         {u"tap down"_qs, u"tap cancel"_qs, u"long press"_qs, u"long press end"_qs}},
        {"a quick tap beats a long press",
         {u"tap"_qs, u"long"_qs},
         &Recognizers::quickTap,
         {u"tap down"_qs, u"tap"_qs}},
        {"a drag beats a tap",
         {u"tap"_qs, u"pan"_qs},
         &Recognizers::dragRight,
         {u"pan start"_qs, u"pan end"_qs}},
        {"a tap beats a drag that did not move",
         {u"tap"_qs, u"pan"_qs},
         &Recognizers::quickTap,
         {u"pan cancel"_qs, u"tap down"_qs, u"tap"_qs}},
        {"a drag that did not move gives up before the sweep, whatever joined first",
         {u"pan"_qs, u"tap"_qs},
         &Recognizers::quickTap,
         {u"pan cancel"_qs, u"tap down"_qs, u"tap"_qs}},
        {"a mouse moving 3 px starts a drag (precise slop)",
         {u"tap"_qs, u"pan"_qs},
         &Recognizers::mouseWiggle,
         {u"pan start"_qs, u"pan end"_qs}},
        {"a horizontal move goes to the horizontal drag",
         {u"horizontal"_qs, u"vertical"_qs},
         &Recognizers::dragRight,
         {u"vertical cancel"_qs, u"horizontal start"_qs, u"horizontal end"_qs}},
        {"a vertical move goes to the vertical drag",
         {u"horizontal"_qs, u"vertical"_qs},
         &Recognizers::dragDown,
         {u"horizontal cancel"_qs, u"vertical start"_qs, u"vertical end"_qs}},
        {"a hold beats a drag that did not move",
         {u"long"_qs, u"pan"_qs},
         &Recognizers::hold,
         {u"pan cancel"_qs, u"long press"_qs, u"long press end"_qs}},
        {"a drag beats a long press",
         {u"long"_qs, u"pan"_qs},
         &Recognizers::dragRight,
         {u"pan start"_qs, u"pan end"_qs}},
        {"one pointer moving scales by 1 and beats a tap",
         {u"tap"_qs, u"scale"_qs},
         &Recognizers::dragRight,
         {u"scale start"_qs, u"scale end"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Destroys the recognisers of the previous case, which would otherwise join the arenas of
        // this one and log as well.
        target.recognizers.clear();
        log.clear();
        for (const QString& kind : c.recognizers)
            addLogging(kind);
        (this->*c.script)();
        EXPECT_EQ(log, c.expected);
        EXPECT_FALSE(gestures.arena().hasArena(1)) << "the arena was decided";
        EXPECT_FALSE(gestures.arena().hasArena(2));
    }
}

TEST_F(Recognizers, ASingleTapFiresAtOnceWithoutADoubleTapHandlerAndAfterTheTimeoutWithOne)
{
    addLogging(u"tap"_qs);
    // The recogniser is alone in the arena, so it has no rival to wait for, and no fake time has
    // to pass.
    tap(1, {10, 10});
    EXPECT_EQ(log, QStringList({u"tap down"_qs, u"tap"_qs})) << "no waiting without a double tap";

    log.clear();
    // Added to the tap recogniser that is already there, so the next pointer has both of them
    // competing.
    addLogging(u"double"_qs);
    tap(2, {10, 10});
    wait(299);
    // The tap's down is held back too: the pointer was up before time had passed, so down and tap
    // come together with the win at 300 ms.
    EXPECT_TRUE(log.isEmpty()) << "the tap waits for a possible second tap";
    wait(1);
    EXPECT_EQ(log, QStringList({u"tap down"_qs, u"tap"_qs}));
}

TEST_F(Recognizers, DoubleTapTimingOnTheFakeClock)
{
    struct Case {
        const char* name;
        int gapMs;
        double secondX;
        QStringList expected;
    };
    // The first tap is at x = 10. A gap of 200 ms is inside the 300 ms timeout; at 350 ms the
    // first tap has already been reported when the second begins, hence two full pairs. The far
    // tap is 160 - 10 = 150 px away.
    const Case cases[] = {
        {"a second tap 200 ms later", 200, 10, {u"double tap"_qs}},
        {"a second tap after the timeout is two taps",
         350,
         10,
         {u"tap down"_qs, u"tap"_qs, u"tap down"_qs, u"tap"_qs}},
        // The tap recogniser follows one tap at a time: the first, still undecided, gives way.
        {"a second tap 150 px away is a single tap", 100, 160, {u"tap down"_qs, u"tap"_qs}},
        {"a bounce sooner than 40 ms after the first down starts over",
         10,
         10,
         {u"tap down"_qs, u"tap"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target.recognizers.clear();
        log.clear();
        addLogging(u"tap"_qs);
        addLogging(u"double"_qs);
        tap(1, {10, 10});
        wait(c.gapMs);
        tap(2, {c.secondX, 10});
        // Lets the waiting for yet another tap run out, so that a tap still undecided is in the
        // log before it is compared.
        wait(1000);
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(Recognizers, SecondaryTapsUseTheirOwnCallbacks)
{
    add<TapGestureRecognizer>(TapGestureRecognizer::Callbacks{
        .onTap = [this] { say(u"tap"_qs); },
        .onSecondaryTapUp =
            [this](const TapUpDetails& d) {
                say(u"secondary up at " + QString::number(d.localPosition.dx));
            },
        .onSecondaryTap = [this] { say(u"secondary tap"_qs); }});
    down(1, {7, 3}, kSecondaryButton);
    // The up carries no buttons. The secondary callbacks are chosen from the buttons of the
    // remembered down.
    up(1, {7, 3});
    // isPointerAllowed refuses this down, so the up that follows finds no tap to finish.
    down(2, {7, 3}, kMiddleButton);
    up(2, {7, 3});
    EXPECT_EQ(log, QStringList({u"secondary up at 7"_qs, u"secondary tap"_qs}))
        << "the middle button is no tap";
}

TEST_F(Recognizers, PanUpdatesReportTheStepSinceThePreviousUpdate)
{
    QList<Offset> deltas;
    // Gives the drag a rival, so that it has to win by moving and not by being alone in the arena.
    addLogging(u"tap"_qs);
    add<DragGestureRecognizer>(
        DragAxis::free, DragGestureRecognizer::Callbacks{
                            .onUpdate = [&](const DragUpdateDetails& d) { deltas << d.delta; },
                        });
    down(1, {0, 0});
    move(1, {5, 0}); // past the mouse slop: accepted here, so this step starts the drag
    move(1, {8, 4});
    move(1, {8, 10});
    up(1, {8, 10});
    // Two updates for three moves: (8 - 5, 4 - 0) = (3, 4), then (8 - 8, 10 - 4) = (0, 6). The
    // first move appears in neither.
    EXPECT_EQ(deltas, (QList<Offset>{{3, 4}, {0, 6}}));
}

TEST_F(Recognizers, TwoPointersSpreadingScaleAndRotate)
{
    std::vector<ScaleUpdateDetails> updates;
    add<ScaleGestureRecognizer>(ScaleGestureRecognizer::Callbacks{
        .onUpdate = [&](const ScaleUpdateDetails& d) { updates.push_back(d); }});
    down(1, {100, 100});
    down(2, {200, 100});
    move(1, {50, 100});
    move(2, {250, 100});
    ASSERT_FALSE(updates.empty());
    // The pointers were 100 px apart at their downs and are now 250 - 50 = 200 px apart, hence 2.
    // Only the last update is checked, since the one after the first move alone has a different
    // distance. The focal point is midway: (50 + 250) / 2 = 150.
    EXPECT_DOUBLE_EQ(updates.back().scale, 2.0);
    EXPECT_EQ(updates.back().pointerCount, 2);
    EXPECT_EQ(updates.back().focalPoint, (Offset{150, 100}));
    // A quarter turn of the line between them.
    move(1, {150, 0});
    move(2, {150, 200});
    // The line from pointer 1 to pointer 2 pointed right and now points down. With y growing
    // downwards that is a positive quarter turn.
    EXPECT_NEAR(updates.back().rotation, std::numbers::pi / 2, 1e-9);
    up(1, {150, 0});
    up(2, {150, 200});
}

TEST_F(Recognizers, ATrackpadPinchScalesThroughPanZoomEvents)
{
    QList<double> scales;
    bool ended = false;
    add<ScaleGestureRecognizer>(ScaleGestureRecognizer::Callbacks{
        .onUpdate = [&](const ScaleUpdateDetails& d) { scales << d.scale; },
        .onEnd = [&](const ScaleEndDetails&) { ended = true; }});
    // The target passes this kind on through addPointerPanZoom instead of addPointer, so one
    // pointer id stands for the whole pinch.
    PointerEvent start = event(PointerEventKind::panZoomStart, 9, {40, 40});
    start.deviceKind = PointerDeviceKind::trackpad;
    send(start);
    for (double s : {1.02, 1.2, 1.5}) {
        PointerEvent update = event(PointerEventKind::panZoomUpdate, 9, {40, 40});
        update.deviceKind = PointerDeviceKind::trackpad;
        update.scale = s;
        send(update);
    }
    PointerEvent end = event(PointerEventKind::panZoomEnd, 9, {40, 40});
    end.deviceKind = PointerDeviceKind::trackpad;
    send(end);
    // The scales come out as they were sent: each is relative to the start of the pinch, not to
    // the update before. The position stays the same, so nothing but the scale changes.
    EXPECT_EQ(scales, (QList<double>{1.02, 1.2, 1.5}));
    EXPECT_TRUE(ended);
    EXPECT_FALSE(gestures.arena().hasArena(9));
}

} // namespace
} // namespace tk
