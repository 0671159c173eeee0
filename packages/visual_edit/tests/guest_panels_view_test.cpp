/*
 * Mounts the guest tree view and the inspector panel in a view tester, each on a real bus whose
 * callbacks are replaced by recorders. Data goes in through the bus, input comes as taps, keys and
 * focus changes, and the results are read from the shown texts, the bus's selection and the
 * recorded calls. After a change the tests pump a frame before looking at the texts, while the
 * selection can be read from the bus at once.
 */
#include "visual_edit/guest_inspector_panel.h"
#include "visual_edit/guest_tree_view.h"

#include "editing/guest_inspector_bus.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/focus_manager.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::Literals::StringLiterals;

// Nodes carry no parent link here: the tree's shape follows from their order and depth alone.
InspectorTreeNode node(QString id, QString name, int depth)
{
    InspectorTreeNode made;
    made.id = std::move(id);
    made.name = std::move(name);
    made.depth = depth;
    return made;
}

// True when at least one view with this text is in the tree as last pumped, so a change must be
// pumped before asking.
bool shows(const tk::ViewTester& t, const QString& text)
{
    return !t.findAll(tk::Finder::byText(text)).empty();
}

// A, B, C, D of depths 0, 1, 2, 1, driven through taps and the arrow keys.
TEST(GuestTreeView, CollapsesSelectsAndWalksTheTreeWithTheKeys)
{
    GuestInspectorBus bus;
    QStringList highlighted;
    // Takes the place of the guest: it records which nodes it is asked to highlight and finishes
    // at once.
    bus.onHighlight = [&](QString id) -> Task<> {
        highlighted << id;
        co_return;
    };
    // Row "c" at depth 2 follows "b" at depth 1 and so is its child; "d", back at depth 1, is a
    // child of "a".
    bus.setData({node(u"a"_s, u"Column"_s, 0), node(u"b"_s, u"Row"_s, 1),
                 node(u"c"_s, u"Text"_s, 2), node(u"d"_s, u"Image"_s, 1)},
                {}, std::nullopt);
    tk::ViewTester t;
    t.pumpView(tk::make<GuestTreeView>({.bus = &bus}), tk::Size{300, 400});
    t.pump();
    EXPECT_TRUE(shows(t, u"Tree (4)"_s));
    EXPECT_TRUE(shows(t, u"Text"_s));

    // The toggle's key ends in the node's id, and it is separate from the row's own key, which
    // selects.
    t.tap(tk::Finder::byKey(Value(u"guest-tree:toggle:b"_s)));
    t.pump();
    EXPECT_FALSE(shows(t, u"Text"_s)) << "the collapsed row hides its child";
    EXPECT_TRUE(shows(t, u"Tree (4)"_s)) << "the title counts every node";
    EXPECT_FALSE(bus.selectedId()) << "collapsing selects nothing";

    // The bus's listeners hear a row chosen here: the preview publishes it for the inspector.
    std::vector<std::optional<QString>> heard;
    // Stores the selection as it stands at each notification, so the last entry shows what a
    // listener would have read.
    Subscription listening = bus.addListener([&] { heard.push_back(bus.selectedId()); });
    t.tap(tk::Finder::byKey(Value(u"guest-tree:row:d"_s)));
    t.pump();
    EXPECT_EQ(bus.selectedId(), u"d"_s);
    // A single entry: collapsing "b" earlier asked for no highlight.
    EXPECT_EQ(highlighted, QStringList{u"d"_s});
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), u"d"_s);
    EXPECT_TRUE(shows(t, u"✕ clear"_s));

    // Right on the collapsed B expands it; down then reaches C.
    EXPECT_TRUE(t.sendKey(tk::LogicalKeyboardKey::arrowUp));
    // Up from "d" has landed on "b", because the hidden "c" is skipped.
    EXPECT_TRUE(t.sendKey(tk::LogicalKeyboardKey::arrowRight));
    t.pump();
    EXPECT_TRUE(shows(t, u"Text"_s));
    EXPECT_TRUE(t.sendKey(tk::LogicalKeyboardKey::arrowDown));
    EXPECT_EQ(bus.selectedId(), u"c"_s);
    // Left on the leaf C goes to its parent.
    EXPECT_TRUE(t.sendKey(tk::LogicalKeyboardKey::arrowLeft));
    EXPECT_EQ(bus.selectedId(), u"b"_s);

    t.tap(tk::Finder::byKey(Value(u"guest-tree:clear"_s)));
    t.pump();
    EXPECT_FALSE(bus.selectedId());
    EXPECT_FALSE(shows(t, u"✕ clear"_s));
    EXPECT_EQ(heard.back(), std::nullopt) << "clearing is heard too";
}

// Reached by Tab alone, the tree draws a focus ring (no row is current yet) and its arrows work.
TEST(GuestTreeView, TabReachesTheTreeWhichShowsItsFocusAndTakesTheArrows)
{
    GuestInspectorBus bus;
    bus.onHighlight = [](QString) -> Task<> { co_return; };
    bus.setData({node(u"a"_s, u"Column"_s, 0), node(u"b"_s, u"Text"_s, 1)}, {}, std::nullopt);
    tk::ViewTester t;
    t.pumpView(tk::make<GuestTreeView>({.bus = &bus}), tk::Size{300, 400});
    t.pump();
    // The ring is recognised by a decoration painted in the foreground; for views of another type
    // the cast gives null and the predicate is false.
    const tk::Finder ring = tk::Finder::byPredicate(u"focus ring"_s, [](const tk::Element& e) {
        const auto* box = dynamic_cast<const tk::DecoratedBox*>(&e.view());
        return box && box->props().position == tk::DecorationPosition::foreground;
    });
    // No ring may exist before Tab is pressed, or finding one later would say nothing about focus.
    EXPECT_TRUE(t.findAll(ring).empty());
    // Other focus stops may come before the tree, so up to four Tabs are tried, stopping as soon
    // as the ring appears.
    for (int i = 0; i < 4 && t.findAll(ring).empty(); ++i) {
        t.sendKey(tk::LogicalKeyboardKey::tab);
        t.pump();
    }
    ASSERT_FALSE(t.findAll(ring).empty()) << "Tab never showed the tree's focus";
    EXPECT_TRUE(t.sendKey(tk::LogicalKeyboardKey::arrowDown));
    EXPECT_TRUE(bus.selectedId().has_value()) << "the arrows walk the focused tree";
}

TEST(GuestTreeView, AnEmptyTreeSaysNothingIsRendered)
{
    // The bus is never given data, so this is the view's state before anything arrives from the
    // guest.
    GuestInspectorBus bus;
    tk::ViewTester t;
    t.pumpView(tk::make<GuestTreeView>({.bus = &bus}), tk::Size{300, 400});
    EXPECT_TRUE(shows(t, u"(nothing rendered)"_s));
    EXPECT_TRUE(shows(t, u"Tree (0)"_s));
}

// Follows the panel from its empty state through an edit, a refresh and the clearing of a
// collection. Each callback writes down what the panel passed to it.
TEST(GuestInspectorPanel, ShowsVariablesAndSavedDataAndSendsEditedValues)
{
    GuestInspectorBus bus;
    QStringList sent;
    bus.onSetVariable = [&](QString id, QString value) -> Task<> {
        sent << id + u"="_s + value;
        co_return;
    };
    QStringList cleared;
    bus.onClearCollection = [&](QString name) -> Task<> {
        cleared << name;
        co_return;
    };
    // A successful load with one collection of 12 records and one stored pair; the panel shows
    // them only after refresh is pressed.
    bus.onLoadData = [&]() -> Task<Result<std::optional<GuestInspectorBus::SavedData>>> {
        co_return std::optional<GuestInspectorBus::SavedData>(GuestInspectorBus::SavedData{
            {InspectorCollectionRow{u"orders"_s, 12}}, {InspectorStorageRow{u"theme"_s, u"dark"_s}}});
    };
    tk::ViewTester t;
    t.pumpView(tk::make<GuestInspectorPanel>({.bus = &bus}), tk::Size{320, 600});
    EXPECT_TRUE(shows(t, u"(no @-variables)"_s));
    EXPECT_TRUE(shows(t, u"Press refresh to read it"_s));
    EXPECT_FALSE(shows(t, u"✕ clear"_s));

    // The row's value is left unset, which is the absent value that the panel shows as "null".
    InspectorVarRow empty;
    empty.id = u"v1"_s;
    empty.name = u"@count"_s;
    bus.setData({}, {empty}, std::nullopt);
    t.pump();
    EXPECT_TRUE(shows(t, u"@count"_s));
    EXPECT_TRUE(shows(t, u"null"_s)) << "an absent value shows as null";

    // Leaving the field without typing sends its text back.
    t.tap(tk::Finder::byText(u"null"_s));
    t.pump();
    // Losing focus is what commits the field. The text goes out as shown, so the untouched field
    // sends the word "null".
    t.binding().focusManager().primaryFocus()->unfocus();
    t.pump();
    EXPECT_EQ(sent, QStringList{u"v1=null"_s});

    t.tap(tk::Finder::byKey(Value(u"guest-inspector:refresh"_s)));
    t.pump();
    EXPECT_TRUE(shows(t, u"theme"_s));
    EXPECT_TRUE(shows(t, u"orders"_s));
    EXPECT_TRUE(shows(t, u"12 records"_s));
    // The key carries the collection's name, and that same name must reach the callback.
    t.tap(tk::Finder::byKey(Value(u"guest-inspector:clear-collection:orders"_s)));
    t.pump();
    EXPECT_EQ(cleared, QStringList{u"orders"_s});
}

// Under the Russian catalogue both panels speak Russian, counted texts in their plural forms.
TEST(GuestInspectorPanel, BothPanelsSpeakTheEditorsLanguage)
{
    GuestInspectorBus bus;
    // The counts are picked for Russian plurals: 21 takes the singular form, as numbers ending in
    // 1 but not 11 do, while 12 takes the form for many.
    bus.onLoadData = [&]() -> Task<Result<std::optional<GuestInspectorBus::SavedData>>> {
        co_return std::optional<GuestInspectorBus::SavedData>(GuestInspectorBus::SavedData{
            {InspectorCollectionRow{u"orders"_s, 12}, InspectorCollectionRow{u"notes"_s, 21}}, {}});
    };
    // Wraps a view so that it finds the Russian texts above it in the tree; without the scope the
    // other tests get English.
    const auto russian = [&](tk::ViewPtr child) {
        return tk::make<EditorLocalizationsScope>(
            {.texts = &EditorLocalizations::russian(), .child = std::move(child)});
    };
    tk::ViewTester tree;
    tree.pumpView(russian(tk::make<GuestTreeView>({.bus = &bus})), tk::Size{320, 400});
    EXPECT_TRUE(shows(tree, u"Дерево (0)"_s));
    EXPECT_TRUE(shows(tree, u"(ничего не отрисовано)"_s));

    // The panel gets its own tester but shares the bus, whose load callback serves the refresh
    // below.
    tk::ViewTester t;
    t.pumpView(russian(tk::make<GuestInspectorPanel>({.bus = &bus})), tk::Size{320, 600});
    EXPECT_TRUE(shows(t, u"Переменные"_s));
    EXPECT_TRUE(shows(t, u"(нет @-переменных)"_s));
    EXPECT_TRUE(shows(t, u"Нажмите обновить, чтобы прочитать"_s));
    t.tap(tk::Finder::byKey(Value(u"guest-inspector:refresh"_s)));
    t.pump();
    EXPECT_TRUE(shows(t, u"12 записей"_s));
    EXPECT_TRUE(shows(t, u"21 запись"_s));
}

TEST(GuestInspectorPanel, ANewValueNeverOverwritesTheFieldBeingTyped)
{
    GuestInspectorBus bus;
    InspectorVarRow row;
    row.id = u"v1"_s;
    row.name = u"@name"_s;
    row.value = Value(u"Ann"_s);
    bus.setData({}, {row}, std::nullopt);
    tk::ViewTester t;
    t.pumpView(tk::make<GuestInspectorPanel>({.bus = &bus}), tk::Size{320, 600});
    // The tap puts the focus into the field, and from here on it counts as being typed in.
    t.tap(tk::Finder::byText(u"Ann"_s));
    t.pump();
    // The same variable id arrives with another value while the field has focus; the field must
    // keep "Ann".
    row.value = Value(u"Bob"_s);
    bus.setData({}, {row}, std::nullopt);
    t.pump();
    EXPECT_TRUE(shows(t, u"Ann"_s));
    EXPECT_FALSE(shows(t, u"Bob"_s));

    // Once the focus is gone the field is free again, so the next value from the bus replaces its
    // text.
    t.binding().focusManager().primaryFocus()->unfocus();
    t.pump();
    row.value = Value(u"Cy"_s);
    bus.setData({}, {row}, std::nullopt);
    t.pump();
    EXPECT_TRUE(shows(t, u"Cy"_s)) << "without focus the field follows the guest";
}

} // namespace
} // namespace quorl
