// Tabs: the controller keeps the bar and the pages in step both ways (a tap animates the pages,
// a swipe moves the indicator), length mismatches show the smaller count, and a scrollable bar
// of a thousand tabs brings the selected one into view.

#include "engine/fake_clock.h"
#include "toolkit/material/tabs.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/animated_switcher.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

namespace tk {
namespace tabs_test {

using quorl::Duration;
using quorl::Value;

// The Text view showing `text` (not the paragraph it builds).
Finder labelText(const QString& text)
{
    return Finder::byPredicate(u"Text \""_qs + text + u'"', [text](const Element& e) {
        return &e.view().viewClass() == &Text::kViewClass && e.view().shownText() == text;
    });
}

ViewPtr pageNamed(int i)
{
    return make<KeyedSubtree>(
        {.key = std::make_shared<ValueKey>(Value(u"page "_qs + QString::number(i))),
         .child = SizedBox::expand()});
}

Finder pageFinder(int i)
{
    return Finder::byKey(Value(u"page "_qs + QString::number(i)));
}

ViewPtr tabsPage(int length, int tabCount, int pageCount)
{
    std::vector<ViewPtr> tabs, pages;
    for (int i = 0; i < tabCount; ++i)
        tabs.push_back(make<Tab>({.text = u"Tab "_qs + QString::number(i)}));
    for (int i = 0; i < pageCount; ++i)
        pages.push_back(pageNamed(i));
    return make<DefaultTabController>(
        {.length = length,
         .child = make<Column>(
             {.children = {
                  make<TabBar>({.tabs = std::move(tabs)}),
                  make<Expanded>({.child = make<TabBarView>({.children = std::move(pages)})})}})});
}

TabController* controllerIn(ViewTester& t)
{
    return t.state<TabBarState>(Finder::byType<TabBar>())->controller();
}

std::optional<Rect> indicatorIn(ViewTester& t)
{
    return t.state<TabBarState>(Finder::byType<TabBar>())->indicatorRect();
}

// Three tabs across 300 pixels: slots of 100, each label inset 16 from its tab's edges.
TEST(TabsTest, TapAnimatesThePagesAndTheIndicatorTogether)
{
    ViewTester t({.size = {300, 400}});
    t.pumpView(tabsPage(3, 3, 3));
    TabController* controller = controllerIn(t);
    ASSERT_TRUE(controller);
    EXPECT_EQ(t.globalRect(Finder::byType<TabBar>()).height(), 48) << "46 and the indicator";
    ASSERT_TRUE(indicatorIn(t));
    EXPECT_LT(indicatorIn(t)->right, 100);

    t.tap(labelText(u"Tab 2"_qs));
    t.pump();
    t.pump(Duration::fromMilliseconds(100));
    EXPECT_TRUE(controller->indexIsChanging());
    EXPECT_EQ(controller->index(), 2);
    const double midway = controller->animation().value();
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 2);
    EXPECT_GT(indicatorIn(t)->left, 16) << "the indicator moves with the animation";

    t.pumpAndSettle();
    EXPECT_FALSE(controller->indexIsChanging());
    EXPECT_EQ(controller->animation().value(), 2);
    EXPECT_EQ(t.globalRect(pageFinder(2)).left, 0) << "the third page shows";
    EXPECT_GE(indicatorIn(t)->left, 200);
    EXPECT_LE(indicatorIn(t)->right, 300);
}

// The tabs are stops of the Tab order: a keyboard user reaches each one and selects it with Enter
// or Space, and the bar's onTap hears it as it hears a tap. A tap beside a label (in its share of
// the fixed bar) still selects that tab.
TEST(TabsTest, TabReachesEachTabAndEnterOrSpaceSelectsIt)
{
    ViewTester t({.size = {300, 400}});
    std::vector<int> heard;
    std::vector<ViewPtr> tabs, pages;
    for (int i = 0; i < 3; ++i) {
        tabs.push_back(make<Tab>({.text = u"Tab "_qs + QString::number(i)}));
        pages.push_back(pageNamed(i));
    }
    t.pumpView(make<DefaultTabController>(
        {.length = 3,
         .child = make<Column>(
             {.children = {
                  make<TabBar>({.tabs = std::move(tabs),
                                .onTap = [&heard](int index) { heard.push_back(index); }}),
                  make<Expanded>({.child = make<TabBarView>({.children = std::move(pages)})})}})}));
    TabController* controller = controllerIn(t);
    ASSERT_TRUE(controller);
    const auto press = [&t](std::uint64_t key) {
        t.sendKey(key);
        t.pumpAndSettle();
    };
    press(LogicalKeyboardKey::tab);
    press(LogicalKeyboardKey::tab);
    press(LogicalKeyboardKey::enter);
    EXPECT_EQ(controller->index(), 1) << "Tab, Tab, Enter: the second tab";
    EXPECT_EQ(t.globalRect(pageFinder(1)).left, 0);
    press(LogicalKeyboardKey::tab);
    press(LogicalKeyboardKey::space);
    EXPECT_EQ(controller->index(), 2);
    press(LogicalKeyboardKey::tab);
    press(LogicalKeyboardKey::enter);
    EXPECT_EQ(controller->index(), 0) << "Tab wraps round to the first tab";
    EXPECT_EQ(heard, (std::vector<int>{1, 2, 0}));

    // Just inside the second slot's left edge, outside its label's box.
    const Rect bar = t.globalRect(Finder::byType<TabBar>());
    t.tapAt({bar.left + 102, bar.top + 24});
    t.pumpAndSettle();
    EXPECT_EQ(controller->index(), 1);
}

TEST(TabsTest, SwipeMovesTheSelectionAndTheIndicatorFollowsTheDrag)
{
    ViewTester t({.size = {300, 400}});
    t.setDragDevice(PointerDeviceKind::touch);
    t.pumpView(tabsPage(3, 3, 3));
    TabController* controller = controllerIn(t);
    const double restingLeft = indicatorIn(t)->left;

    // Hold the page half way over: the indicator lies between the first two tabs.
    const auto touch = [&](PointerEventKind kind, double x) {
        t.sendPointer({.kind = kind,
                       .pointer = 40,
                       .deviceKind = PointerDeviceKind::touch,
                       .position = {x, 200},
                       .buttons = kind == PointerEventKind::up ? 0 : kPrimaryButton,
                       .timeStamp = Duration{t.clock().monotonicMicros()}});
    };
    touch(PointerEventKind::down, 250);
    for (int step = 1; step <= 10; ++step) {
        t.pump(Duration::fromMilliseconds(16));
        touch(PointerEventKind::move, 250 - 15.0 * step);
    }
    t.pump(Duration::fromMilliseconds(16));
    EXPECT_EQ(controller->index(), 0);
    EXPECT_GT(controller->offset(), 0.3);
    EXPECT_GT(indicatorIn(t)->left, restingLeft + 30);
    t.pump(Duration::fromMilliseconds(200));
    touch(PointerEventKind::up, 100);
    t.pumpAndSettle();
    EXPECT_EQ(controller->index(), 1);
    EXPECT_EQ(controller->offset(), 0);
    EXPECT_EQ(t.globalRect(pageFinder(1)).left, 0);
    EXPECT_GE(indicatorIn(t)->left, 100);
    EXPECT_LE(indicatorIn(t)->right, 200);

    // A fling on to the last page.
    t.fling(pageFinder(1), {-200, 0}, 1500);
    t.pumpAndSettle();
    EXPECT_EQ(controller->index(), 2);
}

TEST(TabsTest, LengthMismatchShowsTheSmallerCountAndIsReportedOnce)
{
    ViewTester t({.size = {300, 400}});
    t.pumpView(tabsPage(3, 5, 2));
    EXPECT_EQ(t.state<TabBarState>(Finder::byType<TabBar>())->tabCount(), 3);
    EXPECT_TRUE(t.findAll(labelText(u"Tab 3"_qs)).empty());
    t.pumpView(tabsPage(3, 5, 2));
    t.tap(labelText(u"Tab 1"_qs));
    t.pumpAndSettle();
    EXPECT_EQ(t.globalRect(pageFinder(1)).left, 0);
    // The controller goes on to a tab the view has no page for: the view stays at its last.
    t.tap(labelText(u"Tab 2"_qs));
    t.pumpAndSettle();
    EXPECT_EQ(t.globalRect(pageFinder(1)).left, 0);
    EXPECT_EQ(t.takeIssues().size(), 2u) << "one for the bar, one for the view";
}

TEST(TabsTest, ThousandScrollableTabsBringTheSelectedOneIntoView)
{
    ViewTester t({.size = {400, 300}});
    std::vector<ViewPtr> tabs;
    for (int i = 0; i < 1000; ++i)
        tabs.push_back(make<Tab>({.text = u"Tab "_qs + QString::number(i)}));
    t.pumpView(make<DefaultTabController>(
        {.length = 1000,
         .initialIndex = 900,
         .child = make<Align>(
             {.alignment = Alignment::topCenter(),
              .child = make<TabBar>({.tabs = std::move(tabs), .isScrollable = true})})}));
    t.pumpAndSettle();
    const Rect selected = t.globalRect(labelText(u"Tab 900"_qs));
    EXPECT_GE(selected.left, 0);
    EXPECT_LE(selected.right, 400);
    t.tap(labelText(u"Tab 901"_qs));
    t.pumpAndSettle();
    EXPECT_EQ(controllerIn(t)->index(), 901);
    const Rect next = t.globalRect(labelText(u"Tab 901"_qs));
    EXPECT_NEAR((next.left + next.right) / 2, 200, 20) << "scrolled towards the middle";
}

} // namespace tabs_test
} // namespace tk
