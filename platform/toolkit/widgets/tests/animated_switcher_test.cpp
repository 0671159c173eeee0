// AnimatedSwitcher, AnimatedCrossFade and AnimatedSize on the fake clock.

#include "toolkit/rendering/effect_boxes.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/animated_switcher.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/layout_views.h"

#include <gtest/gtest.h>

namespace tk {
namespace animated_switcher_test {

using quorl::Value;

// With 100 ms for each animation, the elapsed milliseconds read as its percentage.
const Duration ms100 = Duration::fromMilliseconds(100);

KeyPtr key(const char* name)
{
    return valueKey(Value(QString::fromLatin1(name)));
}

ViewPtr box(const char* name, double w, double h)
{
    return make<SizedBox>({.key = key(name), .width = w, .height = h});
}

// The opacity painted over the box named `name` (the nearest opacity above it).
double opacityOver(ViewTester& t, const char* name)
{
    // The result is -1, outside the range of opacities, when the box is missing or found more than
    // once, so a comparison fails instead of reading the wrong box.
    const std::vector<Element*> found = t.findAll(Finder::byKey(key(name)));
    if (found.size() != 1)
        return -1;
    // Climbs from the box towards the root and stops at the first Opacity, so opacities further
    // out are not multiplied in.
    for (Element* e = found[0]; e; e = e->parent()) {
        if (&e->view().viewClass() == &Opacity::kViewClass)
            return static_cast<RenderOpacity*>(e->findRenderObject())->opacity();
    }
    return -1;
}

TEST(AnimatedSwitcher, NewChildFadesInWhileTheOldFadesOut)
{
    ViewTester t;
    auto page = [](ViewPtr child) {
        return make<Center>(
            {.child = make<AnimatedSwitcher>({.child = std::move(child), .duration = ms100})});
    };
    t.pumpView(page(box("a", 10, 10)));
    EXPECT_DOUBLE_EQ(opacityOver(t, "a"), 1.0); // the first child shows at once
    t.pumpView(page(box("b", 20, 20)));
    // The pump without a duration lets the fade begin before the clock moves. The next 25 ms are
    // then a quarter of the 100, so the old child is at 0.75 and the new one at 0.25.
    t.pump();
    t.pump(Duration::fromMilliseconds(25));
    EXPECT_DOUBLE_EQ(opacityOver(t, "a"), 0.75);
    EXPECT_DOUBLE_EQ(opacityOver(t, "b"), 0.25);
    t.pumpAndSettle();
    // The outgoing child must leave the tree once its fade ends, not just stay there at opacity 0.
    EXPECT_TRUE(t.findAll(Finder::byKey(key("a"))).empty());
    EXPECT_DOUBLE_EQ(opacityOver(t, "b"), 1.0);
}

TEST(AnimatedSwitcher, ChildThatCanUpdateIsNotSwitched)
{
    ViewTester t;
    auto page = [](double w) {
        // The key and the type stay the same and only the width changes, so the box is updated in
        // place and takes its new size at once.
        return make<Center>(
            {.child = make<AnimatedSwitcher>({.child = box("a", w, 10), .duration = ms100})});
    };
    t.pumpView(page(10));
    t.pumpView(page(30));
    EXPECT_FALSE(t.pump(Duration::fromMilliseconds(16)));
    EXPECT_EQ(t.renderBox(Finder::byKey(key("a")))->size(), (Size{30, 10}));
}

TEST(AnimatedSwitcher, QuickSwitchesKeepEveryOutgoingChildUntilItIsGone)
{
    ViewTester t;
    auto page = [](ViewPtr child) {
        return make<Center>(
            {.child = make<AnimatedSwitcher>({.child = std::move(child), .duration = ms100})});
    };
    t.pumpView(page(box("a", 10, 10)));
    t.pumpView(page(box("b", 10, 10)));
    t.pump();
    t.pump(Duration::fromMilliseconds(50));
    t.pumpView(page(box("c", 10, 10)));
    t.pump();
    // c arrives 50 ms into the switch from a to b, so a is still fading when b has to leave too.
    // All three boxes are in the tree until everything settles.
    EXPECT_EQ(t.findAll(Finder::byType<SizedBox>()).size(), 3u);
    t.pumpAndSettle();
    EXPECT_EQ(t.findAll(Finder::byType<SizedBox>()).size(), 1u);
}

TEST(AnimatedCrossFade, FadesAndResizesBetweenTheChildren)
{
    ViewTester t;
    auto page = [](CrossFadeState state) {
        // Align passes loose constraints on, so the cross fade can take its own size instead of
        // filling the window.
        return make<Align>({.alignment = Alignment::topLeft(),
                            .child = make<AnimatedCrossFade>({.firstChild = box("one", 100, 100),
                                                              .secondChild = box("two", 200, 50),
                                                              .crossFadeState = state,
                                                              .duration = ms100})});
    };
    t.pumpView(page(CrossFadeState::showFirst));
    EXPECT_EQ(t.renderBox(Finder::byType<AnimatedCrossFade>())->size(), (Size{100, 100}));
    // The hidden child stays in the tree at opacity 0; if it were missing, opacityOver would give
    // -1.
    EXPECT_DOUBLE_EQ(opacityOver(t, "two"), 0.0);
    t.pumpView(page(CrossFadeState::showSecond));
    t.pump();
    t.pump(Duration::fromMilliseconds(50));
    EXPECT_DOUBLE_EQ(opacityOver(t, "one"), 0.5);
    EXPECT_DOUBLE_EQ(opacityOver(t, "two"), 0.5);
    // Half way between the two sizes: (100 + 200) / 2 = 150 wide and (100 + 50) / 2 = 75 high.
    EXPECT_EQ(t.renderBox(Finder::byType<AnimatedCrossFade>())->size(), (Size{150, 75}));
    t.pumpAndSettle();
    EXPECT_EQ(t.renderBox(Finder::byType<AnimatedCrossFade>())->size(), (Size{200, 50}));
    EXPECT_DOUBLE_EQ(opacityOver(t, "one"), 0.0);
}

TEST(AnimatedSize, FollowsTheChildFromWhereItIs)
{
    ViewTester t;
    auto page = [](double side) {
        return make<Align>(
            {.alignment = Alignment::topLeft(),
             .child = make<AnimatedSize>({.child = box("child", side, side), .duration = ms100})});
    };
    t.pumpView(page(100));
    // The first size is taken at once, since there is no earlier one to animate from.
    EXPECT_EQ(t.renderBox(Finder::byType<AnimatedSize>())->size(), (Size{100, 100}));
    t.pumpView(page(200));
    t.pump();
    t.pump(Duration::fromMilliseconds(50));
    EXPECT_EQ(t.renderBox(Finder::byType<AnimatedSize>())->size(), (Size{150, 150}));
    t.pumpView(page(50)); // back from 150
    t.pump();
    t.pump(Duration::fromMilliseconds(50));
    // Half way from 150 to 50 is 100. A start from the earlier target of 200 would give 125 here.
    EXPECT_EQ(t.renderBox(Finder::byType<AnimatedSize>())->size(), (Size{100, 100}));
    t.pumpAndSettle();
    EXPECT_EQ(t.renderBox(Finder::byType<AnimatedSize>())->size(), (Size{50, 50}));
}

} // namespace animated_switcher_test
} // namespace tk
