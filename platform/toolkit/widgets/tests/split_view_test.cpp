// SplitView: how pixel and fraction sizes with limits fill the extent, separator drags within
// limits (written back so a resize keeps them), auto-hide, and the eased change of visibility.

#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/split_view.h"

#include <gtest/gtest.h>

namespace tk {
namespace split_view_test {

using quorl::Duration;
using quorl::Value;

// A limit left out means the pane has none on that side. A size given as {} acts as a fraction of
// weight 1, which the cases below rely on: beside fraction(3) it gets 150 of 600 px.
SplitPane pane(const char* id, SplitSize size, std::optional<SplitSize> min = {},
               std::optional<SplitSize> max = {})
{
    return {.id = QString::fromLatin1(id), .size = size, .minimum = min, .maximum = max};
}

// Pixel panes are clamped and taken off first, then fractions share the rest. A pane that hits a
// limit is fixed there and the others share again: three equal panes of 900 px would get 300, but
// with the first held at 100 the other two get 400. A fraction limit is measured against the
// whole, so 0.25 of 800 is 200.
TEST(SplitViewExtents, PixelsFirstThenFractionsByWeightWithinLimits)
{
    struct Case {
        const char* name;
        std::vector<SplitPane> panes;
        double available;
        std::vector<double> expected;
    };
    const std::vector<Case> cases = {
        {"equal fractions", {pane("a", {}), pane("b", {})}, 800, {400, 400}},
        {"pixel then the rest",
         {pane("a", SplitSize::pixel(200)), pane("b", {}), pane("c", SplitSize::fraction(3))},
         800,
         {200, 150, 450}},
        {"a fraction minimum stops a share",
         {pane("a", SplitSize::fraction(0.1), SplitSize::fraction(0.25)), pane("b", {})},
         800,
         {200, 600}},
        {"a pixel maximum, the rest to the others",
         {pane("a", {}, {}, SplitSize::pixel(100)), pane("b", {}), pane("c", {})},
         900,
         {100, 400, 400}},
        {"a pixel pane clamped to its limit",
         {pane("a", SplitSize::pixel(50), SplitSize::pixel(120)), pane("b", {})},
         500,
         {120, 380}},
        {"pixels past the room: the last pane gets none",
         {pane("a", SplitSize::pixel(700)), pane("b", {})},
         500,
         {700, 0}},
        {"negative and NaN weights count as none: equal shares",
         {pane("a", SplitSize::fraction(-1)), pane("b", SplitSize::fraction(std::nan("")))},
         300,
         {150, 150}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveSplitExtents(c.panes, c.available), c.expected) << c.name;

    std::vector<SplitPane> hidden = {pane("a", {}), pane("b", {}), pane("c", {})};
    hidden[1].visible = false;
    // A hidden pane keeps its slot with extent 0, so results still match panes by index.
    EXPECT_EQ(resolveSplitExtents(hidden, 600), (std::vector<double>{300, 0, 300}));
}

// A drag moves extent between the two panes beside the separator and stores the outcome in their
// sizes, so each drag here starts from where the last one stopped.
TEST(SplitViewController, DragsWithinLimitsAndKeepsTheResultOnResize)
{
    SplitViewController c({pane("a", {}, SplitSize::pixel(100)), pane("b", SplitSize::pixel(300)),
                           pane("c", {}, {}, SplitSize::pixel(350))});
    int changes = 0;
    quorl::Subscription s = c.addListener([&] { ++changes; });
    // 900 wide: b 300, a and c share 600.
    c.dragSeparator(0, -150, 900);
    EXPECT_EQ(resolveSplitExtents(c.panes(), 900), (std::vector<double>{150, 450, 300}));
    // From 150 px, a can give up just 50 before its minimum of 100, so b grows to 500 and c stays
    // at 300.
    c.dragSeparator(0, -500, 900);
    EXPECT_EQ(resolveSplitExtents(c.panes(), 900)[0], 100) << "stopped at a's minimum";
    // Moving left makes c grow, and its maximum of 350 allows 50 px of the 400 asked for. Those
    // come from b: 500 - 50 = 450.
    c.dragSeparator(1, -400, 900);
    EXPECT_EQ(resolveSplitExtents(c.panes(), 900), (std::vector<double>{100, 450, 350}))
        << "stopped at c's maximum";
    EXPECT_TRUE(c.lastChangeWasDrag());
    EXPECT_EQ(changes, 3);
    c.dragSeparator(2, 10, 900); // no pane after c
    // The count stays at 3, so a drag that has no pane to resize does not notify the listeners.
    EXPECT_EQ(changes, 3);
    // Pixel panes keep their pixels when the whole grows; fraction panes grow.
    EXPECT_EQ(resolveSplitExtents(c.panes(), 1000)[1], 450);
}

// With autoHide, going under the minimum hides the pane where the drag would otherwise stop. The
// two drags add up: 200 - 60 = 140 is kept, then 140 - 30 = 110 is below 120.
TEST(SplitViewController, AutoHidePaneHidesWhenDraggedBelowItsMinimum)
{
    std::vector<SplitPane> panes = {pane("side", SplitSize::pixel(200), SplitSize::pixel(120)),
                                    pane("main", {})};
    panes[0].autoHide = true;
    SplitViewController c(panes);
    c.dragSeparator(0, -60, 800);
    EXPECT_TRUE(c.panes()[0].visible) << "140 is still above the minimum";
    c.dragSeparator(0, -30, 800);
    EXPECT_FALSE(c.panes()[0].visible);
}

// The outer box expands to the pane, so the rect of the keyed box inside it is the pane's own
// rect.
ViewPtr boxOf(const QString& id)
{
    return SizedBox::expand(make<SizedBox>({.key = valueKey(Value(id))}));
}

TEST(SplitView, SeparatorDragResizesAndVisibilityEases)
{
    auto controller = std::make_shared<SplitViewController>(
        std::vector<SplitPane>{pane("left", {}), pane("right", {})});
    ViewTester t;
    t.pumpView(make<SplitView>({.controller = controller,
                                .paneBuilder = [](const QString& id) { return boxOf(id); }}),
               Size{806, 400});
    // The separator takes 6 px, which leaves (806 - 6) / 2 = 400 for each pane and starts the
    // right one at 406.
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(u"left"_qs))).width(), 400);
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(u"right"_qs))).left, 406);
    // The line is drawn down the whole band, one pixel wide in its middle.
    const QImage shown = t.captureImage(1.0);
    // Column 401 is inside the separator's band of 400 to 406 but beside the line at 403, so it
    // gives the background to compare with.
    const QRgb ground = shown.pixel(401, 200);
    for (const int y : {1, 200, 398})
        EXPECT_NE(shown.pixel(403, y), ground) << "no line at y " << y;
    EXPECT_EQ(shown.pixel(404, 200), ground) << "the line is one pixel wide";

    t.drag(Finder::byKey(Value(u"separator:left"_qs)), {-100, 0}, 10);
    t.pump();
    const double left = t.globalRect(Finder::byKey(Value(u"left"_qs))).width();
    EXPECT_NEAR(left, 300, 20) << "the drag moved the separator (less the touch slop)";
    // Whatever distance the slop took from the drag, both panes and the 6 px separator must still
    // fill the 806 px.
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(u"right"_qs))).width(), 800 - left);

    // Hiding eases over 250 ms: half way the left pane is between, then it is gone.
    controller->setVisible(u"left"_qs, false);
    // Runs a frame with no time passing, so that the ease has begun before the 125 ms are counted.
    t.pump();
    t.pump(Duration::fromMilliseconds(125));
    const double halfway = t.globalRect(Finder::byKey(Value(u"left"_qs))).width();
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, left);
    // 125 + 150 ms goes past the 250 ms of the ease. One more frame then lets the finished pane
    // leave the tree, and its separator goes too, which is why the right pane gets the full 806
    // px.
    t.pump(Duration::fromMilliseconds(150));
    t.pump();
    EXPECT_TRUE(t.findAll(Finder::byKey(Value(u"left"_qs))).empty());
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(u"right"_qs))).width(), 806);
}

} // namespace split_view_test
} // namespace tk
