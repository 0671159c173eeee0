/*
 * Builds the studio's right panel: a tab bar, a hairline and the body of the selected tab. Bodies
 * with a chrome document go through one helper that falls back to native views when the documents
 * are absent. The selected tab, the controllers and the callbacks come in as props; the state
 * itself keeps a selection subscription and the chain length it last laid out. Actions from
 * documents and native rows leave through the same handlers, and layer actions are carried out by
 * a free function that needs no panel.
 */
#include "studio_right_panel.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editing/edit_selection_controller.h"
#include "editing/edit_session_controller.h"
#include "editor_builders/layers_data.h"
#include "editor_ui/components/design_system_panel.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "visual_edit/guest_inspector_panel.h"
#include "visual_edit/guest_tree_view.h"
#include "visual_edit/layers_panel_widget.h"

#include "async/subscription.h"

#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_traversal.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"

#include <QDebug>

namespace quorl {

namespace {

using tk::make;
using tk::ViewPtr;

const QString kLayersPrefix = QStringLiteral("layers:");

} // namespace

// The names also form the tab buttons' keys, so a changed name changes a key: the app state tab
// has the key "studio:right-tab-app-state".
QString rightPanelTabName(RightPanelTab tab)
{
    switch (tab) {
    case RightPanelTab::inspector:
        return u"inspector"_qs;
    case RightPanelTab::appState:
        return u"app-state"_qs;
    case RightPanelTab::designSystem:
        return u"design-system"_qs;
    case RightPanelTab::code:
        return u"code"_qs;
    }
    // Reached only by a value that none of the cases names. The switch has no default, which lets
    // the compiler warn when a new enumerator lacks a case.
    return u"code"_qs;
}

// Splits the action at the first colon after the prefix: "layers:select:n5" gives the verb
// "select" and the id "n5", and an id may itself contain colons, so "layers:select:a:b" gives
// "a:b". A malformed action is dropped without a word.
void runLayersAction(const QString& action, EditSelectionController& selection,
                     const std::function<void(const QString& file)>& openFile)
{
    if (!action.startsWith(kLayersPrefix))
        return;
    const QString rest = action.sliced(kLayersPrefix.size());
    const qsizetype colon = rest.indexOf(u':');
    // Covers both a missing colon (-1) and an empty verb (0), as in "layers::n5".
    if (colon <= 0)
        return;
    const QString verb = rest.first(colon);
    const QString id = rest.sliced(colon + 1);
    if (id.isEmpty())
        return;
    // An id means something only within a document, so nothing happens until the selection has
    // one.
    const std::optional<QString>& document = selection.surfaceId();
    if (!document)
        return;
    // Selecting passes the id on without looking it up, so it works before the node tree has
    // arrived; the verbs below need the tree.
    if (verb == u"select") {
        selection.requestSelect(*document, id);
        return;
    }
    if (!selection.nodes())
        return;
    for (const InspectorTreeNode& node : *selection.nodes()) {
        if (node.id != id)
            continue;
        // The search ends at the first node with the id, even when that node has no source file to
        // open.
        if (node.source && !node.source->file.isEmpty() && openFile)
            openFile(node.source->file);
        return;
    }
}

namespace {

// Holds what must survive a rebuild of the panel: the subscription to the selection controller and
// the chain length that decides whether the chain strip has a place in the layout.
class StudioRightPanelState final : public tk::State<StudioRightPanel> {
public:
    void initState() override { listen(); }
    void didUpdateView(const tk::View& oldView) override
    {
        // Compares the controllers by identity. Without the new subscription the panel would go on
        // following the replaced controller.
        if (static_cast<const StudioRightPanel&>(oldView).props().selection != props().selection)
            listen();
    }
    // The listener captures this state, so it must be cancelled before the state goes away.
    void dispose() override { m_selectionChanges.cancel(); }

    ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        const EditorLocalizations& texts = EditorLocalizations::of(context);
        ViewPtr content;
        switch (props().tab) {
        case RightPanelTab::inspector:
            content = inspectorTab(texts);
            break;
        case RightPanelTab::appState:
            content = appStateTab(texts);
            break;
        case RightPanelTab::designSystem:
            content = document(u"chrome/design_system"_qs,
                               [](tk::BuildContext&) {
                                   return make<DesignSystemPanel>(
                                       {.key = tk::valueKey(Value(u"studio:design-system"_qs))});
                               },
                               props().designSystemAction);
            break;
        case RightPanelTab::code:
            // The code pane is made by the owner and passed in ready; without one the tab stays
            // empty.
            content = props().code ? props().code : tk::SizedBox::shrink();
            break;
        }
        return make<tk::Column>(
            {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
             .children = {tabBar(colors, texts),
                          make<tk::SizedBox>({.height = 1,
                                              .child = make<tk::ColoredBox>({.color = colors.border})}),
                          make<tk::Expanded>({.child = std::move(content)})}});
    }

private:
    const StudioRightPanel::Props& props() const { return view().props(); }

    // Safe to repeat: it drops the old subscription before it adds one, so the state never listens
    // twice. Without a selection it ends up with no subscription.
    void listen()
    {
        m_selectionChanges.cancel();
        // The stored length belonged to the former controller; -1 makes the next notification
        // rebuild whatever the new chain holds.
        m_shownChainLength = -1;
        if (!props().selection)
            return;
        m_selectionChanges = props().selection->addListener([this] {
            // The panel's own layout follows the chain's length only; the screens follow the
            // controller themselves.
            const int links = int(props().selection->chain().size());
            const bool shows = links >= kSelectionChainMinimumLinks;
            // Rebuilds when the chain strip has to appear or vanish, not when the length changes
            // on one side of the minimum. Two cases rebuild on any notification: no length
            // recorded yet, which lasts until the inspector tab is built, and no chrome documents,
            // since the native bodies then draw the selection from this build.
            if (m_shownChainLength < 0 || shows != (m_shownChainLength >= kSelectionChainMinimumLinks) ||
                !props().chromeDocument)
                setState();
        });
    }

    ViewPtr tabBar(const QuorlColors& colors, const EditorLocalizations& texts)
    {
        const auto tab = [&](const QString& label, RightPanelTab value) {
            const bool on = props().tab == value;
            // Copied into the button's closure, so a press does not reach back into this state for
            // the callback.
            const auto onTab = props().onTab;
            return studioButton(label, on ? colors.primary : colors.textSecondary,
                                on ? colors.primarySoft : tk::Color(0x00000000),
                                [onTab, value] {
                                    if (onTab)
                                        onTab(value);
                                },
                                tk::valueKey(Value(u"studio:right-tab-"_qs + rightPanelTabName(value))));
        };
        auto bar = make<tk::Container>(
            {.padding = tk::EdgeInsets::symmetric(8, 6),
             .color = colors.backgroundSurface,
             .child = make<tk::Row>({.children = {tab(texts.text(u"rightTabInspector"), RightPanelTab::inspector),
                                                  make<tk::SizedBox>({.width = 4}),
                                                  tab(texts.text(u"rightTabAppState"), RightPanelTab::appState),
                                                  make<tk::SizedBox>({.width = 4}),
                                                  tab(texts.text(u"rightTabDesignSystem"), RightPanelTab::designSystem),
                                                  make<tk::SizedBox>({.width = 4}),
                                                  tab(texts.text(u"rightTabCode"), RightPanelTab::code)}})});
        // Tab walks the four tabs in their order before it leaves the bar.
        auto grouped = make<tk::FocusTraversalGroup>(
            {.policy = std::make_shared<tk::WidgetOrderTraversalPolicy>(), .child = std::move(bar)});
        // The outer focus node is optional. When the owner supplies one, it sits around the
        // traversal group and gives the owner a handle on the whole bar without changing the order
        // of the tabs.
        if (!props().tabsFocus)
            return grouped;
        return make<tk::Focus>({.child = std::move(grouped), .focusNode = props().tabsFocus});
    }

    // A chrome document with its native fallback; without the documents, the fallback.
    ViewPtr document(const QString& key, std::function<ViewPtr(tk::BuildContext&)> fallback,
                     std::function<bool(const QString&)> onAction)
    {
        // The fallback is built on the spot with this state's own context; otherwise it is handed
        // over for the document to build with the context it passes.
        if (!props().chromeDocument)
            return fallback(context());
        return props().chromeDocument(
            {.key = key, .fallback = std::move(fallback), .onAction = std::move(onAction)});
    }

    // Answers false when the selection or the session is missing, so the action counts as not
    // handled. Both are dereferenced below and must be checked first.
    bool inspectorAction(const QString& action)
    {
        const std::shared_ptr<EditSelectionController>& selection = props().selection;
        EditSessionController* session = props().session;
        if (!selection || !session)
            return false;
        return handleInspectorAction(
            action, props().registry, *selection, *session,
            [session](const QString& group) { session->toggleGroup(group); },
            EditorLocalizations::of(context()).isRussian());
    }

    ViewPtr inspectorTab(const EditorLocalizations& texts)
    {
        // Recorded at build time because the selection listener compares against what is on
        // screen. A missing selection counts as 0, which is a real length, unlike the -1 that
        // stands for not yet laid out.
        m_shownChainLength = props().selection ? int(props().selection->chain().size()) : 0;
        // Copied so that the action closure holds the callback itself and not this state.
        const auto layersAction = props().layersAction;
        // The layers describe what edit mode can change; outside it the running app's own tree.
        ViewPtr tree = props().previewEditing
                           ? document(
                                 u"chrome/layers"_qs,
                                 [this](tk::BuildContext& at) { return nativeLayers(at); },
                                 [layersAction](const QString& action) {
                                     return handleLayersAction(action, layersAction);
                                 })
                           : guestTree(texts);
        // The tree and the inspector share the height left over by the chain strip 2 to 3: of 500
        // units the tree gets 200 and the inspector 300.
        std::vector<ViewPtr> column{make<tk::Expanded>({.flex = 2, .child = std::move(tree)})};
        // A document may deliver an action after this state has been unmounted. The anchor is
        // tested first, and the && keeps the captured state untouched in that case. The chain
        // strip and the inspector share this handler.
        const auto onInspector = [this, alive = anchor()](const QString& action) {
            return alive.mounted() && inspectorAction(action);
        };
        // The strip has a fixed height and is left out altogether for a short chain, so the two
        // flexible parts then divide the full height. The listener uses the same minimum; the two
        // tests must stay alike or the strip would appear or vanish late.
        if (m_shownChainLength >= kSelectionChainMinimumLinks)
            column.push_back(make<tk::SizedBox>(
                {.key = tk::valueKey(Value(u"studio:selection-chain"_qs)),
                 .height = kSelectionChainHeight,
                 .child = document(
                     u"chrome/selection_chain"_qs,
                     [this](tk::BuildContext& at) { return nativeChain(at); }, onInspector)}));
        column.push_back(make<tk::Expanded>(
            {.flex = 3,
             .child = document(
                 u"chrome/inspector"_qs, [this](tk::BuildContext& at) { return nativeInspector(at); },
                 onInspector)}));
        return make<tk::Column>(
            {.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .children = std::move(column)});
    }

    ViewPtr guestTree(const EditorLocalizations& texts)
    {
        // The guest tree reads the running app through the bus; without one a note takes its
        // place.
        if (!props().inspectorBus)
            return studioPaneNote(texts.text(u"guestTreeTitle"), texts.text(u"rightTreeNote"));
        return make<GuestTreeView>(
            {.key = tk::valueKey(Value(u"studio:guest-tree"_qs)), .bus = props().inspectorBus.get()});
    }

    ViewPtr appStateTab(const EditorLocalizations& texts)
    {
        if (!props().inspectorBus)
            return studioPaneNote(texts.text(u"rightTabAppState"), texts.text(u"rightAppStateNote"));
        // The view gets a bare pointer, so the bus must outlive it; the props hold the owning one.
        return make<GuestInspectorPanel>({.key = tk::valueKey(Value(u"studio:app-state"_qs)),
                                          .bus = props().inspectorBus.get()});
    }

    // ---- Native bodies while a document cannot show

    ViewPtr nativeLayers(tk::BuildContext& at)
    {
        const bool russian = EditorLocalizations::of(at).isRussian();
        // A row goes through the shell's layers action, as a row of the chrome document does.
        return make<LayersPanelWidget>(
            {.key = tk::valueKey(Value(u"studio:layers"_qs)),
             .editSelection = props().selection,
             .emptyText = layersEmptyText(russian),
             .onSelect = [layersAction = props().layersAction](const QString& id) {
                 (void)handleLayersAction(u"layers:select:"_qs + id, layersAction);
             }});
    }

    // Shows a short summary of the selected node, its name and where it comes from, and offers no
    // editing. No controller and no selected node both lead to the same note.
    ViewPtr nativeInspector(tk::BuildContext& at)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(at).colors();
        const EditSelectionController* selection = props().selection.get();
        const std::optional<InspectorTreeNode> node =
            selection ? selectedNode(*selection) : std::nullopt;
        if (!node)
            return studioPaneNote(EditorLocalizations::of(at).text(u"rightTabInspector"),
                                  EditorLocalizations::of(at).text(u"rightInspectorNote"));
        std::vector<ViewPtr> lines{studioText(node->name, colors.textPrimary, 14, true)};
        if (node->source)
            lines.push_back(studioText(node->source->file + u':' + QString::number(node->source->line),
                                       colors.textMuted, 12));
        return make<tk::Padding>(
            {.padding = tk::EdgeInsets::all(12),
             .child = make<tk::Column>({.crossAxisAlignment = tk::CrossAxisAlignment::start,
                                        .children = std::move(lines)})});
    }

    // Draws the chain as a row of buttons, with the current link in the primary colour. The shared
    // pointer is copied because the buttons' closures keep the controller alive for as long as
    // they exist.
    ViewPtr nativeChain(tk::BuildContext& at)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(at).colors();
        std::vector<ViewPtr> links;
        const std::shared_ptr<EditSelectionController> selection = props().selection;
        if (!selection)
            return tk::SizedBox::shrink();
        const std::vector<SelectionChainLink>& chain = selection->chain();
        for (std::size_t i = 0; i < chain.size(); ++i) {
            // The separator goes before every link but the first, so three links get two
            // separators.
            if (i > 0)
                links.push_back(studioText(u" › "_qs, colors.textFaint, 12));
            const bool active = int(i) == selection->chainIndex();
            // The link is identified by its position, not its name, both in the key and in the
            // selection call, so two links with the same name stay distinct.
            links.push_back(studioButton(chain[i].name, active ? colors.primary : colors.textSecondary,
                                         tk::Color(0x00000000),
                                         [selection, i] { selection->selectChainLink(int(i)); },
                                         tk::valueKey(Value(u"chain-link:"_qs + QString::number(i)))));
        }
        // Scrolls sideways, so a chain wider than the panel can still be reached in full within
        // the strip's fixed height.
        return make<tk::SingleChildScrollView>(
            {.options = {.scrollDirection = tk::Axis::horizontal},
             .child = make<tk::Row>({.children = std::move(links)})});
    }

    Subscription m_selectionChanges;
    // The chain length at the last build of the inspector tab, or -1 when that tab has not been
    // built since the last call to listen().
    int m_shownChainLength = -1;
};

} // namespace

std::unique_ptr<tk::StateBase> StudioRightPanel::createState() const
{
    return std::make_unique<StudioRightPanelState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::StudioRightPanel)
