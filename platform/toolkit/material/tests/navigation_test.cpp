// The index-driven bars: taps report the item's index and change nothing by themselves, an
// index outside the items selects the nearest one (reported once), fixed and shifting bottom
// bars, the navigation bar's label behaviours, and the rail's widths, labels and group
// alignment.

#include "toolkit/material/navigation_bars.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/implicit_animations.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

namespace tk {
namespace navigation_test {

using quorl::Value;

// The Text view showing `text` (not the paragraph it builds).
Finder labelText(const QString& text)
{
    // The class is compared by the address of its kViewClass, so another view that shows the same
    // string does not match and a label counts once. The text is captured by copy, which lets the
    // finder outlive the caller's string. The first argument only describes the finder.
    return Finder::byPredicate(u"Text \""_qs + text + u'"', [text](const Element& e) {
        return &e.view().viewClass() == &Text::kViewClass && e.view().shownText() == text;
    });
}

// A box without text, so that labelText can only find labels, whichever bar the item ends up in.
ViewPtr glyph()
{
    return make<SizedBox>({.width = 24.0, .height = 24.0});
}

// Labels are consecutive letters: a count of 3 gives A, B and C for indexes 0, 1 and 2. The tests
// look items up by these letters, so the letter and the index must stay in step.
std::vector<BottomNavigationBarItem> bottomItems(int count)
{
    std::vector<BottomNavigationBarItem> items;
    for (int i = 0; i < count; ++i)
        items.push_back({.icon = glyph(), .label = QString(QChar(u'A' + i))});
    return items;
}

// The same letters as bottomItems, which lets one test tap "C" in any of the bars and expect index
// 2.
std::vector<NavigationDestination> barDestinations(int count)
{
    std::vector<NavigationDestination> items;
    for (int i = 0; i < count; ++i)
        items.push_back({.icon = glyph(), .label = QString(QChar(u'A' + i))});
    return items;
}

// The rail takes its label as a view and not as a string. It has to be a Text, since labelText
// matches no other view class.
std::vector<NavigationRailDestination> railDestinations(int count)
{
    std::vector<NavigationRailDestination> items;
    for (int i = 0; i < count; ++i)
        items.push_back({.icon = glyph(), .label = make<Text>({.data = QString(QChar(u'A' + i))})});
    return items;
}

// Written to failure messages as a number: 0, 1 or 2 in this order.
enum class BarKind { bottomNavigation, navigation, rail };

// Hides the different property names of the three bars, so that one test body can drive them all.
// Each gets three items, the selected index and the same callback.
ViewPtr barOf(BarKind kind, int selected, std::function<void(int)> onSelect)
{
    switch (kind) {
    case BarKind::bottomNavigation:
        return make<BottomNavigationBar>(
            {.items = bottomItems(3), .onTap = std::move(onSelect), .currentIndex = selected});
    case BarKind::navigation:
        return make<NavigationBar>({.destinations = barDestinations(3),
                                    .selectedIndex = selected,
                                    .onDestinationSelected = std::move(onSelect)});
    case BarKind::rail:
        // Labels must be shown on every destination here: with labelType none a compact rail has
        // no label views, and a tap aimed at "C" would find nothing.
        return make<NavigationRail>({.destinations = railDestinations(3),
                                     .selectedIndex = selected,
                                     .onDestinationSelected = std::move(onSelect),
                                     .labelType = NavigationRailLabelType::all});
    }
    // Each enumerator returns above, so only a value outside the enum gets here.
    return nullptr;
}

// globalRect takes a finder, so an element that was already found is wrapped in a predicate that
// compares addresses. This measures one of several elements of the same type. The element must
// still be in the tree, so don't pump a changed view between finding and measuring it.
Rect rectOf(ViewTester& t, Element* element)
{
    return t.globalRect(Finder::byPredicate(
        u"that element"_qs, [element](const Element& candidate) { return &candidate == element; }));
}

// The callback only records. No new index is pumped between the taps, so both reach a bar that was
// given index 0, and C followed by B must give 2, 1 in the order of the taps.
TEST(NavigationBarsTest, TapsReportTheIndexAndLeaveTheSelectionToTheOwner)
{
    for (BarKind kind : {BarKind::bottomNavigation, BarKind::navigation, BarKind::rail}) {
        // A tester for each kind, so that no state of the bar before it is left.
        ViewTester t({.size = {300, 400}});
        std::vector<int> taps;
        t.pumpView(make<Align>({.alignment = Alignment::bottomCenter(),
                                .child = barOf(kind, 0, [&](int i) { taps.push_back(i); })}));
        t.tap(labelText(u"C"_qs));
        t.tap(labelText(u"B"_qs));
        t.pumpAndSettle();
        EXPECT_EQ(taps, (std::vector<int>{2, 1})) << int(kind);
    }
}

// All three indexes go through one tester on purpose: the single issue expected at the end is
// counted over the whole loop, and a tester for each index could not show that the report isn't
// repeated.
TEST(NavigationBarsTest, IndexOutsideTheItemsSelectsTheNearestAndIsReportedOnce)
{
    ViewTester t({.size = {300, 400}});
    // With three items, 7 and 9 are limited to 2, and -2 to 0.
    for (int index : {7, 9, -2}) {
        t.pumpView(make<Align>({.alignment = Alignment::bottomCenter(),
                                .child = make<NavigationBar>({.destinations = barDestinations(3),
                                                              .selectedIndex = index})}));
        t.pumpAndSettle();
        // Each destination has one AnimatedOpacity, found in the order of the items: 1 for the
        // selected one and 0 for the others. What is read is the opacity the view was given, so
        // index 7 shows as 0, 0, 1.
        std::vector<double> shown;
        for (Element* e : t.findAll(Finder::byType<AnimatedOpacity>()))
            shown.push_back(static_cast<const AnimatedOpacity&>(e->view()).props().opacity);
        const std::vector<double> expected =
            index < 0 ? std::vector<double>{1, 0, 0} : std::vector<double>{0, 0, 1};
        EXPECT_EQ(shown, expected) << index;
    }
    // takeIssues is called only here, after the last index, so it covers 7, 9 and -2 together.
    EXPECT_EQ(t.takeIssues().size(), 1u);
}

TEST(NavigationBarsTest, BottomBarIsFixedUpToThreeItemsAndShiftingAbove)
{
    {
        ViewTester t({.size = {300, 400}});
        // Index 1 is selected, so A is an unselected item, and whether its label is found tells a
        // fixed bar from a shifting one.
        t.pumpView(make<Align>(
            {.alignment = Alignment::bottomCenter(),
             .child = make<BottomNavigationBar>({.items = bottomItems(3), .currentIndex = 1})}));
        EXPECT_EQ(t.findAll(labelText(u"A"_qs)).size(), 1u) << "fixed: every label";
        EXPECT_EQ(t.globalRect(Finder::byType<BottomNavigationBar>()).height(), 56);
    }
    {
        ViewTester t({.size = {360, 400}});
        t.pumpView(make<Align>(
            {.alignment = Alignment::bottomCenter(),
             .child = make<BottomNavigationBar>({.items = bottomItems(4), .currentIndex = 1})}));
        EXPECT_TRUE(t.findAll(labelText(u"A"_qs)).empty()) << "shifting: selected only";
        EXPECT_EQ(t.findAll(labelText(u"B"_qs)).size(), 1u);
    }
    {
        ViewTester t({.size = {360, 400}});
        // Four items would shift by default, as above. The explicit type overrides the count, so
        // the unselected A has its label again.
        t.pumpView(make<Align>(
            {.alignment = Alignment::bottomCenter(),
             .child = make<BottomNavigationBar>({.items = bottomItems(4),
                                                 .currentIndex = 1,
                                                 .type = BottomNavigationBarType::fixed})}));
        EXPECT_EQ(t.findAll(labelText(u"A"_qs)).size(), 1u);
    }
}

TEST(NavigationBarsTest, NavigationBarLabelBehaviours)
{
    // One label behaviour and how many of the labels A, B and C must then be in the tree. With
    // index 1 selected, onlyShowSelected leaves just B.
    struct LabelCase {
        NavigationDestinationLabelBehavior behavior;
        std::size_t labels;
    };
    const LabelCase cases[] = {{NavigationDestinationLabelBehavior::alwaysShow, 3},
                               {NavigationDestinationLabelBehavior::onlyShowSelected, 1},
                               {NavigationDestinationLabelBehavior::alwaysHide, 0}};
    for (const LabelCase& c : cases) {
        ViewTester t({.size = {300, 400}});
        t.pumpView(make<Align>({.alignment = Alignment::bottomCenter(),
                                .child = make<NavigationBar>({.destinations = barDestinations(3),
                                                              .selectedIndex = 1,
                                                              .labelBehavior = c.behavior})}));
        // The finder looks at the views in the tree, so a label that was merely made transparent
        // would still be counted.
        std::size_t labels = 0;
        for (const char* name : {"A", "B", "C"})
            labels += t.findAll(labelText(QString::fromLatin1(name))).size();
        EXPECT_EQ(labels, c.labels) << int(c.behavior);
        // The height stays the same even when no label is shown, so a change of behaviour doesn't
        // move the page above.
        EXPECT_EQ(t.globalRect(Finder::byType<NavigationBar>()).height(), 80);
    }
}

TEST(NavigationBarsTest, RailWidthsLabelsAndGroupAlignment)
{
    // The properties given to the rail, followed by what is expected of it.
    struct RailCase {
        const char* name;
        bool extended;
        NavigationRailLabelType labels;
        // Places the group in the free height: -1 at the top, 0 in the middle, 1 at the bottom.
        double alignment;
        double width;
        std::size_t shownLabels;
        // Expected top of the first destination. A negative value means that the position isn't
        // checked, as in the two cases with labelType all or selected.
        double firstTop;
    };
    // 400 high: padding 8, then the group of three destinations of 56 (72 with labels) in the
    // remaining 392; the indicator sits 12 below the top of a 56-high destination.
    const RailCase cases[] = {
        {"compact", false, NavigationRailLabelType::none, -1, 80, 0, 8},
        {"all labels", false, NavigationRailLabelType::all, -1, 80, 3, -1},
        {"selected label", false, NavigationRailLabelType::selected, -1, 80, 1, -1},
        {"extended", true, NavigationRailLabelType::none, -1, 256, 3, 8},
        {"centred group", false, NavigationRailLabelType::none, 0, 80, 0, 120},
        {"bottom group", false, NavigationRailLabelType::none, 1, 80, 0, 232},
    };
    for (const RailCase& c : cases) {
        ViewTester t({.size = {600, 400}});
        // Align lets the rail choose its own width, and the box fixes the height at 400, on which
        // the expected tops depend.
        t.pumpView(make<Align>({.alignment = Alignment::topLeft(),
                                .child = make<SizedBox>({.height = 400.0,
                                                         .child = make<NavigationRail>(
                                                             {.extended = c.extended,
                                                              .destinations = railDestinations(3),
                                                              .selectedIndex = 0,
                                                              .groupAlignment = c.alignment,
                                                              .labelType = c.labels})})}));
        EXPECT_EQ(t.globalRect(Finder::byType<NavigationRail>()).width(), c.width) << c.name;
        std::size_t labels = 0;
        for (const char* name : {"A", "B", "C"})
            labels += t.findAll(labelText(QString::fromLatin1(name))).size();
        EXPECT_EQ(labels, c.shownLabels) << c.name;
        const auto indicators = t.findAll(Finder::byType<AnimatedOpacity>());
        // This has to be an ASSERT, because front() below needs a non-empty list. A failure ends
        // the whole test, so the remaining cases don't run.
        ASSERT_EQ(indicators.size(), 3u) << c.name;
        if (c.firstTop >= 0) {
            // For the compact rail this is 8 + 12 = 20, for the centred group 120 + 12 = 132.
            EXPECT_EQ(rectOf(t, indicators.front()).top, c.firstTop + 12) << c.name;
        }
    }
}

} // namespace navigation_test
} // namespace tk
