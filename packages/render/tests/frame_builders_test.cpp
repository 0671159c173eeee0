// The page frame through the page pipeline: the scaffold's body and app bar slots, the
// preferred height of an app bar that states none, floating button locations, the bottom bar's
// notch, the app bar's actions and a drawer opened from the app bar's menu button.

#include "frame_test_support.h"

#include "render/builders/frame/frame_builders.h"

#include "toolkit/material/app_bar.h"
#include "toolkit/material/bottom_app_bar.h"
#include "toolkit/material/drawer.h"
#include "toolkit/material/scaffold.h"

namespace quorl::testing {
namespace {

class FrameBuildersTest : public FramePageTest {};

// The three documents separate the two rules. In the first, the Column marked id:body wins
// although an unmarked Text stands before it, and that Text is not shown at all. In the second
// nothing is marked, so the first child is taken and the second dropped. In the third, id:null
// counts as having no id, and the app bar's child is passed over when the body is sought.
TEST_F(FrameBuildersTest, TheBodyIsTheBodySlotElseTheFirstChildWithoutAnId)
{
    const struct {
        const char* markup;
        const char* shown;
        const char* hidden;
    } cases[] = {
        {"Scaffold\n  Text 'intro' key:'first'\n  Column id:body key:'second'", "second", "first"},
        {"Scaffold\n  Text 'one' key:'first'\n  Text 'two' key:'second'", "first", "second"},
        {"Scaffold\n  Text 'bar' id:appBar\n  Text 'one' id:null key:'first'\n"
         "  Text 'two' key:'second'",
         "first", "second"},
    };
    for (const auto& c : cases) {
        showPage(QString::fromUtf8(c.markup));
        EXPECT_TRUE(shows(QString::fromUtf8(c.shown))) << c.markup;
        EXPECT_FALSE(shows(QString::fromUtf8(c.hidden))) << c.markup;
    }
}

// A Container states no preferred height, so the scaffold has to supply one: 56 by default, or the
// value of appBarHeight. An AppBar states its own through toolbarHeight, and then 64 wins over the
// scaffold's 80.
TEST_F(FrameBuildersTest, AnAppBarSlotWithoutAPreferredSizeGetsTheAppBarHeight)
{
    const struct {
        const char* markup;
        double height;
    } cases[] = {
        {"Scaffold\n  Container id:appBar key:'bar' color:'#ff0000'\n  Text 'body'", 56},
        {"Scaffold appBarHeight:80\n  Container id:appBar key:'bar' color:'#ff0000'\n"
         "  Text 'body'",
         80},
        // An app bar keeps its own height, also when its parameters are reactive (wrapped).
        {"Scaffold appBarHeight:80\n  AppBar id:appBar key:'bar' toolbarHeight:64\n"
         "  Text 'body'",
         64},
        {"@tint:'#112233'\nScaffold appBarHeight:80\n"
         "  AppBar id:appBar key:'bar' toolbarHeight:64 backgroundColor:$tint\n  Text 'body'",
         64},
    };
    for (const auto& c : cases) {
        showPage(QString::fromUtf8(c.markup));
        EXPECT_EQ(rectOf(u"bar"_qs).height(), c.height) << c.markup;
        // The bar is stretched to the page width, which is the 400 of showPage's default size.
        EXPECT_EQ(rectOf(u"bar"_qs).width(), 400) << c.markup;
    }
}

// The words are checked twice: straight through parseLocation, then once on a laid out page. An
// unknown word and an empty one both fall back to endFloat.
TEST_F(FrameBuildersTest, FloatingButtonLocationWordsMapToTheirLocations)
{
    using L = tk::FloatingActionButtonLocation;
    const struct {
        const char16_t* word;
        L location;
    } cases[] = {
        {u"centerFloat", L::centerFloat},
        {u"centerDocked", L::centerDocked},
        {u"endFloat", L::endFloat},
        {u"endDocked", L::endDocked},
        {u"startFloat", L::startFloat},
        {u"startDocked", L::startDocked},
        {u"miniStartFloat", L::miniStartFloat},
        {u"miniEndFloat", L::miniEndFloat},
        {u"miniCenterFloat", L::miniCenterFloat},
        {u"middle", L::endFloat},
        {u"", L::endFloat},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuorlScaffoldBuilder::parseLocation(c.word), c.location)
            << QString::fromUtf16(c.word).toStdString();

    showPage(u"Scaffold floatingActionButtonLocation:'middle'\n"
             "  Text 'body'\n"
             "  SizedBox id:floatingActionButton key:'fab' width:56 height:56"_qs);
    // The button is 56 wide and ends 16 before the page edges, so on the 400 by 600 page it spans
    // 328 to 384 across and 528 to 584 down. A docked or centred fallback would miss these
    // numbers.
    const tk::Rect fab = rectOf(u"fab"_qs);
    EXPECT_EQ(fab.right, 400 - 16) << "floats at the end";
    EXPECT_EQ(fab.bottom, 600 - 16);
}

// Only the presence of notchShape counts: 'square' gives the same circular notch as 'circular'.
// The margin is 4 when the markup names none.
TEST_F(FrameBuildersTest, AnyNotchShapeGivesTheCircularNotch)
{
    showPage(u"Column\n"
             "  BottomAppBar notchShape:'square'\n    Text 'a'\n"
             "  BottomAppBar notchShape:'circular' notchMargin:6\n    Text 'b'\n"
             "  BottomAppBar\n    Text 'c'"_qs);
    const auto bars = viewsOf<tk::BottomAppBar>();
    // The checks below index the list, so a wrong count has to end the test here.
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_TRUE(
        std::dynamic_pointer_cast<const tk::CircularNotchedRectangle>(bars[0]->props().shape));
    EXPECT_EQ(bars[0]->props().notchMargin, 4);
    EXPECT_TRUE(
        std::dynamic_pointer_cast<const tk::CircularNotchedRectangle>(bars[1]->props().shape));
    EXPECT_EQ(bars[1]->props().notchMargin, 6);
    // Without notchShape the bar has no shape to cut along, and its content is left unclipped.
    EXPECT_FALSE(bars[2]->props().shape);
    EXPECT_EQ(bars[2]->props().clipBehavior, tk::Clip::none);
}

TEST_F(FrameBuildersTest, AppBarActionsKeepDocumentOrderAndLeaveOutChildrenWithoutAView)
{
    showPage(u"Scaffold\n"
             "  AppBar id:appBar\n"
             "    Text 'Inbox' id:title key:'title'\n"
             "    Text 'A' id:action key:'a'\n"
             "    CupertinoListTile id:action\n"
             "    Text 'B' id:action key:'b'\n"
             "    Text 'C' id:action key:'c'\n"
             "  Text 'body'"_qs);
    const auto bars = viewsOf<tk::AppBar>();
    ASSERT_EQ(bars.size(), 1u);
    // Four children carry id:action, but the CupertinoListTile gives no view here, so three
    // remain. The title has its own slot and is not counted.
    EXPECT_EQ(bars[0]->props().actions.size(), 3u);
    // The left edges show that A, B and C keep their order on screen as well as in the list, and
    // that the gap left by the dropped child does not disturb it.
    EXPECT_LT(rectOf(u"a"_qs).left, rectOf(u"b"_qs).left);
    EXPECT_LT(rectOf(u"b"_qs).left, rectOf(u"c"_qs).left);
    EXPECT_LT(rectOf(u"title"_qs).right, rectOf(u"a"_qs).left);
}

TEST_F(FrameBuildersTest, TheAppBarMenuButtonOpensTheDrawerAndTheScrimClosesIt)
{
    showPage(u"Scaffold\n"
             "  AppBar id:appBar\n    Text 'Mail' id:title\n"
             "  Drawer id:drawer width:280 key:'drawer'\n    Text 'Folders' key:'folders'\n"
             "  Text 'body'"_qs);
    EXPECT_FALSE(shows(u"folders"_qs)) << "closed drawers are not built";
    // The markup gives no leading button; the bar puts the menu button there because the scaffold
    // has a drawer. The tap lands 28 from the top, halfway down the default bar height of 56.
    tester.tapAt({28, 28});
    tester.pumpAndSettle();
    ASSERT_TRUE(shows(u"folders"_qs));
    // The rectangle is final only once pumpAndSettle has run the opening slide to its end. The
    // drawer covers the left 280 of the page at full height.
    EXPECT_EQ(rectOf(u"drawer"_qs), (tk::Rect{0, 0, 280, 600}));

    // At x 360 the tap is right of the drawer's edge at 280, so it hits the scrim and not the
    // drawer.
    tester.tapAt({360, 300});
    tester.pumpAndSettle();
    EXPECT_FALSE(shows(u"folders"_qs));
}

} // namespace
} // namespace quorl::testing
