// ListWheelScrollView: items built only while they show, flings that come to rest on an item
// (fake clock), looping, key and mouse-wheel stepping, and what bad input shows.

#include "toolkit/widgets/list_wheel_scroll_view.h"

#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tk {
namespace list_wheel_test {

using quorl::Duration;

struct WheelFixture {
    ViewTester tester;
    FixedExtentScrollControllerPtr controller;
    std::vector<int> reported;
    int builds = 0;

    explicit WheelFixture(int count, bool looping = false, int initialItem = 0,
                          double itemExtent = 40)
        : controller(std::make_shared<FixedExtentScrollController>(initialItem))
    {
        tester.pumpView(make<Align>(
            {.alignment = Alignment::topLeft(),
             .child = make<SizedBox>(
                 {.width = 120,
                  .height = 200,
                  .child = make<ListWheelScrollView>(
                      {.itemExtent = itemExtent,
                       .looping = looping,
                       .childCount = count,
                       .itemBuilder =
                           [this](BuildContext&, int index) {
                               ++builds;
                               return make<Text>({.data = QString::number(index)});
                           },
                       .controller = controller,
                       .onSelectedItemChanged = [this](int i) { reported.push_back(i); },
                       .focusNode = focus})})}));
    }
    FocusNodePtr focus = std::make_shared<FocusNode>();
    Finder wheel() const { return Finder::byType<ListWheelScrollView>(); }
};

TEST(ListWheelTest, BuildsOnlyTheItemsThatShowOfAHundredThousand)
{
    WheelFixture f(100000, false, 50000);
    EXPECT_LE(f.builds, 20);
    EXPECT_EQ(f.controller->selectedItem(), 50000);
    EXPECT_FALSE(f.tester.findAll(Finder::byText(u"50000"_qs)).empty());
    EXPECT_TRUE(f.tester.findAll(Finder::byText(u"49000"_qs)).empty());
    const int before = f.builds;
    f.controller->jumpToItem(20);
    f.tester.pump();
    EXPECT_LE(f.builds - before, 20);
    EXPECT_FALSE(f.tester.findAll(Finder::byText(u"20"_qs)).empty());
}

TEST(ListWheelTest, FlingComesToRestOnAnItemAndReportsIt)
{
    WheelFixture f(100);
    f.tester.fling(f.wheel(), {0, -120}, 1500);
    f.tester.pump(Duration::fromMilliseconds(16));
    EXPECT_TRUE(f.controller->hasClients());
    f.tester.pumpAndSettle();
    const int selected = f.controller->selectedItem();
    // Friction carries the wheel on well past where the finger left it.
    EXPECT_GT(selected, 3);
    ASSERT_FALSE(f.reported.empty());
    EXPECT_EQ(f.reported.back(), selected);
    // At rest exactly on the item: a key step lands on the next one.
    f.focus->requestFocus();
    f.tester.pump();
    f.tester.sendKey(LogicalKeyboardKey::arrowDown);
    f.tester.pumpAndSettle();
    EXPECT_EQ(f.controller->selectedItem(), selected + 1);
}

TEST(ListWheelTest, SlowReleaseSpringsToTheNearestItem)
{
    WheelFixture f(10);
    // 70 pixels is closer to item 2 (80) than to item 1 (40).
    f.tester.drag(f.wheel(), {0, -70}, 150);
    f.tester.pumpAndSettle();
    EXPECT_EQ(f.controller->selectedItem(), 2);
    // Dragged past the start, it settles on the first item.
    f.tester.drag(f.wheel(), {0, 400}, 20);
    f.tester.pumpAndSettle();
    EXPECT_EQ(f.controller->selectedItem(), 0);
}

TEST(ListWheelTest, LoopingWrapsAroundBothEnds)
{
    WheelFixture f(5, true);
    f.focus->requestFocus();
    f.tester.pump();
    f.tester.sendKey(LogicalKeyboardKey::arrowUp);
    f.tester.pumpAndSettle();
    EXPECT_EQ(f.controller->selectedItem(), 4);
    EXPECT_EQ(f.reported, std::vector<int>{4});
    f.tester.sendKey(LogicalKeyboardKey::arrowDown);
    f.tester.sendKey(LogicalKeyboardKey::arrowDown);
    f.tester.pumpAndSettle();
    EXPECT_EQ(f.controller->selectedItem(), 1);
    // Going to an item takes the short way round.
    f.controller->animateToItem(4, Duration::fromMilliseconds(200));
    f.tester.pumpAndSettle();
    EXPECT_EQ(f.controller->selectedItem(), 4);
    EXPECT_EQ(f.reported.back(), 4);
    // Items before the first show the last ones.
    EXPECT_FALSE(f.tester.findAll(Finder::byText(u"0"_qs)).empty());
}

TEST(ListWheelTest, LoopingWheelOfOneItemShowsItAllRound)
{
    WheelFixture f(1, true);
    EXPECT_GT(f.tester.findAll(Finder::byText(u"0"_qs)).size(), 2u);
    f.tester.fling(f.wheel(), {0, -100}, 2000);
    f.tester.pumpAndSettle();
    EXPECT_EQ(f.controller->selectedItem(), 0);
    EXPECT_TRUE(f.reported.empty());
}

TEST(ListWheelTest, MouseWheelAndKeysStepOneItem)
{
    WheelFixture f(20);
    const Offset centre = f.tester.globalRect(f.wheel()).center();
    f.tester.scroll(centre, {0, 30});
    f.tester.pumpAndSettle();
    EXPECT_EQ(f.controller->selectedItem(), 1);
    f.tester.scroll(centre, {0, -30});
    f.tester.scroll(centre, {0, -30});
    f.tester.pumpAndSettle();
    EXPECT_EQ(f.controller->selectedItem(), 0) << "the start holds";
    f.focus->requestFocus();
    f.tester.pump();
    f.tester.sendKey(LogicalKeyboardKey::end);
    f.tester.pumpAndSettle();
    EXPECT_EQ(f.controller->selectedItem(), 19);
    f.tester.sendKey(LogicalKeyboardKey::pageUp);
    f.tester.pumpAndSettle();
    EXPECT_EQ(f.controller->selectedItem(), 14);
}

TEST(ListWheelTest, ItemsLieOnACylinderAroundTheMiddleLine)
{
    ViewTester tester;
    std::vector<ViewPtr> items;
    for (int i = 0; i < 20; ++i)
        items.push_back(make<SizedBox>(
            {.key = valueKey(quorl::Value(u"item "_qs + QString::number(i))), .width = 80}));
    tester.pumpView(make<Align>(
        {.alignment = Alignment::topLeft(),
         .child = make<SizedBox>({.width = 120,
                                  .height = 200,
                                  .child = make<ListWheelScrollView>(
                                      {.itemExtent = 40, .perspective = 0, .children = items})})}));
    const auto itemKey = [](int i) { return quorl::Value(u"item "_qs + QString::number(i)); };
    const auto rectOf = [&](int i) { return tester.globalRect(Finder::byKey(itemKey(i))); };
    // The selected item sits flat on the middle line, centred across.
    EXPECT_NEAR(rectOf(0).center().dy, 100, 1e-6);
    EXPECT_NEAR(rectOf(0).height(), 40, 1e-6);
    EXPECT_NEAR(rectOf(0).center().dx, 60, 1e-6);
    // The next one is turned away: below, and foreshortened by the cosine of its angle. With a
    // diameter of twice the height, the viewport's edge is a sixth of a turn round.
    const double angle = 40.0 / 100 * std::asin(0.5);
    const double radius = 200;
    EXPECT_NEAR(rectOf(1).center().dy, 100 + radius * std::sin(angle), 0.5);
    EXPECT_NEAR(rectOf(1).height(), 40 * std::cos(angle), 0.5);
    // Items beyond a quarter turn are not built or have no place on the screen.
    EXPECT_TRUE(tester.findAll(Finder::byKey(itemKey(12))).empty());
}

TEST(ListWheelTest, EmptyWheelAndBadExtentShowNothing)
{
    {
        WheelFixture f(0);
        EXPECT_EQ(f.builds, 0);
        f.tester.fling(f.wheel(), {0, -100}, 2000);
        f.tester.pumpAndSettle();
        EXPECT_EQ(f.controller->selectedItem(), 0);
        EXPECT_TRUE(f.reported.empty());
    }
    for (double extent : {0.0, -10.0, std::nan("")}) {
        SCOPED_TRACE(extent);
        WheelFixture f(10, false, 0, extent);
        EXPECT_EQ(f.builds, 0);
        EXPECT_EQ(f.tester.takeIssues().size(), 1u);
    }
}

} // namespace list_wheel_test
} // namespace tk
