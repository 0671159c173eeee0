// The view compilers of composite elements through the page compiler: page frames and bars,
// scroll views and lists, tiles and chips, popovers, navigation bars, dialogs, selection
// composites, steppers, tabs and tables, each checked on the node tree it prints.

#include "web_render/compile.h"

#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "web_render/builders/view_compilers.h"
#include "web_render/web_ambient.h"
#include "web_render/web_node.h"
#include "web_render/web_page_state.h"

#include "web_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorl::testing {
namespace {

// Gives each test a compiler with a fixed ambient and two ways to run markup through it: compile()
// for the whole plan with its script, styles and warnings, and tree() for the printed nodes alone.
// GoogleTest builds a new fixture object per test, so compiler state can carry over between
// compilations within one test but not from one test to the next.
class ViewCompilersTest : public WebTest {
protected:
    ViewCompilersTest()
    {
        // The ambient has to be in the options before they are moved into the compiler; after the
        // move this local object is spent.
        WebCompilerOptions options;
        options.ambient = QuorlWebAmbient::build(inputsWithPrimaryColour()).value();
        m_compiler = std::make_unique<WebCompiler>(std::move(options));
    }

    // Parses the markup and compiles it. A failure is recorded with EXPECT, which does not stop
    // the test, and an empty plan comes back. Callers that dereference plan.root themselves
    // therefore count on markup that compiles, while tree() checks for the null root.
    RenderPlan compile(const QString& markup)
    {
        // The parsed tree is kept in the fixture, so it is still there after this function returns
        // its plan. The next call replaces it.
        m_root = QuorlElementParser::fromString(markup);
        Result<RenderPlan> plan = m_compiler->compilePlanRoot(m_root);
        EXPECT_TRUE(plan.has_value()) << (plan ? "" : plan.error().message.toStdString());
        return plan ? std::move(*plan) : RenderPlan();
    }

    // The printed node tree of the page.
    QString tree(const QString& markup)
    {
        // The plan is held in a local variable because it must outlive the printing of its root.
        const RenderPlan plan = compile(markup);
        // A failed compilation prints as an empty text. Checks that something is absent would pass
        // on it, but the test is already marked as failed by compile().
        return plan.root ? dumpWebTree(*plan.root) : QString();
    }

    // Shared by all compilations of one test. Tests also read page() from it for facts that the
    // printed tree does not show, such as the number of client lists.
    std::unique_ptr<WebCompiler> m_compiler;
};

// The lines of the tree that hold every one of the texts.
QStringList viewLinesWith(const QString& tree, const QStringList& texts)
{
    // A printed line describes one node with its attributes, styles and text, so asking for
    // several texts at once means that they sit on the same node, and the size of the result
    // counts nodes. Matches stay in tree order, which lets tests index them, but trimming drops
    // the indentation and with it the depth.
    QStringList found;
    for (const QString& line : tree.split(u'\n')) {
        // Plain substring search: a short value needs its delimiters in the search text. For
        // example text="1" with both quotes does not match a node whose text is 1970.
        if (std::all_of(texts.begin(), texts.end(),
                        [&](const QString& text) { return line.contains(text); }))
            found.append(line.trimmed());
    }
    return found;
}

// ---- Page frames and bars

TEST_F(ViewCompilersTest, AScaffoldFramesItsBodyAndPinsTheFloatingButton)
{
    // The children with ids go to named slots and the rest compete for the body. The page has two
    // free texts and a drawer so that the checks below can tell a filled slot from a dropped
    // child.
    const QString page = tree(u"Scaffold\n"
                              u"  AppBar id:appBar\n    Text 'Title' id:title\n"
                              u"  Text 'First body'\n  Text 'Second'\n"
                              u"  Text 'Drawer' id:drawer\n"
                              u"  FloatingActionButton id:floatingActionButton\n    Text 'Add'"_qs);
    // The closing brace and line break belong to the expected text, so an extra style on the page
    // frame would fail here.
    EXPECT_TRUE(page.startsWith(u"div [class=rpage] {display: flex; flex-direction: column}\n"_qs))
        << page.toStdString();
    EXPECT_TRUE(page.contains(u"  header {display: flex; align-items: center; gap: 12px; padding: "
                              u"0 16px; height: 56px; flex: 0 0 auto; background: "
                              u"var(--backgroundSurface, #ffffff)"_qs))
        << page.toStdString();
    EXPECT_TRUE(page.contains(u"main {flex: 1; display: flex; flex-direction: column}"_qs));
    EXPECT_TRUE(page.contains(u"First body"_qs));
    // Only the first free child becomes the body; a second one is left out, and so is the drawer.
    EXPECT_FALSE(page.contains(u"Second"_qs));
    EXPECT_FALSE(page.contains(u"Drawer"_qs));
    // The first count says that nothing but one node is fixed to the window, and the second that
    // this node has the expected distances from the edges.
    EXPECT_EQ(viewLinesWith(page, {u"position: fixed"_qs}).size(), 1);
    EXPECT_EQ(viewLinesWith(page, {u"position: fixed; right: 20px; bottom: 76px"_qs}).size(), 1)
        << page.toStdString();

    // A declared dialog fills no slot and is compiled where it stands, so it can be opened.
    const QString withDialog =
        tree(u"Scaffold\n  Text 'Body'\n  Dialog id:confirm\n    Text 'Sure?'\n"_qs
             u"  Text 'Stray'"_qs);
    EXPECT_TRUE(withDialog.contains(u"[data-quorl-dialog=confirm; role=dialog"_qs))
        << withDialog.toStdString();
    EXPECT_TRUE(withDialog.contains(u"Sure?"_qs));
    // The exception is for the dialog alone: a free text after the body is still dropped when a
    // dialog stands between them.
    EXPECT_FALSE(withDialog.contains(u"Stray"_qs));

    // An app bar without a title keeps its growing title box, so actions stay at the end.
    const QString bar = tree(u"AppBar\n  Text 'Act' id:action"_qs);
    // The two leading spaces place the box directly under the bar, and flex: 1 makes it take up
    // the free width even when it is empty.
    EXPECT_TRUE(bar.contains(u"  div {flex: 1; font-size: var(--text-titleLarge-size, 22px)"_qs))
        << bar.toStdString();
}

TEST_F(ViewCompilersTest, PinnedBarsStickToTheEdgeOfTheirScrollAxis)
{
    // One row is the scroll view's markup line, with its line break, and the edge the bar must
    // stick to. An empty first field makes the bar the root of the page.
    struct Case {
        const char16_t* scrollView;
        const char16_t* edge;
    };
    // Direction picks the axis and reverse picks the end of it: vertical gives top or bottom,
    // horizontal gives left or right. Without a scroll view the bar behaves as in a plain vertical
    // one.
    const Case cases[] = {
        {u"", u"top: 0"},
        {u"CustomScrollView\n", u"top: 0"},
        {u"CustomScrollView reverse:true\n", u"bottom: 0"},
        {u"CustomScrollView scrollDirection:horizontal\n", u"left: 0"},
        {u"CustomScrollView scrollDirection:horizontal reverse:true\n", u"right: 0"},
        {u"QuorlScroll\n", u"top: 0"},
    };
    for (const Case& row : cases) {
        const QString scrollView = QString::fromUtf16(row.scrollView);
        // Nesting is by indentation, so the bar moves in by two spaces only when a scroll view
        // stands above it. The title line adds two more and stays the bar's child in both cases.
        const QString indent = scrollView.isEmpty() ? QString() : u"  "_qs;
        const QString page = tree(scrollView + indent + u"SliverAppBar pinned:true\n"_qs + indent +
                                  u"  Text 'Bar' id:title"_qs);
        SCOPED_TRACE(scrollView.toStdString());
        // The search text runs from the position through the edge to the z-index, so a second edge
        // printed between them would also fail.
        EXPECT_EQ(viewLinesWith(page, {u"position: sticky; "_qs + QString::fromUtf16(row.edge) +
                                       u"; z-index: 1"_qs})
                      .size(),
                  1)
            << page.toStdString();
    }
    // A reversed scroll view runs backwards; a horizontal one gives its children the full height.
    const QString reversed = tree(u"CustomScrollView scrollDirection:horizontal reverse:true\n"
                                  u"  SliverAppBar\n    Text 'Bar' id:title"_qs);
    EXPECT_TRUE(reversed.contains(u"{display: flex; flex-direction: row-reverse"_qs))
        << reversed.toStdString();
    EXPECT_TRUE(reversed.contains(u"flex-shrink: 0; height: 100%"_qs)) << reversed.toStdString();
    // Not pinned: no sticky styles; a pinned header sliver always sticks, above the bar.
    EXPECT_FALSE(tree(u"SliverAppBar\n  Text 'Bar' id:title"_qs).contains(u"sticky"_qs));
    const QString header = tree(u"PinnedHeaderSliver pinned:false\n  Text 'Head'"_qs);
    EXPECT_TRUE(header.contains(u"position: sticky; top: 0; z-index: 2"_qs))
        << header.toStdString();
    // A persistent header that does not ask to be pinned scrolls away, unlike the pinned header
    // sliver above, and takes its height from maxExtent: 80 becomes 80px.
    const QString persistent = tree(u"SliverPersistentHeader maxExtent:80\n  Text 'Head'"_qs);
    EXPECT_FALSE(persistent.contains(u"sticky"_qs));
    EXPECT_TRUE(persistent.contains(u"height: 80px"_qs)) << persistent.toStdString();
}

TEST_F(ViewCompilersTest, SliverAppBarHeightsAndFlexibleSpace)
{
    // Whole numbers print without a decimal part and fractions keep theirs. The semicolon in both
    // search texts marks the end of the value, so 200 could not pass as the start of a longer
    // number.
    EXPECT_TRUE(tree(u"SliverAppBar expandedHeight:200\n  Text 'T' id:title"_qs)
                    .contains(u"min-height: 200px;"_qs));
    EXPECT_TRUE(tree(u"SliverAppBar expandedHeight:120.5\n  Text 'T' id:title"_qs)
                    .contains(u"min-height: 120.5px;"_qs));
    // Two titles share one id at different depths: the first belongs to the bar, the more deeply
    // indented one to its flexible space.
    const QString page = tree(u"SliverAppBar pinned:true\n  Text 'T' id:title\n"
                              u"  FlexibleSpaceBar id:flexibleSpace centerTitle:true\n"
                              u"    Text 'Big' id:title"_qs);
    const QStringList lines = page.split(u'\n');
    // The flexible space comes first, behind the bar's content.
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains(u"position: sticky; top: 0; z-index: 1; overflow: hidden"_qs))
        << page.toStdString();
    EXPECT_TRUE(lines[1].contains(u"position: absolute; width: 100%; height: 100%; inset: 0; "
                                  u"z-index: 0"_qs))
        << page.toStdString();
    EXPECT_TRUE(page.contains(u"text-align: center"_qs));
    EXPECT_EQ(viewLinesWith(page, {u"position: relative; z-index: 1"_qs}).size(), 1)
        << page.toStdString();
}

TEST_F(ViewCompilersTest, CupertinoFramesAndBars)
{
    // The child slot is declared but its condition is false. The body must then fall back to the
    // first free child instead of leaving the page empty.
    const QString page = tree(u"CupertinoPageScaffold\n"
                              u"  CupertinoNavigationBar id:navigationBar\n"
                              u"    Text 'Back' id:leading\n    Text 'Notes' id:middle\n"
                              u"  Text 'Hidden' id:child if:{false}\n"
                              u"  Text 'Fallback body'"_qs);
    // Equal side columns around an auto column keep the middle title centred even when only one
    // side has content, as here with a leading text and no trailing one.
    EXPECT_TRUE(page.contains(u"grid-template-columns: 1fr auto 1fr"_qs));
    EXPECT_TRUE(page.contains(u"position: sticky; top: 0; color: #007aff}"_qs))
        << page.toStdString();
    EXPECT_TRUE(page.contains(u"font-weight: 600; font-size: 17px"_qs)) << page.toStdString();
    EXPECT_TRUE(page.contains(u"Fallback body"_qs));
    EXPECT_FALSE(page.contains(u"Hidden"_qs));
    // Three cells always, the empty trailing one included.
    EXPECT_EQ(viewLinesWith(page, {u"justify-content: flex-end; min-width: 0"_qs}).size(), 1);
}

TEST_F(ViewCompilersTest, NavigationBarsSelectAndCallBackWithTheirIndex)
{
    // Pairs an element name with the shadow it must get when the markup sets no elevation. The two
    // kinds of bar have different defaults.
    struct Case {
        const char16_t* markup;
        const char16_t* shadow;
    };
    const Case cases[] = {
        {u"NavigationBar", u"box-shadow: 0 2px 12px rgba(0,0,0,0.18)"},
        {u"BottomNavigationBar", u"box-shadow: 0 3.2px 19.2px rgba(0,0,0,0.42)"},
    };
    for (const Case& row : cases) {
        const QString bar = tree(QString::fromUtf16(row.markup) + u"\n  Text 'x'"_qs);
        EXPECT_TRUE(bar.contains(QString::fromUtf16(row.shadow))) << bar.toStdString();
    }
    // Zero elevation leaves the declaration out altogether instead of writing a shadow of size
    // zero.
    EXPECT_FALSE(tree(u"NavigationBar elevation:0\n  Text 'x'"_qs).contains(u"box-shadow"_qs));

    // This bar collects children with the id destination. The third icon has the id item, which
    // the bottom bar further down uses, so it is expected to vanish together with its label.
    const QString page = tree(u"@tab:0\nNavigationBar selectedIndex:1 onDestinationSelected:(i) "
                              u"{tab = i}\n"
                              u"  Icon 'home' id:destination label:'Home'\n"
                              u"  Icon 'star' id:destination label:'Starred'\n"
                              u"  Icon 'gone' id:item label:'Ignored'\n"
                              u"  Icon 'bare' id:destination"_qs);
    EXPECT_EQ(viewLinesWith(page, {u"button"_qs}).size(), 3) << page.toStdString();
    EXPECT_FALSE(page.contains(u"Ignored"_qs));
    // Selected and unselected labels differ in size. With selectedIndex 1 the second destination,
    // Starred, gets 14px and Home stays at 12px.
    EXPECT_EQ(viewLinesWith(page, {u"font-size: 14px"_qs, u"Starred"_qs}).size(), 1);
    EXPECT_EQ(viewLinesWith(page, {u"font-size: 12px"_qs, u"Home"_qs}).size(), 1);
    // Exactly one node carries the primary colour, so the selection cannot leak to a neighbour.
    EXPECT_EQ(viewLinesWith(page, {u"var(--primary, #6750a4)"_qs}).size(), 1);
    // The index counts accepted destinations and not children: the last icon is the fourth child
    // but is bound with index 2, because the ignored item takes no number. The two spaces after
    // navItem are part of the printed form.
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(viewLinesWith(page, {u"bind(navItem  index="_qs + QString::number(index)}).size(),
                  1);
    // The script is not in the printed tree, so this step needs the whole plan.
    const RenderPlan plan = compile(u"@tab:0\nNavigationBar onDestinationSelected:(i) {tab = i}\n"
                                    u"  Icon 'home' id:destination label:'Home'"_qs);
    // The handler's body is kept as a function with its own parameter name and called at once with
    // the index of the destination, 0 for the first. The page variable tab appears in the script
    // as state.tab_0.
    EXPECT_TRUE(plan.js.contains(u"(function (i) { state.tab_0 = i; })(0);"_qs))
        << plan.js.toStdString();

    // An index outside the destinations selects none; a callback without a body binds nothing.
    const QString outside = tree(u"BottomNavigationBar currentIndex:7 onTap:() {}\n"
                                 u"  Icon 'home' id:item label:'Home'"_qs);
    EXPECT_FALSE(outside.contains(u"--primary"_qs));
    EXPECT_FALSE(outside.contains(u"bind("_qs)) << outside.toStdString();
}

// ---- Scroll views and lists

TEST_F(ViewCompilersTest, QuorlScrollBuildsItemsSeparatorsAndGrids)
{
    // Both builders read index. The spacing is set in the configuration line and not on the
    // element itself.
    const QString list = tree(u"QuorlScroll itemCount:3\n  #config spacing:8\n"
                              u"  @Macros id:itemBuilder\n    Text {'item ' + index}\n"
                              u"  @Macros id:separatorBuilder\n    Text {'sep ' + index}"_qs);
    // Looks at the first line only, so the column layout and the gap must be on the list's own
    // node and not on one of its items.
    EXPECT_TRUE(
        list.section(u'\n', 0, 0).contains(u"{display: flex; flex-direction: column; "_qs) &&
        list.section(u'\n', 0, 0).contains(u"gap: 8px"_qs))
        << list.toStdString();
    QStringList order;
    // Collects the texts in document order. The part after the marker still ends in the closing
    // quote, which chopped(1) removes: text="sep 0" at the end of a line gives sep 0.
    for (const QString& line : list.split(u'\n')) {
        if (line.contains(u"text=\""_qs))
            order.append(line.section(u"text=\""_qs, 1).chopped(1));
    }
    // Three items have two separators. Each separator is built with the index of the item before
    // it, and none follows the last item.
    EXPECT_EQ(order,
              (QStringList{u"item 0"_qs, u"sep 0"_qs, u"item 1"_qs, u"sep 1"_qs, u"item 2"_qs}));

    struct Case {
        const char16_t* delegate;
        const char16_t* columns;
    };
    // A maximum extent gives as many columns as fit, and min(100%, 160px) stops a track from being
    // wider than a narrow container. A fixed count gives that many equal columns, and a count
    // without a number falls back to two. The zero minimum lets such columns shrink below the
    // width of their content.
    const Case grids[] = {
        {u"maxExtent 200", u"repeat(auto-fill, minmax(min(100%, 160px), 1fr))"},
        {u"fixedCount 3", u"repeat(3, minmax(0, 1fr))"},
        {u"fixedCount", u"repeat(2, minmax(0, 1fr))"},
    };
    for (const Case& row : grids) {
        const QString grid = tree(u"QuorlScroll\n  #config\n    #gridDelegate "_qs +
                                  QString::fromUtf16(row.delegate) + u"\n  Text 'a'"_qs);
        EXPECT_TRUE(grid.contains(u"{display: grid; grid-template-columns: "_qs +
                                  QString::fromUtf16(row.columns) +
                                  u"; row-gap: 0; column-gap: 0"_qs))
            << grid.toStdString();
    }
}

TEST_F(ViewCompilersTest, AutofocusFocusesOnlyTheInitialIndex)
{
    // The template declares isFocused with false as its default, and the list has to override it
    // for the initial index alone. The text then shows which value each copy saw.
    const QString focused = tree(u"QuorlScroll itemCount:4 autofocus:true initialIndex:2\n"
                                 u"  @Macros id:itemBuilder isFocused:false\n"
                                 u"    Text {isFocused ? 'focused' : 'plain'}"_qs);
    EXPECT_EQ(viewLinesWith(focused, {u"text=\"focused\""_qs}).size(), 1) << focused.toStdString();
    // The item's index and the focused text are asked for on one line, so it is item 2, counted
    // from zero, that has the focus and not just some item.
    EXPECT_EQ(viewLinesWith(focused, {u"data-quorl-item=2"_qs, u"focused"_qs}).size(), 1);
    // The same list with the text 'true' in place of the boolean. A text does not switch autofocus
    // on, so all items keep the default.
    const QString textual = tree(u"QuorlScroll itemCount:4 autofocus:'true' initialIndex:2\n"
                                 u"  @Macros id:itemBuilder isFocused:false\n"
                                 u"    Text {isFocused ? 'focused' : 'plain'}"_qs);
    EXPECT_TRUE(viewLinesWith(textual, {u"text=\"focused\""_qs}).isEmpty());
}

TEST_F(ViewCompilersTest, BuilderListsCopyTheirTemplateAndRegisterAsClientLists)
{
    // The template has no id here, in contrast to the item builder of QuorlScroll, and is still
    // copied once per index.
    const QString list = tree(u"ListView.builder itemCount:3\n  @Macros\n    Container\n"
                              u"      Text {'row ' + index}"_qs);
    EXPECT_TRUE(list.startsWith(u"ul {display: flex; flex-direction: column"_qs))
        << list.toStdString();
    EXPECT_EQ(viewLinesWith(list, {u"li [data-quorl-item="_qs}).size(), 3) << list.toStdString();
    // Counts lists and not items: three rows still register one client list.
    EXPECT_EQ(m_compiler->page().clientListCount, 1);

    // A link stays a link inside an item that lays out as its content.
    const QString links = tree(u"ListView.builder itemCount:1\n  @Macros\n    "
                               u"Text 'Go' onTap:() {navigator.show('about')}"_qs);
    EXPECT_TRUE(links.contains(u"  li {display: contents}\n    a"_qs)) << links.toStdString();

    // Without a count the list is empty and still counts as content.
    const RenderPlan empty = compile(u"ListView.builder\n  @Macros\n    Text 'never'"_qs);
    // An empty list must not raise a warning about a page without content.
    EXPECT_TRUE(empty.warnings.empty());
    EXPECT_TRUE(
        dumpWebTree(*empty.root).startsWith(u"ul {display: flex; flex-direction: column"_qs));
    // One line break means one printed node: the list stands alone, with no item and no trace of
    // the template's text.
    EXPECT_EQ(dumpWebTree(*empty.root).count(u'\n'), 1);

    // The markup sets no column count, and the grid is expected to have two columns.
    const QString grid = tree(u"GridView.builder itemCount:2 childAspectRatio:{1.5}\n  @Macros\n"
                              u"    Container\n      Text 'cell'"_qs);
    EXPECT_TRUE(grid.contains(u"grid-template-columns: repeat(2, minmax(0, 1fr))"_qs))
        << grid.toStdString();
    EXPECT_EQ(viewLinesWith(grid, {u"aspect-ratio: 1"_qs}).size(), 2) << grid.toStdString();
}

TEST_F(ViewCompilersTest, SliversGroupsAndPages)
{
    // The members of a group share the width. A fixed extent becomes a basis that neither grows
    // nor shrinks, 0 0 240px, while a flex factor becomes a share of what remains, 2 1 0%.
    // Aligning to the start keeps a short member from being stretched to the height of a tall one.
    const QString group = tree(u"CustomScrollView\n  SliverCrossAxisGroup\n"
                               u"    SliverList crossAxisExtent:240\n      Text 'a'\n"
                               u"    SliverList crossAxisFlex:2\n      Text 'b'"_qs);
    EXPECT_TRUE(group.contains(u"div {display: flex; flex-direction: row; width: 100%"_qs))
        << group.toStdString();
    EXPECT_TRUE(group.contains(u"flex: 0 0 240px; align-self: flex-start"_qs));
    EXPECT_TRUE(group.contains(u"flex: 2 1 0%; align-self: flex-start"_qs));
    // Plain children of a sliver list register nothing.
    EXPECT_EQ(m_compiler->page().clientListCount, 0);

    const QString grid = tree(u"SliverGrid crossAxisCount:3 childAspectRatio:1.5 "
                              u"mainAxisSpacing:4\n  Text 'a'"_qs);
    // The main axis runs downwards, so mainAxisSpacing sets the gap between rows. The missing
    // cross-axis spacing prints as 0px here, whereas the QuorlScroll grid prints a plain 0; the
    // expected texts depend on that difference.
    EXPECT_TRUE(grid.contains(
        u"grid-template-columns: repeat(3, minmax(0, 1fr)); row-gap: 4px; column-gap: "
        u"0px"_qs))
        << grid.toStdString();
    EXPECT_TRUE(grid.contains(u"aspect-ratio: 1.5"_qs));

    const QString pages = tree(u"PageView\n  Text 'one'\n  Text 'two'"_qs);
    EXPECT_TRUE(pages.contains(u"{display: flex; flex-direction: row; "_qs) &&
                pages.contains(u"scroll-snap-type: x mandatory"_qs))
        << pages.toStdString();
    // Each page fills the whole width and may not shrink. Otherwise the two pages would be
    // squeezed side by side and there would be nothing to snap to.
    EXPECT_EQ(viewLinesWith(pages, {u"flex: 0 0 100%; scroll-snap-align: start"_qs}).size(), 2);
}

TEST_F(ViewCompilersTest, PhysicsNeverLocksTheDocument)
{
    // Physics known at build time needs no script: the lock is a plain rule for the whole
    // document.
    const RenderPlan locked = compile(u"CustomScrollView physics:never\n  Text 'a'"_qs);
    EXPECT_TRUE(locked.css.contains(u"html, body { overflow: hidden; }"_qs));
    const RenderPlan free = compile(u"CustomScrollView\n  Text 'a'"_qs);
    EXPECT_FALSE(free.css.contains(u"html, body { overflow: hidden; }"_qs));
    // A page that never locks must not carry the class rule that the bound form needs either.
    EXPECT_FALSE(free.css.contains(u"rlock"_qs));
    // Here the physics depends on a page variable that starts as auto and becomes never on a tap,
    // so the lock cannot be decided while compiling.
    const RenderPlan bound = compile(u"@mode:'auto'\nColumn\n"
                                     u"  CustomScrollView physics:{mode}\n    Text 'a'\n"
                                     u"  ElevatedButton onPressed:() {mode = 'never'}\n"
                                     u"    Text 'Lock'"_qs);
    // The lock hangs on a class of the html element, so the script has one switch for both html
    // and body.
    EXPECT_TRUE(bound.css.contains(u"html.rlock, html.rlock body { overflow: hidden; }"_qs));
    // The value is turned into a string before it is compared, so a variable that holds something
    // other than text simply leaves the document unlocked.
    EXPECT_TRUE(
        bound.js.contains(u"classList.toggle('rlock', String(state.mode_0) === 'never')"_qs))
        << bound.js.toStdString();
}

// ---- Tiles, chips and rows

TEST_F(ViewCompilersTest, ListTileHeightsFollowDensityLinesAndPadding)
{
    struct Case {
        const char16_t* markup;
        const char16_t* expected;
    };
    // The plain one-line tile, 56px high with 8px of vertical padding, is the row to compare with.
    // Compact density takes 8 off and gives 48; padding of 10 on all sides adds 20 and gives 76; a
    // minimum vertical padding of 30 gives 84. The three-line flag alone raises the tile to 88 and
    // aligns it to the top, even without a subtitle.
    const Case cases[] = {
        {u"ListTile dense:true\n  Text 'T' id:title\n  Text 'S' id:subtitle",
         u"padding: 4px 16px; min-height: 64px"},
        {u"ListTile\n  Text 'T' id:title", u"padding: 8px 16px; min-height: 56px"},
        {u"ListTile minVerticalPadding:30\n  Text 'T' id:title", u"min-height: 84px"},
        {u"ListTile\n  #visualDensity compact\n  Text 'T' id:title", u"min-height: 48px"},
        {u"ListTile\n  #contentPadding all 10\n  Text 'T' id:title",
         u"padding: 10px; min-height: 76px"},
        {u"ListTile isThreeLine:true\n  Text 'T' id:title",
         u"align-items: flex-start; padding: 8px 16px; min-height: 88px"},
    };
    for (const Case& row : cases) {
        // Only the first printed line is searched, because the padding and the height belong to
        // the tile's own node.
        const QString tile = tree(QString::fromUtf16(row.markup));
        EXPECT_TRUE(tile.section(u'\n', 0, 0).contains(QString::fromUtf16(row.expected)))
            << tile.toStdString();
    }
}

TEST_F(ViewCompilersTest, TilesTapWhenEnabledAndToggleFromTheWholeRow)
{
    // The handler makes the whole tile the target: the ink class sits on its root line, and a
    // click is bound.
    const QString tappable = tree(u"@n:0\nListTile onTap:() {n = n + 1}\n  Text 'T' id:title\n"
                                  u"  Icon 'star' id:leading"_qs);
    EXPECT_TRUE(tappable.section(u'\n', 0, 0).contains(u"[class=rink]"_qs))
        << tappable.toStdString();
    EXPECT_TRUE(tappable.contains(u"bind(event click)"_qs));
    EXPECT_TRUE(tappable.contains(u"min-width: 24px"_qs));
    // The same tile with a handler that must not be bound. Being disabled shows as well: two nodes
    // get the faded colour.
    const QString disabled = tree(u"@n:0\nListTile enabled:false onTap:() {n = n + 1}\n"
                                  u"  Text 'T' id:title\n  Icon 'star' id:leading"_qs);
    EXPECT_FALSE(disabled.contains(u"bind(event"_qs)) << disabled.toStdString();
    EXPECT_EQ(viewLinesWith(disabled, {u"color: rgba(0,0,0,0.38)"_qs}).size(), 2)
        << disabled.toStdString();

    // The row is a label element. A browser passes a click on a label to the control inside it, so
    // a tap anywhere in the row toggles the checkbox without a click handler on the row.
    const QString labelled = tree(u"@on:false\nCheckboxListTile value:$on onChanged:(v) {on = v}\n"
                                  u"  Text 'Wifi' id:title"_qs);
    EXPECT_TRUE(labelled.startsWith(u"label fillsWidth [class=rink]"_qs)) << labelled.toStdString();
    // The row takes the tap: its checkbox is the 40-pixel state layer, not a 48-pixel target.
    EXPECT_EQ(viewLinesWith(labelled, {u"rctl-cb"_qs, u"--rctl-extent: 40px"_qs}).size(), 1)
        << labelled.toStdString();
    // Without onChanged there is nothing to toggle, so the row is no label, has no ink and shows
    // its title in the disabled colour, although the value is true.
    const QString plain = tree(u"CheckboxListTile value:true\n  Text 'Wifi' id:title"_qs);
    EXPECT_FALSE(plain.startsWith(u"label"_qs) || plain.contains(u"rink"_qs))
        << plain.toStdString();
    EXPECT_EQ(viewLinesWith(plain, {u"Wifi"_qs, u"rgba(0,0,0,0.38)"_qs}).size(), 1)
        << plain.toStdString();
}

TEST_F(ViewCompilersTest, ChipsKeepTheirLookAndRunTheirHandlers)
{
    const QString selected = tree(u"FilterChip selected:true\n  Text 'Tag' id:label"_qs);
    // The check is the icon font's glyph, as the native chip draws it, in the chip's text
    // colour; the colours are the scheme's roles, which a dark mode switches.
    EXPECT_TRUE(selected.contains(u"span [class=quorl-icon quorl-icon-material; "
                                  u"data-icon=check_baseline] {font-size: 18px; width: 18px; "
                                  u"height: 18px}"_qs))
        << selected.toStdString();
    EXPECT_TRUE(selected.contains(u"background: var(--secondaryContainer, #e8def8); border: "
                                  u"none; color: var(--onSecondaryContainer, #1d192b)"_qs))
        << selected.toStdString();
    const QString unselected = tree(u"FilterChip\n  Text 'Tag'"_qs);
    // The check is left out when the chip is not selected; it is not printed and hidden.
    EXPECT_FALSE(unselected.contains(u"data-icon"_qs));
    EXPECT_TRUE(unselected.contains(u"color: var(--onSurfaceVariant, #49454f)"_qs) &&
                unselected.contains(u"outline: 1px solid var(--outlineVariant, #cac4d0)"_qs))
        << unselected.toStdString();
    // Markup colours put the alpha first and CSS puts it last: FF 00FF00 becomes 00FF00 FF. The
    // closing brace in the expected text shows that the colour is the last style of the icon.
    const QString tinted =
        tree(u"FilterChip selected:true checkmarkColor:'#FF00FF00'\n  Text 'Tag'"_qs);
    EXPECT_TRUE(tinted.contains(u"height: 18px; color: #00FF00FF}"_qs)) << tinted.toStdString();
    const QString action = tree(u"@n:0\nActionChip onPressed:() {n = 1}\n  Text 'Go'"_qs);
    EXPECT_TRUE(action.contains(u"cursor: pointer"_qs));
    // A chip with a handler is a button that runs it; an action chip has no pressed state.
    EXPECT_TRUE(action.startsWith(u"button #r0 [type=button]"_qs)) << action.toStdString();
    EXPECT_TRUE(action.contains(u"font-size: 14px"_qs));
    EXPECT_TRUE(action.contains(u"bind(event click)"_qs));
    EXPECT_FALSE(action.contains(u"aria-pressed"_qs));

    // A background alone gives the element nothing to show. What remains is a single node with
    // display: contents, which makes no box of its own.
    const QString empty = tree(u"Dismissible\n  Text 'Swipe' id:background"_qs);
    EXPECT_TRUE(empty.endsWith(u" {display: contents}\n"_qs) && empty.count(u'\n') == 1)
        << empty.toStdString();
    // With a real child the placeholder is gone and the child is printed. The swipe background
    // stays out of the page in both cases.
    const QString row = tree(u"Dismissible\n  Text 'Swipe' id:background\n  Text 'Row'"_qs);
    EXPECT_TRUE(row.contains(u"text=\"Row\""_qs) && !row.contains(u"contents"_qs) &&
                !row.contains(u"Swipe"_qs))
        << row.toStdString();
}

// ---- Composites

TEST_F(ViewCompilersTest, PopoversPlaceTheirPanelAndFollowOpen)
{
    struct Case {
        const char16_t* parameters;
        const char16_t* expected;
    };
    // The offset is given in right and down directions, so its sign flips when the panel is placed
    // from the opposite edge: y:8 above the anchor becomes -8px added to bottom, and x:12 at the
    // end becomes right: -12px. A centred panel keeps left: 50% in spite of its x offset. A height
    // limit also turns on scrolling inside the panel.
    const Case cases[] = {
        {u"", u"position: absolute; z-index: 20; top: 100%; left: 0px"},
        {u"anchor:above", u"bottom: 100%"},
        {u"anchor:above\n  #offset y:8", u"bottom: calc(100% + -8px)"},
        {u"align:end\n  #offset x:12", u"right: -12px"},
        {u"align:center\n  #offset x:12", u"left: 50%; transform: translateX(-50%)"},
        {u"matchAnchorWidth:true\n  #constraints maxHeight:200",
         u"width: 100%; max-height: 200px; overflow: auto"},
    };
    for (const Case& row : cases) {
        // Some parameters end in an indented configuration line of their own. The children follow
        // after a line break at the same depth, so both forms stay valid markup.
        const QString page = tree(u"Popover "_qs + QString::fromUtf16(row.parameters) +
                                  u"\n  Text 'Open' id:anchor\n  Text 'Panel' id:content"_qs);
        EXPECT_TRUE(page.contains(QString::fromUtf16(row.expected))) << page.toStdString();
        // A popover without an open parameter is shown from the start.
        EXPECT_FALSE(page.contains(u"display: none"_qs));
    }
    // A bound popover that starts closed is printed all the same, hidden, because the script can
    // only show a panel that is already on the page.
    const QString closed = tree(u"@open:false\nColumn\n  Popover open:$open\n"
                                u"    Text 'Open' id:anchor\n    Text 'Panel' id:content\n"
                                u"  ElevatedButton onPressed:() {open = true}\n    Text 'x'"_qs);
    EXPECT_EQ(viewLinesWith(closed, {u"display: none"_qs, u"bind(style display shown)"_qs}).size(),
              1)
        << closed.toStdString();
    // A panel needs an anchor to be placed against, so without one it is dropped.
    EXPECT_FALSE(tree(u"Popover\n  Text 'Panel' id:content"_qs).contains(u"Panel"_qs));
    // The reverse case keeps the anchor: two printed lines, the wrapper and the text, with no
    // empty panel.
    EXPECT_EQ(tree(u"Popover\n  Text 'Open' id:anchor"_qs).count(u'\n'), 2);
}

TEST_F(ViewCompilersTest, DialogsBannersAndSnackBars)
{
    const QString alert = tree(u"AlertDialog\n  Text 'Delete?' id:title\n  Text 'Gone for good' "
                               u"id:content\n  TextButton id:action\n    Text 'No'\n"
                               u"  TextButton id:action\n    Text 'Yes'"_qs);
    // The first line is the dialog's outermost node, a fixed layer with inset 0 that covers the
    // window.
    EXPECT_TRUE(
        alert.section(u'\n', 0, 0).contains(u"{position: fixed; inset: 0; display: flex"_qs))
        << alert.toStdString();
    EXPECT_TRUE(alert.contains(u"display: flex; justify-content: flex-end; gap: 8px"_qs));
    // A simple dialog has no row of actions, and an empty one must not be left behind.
    EXPECT_EQ(tree(u"SimpleDialog\n  Text 'Pick' id:title\n  Text 'A'\n  Text 'B'"_qs)
                  .count(u"justify-content: flex-end"_qs),
              0);

    struct Case {
        const char16_t* element;
        int actions;
        const char16_t* expected;
    };
    // Two actions in an alert stand side by side. One or three are stacked, and an action sheet
    // stacks its actions even when there are two.
    const Case cupertino[] = {
        {u"CupertinoAlertDialog", 2, u"flex-direction: row"},
        {u"CupertinoAlertDialog", 1, u"flex-direction: column"},
        {u"CupertinoAlertDialog", 3, u"flex-direction: column"},
        {u"CupertinoActionSheet", 2, u"flex-direction: column"},
    };
    for (const Case& row : cupertino) {
        // The markup is built up one button at a time, so a row of the table needs only a number
        // to describe its actions.
        QString markup = QString::fromUtf16(row.element) + u"\n  Text 'Title' id:title"_qs;
        for (int i = 0; i < row.actions; ++i)
            markup += u"\n  CupertinoButton id:action\n    Text 'Act'"_qs;
        const QString page = tree(markup);
        // The closing brace right after the direction picks out the node that has these two styles
        // and no others. Other flex boxes on the page cannot be counted by mistake.
        EXPECT_EQ(viewLinesWith(
                      page, {u"div {display: flex; "_qs + QString::fromUtf16(row.expected) + u'}'})
                      .size(),
                  1)
            << markup.toStdString() << "\n"
            << page.toStdString();
        // Compares two truths, so it checks both that the sheet has the fixed width and that the
        // alerts do not.
        EXPECT_EQ(page.contains(u"width: 320px"_qs), row.element == u"CupertinoActionSheet"_qs);
    }

    // Only the second button has a handler. The first is expected to look disabled.
    const QString banner = tree(u"@n:0\nMaterialBanner\n  Text 'Update' id:content\n"
                                u"  TextButton id:action\n    Text 'Later'\n"
                                u"  TextButton id:action onTap:() {n = 1}\n    Text 'Now'"_qs);
    EXPECT_TRUE(banner.contains(u"box-shadow: inset 0 -1px 0 #e0e0e0"_qs));
    EXPECT_EQ(
        viewLinesWith(banner, {u"color: rgba(0,0,0,0.38)"_qs, u"padding: 8px 12px"_qs}).size(), 1)
        << banner.toStdString();
    // Counts both buttons by their padding. Together with the check before it, this shows that one
    // is faded and the other is not.
    EXPECT_EQ(viewLinesWith(banner, {u"padding: 8px 12px"_qs}).size(), 2);

    const QString floating = tree(u"SnackBar behavior:floating actionLabel:'Undo'\n"
                                  u"  Text 'Saved' id:content"_qs);
    EXPECT_TRUE(floating.contains(u"border-radius: 4px; margin: 8px"_qs));
    // The label alone is enough for the tap area; no handler is given. The bar without a label,
    // checked next, has none.
    EXPECT_TRUE(floating.contains(u"span [class=rtap]"_qs));
    EXPECT_FALSE(tree(u"SnackBar\n  Text 'Saved' id:content"_qs).contains(u"rtap"_qs));
}

TEST_F(ViewCompilersTest, SelectionCompositesShowTheBuildTimeChoice)
{
    // The choice is given as a text with uneven spacing and one entry fewer than there are
    // children. The spaces must not matter, and the child without an entry counts as unselected.
    const QString toggles = tree(u"ToggleButtons isSelected:'true, false,true'\n"
                                 u"  Text 'a'\n  Text 'b'\n  Text 'c'\n  Text 'd'"_qs);
    QStringList cells = viewLinesWith(toggles, {u"padding: 8px 16px"_qs});
    // The loop below indexes the cells, so a wrong number of them has to end the test here.
    ASSERT_EQ(cells.size(), 4) << toggles.toStdString();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cells[i].contains(u"#e8def8"_qs), i == 0 || i == 2) << i;
    // The bracketed form of the list selects nothing, not even the one child that it covers.
    EXPECT_FALSE(
        tree(u"ToggleButtons isSelected:[true, true]\n  Text 'a'"_qs).contains(u"#e8def8"_qs));

    const QString segments = tree(u"SegmentedButton selected:b\n"
                                  u"  Text 'A' id:segment value:a\n  Text 'B' id:segment value:b\n"
                                  u"  Text 'C' id:segment value:c"_qs);
    // The padding marks the cells, and tree order makes index 1 the segment with the value b.
    cells = viewLinesWith(segments, {u"padding: 8px 16px"_qs});
    ASSERT_EQ(cells.size(), 3);
    EXPECT_TRUE(cells[1].contains(u"#e8def8"_qs));
    EXPECT_FALSE(cells[0].contains(u"#e8def8"_qs) || cells[2].contains(u"#e8def8"_qs));
    // The selected segment carries its check mark, as the native button draws it; one that can
    // change has one in every segment, shown by the page's rules while it is pressed.
    EXPECT_EQ(segments.count(u"\u2713"_qs), 1) << segments.toStdString();
    // Bound and with a handler, the selection can change in the browser, so both segments need a
    // check mark on the page even though only b is selected at the start.
    const QString choosing = tree(u"@size:'b'\nSegmentedButton selected:$size "
                                  u"onSelectionChanged:(v) {size = v}\n"
                                  u"  Text 'A' id:segment value:a\n  Text 'B' id:segment value:b"_qs);
    EXPECT_EQ(choosing.count(u"\u2713"_qs), 2) << choosing.toStdString();
    EXPECT_EQ(tree(u"SegmentedButton selected:b showSelectedIcon:false\n"
                   u"  Text 'B' id:segment value:b"_qs)
                  .count(u"\u2713"_qs),
              0);

    // The value z matches no item, and the button then shows the first one instead of staying
    // blank.
    EXPECT_TRUE(tree(u"DropdownButton value:z\n  Text 'First' id:item value:a\n"
                     u"  Text 'Second' id:item value:b"_qs)
                    .contains(u"First"_qs));
    // The hint is shown when there is no item to fall back on.
    EXPECT_TRUE(tree(u"DropdownButton hintText:'Choose'"_qs).contains(u"text=\"Choose\""_qs));
    // When two items share the selected value, the later one wins.
    const QString twice = tree(u"DropdownButton value:a\n  Text 'Early' id:item value:a\n"
                               u"  Text 'Late' id:item value:a"_qs);
    EXPECT_TRUE(twice.contains(u"Late"_qs) && !twice.contains(u"Early"_qs));
    // Without a selection the label takes the place of the value and is printed once, in the
    // normal position. With one, checked next, it moves up to the edge of the field at top: -7px.
    const QString placeholder = tree(u"DropdownMenu label:'Size'\n  Text 'S' id:entry value:s"_qs);
    EXPECT_EQ(viewLinesWith(placeholder, {u"Size"_qs}).size(), 1);
    EXPECT_FALSE(placeholder.contains(u"top: -7px"_qs));
    const QString chosen =
        tree(u"DropdownMenu label:'Size' initialSelection:s\n  Text 'S' id:entry value:s"_qs);
    EXPECT_EQ(viewLinesWith(chosen, {u"top: -7px"_qs, u"Size"_qs}).size(), 1);
}

TEST_F(ViewCompilersTest, PickersEmphasiseTheMiddleAndDateWheelsFadeOut)
{
    // The middle is the number of items halved and rounded down: five items give index 2, the text
    // c, and four give index 2 as well. The other four of five are faded to 0.4.
    const QString five =
        tree(u"CupertinoPicker\n  Text 'a'\n  Text 'b'\n  Text 'c'\n  Text 'd'\n  Text 'e'"_qs);
    EXPECT_TRUE(five.contains(u"{position: relative; height: 180px"_qs)) << five.toStdString();
    // The brace ends the value, so only a full opacity matches and no longer number that begins
    // with 1.
    EXPECT_EQ(viewLinesWith(five, {u"opacity: 1}"_qs, u"text=\"c\""_qs}).size(), 1)
        << five.toStdString();
    EXPECT_EQ(viewLinesWith(five, {u"opacity: 0.4"_qs}).size(), 4);
    const QString four =
        tree(u"CupertinoPicker\n  Text 'a'\n  Text 'b'\n  Text 'c'\n  Text 'd'"_qs);
    EXPECT_EQ(viewLinesWith(four, {u"opacity: 1}"_qs, u"text=\"c\""_qs}).size(), 1);

    // Zero stands for the start of the epoch, so the three wheels must rest on Jan, 1 and 1970.
    const QString epoch = tree(u"CupertinoDatePicker initialDateTime:0"_qs);
    EXPECT_TRUE(epoch.contains(u"top: calc(50% - 18px)"_qs)) << epoch.toStdString();
    // The chosen row starts 18px above the centre. The figure 2178 is 18 + 60 × 36, which fits a
    // year wheel whose first entry, 1910, lies sixty rows of 36px above 1970.
    EXPECT_TRUE(epoch.contains(u"top: calc(50% - 2178px)"_qs));
    // One fully visible entry per wheel: month, day and year.
    EXPECT_EQ(viewLinesWith(epoch, {u"opacity: 1}"_qs}).size(), 3);
    // The labels are searched with their quotes, because a bare 1 would also be found in 1970 and
    // in other days.
    for (const char16_t* label : {u"Jan", u"1", u"1970"})
        EXPECT_EQ(viewLinesWith(
                      epoch, {u"opacity: 1}"_qs, u"text=\""_qs + QString::fromUtf16(label) + u'"'})
                      .size(),
                  1)
            << QString::fromUtf16(label).toStdString();
    // Checks both ends of the year wheel from inside and outside: 1910 and 1982 are there, their
    // outer neighbours are not.
    EXPECT_TRUE(epoch.contains(u"text=\"1910\""_qs) && epoch.contains(u"text=\"1982\""_qs));
    EXPECT_FALSE(epoch.contains(u"text=\"1909\""_qs) || epoch.contains(u"text=\"1983\""_qs));
    // Each row away from the centre loses 0.18, down to a floor of 0.3: 0.82, 0.64, 0.46, and then
    // 0.28 is raised to 0.3. The long decimals are how those doubles print, so computing the same
    // values in another order could change the text and fail here.
    EXPECT_EQ(viewLinesWith(epoch, {u"opacity: 0.8200000000000001}"_qs, u"1969"_qs}).size(), 1);
    EXPECT_EQ(viewLinesWith(epoch, {u"opacity: 0.64}"_qs, u"1968"_qs}).size(), 1);
    EXPECT_EQ(viewLinesWith(epoch, {u"opacity: 0.45999999999999996}"_qs, u"1967"_qs}).size(), 1);
    EXPECT_EQ(viewLinesWith(epoch, {u"opacity: 0.3}"_qs, u"1966"_qs}).size(), 1);
    // Without a start date the year wheel rests on a set year, whatever day the test runs.
    EXPECT_EQ(
        viewLinesWith(tree(u"CupertinoDatePicker"_qs), {u"opacity: 1}"_qs, u"2025"_qs}).size(), 1);
}

TEST_F(ViewCompilersTest, SteppersExpansionTilesTabsAndTables)
{
    // Steps are counted from zero, so currentStep 1 is the one titled Two. The third is marked
    // complete, although it comes after the current step.
    const QString vertical = tree(u"Stepper currentStep:1\n"
                                  u"  Column id:step title:'One'\n    Text 'first body'\n"
                                  u"  Column id:step title:'Two'\n    Text 'second body'\n"
                                  u"  Column id:step title:'Three' state:complete\n"
                                  u"    Text 'third body'"_qs);
    EXPECT_EQ(viewLinesWith(vertical, {u"border-radius: 50%"_qs}).size(), 3);
    // A step that is neither current nor complete shows its number, counted from one, in the faded
    // colour.
    EXPECT_EQ(viewLinesWith(vertical, {u"text=\"1\""_qs, u"rgba(0,0,0,0.38)"_qs}).size(), 1);
    EXPECT_EQ(viewLinesWith(vertical, {u"text=\"2\""_qs, u"#6200ee"_qs}).size(), 1);
    // The current and the completed step share the active colour and are found in tree order, so
    // index 1 is the completed one. Its circle has no number because the check icon takes that
    // place.
    const QStringList complete = viewLinesWith(vertical, {u"#6200ee"_qs});
    ASSERT_EQ(complete.size(), 2) << vertical.toStdString();
    EXPECT_FALSE(complete[1].contains(u"text="_qs)) << vertical.toStdString();
    EXPECT_TRUE(vertical.contains(u"data-icon=check_baseline"_qs)) << vertical.toStdString();
    EXPECT_EQ(viewLinesWith(vertical, {u"font-weight: 600"_qs, u"Two"_qs}).size(), 1);
    EXPECT_TRUE(vertical.contains(u"second body"_qs));
    // Only the body of the current step is on the page, not even that of the completed one.
    EXPECT_FALSE(vertical.contains(u"first body"_qs) || vertical.contains(u"third body"_qs));

    // No current step is given, so the first counts as current. The second is active by its own
    // flag, and its body is shown as well, after the first.
    const QString horizontal = tree(u"Stepper type:horizontal\n"
                                    u"  Column id:step title:'One'\n    Text 'first body'\n"
                                    u"  Column id:step title:'Two' isActive:true\n"
                                    u"    Text 'second body'\n"
                                    u"  Column id:step title:'Three'\n    Text 'third body'"_qs);
    // Three steps give two nodes of this colour, one fewer than there are steps, as for lines
    // drawn between neighbours.
    EXPECT_EQ(viewLinesWith(horizontal, {u"background: #bdbdbd"_qs}).size(), 2);
    EXPECT_TRUE(horizontal.indexOf(u"first body"_qs) < horizontal.indexOf(u"second body"_qs));
    EXPECT_FALSE(horizontal.contains(u"third body"_qs));

    // A tile is the browser's disclosure: its summary is the header row, its body is there to
    // open, and it starts open when the tile starts expanded.
    const QString collapsed = tree(u"ExpansionTile\n  Text 'More' id:title\n  Text 'Inside'"_qs);
    EXPECT_TRUE(collapsed.startsWith(u"details fillsWidth [class=rexp]\n  summary {"_qs))
        << collapsed.toStdString();
    EXPECT_TRUE(collapsed.contains(u"min-height: 56px"_qs));
    // Its chevron is the icon font's, as natively.
    EXPECT_TRUE(collapsed.contains(u"span [class=quorl-icon quorl-icon-material rexp-chev; "
                                   u"data-icon=expand_more_baseline]"_qs))
        << collapsed.toStdString();
    // The body is in the markup even while the tile is closed, because the browser opens it
    // without a script.
    EXPECT_TRUE(collapsed.contains(u"Inside"_qs));
    const QString expanded =
        tree(u"ExpansionTile initiallyExpanded:true\n  Text 'More' id:title\n"
             u"  Text 'Sub' id:subtitle\n  Text 'Lead' id:leading\n  Text 'Inside'"_qs);
    EXPECT_TRUE(expanded.startsWith(u"details fillsWidth [class=rexp; open=open]"_qs))
        << expanded.toStdString();
    // A subtitle raises the header row from 56px to 72px.
    EXPECT_TRUE(expanded.contains(u"min-height: 72px"_qs));
    EXPECT_TRUE(expanded.contains(u"Inside"_qs) && expanded.contains(u"Lead"_qs));
    // A tile without a body still brings the rule that turns its chevron when it is open.
    const RenderPlan tilePage = compile(u"ExpansionTile\n  Text 'More' id:title"_qs);
    EXPECT_TRUE(tilePage.css.contains(
        u"details.rexp[open] > summary > .rexp-chev { transform: rotate(180deg); }"_qs));

    // There is one tab more than there are views, so the counts below differ: three tabs, of which
    // two are unselected, but two views, of which one is hidden.
    const QString tabs = tree(u"Column\n  TabBar\n    Text 'A'\n    Text 'B'\n    Text 'C'\n"
                              u"  TabBarView\n    Text 'view A'\n    Text 'view B'"_qs);
    EXPECT_EQ(viewLinesWith(tabs, {u"inset 0 -2px 0 #6200ee"_qs}).size(), 1);
    EXPECT_EQ(viewLinesWith(tabs, {u"inset 0 -1px 0 #e0e0e0"_qs}).size(), 2);
    // Every view is on the page for its tab to show; only the first is visible.
    EXPECT_EQ(viewLinesWith(tabs, {u"[type=button; aria-pressed=true; class=rtab]"_qs}).size(), 1)
        << tabs.toStdString();
    EXPECT_EQ(viewLinesWith(tabs, {u"aria-pressed=false"_qs}).size(), 2);
    EXPECT_TRUE(tabs.contains(u"view A"_qs) && tabs.contains(u"view B"_qs));
    EXPECT_EQ(viewLinesWith(tabs, {u"[hidden=hidden]"_qs}).size(), 1);
    // Controls the app would let the visitor work say once that the page cannot.
    const RenderPlan inert = compile(
        u"@i:0 @v:'a'\nColumn\n  TabBar\n    Text 'A'\n    Text 'B'\n  TabBar\n    Text 'C'\n"
        u"    Text 'D'\n  DropdownButton value:$v onChanged:(x) {v = x}\n    Row id:item "
        u"value:a\n      Text 'A'\n  Stepper onStepTapped:(s) {i = s}\n    Text 'One' id:step\n"
        u"  NavigationBar selectedIndex:$i\n    Text 'Home' id:destination\n"
        u"  DropdownButton value:a\n    Text 'A' id:item value:a\n  TabBar\n    Text 'Only'"_qs);
    // Only warnings of this code are collected, and each is reduced to the text between its first
    // two backticks, the element's name.
    QStringList warned;
    for (const CompileWarning& warning : inert.warnings) {
        if (warning.code == u"web_static_control")
            warned.append(warning.message.section(u'`', 1, 1));
    }
    // In document order, with each kind named once. The dropdown is listed because its item is a
    // row and not a text, the stepper for its tap handler and the bar for its bound index. The
    // second dropdown has neither a handler nor a binding, and the tab bars are expected to raise
    // nothing.
    EXPECT_EQ(warned, (QStringList{u"DropdownButton"_qs, u"Stepper"_qs, u"NavigationBar"_qs}));
    // A dropdown of texts is the browser's select: the visitor chooses and the handler hears it.
    const RenderPlan select =
        compile(u"@v:'b'\nDropdownButton value:$v onChanged:(x) {v = x} hintText:Size\n"
                u"  Text 'Small' id:item value:a\n  Text 'Big \"<b>\"' id:item value:b"_qs);
    // The counterpart of the first dropdown above: with plain texts as items the control works in
    // the browser, so nothing is reported.
    EXPECT_TRUE(select.warnings.empty());
    // Inside an element's text a double quote may be written either way, so both spellings pass.
    // The angle brackets have to be escaped in both. Option b is preselected because the bound
    // variable starts with that value.
    EXPECT_TRUE(
        select.html.contains(u"<option value=\"a\">Small</option><option value=\"b\" "
                             u"selected=\"selected\">Big &quot;&lt;b&gt;&quot;</option>"_qs) ||
        select.html.contains(
            u"<option value=\"b\" selected=\"selected\">Big \"&lt;b&gt;\"</option>"_qs))
        << select.html.toStdString();
    // A select has no room for a hint beside its options, so the hint becomes its accessible name.
    EXPECT_TRUE(select.html.contains(u"aria-label=\"Size\""_qs));
    // The handler's own parameter, x, is declared inside the listener so that the body can use the
    // name unchanged.
    EXPECT_TRUE(select.js.contains(u"addEventListener('change', function (ev) { var x = "_qs))
        << select.js.toStdString();
    // The earlier plan is read after another compilation, which works because a plan owns its
    // warnings. The first one must end in exactly this wording.
    EXPECT_TRUE(inert.warnings.front().message.endsWith(
        u"is shown at its build-time state; not operable on the web"_qs));

    const RenderPlan table =
        compile(u"DataTable\n  Text 'Name' id:column\n  Text 'Age' id:column\n"
                u"  Row id:row\n    Text 'Ann'\n    Text '30'\n    Text 'x'"_qs);
    // The row has one cell more than there are columns. It is kept, so two header cells stand
    // above three data cells.
    EXPECT_EQ(table.html.count(u"</th>"_qs), 2) << table.html.toStdString();
    EXPECT_EQ(table.html.count(u"</td>"_qs), 3);
    // The text runs through the header cell's usual styles up to the word background. It would be
    // found only if a background followed the colour, and no row colour was set.
    EXPECT_FALSE(dumpWebTree(*table.root)
                     .contains(u"th {padding: 8px 12px; text-align: left; "
                               u"box-shadow: inset 0 -1px 0 #e0e0e0; "
                               u"font-weight: 600; color: rgba(0,0,0,0.6); "
                               u"background"_qs));

    const QString section = tree(u"CupertinoListSection\n  CupertinoListTile\n"
                                 u"    Text 'Wi-Fi' id:title"_qs);
    // The line break and the indentation tie the hairline to the section's first child, directly
    // under the padded column.
    EXPECT_TRUE(section.contains(u"{display: flex; flex-direction: column; padding: 8px 0}\n"
                                 u"  div {box-shadow: inset 0 0.5px 0 #c6c6c8}"_qs))
        << section.toStdString();
    EXPECT_TRUE(section.contains(u"font-size: 17px; color: #000000"_qs)) << section.toStdString();
}

// Every colour a view compiler writes into CSS passes the one check: a hostile text after a colour
// never leaves its declaration, and every refusal is a warning.
TEST_F(ViewCompilersTest, NoColourOfAViewCompilerCarriesTextOutOfItsDeclaration)
{
    // Tried one at a time on every element, whether or not it knows the key. A colour parameter
    // with a new name is covered only once it is added here.
    const char16_t* const colourKeys[] = {
        u"backgroundColor",     u"foregroundColor",    u"selectedItemColor",
        u"unselectedItemColor", u"tileColor",          u"selectedTileColor",
        u"textColor",           u"iconColor",          u"selectedColor",
        u"checkmarkColor",      u"dividerColor",       u"actionTextColor",
        u"headingRowColor",     u"dataRowColor",       u"collapsedBackgroundColor",
        u"collapsedTextColor",  u"collapsedIconColor",
    };
    // Fills the slots of many different elements at once, so that most colours have a node to land
    // on. Elements ignore the ids that they do not use.
    const QString slots = u"\n  Text 'T' id:title\n  Text 'S' id:subtitle\n  Text 'C' id:content"
                          u"\n  Text 'L' id:leading\n  Text 'I' id:item label:'i'"
                          u"\n  Text 'D' id:destination label:'d'\n  Text 'Col' id:column"
                          u"\n  Row id:row\n    Text 'cell'\n  Text 'A' id:action"_qs;
    // Counts over all compilations of the test, not per element.
    int refused = 0;
    // Walks the table of registered compilers itself, so a newly registered element is tested
    // without a change here.
    for (auto name = viewCompilers().constBegin(); name != viewCompilers().constEnd(); ++name) {
        for (const char16_t* colourKey : colourKeys) {
            // Some colours are written only for a selected element and others only for an
            // unselected one, so each key is tried both ways: 17 keys make 34 compilations per
            // element.
            for (const bool selected : {false, true}) {
                // The value starts like a proper colour, then closes the rule and opens another.
                // The marker word at its end is easy to find wherever the text might come out. The
                // other parameters switch on parts that would otherwise not be printed, such as an
                // action or an open body.
                const QString markup =
                    name.key() + u" actionLabel:'Undo' initiallyExpanded:true selected:"_qs +
                    (selected ? u"true "_qs : u"false "_qs) + QString::fromUtf16(colourKey) +
                    u":'var(--qp)}body{outline:QUORLX'"_qs + slots;
                // Names the markup of the failing combination, which the loops would otherwise
                // hide.
                SCOPED_TRACE(markup.toStdString());
                const RenderPlan plan = compile(markup);
                // Inline styles end up in the HTML and shared rules in the style sheet, so both
                // are searched.
                EXPECT_FALSE(plan.html.contains(u"QUORLX"_qs)) << plan.html.toStdString();
                EXPECT_FALSE(plan.css.contains(u"QUORLX"_qs)) << plan.css.toStdString();
                // A refusal quotes the refused text, so the marker tells these warnings from
                // others that the same markup may raise.
                for (const CompileWarning& warning : plan.warnings)
                    refused += warning.message.contains(u"QUORLX"_qs) ? 1 : 0;
            }
        }
    }
    // The colours reach CSS, or the test checks nothing.
    EXPECT_GE(refused, 20);
}

} // namespace
} // namespace quorl::testing
