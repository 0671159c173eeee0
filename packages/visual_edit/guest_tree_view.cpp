/*
 * Draws the outline from the bus's nodes and passes taps and arrow keys to a GuestTreeModel made
 * for the current bus. Building goes from the header and count to treeSection(), which takes the
 * visible rows from the model and hands them to a lazily built list of fixed-height rows. Changes
 * come back by two routes, the model's hooks and the view's own bus listener, and both end in
 * repaint(). Scrolling to a row waits until the frame is done. Without a bus there is no model,
 * and the panel shows its empty text.
 */
#include "visual_edit/guest_tree_view.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editing/guest_inspector_bus.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "visual_edit/guest_tree_model.h"
#include "visual_edit/layers_panel_widget.h"

#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_controller.h"
#include "toolkit/widgets/scroll_position.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/scrollbar.h"
#include "toolkit/widgets/sliver_list_views.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

using tk::make;
using tk::ViewPtr;

namespace {

// Keys other than the four arrows become TreeKey::other, which the model refuses, so the key
// handler reports them as ignored.
TreeKey treeKeyOf(std::uint64_t logical)
{
    using Keys = tk::LogicalKeyboardKey;
    if (logical == Keys::arrowDown)
        return TreeKey::down;
    if (logical == Keys::arrowUp)
        return TreeKey::up;
    if (logical == Keys::arrowRight)
        return TreeKey::right;
    if (logical == Keys::arrowLeft)
        return TreeKey::left;
    return TreeKey::other;
}

class GuestTreeViewState final : public tk::State<GuestTreeView> {
public:
    void initState() override
    {
        m_focus = std::make_shared<tk::FocusNode>(
            tk::FocusNode::Options{.debugLabel = QStringLiteral("guest_inspector_tree")});
        // Reached by Tab, the tree shows that its arrow keys are live.
        m_focusListener = m_focus->addListener([this] { repaint(); });
        follow(view().props().bus);
    }

    void didUpdateView(const tk::View& oldView) override
    {
        // The model holds its bus by reference, so another bus needs another model, and the
        // collapsed nodes and cursor start over. A rebuild with the same bus keeps them.
        if (static_cast<const GuestTreeView&>(oldView).props().bus != view().props().bus)
            follow(view().props().bus);
    }

    void dispose() override
    {
        // The model's hooks and both listeners call back into this state, so they are dropped
        // before it goes away.
        m_model.reset();
        m_busListener.cancel();
        m_focusListener.cancel();
    }

    ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        GuestInspectorBus* bus = view().props().bus;
        const EditorLocalizations& texts = EditorLocalizations::of(context);
        std::vector<ViewPtr> parts{header(colors, texts), divider(colors)};
        // Counts every published node, including those hidden under collapsed ones, so the number
        // does not change when a branch is folded.
        const int count = bus ? int(bus->nodes().size()) : 0;
        parts.push_back(make<tk::Padding>(
            {.padding = tk::EdgeInsets::symmetric(10, 6),
             .child = make<tk::Text>({.data = texts.plural(u"guestTreeCount", count),
                                      .style = tk::TextStyle{.color = colors.textMuted,
                                                             .fontSize = 11}})}));
        parts.push_back(make<tk::Expanded>({.child = treeSection(colors, texts)}));
        return make<tk::Column>(
            {.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .children = std::move(parts)});
    }

private:
    // Binds the view to a bus, or to none. The old model and listener go first, so the previous
    // bus no longer drives this view; with a null bus m_model stays empty, which treeSection() and
    // the key handler check for.
    void follow(GuestInspectorBus* bus)
    {
        m_model.reset();
        m_busListener.cancel();
        if (!bus)
            return;
        m_model = std::make_unique<GuestTreeModel>(
            *bus, GuestTreeModel::Hooks{.repaint = [this] { repaint(); },
                                        .scrollTo = [this](int row) {
                                            // The model asks for the scroll while the list may
                                            // still have its old rows. After the frame, the scroll
                                            // position has the extents of the new layout, and
                                            // ensureVisible() can clamp against them.
                                            postFrame([this, row] { ensureVisible(row); });
                                        }});
        // The model follows the selection; the view rebuilds on every change.
        m_busListener = bus->addListener([this] { repaint(); });
    }

    // Shared end point of the model's hook, the bus listener and the focus listener. The mounted
    // check lets a late callback pass without effect.
    void repaint()
    {
        if (mounted())
            setState();
    }

    void ensureVisible(int row)
    {
        // The vertical controller has a position only while the list is on screen. An empty tree
        // shows text instead of the list, and the state may have been unmounted since the scroll
        // was requested.
        if (!mounted() || !m_vertical.hasClients())
            return;
        const tk::ScrollPosition& position = *m_vertical.position();
        if (const std::optional<double> offset = GuestTreeModel::ensureVisibleOffset(
                row, position.pixels(), position.viewportDimension(), position.maxScrollExtent()))
            m_vertical.jumpTo(*offset);
    }

    void clearSelection()
    {
        GuestInspectorBus* bus = view().props().bus;
        if (!bus)
            return;
        if (bus->onClearHighlight)
            (void)bus->onClearHighlight();
        // The selection is emptied before the notification, so listeners already read it as
        // cleared; the model then finds no selected row and sets its cursor to -1.
        bus->setSelectedId(std::nullopt);
        // The preview clears the published selection too (the inspector empties).
        bus->notifyListeners();
        repaint();
    }

    ViewPtr header(const QuorlColors& colors, const EditorLocalizations& texts)
    {
        std::vector<ViewPtr> row{make<tk::Expanded>(
            {.child = make<tk::Text>({.data = texts.text(u"guestTreeTitle"),
                                      .style = tk::TextStyle{.color = colors.textPrimary,
                                                             .fontSize = 12,
                                                             .fontWeight = 600}})})};
        GuestInspectorBus* bus = view().props().bus;
        // Depends on the bus's selection and not on the cursor, so a selection hidden inside a
        // collapsed branch can still be cleared.
        if (bus && bus->selectedId())
            row.push_back(make<tk::GestureDetector>(
                {.key = tk::valueKey(Value(u"guest-tree:clear"_qs)),
                 .child = make<tk::Text>({.data = texts.text(u"guestClearSelection"),
                                          .style = tk::TextStyle{.color = colors.primary,
                                                                 .fontSize = 11}}),
                 .onTap = [this] { clearSelection(); }}));
        return make<tk::Padding>({.padding = tk::EdgeInsets::symmetric(10, 8),
                                  .child = make<tk::Row>({.children = std::move(row)})});
    }

    static ViewPtr divider(const QuorlColors& colors)
    {
        return make<tk::Container>({.color = colors.border, .height = 1});
    }

    ViewPtr treeSection(const QuorlColors& colors, const EditorLocalizations& texts)
    {
        // One snapshot of the visible rows serves the whole build. The closures below copy it,
        // together with the colors, because they run after this function has returned.
        const std::vector<int> rows = m_model ? m_model->visibleNodes() : std::vector<int>{};
        if (rows.empty())
            return make<tk::Padding>(
                {.padding = tk::EdgeInsets::all(10),
                 .child = make<tk::Text>({.data = texts.text(u"guestTreeEmpty"),
                                          .style = tk::TextStyle{.color = colors.textMuted,
                                                                 .fontSize = 12}})});
        return make<tk::Focus>(
            {.child = make<tk::LayoutBuilder>(
                 {.builder = [this, rows, colors](tk::BuildContext&,
                                                  const tk::BoxConstraints& constraints) {
                     // Unbounded width is passed on as no value, and stripWidth() then falls back
                     // to its default instead of working with an infinite width.
                     const std::optional<double> available =
                         constraints.hasBoundedWidth() ? std::optional(constraints.maxWidth)
                                                       : std::nullopt;
                     const double width = m_model->stripWidth(available);
                     // The horizontal scroll view wraps the vertical list, so all rows move
                     // sideways together. The sized box is needed because a horizontal scroll view
                     // gives its child no width limit, while the list needs a definite width.
                     ViewPtr strip = make<tk::Scrollbar>(
                         {.child = make<tk::SingleChildScrollView>(
                              {.options = {.scrollDirection = tk::Axis::horizontal,
                                           .controller = &m_horizontal},
                               .child = make<tk::SizedBox>(
                                   {.width = width, .child = list(rows, colors)})}),
                          .thumbVisibility = true});
                     // The focus border is painted in the foreground, over the rows, so it takes
                     // no space and the layout does not shift when focus comes or goes.
                     if (!m_focus->hasFocus())
                         return strip;
                     return make<tk::DecoratedBox>(
                         {.decoration = tk::BoxDecoration::make({.border = tk::Border::all(
                              tk::BorderSide{.color = colors.borderFocus, .width = 2})}),
                          .position = tk::DecorationPosition::foreground,
                          .child = std::move(strip)});
                 }}),
             .focusNode = m_focus,
             .onKeyEvent = [this](tk::FocusNode&, const tk::KeyEvent& event) {
                 // Releasing a key is ignored, otherwise one press would move the cursor twice.
                 if (event.kind == tk::KeyEventKind::up || !m_model)
                     return tk::KeyEventResult::ignored;
                 return m_model->onKey(treeKeyOf(event.logical)) ? tk::KeyEventResult::handled
                                                                 : tk::KeyEventResult::ignored;
             }});
    }

    ViewPtr list(const std::vector<int>& rows, const QuorlColors& colors)
    {
        // The item extent has to be the model's kRowHeight: ensureVisibleOffset() computes a row's
        // position as row * kRowHeight and would scroll to the wrong place if the rows had another
        // height.
        return make<tk::ListView>(
            {.options = {.controller = &m_vertical},
             .itemExtent = GuestTreeModel::kRowHeight,
             .delegate = tk::SliverChildDelegate::builderOf(
                 [this, rows, colors](tk::BuildContext&, int row) -> ViewPtr {
                     return treeRow(row, rows[std::size_t(row)], colors);
                 },
                 int(rows.size()))});
    }

    // Takes both numbers because they differ once something is collapsed: row is the position on
    // screen, used for the cursor and select(), while node indexes the bus's list, used for the
    // depth, name and toggle.
    ViewPtr treeRow(int row, int node, const QuorlColors& colors)
    {
        GuestInspectorBus* bus = view().props().bus;
        const InspectorTreeNode& shown = bus->nodes()[std::size_t(node)];
        // Cursor and selection can part: toggling a node moves the cursor to it without selecting
        // it. The toggled row and the selected row are then both highlighted.
        const bool current = row == m_model->cursor() || bus->selectedId() == shown.id;
        std::vector<ViewPtr> parts;
        // One rail for each level of depth, so a node at depth 0 has none and one at depth 3 has
        // three.
        for (int level = 0; level < shown.depth; ++level)
            parts.push_back(std::make_shared<TreeDepthRail>());
        ViewPtr toggle;
        if (m_model->hasChildren(node))
            toggle = make<tk::GestureDetector>(
                {.key = tk::valueKey(Value(u"guest-tree:toggle:"_qs + shown.id)),
                 .child = make<tk::Text>(
                     {.data = m_model->isCollapsed(node) ? u"▸"_qs : u"▾"_qs,
                      .style = tk::TextStyle{.color = colors.textMuted, .fontSize = 11}}),
                 .onTap = [this, node] { m_model->toggleCollapse(node); }});
        // The 16 wide slot is kept even when the node has no children and toggle is null, so names
        // at the same depth line up.
        parts.push_back(make<tk::SizedBox>({.width = 16, .child = toggle}));
        parts.push_back(make<tk::Text>(
            {.data = shown.name,
             .style = tk::TextStyle{.color = colors.textPrimary,
                                    .fontFamily = QString::fromUtf16(kQuorlCodeFontFamily),
                                    .fontSize = 12},
             .softWrap = false,
             .maxLines = 1}));
        return make<tk::GestureDetector>(
            {.key = tk::valueKey(Value(u"guest-tree:row:"_qs + shown.id)),
             .child = make<tk::Container>(
                 {.padding = tk::EdgeInsets::only(6),
                  .color = current ? colors.backgroundActive : tk::Color::transparent(),
                  .child = make<tk::Row>({.children = std::move(parts)})}),
             .onTap = [this, row] {
                 // Focus moves to the tree along with the selection, so the arrow keys carry on
                 // from the tapped row.
                 m_focus->requestFocus();
                 m_model->select(row);
             }});
    }

    std::unique_ptr<GuestTreeModel> m_model;
    Subscription m_busListener;
    Subscription m_focusListener;
    tk::FocusNodePtr m_focus;
    // The scroll views receive the addresses of these controllers, so they live in the state,
    // where they also keep the scroll offsets across rebuilds.
    tk::ScrollController m_horizontal;
    tk::ScrollController m_vertical;
};

} // namespace

TK_DEFINE_VIEW_FACTORY(quorl::GuestTreeView)

std::unique_ptr<tk::StateBase> GuestTreeView::createState() const
{
    return std::make_unique<GuestTreeViewState>();
}

} // namespace quorl
