// The navigation bars and tabs through the page pipeline: bars without items, the tapped index
// reported while the highlight follows only the document's variable, labels that follow their
// expressions on all four bars, the bottom bar's type, and tabs that switch their pages.

#include "frame_test_support.h"

#include "toolkit/cupertino/cupertino_tab_bar.h"
#include "toolkit/material/navigation_bars.h"
#include "toolkit/material/tabs.h"
#include "toolkit/widgets/text_views.h"

namespace quorl::testing {
namespace {

// Most tests here build a page from document text with showPage, then either read the props of the
// toolkit views it produced or tap an item by its key and read the variable its callback wrote.
// Loops over kBars fill one page template with an element name and the id that marks its items, so
// the four bars are held to the same expectations. The label helper hides that the bars store
// their labels differently, which lets one expected list serve them all. A variable changed in
// place must reach the props of the page already shown, without another showPage.
class NavigationBuildersTest : public FramePageTest {
protected:
    // The item labels of the one bar of the page, whichever of the four it is.
    QStringList barLabels() const
    {
        // With one bar on the page, three of the four loops add nothing and the list is that bar's
        // labels in item order. Two bars of different types would be joined in the order of these
        // loops, not in page order.
        QStringList labels;
        for (const auto* bar : viewsOf<tk::BottomNavigationBar>())
            for (const auto& item : bar->props().items)
                labels << item.label;
        for (const auto* bar : viewsOf<tk::CupertinoTabBar>())
            for (const auto& item : bar->props().items)
                labels << item.label;
        for (const auto* bar : viewsOf<tk::NavigationBar>())
            for (const auto& destination : bar->props().destinations)
                labels << destination.label;
        for (const auto* rail : viewsOf<tk::NavigationRail>()) {
            for (const auto& destination : rail->props().destinations) {
                // The rail's label is a view rather than a string, so its text is read through a
                // cast. A label that is null or another kind of view gives "?", which keeps it
                // apart from a Text with empty data.
                const auto* text = dynamic_cast<const tk::Text*>(destination.label.get());
                labels << (text ? text->props().data : u"?"_qs);
            }
        }
        return labels;
    }
};

// Element name, then the id a child needs to count as an item. The order matters: the index test
// below pairs these rows by position with its parameter names and treats the first two as the
// onTap bars.
const char* const kBars[][2] = {
    {"BottomNavigationBar", "item"},
    {"CupertinoTabBar", "item"},
    {"NavigationBar", "destination"},
    {"NavigationRail", "destination"},
};

TEST_F(NavigationBuildersTest, ABarWithoutItemsYieldsNoView)
{
    for (const auto& bar : kBars) {
        // The second child's id becomes 'items' or 'destinations', one letter too long, so the id
        // has to match exactly. The first child has no id at all.
        showPage(u"Column\n  %1 key:'bar'\n    Text 'not an item' key:'plain'\n"
                 "    Text 'other' id:'%2s'"_qs.arg(QString::fromUtf8(bar[0]),
                                                    QString::fromUtf8(bar[1])));
        EXPECT_FALSE(shows(u"bar"_qs)) << bar[0];
        // The child does not take the place of the missing bar either; nothing of the element is
        // left on the page.
        EXPECT_FALSE(shows(u"plain"_qs)) << bar[0];
    }
}

TEST_F(NavigationBuildersTest, ItemLabelsFollowTheirExpressionsOnEveryBar)
{
    for (const auto& bar : kBars) {
        // A rail beside its page, the other bars below it.
        const bool rail = QByteArray(bar[0]) == "NavigationRail";
        // Three of the four children carry the item id. The label comes from the label parameter
        // and not from the Text's own words ('h', 'm'), so the third item has an empty label, and
        // the fourth child is no item.
        showPage(u"@name:'Home'\n@count:2\n%3\n"
                 "  Expanded\n    Text 'page'\n"
                 "  %1\n"
                 "    Text 'h' id:%2 label:$name\n"
                 "    Text 'm' id:%2 label:{'Mail ' + count}\n"
                 "    Text 'x' id:%2\n"
                 "    Text 'not an item'"_qs.arg(QString::fromUtf8(bar[0]),
                                                 QString::fromUtf8(bar[1]),
                                                 rail ? u"Row"_qs : u"Column"_qs));
        // {'Mail ' + count} with count 2 gives "Mail 2". QString() equals an empty string, so on
        // the rail the unlabelled item must still hold a Text, or "?" would appear here.
        EXPECT_EQ(barLabels(), (QStringList{u"Home"_qs, u"Mail 2"_qs, QString()})) << bar[0];
        set(u"name"_qs, Value(u"Start"_qs));
        set(u"count"_qs, Value(3));
        EXPECT_EQ(barLabels(), (QStringList{u"Start"_qs, u"Mail 3"_qs, QString()})) << bar[0];
    }
}

TEST_F(NavigationBuildersTest, ATapReportsTheIndexAndTheHighlightFollowsOnlyTheVariable)
{
    // tapped starts at -1, which no item can report. The callback writes tapped while the bar
    // reads selected, so a highlight that moved after the tap could only come from state the bar
    // kept itself.
    showPage(u"@selected:0\n@tapped:-1\nColumn\n"
             "  Expanded\n    Text 'page'\n"
             "  NavigationBar selectedIndex:$selected onDestinationSelected:(index) {tapped = "
             "index}\n"
             "    Text 'A' id:destination key:'a' label:'Inbox'\n"
             "    Text 'B' id:destination key:'b' label:'Sent'\n"
             "    Text 'C' id:destination key:'c' label:'Drafts'"_qs);
    tapKey(u"c"_qs);
    // 'c' is the third item and indexes count from 0.
    EXPECT_EQ(valueOf(u"tapped"_qs), Value(2));
    // The size is asserted first because element 0 is read right after.
    ASSERT_EQ(viewsOf<tk::NavigationBar>().size(), 1u);
    EXPECT_EQ(viewsOf<tk::NavigationBar>()[0]->props().selectedIndex, 0);

    set(u"selected"_qs, valueOf(u"tapped"_qs));
    // Copying the reported 2 into selected is what moves the highlight.
    EXPECT_EQ(viewsOf<tk::NavigationBar>()[0]->props().selectedIndex, 2);
}

// Indexes outside the items are handed over as written (the bars clamp them when they draw the
// highlight): the bar still shows every item, and a tap reports the tapped one.
TEST_F(NavigationBuildersTest, AnIndexOutsideTheItemsStillShowsTheBarAndReportsTaps)
{
    // Parallel to kBars: the first two bars name the parameter currentIndex, the last two
    // selectedIndex.
    const char* const indexParams[] = {"currentIndex", "currentIndex", "selectedIndex",
                                       "selectedIndex"};
    for (std::size_t i = 0; i < std::size(kBars); ++i) {
        // With three items the valid indexes are 0 to 2, so 7 lies above the range and -2 below
        // it.
        for (const int index : {7, -2}) {
            SCOPED_TRACE(std::string(kBars[i][0]) + " " + std::to_string(index));
            const QString callback = i < 2 ? u"onTap"_qs : u"onDestinationSelected"_qs;
            // The chained arg calls fill the lowest markers still open: the first takes %1 and %2,
            // the index %3, the last %4 and %5. Reordering the calls would put values in the wrong
            // places.
            showPage(u"@tapped:-1\nColumn\n  Expanded\n    Text 'page' key:'page'\n"
                     "  %1 %2:%3 %4:(index) {tapped = index}\n"
                     "    Text 'A' id:%5 key:'a' label:'A'\n"
                     "    Text 'B' id:%5 key:'b' label:'B'\n"
                     "    Text 'C' id:%5 key:'c' label:'C'"_qs
                         .arg(QString::fromUtf8(kBars[i][0]), QString::fromUtf8(indexParams[i]))
                         .arg(index)
                         .arg(callback, QString::fromUtf8(kBars[i][1])));
            EXPECT_TRUE(shows(u"page"_qs));
            EXPECT_EQ(barLabels(), (QStringList{u"A"_qs, u"B"_qs, u"C"_qs}));
            // The Material bars say which item they highlight instead; the Cupertino bar
            // highlights none.
            const std::vector<tk::Issue> issues = tester.takeIssues();
            // The std::string makes this a comparison of the text; two const char pointers would
            // compare addresses.
            if (kBars[i][0] == std::string("CupertinoTabBar")) {
                EXPECT_TRUE(issues.empty());
            } else {
                // Clamped to the three items, 7 becomes 2 and -2 becomes 0.
                const QString highlighted =
                    index > 0 ? u"item 2 is selected"_qs : u"item 0 is selected"_qs;
                // Stops the test here when nothing was reported, since issues[0] would then read
                // past the end.
                ASSERT_FALSE(issues.empty());
                EXPECT_TRUE(issues[0].message.contains(highlighted))
                    << issues[0].message.toStdString();
            }
            tapKey(u"b"_qs);
            // The second item reports 1 whichever index the bar was given, so the clamped
            // highlight does not leak into the callback.
            EXPECT_EQ(valueOf(u"tapped"_qs), Value(1));
        }
    }
}

TEST_F(NavigationBuildersTest, OnlyShiftingGivesTheShiftingBottomBar)
{
    // Each type string is pasted onto the bar's line. An unknown word and a missing parameter both
    // fall back to fixed, and the page has four items, so the item count does not turn the bar
    // into a shifting one.
    const struct {
        const char* type;
        tk::BottomNavigationBarType expected;
    } cases[] = {{"type:shifting", tk::BottomNavigationBarType::shifting},
                 {"type:fixed", tk::BottomNavigationBarType::fixed},
                 {"type:'wobbly'", tk::BottomNavigationBarType::fixed},
                 {"", tk::BottomNavigationBarType::fixed}};
    for (const auto& c : cases) {
        showPage(u"Column\n  BottomNavigationBar %1\n"
                 "    Text 'a' id:item label:'A'\n    Text 'b' id:item label:'B'\n"
                 "    Text 'c' id:item label:'C'\n    Text 'd' id:item label:'D'"_qs.arg(
                     QString::fromUtf8(c.type)));
        const auto bars = viewsOf<tk::BottomNavigationBar>();
        ASSERT_EQ(bars.size(), 1u) << c.type;
        EXPECT_EQ(bars[0]->effectiveType(), c.expected) << c.type;
    }
}

TEST_F(NavigationBuildersTest, TabsSwitchPagesAndAChildWithoutAViewStillHoldsATab)
{
    // The middle tab is an element that yields no view. It has to keep its place, because tabs and
    // pages are matched by position: without it 'Three' would be the second tab and open the
    // second page.
    showPage(u"DefaultTabController length:3\n"
             "  Column\n"
             "    TabBar\n"
             "      Text 'One' key:'tab1'\n"
             "      CupertinoListTile\n"
             "      Text 'Three' key:'tab3'\n"
             "    Expanded\n"
             "      TabBarView\n"
             "        Text 'first page' key:'page1'\n"
             "        Text 'second page' key:'page2'\n"
             "        Text 'third page' key:'page3'"_qs);
    const auto bars = viewsOf<tk::TabBar>();
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0]->props().tabs.size(), 3u);
    EXPECT_TRUE(shows(u"page1"_qs));
    EXPECT_FALSE(shows(u"page3"_qs));
    // The empty middle tab takes its third of the width.
    EXPECT_GT(rectOf(u"tab3"_qs).left, 400.0 * 2 / 3);

    tapKey(u"tab3"_qs);
    // The page change is animated, so the page's position is compared only after the movement has
    // ended. A left edge of 0 then means the third page has fully arrived.
    tester.pumpAndSettle();
    EXPECT_TRUE(shows(u"page3"_qs));
    EXPECT_EQ(rectOf(u"page3"_qs).left, 0);
}

} // namespace
} // namespace quorl::testing
