// How pointers reach render objects: hit-test behaviours, absorbing and ignoring boxes, the mouse
// tracker's enter and exit order and cursors, and tap regions with groups.

#include "toolkit/rendering/mouse_region_box.h"
#include "toolkit/rendering/mouse_tracker.h"
#include "toolkit/rendering/pointer_boxes.h"
#include "toolkit/rendering/pointer_listener.h"
#include "toolkit/rendering/shifted_boxes.h"
#include "toolkit/rendering/stack_box.h"
#include "toolkit/rendering/tap_region_box.h"

#include "render_test_support.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>

namespace tk {
namespace {

using testing::RenderHarness;
using testing::TestBox;

// Compares by address, so it tells whether this very object was added to the path, not merely one
// of the same type.
bool pathHolds(const BoxHitTestResult& result, const RenderObject& object)
{
    const auto& path = result.path();
    return std::any_of(path.begin(), path.end(),
                       [&](const HitTestEntry& e) { return e.target == &object; });
}

// A stack filling the view: a box at the back that is hit everywhere, and `front` over it.
struct Layers {
    // Both boxes are the stack's own children, with `front` at the higher index, so it is tested
    // first and decides whether `back` is tested at all. The frame has to run here, because a hit
    // test needs laid-out sizes.
    explicit Layers(RenderHarness& h, RenderBox& front)
        : back(h.make<TestBox>(Size{800, 600}))
    {
        auto& stack = h.make<RenderStack>();
        stack.setConfig({.fit = StackFit::expand});
        stack.insertChild(back, 0);
        stack.insertChild(front, 1);
        h.view.setChild(&stack);
        h.frame();
    }
    TestBox& back;
};

// Each case puts one front box over a hit-everywhere back, hit tests a single point and looks for
// both in the path. The four flags of a row are independent: the listener can be hit and still
// leave the back reachable, as the translucent row shows.
TEST(HitTesting, BehavioursDecideWhoIsHitAndWhatIsHiddenBehind)
{
    enum class Front { listener, absorbing, notAbsorbing, ignoring };
    struct Case {
        const char* name;
        Front front;
        HitTestBehavior behavior;
        bool withChild;
        // Asks about the listener itself, even when an absorbing or ignoring box wraps it and is
        // the stack's real front child.
        bool frontHit;
        bool backHit;
    };
    const Case cases[] = {
        {"opaque without a child is hit and hides the back", Front::listener,
         HitTestBehavior::opaque, false, true, false},
        {"translucent is hit and lets the back be hit", Front::listener,
         HitTestBehavior::translucent, false, true, true},
        {"defer-to-child without a child is not hit", Front::listener,
         HitTestBehavior::deferToChild, false, false, true},
        {"defer-to-child over a child is hit where the child is", Front::listener,
         HitTestBehavior::deferToChild, true, true, false},
        {"an absorbing box hides its subtree and the back", Front::absorbing,
         HitTestBehavior::opaque, true, false, false},
        {"a box that stopped absorbing lets its subtree be hit", Front::notAbsorbing,
         HitTestBehavior::opaque, true, true, false},
        {"an ignoring box lets events through to the back", Front::ignoring,
         HitTestBehavior::opaque, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh harness for each case, so no parent link or layout from one row reaches the
        // next.
        RenderHarness h;
        auto& listener = h.make<RenderPointerListener>();
        listener.setBehavior(c.behavior);
        // TestBox counts itself hit at any point within its size, so this child is what turns a
        // defer-to-child listener from missed to hit.
        if (c.withChild)
            listener.setChild(&h.make<TestBox>(Size{800, 600}));
        RenderBox* front = &listener;
        // The wrapper, not the listener, goes into the stack. Both absorbing rows hide the back;
        // they differ in whether the listener below the wrapper enters the path.
        if (c.front == Front::absorbing || c.front == Front::notAbsorbing) {
            auto& absorb = h.make<RenderAbsorbPointer>();
            absorb.setAbsorbing(c.front == Front::absorbing);
            absorb.setChild(&listener);
            front = &absorb;
        } else if (c.front == Front::ignoring) {
            // No setter is called, so this row also relies on a new ignoring box starting out as
            // ignoring.
            auto& ignore = h.make<RenderIgnorePointer>();
            ignore.setChild(&listener);
            front = &ignore;
        }
        Layers layers(h, *front);
        BoxHitTestResult result;
        h.view.hitTest(result, {100, 100});
        EXPECT_EQ(pathHolds(result, listener), c.frontHit);
        EXPECT_EQ(pathHolds(result, layers.back), c.backHit);
    }
}

// Records what a region hears.
struct Region {
    // `name` is copied into each callback because the parameter ends with the constructor, while
    // `log` is held by reference and has to stay alive for as long as the callbacks can run.
    Region(RenderHarness& h, QStringList& log, QString name, MouseCursor cursor)
        : box(h.make<RenderMouseRegion>())
    {
        box.setCursor(cursor);
        box.setCallbacks({.onEnter = [&log, name](const PointerEvent&) { log << u"enter " + name; },
                          .onHover =
                              [&log, name](const PointerEvent& e) {
                                  // Logs the region's local x, so the tests see the conversion
                                  // too: a pointer at x 75 reads as 25 in the inner region, which
                                  // starts at 50.
                                  log << u"hover " + name + u' ' +
                                             QString::number(e.localPosition.dx);
                              },
                          .onExit = [&log, name](const PointerEvent&) { log << u"exit " + name; }});
    }
    RenderMouseRegion& box;
};

// Builds three regions and drives the tracker with made-up events. Enters, exits and hovers share
// `log`, so their relative order can be checked, while cursor changes go to `cursors`. Moving a
// box takes place() and then a frame; the tracker learns of it only at the next event or
// updateAllDevices().
class MouseTracking : public ::testing::Test {
public:
    MouseTracking()
    {
        // outer (0,0 200x200) holds inner (50,50 100x100); apart at (400,0 100x100).
        auto& padding = h.make<RenderPadding>();
        // Insets of 50 in the 200-wide outer box leave the inner region 50 to 150 on both axes.
        padding.setPadding(EdgeInsets::all(50));
        inner.box.setChild(&h.make<TestBox>(Size{100, 100}));
        padding.setChild(&inner.box);
        outer.box.setChild(&padding);
        apart.box.setChild(&h.make<TestBox>(Size{100, 100}));
        stack.setConfig({.fit = StackFit::loose});
        stack.insertChild(outer.box, 0);
        stack.insertChild(apart.box, 1);
        place(outer.box, 0, 200);
        place(apart.box, 400, 100);
        h.view.setChild(&stack);
        h.frame();
        tracker.setCursorHandler(
            [this](int, MouseCursor cursor) { cursors << mouseCursorName(cursor); });
    }
    // Writes the parent data directly, which marks nothing by itself, so the stack is marked by
    // hand. The new place counts for hit tests only after the next frame.
    void place(RenderBox& box, double left, double side)
    {
        StackParentData* data = stackParentData(box);
        data->left = left;
        data->top = 0;
        data->width = side;
        data->height = side;
        stack.markNeedsLayout();
    }
    std::vector<HitTestEntry> hitTest(Offset at)
    {
        BoxHitTestResult result;
        h.view.hitTest(result, at);
        return result.path();
    }
    // The tracker gets the path before it is dispatched, so enters and exits are logged ahead of
    // the hover from the same event. With a button held the event is a move, not a hover.
    void hover(Offset at, int buttons = 0)
    {
        const PointerEvent e{.kind = buttons ? PointerEventKind::move : PointerEventKind::hover,
                             .pointer = 1,
                             .position = at,
                             .buttons = buttons};
        const auto path = hitTest(at);
        tracker.updateWithEvent(e, path);
        dispatchToPath(e, path);
    }

    // Members are built in this order: the regions need the harness and the log, so both come
    // first. The tracker is last and is therefore destroyed before the regions and the harness
    // that owns their boxes.
    RenderHarness h;
    QStringList log;
    QStringList cursors;
    RenderStack& stack = h.make<RenderStack>();
    Region outer{h, log, u"outer"_qs, MouseCursor::click};
    Region inner{h, log, u"inner"_qs, MouseCursor::defer};
    Region apart{h, log, u"apart"_qs, MouseCursor::text};
    MouseTracker tracker;
};

// The points fall in turn on outer alone, on inner within outer, on apart, and on no region. At
// (75,75) the hover runs from inner to outer, following the path, while a fresh enter runs from
// outer to inner.
TEST_F(MouseTracking, ExitsGoInnermostFirstThenEntersOutermostFirstThenTheHover)
{
    hover({10, 10});
    hover({75, 75});
    hover({450, 50});
    hover({700, 500});
    EXPECT_EQ(log, QStringList({u"enter outer"_qs, u"hover outer 10"_qs, u"enter inner"_qs,
                                u"hover inner 25"_qs, u"hover outer 75"_qs, u"exit inner"_qs,
                                u"exit outer"_qs, u"enter apart"_qs, u"hover apart 50"_qs,
                                u"exit apart"_qs}));
    // Four hovers give three cursors: moving onto inner keeps outer's click, and leaving every
    // region falls back to basic.
    EXPECT_EQ(cursors, QStringList({u"click"_qs, u"text"_qs, u"basic"_qs}))
        << "inner defers to outer; nothing is sent while the cursor stays";
}

// Move events pass through the same tracker and dispatch as hovers. The second adds only inner's
// enter: outer is still under the pointer, so it neither exits nor enters again.
TEST_F(MouseTracking, HoverOnlyWithoutButtonsButEnterAndExitFollowADrag)
{
    hover({10, 10}, kPrimaryButton);
    hover({75, 75}, kPrimaryButton);
    EXPECT_EQ(log, QStringList({u"enter outer"_qs, u"enter inner"_qs}));
}

TEST_F(MouseTracking, ARegionMovingUnderARestingPointerIsFoundAfterTheFrame)
{
    hover({450, 50});
    log.clear();
    // The boxes trade places under the pointer: apart now spans x 600 to 700 and outer 400 to 600.
    // The inner region starts at (450,50), exactly the resting point, and a box's left and top
    // edges count as inside.
    place(apart.box, 600, 100);
    place(outer.box, 400, 200);
    h.frame();
    // Must follow the frame, or the hit test would still see the old layout. No event is
    // dispatched, so enters and exits appear without a hover.
    tracker.updateAllDevices([this](Offset at) { return hitTest(at); });
    EXPECT_EQ(log, QStringList({u"exit apart"_qs, u"enter outer"_qs, u"enter inner"_qs}));
    // hover() sets a pointer but no device, so its events are tracked under device 0.
    EXPECT_EQ(tracker.cursorOf(0), MouseCursor::click);
}

TEST_F(MouseTracking, ARemovedDeviceExitsEverythingAndADestroyedRegionHearsNothing)
{
    hover({75, 75});
    log.clear();
    // The path is empty, so the exits come from the regions the tracker remembers from the last
    // event, still innermost first.
    tracker.updateWithEvent({.kind = PointerEventKind::remove, .position = {75, 75}}, {});
    EXPECT_EQ(log, QStringList({u"exit inner"_qs, u"exit outer"_qs}));
    EXPECT_FALSE(tracker.mouseIsConnected());

    log.clear();
    // Owned here rather than by the harness, whose objects live until it ends, so that the region
    // can be destroyed in mid-test.
    auto doomed = std::make_unique<RenderMouseRegion>();
    doomed->setCallbacks({.onExit = [this](const PointerEvent&) { log << u"exit doomed"_qs; }});
    BoxHitTestResult result;
    result.add(*doomed);
    // Puts the region into the tracker's memory without any layout, through a hand-made path. It
    // has no enter callback, so the log stays empty.
    tracker.updateWithEvent({.kind = PointerEventKind::hover, .position = {1, 1}}, result.path());
    doomed.reset();
    // The pointer is now over no region, which would make the doomed one exit had it still been
    // remembered.
    hover({700, 500});
    EXPECT_TRUE(log.isEmpty());
}

TEST(TapRegions, ATapOutsideEveryRegionOfAGroupIsOutsideForAllOfThem)
{
    // The registry outlives the regions, which leave it as they are destroyed.
    TapRegionRegistry registry;
    RenderHarness h;
    QStringList log;
    // Makes a region that logs its name with each verdict. The name is copied into the callbacks,
    // since they run long after this call returns.
    auto region = [&](QString name, std::uintptr_t group) -> RenderTapRegion& {
        auto& r = h.make<RenderTapRegion>(registry);
        r.setGroupId(group);
        r.setCallbacks(
            {.onTapOutside = [&log, name](const PointerEvent&) { log << name + u" outside"; },
             .onTapInside = [&log, name](const PointerEvent&) { log << name + u" inside"; }});
        r.setChild(&h.make<TestBox>(Size{100, 100}));
        return r;
    };
    RenderTapRegion& field = region(u"field"_qs, 7);
    RenderTapRegion& menu = region(u"menu"_qs, 7);
    RenderTapRegion& other = region(u"other"_qs, 0);
    auto& stack = h.make<RenderStack>();
    stack.setConfig({.fit = StackFit::loose});
    int i = 0;
    for (RenderTapRegion* r : {&field, &menu, &other}) {
        stack.insertChild(*r, std::size_t(i));
        StackParentData* data = stackParentData(*r);
        // The increment comes after the insertion above has used `i`. The regions start at x 0,
        // 200 and 400 and are 100 wide, leaving gaps between them.
        data->left = 200.0 * i++;
        data->top = 0;
    }
    h.view.setChild(&stack);
    h.frame();
    EXPECT_EQ(registry.size(), 3u);

    auto down = [&](Offset at) {
        BoxHitTestResult result;
        h.view.hitTest(result, at);
        registry.handlePointerDown({.kind = PointerEventKind::down, .position = at}, result.path());
    };
    // Lands in the menu, which spans 200 to 300. The field, though not under the pointer, hears
    // nothing at all, and the outside callback runs before the inside one.
    down({250, 50});
    EXPECT_EQ(log, QStringList({u"other outside"_qs, u"menu inside"_qs}))
        << "the menu shares the field's group: a tap in the menu is not outside the field";
    log.clear();
    down({700, 500});
    EXPECT_EQ(log, QStringList({u"field outside"_qs, u"menu outside"_qs, u"other outside"_qs}));

    // The harness still owns the boxes at this point, so the count drops through detaching and not
    // through destruction.
    h.view.setChild(nullptr);
    stack.detach();
    EXPECT_EQ(registry.size(), 0u) << "detached regions leave the registry";
}

} // namespace
} // namespace tk
