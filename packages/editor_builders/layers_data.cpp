/*
 * Publishes the edit selection controller's node list as markup outputs and passes the panel's
 * action texts on to the shell. The builder checks the output bindings and makes a view whose
 * state finds the controller through its scope, watches it and publishes what layersOutputs
 * computes. Rows carry ready-made action texts, so a tap comes back as a string that
 * handleLayersAction takes apart; the two must change together.
 */
#include "editor_builders/layers_data.h"

#include "editor_builders/data_element.h"
#include "editor_builders/services/edit_selection_scope.h"

#include "editing/edit_selection_controller.h"
#include "render/builders/element_outputs.h"
#include "render/quorl_params.h"

namespace quorl {

namespace {

class LayersDataView final : public tk::StatefulView {
public:
    struct Props {
        EditorDataConfig config;
    };
    TK_VIEW_CLASS(LayersDataView)
    explicit LayersDataView(Props props)
        : tk::StatefulView(props.config.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class LayersDataState final : public EditorDataState<LayersDataView> {
    bool lookUpScoped(tk::BuildContext& context) override
    {
        std::shared_ptr<EditSelectionController> found = EditSelectionScope::of(context);
        // Also covers a lookup that finds nothing when nothing was held before, as both pointers
        // are null.
        if (found == m_controller)
            return false;
        m_controller = std::move(found);
        // The old watch goes before the new one is added, so notifications of a replaced
        // controller no longer reach this state.
        scopedWatches().clear();
        if (m_controller)
            scopedWatches().add(*m_controller);
        return true;
    }
    void publish(EditorDataWriter& out) override
    {
        for (const auto& [key, value] : layersOutputs(m_controller.get()))
            out.write(key, value);
    }
    QuorlAsyncState slotState() const override
    {
        // A controller without nodes still counts as ready; it publishes an empty list and count
        // 0.
        return m_controller ? QuorlAsyncState::ready : QuorlAsyncState::loading;
    }

    std::shared_ptr<EditSelectionController> m_controller;
};

std::unique_ptr<tk::StateBase> LayersDataView::createState() const
{
    return std::make_unique<LayersDataState>();
}

class LayersDataBuilder final : public EditorDataBuilder {
public:
    LayersDataBuilder()
        : EditorDataBuilder(u"LayersData"_qs)
    {}
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override
    {
        static const std::vector<QString> keys(layersDataKeys().begin(), layersDataKeys().end());
        // An output given a literal is the screen's mistake: the build fails and says so.
        for (const QString& key : keys)
            (void)quorlRequiredOutputVariable(*params, key);
        return tk::make<LayersDataView>({.config = configOf(*params, children, keys)});
    }
};

// A row needs its follower in the list because children are recognised by depth: parents must come
// directly before their children. Depths 0, 1, 1 give hasChildren true, false, false; the last
// node has a null follower and so no children.
Value layerRow(const InspectorTreeNode& node, const InspectorTreeNode* next,
               const std::optional<QString>& selectedId)
{
    // An empty selectedId equals no id, so nothing is marked then. A node without a source gets
    // empty file and openAction texts and a null line.
    return editorRow({
        {u"id", Value(node.id)},
        {u"label", Value(node.name)},
        {u"depth", Value(std::int64_t(node.depth))},
        {u"hasChildren", Value(next && next->depth > node.depth)},
        {u"selected", Value(selectedId == node.id)},
        {u"nonVisual", Value(node.nonVisual)},
        {u"action", Value(u"layers:select:"_qs + node.id)},
        {u"file", Value(node.source ? node.source->file : QString())},
        {u"line", node.source ? Value(std::int64_t(node.source->line)) : Value()},
        {u"openAction", Value(node.source ? u"layers:open:"_qs + node.id : QString())},
    });
}

} // namespace

QuorlElementBuilderRef makeLayersDataBuilder()
{
    return std::make_shared<LayersDataBuilder>();
}

const QStringList& layersDataKeys()
{
    static const QStringList keys = {u"nodes"_qs, u"count"_qs, u"selectedId"_qs,
                                     u"selectedIndex"_qs};
    return keys;
}

DataOutputs layersOutputs(const EditSelectionController* controller)
{
    static const std::vector<InspectorTreeNode> none;
    const std::vector<InspectorTreeNode>& nodes =
        controller && controller->nodes() ? *controller->nodes() : none;
    const std::optional<QString> selectedId =
        controller ? controller->selectedId() : std::optional<QString>();
    std::vector<Value> rows;
    // Keeps the first match. It stays -1 when the selected id is not among the nodes, so
    // selectedId can hold text while selectedIndex is -1.
    std::int64_t selectedIndex = -1;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const InspectorTreeNode* next = i + 1 < nodes.size() ? &nodes[i + 1] : nullptr;
        rows.push_back(layerRow(nodes[i], next, selectedId));
        if (selectedIndex < 0 && selectedId == nodes[i].id)
            selectedIndex = std::int64_t(i);
    }
    // Taken before the rows are moved into the first output below.
    const auto count = std::int64_t(rows.size());
    return {
        {u"nodes"_qs, editorList(std::move(rows))},
        {u"count"_qs, Value(count)},
        {u"selectedId"_qs, textOrEmpty(selectedId)},
        {u"selectedIndex"_qs, Value(selectedIndex)},
    };
}

bool handleLayersAction(const QString& action,
                        const std::function<void(const QString&)>& shellAction)
{
    static const QString prefix = u"layers:"_qs;
    if (!action.startsWith(prefix))
        return false;
    // The search starts behind the 7 characters of the prefix. In "layers:select:a:b" it finds 13,
    // so the verb is "select" and later colons stay in the id. No colon (-1) and an empty verb (7)
    // both fail the next test.
    const qsizetype colon = action.indexOf(u':', prefix.size());
    if (colon <= prefix.size())
        return false;
    const QStringView verb = QStringView(action).mid(prefix.size(), colon - prefix.size());
    if (verb != u"select" && verb != u"open")
        return false;
    // The shell gets the whole text, prefix included. A known verb counts as handled even when no
    // shell action is set.
    if (shellAction)
        shellAction(action);
    return true;
}

} // namespace quorl
