/*
 * Turns the node list held by the selection controller into rows, and sends row taps and key
 * presses back out as selection requests. Data goes round in a circle: build() reads the nodes and
 * the selected id from the controller, a tap or key ends in selectRow(), and the new highlight
 * appears only when the controller notifies and the panel rebuilds. The state object keeps the
 * subscription, the focus node and the scroll controller across rebuilds. follow() ties it to one
 * controller and has to run again whenever the view brings another one.
 */
#include "visual_edit/layers_panel_widget.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editing/edit_selection_controller.h"
#include "visual_edit/guest_tree_model.h"

#include "async/subscription.h"

#include "toolkit/painting/decoration.h"
#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/scroll_controller.h"
#include "toolkit/widgets/scroll_position.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/sliver_list_views.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

using tk::make;
using tk::ViewPtr;

// layerRow puts this key on the row's gesture detector, so a row is identified by its element and
// not by its place in the list.
QString LayersPanelWidget::rowKey(const QString& id)
{
    return u"layers-row:"_qs + id;
}

QString layersEmptyText(bool russian)
{
    return russian ? u"Выберите элемент в превью"_qs : u"Select an element in the preview"_qs;
}

// The Align keeps the line at its own width of 1 on the left; the rest of the box stays empty and
// forms the indent step.
ViewPtr TreeDepthRail::build(tk::BuildContext& context) const
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    return make<tk::SizedBox>(
        {.width = kWidth,
         .height = kHeight,
         .child = make<tk::Align>(
             {.alignment = tk::Alignment::centerLeft(),
              .child = make<tk::Container>({.color = colors.border, .width = 1})})});
}

namespace {

// One node of the list: the indent with its rails, a dot, the crossed-out eye of a node that
// draws nothing, and the name on one line.
struct LayerRowLook {
    // Shared by the dot, the crossed-out eye and the name, so the three match.
    tk::Color ink;
    tk::Color ground;
    int weight;
    tk::FontStyle style;
};

// Selection wins over nonVisual: a selected node that draws nothing gets the upright accent look,
// and only its eye icon, which layerRow adds by itself, still marks it.
LayerRowLook layerRowLook(const InspectorTreeNode& node, bool selected, const QuorlColors& colors)
{
    if (selected)
        return {colors.accent, colors.accent.withOpacity(kLayerSelectedOpacity), 600,
                tk::FontStyle::normal};
    if (node.nonVisual)
        return {colors.textMuted, tk::Color::transparent(), 400, tk::FontStyle::italic};
    return {colors.textPrimary, tk::Color::transparent(), 400, tk::FontStyle::normal};
}

// The content starts at 12 plus 14 per level, so depth 2 begins at 40. That equals
// layerRowIndent(2), but the row builds it from boxes without calling that function, so the two
// must change together.
ViewPtr layerRow(const InspectorTreeNode& node, bool selected, const QuorlColors& colors,
                 std::function<void()> onTap)
{
    const LayerRowLook look = layerRowLook(node, selected, colors);
    std::vector<ViewPtr> parts{make<tk::SizedBox>({.width = kLayerIndentStart})};
    // A rail is as high as a row (22), so the rails of neighbouring rows meet and read as one
    // unbroken line.
    for (int level = 0; level < node.depth; ++level)
        parts.push_back(std::make_shared<TreeDepthRail>());
    parts.push_back(make<tk::Container>(
        {.decoration = tk::BoxDecoration::make({.color = look.ink, .shape = tk::BoxShape::circle}),
         .width = 5,
         .height = 5}));
    parts.push_back(make<tk::SizedBox>({.width = 6}));
    if (node.nonVisual) {
        parts.push_back(make<tk::Icon>(
            {.icon = tk::IconData::material(u"visibility_off"_qs), .size = 12, .color = look.ink}));
        parts.push_back(make<tk::SizedBox>({.width = 4}));
    }
    // Expanded limits the name to the width left over in the row, which is what gives the ellipsis
    // an edge to cut at.
    parts.push_back(make<tk::Expanded>({.child = make<tk::Text>(
                                            {.data = node.name,
                                             .style = tk::TextStyle{.color = look.ink,
                                                                    .fontSize = 12,
                                                                    .fontWeight = look.weight,
                                                                    .fontStyle = look.style},
                                             .softWrap = false,
                                             .overflow = tk::TextOverflow::ellipsis,
                                             .maxLines = 1})}));
    // The opaque hit test lets the whole row take the tap, including the indent and the empty
    // space after a short name.
    return make<tk::MouseRegion>(
        {.cursor = tk::MouseCursor::click,
         .child = make<tk::GestureDetector>(
             {.key = tk::valueKey(Value(LayersPanelWidget::rowKey(node.id))),
              .child = make<tk::Container>(
                  {.color = look.ground,
                   .height = kLayerRowHeight,
                   .child = make<tk::Row>({.children = std::move(parts)})}),
              .behavior = tk::HitTestBehavior::opaque,
              .onTap = std::move(onTap)})});
}

class LayersPanelState final : public tk::State<LayersPanelWidget> {
public:
    // The focus node is made once here and not in build(), so keyboard focus survives the rebuild
    // that follows each selection change.
    void initState() override
    {
        m_focus = std::make_shared<tk::FocusNode>(
            tk::FocusNode::Options{.debugLabel = QStringLiteral("layers_panel")});
        follow();
    }

    // Compares the controllers by pointer. Without the new follow() the panel would show the new
    // controller's nodes but rebuild on the old one's notifications.
    void didUpdateView(const tk::View& oldView) override
    {
        if (static_cast<const LayersPanelWidget&>(oldView).props().editSelection !=
            props().editSelection)
            follow();
    }

    // The listener captures this state, and the controller outlives the view, so the subscription
    // must end here.
    void dispose() override { m_selectionChanges.cancel(); }

    ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        const EditSelectionController* selection = props().editSelection.get();
        if (!selection || !selection->nodes() || selection->nodes()->empty())
            return emptyState(colors);
        // The row builder captures this list and runs later, as rows scroll into view. Its index
        // stays in range because the row count below comes from the same list.
        const InspectorNodeList nodes = selection->nodes();
        const std::optional<QString> selectedId = selection->selectedId();
        auto list = make<tk::ListView>(
            {.options = {.controller = &m_scroll},
             .itemExtent = kLayerRowHeight,
             .delegate = tk::SliverChildDelegate::builderOf(
                 [this, nodes, selectedId, colors](tk::BuildContext&, int index) -> ViewPtr {
                     const InspectorTreeNode& node = (*nodes)[std::size_t(index)];
                     // With nothing selected the optional is empty and equals no id, so no row is
                     // highlighted.
                     return layerRow(node, selectedId == node.id, colors, [this, index] {
                         // A click also takes the focus, so the arrow keys work from the clicked
                         // row onwards.
                         m_focus->requestFocus();
                         selectRow(index);
                     });
                 },
                 int(nodes->size()))});
        // The border is present in both states and only its colour changes, so gaining focus does
        // not move the rows.
        return make<tk::Focus>(
            {.child = make<tk::Container>(
                 {.decoration = tk::BoxDecoration::make(
                      {.border = tk::Border::all(
                           {.color = m_focused ? colors.borderFocus : tk::Color::transparent()})}),
                  .child = std::move(list)}),
             .focusNode = m_focus,
             .onFocusChange =
                 [this](bool focused) {
                     if (mounted())
                         setState([&] { m_focused = focused; });
                 },
             .onKeyEvent = [this](tk::FocusNode&, const tk::KeyEvent& event) {
                 // Dropping the release keeps one key press from moving the selection twice.
                 if (event.kind == tk::KeyEventKind::up)
                     return tk::KeyEventResult::ignored;
                 return onKey(event.logical) ? tk::KeyEventResult::handled
                                             : tk::KeyEventResult::ignored;
             }});
    }

private:
    const LayersPanelWidget::Props& props() const { return view().props(); }

    // Cancels first, so at most one controller is followed; with a null controller the panel is
    // left without a subscription.
    void follow()
    {
        m_selectionChanges.cancel();
        if (!props().editSelection)
            return;
        // An empty setState is enough, since build() reads the nodes and the selection from the
        // controller afresh.
        m_selectionChanges = props().editSelection->addListener([this] {
            if (mounted())
                setState();
        });
    }

    ViewPtr emptyState(const QuorlColors& colors) const
    {
        return make<tk::Center>(
            {.child = make<tk::Padding>(
                 {.padding = tk::EdgeInsets::all(16),
                  .child = make<tk::Column>(
                      {.mainAxisSize = tk::MainAxisSize::min,
                       .children = {make<tk::Icon>({.icon = tk::IconData::material(u"layers"_qs),
                                                    .size = 28,
                                                    .color = colors.textFaint}),
                                    make<tk::SizedBox>({.height = 8}),
                                    make<tk::Text>({.data = props().emptyText,
                                                    .style = tk::TextStyle{.color = colors.textMuted,
                                                                           .fontSize = 12},
                                                    .textAlign = tk::TextAlign::center})}})})});
    }

    // The row the selection shows, -1 when none.
    int selectedRow() const
    {
        // Both pointers are dereferenced unchecked, so the caller must have made sure of a
        // controller and a list, as onKey does. A selected id that is not in the list gives -1.
        const EditSelectionController& selection = *props().editSelection;
        const std::vector<InspectorTreeNode>& nodes = *selection.nodes();
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (selection.selectedId() == nodes[i].id)
                return int(i);
        return -1;
    }

    // Returns whether the key belongs to the panel, not whether the selection moved. With five
    // rows (last = 4), Down on row 4 gives min(5, 4) = 4: nothing is selected anew, yet the key
    // counts as handled. With no selection, Down starts at row 0 and Up at row 4.
    bool onKey(std::uint64_t logical)
    {
        const EditSelectionController* selection = props().editSelection.get();
        if (!selection || !selection->nodes() || selection->nodes()->empty())
            return false;
        using Keys = tk::LogicalKeyboardKey;
        const int last = int(selection->nodes()->size()) - 1;
        const int current = selectedRow();
        int next = current;
        if (logical == Keys::arrowDown)
            next = current < 0 ? 0 : std::min(current + 1, last);
        else if (logical == Keys::arrowUp)
            next = current < 0 ? last : std::max(current - 1, 0);
        else if (logical == Keys::home)
            next = 0;
        else if (logical == Keys::end)
            next = last;
        else
            return false;
        if (next != current)
            selectRow(next);
        // Runs even when the row did not change, so a key press brings a selected row back after
        // it was scrolled out of view.
        showRow(next);
        return true;
    }

    // Asks the surface that published the list to select the row's element.
    void selectRow(int index)
    {
        EditSelectionController& selection = *props().editSelection;
        // A tap carries the index from the time its row was built, while the list is read now and
        // may have become shorter, so the range is checked again.
        if (!selection.nodes() || index < 0 || std::size_t(index) >= selection.nodes()->size())
            return;
        if (props().onSelect) {
            props().onSelect((*selection.nodes())[std::size_t(index)].id);
            return;
        }
        selection.requestSelect(selection.surfaceId().value_or(QString()),
                                (*selection.nodes())[std::size_t(index)].id);
    }

    // The helper gets a row number but no row height, so the height it works with has to agree
    // with kLayerRowHeight. When it returns no offset the list stays where it is.
    void showRow(int row)
    {
        if (!m_scroll.hasClients())
            return;
        const tk::ScrollPosition& position = *m_scroll.position();
        if (const std::optional<double> offset = GuestTreeModel::ensureVisibleOffset(
                row, position.pixels(), position.viewportDimension(), position.maxScrollExtent()))
            m_scroll.jumpTo(*offset);
    }

    Subscription m_selectionChanges;
    tk::FocusNodePtr m_focus;
    tk::ScrollController m_scroll;
    bool m_focused = false;
};

} // namespace

std::unique_ptr<tk::StateBase> LayersPanelWidget::createState() const
{
    return std::make_unique<LayersPanelState>();
}

} // namespace quorl

// Stands outside the namespace and therefore takes the qualified class name.
TK_DEFINE_VIEW_FACTORY(quorl::LayersPanelWidget)
