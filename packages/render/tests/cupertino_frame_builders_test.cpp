// The Cupertino page frame and grouped lists through the page pipeline: which views may be the
// page's navigation bar, the page's content slot, the rows of a section and tiles without a
// title.

#include "frame_test_support.h"

#include "toolkit/cupertino/cupertino_list.h"
#include "toolkit/cupertino/cupertino_navigation_bar.h"
#include "toolkit/cupertino/cupertino_page_scaffold.h"

namespace quorl::testing {
namespace {

class CupertinoFrameBuildersTest : public FramePageTest {
protected:
    // The props of the one page scaffold on show. The reference points into the mounted view, so
    // tests call this again after each change instead of keeping it.
    const tk::CupertinoPageScaffold::Props& page() const
    {
        const auto pages = viewsOf<tk::CupertinoPageScaffold>();
        EXPECT_EQ(pages.size(), 1u);
        return pages.at(0)->props();
    }
};

TEST_F(CupertinoFrameBuildersTest, OnlyANavigationBarViewBecomesThePagesBar)
{
    // Each bar is tried in the same page; kept says whether it must become the navigation bar. A
    // plain container with the right id and a height is still refused.
    const struct {
        const char* bar;
        bool kept;
    } cases[] = {
        {"Container id:navigationBar key:'bar' height:44", false},
        {"CupertinoNavigationBar id:navigationBar\n    Text 'Settings' id:middle key:'title'",
         true},
        // Reactive parameters put the bar inside the renderer's wrapper: still a bar.
        {"CupertinoNavigationBar id:navigationBar backgroundColor:$tint\n"
         "    Text 'Settings' id:middle key:'title'",
         true},
    };
    for (const auto& c : cases) {
        // The placeholder sits at the indent of the page's children, so the four spaces before a
        // bar's own Text line make it a child of the bar.
        showPage(
            u"@tint:'#ffeeeeee'\nCupertinoPageScaffold\n  %1\n  Text 'content' key:'content'"_qs
                .arg(QString::fromUtf8(c.bar)));
        EXPECT_EQ(bool(page().navigationBar), c.kept) << c.bar;
        // Only the container has the key 'bar'. It must vanish altogether and not turn up as page
        // content instead.
        EXPECT_FALSE(shows(u"bar"_qs)) << c.bar;
        EXPECT_EQ(shows(u"title"_qs), c.kept) << c.bar;
        EXPECT_TRUE(shows(u"content"_qs)) << c.bar;
    }
}

TEST_F(CupertinoFrameBuildersTest, TheBarFollowsItsOwnReactiveParameters)
{
    showPage(u"@tint:'#ff00ff00'\nCupertinoPageScaffold\n"
             "  CupertinoNavigationBar id:navigationBar backgroundColor:$tint\n"
             "  Text 'content'"_qs);
    EXPECT_EQ(page().navigationBar->props().backgroundColor, tk::Color(0xFF00FF00u));
    set(u"tint"_qs, Value(u"#ff0000ff"_qs));
    // The page is not shown again: the new colour has to reach the bar's props through the
    // variable alone.
    EXPECT_EQ(page().navigationBar->props().backgroundColor, tk::Color(0xFF0000FFu));
}

TEST_F(CupertinoFrameBuildersTest, TheContentIsTheChildSlotElseTheFirstChildWithoutAnId)
{
    showPage(u"CupertinoPageScaffold\n  Text 'a' id:other key:'a'\n  Text 'b' key:'b'\n"
             "  Text 'c' key:'c'"_qs);
    // 'a' has an id that is not the content slot, so it is passed over. 'b' is the first child
    // without an id and fills the slot, which leaves no place for 'c'.
    EXPECT_FALSE(shows(u"a"_qs));
    EXPECT_TRUE(shows(u"b"_qs));
    EXPECT_FALSE(shows(u"c"_qs));

    // The child slot wins even though a child without an id is written before it.
    showPage(u"CupertinoPageScaffold\n  Text 'b' key:'b'\n  Text 'c' id:child key:'c'"_qs);
    EXPECT_FALSE(shows(u"b"_qs));
    EXPECT_TRUE(shows(u"c"_qs));
}

TEST_F(CupertinoFrameBuildersTest, ASectionShowsItsRowsBetweenHeaderAndFooterWithoutSideMargin)
{
    showPage(u"Column\n"
             "  CupertinoListSection key:'section'\n"
             "    Text 'HEADER' id:header key:'header'\n"
             "    CupertinoListTile\n      Text 'One' id:title key:'one'\n"
             "    CupertinoListTile\n      Text 'no title' id:subtitle key:'untitled'\n"
             "    CupertinoListTile\n      Text 'Two' id:title key:'two'\n"
             "    Text 'Three' key:'three'\n"
             "    Text 'FOOTER' id:footer key:'footer'"_qs);
    const auto sections = viewsOf<tk::CupertinoListSection>();
    ASSERT_EQ(sections.size(), 1u);
    // Four rows are written between header and footer. The tile with only a subtitle is not built,
    // which leaves two tiles and the plain text.
    EXPECT_EQ(sections[0]->props().children.size(), 3u);
    EXPECT_EQ(sections[0]->props().margin, tk::EdgeInsets::zero());
    EXPECT_FALSE(shows(u"untitled"_qs));
    EXPECT_EQ(viewsOf<tk::CupertinoListTile>().size(), 2u);
    // Each view must end above the start of the next, which fixes the order from header to footer
    // without relying on exact heights.
    const double header = rectOf(u"header"_qs).bottom;
    EXPECT_LT(header, rectOf(u"one"_qs).top);
    EXPECT_LT(rectOf(u"one"_qs).bottom, rectOf(u"two"_qs).top);
    EXPECT_LT(rectOf(u"two"_qs).bottom, rectOf(u"three"_qs).top);
    EXPECT_LT(rectOf(u"three"_qs).bottom, rectOf(u"footer"_qs).top);

    // The zero margin is only the default; a margin written on the section is used as given.
    showPage(u"CupertinoListSection\n  #margin all 12\n  Text 'row'"_qs);
    EXPECT_EQ(viewsOf<tk::CupertinoListSection>()[0]->props().margin, tk::EdgeInsets::all(12));
}

TEST_F(CupertinoFrameBuildersTest, ATileReportsATapToItsCallbackOnly)
{
    showPage(u"@taps:0\nColumn\n"
             "  CupertinoListTile onTap:() {taps = taps + 1} key:'counted'\n"
             "    Text 'Wi-Fi' id:title\n"
             "  CupertinoListTile onTap:'refresh' key:'action'\n"
             "    Text 'Bluetooth' id:title"_qs);
    tapKey(u"counted"_qs);
    EXPECT_EQ(valueOf(u"taps"_qs), Value(1));
    const auto tiles = viewsOf<tk::CupertinoListTile>();
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_FALSE(tiles[1]->props().onTap) << "an action text is no callback";
    // The text 'refresh' is dropped rather than sent on: the tile has no handler, and the tap must
    // leave the list of heard actions empty.
    tapKey(u"action"_qs);
    EXPECT_TRUE(heardActions.isEmpty());
}

} // namespace
} // namespace quorl::testing
