// The studio's right panel: its tabs by mouse and keyboard, the inspector tab's chain shown from
// four links on, its layers rows reaching the shell's layers action, and that action's routes;
// the running app's tree outside edit mode, walked by keyboard, and its state in a tab.

#include "editor/studio/studio_right_panel.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editing/edit_selection_controller.h"
#include "editing/edit_session_controller.h"
#include "editing/guest_inspector_bus.h"
#include "studio_test_support.h"

#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/layout_views.h"

#include <gtest/gtest.h>

#include <tuple>

namespace quorl {
namespace {

using tk::make;

// Each node lies one level deeper than the one before it, so the list is a single branch: a at
// depth 0, b at 1. A null or empty file text leaves the node without a source, which gives a test
// a row that has no file to open.
InspectorNodeList nodesOf(std::initializer_list<std::pair<const char16_t*, const char16_t*>> nodes)
{
    auto list = std::make_shared<std::vector<InspectorTreeNode>>();
    int depth = 0;
    for (const auto& [id, file] : nodes) {
        InspectorTreeNode node;
        node.id = QString::fromUtf16(id);
        node.name = u"Column"_qs;
        node.depth = depth++;
        if (file && *file) {
            InspectorNodeSource source;
            source.file = QString::fromUtf16(file);
            source.line = 3;
            node.source = source;
        }
        list->push_back(std::move(node));
    }
    return list;
}

// The links are named Link0, Link1 and so on and have neither id nor source, so tests can rely on
// their number and position alone.
std::vector<SelectionChainLink> chainOf(int links)
{
    std::vector<SelectionChainLink> chain;
    for (int i = 0; i < links; ++i)
        chain.push_back({.name = u"Link"_qs + QString::number(i), .source = {}, .id = std::nullopt});
    return chain;
}

TEST(RunLayersActionTest, SelectsInThePreviewedDocumentAndOpensANodesFile)
{
    EditSelectionController selection;
    QStringList opened;
    const auto open = [&](const QString& file) { opened << file; };
    // Without a previewed document nothing happens.
    runLayersAction(u"layers:select:a"_qs, selection, open);
    EXPECT_EQ(selection.requestSerial(), 0);

    selection.publish(u"quorl/home.quorl"_qs, nodesOf({{u"a", u"quorl/home.quorl"}, {u"b", u""}}),
                      u"a"_qs);
    struct Case {
        const char16_t* action;
        int requests;
        QStringList opened;
    };
    // In this table a request needs the select verb with an id, and an opened file needs the open
    // verb with a node that has a source. An empty verb, an empty id and a different prefix are
    // passed over without an error.
    const std::vector<Case> cases = {
        {u"layers:select:b", 1, {}},
        {u"layers:open:a", 0, {u"quorl/home.quorl"_qs}},
        // A node without a source opens nothing; an unknown id neither.
        {u"layers:open:b", 0, {}},
        {u"layers:open:zz", 0, {}},
        {u"layers:", 0, {}},
        {u"layers:select:", 0, {}},
        {u"layers::a", 0, {}},
        {u"inspector:toggle:layout", 0, {}},
    };
    for (const Case& c : cases) {
        // The serial keeps growing from case to case, so each case is measured by the difference:
        // "layers:select:b" adds 1, the others 0.
        const int before = selection.requestSerial();
        opened.clear();
        runLayersAction(QString::fromUtf16(c.action), selection, open);
        EXPECT_EQ(selection.requestSerial() - before, c.requests) << QString::fromUtf16(c.action).toStdString();
        EXPECT_EQ(opened, c.opened) << QString::fromUtf16(c.action).toStdString();
    }
    runLayersAction(u"layers:select:b"_qs, selection, open);
    // A request names the published document as well as the node, so both are checked.
    EXPECT_EQ(selection.requestSurfaceId(), u"quorl/home.quorl"_qs);
    EXPECT_EQ(selection.requestedId(), u"b"_qs);
}

class StudioRightPanelTest : public studio_test::EngineTest {
protected:
    void show()
    {
        tester.pumpView(EditorThemeScope::wrap(
            QuorlEditorTheme::dark(),
            make<tk::AppRoot>({.child = make<StudioRightPanel>(
                                   {.tab = tab,
                                    .onTab = [this](RightPanelTab chosen) {
                                        // The tab is given to the panel from outside, so the
                                        // choice is stored here and the view pumped again with it.
                                        // Tests switch tabs the same way, by setting the member
                                        // and calling show().
                                        tab = chosen;
                                        show();
                                    },
                                    .code = make<tk::SizedBox>({.key = tk::valueKey(Value(u"code"_qs))}),
                                    .selection = selection,
                                    .session = &session,
                                    .inspectorBus = bus,
                                    .previewEditing = editing,
                                    .layersAction = [this](const QString& action) {
                                        layersActions << action;
                                    }})})));
        tester.pump();
    }
    bool has(const QString& key) const
    {
        return !tester.findAll(tk::Finder::byKey(Value(key))).empty();
    }

    tk::ViewTester tester{{.size = {480, 800}}};
    studio_test::FakeFrames frames;
    std::shared_ptr<EditSelectionController> selection = std::make_shared<EditSelectionController>();
    // Built from the frames, which therefore have to be declared before it.
    EditSessionController session{frames};
    RightPanelTab tab = RightPanelTab::code;
    QStringList layersActions;
    // Null until a test sets it, so by default the panel has to do without a running app.
    std::shared_ptr<GuestInspectorBus> bus;
    bool editing = true;
};

TEST_F(StudioRightPanelTest, TheTabsSwitchByMouseAndByKeyboard)
{
    show();
    EXPECT_TRUE(has(u"code"_qs));
    tester.tap(tk::Finder::byKey(Value(u"studio:right-tab-design-system"_qs)));
    EXPECT_EQ(tab, RightPanelTab::designSystem);
    EXPECT_TRUE(has(u"studio:design-system"_qs)) << "the native design system panel";
    EXPECT_FALSE(has(u"code"_qs));
    // Tab reaches the tab buttons in order; Enter presses the focused one.
    tester.sendKey(tk::LogicalKeyboardKey::tab);
    // One Tab after the click lands on the Inspector button, and Enter then reports the choice
    // through onTab just as the mouse did.
    tester.sendKey(tk::LogicalKeyboardKey::enter);
    EXPECT_EQ(tab, RightPanelTab::inspector);
}

TEST_F(StudioRightPanelTest, TheChainShowsFromFourLinksOnAndFollowsTheSelection)
{
    tab = RightPanelTab::inspector;
    show();
    // Publishing after show() takes a pump but no new show(), because the panel follows the shared
    // selection by itself.
    selection->publish(u"quorl/home.quorl"_qs, nodesOf({{u"a", u""}}), u"a"_qs, chainOf(3));
    tester.pump();
    EXPECT_FALSE(has(u"studio:selection-chain"_qs)) << "three links say nothing the rows do not";
    // The nodes are the same, but the chain is one link longer, which is what makes it appear.
    selection->publish(u"quorl/home.quorl"_qs, nodesOf({{u"a", u""}}), u"b"_qs, chainOf(4));
    tester.pump();
    ASSERT_TRUE(has(u"studio:selection-chain"_qs));
    EXPECT_DOUBLE_EQ(tester.globalRect(tk::Finder::byKey(Value(u"studio:selection-chain"_qs))).height(),
                     kSelectionChainHeight);
    // A link of the chain selects it.
    tester.tap(tk::Finder::byKey(Value(u"chain-link:1"_qs)));
    // Links are counted from 0, so chain-link:1 is the second of the four. They have no id here,
    // so the choice is read from the chain's index.
    EXPECT_EQ(selection->chainIndex(), 1);
}

TEST_F(StudioRightPanelTest, ALayersRowReachesTheShellsLayersAction)
{
    tab = RightPanelTab::inspector;
    show();
    selection->publish(u"quorl/home.quorl"_qs, nodesOf({{u"a", u""}, {u"b", u""}}), u"a"_qs);
    tester.pump();
    // The row's key ends in the node's id, and the tap yields the very text that runLayersAction
    // takes. This test stops at the callback; what the action does is checked separately above.
    tester.tap(tk::Finder::byKey(Value(u"layers-row:b"_qs)));
    EXPECT_EQ(layersActions, QStringList{u"layers:select:b"_qs});
}

// Outside edit mode the inspector tab lists the running app's tree in place of the layers; Tab
// goes on from the four tabs into it, and its arrow keys select in the preview.
TEST_F(StudioRightPanelTest, OutsideEditModeTheAppsTreeIsListedAndWalkedByKeyboard)
{
    bus = std::make_shared<GuestInspectorBus>();
    QStringList highlighted;
    // Highlighting is a task, so the handler is a coroutine; it notes the id and finishes at once,
    // which keeps the list in the order of the key presses.
    bus->onHighlight = [&](QString id) -> Task<> {
        highlighted << id;
        co_return;
    };
    std::vector<InspectorTreeNode> nodes;
    // Here b and c are both children of a, which nodesOf can't give, as it nests each node in the
    // last. The tuples deduce pointers from the literals, so names of different length still share
    // one type, as the braced list needs.
    for (const auto& [id, name, depth] : {std::tuple{u"a", u"Column", 0}, std::tuple{u"b", u"Text", 1},
                                         std::tuple{u"c", u"Row", 1}}) {
        InspectorTreeNode node;
        node.id = QString::fromUtf16(id);
        node.name = QString::fromUtf16(name);
        node.depth = depth;
        nodes.push_back(std::move(node));
    }
    bus->setData(std::move(nodes), {}, std::nullopt);
    editing = false;
    tab = RightPanelTab::inspector;
    show();
    EXPECT_TRUE(has(u"studio:guest-tree"_qs));
    EXPECT_FALSE(has(u"studio:layers"_qs));
    // Four presses pass the tab buttons and the fifth enters the tree.
    for (int press = 0; press < 5; ++press)
        tester.sendKey(tk::LogicalKeyboardKey::tab);
    EXPECT_TRUE(tester.sendKey(tk::LogicalKeyboardKey::arrowDown));
    EXPECT_TRUE(tester.sendKey(tk::LogicalKeyboardKey::arrowDown));
    // The first Down goes from the first row to b and the second to c. That a is missing from the
    // highlights shows that entering the tree with Tab highlights nothing.
    EXPECT_EQ(bus->selectedId(), u"c"_qs);
    EXPECT_EQ(highlighted, (QStringList{u"b"_qs, u"c"_qs}));

    // In edit mode the layers take the place.
    editing = true;
    // The bus is still set, so it is edit mode that decides which of the two trees is shown.
    show();
    EXPECT_TRUE(has(u"studio:layers"_qs));
    EXPECT_FALSE(has(u"studio:guest-tree"_qs));
}

TEST_F(StudioRightPanelTest, TheAppStateTabShowsTheRunningAppsVariables)
{
    tab = RightPanelTab::appState;
    show();
    EXPECT_FALSE(has(u"studio:app-state"_qs)) << "a note without a bus";
    bus = std::make_shared<GuestInspectorBus>();
    // The first argument, the tree, stays empty: the variables are listed without one.
    bus->setData({}, {{.id = u"v1"_qs, .name = u"count"_qs, .runtimeType = u"int"_qs, .value = Value(std::int64_t(3))}},
                 std::nullopt);
    // The panel gets the bus pointer when the view is built, so a bus created later needs another
    // show().
    show();
    EXPECT_TRUE(has(u"studio:app-state"_qs));
    EXPECT_FALSE(tester.findAll(tk::Finder::byText(u"count"_qs)).empty());
    // The tab is reached from Inspector by Tab and opened by Enter.
    tab = RightPanelTab::code;
    show();
    tester.sendKey(tk::LogicalKeyboardKey::tab);
    tester.sendKey(tk::LogicalKeyboardKey::tab);
    tester.sendKey(tk::LogicalKeyboardKey::enter);
    // Enter goes through onTab, so the member that was set to code above now holds the new tab.
    EXPECT_EQ(tab, RightPanelTab::appState);
}

} // namespace
} // namespace quorl
