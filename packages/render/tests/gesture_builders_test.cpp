// The gesture, pointer and route elements through the page pipeline: the argument maps of their
// handlers, handlers without arguments run from the element's place, the mouse cursor kept from
// below, the dismiss directions, an unkeyed Dismissible starting afresh and the Hero tag.

#include "text_input_fixture.h"

#include "render/builders/interaction/gesture_builders.h"
#include "render/document_render.h"
#include "render/quorl_actions.h"

#include "toolkit/gestures/pointer_event.h"
#include "toolkit/rendering/mouse_region_box.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/dismissible.h"
#include "toolkit/widgets/hero.h"
#include "toolkit/widgets/pointer_views.h"

namespace quorl::testing {
namespace {

class GestureBuildersTest : public TextInputTest {
protected:
    // The page under an actions handler that records what reaches it.
    void showInHost(const QString& markup, tk::Size size = {400, 300})
    {
        // Parsing comes first because the view is built from the root it leaves behind. Returning
        // true from the handler marks the action as dealt with.
        parse(markup);
        tester.pumpView(tk::make<tk::AppRoot>(
                            {.child = tk::make<QuorlActions>({.onAction =
                                                                  [this](const QString& action) {
                                                                      heard << action;
                                                                      return true;
                                                                  },
                                                              .child = quorlDocumentView(root)})}),
                        size);
    }
    // A mouse button pressed at `from`, moved by `by` in `steps` equal steps and released.
    void mouseDrag(tk::Offset from, tk::Offset by, int steps)
    {
        // A fresh id for each drag, from 101 up, keeps one sequence of events from being taken for
        // part of another.
        const int pointer = ++m_pointer;
        tester.sendPointer({.kind = tk::PointerEventKind::down,
                            .pointer = pointer,
                            .position = from,
                            .buttons = tk::kPrimaryButton});
        for (int step = 1; step <= steps; ++step) {
            tester.pump(Duration::fromMilliseconds(16));
            // The position is worked out from the start, not added up, so the last move lands on
            // the same point as the release. A drag by (120, 60) in 4 steps moves 30 and 15 at a
            // time.
            const tk::Offset at = from + by * (double(step) / steps);
            tester.sendPointer({.kind = tk::PointerEventKind::move,
                                .pointer = pointer,
                                .position = at,
                                .delta = by * (1.0 / steps),
                                .buttons = tk::kPrimaryButton});
        }
        tester.sendPointer(
            {.kind = tk::PointerEventKind::up, .pointer = pointer, .position = from + by});
        tester.pump();
    }

    // Collects the action texts in the order they arrive and is not cleared when a new page is
    // shown.
    QStringList heard;

private:
    int m_pointer = 100;
};

// The element keyed "g" around a box at (100, 50) of 200 by 100. Its handler declares the
// argument names in an order other than the map's and writes them to `log`, so that a wrong key
// shows as a wrong value.
QString placed(const char* element)
{
    // Since the document starts with an empty log, a page built from it holds only what its own
    // handler wrote.
    return u"@log:''\n"
           "Stack\n"
           "  Positioned left:100 top:50\n"
           "    "_qs +
           QString::fromUtf8(element) +
           u" key:'g'\n"
           "      ColoredBox color:'#EEEEEE'\n"
           "        SizedBox width:200 height:100"_qs;
}

// A row shows a page with one handler, performs the gesture and compares the text the handler
// logged. Arguments are matched by name, not by position, and numbers are written with a decimal,
// as in 30.0.
TEST_F(GestureBuildersTest, HandlersGetTheArgumentMapsOfTheirEvents)
{
    struct Case {
        const char* name;
        const char* element;
        std::function<void()> act;
        const char* log;
    };
    const auto tapAt = [this] {
        // The box starts at (100, 50), so the global point (130, 70) is (30, 20) inside it. The
        // half second afterwards lets gestures that wait on a timer come to their end.
        tester.tapAt({130, 70});
        tester.pump(Duration::fromMilliseconds(500));
    };
    const Case cases[] = {
        {"tap down",
         "GestureDetector onTapDown:(globalY, globalX, localY, localX) "
         "{log = log + localX + ' ' + localY + ' ' + globalX + ' ' + globalY + ';'}",
         tapAt, "30.0 20.0 130.0 70.0;"},
        {"tap up",
         "GestureDetector onTapUp:(globalY, localX) "
         "{log = log + localX + ' ' + globalY + ';'}",
         tapAt, "30.0 70.0;"},
        {"long press",
         "GestureDetector onLongPressStart:(globalX, localY) "
         "{log = log + localY + ' ' + globalX + ';'}",
         [this] {
             // The press goes to the middle of the box: half its height is 50 locally, and 100
             // plus half the width of 200 is 200 globally.
             tester.longPress(tk::Finder::byKey(Value(u"g"_qs)));
             tester.pump();
         },
         "50.0 200.0;"},
        // Each update is the step since the one before, not the total.
        {"pan update",
         "GestureDetector onPanUpdate:(localY, dy, dx) "
         "{log = log + dx + ' ' + dy + ';'}",
         [this] {
             // The drag starts inside the box, at (10, 10) from its corner. The first step of 30
             // by 15 is reported like the others, so four moves give four entries.
             mouseDrag({110, 60}, {120, 60}, 4);
         },
         "30.0 15.0;30.0 15.0;30.0 15.0;30.0 15.0;"},
        {"pointer down",
         "Listener onPointerDown:(globalY, globalX, y, x) "
         "{log = log + x + ' ' + y + ' ' + globalX + ' ' + globalY + ';'}",
         tapAt, "30.0 20.0 130.0 70.0;"},
        {"pointer up",
         "Listener onPointerUp:(y, x, extra) "
         "{log = log + x + ' ' + y + ' ' + extra + ';'}",
         tapAt, "30.0 20.0 ;"},
        {"pointer move",
         "Listener onPointerMove:(dy, dx, y, x) "
         "{log = log + x + ' ' + y + ' ' + dx + ' ' + dy + ';'}",
         [this] {
             // For a Listener, x and y are local: the drag starts at (10, 10) in the box, and two
             // steps of 10 by 5 lead to (20, 15) and (30, 20). The pointer up row above also asks
             // for a name that is not in the map, which reads as empty text.
             mouseDrag({110, 60}, {20, 10}, 2);
         },
         "20.0 15.0 10.0 5.0;30.0 20.0 10.0 5.0;"},
        {"mouse enter",
         "MouseRegion onEnter:(localY, localX, y, x) "
         "{log = log + x + ' ' + y + ' ' + localX + ' ' + localY + ';'}",
         [this] {
             // The mouse first rests outside the box, so that the second hover is an entry. In a
             // MouseRegion x and y are global, unlike in a Listener, and the local position has
             // names of its own.
             tester.hover({5, 5});
             tester.hover({130, 70});
             tester.pump();
         },
         "130.0 70.0 30.0 20.0;"},
        {"mouse exit", "MouseRegion onExit:(y, x) {log = log + x + ' ' + y + ';'}",
         [this] {
             // The exit reports where the mouse went, (5, 5), not the last point inside the
             // region.
             tester.hover({130, 70});
             tester.hover({5, 5});
             tester.pump();
         },
         "5.0 5.0;"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The mouse of the row before would enter the new page where it rests.
        tester.removeMouse();
        showInHost(placed(row.element));
        row.act();
        // The log belongs to the page just shown, so the rows cannot affect one another.
        EXPECT_EQ(valueOf(u"log"_qs), Value(QString::fromUtf8(row.log)));
    }
}

TEST_F(GestureBuildersTest, APanEndReportsTheVelocityOfAFling)
{
    showInHost(
        u"@vx:0\n@vy:0\nGestureDetector onPanEnd:(velocityY, velocityX) "
        "{vx = velocityX; vy = velocityY} key:'g'\n  ColoredBox color:'#EEEEEE'\n    SizedBox width:300 height:300"_qs);
    tester.fling(tk::Finder::byKey(Value(u"g"_qs)), {200, 0}, 1000);
    tester.pump();
    // The fling is made at 1000, but the velocity is an estimate from the pointer's movement, so
    // the test asks only for a clear rightward speed and almost none vertically. Swapped arguments
    // would fail both checks.
    EXPECT_GT(valueOf(u"vx"_qs).toNumber(), 500);
    EXPECT_NEAR(valueOf(u"vy"_qs).toNumber(), 0, 1);
}

// An action given as plain text, not as a handler in braces, reaches the actions host from onTap
// of both GestureDetector and InkWell. In onTapDown the same kind of text does nothing, so
// 'pressed' is missing from the list.
TEST_F(GestureBuildersTest, AnActionTextRunsOnTapButNotOnTapDown)
{
    showInHost(
        u"Column\n"
        "  GestureDetector onTap:'tapped' key:'a'\n    ColoredBox color:'#EEEEEE'\n      SizedBox "
        "width:50 height:50\n"
        "  GestureDetector onTapDown:'pressed' key:'b'\n    ColoredBox color:'#EEEEEE'\n      "
        "SizedBox width:50 height:50\n"
        "  InkWell onTap:'inked' key:'c'\n    ColoredBox color:'#EEEEEE'\n      SizedBox width:50 height:50"_qs);
    for (const char* key : {"a", "b", "c"}) {
        tester.tap(tk::Finder::byKey(Value(QString::fromUtf8(key))));
        tester.pump(Duration::fromMilliseconds(500));
    }
    EXPECT_EQ(heard, (QStringList{u"tapped"_qs, u"inked"_qs}));
}

TEST_F(GestureBuildersTest, ACancelledPointerGivesAnEmptyArgumentMap)
{
    showInHost(u"@log:''\nListener onPointerCancel:(a) {log = log + a + ';'} key:'g'\n"
               "  ColoredBox color:'#EEEEEE'\n    SizedBox width:100 height:100"_qs);
    const tk::Offset at = rectOf(u"g"_qs).center();
    tester.sendPointer({.kind = tk::PointerEventKind::down,
                        .pointer = 7,
                        .position = at,
                        .buttons = tk::kPrimaryButton});
    // The cancel has to carry the id of the press before it, or it would belong to no pointer that
    // is down. The handler's argument finds no entry in the map and adds empty text, which leaves
    // the semicolon alone.
    tester.sendPointer({.kind = tk::PointerEventKind::cancel, .pointer = 7, .position = at});
    tester.pump();
    EXPECT_EQ(valueOf(u"log"_qs), Value(u";"_qs)) << "no argument to take";
}

TEST_F(GestureBuildersTest, AMouseRegionWithoutCursorKeepsTheCursorOfTheRegionBelow)
{
    showInHost(u"MouseRegion cursor:'grab'\n"
               "  Center\n"
               "    MouseRegion key:'inner'\n      SizedBox width:100 height:100"_qs);
    tester.hover(rectOf(u"inner"_qs).center());
    tester.pump();
    // The mouse is over both regions. The inner one states no cursor and defers, so the outer
    // region's 'grab' shows; a default arrow on the inner one would hide it.
    EXPECT_EQ(tester.binding().mouseTracker().cursorOf(0), tk::MouseCursor::grab);
    const auto regions = viewsOf<tk::MouseRegion>();
    ASSERT_EQ(regions.size(), 2u);
    // The outer region comes first in the list, so index 1 is the inner one.
    EXPECT_EQ(regions[1]->props().cursor, tk::MouseCursor::defer);
}

// The seven known words map to their own directions, and an unknown word gives down, not the
// horizontal direction of the first row.
TEST_F(GestureBuildersTest, DismissDirectionsAndTheirFallback)
{
    struct Case {
        const char* name;
        tk::DismissDirection direction;
    };
    for (const Case& row :
         {Case{"horizontal", tk::DismissDirection::horizontal},
          Case{"vertical", tk::DismissDirection::vertical}, Case{"up", tk::DismissDirection::up},
          Case{"down", tk::DismissDirection::down},
          Case{"endToStart", tk::DismissDirection::endToStart},
          Case{"startToEnd", tk::DismissDirection::startToEnd},
          Case{"none", tk::DismissDirection::none}, Case{"sideways", tk::DismissDirection::down}}) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(parseDismissDirection(QString::fromUtf8(row.name)), row.direction);
    }
}

TEST_F(GestureBuildersTest, AnUnknownDirectionSwipesOnlyDownAndRunsOnDismissedFromItsPlace)
{
    showInHost(u"Column\n"
               "  Dismissible direction:'sideways' onDismissed:'gone' key:'d'\n"
               "    Container id:'background' color:'#FF0000'\n"
               "    SizedBox width:200 height:60\n"
               "  SizedBox height:200"_qs);
    // The swipe of 300 is longer than the child's width of 200, so it would dismiss the child if
    // sideways movement counted.
    tester.drag(tk::Finder::byKey(Value(u"d"_qs)), {300, 0});
    tester.pumpAndSettle();
    EXPECT_TRUE(heard.isEmpty()) << "a sideways swipe does not dismiss";
    // The same element is still there after the first swipe. A drag of 150 down is well past its
    // height of 60, and settling runs the animations that have to end before onDismissed is heard.
    tester.drag(tk::Finder::byKey(Value(u"d"_qs)), {0, 150});
    tester.pumpAndSettle();
    EXPECT_EQ(heard, QStringList{u"gone"_qs});
}

// The background is written first on purpose: taking the first child regardless of its id would
// show 'behind' as the item. Both backgrounds are handed on to the view, yet their text is not
// built while nothing is dragged.
TEST_F(GestureBuildersTest, TheSwipedChildIsTheFirstThatIsNoBackground)
{
    showInHost(u"Dismissible key:'d'\n"
               "  Text 'behind' id:'background'\n"
               "  Text 'front'\n"
               "  Text 'other side' id:'secondaryBackground'"_qs);
    const auto views = viewsOf<tk::Dismissible>();
    ASSERT_EQ(views.size(), 1u);
    const auto& props = views[0]->props();
    EXPECT_TRUE(props.background);
    EXPECT_TRUE(props.secondaryBackground);
    EXPECT_FALSE(tester.findAll(tk::Finder::byText(u"front"_qs)).empty());
    EXPECT_TRUE(tester.findAll(tk::Finder::byText(u"behind"_qs)).empty()) << "shown while dragged";
    // The markup names no durations, so these are the defaults.
    EXPECT_EQ(props.movementDuration, Duration::fromMilliseconds(200));
    EXPECT_EQ(props.resizeDuration, Duration::fromMilliseconds(300));
}

TEST_F(GestureBuildersTest, AnUnkeyedDismissibleStartsAfreshWhenItsElementIsRebuilt)
{
    // The duration reads n, so setting n rebuilds the element, here from 200 to 201 milliseconds.
    // Comparing the state objects before and after tells a new start from an update.
    showInHost(u"@n:0\nDismissible movementDuration:{200 + n}\n  Text 'item'"_qs);
    const tk::StateBase* first = tester.state<tk::StateBase>(tk::Finder::byType<tk::Dismissible>());
    set(u"n"_qs, Value(1));
    EXPECT_NE(tester.state<tk::StateBase>(tk::Finder::byType<tk::Dismissible>()), first);

    showInHost(u"@n:0\nDismissible key:'kept' movementDuration:{200 + n}\n  Text 'item'"_qs);
    const tk::StateBase* keyed = tester.state<tk::StateBase>(tk::Finder::byType<tk::Dismissible>());
    set(u"n"_qs, Value(1));
    // With a key in the markup the rebuilt view is matched to the old one, and its state lives on.
    EXPECT_EQ(tester.state<tk::StateBase>(tk::Finder::byType<tk::Dismissible>()), keyed);
}

// The tag may be written by name or as the element's plain value, and is empty text when left out.
// The PopScope at the end has no child either and must still build.
TEST_F(GestureBuildersTest, HeroTagsAndEmptyBoxes)
{
    showInHost(u"Column\n  Hero tag:'a'\n    Text 'x'\n  Hero 'b'\n    Text 'y'\n  Hero\n"
               "  PopScope canPop:false"_qs);
    const auto heroes = viewsOf<tk::Hero>();
    ASSERT_EQ(heroes.size(), 3u);
    EXPECT_EQ(heroes[0]->props().tag, u"a"_qs);
    EXPECT_EQ(heroes[1]->props().tag, u"b"_qs);
    EXPECT_EQ(heroes[2]->props().tag, u""_qs);
    // The third Hero has nothing inside it, but the view still gets a child to show.
    EXPECT_TRUE(heroes[2]->props().child) << "a missing child is the empty box";
}

TEST_F(GestureBuildersTest, AbsorbAndIgnorePointerStopTaps)
{
    // The two columns entries differ in effect: AbsorbPointer keeps the tap from the detector
    // inside it, while IgnorePointer with ignoring:false is switched off and lets it through.
    showInHost(u"Column\n"
               "  AbsorbPointer\n    GestureDetector onTap:'a' key:'a'\n"
               "      ColoredBox color:'#EEEEEE'\n        SizedBox width:50 height:50\n"
               "  IgnorePointer ignoring:false\n    GestureDetector onTap:'b' key:'b'\n"
               "      ColoredBox color:'#EEEEEE'\n        SizedBox width:50 height:50"_qs);
    for (const char* key : {"a", "b"}) {
        tester.tap(tk::Finder::byKey(Value(QString::fromUtf8(key))));
        tester.pump(Duration::fromMilliseconds(500));
    }
    // Both boxes are tapped, and only the second tap reaches its handler.
    EXPECT_EQ(heard, QStringList{u"b"_qs});
}

} // namespace
} // namespace quorl::testing
