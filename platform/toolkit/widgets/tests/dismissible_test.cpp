// Dismissible: the threshold decides between sliding out and back, the 200 ms movement and the
// 300 ms resize on the fake clock, flings, directions that are not allowed, and the background.

#include "layout_test_support.h"

#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/animated_switcher.h"
#include "toolkit/widgets/dismissible.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"

#include <gtest/gtest.h>

namespace tk {
namespace dismissible_test {

using quorl::Duration;
using quorl::Value;
using testing::atTopLeft;
using testing::keyedBox;
using testing::rectOfKey;

struct Swipe {
    std::vector<DismissDirection> dismissed;
};

// A 400 x 50 item keyed 1 with a background keyed 2, above a box keyed 3.
ViewPtr list(Swipe& swipe, Dismissible::Props props = {})
{
    props.child = keyedBox(1, 400, 50);
    props.background = keyedBox(2, {}, {});
    props.onDismissed = [&swipe](DismissDirection d) { swipe.dismissed.push_back(d); };
    return atTopLeft(
        make<Column>({.mainAxisSize = MainAxisSize::min,
                      .children = {make<Dismissible>(std::move(props)), keyedBox(3, 400, 20)}}));
}

double heightOfItem(const ViewTester& t)
{
    return t.globalRect(Finder::byType<Dismissible>()).height();
}

TEST(Dismissible, PastTheThresholdSlidesOutThenResizes)
{
    ViewTester t;
    Swipe swipe;
    t.pumpView(list(swipe));
    t.drag(Finder::byKey(Value(1)), {200, 0}, 20);
    t.pump();
    EXPECT_GT(rectOfKey(t, 1).left, 150) << "moved with the finger";
    EXPECT_EQ(t.findAll(Finder::byKey(Value(2))).size(), 1u) << "the background shows";
    // 200 ms of movement: on its way out, then gone while its room stays.
    // From half way out, the rest of the 200 ms takes 100.
    t.pump(Duration::fromMilliseconds(40));
    EXPECT_GT(rectOfKey(t, 1).left, 250);
    EXPECT_LT(rectOfKey(t, 1).left, 400);
    t.pump(Duration::fromMilliseconds(70));
    EXPECT_TRUE(t.findAll(Finder::byKey(Value(1))).empty());
    EXPECT_EQ(heightOfItem(t), 50);
    EXPECT_TRUE(swipe.dismissed.empty());
    // 300 ms of resize: the room shrinks, then the item is reported gone.
    t.pump();
    t.pump(Duration::fromMilliseconds(150));
    const double halfway = heightOfItem(t);
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 50);
    EXPECT_EQ(rectOfKey(t, 3).top, halfway) << "what follows moves up";
    t.pump(Duration::fromMilliseconds(200));
    t.pump();
    EXPECT_EQ(heightOfItem(t), 0);
    EXPECT_EQ(swipe.dismissed, (std::vector<DismissDirection>{DismissDirection::startToEnd}));
}

TEST(Dismissible, ShortOfTheThresholdSlidesBack)
{
    ViewTester t;
    Swipe swipe;
    t.pumpView(list(swipe));
    t.drag(Finder::byKey(Value(1)), {-100, 0}, 50);
    t.pumpAndSettle();
    EXPECT_EQ(rectOfKey(t, 1).left, 0);
    EXPECT_TRUE(swipe.dismissed.empty());

    // A lower threshold for that direction lets the same swipe through.
    t.pumpView(list(swipe, {.dismissThresholds = {{DismissDirection::endToStart, 0.2}}}));
    t.drag(Finder::byKey(Value(1)), {-100, 0}, 50);
    t.pumpAndSettle();
    EXPECT_EQ(swipe.dismissed, (std::vector<DismissDirection>{DismissDirection::endToStart}));
}

TEST(Dismissible, AFlingDismissesAndDisallowedDirectionsStayPut)
{
    ViewTester t;
    Swipe swipe;
    t.pumpView(list(swipe, {.resizeDuration = std::nullopt}));
    t.fling(Finder::byKey(Value(1)), {60, 0}, 2000);
    t.pumpAndSettle();
    EXPECT_EQ(swipe.dismissed.size(), 1u) << "fast, though short";

    Swipe other;
    t.pumpView(
        make<KeyedSubtree>({.key = valueKey(Value(9)),
                            .child = list(other, {.direction = DismissDirection::endToStart})}));
    t.drag(Finder::byKey(Value(1)), {300, 0}, 20);
    t.pump();
    EXPECT_EQ(rectOfKey(t, 1).left, 0) << "only end to start is allowed";
    t.pumpAndSettle();
    EXPECT_TRUE(other.dismissed.empty());
}

} // namespace dismissible_test
} // namespace tk
