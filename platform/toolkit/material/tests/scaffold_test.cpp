// The page frame: where the slots and the nine floating-button locations go, drawers opened by an
// edge drag and closed by the scrim, the app bar's implied leading button, title placement and
// scrolled-under elevation, and the bottom app bar's notch.

#include "toolkit/material/app_bar.h"
#include "toolkit/material/bottom_app_bar.h"
#include "toolkit/material/buttons.h"
#include "toolkit/material/drawer.h"
#include "toolkit/material/material.h"
#include "toolkit/material/scaffold.h"
#include "toolkit/painting/outlined_borders.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/animated_switcher.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/media_query.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

namespace tk {
namespace scaffold_test {

using quorl::Duration;
using quorl::Value;

// Gives left, top and size as one string, such as "16,448 56x56", so a failure shows the whole
// rectangle. Whole numbers print without decimals, so the expected texts need none.
QString rectText(const Rect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.left).arg(r.top).arg(r.width()).arg(r.height());
}

// Names a view for byName. The key sits on a subtree wrapper, so views that are given without a
// key of their own can be named as well.
ViewPtr keyed(const char* name, ViewPtr child)
{
    return make<KeyedSubtree>({.key = std::make_shared<ValueKey>(Value(QString::fromLatin1(name))),
                               .child = std::move(child)});
}

// Must build its Value in the same way as keyed, or the keys would not compare equal.
Finder byName(const char* name)
{
    return Finder::byKey(Value(QString::fromLatin1(name)));
}

// Only the height is fixed. The width comes from the slot the box is put in, so as a bottom bar it
// spans the page.
ViewPtr box(double height, Color color = Color(0xFF2196F3))
{
    return make<SizedBox>({.height = height, .child = make<ColoredBox>({.color = color})});
}

// A location, the size of the button and the expected rectangle in the form of rectText.
struct FabCase {
    FloatingActionButtonLocation location;
    // Given separately, because the mini locations only place the button; the button itself has to
    // be made mini too.
    bool mini;
    const char* rect;
};

// A 400 x 600 page whose bottom bar is 80 high: the body ends at 520. A mini button (40, in a
// 48-pixel tap target) keeps its centre 44 from the edges, where a regular one's lies.
TEST(ScaffoldTest, FloatingButtonLocationsAsLayout)
{
    using L = FloatingActionButtonLocation;
    // With the body ending at 520, endFloat gives 400 - 16 - 56 = 328 and 520 - 16 - 56 = 448.
    // Centred is (400 - 56) / 2 = 172. Docked puts the centre on the bar's edge, 520 - 28 = 492. A
    // mini button's 48-pixel target is centred 44 from the edges: 44 - 24 = 20 at the start, 400 -
    // 44 - 24 = 332 at the end and 520 - 44 - 24 = 452 down.
    const FabCase cases[] = {
        {L::startFloat, false, "16,448 56x56"},      {L::centerFloat, false, "172,448 56x56"},
        {L::endFloat, false, "328,448 56x56"},       {L::miniStartFloat, true, "20,452 48x48"},
        {L::miniCenterFloat, true, "176,452 48x48"}, {L::miniEndFloat, true, "332,452 48x48"},
        {L::startDocked, false, "16,492 56x56"},     {L::centerDocked, false, "172,492 56x56"},
        {L::endDocked, false, "328,492 56x56"},
    };
    // Collected and compared once as text, so a failure shows all nine locations together and not
    // just the first wrong one.
    QStringList actual, expected;
    for (const FabCase& c : cases) {
        // Each location gets a new page and is measured after its first frame.
        ViewTester t({.size = {400, 600}});
        t.pumpView(make<Scaffold>(
            {.body = box(100),
             .floatingActionButton =
                 keyed("fab", make<FloatingActionButton>({.onPressed = [] {}, .mini = c.mini})),
             .floatingActionButtonLocation = c.location,
             .bottomNavigationBar = box(80)}));
        actual << rectText(t.globalRect(byName("fab")));
        expected << QString::fromLatin1(c.rect);
    }
    EXPECT_EQ(actual.join(u'\n'), expected.join(u'\n'));
}

// From right to left, the start is the right edge: 400 - 16 - 56 = 328. There is no bottom bar
// here, so the button's top is 600 - 16 - 56 = 528.
TEST(ScaffoldTest, RightToLeftMirrorsStartAndEnd)
{
    ViewTester t({.size = {400, 600}});
    t.pumpView(make<Directionality>(
        {.textDirection = TextDirection::rtl,
         .child = make<Scaffold>(
             {.floatingActionButton =
                  keyed("fab", make<FloatingActionButton>({.onPressed = [] {}})),
              .floatingActionButtonLocation = FloatingActionButtonLocation::startFloat})}));
    EXPECT_EQ(rectText(t.globalRect(byName("fab"))), u"328,528 56x56");
}

// The two extend flags and the rectangle the body must then fill.
struct BodyCase {
    const char* name;
    bool extendBody;
    bool extendBehindAppBar;
    const char* body;
};

TEST(ScaffoldTest, BodyLiesBetweenTheBarsUnlessExtended)
{
    // The app bar takes 56 and the bottom bar 80 of the 600. Between them are 600 - 56 - 80 = 464;
    // without the bottom bar's share 544, without the app bar's 520, and without both the full
    // height.
    const BodyCase cases[] = {
        {"between", false, false, "0,56 400x464"},
        {"under the bottom bar", true, false, "0,56 400x544"},
        {"behind the app bar", false, true, "0,0 400x520"},
        {"both", true, true, "0,0 400x600"},
    };
    for (const BodyCase& c : cases) {
        ViewTester t({.size = {400, 600}});
        // SizedBox::expand takes all the space it is offered, so its rectangle is exactly the area
        // the scaffold gives to the body.
        t.pumpView(make<Scaffold>({.appBar = make<AppBar>({.title = make<Text>({.data = u"T"_qs})}),
                                   .body = keyed("body", SizedBox::expand()),
                                   .bottomNavigationBar = box(80),
                                   .extendBody = c.extendBody,
                                   .extendBodyBehindAppBar = c.extendBehindAppBar}));
        EXPECT_EQ(rectText(t.globalRect(byName("body"))), QString::fromLatin1(c.body)) << c.name;
    }
}

TEST(ScaffoldTest, AppBarSlotTakesPreferredHeightOrToolbarHeight)
{
    ViewTester t({.size = {400, 600}});
    t.pumpView(
        make<Scaffold>({.appBar = keyed("bar", make<ColoredBox>({.color = Color(0xFF00FF00)})),
                        .body = keyed("body", SizedBox::expand())}));
    // A plain coloured box states no preferred height, so the slot falls back to the toolbar
    // height of 56.
    EXPECT_EQ(rectText(t.globalRect(byName("bar"))), u"0,0 400x56");
    // Here the key is on the PreferredSize itself, which keeps it the slot's direct view with no
    // KeyedSubtree around it. Only its height counts: the infinite width becomes the 400 of the
    // page, and the body starts at 100.
    t.pumpView(make<Scaffold>(
        {.appBar = make<PreferredSize>({.key = std::make_shared<ValueKey>(Value(u"bar"_qs)),
                                        .preferredSize = {kInfinity, 100},
                                        .child = SizedBox::expand()}),
         .body = keyed("body", SizedBox::expand())}));
    EXPECT_EQ(rectText(t.globalRect(byName("bar"))), u"0,0 400x100");
    EXPECT_EQ(rectText(t.globalRect(byName("body"))), u"0,100 400x500");
}

TEST(ScaffoldTest, BottomSheetSitsAboveTheBottomBarAndLiftsTheFloatingButton)
{
    ViewTester t({.size = {400, 600}});
    t.pumpView(make<Scaffold>(
        {.body = SizedBox::expand(),
         .floatingActionButton = keyed("fab", make<FloatingActionButton>({.onPressed = [] {}})),
         .bottomNavigationBar = box(80),
         .bottomSheet = keyed("sheet", make<SizedBox>({.width = kInfinity, .height = 200.0}))}));
    // The bottom bar starts at 520, and the sheet of 200 ends there: 520 - 200 = 320. Half of the
    // 56-high button lies above that edge, so its top is 320 - 28 = 292.
    EXPECT_EQ(rectText(t.globalRect(byName("sheet"))), u"0,320 400x200");
    // Astride the sheet's top edge.
    EXPECT_EQ(rectText(t.globalRect(byName("fab"))), u"328,292 56x56");
}

// A page with a drawer that adds each reported change to the caller's vector. The callback keeps
// the raw pointer, so the vector must live for as long as the page is pumped.
ViewPtr drawerPage(std::vector<bool>* changes, double width = 400)
{
    (void)width;
    return make<Scaffold>({.appBar = make<AppBar>({.title = make<Text>({.data = u"Page"_qs})}),
                           .body = keyed("body", SizedBox::expand()),
                           .drawer = make<Drawer>({.child = keyed("drawer", SizedBox::expand())}),
                           .onDrawerChanged = [changes](bool open) { changes->push_back(open); }});
}

// Finds the state by the type of its view, so it is meant for pages with a single scaffold.
ScaffoldState* scaffoldIn(ViewTester& t)
{
    return t.state<ScaffoldState>(Finder::byType<Scaffold>());
}

TEST(ScaffoldTest, DrawerOpensByEdgeDragAndClosesOnScrimTap)
{
    // The window is wider than the 360 of the drawer, which leaves scrim at its side to tap.
    ViewTester t({.size = {800, 600}});
    std::vector<bool> changes;
    t.pumpView(drawerPage(&changes));
    EXPECT_TRUE(t.findAll(byName("drawer")).empty()) << "closed drawers are not built";

    // A drag that starts away from the edge does nothing.
    t.dragFrom({200, 300}, {300, 0});
    t.pumpAndSettle();
    EXPECT_FALSE(scaffoldIn(t)->isDrawerOpen());

    // Starts 5 pixels from the edge and pulls the drawer out by 250 of its 360, more than half, so
    // it opens fully after the release.
    t.dragFrom({5, 300}, {250, 0});
    t.pumpAndSettle();
    EXPECT_TRUE(scaffoldIn(t)->isDrawerOpen());
    EXPECT_EQ(rectText(t.globalRect(byName("drawer"))), u"0,0 360x600");
    // One report for the whole gesture, not one for each move.
    EXPECT_EQ(changes, std::vector<bool>{true});

    // A tap inside the drawer keeps it; a tap on the scrim closes it.
    t.tapAt({100, 300});
    t.pumpAndSettle();
    EXPECT_TRUE(scaffoldIn(t)->isDrawerOpen());
    // 600 is to the right of the drawer's edge at 360, so the tap lands on the scrim.
    t.tapAt({600, 300});
    t.pumpAndSettle();
    EXPECT_FALSE(scaffoldIn(t)->isDrawerOpen());
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    // Once closed, the drawer's content is taken out of the tree again, as before the first
    // opening.
    EXPECT_TRUE(t.findAll(byName("drawer")).empty());
}

TEST(ScaffoldTest, ShortDragSettlesBackAndDragBackCloses)
{
    ViewTester t({.size = {800, 600}});
    std::vector<bool> changes;
    t.pumpView(drawerPage(&changes));
    // Less than half out, released slowly: it goes back.
    t.dragFrom({5, 300}, {100, 0}, 40);
    // The drag of 100 brings out less than half of 360, which is 180.
    t.pumpAndSettle();
    EXPECT_FALSE(scaffoldIn(t)->isDrawerOpen());
    // The drawer was partly visible, but it never counted as opened, so neither an opening nor a
    // closing may be reported.
    EXPECT_TRUE(changes.empty());

    scaffoldIn(t)->openDrawer();
    t.pumpAndSettle();
    EXPECT_TRUE(scaffoldIn(t)->isDrawerOpen());
    // Starts on the open drawer and pushes it 300 of its 360 back, past the half.
    t.dragFrom({300, 300}, {-300, 0});
    t.pumpAndSettle();
    EXPECT_FALSE(scaffoldIn(t)->isDrawerOpen());

    // Escape closes an open drawer.
    scaffoldIn(t)->openDrawer();
    t.pumpAndSettle();
    // The result tells that something handled the key.
    EXPECT_TRUE(t.sendKey(LogicalKeyboardKey::escape));
    t.pumpAndSettle();
    EXPECT_FALSE(scaffoldIn(t)->isDrawerOpen());
}

// The drawer asks for 500 in a window of 300 and is cut to the window, so its rectangle starts at
// 0. The drag starts 5 pixels from the right edge and goes left, the opposite direction to the
// other drawer.
TEST(ScaffoldTest, EndDrawerOpensFromTheEndEdgeAndDrawersAreCappedToTheWindow)
{
    ViewTester t({.size = {300, 600}});
    t.pumpView(make<Scaffold>(
        {.body = SizedBox::expand(),
         .endDrawer = make<Drawer>({.width = 500.0, .child = keyed("end", SizedBox::expand())})}));
    t.dragFrom({295, 300}, {-250, 0});
    t.pumpAndSettle();
    EXPECT_TRUE(scaffoldIn(t)->isEndDrawerOpen());
    EXPECT_EQ(rectText(t.globalRect(byName("end"))), u"0,0 300x600");
}

TEST(ScaffoldTest, MenuButtonOpensTheDrawer)
{
    ViewTester t({.size = {800, 600}});
    std::vector<bool> changes;
    t.pumpView(drawerPage(&changes));
    // The page sets no leading view. The only IconButton is the one the app bar adds for the
    // drawer, so searching by type is enough.
    const Rect menu = t.globalRect(Finder::byType<IconButton>());
    // (56 - 48) / 2 = 4 on both axes.
    EXPECT_EQ(rectText(menu), u"4,4 48x48") << "centred in the 56-wide leading slot";
    t.tap(Finder::byType<IconButton>());
    t.pumpAndSettle();
    EXPECT_TRUE(scaffoldIn(t)->isDrawerOpen());
}

TEST(ScaffoldTest, AppBarShowsBackButtonWhenTheNavigatorCanPop)
{
    ViewTester t({.size = {800, 600}});
    // Makes a new route for each call. The builder keeps the bare pointer to the title and may run
    // later, which is fine for the string literals passed here.
    const auto page = [](const char* title) {
        return std::make_shared<PageRoute>(
            PageRoute::Options{.builder = [title](BuildContext&, const AnimationPtr&) -> ViewPtr {
                return make<Scaffold>(
                    {.appBar =
                         make<AppBar>({.title = make<Text>({.data = QString::fromLatin1(title)})}),
                     .body = SizedBox::expand()});
            }});
    };
    t.pumpView(make<Navigator>({.initialRoutes = {page("first")}}));
    // With a single route there is nothing to go back to, so no button is added.
    EXPECT_TRUE(t.findAll(Finder::byType<IconButton>()).empty());
    // The navigator stays in the tree through the push and the pop, so this pointer can be used to
    // the end of the test.
    auto* navigator = t.state<NavigatorState>(Finder::byType<Navigator>());
    (void)navigator->push(page("second"));
    t.pumpAndSettle();
    // Only the second page can go back.
    ASSERT_EQ(t.findAll(Finder::byType<IconButton>()).size(), 1u);
    t.tap(Finder::byType<IconButton>());
    t.pumpAndSettle();
    // The tap on the implied button has removed the second route.
    EXPECT_EQ(navigator->routes().size(), 1u);
}

// Reads the elevation given to the first Material inside the app bar, not the shadow that is
// painted. Needs at least one such Material, as front() is called without a check.
double appBarElevation(ViewTester& t)
{
    Element* surface =
        t.findAll(Finder::descendant(Finder::byType<AppBar>(), Finder::byType<Material>())).front();
    return static_cast<const Material&>(surface->view()).props().elevation;
}

TEST(ScaffoldTest, AppBarRisesWhileContentIsScrolledUnderIt)
{
    ViewTester t({.size = {400, 600}});
    t.pumpView(make<Scaffold>(
        {.appBar = make<AppBar>({.title = make<Text>({.data = u"Title"_qs})}),
         .body = make<ListView>({.delegate = SliverChildDelegate::builderOf(
                                     [](BuildContext&, int) { return box(50); }, 40)})}));
    // At the start of the list nothing is under the bar. The 40 rows of 50 are 2000 high, so there
    // is room to scroll.
    EXPECT_EQ(appBarElevation(t), 0);
    t.scroll({200, 300}, {0, 120});
    t.pumpAndSettle();
    EXPECT_EQ(appBarElevation(t), 3);
    // Scrolls back by far more than the 120 before. The list stops at its start, so the bar must
    // be flat again.
    t.scroll({200, 300}, {0, -500});
    t.pumpAndSettle();
    EXPECT_EQ(appBarElevation(t), 0);
}

TEST(ScaffoldTest, TitleStartsAfterTheLeadingViewUnlessCentred)
{
    // What the app bar is given and the expected left edge of a title 40 wide.
    struct TitleCase {
        const char* name;
        bool leading;
        // Left unset, the app bar decides; the first two cases rely on that and expect the title
        // at the start.
        std::optional<bool> center;
        double left;
    };
    // The title keeps 16 from what is before it: 16 from the page edge, or 56 + 16 = 72 after the
    // leading slot. Centred in 400 it starts at 200 less half its width, even with a leading view.
    const TitleCase cases[] = {
        {"no leading", false, std::nullopt, 16},
        {"leading", true, std::nullopt, 72},
        {"centred", true, true, 200 - 20},
    };
    for (const TitleCase& c : cases) {
        ViewTester t({.size = {400, 600}});
        t.pumpView(make<Scaffold>(
            {.appBar = make<AppBar>(
                 {.leading = c.leading ? box(10) : nullptr,
                  .title = keyed("title", make<SizedBox>({.width = 40.0, .height = 20.0})),
                  .centerTitle = c.center}),
             .body = SizedBox::expand()}));
        const Rect title = t.globalRect(byName("title"));
        EXPECT_EQ(title.left, c.left) << c.name;
        // (56 - 20) / 2 = 18.
        EXPECT_EQ(title.top, 18) << c.name << ": centred in the 56-high toolbar";
    }
}

TEST(ScaffoldTest, CircularNotchGeometry)
{
    const CircularNotchedRectangle shape;
    const Rect host{0, 0, 400, 80};
    // Tells whether a point belongs to the bar's outline. False for a point within the host means
    // that the notch has cut it out.
    const auto inside = [&](std::optional<Rect> guest, double x, double y) {
        return shape.outerPath(host, guest).contains(QPointF(x, y));
    };
    // A circle of radius 32 centred on the top edge.
    const Rect docked{168, -32, 232, 32};
    EXPECT_FALSE(inside(docked, 200, 10)) << "inside the notch";
    // The distance from the centre (200, 0) is about 30.1, still less than the radius of 32. The
    // point at 200 + 34 further down is about 34.1 away and must belong to the bar.
    EXPECT_FALSE(inside(docked, 200 + 30, 2));
    EXPECT_TRUE(inside(docked, 200, 40)) << "below the notch";
    EXPECT_TRUE(inside(docked, 100, 10)) << "beside the notch";
    EXPECT_TRUE(inside(docked, 200 + 34, 2));
    // A guest clear of the edge leaves the plain rectangle.
    EXPECT_TRUE(inside(Rect{168, -100, 232, -36}, 200, 2));
    // With no guest at all the outline is the plain rectangle as well.
    EXPECT_TRUE(inside(std::nullopt, 200, 2));
    // A guest mostly above the edge cuts a shallow notch.
    const Rect high{168, -56, 232, 8};
    // This guest's centre is at -24 and its lowest point at 8, so at x = 200 the depth 6 is cut
    // out and 10 is not.
    EXPECT_FALSE(inside(high, 200, 6));
    EXPECT_TRUE(inside(high, 200, 10));
}

// The notch follows the docked button: a point 30 below the button's centre, past the button
// but inside the notch (radius 28 + 4), shows the page, not the bar.
TEST(ScaffoldTest, BottomAppBarCutsItsNotchAroundTheDockedButton)
{
    // Two plainly different colours, so a single pixel tells whether page or bar is showing.
    const Color page(0xFFFFFFFF);
    const Color bar(0xFF000080);
    // The same page with a valid margin and with a negative one, which is expected to act as 0 and
    // to be reported.
    for (double margin : {4.0, -3.0}) {
        ViewTester t({.size = {400, 600}});
        // Both elevations are 0, so that no shadow changes the pixels compared below.
        t.pumpView(make<Scaffold>(
            {.body = SizedBox::expand(),
             .floatingActionButton =
                 make<FloatingActionButton>({.onPressed = [] {}, .elevation = 0.0}),
             .floatingActionButtonLocation = FloatingActionButtonLocation::centerDocked,
             .bottomNavigationBar =
                 make<BottomAppBar>({.color = bar,
                                     .elevation = 0.0,
                                     .shape = std::make_shared<CircularNotchedRectangle>(),
                                     .notchMargin = margin}),
             .backgroundColor = page}));
        const QImage image = t.captureImage();
        // The bar's top edge is at 520 and the button ends at 548. A margin of 4 takes the notch
        // down to 552, so 550 shows the page. With a margin of 0 the notch ends with the button,
        // and 550 is bar.
        const QColor underButton = image.pixelColor(200, 520 + 30);
        if (margin > 0) {
            EXPECT_EQ(underButton.rgba(), page.value());
        } else {
            EXPECT_EQ(underButton.rgba(), bar.value()) << "a negative margin counts as 0";
            EXPECT_EQ(t.takeIssues().size(), 1u);
        }
        // A point far from the notch, to show that the bar was painted at all: a page without it
        // would pass the first check.
        EXPECT_EQ(image.pixelColor(60, 560).rgba(), bar.value());
    }
}

// The bottom view inset plays the keyboard. With 200 of it, the body gets 600 - 200 = 400, or the
// full 600 when the scaffold is told not to avoid it.
TEST(ScaffoldTest, BodyEndsAboveTheKeyboardUnlessTold)
{
    for (bool avoid : {true, false}) {
        ViewTester t({.size = {400, 600}});
        MediaQueryData media{.size = {400, 600}};
        media.viewInsets.bottom = 200;
        t.pumpView(
            make<MediaQuery>({.data = media,
                              .child = make<Scaffold>({.body = keyed("body", SizedBox::expand()),
                                                       .resizeToAvoidBottomInset = avoid})}));
        EXPECT_EQ(t.globalRect(byName("body")).height(), avoid ? 400 : 600) << avoid;
    }
}

TEST(ScaffoldTest, AppBarToolbarHeightOpacityAndShape)
{
    ViewTester t({.size = {400, 600}});
    t.pumpView(
        make<Scaffold>({.appBar = make<AppBar>({.title = make<Text>({.data = u"T"_qs}),
                                                .shape = std::make_shared<RoundedRectangleBorder>(
                                                    BorderSide::none(), BorderRadius::circular(12)),
                                                .toolbarOpacity = 0.5,
                                                .toolbarHeight = 80.0}),
                        .body = keyed("body", SizedBox::expand())}));
    EXPECT_EQ(t.globalRect(Finder::byType<AppBar>()).height(), 80);
    // The body must follow the custom toolbar height and not the default of 56.
    EXPECT_EQ(t.globalRect(byName("body")).top, 80);
    const auto opacities =
        t.findAll(Finder::descendant(Finder::byType<AppBar>(), Finder::byType<Opacity>()));
    // Ends the test here if there isn't exactly one, since front() is read next.
    ASSERT_EQ(opacities.size(), 1u);
    EXPECT_EQ(static_cast<const Opacity&>(opacities.front()->view()).props().opacity, 0.5);
    Element* surface =
        t.findAll(Finder::descendant(Finder::byType<AppBar>(), Finder::byType<Material>())).front();
    // Checks only that some shape reaches the Material, not which one.
    EXPECT_TRUE(static_cast<const Material&>(surface->view()).props().shape);
}

} // namespace scaffold_test
} // namespace tk
