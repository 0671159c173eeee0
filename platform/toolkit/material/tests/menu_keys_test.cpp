// Menus by keyboard: a dropdown reached with Tab and opened by its keys, an open menu's
// highlight, choice and dismissal, and the focus going back when the menu closes, all in a page
// where something already has the focus.

#include "toolkit/material/dropdown_button.h"
#include "toolkit/material/material.h"
#include "toolkit/material/popup_menu_button.h"
#include "toolkit/material/theme.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

namespace tk {
namespace {

using quorl::Value;

// Drives dropdown and popup menus with keys and taps, then checks which entry is highlighted, what
// the callbacks received and where the focus ended. Entries are found by their text below a
// Material, and the highlight is read from the Container around that text. The dropdown fixture
// puts the button between two focus nodes, so that Tab has a known start and a wrong place to
// land. The popup and style tests build their own pages, directly in an Overlay or in a Navigator.
// A frame is pumped after input before the tree is searched, because the finders see only what has
// been built.
Finder label(const QString& text)
{
    return Finder::byPredicate(u"label " + text, [text](const Element& e) {
        return dynamic_cast<const Text*>(&e.view()) && e.view().shownText() == text;
    });
}

// Any Material above the text is enough, not just the menu's. Where the page itself sits in a
// Material, the closed button's label matches too, so callers must allow for that.
Finder menuItem(const QString& text)
{
    return Finder::descendant(Finder::byType<Material>(), label(text));
}

// The labels of the open menu's entries that are drawn highlighted.
QStringList highlighted(ViewTester& t, const QStringList& names)
{
    // Names are collected in the order of the argument, not of the tree, so the expected lists
    // follow the order in which the caller names them.
    QStringList out;
    for (const QString& name : names) {
        const std::vector<Element*> found = t.findAll(menuItem(name));
        // A name that is not on screen is skipped, so a closed or partial menu gives a shorter
        // list and not a failure.
        if (found.empty())
            continue;
        // The menu's entry (the page may show the same label, in the dropdown).
        for (Element* e = found.back(); e; e = e->parent()) {
            // Walks up from the text to its nearest Container and stops there. A colour set on it
            // means highlighted; going on would pick up colours of containers that surround the
            // whole menu.
            if (const auto* box = dynamic_cast<const Container*>(&e->view())) {
                if (box->props().color)
                    out << name;
                break;
            }
        }
    }
    return out;
}

// The order is the menu order, so Apple and Damson are the ends that Home, End and wrapping reach.
const QStringList kFruit{u"Apple"_qs, u"Banana"_qs, u"Cherry"_qs, u"Damson"_qs};

// The modifiers default to none, so a row in the case table usually names just the key.
struct KeyPress {
    std::uint64_t key;
    int modifiers = 0;
};

// A page whose first node has the focus, with a dropdown after it (Cherry selected, Banana
// disabled).
class DropdownKeysTest : public ::testing::Test {
protected:
    // Each case calls this again on the same tester. It pumps a page with a new route, lets it
    // settle and puts the focus on the first node.
    void start()
    {
        auto page = std::make_shared<PageRoute>(
            PageRoute::Options{.builder = [this](BuildContext&, const AnimationPtr&) -> ViewPtr {
                // The list is made afresh in each build, because it is moved into the dropdown
                // below.
                std::vector<DropdownMenuItem> items;
                for (const QString& name : kFruit)
                    items.push_back({.value = Value(name),
                                     .child = make<Text>({.data = name}),
                                     .enabled = name != u"Banana"_qs});
                return make<Material>(
                    {.child = make<Column>(
                         {.crossAxisAlignment = CrossAxisAlignment::start,
                          .children = {
                              make<Focus>({.child = make<SizedBox>({.width = 40, .height = 20}),
                                           .focusNode = before}),
                              make<DropdownButton>(
                                  {.items = std::move(items),
                                   .value = value,
                                   .onChanged = [this](const Value& v) { changes.push_back(v); }}),
                              make<Focus>({.child = make<SizedBox>({.width = 40, .height = 20}),
                                           .focusNode = after})}})});
            }});
        t.pumpView(make<Navigator>({.initialRoutes = {page}}));
        t.pumpAndSettle();
        // Needed on every call: an earlier case leaves the focus on the dropdown, and Tab would
        // then start from the wrong place.
        before->requestFocus();
        t.pump();
    }
    // Apple is a reliable sign because the closed button shows only the selected Cherry. Asking
    // for Cherry would also find the button's own label.
    bool menuOpen() { return !t.findAll(menuItem(u"Apple"_qs)).empty(); }
    // The test holds no pointer to the dropdown's own focus node, so it recognises it by its debug
    // label. With no focus at all the answer is false.
    bool dropdownHasFocus()
    {
        FocusNode* primary = t.binding().focusManager().primaryFocus();
        return primary && primary->debugLabel() == u"dropdown"_qs;
    }

    ViewTester t;
    FocusNodePtr before =
        std::make_shared<FocusNode>(FocusNode::Options{.debugLabel = u"before"_qs});
    // Comes after the dropdown in the page, so it is where Tab would go if an open menu let the
    // focus out.
    FocusNodePtr after = std::make_shared<FocusNode>(FocusNode::Options{.debugLabel = u"after"_qs});
    // Stays Cherry throughout, since onChanged only records the choice. Each case therefore opens
    // with the same item selected.
    Value value{u"Cherry"_qs};
    std::vector<Value> changes;
};

TEST_F(DropdownKeysTest, TheKeysOpenMoveThroughPickAndEscapeTheMenu)
{
    // The highlight is compared just before the last key is sent, and a missing choice means that
    // onChanged must not be called at all.
    struct Case {
        const char* name;
        std::vector<KeyPress> keys;
        QString highlightedBeforeLast;
        std::optional<QString> chosen;
    };
    // Each menu opens on Cherry. Down gives Damson and a second Down wraps to Apple; Up passes
    // over the disabled Banana, also to Apple; Home and then End finish on Damson. In the Escape
    // case Damson is highlighted but must not be reported.
    const Case cases[] = {
        {"Enter opens on the selected item, Down and Enter pick the next",
         {{LogicalKeyboardKey::enter},
          {LogicalKeyboardKey::arrowDown},
          {LogicalKeyboardKey::enter}},
         u"Damson"_qs,
         u"Damson"_qs},
        {"Space opens, Up skips the disabled item",
         {{LogicalKeyboardKey::space}, {LogicalKeyboardKey::arrowUp}, {LogicalKeyboardKey::enter}},
         u"Apple"_qs,
         u"Apple"_qs},
        {"Alt+Down opens, Down wraps from the last to the first",
         {{LogicalKeyboardKey::arrowDown, kAltModifier},
          {LogicalKeyboardKey::arrowDown},
          {LogicalKeyboardKey::arrowDown},
          {LogicalKeyboardKey::space}},
         u"Apple"_qs,
         u"Apple"_qs},
        {"End and Home jump to the ends",
         {{LogicalKeyboardKey::enter},
          {LogicalKeyboardKey::home},
          {LogicalKeyboardKey::end},
          {LogicalKeyboardKey::enter}},
         u"Damson"_qs,
         u"Damson"_qs},
        {"Escape closes without a choice",
         {{LogicalKeyboardKey::enter},
          {LogicalKeyboardKey::arrowDown},
          {LogicalKeyboardKey::escape}},
         u"Damson"_qs,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture lives through all the cases, so an earlier choice would otherwise count in
        // this one.
        changes.clear();
        start();
        ASSERT_EQ(t.binding().focusManager().primaryFocus(), before.get());
        t.sendKey(LogicalKeyboardKey::tab);
        ASSERT_TRUE(dropdownHasFocus()) << "Tab reaches the dropdown";
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            // The last key closes the menu, so this is the final moment at which its highlight can
            // be read.
            if (i + 1 == c.keys.size()) {
                EXPECT_EQ(highlighted(t, kFruit), QStringList{c.highlightedBeforeLast});
            }
            // A true result means the key was handled. The frame after it rebuilds the menu, so
            // the next highlight check sees the move.
            EXPECT_TRUE(t.sendKey(c.keys[i].key, 0, c.keys[i].modifiers));
            t.pump();
            if (i == 0) {
                EXPECT_TRUE(menuOpen()) << "the first key opens the menu";
            }
        }
        // A closing menu may stay in the tree while it animates, so the test settles before
        // checking that it is gone.
        t.pumpAndSettle();
        EXPECT_FALSE(menuOpen());
        // Comparing the whole list also catches a choice reported twice, or one reported on
        // Escape.
        EXPECT_EQ(changes, c.chosen ? std::vector<Value>{Value(*c.chosen)} : std::vector<Value>{});
        EXPECT_TRUE(dropdownHasFocus()) << "the focus goes back to the dropdown";
    }
}

TEST_F(DropdownKeysTest, TheMenuOpensWithTheSelectedItemHighlighted)
{
    start();
    t.sendKey(LogicalKeyboardKey::tab);
    t.sendKey(LogicalKeyboardKey::enter);
    t.pump();
    ASSERT_TRUE(menuOpen());
    EXPECT_EQ(highlighted(t, kFruit), QStringList{u"Cherry"_qs});
    // Tab stays in the open menu.
    EXPECT_TRUE(t.sendKey(LogicalKeyboardKey::tab));
    t.pump();
    EXPECT_TRUE(menuOpen());
    // Tab may move within the menu or do nothing, but it must not reach the node that follows the
    // dropdown on the page.
    EXPECT_NE(t.binding().focusManager().primaryFocus(), after.get());
}

TEST(PopupMenuKeysTest, AMenuOpenedByTapTakesTheKeysFromAFocusedNodeAndGivesThemBack)
{
    ViewTester t;
    // Stands for whatever had the focus before the menu opened. The test keeps the pointer so that
    // it can ask the node directly whether the focus came back.
    const auto field = std::make_shared<FocusNode>(FocusNode::Options{.debugLabel = u"field"_qs});
    std::vector<Value> selected;
    int canceled = 0;
    // The page sits straight in an Overlay with no Navigator, so the menu has to open and close
    // without a route stack to rely on.
    t.pumpView(make<Overlay>(
        {.initialEntries = {std::make_shared<OverlayEntry>(
             OverlayEntry::Options{.builder = [&](BuildContext&) -> ViewPtr {
                 // No Material is placed around this page, unlike in the dropdown fixture, so the
                 // texts found by menuItem come from the open menu.
                 return make<Column>(
                     {.children = {
                          make<Focus>({.child = make<SizedBox>({.width = 40, .height = 20}),
                                       .focusNode = field}),
                          make<PopupMenuButton>(
                              {.itemBuilder =
                                   [](BuildContext&) {
                                       return std::vector<PopupMenuItem>{
                                           {.value = Value(u"edit"_qs),
                                            .child = make<Text>({.data = u"Edit"_qs})},
                                           {.value = Value(u"drop"_qs),
                                            .child = make<Text>({.data = u"Drop"_qs})}};
                                   },
                               .onSelected = [&](const Value& v) { selected.push_back(v); },
                               .onCanceled = [&] { ++canceled; }})}});
             }})}}));
    field->requestFocus();
    t.pump();
    // Both rounds share one tester. The second also shows that the menu can be opened again after
    // a choice, and that Escape restores the focus just as a choice does.
    for (const bool pick : {true, false}) {
        SCOPED_TRACE(pick ? "picked" : "escaped");
        t.tap(Finder::byType<PopupMenuButton>());
        t.pump();
        ASSERT_FALSE(t.findAll(menuItem(u"Edit"_qs)).empty());
        // A popup menu has no selected value to start from, so its first entry is highlighted,
        // although it was opened by a tap.
        EXPECT_EQ(highlighted(t, {u"Edit"_qs, u"Drop"_qs}), QStringList{u"Edit"_qs});
        if (pick) {
            // The field had the focus until the tap. The highlight moving to Drop shows that the
            // keys now go to the menu.
            t.sendKey(LogicalKeyboardKey::arrowDown);
            t.pump();
            EXPECT_EQ(highlighted(t, {u"Edit"_qs, u"Drop"_qs}), QStringList{u"Drop"_qs});
            t.sendKey(LogicalKeyboardKey::enter);
        } else {
            t.sendKey(LogicalKeyboardKey::escape);
        }
        t.pumpAndSettle();
        EXPECT_TRUE(t.findAll(menuItem(u"Edit"_qs)).empty());
        EXPECT_TRUE(field->hasPrimaryFocus()) << "the focus goes back where it was";
    }
    // The lists are not cleared between rounds: one choice and one cancel in total prove that
    // choosing does not also cancel, and that Escape does not also select.
    EXPECT_EQ(selected, std::vector<Value>{Value(u"drop"_qs)});
    EXPECT_EQ(canceled, 1);
}

// A popup menu button is a stop of the Tab order: Enter opens its menu, drawn in the theme of the
// page that holds the button although the overlay sits above that theme.
TEST(PopupMenuKeysTest, TabReachesTheButtonAndEnterOpensItsMenuInThePagesTheme)
{
    ViewTester t;
    ColorScheme scheme = ColorScheme::dark();
    // An unusual surface colour marks this theme, so finding it in the menu cannot be a
    // coincidence with a default scheme.
    scheme.surface = Color(0xFF123456);
    const auto field = std::make_shared<FocusNode>(FocusNode::Options{.debugLabel = u"field"_qs});
    std::vector<Value> selected;
    t.pumpView(make<Overlay>(
        {.initialEntries = {std::make_shared<OverlayEntry>(
             OverlayEntry::Options{.builder = [&](BuildContext&) -> ViewPtr {
                 // The Theme is inside the overlay entry, so a menu added to the overlay as
                 // another entry would not inherit it from its parents. The button has to hand it
                 // on.
                 return make<Theme>(
                     {.data = ThemeData::fromScheme(scheme),
                      .child = make<Material>(
                          {.child = make<Column>(
                               {.children = {
                                    make<Focus>(
                                        {.child = make<SizedBox>({.width = 40, .height = 20}),
                                         .focusNode = field}),
                                    make<PopupMenuButton>(
                                        {.itemBuilder =
                                             [](BuildContext&) {
                                                 return std::vector<PopupMenuItem>{
                                                     {.value = Value(u"edit"_qs),
                                                      .child = make<Text>({.data = u"Edit"_qs})}};
                                             },
                                         .onSelected =
                                             [&](const Value& v) { selected.push_back(v); },
                                         .child = make<SizedBox>({.width = 40, .height = 20})})}})})});
             }})}}));
    field->requestFocus();
    t.pump();
    t.sendKey(LogicalKeyboardKey::tab);
    t.pump();
    EXPECT_FALSE(field->hasPrimaryFocus()) << "Tab moved on to the button";
    t.sendKey(LogicalKeyboardKey::enter);
    // Settles so that the menu is fully open and ready for the second Enter.
    t.pumpAndSettle();
    const std::vector<Element*> items = t.findAll(menuItem(u"Edit"_qs));
    ASSERT_FALSE(items.empty()) << "Enter opened the menu";
    // Theme::of looks up from the entry's own element, so this checks the theme that the menu's
    // content really receives, not just the colour of its surface.
    EXPECT_EQ(Theme::of(*items.back()).colorScheme.surface, Color(0xFF123456));
    // No arrow key is needed, because the menu opens with its first entry highlighted and Enter
    // picks that one.
    t.sendKey(LogicalKeyboardKey::enter);
    t.pumpAndSettle();
    EXPECT_EQ(selected, std::vector<Value>{Value(u"edit"_qs)});
}

// A popup menu on a page of a navigator: an item chosen by a tap is reported once and the menu
// leaves the screen, as it does when the item is chosen by keys.
TEST(PopupMenuTapTest, AnItemTappedOnANavigatorPageClosesTheMenu)
{
    ViewTester t;
    std::vector<Value> selected;
    // Here the button lives on a route. The menu has to leave the screen by itself while the page
    // below it stays.
    auto page = std::make_shared<PageRoute>(
        PageRoute::Options{.builder = [&](BuildContext&, const AnimationPtr&) -> ViewPtr {
            return make<Material>(
                {.child = make<Align>(
                     {.alignment = Alignment::topLeft(),
                      .child = make<PopupMenuButton>(
                          {.itemBuilder =
                               [](BuildContext&) {
                                   return std::vector<PopupMenuItem>{
                                       {.value = Value(u"edit"_qs),
                                        .child = make<Text>({.data = u"Edit"_qs})},
                                       {.value = Value(u"drop"_qs),
                                        .child = make<Text>({.data = u"Drop"_qs})}};
                               },
                           .onSelected = [&](const Value& v) { selected.push_back(v); }})})});
        }});
    t.pumpView(make<Navigator>({.initialRoutes = {page}}));
    t.pumpAndSettle();
    // The second round would fail at the button if the first had left anything behind that blocks
    // taps, or had removed the page along with the menu.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        t.tap(Finder::byType<PopupMenuButton>());
        // Lets the menu reach its final place and size, so that the tap on an entry lands where
        // the finder measured it.
        t.pumpAndSettle();
        ASSERT_FALSE(t.findAll(menuItem(u"Drop"_qs)).empty());
        t.tap(menuItem(u"Drop"_qs));
        t.pumpAndSettle();
        EXPECT_TRUE(t.findAll(menuItem(u"Drop"_qs)).empty()) << "the menu is gone";
    }
    // Exactly one entry per round: a tap reported twice would make the list longer than two.
    EXPECT_EQ(selected, (std::vector<Value>{Value(u"drop"_qs), Value(u"drop"_qs)}));
}

TEST(DropdownStyleTest, ElevationColourAndCornersReachTheOpenMenu)
{
    ViewTester t;
    t.pumpView(make<Overlay>(
        {.initialEntries = {std::make_shared<OverlayEntry>(
             OverlayEntry::Options{.builder = [](BuildContext&) -> ViewPtr {
                 // The page holds no Material of its own, so the last one found after the tap is
                 // taken as the menu's surface.
                 return make<Center>(
                     {.child = make<DropdownButton>(
                          {.items = {{.value = Value(1), .child = make<Text>({.data = u"One"_qs})}},
                           .value = Value(1),
                           .onChanged = [](const Value&) {},
                           .elevation = 16,
                           .dropdownColor = Color(0xFF102030),
                           .borderRadius = BorderRadius::circular(12)})});
             }})}}));
    t.tap(Finder::byType<DropdownButton>());
    // One frame is enough to build the menu. The checks read the properties given to its Material,
    // not painted output, so no animation has to finish.
    t.pump();
    const std::vector<Element*> menus = t.findAll(Finder::byType<Material>());
    ASSERT_FALSE(menus.empty());
    // The static_cast is valid because the finder matched on the type Material. The reference
    // points into the live view, so it must not be used after another pump.
    const auto& menu = static_cast<const Material&>(menus.back()->view()).props();
    // The three values set on the button must arrive unchanged; a menu that fell back to its
    // defaults would show different ones.
    EXPECT_EQ(menu.elevation, 16);
    EXPECT_EQ(menu.color, Color(0xFF102030));
    EXPECT_EQ(menu.borderRadius, BorderRadius::circular(12));
}

} // namespace
} // namespace tk
