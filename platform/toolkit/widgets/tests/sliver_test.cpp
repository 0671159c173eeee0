// Viewports and slivers: geometry, lazy building, corrections and the robustness cases.

#include "toolkit/rendering/sliver_adapters.h"
#include "toolkit/rendering/sliver_headers.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/sliver_group_views.h"
#include "toolkit/widgets/sliver_layout_builder.h"
#include "toolkit/widgets/sliver_views.h"

#include <gtest/gtest.h>

namespace tk {
namespace sliver_test {

using quorl::Value;

// The key is the row's own index, so a test can find a row by number after any scroll or rebuild.
// Width is left unset and comes from the parent; the height is what the lists measure unless an
// item extent overrides it.
ViewPtr row(int index, double height = 48)
{
    return make<SizedBox>({.key = valueKey(Value(index)), .height = height});
}

// Reads the position from the mounted Scrollable's state and not from a controller, because the
// tests compare values such as maxScrollExtent that layout works out. A view must be pumped first.
ScrollPosition& positionIn(ViewTester& t)
{
    return t.state<ScrollableState>(Finder::byType<Scrollable>())->position();
}

// The finder must name a view whose render object is a sliver: the cast result is dereferenced at
// once, with no check for null. Callers then downcast to the concrete sliver class, which holds
// because they look it up by the key or type of the view that creates it.
const RenderSliver& sliverOf(ViewTester& t, const Finder& finder)
{
    return *dynamic_cast<const RenderSliver*>(t.element(finder)->findRenderObject());
}

// Counts SizedBox elements in the tree, including those in the cache outside the window. It equals
// the number of rows only where a test builds its rows with row() and uses no other SizedBox.
std::size_t mounted(ViewTester& t)
{
    return t.findAll(Finder::byType<SizedBox>()).size();
}

// Scrolls a list with no item count in small steps and watches three things: how many rows are
// mounted at once, where a row lands, and how often the builder runs. The builder counts its calls
// through a captured reference, so built covers the whole test.
TEST(LazyListTest, EndlessListBuildsOnlyTheVisibleItemsAndTheCache)
{
    ViewTester t({.size = {300, 400}});
    ScrollController controller;
    int built = 0;
    t.pumpView(make<ListView>(
        {.options = {.controller = &controller},
         .delegate = SliverChildDelegate::builderOf([&built](BuildContext&, int index) {
             ++built;
             return row(index);
         })}));
    // 400 px of window and 250 px of cache after it: rows 0..13.
    EXPECT_EQ(mounted(t), 14u);
    std::size_t most = 0;
    // Steps of 16 px are a third of a row, so rows enter and leave gradually, as in a real scroll.
    // 20000 is a multiple of 16, so the last step lands exactly on it.
    for (double offset = 0; offset <= 20000; offset += 16) {
        controller.jumpTo(offset);
        t.pump();
        // Tracks the peak over the whole scroll, since a count taken at the end would miss rows
        // piling up for a while on the way.
        most = std::max(most, mounted(t));
    }
    EXPECT_EQ(controller.offset(), 20000) << "a list without end never stops";
    // 250 + 400 + 250 px of 48 px rows, plus the partial rows at both ends.
    EXPECT_LE(most, 21u);
    // At 20000 the built range is 19750 to 20650, which touches rows 411 to 430, so 20 rows fit
    // the bounds on both sides. The lower bound catches a list that drops its cache.
    EXPECT_GE(mounted(t), 18u);
    // Row 416 starts at 19968, so its top sits 32 px above the window. An exact match after 1250
    // steps shows that no rounding or estimate error built up.
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(416))).top, 416 * 48 - 20000.0);
    // Reaching 20650 px takes about 431 rows. Building the mounted rows again on each of the 1251
    // frames would need over 20000 calls, so the limit separates the two clearly.
    EXPECT_LT(built, 1000) << "rows are built once as they come in";
}

// Checks the opposite of a steady scroll: one jump across hundreds of rows whose heights the list
// has not measured, and one jump back to the start.
TEST(LazyListTest, JumpsFarAwayBuildOnlyWhatShowsThere)
{
    ViewTester t({.size = {300, 400}});
    ScrollController controller;
    int built = 0;
    t.pumpView(make<ListView>(
        {.options = {.controller = &controller},
         .delegate = SliverChildDelegate::builderOf([&built](BuildContext&, int index) {
             ++built;
             return row(index);
         })}));
    // Reset after the first pump so that the count covers the jump alone.
    built = 0;
    controller.jumpTo(20000);
    t.pump();
    EXPECT_LE(mounted(t), 21u);
    EXPECT_LE(built, 30) << "the rows between are not built on the way";
    // Integer division gives row 416, which spans 19968 to 20016 and so covers offset 20000. Just
    // its presence is checked, because the position of rows the list has skipped may rest on an
    // estimate.
    EXPECT_NE(t.findAll(Finder::byKey(Value(20000 / 48))).size(), 0u);

    built = 0;
    controller.jumpTo(0);
    t.pump();
    // Back at offset 0 nothing may be estimated any more: row 0 has to start exactly at the top,
    // whatever positions the far jump assumed.
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(0))).top, 0);
    EXPECT_LE(mounted(t), 21u) << "the rows passed on the way back are dropped";
    EXPECT_LE(built, 30);
}

// With a fixed extent, an item's position is its index times 40, so neither the end of the list
// nor a jump to it needs the items in between. The count is the largest int, which also exposes
// index or extent sums done in int.
TEST(LazyListTest, FixedExtentListOfTwoBillionItemsCostsOnlyWhatShows)
{
    ViewTester t({.size = {300, 400}});
    ScrollController controller;
    const int count = std::numeric_limits<int>::max();
    int built = 0;
    t.pumpView(make<ListView>({.options = {.controller = &controller},
                               .itemExtent = 40.0,
                               .delegate = SliverChildDelegate::builderOf(
                                   [&built](BuildContext&, int index) {
                                       ++built;
                                       return row(index,
                                                  10); // the extent wins over the row's own height
                                   },
                                   count)}));
    // The count is converted to double before the multiplication, because 2147483647 * 40 does not
    // fit an int. The result, 85899345480, is far below 2^53, so the comparison can be exact.
    EXPECT_EQ(positionIn(t).maxScrollExtent(), double(count) * 40 - 400);
    // This asks for the total length less 200 px, while the largest offset is the length less 400,
    // so the jump goes 200 px too far and has to be clamped.
    controller.jumpTo(double(count - 5) * 40);
    t.pump();
    EXPECT_EQ(positionIn(t).pixels(), double(count) * 40 - 400) << "clamped to the end";
    // Clamped to the end, the last 40 px item fills 360 to 400. An index or extent that lost
    // precision at this size would show here as a shifted rect.
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(count - 1))), Rect::fromLTWH(0, 360, 300, 40));
    // Covers both places together: about 17 items at the start and about 17 at the end, since 650
    // px of window and one-sided cache hold 16.25 items of 40 px.
    EXPECT_LT(built, 60);
}

// The exception from the builder must stay within item 2: it becomes a reported issue and an error
// view, and the items before and after it are built as usual.
TEST(LazyListTest, ABuilderThatThrowsShowsTheErrorViewForThatItemOnly)
{
    ViewTester t({.size = {300, 400}});
    t.pumpView(make<ListView>({.delegate = SliverChildDelegate::builderOf(
                                   [](BuildContext&, int index) -> ViewPtr {
                                       if (index == 2)
                                           throw std::runtime_error("no data for 2");
                                       return row(index);
                                   },
                                   5)}));
    const std::vector<Issue> issues = t.takeIssues();
    // Stops the test here if nothing was reported, since front() on an empty vector is undefined.
    ASSERT_FALSE(issues.empty());
    EXPECT_TRUE(issues.front().message.contains(u"no data for 2"));
    EXPECT_EQ(t.findAll(Finder::byKey(Value(4))).size(), 1u) << "the list goes on after it";
    // Rows 0 and 1 take 2 * 48 = 96 px. The check is a lower bound because the height of the error
    // view is not part of what is tested.
    EXPECT_GE(t.globalRect(Finder::byKey(Value(3))).top, 96) << "the error view sits at item 2";
    // The key belongs to the row that was never returned, so the error view in its place cannot be
    // found by it.
    EXPECT_TRUE(t.findAll(Finder::byKey(Value(2))).empty());
}

// Changes two rows above the window, one mounted in the cache and one not. The first must grow
// upwards, away from the visible rows; the second can be noticed only when scrolling back reaches
// it.
TEST(LazyListTest, AnItemThatChangesSizeWhileScrolledPastDoesNotMoveTheVisibleOnes)
{
    ViewTester t({.size = {300, 400}});
    // Starts at 1000 so that, with rows of 50 px, row 20 is exactly at the top. The cache reaches
    // back to 750, which puts rows 15 to 19 in it and leaves row 2 unmounted.
    ScrollController controller(1000);
    std::vector<double> heights(100, 50);
    // The builder copies heights when list() is called, so a delegate keeps the heights it was
    // made with. Edits to the vector reach the tree only when list() is called again and the
    // result pumped.
    auto list = [&heights, &controller] {
        return make<ListView>({.options = {.controller = &controller},
                               .delegate = SliverChildDelegate::builderOf(
                                   [heights](BuildContext&, int index) {
                                       return row(index, heights[std::size_t(index)]);
                                   },
                                   100)});
    };
    t.pumpView(list());
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(20))).top, 0);
    ASSERT_EQ(t.findAll(Finder::byKey(Value(16))).size(), 1u) << "row 16 lives in the cache";
    // Row 16 is mounted, so its new height is met in the next layout. Row 2 is not, so its 40 px
    // of growth stays unknown to the list for now.
    heights[16] = 100;
    heights[2] = 90;
    t.pumpView(list());
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(20))).top, 0) << "the visible rows stay put";
    // Rows 17, 18 and 19 still take 3 * 50 px above row 20. The extra 50 px of row 16 therefore
    // went above row 17 and pushed nothing down.
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(17))).top, -150);
    // Scrolling back up, the estimate meets the real start at row 0: the offset is corrected by
    // the difference (row 2 grew by 40) once, and the list ends with row 0 at the top.
    bool corrected = false;
    // Ten steps of 100 px would cover the 1000 px without corrections. The limit of 20 leaves room
    // for offsets that a correction moves back up, and still ends the loop if the list fails to
    // reach 0.
    for (int step = 0; step < 20 && controller.offset() > 0; ++step) {
        const double wanted = std::max(0.0, controller.offset() - 100);
        controller.jumpTo(wanted);
        t.pump();
        // After the pump the controller holds the offset as layout left it. A value other than the
        // one asked for means layout corrected it, and the flag remembers that from whichever step
        // it happened in.
        corrected = corrected || controller.offset() != wanted;
    }
    EXPECT_TRUE(corrected);
    EXPECT_EQ(controller.offset(), 0);
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(0))).top, 0);
    // Rows 0 and 1 at 50 px and row 2 at its new 90 px put row 3 at 190, so the late change is now
    // part of the real layout.
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(3))).top, 50 * 2 + 90);
}

// Separator keys start at 100 so that they cannot clash with item keys. The separator builder is
// given the index of the item before it: key 100 lies between items 0 and 1.
TEST(LazyListTest, SeparatedListPutsSeparatorsBetweenItems)
{
    ViewTester t({.size = {300, 400}});
    t.pumpView(
        make<ListView>({.delegate = SliverChildDelegate::separated(
                            [](BuildContext&, int index) { return row(index, 40); },
                            [](BuildContext&, int index) { return row(100 + index, 2); }, 3)}));
    std::vector<double> tops;
    for (int key : {0, 100, 1, 101, 2})
        tops.push_back(t.globalRect(Finder::byKey(Value(key))).top);
    // Items are 40 px and separators 2 px, so the tops run 0, 40, 42, 82, 84.
    EXPECT_EQ(tops, (std::vector<double>{0, 40, 42, 82, 84}));
    // 102 would be the key of a separator after item 2, the last of the three.
    EXPECT_TRUE(t.findAll(Finder::byKey(Value(102))).empty()) << "no separator after the last";
}

// A row that holds the focus must outlive its place in the cache, or typing would lose its target
// when the user scrolls. The test keeps its own pointer to the node, so it can ask about the focus
// wherever the row is.
TEST(LazyListTest, FocusedFieldStaysMountedWhileScrolledOut)
{
    ViewTester t({.size = {300, 400}});
    ScrollController controller;
    const FocusNodePtr field = std::make_shared<FocusNode>(FocusNode::Options{});
    t.pumpView(make<ListView>({.options = {.controller = &controller},
                               .delegate = SliverChildDelegate::builderOf(
                                   [field](BuildContext&, int index) -> ViewPtr {
                                       if (index == 1)
                                           return make<Focus>(
                                               {.child = row(index), .focusNode = field});
                                       return row(index);
                                   },
                                   200)}));
    field->requestFocus();
    t.pump();
    // Row 1 ends at 96 px, while the cache at offset 3000 begins at 2750. Only the focus can keep
    // it mounted; row 2 is just as far out and shows the normal case.
    controller.jumpTo(3000);
    t.pump();
    EXPECT_EQ(t.findAll(Finder::byKey(Value(1))).size(), 1u) << "kept alive";
    EXPECT_TRUE(field->hasPrimaryFocus());
    EXPECT_TRUE(t.findAll(Finder::byKey(Value(2))).empty()) << "its neighbours went";
    field->unfocus();
    t.pump();
    // After the focus is gone the list is scrolled once more, by 16 px, and the row is expected to
    // be dropped by then. The test does not ask for it to vanish at the moment of losing focus.
    controller.jumpTo(3016);
    t.pump();
    EXPECT_TRUE(t.findAll(Finder::byKey(Value(1))).empty()) << "dropped once it lost focus";
}

// Puts the first item at the edge where scrolling starts. Reversed lists in the 200 by 300 window
// start at the far edge: 300 - 30 = 270 from the top for up, 200 - 30 = 170 from the left for
// left.
TEST(ViewportTest, AxisDirectionsPlaceTheFirstItem)
{
    struct Case {
        const char* name;
        Axis axis;
        bool reverse;
        Rect first;
    };
    const Case cases[] = {
        {"down", Axis::vertical, false, Rect::fromLTWH(0, 0, 200, 30)},
        {"up", Axis::vertical, true, Rect::fromLTWH(0, 270, 200, 30)},
        {"right", Axis::horizontal, false, Rect::fromLTWH(0, 0, 30, 300)},
        {"left", Axis::horizontal, true, Rect::fromLTWH(170, 0, 30, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewTester t({.size = {200, 300}});
        ScrollController controller;
        t.pumpView(make<ListView>({.options = {.scrollDirection = c.axis,
                                               .reverse = c.reverse,
                                               .controller = &controller},
                                   .itemExtent = 30.0,
                                   .delegate = SliverChildDelegate::builderOf(
                                       [](BuildContext&, int i) { return row(i); }, 50)}));
        EXPECT_EQ(t.globalRect(Finder::byKey(Value(0))), c.first);
        // Half an item's extent, so item 0 is still partly in the window and can be measured.
        controller.jumpTo(15);
        t.pump();
        const Rect moved = t.globalRect(Finder::byKey(Value(0)));
        // Adding the shifts of both axes lets one check serve the four directions: the scrolled
        // axis has to give 15 and the other one 0.
        EXPECT_EQ(std::abs(moved.left - c.first.left) + std::abs(moved.top - c.first.top), 15);
    }
}

// A 100 px box comes first in a 400 px window, so 300 px are left. Without a scroll body the child
// gets the larger of that room and its own extent; with one it gets the room even when it wants
// 700.
TEST(SliverGeometryTest, FillRemainingBothWays)
{
    struct Case {
        const char* name;
        double childHeight;
        bool hasScrollBody;
        double expectedExtent;
    };
    const Case cases[] = {
        {"a small child is stretched to the room left", 50, false, 300},
        {"a large child keeps its own extent", 700, false, 700},
        {"with a scroll body the child gets exactly the room left", 700, true, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewTester t({.size = {200, 400}});
        t.pumpView(make<CustomScrollView>(
            {.slivers = {make<SliverToBoxAdapter>({.child = make<SizedBox>({.height = 100.0})}),
                         make<SliverFillRemaining>(
                             {.hasScrollBody = c.hasScrollBody,
                              .child = make<SizedBox>({.key = valueKey(Value(u"fill"_qs)),
                                                       .height = c.childHeight})})}}));
        EXPECT_EQ(t.globalRect(Finder::byKey(Value(u"fill"_qs))).height(), c.expectedExtent);
    }
}

// Spare width is what the viewport has beyond 600 px, and the alignment from -1 to 1 divides it.
// At 1000 px there are 400 to spare: 0 gives 200 on both sides, -1 puts the 400 on the right, 1
// puts it on the left. A 500 px viewport is under the maximum, so there is nothing to inset.
TEST(SliverGeometryTest, CrossAxisConstrainedInsets)
{
    struct Case {
        double viewportWidth;
        double alignment;
        double left;
        double right;
    };
    const Case cases[] = {
        {1000, 0, 200, 200}, {1000, -1, 0, 400}, {1000, 1, 400, 0}, {500, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewportWidth);
        ViewTester t({.size = {c.viewportWidth, 400}});
        t.pumpView(make<CustomScrollView>(
            {.slivers = {make<SliverCrossAxisConstrained>(
                 {.key = valueKey(Value(u"box"_qs)),
                  .maxCrossAxisExtent = 600,
                  .alignment = c.alignment,
                  .child = make<SliverToBoxAdapter>(
                      {.child = make<SizedBox>(
                           {.key = valueKey(Value(u"c"_qs)), .height = 20.0})})})}}));
        const auto& sliver = static_cast<const RenderSliverCrossAxisConstrained&>(
            sliverOf(t, Finder::byKey(Value(u"box"_qs))));
        EXPECT_EQ(sliver.resolvedPadding().left, c.left);
        EXPECT_EQ(sliver.resolvedPadding().right, c.right);
        // The resolved insets are checked on the sliver first, then on the box inside it, so that
        // a padding computed but not applied to the child is caught as well.
        EXPECT_EQ(t.globalRect(Finder::byKey(Value(u"c"_qs))).left, c.left);
    }
}

// Three wrappers in one scroll view, so that each one's extent shows in where the next begins.
TEST(SliverGeometryTest, PaddingOpacityAndOffstage)
{
    ViewTester t({.size = {200, 400}});
    t.pumpView(make<CustomScrollView>(
        {.slivers = {
             make<SliverPadding>({.padding = EdgeInsets::fromLTRB(10, 20, 30, 40),
                                  .child = make<SliverToBoxAdapter>({.child = row(0, 100)})}),
             make<SliverOffstage>({.child = make<SliverToBoxAdapter>({.child = row(1, 100)})}),
             make<SliverOpacity>(
                 {.opacity = 1.7, .child = make<SliverToBoxAdapter>({.child = row(2, 100)})})}}));
    // The width is 200 - 10 - 30 = 160. Along the scroll axis the padded sliver takes 20 + 100 +
    // 40 = 160 px, which is where row 2 starts if the offstage sliver between them adds nothing.
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(0))), Rect::fromLTWH(10, 20, 160, 100));
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(2))).top, 160)
        << "the offstage sliver takes no room";
    const auto& opacity =
        static_cast<const RenderSliverOpacity&>(sliverOf(t, Finder::byType<SliverOpacity>()));
    // The view was given 1.7; the render object holds it clamped to the top of the range.
    EXPECT_EQ(opacity.opacity(), 1.0);
}

// Cells are found by index: the grid row is index / columns and the column is index % columns.
// With three columns of 100 px, index 4 is at row 1, column 1, hence (100, 100).
TEST(SliverGeometryTest, GridsByCountAndByMaximumExtent)
{
    struct Case {
        const char* name;
        SliverGridDelegate grid;
        int index;
        Rect rect;
    };
    using K = SliverGridDelegate::Kind;
    // At most 140 px wide needs three columns, since two would be 150 each. In the last case two
    // 150 px columns with ratio 4 would give cells 37.5 px high; the 60 px extent replaces that,
    // and index 4 in grid row 2 starts at 2 * (60 + 10) = 140.
    const Case cases[] = {
        {"3 columns, square", {.crossAxisCount = 3}, 4, Rect::fromLTWH(100, 100, 100, 100)},
        {"a count below 1 gives one column",
         {.crossAxisCount = 0},
         1,
         Rect::fromLTWH(0, 300, 300, 300)},
        {"at most 140 wide: 3 columns of 100",
         {.kind = K::maxCrossAxisExtent, .maxCrossAxisExtent = 140},
         4,
         Rect::fromLTWH(100, 100, 100, 100)},
        {"mainAxisExtent overrides the aspect ratio",
         {.crossAxisCount = 2, .mainAxisSpacing = 10, .childAspectRatio = 4, .mainAxisExtent = 60},
         4,
         Rect::fromLTWH(0, 140, 150, 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewTester t({.size = {300, 400}});
        t.pumpView(make<GridView>({.gridDelegate = c.grid,
                                   .delegate = SliverChildDelegate::builderOf(
                                       [](BuildContext&, int i) { return row(i); }, 40)}));
        EXPECT_EQ(t.globalRect(Finder::byKey(Value(c.index))), c.rect);
        // The geometry is the subject here, so whatever a case such as the count of 0 may have
        // reported is taken and dropped.
        t.takeIssues();
    }
}

// The maximum is settled first, with negatives raised to 0, and the minimum then follows it:
// absent, it equals the maximum, and above it, it is lowered to it. So 80 and 60 become 60 and 60,
// and a header's minimum is not larger than its maximum.
TEST(SliverGeometryTest, PersistentHeaderExtents)
{
    struct Case {
        const char* name;
        std::optional<double> minExtent;
        double maxExtent;
        double expectedMin;
        double expectedMax;
    };
    const Case cases[] = {
        {"no extents: 56 high", {}, 56, 56, 56},
        {"a minimum of 80 with a maximum of 60 gives 60 and 60", 80, 60, 60, 60},
        {"a negative maximum gives 0", {}, -5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewTester t({.size = {200, 400}});
        t.pumpView(make<CustomScrollView>(
            {.slivers = {make<SliverPersistentHeader>(
                 {.minExtent = c.minExtent, .maxExtent = c.maxExtent, .child = row(0, 10)})}}));
        const auto& header = static_cast<const RenderSliverPersistentHeader&>(
            sliverOf(t, Finder::byType<SliverPersistentHeader>()));
        EXPECT_EQ(header.minExtent(), c.expectedMin);
        EXPECT_EQ(header.maxExtent(), c.expectedMax);
        // Nothing is scrolled, so the header paints at its full extent. The child asks for 10 px
        // and is stretched to the same height.
        EXPECT_EQ(header.geometry().paintExtent, c.expectedMax);
        EXPECT_EQ(t.globalRect(Finder::byKey(Value(0))).height(), c.expectedMax)
            << "the child is laid out at the header's extent";
    }
}

// The header shrinks from 120 to 40 px during the first 80 px of scrolling. After that an unpinned
// one moves out with its size kept: at 100 there are 120 - 100 = 20 px of it left to show, so its
// top is 20 - 40 = -20. A pinned one holds at 0.
TEST(SliverGeometryTest, HeadersShrinkScrollAwayOrStayPinned)
{
    struct Case {
        const char* name;
        bool pinned;
        double scrolledTo;
        double headerTop;
        double headerHeight;
    };
    const Case cases[] = {
        {"a scrolling header shrinks to its minimum", false, 80, 0, 40},
        {"then scrolls away", false, 100, -20, 40},
        {"a pinned header stays at its minimum", true, 300, 0, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewTester t({.size = {200, 400}});
        ScrollController controller;
        t.pumpView(make<CustomScrollView>(
            {.options = {.controller = &controller},
             .slivers = {make<SliverPersistentHeader>({.minExtent = 40.0,
                                                       .maxExtent = 120,
                                                       .pinned = c.pinned,
                                                       .child = row(0, 10)}),
                         make<SliverFixedExtentList>(
                             {.itemExtent = 50,
                              .delegate = SliverChildDelegate::builderOf(
                                  [](BuildContext&, int i) { return row(i + 1); }, 40)})}}));
        // The header has key 0 and the list rows begin at key 1, so row key 10 is list index 9 and
        // starts 120 + 450 px into the content.
        controller.jumpTo(c.scrolledTo);
        t.pump();
        const Rect header = t.globalRect(Finder::byKey(Value(0)));
        EXPECT_EQ(header.top, c.headerTop);
        EXPECT_EQ(header.height(), c.headerHeight);
        // The first list row follows the header's scroll extent, not its painted one.
        EXPECT_EQ(t.globalRect(Finder::byKey(Value(10))).top, 120 + 9 * 50 - c.scrolledTo);
    }
}

// Unlike a header with extents, this one takes its height from its child. It scrolls normally
// until it meets the top, here after the 100 px box before it, and then stays there at any larger
// offset.
TEST(SliverGeometryTest, PinnedHeaderSliverStaysAtTheTop)
{
    ViewTester t({.size = {200, 400}});
    ScrollController controller;
    t.pumpView(make<CustomScrollView>(
        {.options = {.controller = &controller},
         .slivers = {make<SliverToBoxAdapter>({.child = row(100, 100)}),
                     make<PinnedHeaderSliver>({.child = row(0, 30)}),
                     make<SliverFixedExtentList>(
                         {.itemExtent = 50,
                          .delegate = SliverChildDelegate::builderOf(
                              [](BuildContext&, int i) { return row(i + 1); }, 40)})}}));
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(0))).top, 100);
    controller.jumpTo(500);
    t.pump();
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(0))).top, 0);
}

// The builder records the constraints of each call, so the test can see both what it was given and
// how many times it ran.
TEST(SliverLayoutBuilderTest, BuildsFromTheConstraintsItIsGiven)
{
    ViewTester t({.size = {200, 400}});
    ScrollController controller;
    std::vector<SliverConstraints> seen;
    t.pumpView(make<CustomScrollView>(
        {.options = {.controller = &controller},
         .slivers = {make<SliverToBoxAdapter>({.child = row(0, 100)}),
                     make<SliverLayoutBuilder>({.builder = [&seen](BuildContext&,
                                                                   const SliverConstraints& c) {
                         seen.push_back(c);
                         return make<SliverToBoxAdapter>({.child = row(1, c.crossAxisExtent * 3)});
                     }})}}));
    // Asserted before the element is read, and exact: one layout must call the builder once, not
    // once per pass.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].crossAxisExtent, 200);
    EXPECT_EQ(seen[0].viewportMainAxisExtent, 400);
    EXPECT_EQ(seen[0].scrollOffset, 0);
    // The builder's result depends on its input: 3 * 200 px of cross axis gives a height of 600,
    // placed after the 100 px box.
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(1))), Rect::fromLTWH(0, 100, 200, 600));
    controller.jumpTo(150);
    t.pump();
    ASSERT_EQ(seen.size(), 2u) << "new constraints build again";
    // The scroll offset in the constraints is relative to the sliver. Of the 150 px scrolled, the
    // first sliver used up 100, which leaves 50.
    EXPECT_EQ(seen[1].scrollOffset, 50);
}

// A column sets no height limit for the list, and a viewport cannot fill an endless space. It
// takes the height of its content instead, 2 * 30 = 60 px at the full width of 200, and reports
// this once.
TEST(RobustnessTest, ListInAColumnIsShrinkWrappedWithAReport)
{
    ViewTester t({.size = {200, 400}});
    t.pumpView(make<Column>({.children = {make<ListView>({.delegate = SliverChildDelegate::list(
                                                              {row(0, 30), row(1, 30)})})}}));
    const std::vector<Issue> issues = t.takeIssues();
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_TRUE(issues[0].message.contains(u"shrink-wrapped"));
    EXPECT_EQ(t.renderBox(Finder::byType<Scrollable>())->size(), (Size{200, 60}));
}

// IntrinsicHeight asks its child for a height, which a lazy list could answer only by building its
// items. The error must end up as an issue and not escape from pumpView, even with a sibling
// beside the failing child.
TEST(RobustnessTest, ViewportIntrinsicsRaiseAContainedLayoutError)
{
    ViewTester t({.size = {200, 400}});
    t.pumpView(make<Column>(
        {.children = {
             make<IntrinsicHeight>(
                 {.child = make<ListView>({.delegate = SliverChildDelegate::list({row(0)})})}),
             row(7, 20)}}));
    const std::vector<Issue> issues = t.takeIssues();
    ASSERT_FALSE(issues.empty());
    EXPECT_TRUE(issues[0].message.contains(u"does not support returning intrinsic dimensions"))
        << qPrintable(issues[0].message);
    // A second frame without changes must not file the same error again. The first batch was taken
    // out above, so anything found now would be new.
    t.pump();
    EXPECT_TRUE(t.takeIssues().empty()) << "reported once";
}

TEST(RobustnessTest, AScrollViewOfOneBoxMeasuresAcrossItsAxisAsThatBox)
{
    // A single-child scroll view in an intrinsic-width box is as wide as its child and padding;
    // a lazy list still has no width to give.
    ViewTester t({.size = {300, 400}});
    t.pumpView(make<Align>({.alignment = Alignment::topLeft(),
                            .child = make<IntrinsicWidth>(
                                {.child = make<SingleChildScrollView>(
                                     {.padding = EdgeInsets::symmetric(8, 0),
                                      .child = make<SizedBox>({.width = 120, .height = 900})})})}));
    EXPECT_TRUE(t.takeIssues().empty());
    // The width is the child's 120 plus 8 px of padding on both sides, 136. The height stops at
    // the window's 400 although the content is 900, because the rest scrolls.
    EXPECT_EQ(t.renderBox(Finder::byType<SingleChildScrollView>())->size(), (Size{136, 400}));

    // The same tester gets a new tree. The issues were empty just before, so what is found next
    // comes from the list.
    t.pumpView(make<Align>(
        {.alignment = Alignment::topLeft(),
         .child = make<IntrinsicWidth>(
             {.child = make<ListView>({.delegate = SliverChildDelegate::list({row(0)})})})}));
    const std::vector<Issue> issues = t.takeIssues();
    ASSERT_FALSE(issues.empty());
    EXPECT_TRUE(issues[0].message.contains(u"does not support returning intrinsic dimensions"));
}

// Two invalid values, each replaced by the nearest usable meaning: a negative extent is treated as
// no extent, so rows keep their 30 px, and a negative count as an empty list.
TEST(RobustnessTest, BadItemExtentAndCountAreReportedAndReplaced)
{
    ViewTester t({.size = {200, 400}});
    t.pumpView(make<ListView>(
        {.itemExtent = -10.0, .delegate = SliverChildDelegate::list({row(0, 30), row(1, 30)})}));
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(1))).top, 30) << "items keep their own extent";
    EXPECT_EQ(t.takeIssues().size(), 1u);
    t.pumpView(make<ListView>({.delegate = SliverChildDelegate::builderOf(
                                   [](BuildContext&, int i) { return row(i); }, -4)}));
    EXPECT_EQ(mounted(t), 0u);
    // Taking the issues above emptied the list, so this 1 counts the negative count's report
    // alone.
    EXPECT_EQ(t.takeIssues().size(), 1u);
}

// A sliver of one keyed box with a known height. Group tests chain these so that scroll positions
// can be summed by hand.
ViewPtr boxSliver(int index, double height)
{
    return make<SliverToBoxAdapter>({.child = row(index, height)});
}

TEST(SliverGroupTest, MainAxisGroupsScrollAsOneSequenceInBothDirections)
{
    // Rows at these scroll positions, with these heights, in two groups and a plain sliver.
    const double start[] = {0, 100, 200, 300, 450, 600};
    // Each start is the sum of the heights before it. The total is 650 px, so in a 400 px window
    // 250 is the largest offset, and reaching it unclamped proves that the groups report their
    // full length.
    const double height[] = {100, 100, 100, 150, 150, 50};
    for (const bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "up" : "down");
        ViewTester t({.size = {200, 400}});
        ScrollController controller;
        t.pumpView(make<CustomScrollView>(
            {.options = {.reverse = reverse, .controller = &controller},
             .slivers = {
                 make<SliverMainAxisGroup>(
                     {.children = {boxSliver(0, 100), boxSliver(1, 100), boxSliver(2, 100)}}),
                 make<SliverMainAxisGroup>({.children = {boxSliver(3, 150), boxSliver(4, 150)}}),
                 boxSliver(5, 50)}}));
        for (const double offset : {0.0, 250.0}) {
            controller.jumpTo(offset);
            t.pump();
            EXPECT_EQ(controller.offset(), offset) << "the groups scroll 650 px in all";
            for (int i = 2; i < 6; ++i) {
                // Rows wholly outside the window are skipped. At offset 0 that leaves rows 2 and 3
                // to check; at 250 it leaves rows 2 to 5.
                if (start[i] + height[i] <= offset || start[i] >= offset + 400)
                    continue;
                const double fromStart = start[i] - offset;
                // Reversed, distances run up from the bottom edge, and the top of a row is its far
                // side. Row 2 at offset 250 has fromStart -50: its top is -50 going down and 400 +
                // 50 - 100 = 350 going up.
                const double top = reverse ? 400 - fromStart - height[i] : fromStart;
                EXPECT_EQ(t.globalRect(Finder::byKey(Value(i))),
                          Rect::fromLTWH(0, top, 200, height[i]))
                    << "row " << i << " at offset " << offset;
            }
        }
    }
}

// Pinning is bounded by the group: the header holds at 0 while the group has at least the header's
// 30 px left. At 300 exactly 30 px remain, so it still fits; at 320 only 10 remain and the group's
// end pushes it to 10 - 30 = -20.
TEST(SliverGroupTest, APinnedHeaderStaysPinnedOnlyWhileItsGroupShows)
{
    struct Case {
        double offset;
        double headerTop;
    };
    // The group is 30 + 300 px long: its header leaves with the group's end.
    const Case cases[] = {{0, 0}, {100, 0}, {300, 0}, {320, -20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        ViewTester t({.size = {200, 400}});
        ScrollController controller;
        t.pumpView(make<CustomScrollView>(
            {.options = {.controller = &controller},
             .slivers = {
                 make<SliverMainAxisGroup>(
                     {.children = {make<PinnedHeaderSliver>({.child = row(0, 30)}),
                                   boxSliver(1, 100), boxSliver(2, 100), boxSliver(3, 100)}}),
                 boxSliver(9, 1000)}}));
        controller.jumpTo(c.offset);
        t.pump();
        EXPECT_EQ(t.globalRect(Finder::byKey(Value(0))).top, c.headerTop);
        // The sliver after the group begins at 330 less the offset, so the pinned header adds no
        // length of its own while it is held.
        EXPECT_EQ(t.globalRect(Finder::byKey(Value(9))).top, 330 - c.offset);
    }
}

// Constrained children are given their width first, and the rest is split by flex, with a plain
// child counting as 1. From 1000 px, 200 are fixed and 800 are split 2 to 1. At 150 px the fixed
// column takes everything, and the others are left with no width at the right edge.
TEST(SliverGroupTest, CrossAxisGroupSharesTheWidthAfterTheFixedColumns)
{
    struct Case {
        const char* name;
        double width;
        double left[3];
        double columnWidth[3];
    };
    const Case cases[] = {
        {"200 fixed, then two thirds and one third",
         1000,
         {0, 200, 200 + 800 * 2 / 3.0},
         {200, 800 * 2 / 3.0, 800 / 3.0}},
        {"the fixed column takes all of a narrow window", 150, {0, 150, 150}, {150, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewTester t({.size = {c.width, 600}});
        int tapped = -1;
        // The index is captured by value because the tap handler runs long after this call
        // returns; tapped is captured by reference so that the handlers write to the one variable
        // checked below.
        auto tappable = [&tapped](int index, double height) {
            return make<SliverToBoxAdapter>({.child = make<GestureDetector>({
                                                 .child = row(index, height),
                                                 .behavior = HitTestBehavior::opaque,
                                                 .onTap = [&tapped, index] { tapped = index; },
                                             })});
        };
        t.pumpView(make<CustomScrollView>(
            {.slivers = {
                 make<SliverCrossAxisGroup>(
                     {.children = {make<SliverCrossAxisConstrained>(
                                       {.maxCrossAxisExtent = 200, .child = tappable(0, 300)}),
                                   make<SliverCrossAxisExpanded>(
                                       {.flex = 2, .child = tappable(1, 500)}),
                                   tappable(2, 100)}}),
                 boxSliver(3, 50)}}));
        const double heights[] = {300, 500, 100};
        for (int i = 0; i < 3; ++i) {
            const Rect rect = t.globalRect(Finder::byKey(Value(i)));
            EXPECT_NEAR(rect.left, c.left[i], 1e-9) << "column " << i;
            EXPECT_NEAR(rect.width(), c.columnWidth[i], 1e-9) << "column " << i;
            EXPECT_EQ(rect.height(), heights[i]);
            // A column without width has no point to hit, so it gets no tap. Elsewhere y 50 is
            // inside even the shortest column of 100 px, and since the expected index changes from
            // column to column, a missed tap leaves the previous value and fails.
            if (c.columnWidth[i] > 0) {
                t.tapAt({rect.left + 1, 50});
                EXPECT_EQ(tapped, i) << "a tap reaches the column under it";
            }
        }
        EXPECT_EQ(t.globalRect(Finder::byKey(Value(3))).top, 500)
            << "the group is as long as its longest column";
    }
}

// A flex of 0 is raised to 1 and reported. Next to a plain child, which also counts as 1, it gets
// 300 / 2 = 150 px instead of vanishing.
TEST(SliverGroupTest, ACrossAxisFlexBelowOneCountsAsOne)
{
    ViewTester t({.size = {300, 400}});
    t.pumpView(make<CustomScrollView>(
        {.slivers = {make<SliverCrossAxisGroup>(
             {.children = {make<SliverCrossAxisExpanded>({.flex = 0, .child = boxSliver(0, 10)}),
                           boxSliver(1, 10)}})}}));
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(0))).width(), 150);
    const std::vector<Issue> issues = t.takeIssues();
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_TRUE(issues[0].message.contains(u"flex factor 0")) << qPrintable(issues[0].message);
}

} // namespace sliver_test
} // namespace tk
