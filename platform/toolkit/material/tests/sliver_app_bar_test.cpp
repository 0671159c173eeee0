// The collapsing app bar: scrolling, pinned, floating and snapping bars on the fake clock, the
// scrolled-under elevation of a pinned bar, and the flexible space's title scale, collapse modes
// and zooming stretch.

#include "toolkit/material/app_bar.h"
#include "toolkit/material/material.h"
#include "toolkit/material/sliver_app_bar.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/animated_switcher.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/paint_effect_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/sliver_list_views.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

namespace tk {
namespace sliver_app_bar_test {

using quorl::Duration;
using quorl::Value;

// Checks a collapsing app bar by scrolling one shared page and reading back the bar's rectangle,
// elevation and title scale. collapsingPage() puts the bar above a long list, scrollBy() moves it
// and settles, and the small readers look up views by type or by the keys given here. Scroll
// offsets add up within one ViewTester, so each table case makes its own to start again from zero.
// Readings count only after a pump, because layout and animations run there.
ViewPtr named(const char* name, ViewPtr child)
{
    return make<KeyedSubtree>({.key = std::make_shared<ValueKey>(Value(QString::fromLatin1(name))),
                               .child = std::move(child)});
}

// Has to build the same Value as named() does, from the same Latin-1 text, or the key lookup finds
// nothing.
Finder nameFinder(const char* name)
{
    return Finder::byKey(Value(QString::fromLatin1(name)));
}

struct BarFlags {
    bool pinned = false;
    bool floating = false;
    bool snap = false;
    CollapseMode collapseMode = CollapseMode::parallax;
};

// A 200-high bar over a long list in a 400 x 600 window.
ViewPtr collapsingPage(BarFlags flags)
{
    // The list is 100 x 50 = 5000 high against a 600-high window, so the longest scroll here, 600,
    // never runs into its end.
    return make<CustomScrollView>(
        {.slivers = {
             make<SliverAppBar>({.flexibleSpace = make<FlexibleSpaceBar>(
                                     {.title = named("title", make<Text>({.data = u"Title"_qs})),
                                      .background = named("background", SizedBox::expand()),
                                      .collapseMode = flags.collapseMode}),
                                 .expandedHeight = 200.0,
                                 .floating = flags.floating,
                                 .pinned = flags.pinned,
                                 .snap = flags.snap}),
             make<SliverList>(
                 {.delegate = SliverChildDelegate::builderOf(
                      [](BuildContext&, int) { return make<SizedBox>({.height = 50.0}); },
                      100)})}});
}

// The bar's box: top and height in the window.
Rect barRect(ViewTester& t)
{
    return t.globalRect(Finder::byType<AppBar>());
}

// Marks a step whose bar position isn't compared. The loop tests only the top, so the height given
// beside it is ignored too.
constexpr double kSkip = -1e9;

void scrollBy(ViewTester& t, double dy)
{
    // The point lies at y = 400, below the 200-high bar, so the list takes the scroll. A positive
    // dy moves the content up.
    t.scroll({200, 400}, {0, dy});
    t.pumpAndSettle();
}

TEST(SliverAppBarTest, ScrollingPinnedAndFloatingBars)
{
    struct Step {
        // Relative to the previous step, not to the start of the page.
        double scroll;
        double top;
        double height;
    };
    struct BarCase {
        const char* name;
        BarFlags flags;
        std::vector<Step> steps;
    };
    // The bar gives up 200 - 56 = 144 before only its toolbar is left. Scrolled 200 in all, the
    // plain bar has 56 more to go and its top is at -56. The pinned one ends at 100 + 400 - 480 =
    // 20, so 180 high. The floating one shows 30 of its 56-high toolbar after 30 back, hence a top
    // of 30 - 56 = -26.
    const BarCase cases[] = {
        // Shrinks to its toolbar, then slides out.
        {"scrolling", {}, {{100, 0, 100}, {100, -56, 56}}},
        {"pinned", {.pinned = true}, {{100, 0, 100}, {400, 0, 56}, {-480, 0, 180}}},
        // Gone after a long scroll, its toolbar slides back in at once when scrolling back.
        {"floating", {.floating = true}, {{600, kSkip, kSkip}, {-30, -26, 56}, {-100, 0, 130}}},
    };
    for (const BarCase& c : cases) {
        ViewTester t({.size = {400, 600}});
        t.pumpView(collapsingPage(c.flags));
        EXPECT_EQ(barRect(t).height(), 200) << c.name;
        for (const Step& step : c.steps) {
            scrollBy(t, step.scroll);
            const Rect bar = barRect(t);
            if (step.top == kSkip)
                continue;
            EXPECT_EQ(bar.top, step.top) << c.name << " after " << step.scroll;
            EXPECT_EQ(bar.height(), step.height) << c.name << " after " << step.scroll;
        }
    }
}

double elevationOfBar(ViewTester& t)
{
    // Takes the first Material below the bar as its surface. front() needs at least one match, so
    // the page must be pumped first.
    Element* surface =
        t.findAll(Finder::descendant(Finder::byType<AppBar>(), Finder::byType<Material>())).front();
    return static_cast<const Material&>(surface->view()).props().elevation;
}

TEST(SliverAppBarTest, PinnedBarRisesOnlyOnceContentScrollsUnderIt)
{
    ViewTester t({.size = {400, 600}});
    t.pumpView(collapsingPage({.pinned = true}));
    // 100 is less than the 144 the bar can shrink by, so no content is under it yet. The next 100
    // makes 200, which puts 56 of content beneath the toolbar.
    scrollBy(t, 100);
    EXPECT_EQ(elevationOfBar(t), 0) << "still collapsing";
    scrollBy(t, 100);
    EXPECT_EQ(elevationOfBar(t), 3) << "collapsed, content under it";
}

TEST(SliverAppBarTest, SnappingBarFinishesShowingOnTheFakeClock)
{
    ViewTester t({.size = {400, 600}});
    t.pumpView(collapsingPage({.floating = true, .snap = true}));
    scrollBy(t, 600);
    EXPECT_LE(barRect(t).bottom, 0);

    // A little back: more than half of it is still hidden, so it hides again.
    t.scroll({200, 400}, {0, -60});
    // Pumps without a duration, since settling here would run the snap to its end before the 60
    // could be read.
    t.pump();
    t.pump();
    EXPECT_EQ(barRect(t).bottom, 60) << "60 of it in view when the scroll stops";
    t.pumpAndSettle();
    EXPECT_LE(barRect(t).bottom, 0);

    // Further back: more than half shows, so it finishes showing over 200 ms.
    t.scroll({200, 400}, {0, -120});
    t.pump();
    t.pump();
    EXPECT_EQ(barRect(t).bottom, 120);
    // Half of the 200 ms. The checks ask only for a value strictly between start and end, so they
    // don't depend on the animation's curve.
    t.pump(Duration::fromMilliseconds(100));
    const double midway = barRect(t).bottom;
    EXPECT_GT(midway, 120);
    EXPECT_LT(midway, 200);
    // 100 + 150 ms is past the 200 ms the snap takes.
    t.pump(Duration::fromMilliseconds(150));
    t.pumpAndSettle();
    EXPECT_EQ(barRect(t).bottom, 200);
}

double titleScale(ViewTester& t)
{
    Element* transform = t.findAll(Finder::descendant(Finder::byType<FlexibleSpaceBar>(),
                                                      Finder::byType<Transform>()))
                             .front();
    // Entry (0, 0) is the horizontal scale of the first Transform in the flexible space.
    return static_cast<const Transform&>(transform->view()).props().transform.entry(0, 0);
}

TEST(SliverAppBarTest, FlexibleSpaceTitleScalesAndBackgroundFollowsTheCollapseMode)
{
    struct ModeCase {
        CollapseMode mode;
        // Parallax moves the background by a quarter of the scroll, 72 / 4 = 18, pin by all of it,
        // and none leaves it in place. The title is then half way from 1.5 to 1.0, at 1.25.
        double backgroundTop; // half collapsed: 72 of the 144 scrolled
    };
    const ModeCase cases[] = {
        {CollapseMode::parallax, -18},
        {CollapseMode::pin, -72},
        {CollapseMode::none, 0},
    };
    for (const ModeCase& c : cases) {
        ViewTester t({.size = {400, 600}});
        t.pumpView(collapsingPage({.pinned = true, .collapseMode = c.mode}));
        EXPECT_EQ(titleScale(t), 1.5);
        EXPECT_EQ(t.globalRect(nameFinder("background")).height(), 200);
        scrollBy(t, 72);
        EXPECT_EQ(titleScale(t), 1.25);
        EXPECT_EQ(t.globalRect(nameFinder("background")).top, c.backgroundTop) << int(c.mode);
        scrollBy(t, 500);
        EXPECT_EQ(titleScale(t), 1.0);
    }
}

TEST(SliverAppBarTest, FlexibleSpaceZoomsItsBackgroundWhenStretched)
{
    // The extents are handed in directly instead of coming from a scroll. At 300, past the maximum
    // of 200, the background grows to 300 while the title stays at its expanded 1.5.
    ViewTester t({.size = {400, 600}});
    t.pumpView(
        make<Align>({.alignment = Alignment::topCenter(),
                     .child = make<SizedBox>(
                         {.height = 300.0,
                          .child = make<FlexibleSpaceBarSettings>(
                              {.minExtent = 56,
                               .maxExtent = 200,
                               .currentExtent = 300,
                               .child = make<FlexibleSpaceBar>(
                                   {.title = make<Text>({.data = u"T"_qs}),
                                    .background = named("background", SizedBox::expand())})})})}));
    EXPECT_EQ(t.globalRect(nameFinder("background")).height(), 300);
    EXPECT_EQ(titleScale(t), 1.5);
}

} // namespace sliver_app_bar_test
} // namespace tk
