// Goldens of the page frame and navigation components, one sheet per family: the scaffold with
// its bars, docked button and notch, and an open drawer; the collapsing app bar expanded, half
// way and collapsed; the bottom bars and the rail; fixed and scrollable tab bars. Regenerate
// them with QUORL_UPDATE_GOLDEN=1 and review the new images by eye.

#include "toolkit/material/app_bar.h"
#include "toolkit/material/bottom_app_bar.h"
#include "toolkit/material/buttons.h"
#include "toolkit/material/drawer.h"
#include "toolkit/material/navigation_bars.h"
#include "toolkit/material/scaffold.h"
#include "toolkit/material/sliver_app_bar.h"
#include "toolkit/material/tabs.h"
#include "toolkit/testing/golden/image_golden.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/text_views.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace tk {
namespace page_frame_golden_test {

// Cells side by side, top-aligned, on white, 8 pixels apart.
QImage sheetOf(const std::vector<QImage>& cells)
{
    // Each cell adds its width and a gap, the last one too. The surplus gap is taken off when the
    // image is made: three cells of 300 add up to 924 and give a sheet 916 wide.
    int width = 0, height = 0;
    for (const QImage& cell : cells) {
        width += cell.width() + 8;
        height = std::max(height, cell.height());
    }
    // The lower limit of 1 matters for an empty list, where the width would be -8 and the height
    // 0. QImage would then be null and could not be painted on.
    QImage out(std::max(width - 8, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels. Without the fill, the gaps and the space below shorter
    // cells could differ from run to run, and so fail the comparison.
    out.fill(Qt::white);
    QPainter painter(&out);
    int x = 0;
    for (const QImage& cell : cells) {
        painter.drawImage(x, 0, cell);
        x += cell.width() + 8;
    }
    return out;
}

// Compares the sheet with the golden called name in TK_GOLDEN_DIR, which must be a string literal
// for QStringLiteral. A mismatch is a non-fatal failure that carries the message of the
// comparison.
void expectSheet(const QImage& image, const QString& name)
{
    const GoldenResult result = matchesGolden(image, QStringLiteral(TK_GOLDEN_DIR), name);
    EXPECT_TRUE(result.matches) << qPrintable(result.message);
}

// Takes the name of a material icon, in Latin-1.
ViewPtr glyph(const char* name)
{
    return make<Icon>({.icon = IconData::material(QString::fromLatin1(name))});
}

ViewPtr caption(const QString& text)
{
    return make<Text>({.data = text});
}

// A list of numbered rows, each 48 high. The delegate makes a row from its index alone, so the
// same offset gives the same picture each time.
ViewPtr listOf(int count)
{
    return make<ListView>(
        {.delegate = SliverChildDelegate::builderOf(
             [](BuildContext&, int i) {
                 // The box fixes the height of the row, the padding insets it by 16 at the sides,
                 // and Align places the text at the left and half way down.
                 return make<SizedBox>(
                     {.height = 48.0,
                      .child = make<Padding>(
                          {.padding = EdgeInsets::symmetric(16, 0),
                           .child =
                               make<Align>({.alignment = Alignment::centerLeft(),
                                            .child = caption(u"Row "_qs + QString::number(i))})})});
             },
             count)});
}

// The page that all three cells share, so that they differ only in scroll offset and drawer. Its
// 20 rows are 960 high, more than the 440 of the window, so the body can scroll. In the bottom bar
// the Spacer pushes the two icons to the ends, which leaves the middle free for the docked button
// and its notch.
ViewPtr framePage()
{
    return make<Scaffold>(
        {.appBar = make<AppBar>(
             {.title = caption(u"Inbox"_qs),
              .actions = {make<IconButton>({.onPressed = [] {}, .icon = glyph("search")})}}),
         .body = listOf(20),
         .floatingActionButton =
             make<FloatingActionButton>({.onPressed = [] {}, .child = glyph("add")}),
         .floatingActionButtonLocation = FloatingActionButtonLocation::centerDocked,
         .drawer = make<Drawer>({.width = 240.0,
                                 .child = make<Padding>({.padding = EdgeInsets::all(24),
                                                         .child = caption(u"Drawer"_qs)})}),
         .bottomNavigationBar = make<BottomAppBar>(
             {.shape = std::make_shared<CircularNotchedRectangle>(),
              .child = make<Row>(
                  {.children = {
                       make<IconButton>({.onPressed = [] {}, .icon = glyph("menu")}),
                       make<Spacer>({}),
                       make<IconButton>({.onPressed = [] {}, .icon = glyph("favorite")})}})})});
}

// Each cell has a tester of its own, so the scrolled offset doesn't carry over into the cell with
// the drawer. The sheet is 3 x 300 + 2 x 8 = 916 wide and 440 high.
TEST(PageFrameGolden, ScaffoldBarsNotchAndDrawer)
{
    const Size size{300, 440};
    std::vector<QImage> cells;
    {
        ViewTester t({.size = size});
        t.pumpView(framePage());
        t.pumpAndSettle();
        cells.push_back(t.captureImage());
    }
    {
        // Scrolled: the app bar rises.
        ViewTester t({.size = size});
        t.pumpView(framePage());
        // The pointer is over the body, where the list takes the scroll. An offset of 100 hides
        // two rows of 48 and 4 pixels of the third.
        t.scroll({150, 200}, {0, 100});
        // Runs the animations to their end first; a capture in between would depend on timing.
        t.pumpAndSettle();
        cells.push_back(t.captureImage());
    }
    {
        ViewTester t({.size = size});
        t.pumpView(framePage());
        // Opened through the state and not by a drag, so the image doesn't depend on how gestures
        // are recognised.
        t.state<ScaffoldState>(Finder::byType<Scaffold>())->openDrawer();
        t.pumpAndSettle();
        cells.push_back(t.captureImage());
    }
    expectSheet(sheetOf(cells), u"page_frame@1x"_qs);
}

// The app bar is pinned, so it shrinks from 200 to its toolbar height but stays on screen. The 40
// rows of 40 give 1600 of content, enough for the largest offset in the loop.
TEST(PageFrameGolden, SliverAppBarExpandedHalfwayAndCollapsed)
{
    const Size size{260, 300};
    std::vector<QImage> cells;
    // From 200 down to a toolbar of 56 there are 144 to collapse. An offset of 72 is half of that
    // and leaves a bar 128 high, while 400 is well past the end.
    for (double scroll : {0.0, 72.0, 400.0}) {
        ViewTester t({.size = size});
        t.pumpView(make<CustomScrollView>(
            {.slivers = {make<SliverAppBar>(
                             {.flexibleSpace = make<FlexibleSpaceBar>(
                                  {.title = caption(u"Gallery"_qs),
                                   .background = make<ColoredBox>({.color = Color(0xFFB39DDB)})}),
                              .expandedHeight = 200.0,
                              .pinned = true}),
                         make<SliverList>({.delegate = SliverChildDelegate::builderOf(
                                               [](BuildContext&, int i) {
                                                   return make<SizedBox>(
                                                       {.height = 40.0,
                                                        .child = caption(u"Item "_qs +
                                                                         QString::number(i))});
                                               },
                                               40)})}}));
        // The expanded cell is captured without any scroll event. For the others the pointer is at
        // 250, below the 200-high bar and over the list.
        if (scroll > 0)
            t.scroll({130, 250}, {0, scroll});
        t.pumpAndSettle();
        cells.push_back(t.captureImage());
    }
    expectSheet(sheetOf(cells), u"sliver_app_bar@1x"_qs);
}

// The first cell stacks three bottom bars, and the other two show the rail compact and extended.
// The sheet is 320 + 8 + 90 + 8 + 260 = 686 wide and 420 high.
TEST(PageFrameGolden, NavigationBarsAndRail)
{
    std::vector<QImage> cells;
    // Renders one bar at the bottom edge of a window 320 x 90 and returns only the picture. The
    // tester ends with the call, so the bars don't share any state.
    const auto bottom = [](ViewPtr bar) {
        ViewTester t({.size = {320, 90}});
        t.pumpView(make<Align>({.alignment = Alignment::bottomCenter(), .child = std::move(bar)}));
        t.pumpAndSettle();
        return t.captureImage();
    };
    std::vector<BottomNavigationBarItem> items;
    std::vector<NavigationDestination> destinations;
    std::vector<NavigationRailDestination> rail;
    // Parallel to names: entry i of both belongs to the same item. The loop below runs to 4, so
    // keep both arrays at four entries.
    const char* icons[] = {"home", "search", "favorite", "person"};
    const char* names[] = {"Home", "Search", "Saved", "Profile"};
    // One loop fills all three lists, so every bar shows the same items and the images can be
    // compared with each other.
    for (int i = 0; i < 4; ++i) {
        items.push_back({.icon = glyph(icons[i]), .label = QString::fromLatin1(names[i])});
        destinations.push_back({.icon = glyph(icons[i]), .label = QString::fromLatin1(names[i])});
        rail.push_back({.icon = glyph(icons[i]), .label = caption(QString::fromLatin1(names[i]))});
    }
    // Four items make the bottom bar shift unless a type is given, so the first picture asks for
    // fixed and the second shows the default. The items are copied into each bar and can be used
    // twice.
    std::vector<QImage> bars{
        bottom(make<BottomNavigationBar>(
            {.items = items, .currentIndex = 1, .type = BottomNavigationBarType::fixed})),
        bottom(make<BottomNavigationBar>({.items = items, .currentIndex = 2})),
        bottom(make<NavigationBar>({.destinations = destinations, .selectedIndex = 0}))};
    // Three strips of 90 with two gaps of 8: 286 high, with the strips at 0, 98 and 196.
    QImage column(320, 3 * 90 + 16, QImage::Format_ARGB32_Premultiplied);
    column.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is copied into cells.
        QPainter painter(&column);
        for (int i = 0; i < 3; ++i)
            painter.drawImage(0, i * 98, bars[std::size_t(i)]);
    }
    cells.push_back(column);
    // The windows are just wider than the rail, which is 80 wide when compact and 256 when
    // extended.
    for (bool extended : {false, true}) {
        ViewTester t({.size = {extended ? 260.0 : 90.0, 420}});
        // The extended rail shows its labels with labelType none; the compact one needs all to
        // show them.
        t.pumpView(
            make<Align>({.alignment = Alignment::topLeft(),
                         .child = make<NavigationRail>(
                             {.extended = extended,
                              .leading = make<FloatingActionButton>(
                                  {.onPressed = [] {}, .elevation = 0.0, .child = glyph("edit")}),
                              .destinations = rail,
                              .selectedIndex = 1,
                              .labelType = extended ? NavigationRailLabelType::none
                                                    : NavigationRailLabelType::all})}));
        t.pumpAndSettle();
        cells.push_back(t.captureImage());
    }
    expectSheet(sheetOf(cells), u"navigation@1x"_qs);
}

// The two cells of 320 give a sheet 648 wide and 100 high.
TEST(PageFrameGolden, FixedAndScrollableTabBars)
{
    std::vector<QImage> cells;
    for (bool scrollable : {false, true}) {
        std::vector<ViewPtr> tabs;
        // The same count sets the length of the controller and the number of tabs made, and the
        // two must agree.
        const int count = scrollable ? 8 : 3;
        for (int i = 0; i < count; ++i) {
            // Only the second fixed tab has both text and icon, so the image shows how it lines up
            // with tabs that have text alone. It is also the selected tab, as initialIndex is 1.
            if (!scrollable && i == 1)
                tabs.push_back(make<Tab>({.text = u"Photos"_qs, .icon = glyph("image")}));
            else
                tabs.push_back(make<Tab>({.text = u"Tab "_qs + QString::number(i)}));
        }
        ViewTester t({.size = {320, 100}});
        // The length comes from count and not from tabs.size(), because tabs is moved from within
        // the same expression.
        t.pumpView(make<DefaultTabController>(
            {.length = count,
             .initialIndex = 1,
             .child = make<Align>(
                 {.alignment = Alignment::topCenter(),
                  .child = make<TabBar>({.tabs = std::move(tabs), .isScrollable = scrollable})})}));
        t.pumpAndSettle();
        cells.push_back(t.captureImage());
    }
    expectSheet(sheetOf(cells), u"tabs@1x"_qs);
}

} // namespace page_frame_golden_test
} // namespace tk
