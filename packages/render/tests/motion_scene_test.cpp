// Motion scenes through the page pipeline on the tester's fake clock: the scene clock (play, end,
// loop, reverse, markers, seek, the time and frame outputs), tracks and their keyframes, the
// derived clocks, and depth order inside a stack.

#include "element_test_support.h"

#include <QFile>

#include "render/motion/component_tree.h"
#include "render/motion/scene_walks.h"

#include "element_parser/expressions/subscribe_variable.h"

#include "toolkit/painting/display_list.h"
#include "toolkit/testing/golden/image_golden.h"
#include "toolkit/rendering/render_object.h"
#include "toolkit/widgets/binding.h"

namespace quorl::testing {
namespace motion_scene_test {

// Shows small markup pages, moves their time by fake frames or by a direct seek, and compares what
// comes out with worked numbers. Results are read along two paths: from page variables bound to a
// scene, track or animation, and from the live component tree or render tree. A test has to show a
// page first, then advance or seek, then pump a frame where the check depends on layout or paint.
// The helpers look the tree up again at each call, so a test can show several pages in turn and
// still read the current one.
class MotionSceneTest : public ElementsTest {
protected:
    // The cast yields null when the render box found is of another type, which tree() and the
    // template test check before they use it.
    QuorlComponentRenderBox* box() const
    {
        return dynamic_cast<QuorlComponentRenderBox*>(
            tester.renderBox(tk::Finder::byType<QuorlComponentTreeView>()));
    }
    QuorlComponent& tree() const
    {
        QuorlComponentRenderBox* shown = box();
        EXPECT_TRUE(shown && shown->tree()) << "no component tree is shown";
        return *shown->tree();
    }
    // Depth first, with the node itself tested before its children, so a search from the root can
    // return the root. That matters for pages whose outermost element is the scene. Null means
    // that no node of the type exists below.
    template <class C> C* find(QuorlComponent& node) const
    {
        if (auto* found = dynamic_cast<C*>(&node))
            return found;
        for (const QuorlComponentRef& child : node.children())
            if (C* found = find<C>(*child))
                return found;
        return nullptr;
    }
    QuorlScene& scene() const
    {
        QuorlScene* found = find<QuorlScene>(tree());
        EXPECT_TRUE(found);
        return *found;
    }
    // Goes through toNumber(), so a whole number and a floating one compare alike. Tests that need
    // the exact stored value compare variableValue() with a Value instead.
    double number(const QString& name) const { return variableValue(name).toNumber(); }
    // The first frame starts the ticker; then the clock runs on in frames of 10 ms.
    void run(int milliseconds)
    {
        tester.pump();
        // Time advances in whole frames, so a length that is not a multiple of 10 is rounded up:
        // 25 would give three frames, 30 ms. The plain pump before the loop adds no time, which is
        // why successive runs add up, 500 and 500 making one second.
        for (int elapsed = 0; elapsed < milliseconds; elapsed += 10)
            tester.pump(Duration::fromMilliseconds(10));
    }
    // The walks start from the render view, the top of the render tree, so they also reach a scene
    // that sits below ordinary widgets such as a scale or an alignment.
    tk::RenderObject& rootObject() const { return tester.binding().renderView(); }
    void set(const QString& name, Value value)
    {
        // Writes into the variable object already held in the root's params instead of replacing
        // the entry, so whatever is bound to that object sees the change. The pump that follows
        // lets the page react without moving the clock.
        quorlVariableOf(root->params().value(Value(name)))->setValue(std::move(value));
        tester.pump();
    }
};

// ---- The scene clock

struct ClockCase {
    const char* name;
    // Markup that begins with '@' declares its own variable, and the test then reads the one
    // called start. Other markup gets a declaration of time put in front of it.
    const char* scene;
    int runMs;
    // Expected twice, in the bound variable and in the scene's own clock.
    double seconds;
    bool playing;
};

// Each case starts from a freshly shown page, so neither time nor a command carries over from the
// case before.
TEST_F(MotionSceneTest, TheSceneClockPlaysStopsLoopsAndRunsToMarkers)
{
    // The default length is 5 s. Looping forward for 6.2 s therefore ends at 6.2 - 5 = 1.2, and
    // looping backwards from 1.0 for 1.3 s passes 0 and ends at 5 - 0.3 = 4.7. Without a loop the
    // clock is held at the edge it reaches and stops playing. A plain number counts as
    // milliseconds in duration but as seconds in a marker's at and in seek.
    const ClockCase cases[] = {
        {"default 5 s scene after 2 s", "*Scene time:$time", 2000, 2.0, true},
        {"stops at the end", "*Scene time:$time", 5300, 5.0, false},
        {"a plain duration is milliseconds", "*Scene time:$time duration:2000", 2500, 2.0, false},
        {"a duration literal", "*Scene time:$time duration:1500ms", 2000, 1.5, false},
        {"loop wraps forward", "*Scene time:$time loop:true", 6200, 1.2, true},
        {"autoplay off", "*Scene time:$time autoplay:false", 1000, 0.0, false},
        {"reverse without loop stops at 0",
         "@start:1.0\n*Scene time:$start controller:'reverse'", 1300, 0.0, false},
        {"reverse with loop wraps into the scene",
         "@start:1.0\n*Scene time:$start controller:'reverse' loop:true", 1300, 4.7, true},
        {"runs to a marker and stops on it",
         "@start:1.0\n*Scene time:$start controller:'m'\n  *Marker id:'m' at:3", 2500, 3.0, false},
        {"a marker given as a duration", "*Scene time:$time controller:'m'\n  *Marker id:'m' at:800ms",
         1000, 0.8, false},
        {"a marker at the current time does not play",
         "@start:3.0\n*Scene time:$start controller:'m'\n  *Marker id:'m' at:3", 500, 3.0, false},
        {"the later of two markers of one id wins",
         "*Scene time:$time controller:'m'\n  *Marker id:'m' at:2\n  *Marker id:'m' at:1", 1500,
         1.0, false},
        {"an unknown command stops", "*Scene time:$time controller:'sideways'", 1000, 0.0, false},
        {"seek that is not a time keeps the time", "*Scene time:$time seek:'abc'", 1000, 0.0,
         false},
        {"seek follows its value", "*Scene time:$time seek:1.5", 1000, 1.5, false},
        {"a time variable holding a number resumes", "@start:2.5\n*Scene time:$start", 1000, 3.5,
         true},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString markup = QString::fromUtf8(c.scene);
        show(markup.startsWith(u'@') ? markup : u"@time:''\n"_qs + markup);
        run(c.runMs);
        const QString output = markup.startsWith(u'@') ? u"start"_qs : u"time"_qs;
        // The tolerance only absorbs floating-point rounding; an error of a single 10 ms frame
        // would still fail.
        EXPECT_NEAR(number(output), c.seconds, 1e-9);
        EXPECT_NEAR(scene().seconds(), c.seconds, 1e-9);
        EXPECT_EQ(scene().isRunning(), c.playing);
    }
}

// At the default 30 frames a second, 2 s give frame 60 and 5 s give 150. The last check stands
// exactly on the end of the scene, so the frame number there is not held back to 149.
TEST_F(MotionSceneTest, TheFrameOutputIsTheFloorOfTimeByFps)
{
    show(u"@time:''\n@frame:''\n*Scene time:$time frame:$frame"_qs);
    run(2000);
    EXPECT_EQ(variableValue(u"frame"_qs), Value(std::int64_t(60)));
    run(3000);
    EXPECT_EQ(variableValue(u"frame"_qs), Value(std::int64_t(150)));

    // 0.999 s times 30 is 29.97, so rounding to the nearest frame would give 30 where the floor
    // gives 29.
    show(u"@time:''\n@frame:''\n*Scene time:$time frame:$frame fps:0 seek:0.999"_qs);
    tester.pump();
    EXPECT_EQ(variableValue(u"frame"_qs), Value(std::int64_t(29))) << "fps 0 counts as 30";
}

// Follows one scene through a seek and then three commands, each step relying on the time the
// previous one left behind.
TEST_F(MotionSceneTest, SeekingStopsAPlayingSceneAndAControllerChangeRearmsIt)
{
    show(u"@time:''\n@cmd:'forward'\n*Scene time:$time controller:$cmd"_qs);
    run(500);
    EXPECT_TRUE(scene().isRunning());
    // The return value is the number of scenes moved. The seek also takes the scene out of play,
    // so the 500 ms that follow leave the time at 1.5.
    EXPECT_EQ(seekScenes(rootObject(), 1.5), 1);
    run(500);
    EXPECT_DOUBLE_EQ(number(u"time"_qs), 1.5);
    EXPECT_FALSE(scene().isRunning());
    EXPECT_EQ(sceneSecondsIn(rootObject()), std::optional<double>(1.5));

    set(u"cmd"_qs, Value(u"fromStartToEnd"_qs));
    // The rewind is visible right after the frame pumped by set(), before any time has passed, so
    // the next 1000 ms count from 0 and end at 1.0.
    EXPECT_DOUBLE_EQ(number(u"time"_qs), 0.0) << "a later change rewinds to the start";
    run(1000);
    EXPECT_NEAR(number(u"time"_qs), 1.0, 1e-9);
    set(u"cmd"_qs, Value(u"pause"_qs));
    run(500);
    EXPECT_NEAR(number(u"time"_qs), 1.0, 1e-9) << "paused where it was";
    set(u"cmd"_qs, Value(u"forward"_qs));
    run(500);
    EXPECT_NEAR(number(u"time"_qs), 1.5, 1e-9) << "and goes on from there";
}

// A scene whose seek is bound to a variable takes its time from there alone: 300 ms of frames
// change nothing, while a new value moves it at once and leaves it not running.
TEST_F(MotionSceneTest, AnExternalSceneFollowsItsSeekVariable)
{
    show(u"@time:''\n@at:0.5\n*Scene time:$time seek:$at"_qs);
    run(300);
    EXPECT_DOUBLE_EQ(number(u"time"_qs), 0.5);
    set(u"at"_qs, Value(2.25));
    run(300);
    EXPECT_DOUBLE_EQ(number(u"time"_qs), 2.25);
    EXPECT_FALSE(scene().isRunning());
}

// The empty optionals tell a page without a scene from one whose scene stands at 0 s or at frame
// 0.
TEST_F(MotionSceneTest, AWalkWithoutScenesFindsNothing)
{
    show(u"Text 'no scene'"_qs);
    EXPECT_EQ(seekScenes(rootObject(), 1), 0);
    EXPECT_EQ(sceneSecondsIn(rootObject()), std::nullopt);
    EXPECT_EQ(sceneFrameIn(rootObject()), std::nullopt);
}

// ---- Tracks and keyframes

struct TrackCase {
    const char* name;
    const char* track;
    // In seconds on the track's own time, and it may lie before the first keyframe or after the
    // last.
    double at;
    Value value;
    // The length of path covered so far, not the difference from the start: on a way out and back
    // it keeps growing while the value returns.
    double distance;
    // 1 while the value grows and -1 while it falls; the cases without numeric movement expect 1.
    int heading;
    // The height of the arc above the straight line between two keyframes, 0 for a hop without
    // one.
    double air;
};

// A position in the form a keyframe's v takes, a list of two numbers.
Value point(double x, double y)
{
    return Value::list({Value(x), Value(y)});
}

// Calls stateAt() directly on a track that has no scene around it, so the moment comes from the
// table and can be one that a scene clock would not reach, such as -1.
TEST_F(MotionSceneTest, TrackStatesFollowTheKeyframes)
{
    const char* linear03 = "*Track value:$y\n  *Keyframe at:0 v:0\n  *Keyframe at:3 v:1";
    // At speed 100 the 600 units out take 6 s, the pause holds until 6.5 s, and the way back ends
    // at 12.5 s. So 6.25 lies in the pause, and 9.5 is half way back: x is 840 - 300 = 540, the
    // distance 600 + 300 = 900, and the arc at its top lifts y from 860 to 700.
    const char* walk = "*Track value:$y speed:100\n  *Keyframe v:[240, 860]\n"
                       "  *Keyframe v:[840, 860] pause:0.5\n  *Keyframe v:[240, 860] arc:160";
    // A hop takes its curve from the keyframe it arrives at. In the curve case the hop from 0 to 1
    // s is therefore linear and reads 0.5, although both keyframes around that pair ask for
    // easeIn.
    const TrackCase cases[] = {
        {"half way, linear", linear03, 1.5, Value(0.5), 0.5, 1, 0},
        {"before the first keyframe", linear03, -1, Value(0), 0, 1, 0},
        {"after the last keyframe", linear03, 4, Value(1), 1, 1, 0},
        {"one keyframe", "*Track value:$y\n  *Keyframe at:2 v:7", 5, Value(7), 0, 1, 0},
        {"the arriving keyframe's curve shapes the hop",
         "*Track value:$y\n  *Keyframe at:0 v:0 curve:'easeIn'\n  *Keyframe at:1 v:1\n"
         "  *Keyframe at:2 v:0 curve:'easeIn'",
         0.5, Value(0.5), 0.5, 1, 0},
        {"keyframes are sorted by time", "*Track value:$y\n  *Keyframe at:2 v:10\n  *Keyframe at:0 v:0",
         1, Value(5.0), 5, 1, 0},
        {"equal times jump", "*Track value:$y\n  *Keyframe at:1 v:0\n  *Keyframe at:1 v:5", 1.01,
         Value(5), 5, 1, 0},
        {"text values jump at the start of the hop",
         "*Track value:$y\n  *Keyframe at:0 v:'a'\n  *Keyframe at:1 v:'b'", 0.1, Value(u"b"_qs), 0,
         1, 0},
        {"speed mode, half way", "*Track value:$y speed:100\n  *Keyframe v:0\n  *Keyframe v:100",
         0.5, Value(50.0), 50, 1, 0},
        {"speed mode, dwelling after the pause begins", walk, 6.25, point(840, 860), 600, 1, 0},
        {"speed mode, the arc back", walk, 9.5, point(540, 700), 900, -1, 160},
        {"heading down", "*Track value:$y\n  *Keyframe at:0 v:10\n  *Keyframe at:1 v:0", 0.5,
         Value(5.0), 5, -1, 0},
    };
    for (const TrackCase& c : cases) {
        SCOPED_TRACE(c.name);
        show(u"@y:''\n"_qs + QString::fromUtf8(c.track));
        QuorlTrack* track = find<QuorlTrack>(tree());
        // A fatal check, because the next line dereferences the pointer.
        ASSERT_TRUE(track);
        const QuorlTrackState state = track->stateAt(c.at);
        // Numbers, alone or in lists, are compared within a tolerance since they come out of
        // interpolation. Other values, such as text, are not blended and must match exactly.
        if (c.value.isList()) {
            ASSERT_TRUE(state.value.isList());
            // The sizes must agree before the loop indexes both lists by the expected one's
            // length.
            ASSERT_EQ(state.value.toList()->size(), c.value.toList()->size());
            for (std::size_t i = 0; i < c.value.toList()->size(); ++i)
                EXPECT_NEAR((*state.value.toList())[i].toNumber(),
                            (*c.value.toList())[i].toNumber(), 1e-9);
        } else if (c.value.isNumber()) {
            EXPECT_NEAR(state.value.toNumber(), c.value.toNumber(), 1e-9);
        } else {
            EXPECT_EQ(state.value, c.value);
        }
        EXPECT_NEAR(state.distance, c.distance, 1e-9);
        EXPECT_EQ(state.heading, c.heading);
        EXPECT_NEAR(state.air, c.air, 1e-9);
    }
}

// After 1 s the value is half way from 0 to 10. After 3 s it is half way from 10 down to 4, which
// is 7, with 10 + 3 = 13 units travelled and the heading turned to -1.
TEST_F(MotionSceneTest, ATrackWritesItsOutputsAsItsSceneTicks)
{
    show(u"@y:''\n@d:''\n@h:''\n*Scene duration:4s\n"
         "  *Track value:$y distance:$d heading:$h\n"
         "    *Keyframe at:0 v:0\n    *Keyframe at:2 v:10\n    *Keyframe at:4 v:4"_qs);
    EXPECT_DOUBLE_EQ(number(u"y"_qs), 0) << "published before the first tick";
    run(1000);
    EXPECT_NEAR(number(u"y"_qs), 5, 1e-9);
    run(2000);
    EXPECT_NEAR(number(u"y"_qs), 7, 1e-9);
    EXPECT_NEAR(number(u"d"_qs), 13, 1e-9);
    EXPECT_EQ(variableValue(u"h"_qs), Value(std::int64_t(-1)));
}

// Time 0 lies before the first keyframe at 1 s, so the track shows that keyframe's value, 3, and
// passing frames do not move it.
TEST_F(MotionSceneTest, ATrackOutsideAnySceneRestsAtTimeZero)
{
    show(u"@y:''\n*Stack\n  *Track value:$y\n    *Keyframe at:1 v:3\n    *Keyframe at:2 v:9"_qs);
    run(500);
    EXPECT_DOUBLE_EQ(number(u"y"_qs), 3);
}

// With the scene at 2.5, the delayed track reads 2.5 - 1 = 1.5 and the layer's track 2.5 - 2 =
// 0.5, half of its one-second hop to 10. The layer is already over at 2.4, yet its track still
// publishes: being out of the span affects whether it is live, not its time.
TEST_F(MotionSceneTest, DerivedClocksShiftTheirSceneAndLayersShowOnlyInTheirSpan)
{
    show(u"@y:''\n@z:''\n*Scene seek:2.5\n"
         "  *Delay by:1\n    *Track value:$y\n      *Keyframe at:0 v:0\n      *Keyframe at:3 v:3\n"
         "  *Layer in:2 out:2.4\n    *Track value:$z\n      *Keyframe at:0 v:0\n"
         "      *Keyframe at:1 v:10"_qs);
    tester.pump();
    EXPECT_NEAR(number(u"y"_qs), 1.5, 1e-9) << "a delay of 1 s reads 1.5 at 2.5";
    EXPECT_NEAR(number(u"z"_qs), 5, 1e-9) << "a layer's time starts at its \"in\"";
    // The scene is the root here, so child 0 is the delay and child 1 the layer. The pointer is
    // kept across the seeks because they move the clock without showing a new page.
    auto* layer = dynamic_cast<QuorlDerivedClock*>(tree().children().at(1).get());
    ASSERT_TRUE(layer);
    EXPECT_FALSE(layer->isLive()) << "past its \"out\"";
    seekScenes(rootObject(), 2.2);
    tester.pump();
    EXPECT_TRUE(layer->isLive());
    // Read without a pump in between: whether a layer is live follows from the seek itself and
    // does not wait for a frame.
    seekScenes(rootObject(), 1.9);
    EXPECT_FALSE(layer->isLive()) << "before its \"in\"";
}

// ---- Animated values

TEST_F(MotionSceneTest, InterpolationResamplesListsAndJumpsToOtherValues)
{
    const auto list = [](std::initializer_list<Value> items) { return Value::list(items); };
    // The shorter start list is first stretched to the target's three items, here all zeros, and
    // then blended item by item.
    EXPECT_TRUE(deepEqualValue(
        lerpDynamic(list({Value(0), Value(0)}), list({Value(10), Value(20), Value(30)}), 0.5),
        list({Value(5.0), Value(10.0), Value(15.0)})));
    // An item that cannot be blended jumps to its target on its own, while its numeric neighbour
    // still interpolates to 5.
    EXPECT_TRUE(deepEqualValue(
        lerpDynamic(list({Value(0), Value(u"x"_qs)}), list({Value(10), Value(20)}), 0.5),
        list({Value(5.0), Value(20)})));
    EXPECT_FALSE(deepEqualValue(list({Value(1)}), list({Value(1), Value(2)})));
    // The jump does not wait for the middle: at 0.1 the target is already returned, just as text
    // keyframes change at the start of their hop.
    EXPECT_EQ(lerpDynamic(Value(3), Value(u"red"_qs), 0.1), Value(u"red"_qs));
    EXPECT_EQ(lerpDynamic(Value(u"a"_qs), Value(10), 0.5), Value(10));
    // The ends are kept and the items between are interpolated. A single item is repeated, and a
    // length of 0 gives an empty list.
    EXPECT_EQ(resampleList({Value(0), Value(10)}, 3), (std::vector<double>{0, 5, 10}));
    EXPECT_EQ(resampleList({Value(7)}, 4), (std::vector<double>{7, 7, 7, 7}));
    EXPECT_TRUE(resampleList({Value(1), Value(2)}, 0).empty());
    EXPECT_TRUE(deepEqualValue(list({Value(1), Value(2.0)}), list({Value(1.0), Value(2)})));
}

// A new target restarts the 400 ms from the value shown at that moment. The first change reaches
// 50 after 200 ms, the second then runs from 50 to 50, and the third covers a quarter of the way
// from 50 to 150 in 100 ms, which is 75.
TEST_F(MotionSceneTest, AnAnimatedValueEasesToEachNewValueFromWhereItIs)
{
    show(u"@x:0\n@y:''\n*Stack\n  *Animated of:$x value:$y duration:400 curve:'linear'\n"
         "    *Rect"_qs);
    EXPECT_EQ(variableValue(u"y"_qs), Value(0)) << "resting on the value it follows";
    set(u"x"_qs, Value(100));
    run(200);
    EXPECT_NEAR(number(u"y"_qs), 50, 1e-9);
    set(u"x"_qs, Value(50));
    run(200);
    EXPECT_NEAR(number(u"y"_qs), 50, 1e-9) << "from 50 to 50";
    set(u"x"_qs, Value(150));
    run(100);
    EXPECT_NEAR(number(u"y"_qs), 75, 1e-9);
    run(400);
    EXPECT_DOUBLE_EQ(number(u"y"_qs), 150) << "at rest on the target";
}

// A command plays towards an end of the range, and 200 of 400 ms bring it from 0 to 50. A number
// is taken as a target instead, so 250 becomes the upper end, 100.
TEST_F(MotionSceneTest, AnAnimatedControllerRunsWithinItsRange)
{
    show(u"@cmd:'stop'\n@y:''\n*Stack\n  *Animated controller:$cmd from:0 to:100 value:$y "
         "duration:400 curve:'linear'\n    *Rect"_qs);
    EXPECT_EQ(variableValue(u"y"_qs), Value(0.0));
    set(u"cmd"_qs, Value(u"forward"_qs));
    run(200);
    EXPECT_NEAR(number(u"y"_qs), 50, 1e-9);
    set(u"cmd"_qs, Value(u"stop"_qs));
    run(300);
    EXPECT_NEAR(number(u"y"_qs), 50, 1e-9) << "stop holds the value shown";
    set(u"cmd"_qs, Value(250));
    run(500);
    EXPECT_DOUBLE_EQ(number(u"y"_qs), 100) << "a number is clamped into the range";
}

// ---- Depth order

// The colours of the filled rectangles in the order they are painted.
QStringList paintedFills(const QString& dump)
{
    QStringList fills;
    for (const QString& line : dump.split(u'\n'))
        if (line.contains(u"fill #"_qs)) {
            // The offset of 5 skips the word and its space but keeps the '#', and 9 characters
            // take that sign with eight hex digits. The dump writes alpha first, so #ff0000 in the
            // markup appears as #ffff0000.
            const qsizetype at = line.indexOf(u"fill #"_qs);
            fills << line.mid(at + 5, 9);
        }
    return fills;
}

TEST_F(MotionSceneTest, AStackPaintsByDepthAndEqualDepthsInDocumentOrder)
{
    struct DepthCase {
        const char* name;
        const char* stack;
        // From back to front: the first colour is painted first and the last lies on top. The
        // whole list is compared, so a colour missing here must not be painted at all.
        QStringList order;
    };
    // A child without z counts as 0, which places it between -1 and 2. The -9 inside the nested
    // stack orders only that stack's own children; outside, its 5 decides. A transform has no such
    // boundary, so its child's 3 competes directly with the 2 beside it.
    const DepthCase cases[] = {
        {"z 2, none, -1",
         "*Stack\n  *Rect color:#ff0000 z:2\n  *Rect color:#00ff00\n  *Rect color:#0000ff z:-1",
         {u"#ff0000ff"_qs, u"#ff00ff00"_qs, u"#ffff0000"_qs}},
        {"equal depths keep document order",
         "*Stack\n  *Rect color:#ff0000 z:1\n  *Rect color:#00ff00 z:1",
         {u"#ffff0000"_qs, u"#ff00ff00"_qs}},
        {"no depth: document order", "*Stack\n  *Rect color:#ff0000\n  *Rect color:#00ff00",
         {u"#ffff0000"_qs, u"#ff00ff00"_qs}},
        {"a nested stack counts with its own z only",
         "*Stack\n  *Stack z:5\n    *Rect color:#ff0000 z:-9\n  *Rect color:#00ff00 z:1",
         {u"#ff00ff00"_qs, u"#ffff0000"_qs}},
        {"a layer out of its span paints nothing and counts as 0",
         "*Scene seek:0\n  *Rect color:#ff0000 z:1\n  *Layer in:1 z:-5\n    *Rect color:#00ff00\n"
         "  *Rect color:#0000ff z:-1",
         {u"#ff0000ff"_qs, u"#ffff0000"_qs}},
        {"a transform passes its child's depth up",
         "*Stack\n  *Transform\n    *Rect color:#ff0000 z:3\n  *Rect color:#00ff00 z:2",
         {u"#ff00ff00"_qs, u"#ffff0000"_qs}},
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.name);
        show(QString::fromUtf8(c.stack));
        EXPECT_EQ(paintedFills(tester.dumpDisplayList()), c.order) << tester.dumpDisplayList().toStdString();
    }
}

// The width comes from one child and the height from the other, so the expected 100 by 120 is the
// size of neither. Layout is called directly because a shown page would give the stack bounded
// constraints.
TEST_F(MotionSceneTest, AStackUnderUnboundedConstraintsTakesItsLargestChild)
{
    show(u"*Stack\n  *Rect width:100 height:50\n  *Rect width:80 height:120"_qs);
    QuorlComponent& stack = tree();
    layoutQuorlComponent(stack, tk::BoxConstraints{0, tk::kInfinity, 0, tk::kInfinity});
    EXPECT_EQ(stack.laidSize, (tk::Size{100, 120}));
    ASSERT_EQ(stack.childSizes.size(), 2u);
    EXPECT_EQ(stack.childSizes[0], (tk::Size{100, 120})) << "every child fills the stack";
    EXPECT_EQ(stack.childSizes[1], (tk::Size{100, 120}));
}

// The width is the tighter side: 1000 / 1600 = 0.625 makes the height 900 * 0.625 = 562.5, and
// half of the remaining 437.5 is the offset 218.75. The declared size is reported unscaled next to
// the rectangle.
TEST_F(MotionSceneTest, ASceneFitsItsDeclaredFrameAndCentresIt)
{
    show(u"*Scene size:[1600, 900] autoplay:false\n  *Rect"_qs, {1000, 1000});
    QuorlComponent& node = tree();
    ASSERT_EQ(node.childOffsets.size(), 1u);
    EXPECT_EQ(node.childSizes[0], (tk::Size{1000, 562.5}));
    EXPECT_EQ(node.childOffsets[0], (tk::Offset{0, 218.75}));
    const std::optional<QuorlSceneFrame> frame = sceneFrameIn(rootObject());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->rect, tk::Rect::fromLTWH(0, 218.75, 1000, 562.5));
    EXPECT_EQ(frame->declaredSize, (tk::Size{1600, 900}));
}

// In the box of 400 the scene is 400 by 225, placed 87.5 down. The scale of 0.5 halves each of
// these, giving 200 by 112.5 at 43.75.
TEST_F(MotionSceneTest, ASceneUnderAScaleIsFoundWhereItShows)
{
    // A preview that shows its device scaled down: the scene's frame is found at its shown size.
    show(u"Align alignment:topLeft\n  ScaleTransition scale:0.5 alignment:'topLeft'\n"
         "    SizedBox width:400 height:400\n      *Scene size:[1600, 900] autoplay:false\n"
         "        *Rect"_qs,
         {1000, 1000});
    const std::optional<QuorlSceneFrame> frame = sceneFrameIn(rootObject());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->rect, tk::Rect::fromLTWH(0, 43.75, 200, 112.5));
}

// Only the rectangle is counted, so the marker leaves no empty node that layout or depth order
// would have to deal with.
TEST_F(MotionSceneTest, AMarkerOutsideASceneBuildsNothing)
{
    show(u"*Stack\n  *Marker id:'m' at:1\n  *Rect"_qs);
    EXPECT_EQ(tree().children().size(), 1u);
}

// ---- Views inside a scene

TEST_F(MotionSceneTest, ViewsInsideATreeAreLaidOutPaintedAndHitWhereTheTreePlacesThem)
{
    // The layers overlap on purpose: the coloured one fills the frame behind the text and the
    // button, so the tap also shows that it does not keep the button from being hit.
    show(u"@n:0\n*Scene seek:0\n  *Stack\n    *Colored color:#202020\n    *Padding all:20\n"
         "      Text 'Hello' key:'t'\n    *Padding left:100 top:150\n"
         "      ElevatedButton onPressed:{n = n + 1} key:'b'\n        Text 'Go'"_qs,
         {400, 300});
    EXPECT_TRUE(shownTexts().contains(u"Hello"_qs));
    const tk::Rect text = rectOf(u"t"_qs);
    EXPECT_EQ(text.topLeft(), (tk::Offset{20, 20})) << "inside the padding";
    // 400 less 20 on either side.
    EXPECT_EQ(text.width(), 360) << "the tree's frame less the padding";
    tester.tap(tk::Finder::byKey(Value(u"b"_qs)));
    tester.pump();
    EXPECT_EQ(variableValue(u"n"_qs), Value(1)) << "the bridged button takes the tap";
}

// The tap goes to the same point both times, the middle of the page, so only the seek from 0 to 2
// s can explain the different outcome.
TEST_F(MotionSceneTest, AViewInALayerOutOfItsTimeIsNeitherPaintedNorHit)
{
    show(u"@n:0\n*Scene seek:0\n  *Layer in:1\n    ElevatedButton onPressed:{n = n + 1} "
         "key:'b'\n      Text 'Later'"_qs,
         {400, 300});
    tester.tapAt({200, 150});
    tester.pump();
    EXPECT_EQ(variableValue(u"n"_qs), Value(0));
    // Text is recorded as glyph runs and the button's label is the only text on the page, so their
    // absence means the label was not drawn.
    EXPECT_FALSE(tester.dumpDisplayList().contains(u"drawGlyphRun"_qs)) << "its label not painted";
    seekScenes(rootObject(), 2);
    // The display list is read from the last painted frame, so one has to be pumped after the
    // seek.
    tester.pump();
    EXPECT_TRUE(tester.dumpDisplayList().contains(u"drawGlyphRun"_qs));
    tester.tapAt({200, 150});
    tester.pump();
    EXPECT_EQ(variableValue(u"n"_qs), Value(1)) << "live from 1 s on";
}

// ---- The short film template

TEST_F(MotionSceneTest, TheShortFilmTemplateDrawsItsSceneAtEachMoment)
{
    QFile file(QStringLiteral(PROJECT_TEMPLATES_DIR "/short-film/quorl/main.quorl"));
    // Without the file there is no markup to show, so the test ends here.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    show(QString::fromUtf8(file.readAll()), {640, 360});
    ASSERT_TRUE(box() && box()->tree()) << "the scene is drawn, not a placeholder";
    for (const double seconds : {0.0, 2.0}) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(seekScenes(rootObject(), seconds), 1);
        // The image must be taken after this frame, or it would still show the moment before the
        // seek.
        tester.pump();
        EXPECT_EQ(sceneSecondsIn(rootObject()), std::optional<double>(seconds));
        // The number is cut to whole seconds for the image name, so the moments in the loop have
        // to be different whole seconds to keep separate images: short_film_t0 and short_film_t2.
        const QString name = u"short_film_t"_qs + QString::number(int(seconds));
        const tk::GoldenResult result =
            tk::matchesGolden(tester.captureImage(), QStringLiteral(RENDER_GOLDEN_DIR), name);
        EXPECT_TRUE(result.matches) << qPrintable(result.message);
    }
}

} // namespace motion_scene_test
} // namespace quorl::testing
