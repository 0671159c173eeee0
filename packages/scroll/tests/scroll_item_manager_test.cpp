/*
 * Checks the arithmetic of a scrolling list or grid without rendering anything. From item count,
 * viewport, grid settings and reported sizes the manager derives lines, their positions, target
 * offsets, the window of items to build, page lengths and key moves. A line with no measured item
 * counts as the estimate of 100, which lets the expected numbers be added up by hand. make() sets
 * the viewport and then runs update(), so a test starts with a manager that is ready for queries.
 */
#include "scroll/scroll_item_manager.h"

#include <gtest/gtest.h>

#include <random>

namespace quorl {
namespace {

// Holds the inputs for one manager. A test may change them and call make() again for a second,
// independent manager.
struct ManagerFixture {
    ScrollConfig config;
    int count = 10;
    int initial = 0;
    tk::Size viewport{400, 300};

    ScrollItemManager make() const
    {
        // The config is copied here, so later edits to the fixture do not reach a manager that
        // already exists.
        ScrollItemManager manager(std::make_shared<ScrollConfig>(config), initial, count);
        manager.updateViewport(viewport);
        (void)manager.update(count, 0);
        return manager;
    }
};

TEST(ScrollItemManagerTest, EmptyList)
{
    ManagerFixture fixture;
    fixture.count = 0;
    // With no items each query still has a defined answer: 0 for offsets and sizes, the empty
    // window, -1 for an index under the cursor, no target for a key, and a page of one line, so
    // that a page is never zero lines long.
    ScrollItemManager manager = fixture.make();
    EXPECT_EQ(manager.totalContentSize(), 0);
    EXPECT_EQ(manager.computeActiveWindow(0), IndexRange::empty());
    EXPECT_EQ(manager.computeTargetOffset(0, 50), 0);
    EXPECT_FALSE(manager.navigate(ScrollDirectionKey::down));
    EXPECT_EQ(manager.pageForward(), 0);
    EXPECT_EQ(manager.nearestIndexAtCursor(0, 10, 10), -1);
    EXPECT_EQ(manager.linesPerPage(), 1);
    EXPECT_EQ(manager.update(0, 40), ScrollState::emptyList({400, 300}));
}

TEST(ScrollItemManagerTest, GridMetrics)
{
    struct Case {
        const char* name;
        ScrollGridDelegate delegate;
        double crossSpacing;
        double width;
        int count;
        double extent;
    };
    // With at most 300 per item and gaps of 10, three items cover just 920 of 1000, so four share
    // the width: (1000 - 3 * 10) / 4 = 242.5. A limit that is unset or zero gives a single column
    // over the full width. With no width to divide, the count falls back to 1 and the extent to
    // the estimate.
    const Case cases[] = {
        {"max extent 300 in 1000", MaxExtentDelegate{300}, 10, 1000, 4, 242.5},
        {"max extent default", MaxExtentDelegate{}, 10, 1000, 1, 1000},
        {"max extent zero", MaxExtentDelegate{0}, 0, 1000, 1, 1000},
        {"fixed 3", FixedCountDelegate{3}, 0, 300, 3, 100},
        {"fixed 1", FixedCountDelegate{1}, 20, 300, 1, 300},
        {"single", SingleAxisDelegate{}, 0, 500, 1, 500},
        {"no width uses the estimate", FixedCountDelegate{3}, 0, 0, 1, 100},
    };
    for (const Case& c : cases) {
        ManagerFixture fixture;
        fixture.config.gridDelegate = c.delegate;
        fixture.config.crossSpacing = c.crossSpacing;
        fixture.viewport = {c.width, 600};
        ScrollItemManager manager = fixture.make();
        EXPECT_EQ(manager.crossAxisCount(), c.count) << c.name;
        EXPECT_DOUBLE_EQ(manager.itemCrossExtent(), c.extent) << c.name;
    }
}

TEST(ScrollItemManagerTest, LinesPositionsAndContentLength)
{
    ManagerFixture fixture;
    fixture.config.spacing = 10;
    // The order is left, top, right, bottom: 20 comes before the first line and 30 after the last.
    fixture.config.padding = {0, 20, 0, 30};
    fixture.config.gridDelegate = FixedCountDelegate{3};
    fixture.count = 7;
    ScrollItemManager manager = fixture.make();
    // Three lines of the estimate 100 with two gaps of 10 and both paddings.
    EXPECT_EQ(manager.lineCount(), 3);
    EXPECT_EQ(manager.totalContentSize(), 20 + 300 + 20 + 30);
    EXPECT_EQ(manager.lineStart(2), 20 + 220);

    // A line is as long as its longest item; a line of zero-sized items is as long as the estimate.
    (void)manager.reportMeasuredSize(4, {100, 160});
    (void)manager.reportMeasuredSize(0, {100, 0});
    (void)manager.reportMeasuredSize(1, {100, 0});
    (void)manager.reportMeasuredSize(2, {100, 0});
    EXPECT_EQ(manager.lineSize(0), 100);
    EXPECT_EQ(manager.lineSize(1), 160);
    EXPECT_EQ(manager.lineStart(2), 20 + 110 + 170);
    const tk::Rect rect = manager.computeItemRect(5, 50);
    EXPECT_EQ(rect, tk::Rect::fromLTWH(2 * 400.0 / 3, 20 + 110 - 50, 400.0 / 3, 160));
    // 7 is one past the last index and gives an empty rectangle rather than a place in the short
    // line.
    EXPECT_EQ(manager.computeItemRect(7, 0), tk::Rect{});
}

TEST(ScrollItemManagerTest, PrefixSumsAgreeWithAWalkAfterScatteredMeasurements)
{
    ManagerFixture fixture;
    fixture.config.spacing = 3;
    fixture.config.padding = {0, 7, 0, 5};
    fixture.config.gridDelegate = FixedCountDelegate{2};
    fixture.count = 501;
    ScrollItemManager manager = fixture.make();
    // The fixed seed makes the sequence of indices and lengths repeat from run to run.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> index(0, fixture.count - 1);
    std::uniform_real_distribution<double> length(0, 250);
    for (int round = 0; round < 200; ++round) {
        (void)manager.reportMeasuredSize(index(random), {10, length(random)});
        // Checks at rounds 0, 37, 74 and so on, so that 37 reports pile up between two comparisons
        // and the sums must absorb them all, wherever they fell.
        if (round % 37 != 0)
            continue;
        // The walk starts at the top padding and adds each line with its gap of 3.
        double walked = 7;
        for (int line = 0; line < manager.lineCount(); ++line) {
            ASSERT_DOUBLE_EQ(manager.lineStart(line), walked) << "line " << line;
            walked += manager.lineSize(line) + 3;
        }
        // The walk ends with a gap after the last line, which the content does not have: it is
        // taken off and the bottom padding of 5 added.
        ASSERT_DOUBLE_EQ(manager.totalContentSize(), walked - 3 + 5);
    }
}

TEST(ScrollItemManagerTest, NavigationInListsAndGrids)
{
    using K = ScrollDirectionKey;
    // No value in `to` means the key leads nowhere and the focus stays for others to handle.
    struct Case {
        const char* name;
        tk::Axis axis;
        tk::TextDirection text;
        int perLine;
        int count;
        int from;
        K key;
        std::optional<int> to;
    };
    const auto v = tk::Axis::vertical;
    const auto h = tk::Axis::horizontal;
    const auto ltr = tk::TextDirection::ltr;
    const auto rtl = tk::TextDirection::rtl;
    const Case cases[] = {
        {"down into the short last line", v, ltr, 3, 7, 5, K::down, 6},
        {"down at the last line", v, ltr, 3, 7, 6, K::down, std::nullopt},
        {"up keeps the column", v, ltr, 3, 7, 5, K::up, 2},
        {"up at the top", v, ltr, 3, 7, 1, K::up, std::nullopt},
        {"right in a line", v, ltr, 3, 7, 4, K::right, 5},
        {"right at the line end", v, ltr, 3, 7, 5, K::right, std::nullopt},
        {"right past the last item", v, ltr, 3, 7, 6, K::right, std::nullopt},
        {"left at the line start", v, ltr, 3, 7, 3, K::left, std::nullopt},
        {"right-to-left swaps left", v, rtl, 3, 7, 4, K::left, 5},
        {"right-to-left swaps right", v, rtl, 3, 7, 4, K::right, 3},
        {"cross move in a list", v, ltr, 1, 7, 4, K::right, std::nullopt},
        {"horizontal list right", h, ltr, 1, 7, 4, K::right, 5},
        {"horizontal list down", h, ltr, 1, 7, 4, K::down, std::nullopt},
        {"horizontal right-to-left left", h, rtl, 1, 7, 4, K::left, 5},
        {"horizontal grid down", h, ltr, 2, 7, 2, K::down, 3},
    };
    for (const Case& c : cases) {
        ManagerFixture fixture;
        fixture.config.direction = c.axis;
        fixture.config.textDirection = c.text;
        fixture.config.gridDelegate = FixedCountDelegate{c.perLine};
        fixture.count = c.count;
        // The manager starts focused on the item the key is pressed on.
        fixture.initial = c.from;
        ScrollItemManager manager = fixture.make();
        EXPECT_EQ(manager.navigate(c.key), c.to) << c.name;
    }
}

TEST(ScrollItemManagerTest, MeasurementCorrections)
{
    struct Case {
        const char* name;
        int focused;
        int measured;
        double length;
        double correction;
    };
    const Case cases[] = {
        {"a line above the focus grows by 12", 6, 1, 112, 12},
        {"an item shrinks in a line the others hold", 6, 1, 70, 0},
        {"the focused line", 6, 6, 112, 0},
        {"below the focus", 2, 6, 112, 0},
        {"under half a pixel", 6, 1, 100.4, 0},
    };
    for (const Case& c : cases) {
        ManagerFixture fixture;
        fixture.config.gridDelegate = FixedCountDelegate{3};
        fixture.initial = c.focused;
        ScrollItemManager manager = fixture.make();
        EXPECT_EQ(manager.reportMeasuredSize(c.measured, {100, c.length}), c.correction) << c.name;
    }
    // An item that grows inside a line held longer by a neighbour does not move the line.
    ManagerFixture fixture;
    fixture.config.gridDelegate = FixedCountDelegate{3};
    fixture.initial = 6;
    ScrollItemManager manager = fixture.make();
    EXPECT_EQ(manager.reportMeasuredSize(0, {100, 150}), 50);
    EXPECT_EQ(manager.reportMeasuredSize(1, {100, 120}), 0);
    EXPECT_EQ(manager.reportMeasuredSize(99, {100, 120}), 0);
}

TEST(ScrollItemManagerTest, TargetOffsets)
{
    ManagerFixture fixture;
    fixture.count = 100;
    fixture.config.padding = {0, 10, 0, 10};
    fixture.viewport = {400, 320}; // padded main 300
    ScrollItemManager centred = fixture.make();
    // Line 5 starts at 510; centred in 300 leaves 100 above it.
    EXPECT_EQ(centred.computeTargetOffset(5, 0), 510 - 10 - 100);
    // Centring item 0 would ask for 10 - 10 - 100 = -100.
    EXPECT_EQ(centred.computeTargetOffset(0, 300), 0); // clamped at the start
    // Centring item 99 would ask for 9910 - 110 = 9800, beyond the maximum of 10020 - 320 = 9700.
    EXPECT_EQ(centred.computeTargetOffset(99, 0), centred.maxOffset());

    fixture.config.defaultBehavior = QuorlScrollBehavior::ensureVisible;
    ScrollItemManager visible = fixture.make();
    EXPECT_EQ(visible.computeTargetOffset(1, 0), 0);
    // Already inside the padded viewport: the offset stays, even out of range.
    EXPECT_EQ(visible.computeTargetOffset(0, -5), -5);
    EXPECT_EQ(visible.computeTargetOffset(3, 0), 410 - 310);  // end aligned
    EXPECT_EQ(visible.computeTargetOffset(2, 400), 210 - 10); // start aligned

    // The flag picks the edge: true puts the item's start at the padded start, 510 - 10; false
    // puts its end at the padded end. For item 1 the latter gives 210 - 310, clamped to 0.
    EXPECT_EQ(visible.computeEdgeAlignedOffset(5, true, 0), 500);
    EXPECT_EQ(visible.computeEdgeAlignedOffset(5, false, 0), 610 - 320 + 10);
    EXPECT_EQ(visible.computeEdgeAlignedOffset(1, false, 0), 0);
    // The point 50 into item 5 goes to the middle of the whole viewport, 320 / 2 = 160, with no
    // padding taken off.
    EXPECT_EQ(visible.computeOffsetToCenterPointInItem(5, 50), 510 + 50 - 160);
}

TEST(ScrollItemManagerTest, ActiveWindowFollowsTheViewAndTheDirectionOfTravel)
{
    ManagerFixture fixture;
    fixture.count = 1000;
    fixture.viewport = {400, 300};
    ScrollItemManager manager = fixture.make();
    // The first window after update has no cache on either side.
    EXPECT_EQ(manager.computeActiveWindow(0), (IndexRange{0, 3}));
    EXPECT_EQ(manager.scrollDirection(), 0);
    EXPECT_EQ(manager.computeActiveWindow(50), (IndexRange{0, 4})); // forward: cache after
    EXPECT_EQ(manager.scrollDirection(), 1);
    EXPECT_EQ(manager.computeActiveWindow(51), (IndexRange{0, 4}));
    EXPECT_EQ(manager.computeActiveWindow(51), (IndexRange{0, 4})); // same offset, same direction
    EXPECT_EQ(manager.computeActiveWindow(450), (IndexRange{4, 8}));
    EXPECT_EQ(manager.computeActiveWindow(400), (IndexRange{2, 7})); // backward: cache before
    EXPECT_EQ(manager.scrollDirection(), -1);

    // The focus far away is not spanned to: the window stays the lines in view.
    manager.setFocusedIndex(900);
    manager.updateViewport({400, 300});
    EXPECT_EQ(manager.computeActiveWindow(0), (IndexRange{0, 3}));
    // No line in view (offset past the content): the focused line alone.
    EXPECT_EQ(manager.computeActiveWindow(1e9), (IndexRange{900, 900}));

    fixture.config.shrinkWrap = true;
    ScrollItemManager shrinking = fixture.make();
    // A list that shrink-wraps needs the length of its whole content, so the window spans all
    // items.
    EXPECT_EQ(shrinking.computeActiveWindow(0), (IndexRange{0, 999}));
}

TEST(ScrollItemManagerTest, PagesCountWholeLines)
{
    ManagerFixture fixture;
    fixture.count = 50;
    fixture.config.spacing = 10;
    fixture.viewport = {400, 350}; // 110 per line: 3 whole lines fit in 350
    fixture.initial = 10;
    ScrollItemManager manager = fixture.make();
    // Three lines take 3 * 100 + 2 * 10 = 320 of 350; a fourth would need 430.
    EXPECT_EQ(manager.linesPerPage(true), 3);
    EXPECT_EQ(manager.linesPerPage(false), 3);
    EXPECT_EQ(manager.pageForward(), 13);
    EXPECT_EQ(manager.pageBackward(), 7);
    manager.setFocusedIndex(48);
    // Page moves stop at the ends: 48 + 3 is cut to 49, and below 1 - 3 is cut to 0.
    EXPECT_EQ(manager.pageForward(), 49);
    EXPECT_EQ(manager.linesPerPage(true), 1); // nothing after the last line: at least 1
    manager.setFocusedIndex(1);
    EXPECT_EQ(manager.pageBackward(), 0);

    fixture.config.gridDelegate = FixedCountDelegate{3};
    fixture.initial = 4;
    fixture.count = 8;
    ScrollItemManager grid = fixture.make();
    EXPECT_EQ(grid.pageForward(), 7); // column kept, into the short last line
}

TEST(ScrollItemManagerTest, NearestIndexAtCursor)
{
    ManagerFixture fixture;
    fixture.count = 9;
    fixture.config.gridDelegate = FixedCountDelegate{3};
    fixture.viewport = {300, 300};
    ScrollItemManager manager = fixture.make();
    EXPECT_EQ(manager.nearestIndexAtCursor(0, 10, 10), 0);
    EXPECT_EQ(manager.nearestIndexAtCursor(0, 150, 250), 5);
    EXPECT_EQ(manager.nearestIndexAtCursor(100, 150, 150), 7);
    EXPECT_EQ(manager.nearestIndexAtCursor(0, 5000, 5000), 8); // clamped to the items
    EXPECT_EQ(manager.nearestIndexAtCursor(0, 100, 10), 0);    // tie between two lines: earlier

    fixture.config.textDirection = tk::TextDirection::rtl;
    ScrollItemManager mirrored = fixture.make();
    // Index 0 lies against the cross end.
    EXPECT_EQ(mirrored.computeItemRect(0, 0), tk::Rect::fromLTWH(200, 0, 100, 100));
    // 295 across lies in the rightmost column, which holds index 0 when the text runs right to
    // left; 5 across lies in the leftmost, index 2.
    EXPECT_EQ(mirrored.nearestIndexAtCursor(0, 10, 295), 0);
    EXPECT_EQ(mirrored.nearestIndexAtCursor(0, 10, 5), 2);
}

TEST(ScrollItemManagerTest, UpdateClampsFocusAndDropsStaleMeasurements)
{
    ManagerFixture fixture;
    fixture.count = 20;
    fixture.initial = 15;
    ScrollItemManager manager = fixture.make();
    (void)manager.reportMeasuredSize(12, {10, 40});
    const ScrollState shrunk = manager.update(10, 5000);
    // Focus 15 and offset 5000 no longer fit ten items: the last index is 9 and the maximum offset
    // 1000 - 300 = 700. The size of item 12 is dropped too, so it cannot come back if the list
    // grows again.
    EXPECT_EQ(shrunk.focusedIndex, 9);
    EXPECT_EQ(shrunk.offset, manager.maxOffset()); // clamped
    EXPECT_FALSE(manager.measuredSize(12));
    // An empty list has no focus, -1; when items return, the focus starts at 0 and not at its
    // former place.
    EXPECT_EQ(manager.update(0, 0).focusedIndex, -1);
    EXPECT_EQ(manager.update(3, 0).focusedIndex, 0);
    // A count above the limit is cut to kMaxItemCount, and the window still starts at the first
    // item.
    EXPECT_EQ(manager.update(2000000, 0).activeWindow.first, 0);
    EXPECT_EQ(manager.itemCount(), ScrollItemManager::kMaxItemCount);
}

} // namespace
} // namespace quorl
