// Scroll positions, physics, notifications, the primary controller and ensure-visible, driven
// through real scroll views on the fake clock.

#include "toolkit/animation/curves.h"
#include "toolkit/animation/interval.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/interactive_viewer.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/notification.h"
#include "toolkit/widgets/page_view.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/scrollbar.h"
#include "toolkit/widgets/sliver_views.h"

#include <gtest/gtest.h>

namespace tk {
namespace scroll_test {

using quorl::Value;

// Mounts lists, page views, scrollbars and a zoomable viewer in a ViewTester, feeds them wheel,
// drag, fling and key input or controller calls, and reads back offsets, rectangles and
// notifications. Most tests share rows() as the content and positionIn() to reach the live scroll
// position. Time moves only when a test pumps: one pump shows the immediate effect, a pump with a
// duration stops partway through an animation, and pumpAndSettle runs to rest. Input therefore
// comes first, then a pump, then the reading. The expected offsets follow from the window and row
// sizes, so changing either means working them out again.
constexpr Size kScreen{200, 300};

// 30 rows of 50 px: 1,500 px of content in a 300 px window (1,200 px of scrolling).
ViewPtr rows(std::optional<ScrollPhysics> physics = {}, ScrollController* controller = nullptr,
             std::optional<bool> primary = {})
{
    // Options left unset are passed on unset, so the list picks its own physics and controller.
    return make<ListView>(
        {.options = {.controller = controller, .primary = primary, .physics = physics},
         .delegate = SliverChildDelegate::builderOf(
             [](BuildContext&, int index) {
                 // The index is the key, so a test can find row n by Value(n) and expect it at n x
                 // 50 px less the scroll offset. The width is left to the list.
                 return make<SizedBox>({.key = valueKey(Value(index)), .height = 50.0});
             },
             30)});
}

ScrollPosition& positionIn(ViewTester& t)
{
    // Needs a mounted Scrollable, since the state is used without a null check. The position
    // belongs to the tree, so the reference must not be kept after the list has been removed.
    return t.state<ScrollableState>(Finder::byType<Scrollable>())->position();
}

// Runs the same wheel steps against both kinds of physics. The steps aim outside the range of 0 to
// 1200: -100 from the start, and 5000 past the end.
TEST(ScrollPhysicsTest, WheelClampsWithClampingAndSpringsBackWithBouncing)
{
    struct Case {
        const char* name;
        ScrollPhysics physics;
        double wheel;
        double afterWheelAtLeast;
        double settled;
    };
    const Case cases[] = {
        {"clamping stops at the start", ScrollPhysics::clamping(), -100, 0, 0},
        {"clamping stops at the end", ScrollPhysics::clamping(), 5000, 1200, 1200},
        {"bouncing pulls past the start, then springs back", ScrollPhysics::bouncing(), -100, -100,
         0},
        {"bouncing pulls past the end, then springs back", ScrollPhysics::bouncing(), 5000, 1200,
         1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewTester t({.size = kScreen});
        t.pumpView(rows(c.physics));
        t.scroll({100, 150}, {0, c.wheel});
        // A single frame without elapsed time: it shows where the wheel put the list before a
        // spring has had time to bring it back.
        t.pump();
        ScrollPosition& position = positionIn(t);
        // Bouncing must be seen out of range and still moving, clamping must already be at its
        // limit. Checking just the settled offset could not tell the two apart.
        if (c.physics.bounces()) {
            EXPECT_NE(position.pixels(), c.settled) << "a bounce overshoots first";
            EXPECT_TRUE(position.isScrollingNow());
        } else {
            EXPECT_EQ(position.pixels(), c.settled);
        }
        t.pumpAndSettle();
        // A spring approaches its target gradually, so the final offset is compared with a small
        // tolerance.
        EXPECT_NEAR(position.pixels(), c.settled, 0.01);
        EXPECT_FALSE(position.isScrollingNow());
    }
}

TEST(ScrollPhysicsTest, WheelMovesTheListAndBringsNewRowsIn)
{
    ViewTester t({.size = kScreen});
    t.pumpView(rows());
    t.scroll({100, 150}, {0, 120});
    t.pump();
    EXPECT_EQ(positionIn(t).pixels(), 120);
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(3))).top, 30) << "row 3 starts at 150 - 120";
    // At offset 120 row 0 lies from -120 to -70, out of sight but within the cached stretch above
    // the window, so it must still be built, and built once.
    EXPECT_TRUE(t.findAll(Finder::byKey(Value(0))).size() == 1)
        << "row 0 is still inside the 250 px cache area";
}

TEST(ScrollPhysicsTest, MouseDragDoesNotScrollButTouchDragFlings)
{
    ViewTester t({.size = kScreen});
    t.pumpView(rows());
    // The tester has not been given a drag device yet, so this first drag is made with the mouse.
    t.dragFrom({100, 250}, {0, -100});
    t.pump();
    EXPECT_EQ(positionIn(t).pixels(), 0) << "a mouse drag selects on the desktop";

    t.setDragDevice(PointerDeviceKind::touch);
    t.dragFrom({100, 250}, {0, -100});
    t.pumpAndSettle();
    // The drag covers 100 px. The lower bound leaves 20 px of slack, and there is no upper bound
    // because the distance added by the release is not fixed.
    EXPECT_GT(positionIn(t).pixels(), 80) << "the drag moved it (and the release flung it on)";

    // The earlier release has left the list at an offset not known in advance, so the fling is
    // measured relative to this one.
    const double before = positionIn(t).pixels();
    t.fling(Finder::byType<Scrollable>(), {0, -200}, 2000);
    // Two short frames catch the list soon after the release. It must have followed most of the
    // 200 px by then and still have distance to go, which the later comparison with the settled
    // offset shows.
    t.pump(Duration::fromMilliseconds(16));
    t.pump(Duration::fromMilliseconds(16));
    const double during = positionIn(t).pixels();
    t.pumpAndSettle();
    const double after = positionIn(t).pixels();
    EXPECT_GT(during, before + 150);
    EXPECT_GT(after, during) << "the fling carried on after the release";
    // However fast the fling, it may not carry the list beyond the end of its content, 1500 - 300
    // = 1200.
    EXPECT_LE(after, 1200);
}

TEST(ScrollPhysicsTest, ADragDismissesTheKeyboardOnlyWhenAsked)
{
    for (const auto behavior :
         {ScrollViewKeyboardDismissBehavior::manual, ScrollViewKeyboardDismissBehavior::onDrag}) {
        ViewTester t({.size = kScreen});
        t.setDragDevice(PointerDeviceKind::touch);
        // The node is created outside the list and shared with the builder, so the test can ask
        // about its focus after rows have been rebuilt.
        const FocusNodePtr field = std::make_shared<FocusNode>(FocusNode::Options{});
        t.pumpView(make<ListView>({.options = {.keyboardDismissBehavior = behavior},
                                   .delegate = SliverChildDelegate::builderOf(
                                       [field](BuildContext&, int index) -> ViewPtr {
                                           // Only row 0 can take the focus. It has to stay built
                                           // during the drag, or it would lose the focus for
                                           // another reason: it ends at 50 px, so with a cache of
                                           // 250 px above the window it survives offsets below
                                           // 300.
                                           if (index == 0)
                                               return make<Focus>(
                                                   {.child = make<SizedBox>({.height = 50.0}),
                                                    .focusNode = field});
                                           return make<SizedBox>({.height = 50.0});
                                       },
                                       30)}));
        field->requestFocus();
        t.pump();
        t.dragFrom({100, 250}, {0, -60});
        t.pumpAndSettle();
        // One comparison covers both rounds: the focus must survive with manual and be gone with
        // onDrag.
        EXPECT_EQ(field->hasPrimaryFocus(), behavior == ScrollViewKeyboardDismissBehavior::manual);
    }
}

TEST(ScrollPhysicsTest, NeverScrollablePhysicsIgnoresWheelAndDrags)
{
    ViewTester t({.size = kScreen});
    // Touch is needed for the test to mean something, because a mouse drag would leave the list
    // still under the default physics too.
    t.setDragDevice(PointerDeviceKind::touch);
    t.pumpView(rows(ScrollPhysics::neverScrollable()));
    t.scroll({100, 150}, {0, 100});
    t.dragFrom({100, 250}, {0, -100});
    t.pumpAndSettle();
    EXPECT_EQ(positionIn(t).pixels(), 0);
}

TEST(ScrollNotificationTest, StartUpdatesAndEndBubbleWithTheirDepth)
{
    ViewTester t({.size = kScreen});
    std::vector<QString> seen;
    // Makes a listener labelled `who`. The listeners share one list, so the order of its entries
    // shows which of them heard a notification first.
    auto record = [&seen](const char* who) {
        return [&seen, who](const Notification& n) {
            // Other kinds of notification may pass through the same listener and are left out of
            // the record.
            if (const auto* s = dynamic_cast<const ScrollNotification*>(&n)) {
                // Indexed by the numeric value of the kind, so the order of these names must match
                // the order of the enumerators.
                static const char* names[] = {"start", "update", "overscroll", "end"};
                seen.push_back(QString::fromLatin1(who) + u':' +
                               QString::fromLatin1(names[int(s->kind)]) + u':' +
                               QString::number(s->depth));
            }
            // False lets the notification travel on to the next listener up.
            return false;
        };
    };
    t.pumpView(make<NotificationListener>(
        {.onNotification = record("outer"),
         .child =
             make<NotificationListener>({.onNotification = record("inner"), .child = rows()})}));
    t.scroll({100, 150}, {0, 40});
    t.pump();
    // A wheel step is a complete scroll of its own, so one step gives a start, an update and an
    // end. Each reaches the inner listener before the outer one, and the depth stays 0 because no
    // other scrollable lies between the list and the listeners.
    const std::vector<QString> expected = {u"inner:start:0"_qs,  u"outer:start:0"_qs,
                                           u"inner:update:0"_qs, u"outer:update:0"_qs,
                                           u"inner:end:0"_qs,    u"outer:end:0"_qs};
    EXPECT_EQ(seen, expected);

    // A listener that handles the notification stops it.
    seen.clear();
    // The inner listener now returns true, and the outer one, which still records, must hear
    // nothing of the same wheel step.
    t.pumpView(make<NotificationListener>(
        {.onNotification = record("outer"),
         .child = make<NotificationListener>(
             {.onNotification = [](const Notification&) { return true; }, .child = rows()})}));
    t.scroll({100, 150}, {0, 40});
    t.pump();
    EXPECT_TRUE(seen.empty());
}

TEST(ScrollNotificationTest, NestedScrollableCountsOneDeeper)
{
    ViewTester t({.size = kScreen});
    std::vector<int> depths;
    t.pumpView(make<NotificationListener>(
        {.onNotification =
             [&depths](const Notification& n) {
                 // Only updates are counted. The start and end of the same scroll carry a depth as
                 // well and would put further entries in the list.
                 if (const auto* s = dynamic_cast<const ScrollNotification*>(&n);
                     s && s->kind == ScrollNotification::Kind::update)
                     depths.push_back(s->depth);
                 return false;
             },
         .child = make<SingleChildScrollView>(
             {.child = make<SizedBox>(
                  {.height = 1000.0,
                   .child = make<SizedBox>(
                       {.height = 300.0,
                        .child = make<ListView>({.key = valueKey(Value(u"lazy"_qs)),
                                                 .options = {.scrollDirection = Axis::horizontal},
                                                 .delegate = SliverChildDelegate::list(
                                                     {make<SizedBox>({.width = 500.0}),
                                                      make<SizedBox>({.width = 500.0})})})})})})}));
    // The pointer is over both scrollables, so the direction decides which one moves. The sideways
    // step is taken by the horizontal list, which has 1000 px of content in a 200 px window; the
    // vertical step does not suit it and goes to the outer view.
    t.scroll({100, 150}, {60, 0});
    t.pump();
    t.scroll({100, 150}, {0, 60});
    t.pump();
    // The listener is above both views. The outer view's notification passes no other scrollable
    // on its way and arrives with 0, while the inner list's passes the outer view and arrives with
    // 1.
    EXPECT_EQ(depths, (std::vector<int>{1, 0})) << "the inner list reports from one level down";
}

TEST(ScrollControllerTest, PrimaryControllerIsUsedOnlyByAViewThatAsks)
{
    // Declared outside the loop so that it outlives the testers: it can then be asked whether a
    // removed list has let go of it, and the second round starts with it empty.
    ScrollController primary;
    for (const std::optional<bool> asks : {std::optional<bool>(true), std::optional<bool>()}) {
        SCOPED_TRACE(asks ? "primary: true" : "primary unset");
        ViewTester t({.size = kScreen});
        t.pumpView(make<PrimaryScrollController>(
            {.controller = &primary, .child = rows({}, nullptr, asks)}));
        // Merely standing below a PrimaryScrollController is not enough; a list with the option
        // unset keeps a position that this controller does not know of.
        EXPECT_EQ(primary.positions().size(), asks ? 1u : 0u);
        if (asks) {
            primary.jumpTo(200);
            t.pump();
            EXPECT_EQ(positionIn(t).pixels(), 200);
        }
        // Replacing the whole tree disposes the list, which must take its position out of the
        // controller. Otherwise the controller would go on holding the position of a view that is
        // gone.
        t.pumpView(make<SizedBox>({}));
        EXPECT_FALSE(primary.hasClients()) << "a disposed view detaches";
    }
}

TEST(ScrollControllerTest, KnowsHowManyPositionsUseItAndNotifiesOnMoves)
{
    ViewTester t({.size = {400, 300}});
    ScrollController controller;
    int notified = 0;
    quorl::Subscription sub = controller.addListener([&notified] { ++notified; });
    t.pumpView(make<SizedBox>({.width = 200.0, .child = rows({}, &controller)}));
    EXPECT_EQ(controller.positions().size(), 1u);
    // The calls that follow act on the attached position, so the test stops if there is none.
    ASSERT_NE(controller.position(), nullptr);
    controller.animateTo(300, Duration::fromMilliseconds(200), curveRef(Curves::linear));
    // The first frame starts the animation's clock and the next one advances it. With a linear
    // curve, 100 ms of 200 ms is half of the 300 px, or 150.
    t.pump();
    t.pump(Duration::fromMilliseconds(100));
    EXPECT_NEAR(controller.offset(), 150, 1);
    t.pumpAndSettle();
    EXPECT_EQ(controller.offset(), 300);
    // The listener must hear of the steps along the way, not just of the start and the arrival.
    EXPECT_GT(notified, 2);
}

TEST(ScrollPositionTest, NonFiniteTargetsAreIgnored)
{
    ViewTester t({.size = kScreen});
    ScrollController controller;
    t.pumpView(rows({}, &controller));
    // An infinite target is dropped, not clamped: the offset must stay 0 where clamping would have
    // given 1200. NaN has to be refused before any clamping, because it fails both comparisons
    // with the limits and would slip through.
    for (double bad : {std::nan(""), kInfinity, -kInfinity}) {
        controller.jumpTo(bad);
        controller.animateTo(bad, Duration::fromMilliseconds(100), {});
        t.pumpAndSettle();
        EXPECT_EQ(controller.offset(), 0);
    }
    // The same rule for input: a wheel step of NaN must not reach the offset, where it would spoil
    // each later sum.
    t.scroll({100, 150}, {0, std::nan("")});
    t.pump();
    EXPECT_EQ(controller.offset(), 0);
    t.takeIssues(); // the binding refuses the event itself
}

// ensureVisible on row 8 (400..450) of the 300 px window, from different offsets.
TEST(EnsureVisibleTest, AlignmentsAndPolicies)
{
    // One call of ensureVisible: where the list starts, what is asked for, and the offset it must
    // end at. An expected offset equal to the start means that the list must not move.
    struct Case {
        const char* name;
        double startAt;
        double alignment;
        ScrollPositionAlignmentPolicy policy;
        int durationMs;
        double expected;
    };
    using P = ScrollPositionAlignmentPolicy;
    // Alignment 0 puts the row's start at the window's start, offset 400. Alignment 1 puts its end
    // at the window's end, 450 - 300 = 150. The two keep-visible policies move only if the row is
    // cut off: from 200 the window shows 200 to 500 and from 300 it shows 300 to 600, and both
    // already contain the row. From 500 the row lies above the window, so the list goes back to
    // 400.
    const Case cases[] = {
        {"alignment 0 puts its start at the top", 0, 0, P::explicitAlignment, 240, 400},
        {"alignment 1 puts its end at the bottom", 0, 1, P::explicitAlignment, 240, 150},
        {"keep visible at end scrolls only until its end shows", 0, 1, P::keepVisibleAtEnd, 120,
         150},
        {"keep visible at end does nothing when it shows", 200, 1, P::keepVisibleAtEnd, 120, 200},
        {"keep visible at start scrolls back until its start shows", 500, 0, P::keepVisibleAtStart,
         120, 400},
        {"keep visible at start does nothing when it shows", 300, 0, P::keepVisibleAtStart, 120,
         300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewTester t({.size = kScreen});
        ScrollController controller(c.startAt);
        t.pumpView(rows({}, &controller));
        // The row must have been built to be found, although it is out of sight in some cases. The
        // 250 px cache makes sure of it: from offset 0 the list builds down to 550, and from 500
        // it builds up to 250.
        Element* row = t.element(Finder::byKey(Value(8)));
        ASSERT_NE(row, nullptr);
        Scrollable::ensureVisible(*row, c.alignment, c.policy,
                                  Duration::fromMilliseconds(c.durationMs),
                                  curveRef(Curves::easeOutCubic));
        // The cases that stay put have no animation to sample and skip straight to the final
        // check.
        if (c.expected != c.startAt) {
            t.pump();
            t.pump(Duration::fromMilliseconds(c.durationMs / 2));
            const double halfway = controller.offset();
            // The curve is not linear, so halfway in time is not halfway in distance. It is enough
            // that the offset has left the start and not yet arrived.
            EXPECT_NE(halfway, c.startAt) << "it animates";
            EXPECT_NE(halfway, c.expected);
            // The extra millisecond takes the clock past the end: 120 + 121 = 241 for a duration
            // of 240.
            t.pump(Duration::fromMilliseconds(c.durationMs / 2 + 1));
        }
        t.pump();
        EXPECT_NEAR(controller.offset(), c.expected, 0.01);
    }
}

TEST(KeyboardScrollTest, PageDownAndEndScrollAFocusedList)
{
    ViewTester t({.size = kScreen});
    t.pumpView(rows());
    auto* state = t.state<ScrollableState>(Finder::byType<Scrollable>());
    ASSERT_NE(state, nullptr);
    // The scrollable's own focus node, found from below it.
    Element* inside = t.element(Finder::byType<Viewport>());
    ASSERT_NE(inside, nullptr);
    // Searching upwards from the viewport finds the nearest focus node around it. Without the
    // focus inside the list, the keys would reach it by the route that the next test covers.
    Focus::maybeOf(*inside)->requestFocus();
    t.pump();
    t.sendKey(LogicalKeyboardKey::pageDown);
    t.pumpAndSettle();
    // A page is 80 percent of the window, 0.8 x 300 = 240, so 60 px of the old content stays in
    // view.
    EXPECT_EQ(positionIn(t).pixels(), 240);
    t.sendKey(LogicalKeyboardKey::end);
    t.pumpAndSettle();
    EXPECT_EQ(positionIn(t).pixels(), 1200);
}

// Sends keys while the focus is nowhere or on a view outside the list. Each combination gets a new
// tester, so neither the offset nor the focus carries over.
TEST(KeyboardScrollTest, KeysNoFocusedNodeTookScrollThePagesList)
{
    // The offset to start from matters for the keys that go up: from 0 they would have nowhere to
    // go and would pass without doing anything.
    struct Case {
        const char* name;
        std::uint64_t key;
        int modifiers;
        double from;
        double expected;
    };
    // A 20 px button over the list leaves it 280 px: pages of 224 px, 1,220 px of scrolling.
    const Case cases[] = {
        {"Page Down", LogicalKeyboardKey::pageDown, 0, 0, 224},
        {"Page Up", LogicalKeyboardKey::pageUp, 0, 1220, 996},
        {"arrow down", LogicalKeyboardKey::arrowDown, 0, 0, 50},
        {"arrow up", LogicalKeyboardKey::arrowUp, 0, 1220, 1170},
        {"End", LogicalKeyboardKey::end, 0, 0, 1220},
        {"Ctrl+End", LogicalKeyboardKey::end, kControlModifier, 0, 1220},
        {"Ctrl+Home", LogicalKeyboardKey::home, kControlModifier, 1220, 0},
        {"arrow right does not move a vertical list", LogicalKeyboardKey::arrowRight, 0, 0, 0},
        {"Alt+arrow down is not a scrolling key", LogicalKeyboardKey::arrowDown, kAltModifier, 0,
         0},
    };
    // The button is a sibling of the list, so a key it does not handle cannot reach the list by
    // passing up through its ancestors. The result must be the same as with nothing focused.
    enum class Focused { nothing, aButtonBesideTheList };
    for (const Focused focused : {Focused::nothing, Focused::aButtonBesideTheList}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(focused == Focused::nothing ? "nothing focused" : "a button focused");
            ViewTester t({.size = kScreen});
            const auto button = std::make_shared<FocusNode>();
            t.pumpView(make<Column>(
                {.children = {
                     make<Focus>({.child = make<SizedBox>({.height = 20}), .focusNode = button}),
                     make<Expanded>({.child = rows()})}}));
            if (focused == Focused::aButtonBesideTheList) {
                button->requestFocus();
                t.pump();
            }
            // The start is set by a jump and pumped, so the list has been laid out there before
            // the key arrives.
            positionIn(t).jumpTo(c.from);
            t.pump();
            t.sendKey(c.key, 0, c.modifiers);
            t.pumpAndSettle();
            EXPECT_EQ(positionIn(t).pixels(), c.expected);
        }
    }
}

TEST(ScrollViewSizeTest, AcrossAnUnboundedAxisASingleChildViewTakesItsChildsExtent)
{
    ViewTester t({.size = {300, 400}});
    // Ten tiles of 80 px make 800 px, wider than the 300 px surface, so there is something to
    // scroll sideways. The minimum main-axis size keeps the row as long as its tiles, which it
    // needs in a view that gives it unbounded width.
    auto wide = [] {
        std::vector<ViewPtr> tiles;
        for (int i = 0; i < 10; ++i)
            tiles.push_back(make<SizedBox>({.width = 80, .height = 60}));
        return make<Row>({.mainAxisSize = MainAxisSize::min, .children = std::move(tiles)});
    };
    // A Column offers its children unbounded height, which is the axis across both of these
    // horizontal views. The first can lay out its one child and take its height; the second builds
    // items on demand and has no height to go by.
    t.pumpView(make<Column>(
        {.children = {make<SingleChildScrollView>(
                          {.key = valueKey(Value(u"single"_qs)),
                           .options = {.scrollDirection = Axis::horizontal},
                           .padding = EdgeInsetsGeometry(EdgeInsets::symmetric(0, 5)),
                           .child = wide()}),
                      make<ListView>({.key = valueKey(Value(u"lazy"_qs)),
                                      .options = {.scrollDirection = Axis::horizontal},
                                      .delegate = SliverChildDelegate::builderOf(
                                          [](BuildContext&, int) {
                                              return make<SizedBox>({.width = 80, .height = 60});
                                          },
                                          10)})}}));
    // 60 px of tile and 5 px of padding above and below.
    EXPECT_EQ(t.globalRect(Finder::byKey(valueKey(Value(u"single"_qs)))).height(), 70)
        << "the row's 60 px and the padding";
    // The lazy list falls back to no height and reports why, so the rest of the column can still
    // be laid out.
    EXPECT_EQ(t.globalRect(Finder::byKey(valueKey(Value(u"lazy"_qs)))).height(), 0);
    const std::vector<Issue> issues = t.takeIssues();
    ASSERT_EQ(issues.size(), 1u) << "only the lazy list, which cannot measure its items";
    EXPECT_TRUE(issues[0].message.contains(u"unbounded height"));
}

// Along its axis a single-child view is as long as its child, up to the room it has, and scrolls
// only past it: a short text under "at most 160" leaves no empty band below it.
TEST(ScrollViewSizeTest, AlongItsAxisASingleChildViewIsItsChildsLengthUpToItsBound)
{
    // With at most 160 px of room, a child of 400 px shows 160 and leaves 400 - 160 = 240 to
    // scroll. The case of exactly 160 is the boundary: it fills the room and must not scroll.
    const struct {
        double child;
        double shown;
        double scrollable;
    } cases[] = {{40, 40, 0}, {160, 160, 0}, {400, 160, 240}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.child);
        ViewTester t({.size = {300, 400}});
        // Align passes loose constraints, so the view is free to be shorter than the surface.
        // Without it the surface's fixed size would stretch the view, and a child of 40 px could
        // not be told from one of 160.
        t.pumpView(make<Align>(
            {.alignment = Alignment::topLeft(),
             .child = make<ConstrainedBox>(
                 {.constraints = BoxConstraints{0, 300, 0, 160},
                  .child = make<SingleChildScrollView>(
                      {.key = valueKey(Value(u"single"_qs)),
                       .child = make<SizedBox>({.width = 300, .height = c.child})})})}));
        EXPECT_EQ(t.globalRect(Finder::byKey(valueKey(Value(u"single"_qs)))).height(), c.shown);
        // The range must be exactly 0 when the child fits, so that a short child cannot be
        // scrolled.
        EXPECT_EQ(positionIn(t).maxScrollExtent(), c.scrollable);
    }
}

// Follows one controller through a fling, a drag that is too short, and an animation, with one
// list collecting the reported pages across all three.
TEST(PageViewTest, AFlingSnapsToTheNextPageAndReportsIt)
{
    ViewTester t({.size = {300, 200}});
    // A page view scrolls by drag like the lists, and a mouse drag would not move it.
    t.setDragDevice(PointerDeviceKind::touch);
    std::vector<int> reported;
    PageController controller;
    std::vector<ViewPtr> pages;
    for (int i = 0; i < 4; ++i)
        pages.push_back(make<SizedBox>({.key = valueKey(Value(i))}));
    t.pumpView(make<PageView>({.controller = &controller,
                               .onPageChanged = [&reported](int page) { reported.push_back(page); },
                               .delegate = SliverChildDelegate::list(pages)}));
    // The pages have no size of their own, so this also checks that a page is stretched to the
    // whole view.
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(0))), Rect::fromLTWH(0, 0, 300, 200));
    // The finger travels 80 px of a 300 px page, less than half, so it is the speed of the release
    // that turns the page and not the distance.
    t.fling(Finder::byKey(Value(0)), {-80, 0}, 1500);
    t.pumpAndSettle();
    // The page is optional, and -1 stands in for none, which can match no real page.
    EXPECT_EQ(controller.page().value_or(-1), 1.0);
    EXPECT_EQ(reported, (std::vector<int>{1}));
    // A short slow drag snaps back.
    t.dragFrom({150, 100}, {-60, 0}, 20);
    // At 60 px the drag is also below half a page and too slow to count as a fling, so the view
    // returns to page 1. That return must not be reported, which the final list confirms.
    t.pumpAndSettle();
    EXPECT_EQ(controller.page().value_or(-1), 1.0);
    controller.animateToPage(3, Duration::fromMilliseconds(300), {});
    t.pumpAndSettle();
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(3))).left, 0);
    // The animation from page 1 to page 3 passes page 2, and that page is reported as well.
    // Nothing was reported between the first 1 and the 2.
    EXPECT_EQ(reported, (std::vector<int>{1, 2, 3}));
}

TEST(PageViewTest, WheelAndTouchpadStepsSettleOnAPage)
{
    // A sequence of scroll signals and the page on which the view must come to rest.
    struct Case {
        const char* name;
        Axis axis;
        // Scroll signals, each a step of the wheel or of the touchpad.
        std::vector<Offset> steps;
        double page;
    };
    // One notch of 53 px is far less than half of the 200 px page and still turns it. Three
    // notches in quick succession count as one movement and turn one page, not three. The swipe
    // adds up to 12 x 6 = 72 px of a 300 px page. Opposite steps cancel out and leave the view on
    // page 0.
    const Case cases[] = {
        {"one wheel notch down", Axis::vertical, {{0, 53}}, 1},
        {"three notches", Axis::vertical, {{0, 53}, {0, 53}, {0, 53}}, 1},
        {"a touchpad swipe of small steps", Axis::horizontal, std::vector<Offset>(12, {6, 0}), 1},
        {"down then back up", Axis::vertical, {{0, 53}, {0, -53}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewTester t({.size = {300, 200}});
        PageController controller;
        std::vector<ViewPtr> pages;
        for (int i = 0; i < 4; ++i)
            pages.push_back(make<SizedBox>({.key = valueKey(Value(i))}));
        t.pumpView(make<PageView>({.scrollDirection = c.axis,
                                   .controller = &controller,
                                   .delegate = SliverChildDelegate::list(pages)}));
        // The steps come 16 ms apart, close enough to belong to one movement. Settling between
        // them would let each step turn a page by itself.
        for (const Offset step : c.steps) {
            t.scroll({150, 100}, step);
            t.pump(Duration::fromMilliseconds(16));
        }
        t.pumpAndSettle();
        EXPECT_EQ(controller.page().value_or(-1), c.page);
    }
}

TEST(PageViewTest, StartsOnTheInitialPageAndPagesVertically)
{
    ViewTester t({.size = {300, 200}});
    PageController controller(2);
    std::vector<ViewPtr> pages;
    for (int i = 0; i < 4; ++i)
        pages.push_back(make<SizedBox>({.key = valueKey(Value(i))}));
    t.pumpView(make<PageView>({.scrollDirection = Axis::vertical,
                               .controller = &controller,
                               .delegate = SliverChildDelegate::list(pages)}));
    // Checked straight after mounting, with no further pump: the controller's page must already
    // apply to the first layout, without a frame that shows page 0.
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(2))), Rect::fromLTWH(0, 0, 300, 200));
}

// Goes down from the Scrollbar's own render object, along the first child at each level, until it
// meets the one that paints the bar. The Scrollbar must be mounted. The result is null if the
// chain ends without a match, so callers check it before use.
const RenderScrollbar* scrollbarIn(ViewTester& t)
{
    RenderObject* node = t.element(Finder::byType<Scrollbar>())->findRenderObject();
    while (node && !dynamic_cast<RenderScrollbar*>(node)) {
        RenderObject* first = nullptr;
        // The visit goes through all the children, so the guard keeps the first one and ignores
        // the rest.
        node->visitChildren([&first](RenderObject& c) {
            if (!first)
                first = &c;
        });
        // A node without children leaves null here, which ends the loop.
        node = first;
    }
    // The loop ends on a node that passed the dynamic_cast or on null, so the static cast holds in
    // both cases.
    return static_cast<const RenderScrollbar*>(node);
}

// The bar of a 300 px list: thumb = 296 px track x share, placed at the scrolled share.
TEST(ScrollbarTest, ThumbLengthAndPlaceFollowTheContent)
{
    struct Case {
        const char* name;
        int rows;
        double scrolledTo;
        ScrollbarSide side;
        Rect thumb;
    };
    // The track is 300 px less a margin of 2 at both ends. 1500 px of content shows a fifth at a
    // time, so the thumb is 296 / 5 = 59.2 and can travel 236.8, half of which is 118.4. For 3000
    // rows the share would be 0.6 px, and the minimum of 18 applies instead. The 8 px bar starts
    // at 200 - 2 - 8 = 190 on the right and at 2 on the left.
    const Case cases[] = {
        {"1500 px of content at the top", 30, 0, ScrollbarSide::right,
         Rect::fromLTWH(190, 2, 8, 59.2)},
        {"half way", 30, 600, ScrollbarSide::right, Rect::fromLTWH(190, 2 + 118.4, 8, 59.2)},
        {"at the end", 30, 1200, ScrollbarSide::right, Rect::fromLTWH(190, 2 + 236.8, 8, 59.2)},
        {"a long list keeps a minimum thumb", 3000, 0, ScrollbarSide::right,
         Rect::fromLTWH(190, 2, 8, 18)},
        {"on the left when asked", 30, 0, ScrollbarSide::left, Rect::fromLTWH(2, 2, 8, 59.2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewTester t({.size = kScreen});
        ScrollController controller(c.scrolledTo);
        t.pumpView(make<Scrollbar>(
            {.child = make<ListView>(
                 {.options = {.controller = &controller},
                  .delegate = SliverChildDelegate::builderOf(
                      [](BuildContext&, int) { return make<SizedBox>({.height = 50.0}); },
                      c.rows)}),
             .thumbVisibility = true,
             .scrollbarOrientation = c.side}));
        // Moves away and back, so the bar is told of a scroll and still ends at the offset under
        // test. A jump to the offset the list already has would be no move.
        controller.jumpTo(c.scrolledTo + 1);
        t.pump();
        controller.jumpTo(c.scrolledTo);
        t.pump();
        const RenderScrollbar* bar = scrollbarIn(t);
        ASSERT_NE(bar, nullptr);
        const Rect thumb = bar->thumbRect();
        EXPECT_NEAR(thumb.left, c.thumb.left, 0.01);
        EXPECT_NEAR(thumb.top, c.thumb.top, 0.01);
        EXPECT_NEAR(thumb.width(), c.thumb.width(), 0.01);
        EXPECT_NEAR(thumb.height(), c.thumb.height(), 0.01);
    }
}

TEST(ScrollbarTest, AnAlwaysVisibleThumbShowsWithoutAScrollAndFollowsTheContent)
{
    ViewTester t({.size = kScreen});
    // Both pumps build a tree of the same shape, so the second updates the mounted list and bar
    // with a new number of rows.
    auto list = [](int rows) {
        return make<Scrollbar>(
            {.child = make<ListView>(
                 {.delegate = SliverChildDelegate::builderOf(
                      [](BuildContext&, int) { return make<SizedBox>({.height = 50.0}); }, rows)}),
             .thumbVisibility = true});
    };
    // No controller is given and nothing scrolls, so the bar has to learn the length of the
    // content from the layout alone.
    t.pumpView(list(30));
    t.pump();
    const RenderScrollbar* bar = scrollbarIn(t);
    ASSERT_NE(bar, nullptr);
    EXPECT_NEAR(bar->thumbRect().height(), 59.2, 0.01) << "1,500 px of content, never scrolled";
    EXPECT_EQ(bar->opacity(), 1);
    // Twice the content: the thumb halves, still without a scroll.
    t.pumpView(list(60));
    t.pump();
    // 3000 px of content in a 300 px window shows a tenth: 296 / 10 = 29.6. The bar is looked up
    // again, because the update may have replaced the render object found earlier.
    EXPECT_NEAR(scrollbarIn(t)->thumbRect().height(), 29.6, 0.01);
    EXPECT_EQ(positionIn(t).pixels(), 0);
}

TEST(ScrollbarTest, ThumbFadesAfterScrollingAndDragsTheList)
{
    ViewTester t({.size = kScreen});
    ScrollController controller;
    t.pumpView(make<Scrollbar>(
        {.child = make<ListView>(
             {.options = {.controller = &controller},
              .delegate = SliverChildDelegate::builderOf(
                  [](BuildContext&, int) { return make<SizedBox>({.height = 50.0}); }, 30)}),
         .radius = 6.0}));
    // Tells whether the thumb is being drawn, as a yes or no. The rows are empty boxes that paint
    // nothing and the thumb has a radius, so a rounded rectangle in the dump can only come from
    // the bar.
    auto opacityOf = [&t] {
        const QString dump = t.dumpDisplayList();
        return dump.contains(u"rrect"_qs, Qt::CaseInsensitive);
    };
    EXPECT_FALSE(opacityOf()) << "hidden before any scrolling";
    // The wheel step does two jobs: it makes the thumb appear, and it leaves the list at 100, the
    // offset from which the drag below is worked out.
    t.scroll({100, 150}, {0, 100});
    t.pump();
    t.pump(Duration::fromMilliseconds(300));
    EXPECT_TRUE(opacityOf());
    t.pump(Duration::fromMilliseconds(400));
    EXPECT_TRUE(opacityOf()) << "still shown before the 600 ms are over";
    t.pumpAndSettle();
    EXPECT_FALSE(opacityOf()) << "faded out after the scroll ended";

    // Dragging the thumb (a mouse may) scrolls: 59.2 px of travel is 300 px of content.
    const double thumbTop = 2 + 100.0 / 1200 * (296 - 59.2);
    // At offset 100 the thumb starts at 2 + 236.8 / 12, about 21.7, and 10 px further down is well
    // inside it; x 194 is the middle of the bar. The full travel of 236.8 px stands for 1200 px of
    // content, so 59.2 px, a quarter of it, scrolls 300. The thumb has faded out by now and must
    // still take the drag.
    t.dragFrom({194, thumbTop + 10}, {0, 59.2}, 4);
    t.pump();
    EXPECT_NEAR(controller.offset(), 100 + 300, 1);
}

TEST(InteractiveViewerTest, ZoomIsClampedBetweenItsScales)
{
    ViewTester t({.size = {300, 300}});
    t.pumpView(
        make<InteractiveViewer>({.child = make<SizedBox>({.width = 300.0, .height = 300.0})}));
    auto* viewer = t.state<InteractiveViewerState>(Finder::byType<InteractiveViewer>());
    ASSERT_NE(viewer, nullptr);
    // More steps than are needed to reach the limit, so the result does not depend on how much a
    // single step zooms.
    for (int i = 0; i < 20; ++i)
        t.scroll({150, 150}, {0, -100});
    t.pump();
    EXPECT_DOUBLE_EQ(viewer->scale(), 2.5);
    // The content point under the pointer must stay where it is: 150 x 2.5 = 375 has to land on
    // 150 again, which takes a translation of -225.
    EXPECT_NEAR(viewer->translation().dx, 150 - 150 * 2.5, 1e-9) << "zoomed about the pointer";
    // Twice as many steps as before, since the way back leads from 2.5 through the original size
    // down to the lower limit.
    for (int i = 0; i < 40; ++i)
        t.scroll({150, 150}, {0, 100});
    t.pump();
    EXPECT_DOUBLE_EQ(viewer->scale(), 0.8);
    // A drag pans.
    const Offset before = viewer->translation();
    // This drag is made with the tester's default device, the mouse, which pans the viewer
    // although it would not scroll a list.
    t.dragFrom({100, 100}, {40, 0}, 8);
    t.pump();
    // The wide margin checks that the content follows the drag in the right direction and by about
    // the right amount, without fixing the exact distance.
    EXPECT_NEAR(viewer->translation().dx - before.dx, 40, 20);
}

} // namespace scroll_test
} // namespace tk
