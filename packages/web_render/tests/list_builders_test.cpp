/*
 * Checks the nodes that the list, grid, scroll view and sliver builders give, looking the builders
 * up by element name in the default register. Most tests are tables: expectBuilds passes each row
 * to built, which parses the markup, makes children from tag names, calls the builder in the way
 * its kind requires and returns the dump for an exact comparison. Tests that depend on a child's
 * own aspect ratio or fill flags make their nodes by hand and call the builder themselves.
 */
#include "web_render/list_builders.h"

#include "web_render/web_builder.h"
#include "web_render/web_node.h"
#include "web_render/web_register.h"

#include "web_test_support.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// The children are tags in the form that built reads, and an empty list stands for an element
// without children.
struct BuildCase {
    const char* name;
    const char16_t* markup;
    QStringList children;
    const char16_t* expected;
};

class ListBuildersTest : public WebTest {
protected:
    // Builds the first top-level element of `markup` with the register's builder, given children
    // made from tags ("div", "a", a tag ending in "!" is pinned). Every child starts with a width
    // and a height, so replaced sizes show. "none" when the builder gives nothing.
    QString built(const QString& markup, const QStringList& childTags = {})
    {
        parse(markup);
        const WebBuilder* builder = m_register.find(top()->name());
        // The expectation only records a failure, so the check after it is needed to keep a
        // missing builder from being dereferenced.
        EXPECT_NE(builder, nullptr);
        if (!builder)
            return {};
        EXPECT_FALSE(builder->isPending()) << builder->name().toStdString();
        std::vector<WebNode*> children;
        for (const QString& tag : childTags) {
            // The mark is cut off before the node is made: "div!" gives a div with tagPinned set.
            // The dump prints the mark again, so expected texts show it too.
            const bool pinned = tag.endsWith(u'!');
            WebNode* child = m_nodes.make(pinned ? tag.chopped(1) : tag);
            child->tagPinned = pinned;
            child->styles.set(u"width"_qs, u"50px"_qs);
            child->styles.set(u"height"_qs, u"40px"_qs);
            children.push_back(child);
        }
        WebNode* node = nullptr;
        // The casts are unchecked, so the kind has to be tested first. A multi builder gets the
        // whole list. A widget builder gets the first child, or null when there is none, and
        // further tags in the row would have no effect.
        if (builder->kind() == WebBuilder::Kind::multi)
            node = static_cast<const WebMultiBuilder&>(*builder).build(m_nodes, *top(), children);
        else
            node = static_cast<const WebWidgetBuilder&>(*builder).build(
                m_nodes, *top(), children.empty() ? nullptr : children.front());
        return node ? dumpWebTree(*node) : u"none"_qs;
    }

    void expectBuilds(const std::vector<BuildCase>& cases)
    {
        // A mismatch does not end the loop, so one run reports all the failing rows by name.
        for (const BuildCase& row : cases) {
            EXPECT_EQ(built(QString::fromUtf16(row.markup), row.children),
                      QString::fromUtf16(row.expected))
                << row.name;
        }
    }

    WebRegister m_register = WebRegister::defaults();
};

TEST_F(ListBuildersTest, ListViewItemsAndAxis)
{
    // A plain div is turned into the li itself. The list overwrites its size across the scroll
    // direction and keeps the other: a vertical list makes 50px by 40px into 100% by 40px, a
    // horizontal one into 50px by 100%. An itemExtent replaces the size along the scroll direction
    // and fixes it with flex, so 120 gives width: 120px and flex: 0 0 120px. The text '48.5' is
    // read as a number, while '12px' is not one and is ignored.
    expectBuilds({
        {"vertical",
         u"ListView",
         {u"div"_qs, u"div"_qs, u"div"_qs},
         u"ul fillsWidth {display: flex; flex-direction: column; overflow: hidden auto; min-height: 0}\n"
         u"  li {width: 100%; height: 40px}\n"
         u"  li {width: 100%; height: 40px}\n"
         u"  li {width: 100%; height: 40px}\n"},
        {"horizontalWithoutExtent",
         u"ListView scrollDirection:horizontal",
         {u"div"_qs},
         u"ul fillsWidth {display: flex; flex-direction: row; overflow: auto hidden; min-width: 0}\n"
         u"  li {width: 50px; height: 100%; flex-shrink: 0}\n"},
        {"horizontalExtent",
         u"ListView scrollDirection:horizontal itemExtent:120",
         {u"div"_qs},
         u"ul fillsWidth {display: flex; flex-direction: row; overflow: auto hidden; min-width: 0}\n"
         u"  li {width: 120px; height: 100%; flex: 0 0 120px}\n"},
        {"verticalExtentFraction",
         u"ListView itemExtent:'48.5'",
         {u"div"_qs},
         u"ul fillsWidth {display: flex; flex-direction: column; overflow: hidden auto; min-height: 0}\n"
         u"  li {width: 100%; height: 48.5px; flex: 0 0 48.5px}\n"},
        {"padding",
         u"ListView\n  #padding symmetric horizontal:24 vertical:8",
         {},
         u"ul fillsWidth {display: flex; flex-direction: column; overflow: hidden auto; min-height: 0; "
         u"padding: 8px 24px}\n"},
        {"extentNotANumber",
         u"ListView itemExtent:'12px'",
         {u"div"_qs},
         u"ul fillsWidth {display: flex; flex-direction: column; overflow: hidden auto; min-height: 0}\n"
         u"  li {width: 100%; height: 40px}\n"},
    });
}

// Links, buttons and other nodes that are more than a box keep their tag: an "li" holds them
// and carries the item's sizing.
TEST_F(ListBuildersTest, ItemsThatAreMoreThanABoxAreWrapped)
{
    // Renaming a link, button or image to li would lose what it does, and a pinned tag may not
    // change, so these keep their 50px by 40px inside a new li. In the first row both items get
    // the extent of 60, but only the li around the link becomes a grid, whose single cell lets the
    // link fill it. In a GridView the aspect ratio goes on the li and not on the link.
    expectBuilds({
        {"link",
         u"ListView itemExtent:60",
         {u"a"_qs, u"div"_qs},
         u"ul fillsWidth {display: flex; flex-direction: column; overflow: hidden auto; min-height: 0}\n"
         u"  li {width: 100%; height: 60px; flex: 0 0 60px; display: grid; "
         u"grid-template-rows: minmax(0, 1fr); grid-template-columns: minmax(0, 1fr)}\n"
         u"    a {width: 50px; height: 40px}\n"
         u"  li {width: 100%; height: 60px; flex: 0 0 60px}\n"},
        {"buttonAndImage",
         u"ListView",
         {u"button"_qs, u"img"_qs},
         u"ul fillsWidth {display: flex; flex-direction: column; overflow: hidden auto; min-height: 0}\n"
         u"  li {width: 100%; display: grid; grid-template-rows: minmax(0, 1fr); "
         u"grid-template-columns: minmax(0, 1fr)}\n"
         u"    button {width: 50px; height: 40px}\n"
         u"  li {width: 100%; display: grid; grid-template-rows: minmax(0, 1fr); "
         u"grid-template-columns: minmax(0, 1fr)}\n"
         u"    img {width: 50px; height: 40px}\n"},
        {"pinnedDiv",
         u"ListView",
         {u"div!"_qs},
         u"ul fillsWidth {display: flex; flex-direction: column; overflow: hidden auto; min-height: 0}\n"
         u"  li {width: 100%; display: grid; grid-template-rows: minmax(0, 1fr); "
         u"grid-template-columns: minmax(0, 1fr)}\n"
         u"    div! {width: 50px; height: 40px}\n"},
        {"gridLink",
         u"GridView",
         {u"a"_qs},
         u"ul fillsWidth {display: grid; grid-template-columns: repeat(2, minmax(0, 1fr)); align-content: "
         u"start; "
         u"overflow: hidden; row-gap: 0px; column-gap: 0px}\n"
         u"  li {aspect-ratio: 1; display: grid; grid-template-rows: minmax(0, 1fr); "
         u"grid-template-columns: minmax(0, 1fr)}\n"
         u"    a {width: 50px; height: 40px}\n"},
    });
}

TEST_F(ListBuildersTest, GridView)
{
    // Numbers are brought into range instead of being refused. A count of 3.7 is cut to 3, 0 is
    // raised to 1 and 1e300 is capped at 1000. A gap of -4 becomes 0px, and a ratio of 0 falls
    // back to 1. Unlike list items, grid items keep both their width and their height.
    expectBuilds({
        {"defaults",
         u"GridView",
         {u"div"_qs, u"div"_qs},
         u"ul fillsWidth {display: grid; grid-template-columns: repeat(2, minmax(0, 1fr)); align-content: "
         u"start; "
         u"overflow: hidden; row-gap: 0px; column-gap: 0px}\n"
         u"  li {width: 50px; height: 40px; aspect-ratio: 1}\n"
         u"  li {width: 50px; height: 40px; aspect-ratio: 1}\n"},
        {"countTruncatedAndSpacing",
         u"GridView crossAxisCount:3.7 childAspectRatio:1.5 mainAxisSpacing:8 "
         u"crossAxisSpacing:4.5",
         {u"div"_qs},
         u"ul fillsWidth {display: grid; grid-template-columns: repeat(3, minmax(0, 1fr)); align-content: "
         u"start; "
         u"overflow: hidden; row-gap: 8px; column-gap: 4.5px}\n"
         u"  li {width: 50px; height: 40px; aspect-ratio: 1.5}\n"},
        {"countBelowOneAndNegativeGap",
         u"GridView crossAxisCount:0 mainAxisSpacing:-4",
         {},
         u"ul fillsWidth {display: grid; grid-template-columns: repeat(1, minmax(0, 1fr)); align-content: "
         u"start; "
         u"overflow: hidden; row-gap: 0px; column-gap: 0px}\n"},
        {"hugeCount",
         u"GridView crossAxisCount:1e300",
         {},
         u"ul fillsWidth {display: grid; grid-template-columns: repeat(1000, minmax(0, 1fr)); align-content: "
         u"start; overflow: hidden; row-gap: 0px; column-gap: 0px}\n"},
        {"ratioNotPositive",
         u"GridView childAspectRatio:0",
         {u"div"_qs},
         u"ul fillsWidth {display: grid; grid-template-columns: repeat(2, minmax(0, 1fr)); align-content: "
         u"start; "
         u"overflow: hidden; row-gap: 0px; column-gap: 0px}\n"
         u"  li {width: 50px; height: 40px; aspect-ratio: 1}\n"},
    });
}

TEST_F(ListBuildersTest, AGridItemKeepsItsOwnAspectRatio)
{
    parse(u"GridView childAspectRatio:2"_qs);
    WebNode* own = m_nodes.make(u"div"_qs);
    // A plain box that already has a ratio keeps it when it becomes the li, so the grid's 2 is not
    // written over 16 / 9.
    own->styles.set(u"aspect-ratio"_qs, u"16 / 9"_qs);
    WebNode* link = m_nodes.make(u"a"_qs);
    // The link is wrapped, and its ratio stays on the link. The li around it then gets no ratio
    // either, as the grid's 2 on the outside would work against the 3 inside.
    link->styles.set(u"aspect-ratio"_qs, u"3"_qs);
    const auto& grid = static_cast<const WebMultiBuilder&>(*m_register.find(u"GridView"_qs));
    // Called directly because built makes its children from tags and could not give them a ratio.
    WebNode* node = grid.build(m_nodes, *top(), {own, link});
    EXPECT_EQ(dumpWebTree(*node),
              u"ul fillsWidth {display: grid; grid-template-columns: repeat(2, minmax(0, 1fr)); "
              u"align-content: start; "
              u"overflow: hidden; row-gap: 0px; column-gap: 0px}\n"
              u"  li {aspect-ratio: 16 / 9}\n"
              u"  li {display: grid; grid-template-rows: minmax(0, 1fr); grid-template-columns: "
              u"minmax(0, 1fr)}\n"
              u"    a {aspect-ratio: 3}\n"_qs);
}

TEST_F(ListBuildersTest, ScrollViewsAndSlivers)
{
    // A scroll view frees its child along the scroll direction: a vertical one sets width: 100%
    // and keeps the height, a horizontal one sets width: max-content so that the content can be
    // wider than the view. The constrained box is placed by its inline margins: auto on both sides
    // centres it, 0 auto holds it at the start and auto 0 at the end. A group is display:
    // contents, so its children are laid out by the group's parent and keep their sizes.
    expectBuilds({
        {"verticalScroll",
         u"SingleChildScrollView",
         {u"div"_qs},
         u"div {overflow-y: auto}\n  div {width: 100%; height: 40px}\n"},
        {"horizontalScroll",
         u"SingleChildScrollView scrollDirection:horizontal\n  #padding all 16",
         {u"div"_qs},
         u"div {overflow-x: auto; padding: 16px}\n"
         u"  div {width: max-content; height: 100%}\n"},
        {"scrollWithoutChild", u"SingleChildScrollView", {}, u"div {overflow-y: auto}\n"},
        {"sliverPadding",
         u"SliverPadding\n  #padding all 8",
         {u"div"_qs},
         u"div {padding: 8px; display: grid; grid-template-rows: minmax(0, 1fr); "
         u"grid-template-columns: minmax(0, 1fr)}\n"
         u"  div {width: 50px; height: 40px}\n"},
        {"sliverPaddingBare", u"SliverPadding", {}, u"div\n"},
        {"constrainedCentred",
         u"SliverConstrainedBox\n  #constraints maxWidth:720",
         {},
         u"div {width: 100%; max-width: 720px; margin-inline: auto}\n"},
        {"constrainedStart",
         u"SliverConstrainedBox alignment:start",
         {u"div"_qs},
         u"div {width: 100%; margin-inline: 0 auto; display: grid; grid-template-rows: "
         u"minmax(0, 1fr); grid-template-columns: minmax(0, 1fr)}\n"
         u"  div {width: 50px; height: 40px}\n"},
        {"constrainedEnd",
         u"SliverConstrainedBox alignment:end",
         {},
         u"div {width: 100%; margin-inline: auto 0}\n"},
        {"fillRemainingWithoutChild",
         u"SliverFillRemaining",
         {},
         u"div {flex-grow: 1; flex-shrink: 0; flex-basis: auto; min-height: 0}\n"},
        {"emptyGroup", u"SliverMainAxisGroup", {}, u"div {display: contents}\n"},
        {"group",
         u"SliverMainAxisGroup",
         {u"div"_qs, u"section"_qs},
         u"div {display: contents}\n  div {width: 50px; height: 40px}\n"
         u"  section {width: 50px; height: 40px}\n"},
    });
}

TEST_F(ListBuildersTest, FillFlagsAreNotPassedOn)
{
    // Three top-level elements from one parse, reached below as top(0), top(1) and top(2) in this
    // order.
    parse(u"SliverConstrainedBox\nSliverFillRemaining\nListView"_qs);
    // The same node goes through three builders in turn, and builders may change the children they
    // get, so the checks read the flags of the results and not a dump.
    WebNode* filling = m_nodes.make(u"div"_qs);
    filling->fillsWidth = true;
    filling->fillsHeight = true;
    const auto& constrained =
        static_cast<const WebWidgetBuilder&>(*m_register.find(u"SliverConstrainedBox"_qs));
    // The constrained box takes a width of its own from its styles, so the child's width fill ends
    // here while its height fill is passed up.
    WebNode* box = constrained.build(m_nodes, *top(0), filling);
    EXPECT_FALSE(box->fillsWidth);
    EXPECT_TRUE(box->fillsHeight);
    const auto& remaining =
        static_cast<const WebWidgetBuilder&>(*m_register.find(u"SliverFillRemaining"_qs));
    // The remaining-space box sets no width, so the child's width fill is passed on.
    EXPECT_TRUE(remaining.build(m_nodes, *top(1), filling)->fillsWidth);
    // A list spans the width it is given by its own nature, whatever its items do, and takes
    // no height from them.
    const auto& list = static_cast<const WebMultiBuilder&>(*m_register.find(u"ListView"_qs));
    // The item fills both axes, yet the list reports the width alone. A height fill taken over
    // from an item would change the size of the list inside its own parent.
    WebNode* ul = list.build(m_nodes, *top(2), {filling});
    EXPECT_TRUE(ul->fillsWidth);
    EXPECT_FALSE(ul->fillsHeight);
    // The counterpart: an item without any fill flag still leaves the list filling its width.
    EXPECT_TRUE(list.build(m_nodes, *top(2), {m_nodes.make(u"div"_qs)})->fillsWidth);
}

} // namespace
} // namespace quorl::testing
