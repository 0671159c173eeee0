/*
 * Checks the render object behind a lazily built list: which children it builds for a window, how
 * measured lengths change the layout, and what is repainted, hit or kept alive. The fixture stands
 * in for the scroll view: an item manager turns an offset and a focused index into a ScrollState,
 * the lazy widget is pumped with it, and the tests read the resulting children and cell
 * rectangles. start() has to run before stateFor() and show(), because it creates the config,
 * manager and builders they use; the shrink-wrap case sets these up by hand instead.
 */
#include "scroll/lazy_quorl_scroll.h"
#include "scroll/scroll_item_manager.h"

#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/layout_views.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using tk::Size;

// A list whose items are boxes of a fixed main length, shown through the lazy view with the
// window the item manager computes, as the scroll view does.
struct LazyFixture {
    // start() copies config into configRef; edits made after it reach neither the manager nor the
    // widget.
    ScrollConfig config;
    int count = 100;
    std::function<double(int)> itemLength = [](int) { return 100.0; };
    bool withSelector = false;
    // Focused index of the first state and of any later one, since stateFor() hands it to the
    // manager again.
    int initial = 0;
    double offset = 0;
    Size viewport{200, 300};
    int itemBuilds = 0;

    tk::ViewPtr view(const ScrollState& state, QuorlScrollBuildersRef builders) const
    {
        return tk::make<LazyQuorlScrollWidget>({.config = configRef,
                                                .itemCount = count,
                                                .state = state,
                                                .hasFocus = true,
                                                .builders = std::move(builders)});
    }

    // A fresh object marks the builders as changed, which makes the children build again;
    // itemLength is read at build time, so a new length shows up then.
    QuorlScrollBuildersRef builders()
    {
        auto made = std::make_shared<QuorlScrollBuilders>();
        made->item = [this](tk::BuildContext&, int index, bool) {
            ++itemBuilds;
            // Opaque, so that the empty box inside takes hits over its whole area.
            return tk::make<tk::Listener>(
                {.key = tk::valueKey(Value(index)),
                 .behavior = tk::HitTestBehavior::opaque,
                 .child = tk::make<tk::SizedBox>({.height = itemLength(index)})});
        };
        if (withSelector)
            made->selector = [](tk::BuildContext&, bool) { return tk::make<tk::SizedBox>({}); };
        return made;
    }

    ScrollState stateFor(double at)
    {
        manager->setFocusedIndex(initial);
        return manager->buildState(at);
    }

    void start(tk::ViewTester& tester)
    {
        configRef = std::make_shared<ScrollConfig>(config);
        manager = std::make_unique<ScrollItemManager>(configRef, initial, count);
        // The viewport comes before the first state, whose window is computed from it.
        manager->updateViewport(viewport);
        (void)manager->update(count, 0);
        shownBuilders = builders();
        tester.pumpView(view(stateFor(offset), shownBuilders), viewport);
    }

    // Passes shownBuilders on unchanged, so a test can see which children a new state alone
    // builds.
    void show(tk::ViewTester& tester, const ScrollState& state)
    {
        tester.pumpView(view(state, shownBuilders), viewport);
    }

    RenderQuorlScroll& scroll(tk::ViewTester& tester) const
    {
        return static_cast<RenderQuorlScroll&>(
            *tester.renderBox(tk::Finder::byType<LazyQuorlScrollWidget>()));
    }

    // Leaves out the selector's child. The order is that of the children map, which the tests
    // expect to ascend by index.
    static std::vector<int> itemIndices(const RenderQuorlScroll& scroll)
    {
        std::vector<int> indices;
        for (const auto& [key, child] : scroll.children()) {
            if (key.kind == ScrollSlotType::item)
                indices.push_back(key.index);
        }
        return indices;
    }

    ScrollConfigRef configRef;
    std::unique_ptr<ScrollItemManager> manager;
    QuorlScrollBuildersRef shownBuilders;
};

std::vector<int> range(int first, int last)
{
    std::vector<int> all;
    for (int i = first; i <= last; ++i)
        all.push_back(i);
    return all;
}

TEST(RenderQuorlScrollTest, ShortItemsFillTheViewportInTheSamePass)
{
    tk::ViewTester tester;
    LazyFixture fixture;
    fixture.itemLength = [](int) { return 40.0; };
    fixture.start(tester);
    // The window of the estimate holds items 0..3; measured at 40 the view needs 0..7.
    EXPECT_EQ(LazyFixture::itemIndices(fixture.scroll(tester)), range(0, 7));
    // Item 7 spans 280 to 320 and so covers the view's end at 300; item 8 would begin beyond it.
    EXPECT_EQ(fixture.scroll(tester).cellRect(7), tk::Rect::fromLTWH(0, 280, 200, 40));
}

TEST(RenderQuorlScrollTest, CellsKeepTheLargestMeasuredLength)
{
    tk::ViewTester tester;
    LazyFixture fixture;
    double length = 120;
    fixture.itemLength = [&length](int index) { return index == 0 ? length : 100.0; };
    fixture.start(tester);
    EXPECT_EQ(fixture.scroll(tester).cellRect(0).height(), 120);
    // The item now measures less, yet its cell stays at 120 and the next cell is not pulled up.
    length = 80;
    fixture.shownBuilders = fixture.builders(); // new builders: every child builds again
    fixture.show(tester, fixture.stateFor(0));
    EXPECT_EQ(fixture.scroll(tester).cellRect(0).height(), 120);
    EXPECT_EQ(fixture.scroll(tester).cellRect(1).top, 120);
}

TEST(RenderQuorlScrollTest, ShrinkWrapTakesTheContentLengthAndZeroWidthBuildsNothingVisible)
{
    {
        tk::ViewTester tester;
        LazyFixture fixture;
        fixture.config.shrinkWrap = true;
        fixture.config.padding = {5, 10, 5, 10};
        fixture.count = 3;
        fixture.itemLength = [](int) { return 30.0; };
        // Set up by hand, because start() would lay the list out in a bounded 200 by 300 viewport.
        fixture.configRef = std::make_shared<ScrollConfig>(fixture.config);
        fixture.manager = std::make_unique<ScrollItemManager>(fixture.configRef, 0, 3);
        fixture.shownBuilders = fixture.builders();
        // Unbounded both ways: the estimate across plus the padding, the content along.
        tester.pumpView(tk::make<tk::UnconstrainedBox>(
            {.child = fixture.view({0, {0, 2}, {}, 0, 0}, fixture.shownBuilders)}));
        // Across, 100 + 5 + 5 = 110; along, the measured 30 of each item counts, not the estimate
        // of 100.
        EXPECT_EQ(fixture.scroll(tester).size(), (Size{110, 10 + 3 * 30 + 10}));
    }
    {
        tk::ViewTester tester;
        LazyFixture fixture;
        fixture.viewport = {0, 300};
        fixture.start(tester);
        for (const auto& [key, child] : fixture.scroll(tester).children())
            EXPECT_EQ(child->size(), Size::zero());
    }
}

TEST(RenderQuorlScrollTest, FocusMovesRepaintWithoutLayoutUnlessASelectorFollows)
{
    for (const bool selector : {false, true}) {
        tk::ViewTester tester;
        LazyFixture fixture;
        fixture.withSelector = selector;
        fixture.start(tester);
        RenderQuorlScroll& scroll = fixture.scroll(tester);
        const int layouts = scroll.layoutCount();
        const int paints = scroll.paintCount();
        fixture.initial = 1;
        fixture.show(tester, fixture.stateFor(0));
        // Items 0 and 1 are both in view, so the window stays the same. What changes is the place
        // of the selector, and that takes a layout when there is a selector child to move.
        EXPECT_EQ(scroll.layoutCount() - layouts, selector ? 1 : 0) << selector;
        EXPECT_EQ(scroll.paintCount() - paints, 1) << selector;
    }
}

TEST(RenderQuorlScrollTest, OnlyItemsTakeHits)
{
    tk::ViewTester tester;
    LazyFixture fixture;
    fixture.withSelector = true;
    fixture.start(tester);
    tk::BoxHitTestResult onItem;
    EXPECT_TRUE(fixture.scroll(tester).hitTest(onItem, {10, 150}));
    // A point under the selector alone (the single item is 100 long) reaches nothing.
    LazyFixture shortList;
    shortList.count = 1;
    shortList.withSelector = true;
    tk::ViewTester second;
    shortList.start(second);
    tk::BoxHitTestResult onSelectorOnly;
    EXPECT_FALSE(shortList.scroll(second).hitTest(onSelectorOnly, {10, 150}));
    tk::BoxHitTestResult onTheItem;
    EXPECT_TRUE(shortList.scroll(second).hitTest(onTheItem, {10, 50}));
}

TEST(RenderQuorlScrollTest, KeepAliveReusesChildrenWithinItsBound)
{
    tk::ViewTester tester;
    LazyFixture fixture;
    fixture.config.keepAliveEnabled = true;
    fixture.count = 2000;
    fixture.start(tester);
    // Compared by address later: the same element coming back proves it was kept rather than
    // created anew.
    tk::Element* first = tester.element(tk::Finder::byKey(Value(0)));
    fixture.show(tester, fixture.stateFor(1000));
    // Items 0 to 3 were built at the start; the jump retires 1, 2 and 3.
    EXPECT_EQ(fixture.scroll(tester).dormantCount(), 3u); // the focused item 0 stays active
    fixture.show(tester, fixture.stateFor(0));
    EXPECT_EQ(tester.element(tk::Finder::byKey(Value(0))), first);

    // Moving across 600 windows keeps at most the bound alive.
    for (int step = 1; step <= 600; ++step)
        fixture.show(tester, fixture.stateFor(step * 300.0));
    EXPECT_LE(fixture.scroll(tester).dormantCount(), LazyQuorlScrollWidget::kMaxKeptAlive);
}

TEST(RenderQuorlScrollTest, AJumpAcrossTheListBuildsTheViewAndTheFocusedItemOnly)
{
    tk::ViewTester tester;
    LazyFixture fixture;
    fixture.count = 100000;
    fixture.start(tester);
    fixture.itemBuilds = 0;
    fixture.show(tester, fixture.stateFor(90000 * 100.0));
    // The focus stayed on item 0: it is built besides the lines in view.
    std::vector<int> expected = {0};
    // Lines that touch the view's edges count: 89999 ends where the view starts and 90003 begins
    // where it ends. 90004 is the cached line ahead.
    for (int i : range(89999, 90004))
        expected.push_back(i);
    EXPECT_EQ(LazyFixture::itemIndices(fixture.scroll(tester)), expected);
    // Item 0 was built by start(), so the jump adds just the six lines around the view.
    EXPECT_LE(fixture.itemBuilds, 6);
}

} // namespace
} // namespace quorl
