// CupertinoListSection, CupertinoListTile and CupertinoTabBar: rows between header and footer,
// margins, tile heights and taps, the tab bar's colours and reported taps.

#include "toolkit/cupertino/cupertino_list.h"
#include "toolkit/cupertino/cupertino_tab_bar.h"
#include "toolkit/cupertino/cupertino_theme.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/icon_theme.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

namespace tk {
namespace cupertino_list_test {

using quorl::Value;

// Lays out list sections, list tiles and tab bars in a ViewTester and checks the resulting
// rectangles, colours and callbacks. The helpers give a view a value key, find its global
// rectangle again through that key, and put a section at the top of the test surface. Taps and key
// presses go in through the tester, while the callbacks write into locals of the test, which are
// compared afterwards. Geometry is compared exactly, mostly with the constants of the ios
// namespace.
ViewPtr keyed(const QString& name, double height = 20)
{
    return make<SizedBox>({.key = valueKey(Value(name)), .height = height});
}

Rect rectOf(ViewTester& tester, const QString& name)
{
    return tester.globalRect(Finder::byKey(Value(name)));
}

// Align gives its child loose constraints, so the section can keep its own height instead of being
// stretched to the height of the surface.
ViewPtr topAligned(ViewPtr child)
{
    return make<Align>({.alignment = Alignment::topCenter(), .child = std::move(child)});
}

TEST(CupertinoListSectionTest, RowsSitBetweenHeaderAndFooterWithoutSideMarginByDefault)
{
    for (double margin : {0.0, 20.0}) {
        SCOPED_TRACE(margin);
        ViewTester tester({.size = {390, 600}});
        tester.pumpView(topAligned(make<CupertinoListSection>(
            {.header = keyed(u"header"_qs),
             .footer = keyed(u"footer"_qs),
             .children = {keyed(u"a"_qs), keyed(u"b"_qs), keyed(u"c"_qs)},
             .margin = EdgeInsets::symmetric(margin, 0)})));
        const Rect header = rectOf(tester, u"header"_qs);
        const Rect a = rectOf(tester, u"a"_qs);
        const Rect c = rectOf(tester, u"c"_qs);
        // Strict comparisons: a gap must exist between header and first row and between last row
        // and footer, but its size is left open.
        EXPECT_LT(header.bottom, a.top);
        EXPECT_LT(c.bottom, rectOf(tester, u"footer"_qs).top);
        // In the 390 wide surface a margin of 20 puts the row's edges at 20 and 370, and a margin
        // of 0 at 0 and 390.
        EXPECT_EQ(a.left, margin);
        EXPECT_EQ(a.right, 390 - margin);
        // A hairline between each two rows.
        EXPECT_EQ(rectOf(tester, u"b"_qs).top - a.bottom, ios::kHairline);
        // Only the inset section rounds its corners, so one clip is expected for margin 20 and
        // none for 0. The count covers the whole tree; a clip added anywhere else would break it.
        EXPECT_EQ(tester.findAll(Finder::byType<ClipRRect>()).size(), margin > 0 ? 1u : 0u);
    }
}

TEST(CupertinoListTileTest, HeightsAndTaps)
{
    ViewTester tester({.size = {390, 600}});
    int taps = 0;
    tester.pumpView(topAligned(make<CupertinoListSection>(
        {.children = {make<CupertinoListTile>({.key = valueKey(Value(u"plain"_qs)),
                                               .title = make<Text>({.data = u"Wi-Fi"_qs}),
                                               .additionalInfo = make<Text>({.data = u"Home"_qs}),
                                               .onTap = [&] { ++taps; }}),
                      make<CupertinoListTile>({.key = valueKey(Value(u"sub"_qs)),
                                               .title = make<Text>({.data = u"Mail"_qs}),
                                               .subtitle = make<Text>({.data = u"3 new"_qs})})}})));
    EXPECT_EQ(rectOf(tester, u"plain"_qs).height(), ios::kListTileMinHeight);
    EXPECT_EQ(rectOf(tester, u"sub"_qs).height(), ios::kListTileMinHeightWithSubtitle);
    tester.tap(Finder::byKey(Value(u"plain"_qs)));
    // This tile has no onTap. The tap must neither fail nor reach the neighbouring tile, so the
    // count stays at one.
    tester.tap(Finder::byKey(Value(u"sub"_qs)));
    EXPECT_EQ(taps, 1);
}

TEST(CupertinoTabBarTest, InactiveGreyByDefaultAndTapsReportTheirIndex)
{
    ViewTester tester({.size = {390, 600}});
    std::vector<int> taps;
    // Pumps the bar again in the same tester with another index. The bar's owner holds the index;
    // a tap only reports one.
    const auto show = [&](int current) {
        std::vector<CupertinoTabBarItem> items;
        for (const char* label : {"Home", "Search", "Profile"})
            items.push_back({.icon = make<SizedBox>({.width = 10, .height = 10}),
                             .label = QString::fromLatin1(label)});
        tester.pumpView(make<Align>(
            {.alignment = Alignment::bottomCenter(),
             .child = make<CupertinoTabBar>({.items = items,
                                             .currentIndex = current,
                                             .onTap = [&](int i) { taps.push_back(i); }})}));
    };
    // Takes the IconTheme at the item's position in tree order, so an extra IconTheme before or
    // between the items would shift the result. The index is not checked against the number found.
    const auto colourOf = [&](int item) {
        const auto themes = tester.findAll(Finder::byType<IconTheme>());
        return static_cast<const IconTheme&>(themes[std::size_t(item)]->view()).data().color;
    };
    show(0);
    EXPECT_EQ(colourOf(0), ios::kSystemBlue.light);
    EXPECT_EQ(colourOf(1), ios::kInactiveGray.light);
    const Rect bar = tester.globalRect(Finder::byType<CupertinoTabBar>());
    // Three equal items in 390 have their centres at 65, 195 and 325; five sixths of the width is
    // 325, the middle of item 2.
    tester.tapAt({bar.left + bar.width() * 5 / 6, bar.center().dy});
    EXPECT_EQ(taps, std::vector<int>{2});
    EXPECT_EQ(colourOf(2), ios::kInactiveGray.light) << "the owner has not changed the index";
    // Index 7 is beyond the three items: none is highlighted, and the index is not clamped to the
    // last one.
    show(7);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(colourOf(i), ios::kInactiveGray.light);
}

// Tappable tiles and the tab bar's items are Tab stops; Enter or Space taps them. A tile without
// onTap is passed over.
TEST(CupertinoListTileTest, TabReachesTappableTilesAndTabBarItemsAndEnterPressesThem)
{
    ViewTester tester({.size = {390, 600}});
    QStringList heard;
    std::vector<CupertinoTabBarItem> items;
    for (const char* label : {"Home", "Search"})
        items.push_back({.icon = make<SizedBox>({.width = 10, .height = 10}),
                         .label = QString::fromLatin1(label)});
    tester.pumpView(make<Column>(
        {.children = {
             make<CupertinoListSection>(
                 {.children = {make<CupertinoListTile>({.title = make<Text>({.data = u"Wi-Fi"_qs}),
                                                        .onTap = [&] { heard << u"Wi-Fi"_qs; }}),
                               make<CupertinoListTile>({.title = make<Text>({.data = u"Mail"_qs})}),
                               make<CupertinoListTile>(
                                   {.title = make<Text>({.data = u"Sounds"_qs}),
                                    .onTap = [&] { heard << u"Sounds"_qs; }})}}),
             make<CupertinoTabBar>({.items = items, .onTap = [&](int i) {
                                        // The prefix lets tiles and tab items share one list,
                                        // which also proves the order across both kinds.
                                        heard << u"tab "_qs + QString::number(i);
                                    }})}}));
    // Even rounds press Enter and odd ones Space: Wi-Fi and tab 0 get Enter, Sounds and tab 1 get
    // Space. If the Mail tile took focus, one round would add nothing and tab 1 would be missing.
    for (int i = 0; i < 4; ++i) {
        tester.sendKey(LogicalKeyboardKey::tab);
        tester.sendKey(i % 2 ? LogicalKeyboardKey::space : LogicalKeyboardKey::enter);
        tester.pump();
    }
    EXPECT_EQ(heard, (QStringList{u"Wi-Fi"_qs, u"Sounds"_qs, u"tab 0"_qs, u"tab 1"_qs}));
}

} // namespace cupertino_list_test
} // namespace tk
