/*
 * Feeds a query to the search controller of the nearest scope and publishes the controller's rows.
 * A changed query or a newly found controller schedules a search for after the frame; the state
 * watches the controller, whose changes lead to publish. The controller pointer is looked up again
 * on each dependency pass, and the lookup decides whether that pass publishes.
 */
#include "editor_builders/search_panel_data.h"

#include "editor_builders/editor_rows.h"
#include "editor_builders/services/search_panel.h"

#include "render/quorl_params.h"

#include "toolkit/widgets/build_context.h"

namespace quorl {

namespace {

class SearchPanelDataView final : public tk::StatefulView {
public:
    struct Props {
        EditorDataConfig config{};
        QString query{};
    };
    TK_VIEW_CLASS(SearchPanelDataView)
    explicit SearchPanelDataView(Props props)
        : tk::StatefulView(props.config.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class SearchPanelDataState final : public EditorDataState<SearchPanelDataView> {
    void didUpdateView(const tk::View& oldView) override
    {
        EditorDataState::didUpdateView(oldView);
        // Only a different query searches again; a rebuild with the same text leaves the
        // controller's rows and highlight alone.
        if (static_cast<const SearchPanelDataView&>(oldView).props().query != view().props().query)
            runQueryAfterFrame();
    }

    bool lookUpScoped(tk::BuildContext& context) override
    {
        SearchPanelController* found = SearchPanelScope::of(context);
        // The flag tells the first lookup from a repeated one. Without it, a first lookup that
        // finds no controller would equal the initial null and count as unchanged, so the empty
        // outputs would not be published.
        if (m_lookedUp && found == m_controller)
            return false;
        m_lookedUp = true;
        m_controller = found;
        // The old controller must be dropped before the new one is added, or its changes would go
        // on publishing here.
        scopedWatches().clear();
        if (m_controller)
            scopedWatches().add(*m_controller);
        return true;
    }
    // The first pass and a pass that finds another controller publish silently, before the
    // children are built; other passes publish nothing.
    std::optional<EditorPublishMode> dependencyPublication(bool scopedChanged) const override
    {
        if (!scopedChanged)
            return std::nullopt;
        return EditorPublishMode::silent;
    }
    void didChangeDependencies() override
    {
        // Both values are read before the base call, because lookUpScoped overwrites the two
        // members during it.
        const bool firstPass = !m_lookedUp;
        SearchPanelController* before = m_controller;
        EditorDataState::didChangeDependencies();
        if (!firstPass && m_controller == before)
            return;
        // A replaced controller: listeners hear of the new rows once the frame is done.
        if (before)
            postFrame([this] { publishNow(EditorPublishMode::notifying); });
        runQueryAfterFrame();
    }
    // The rows' change publishes; the slot never changes, so nothing rebuilds.
    bool rebuildsOnChange() const override { return false; }

    void publish(EditorDataWriter& out) override
    {
        ValueList rows;
        if (m_controller) {
            // The highlight is an index into rows(): with 1 highlighted among three rows, only the
            // second has selected true, and its action is "search:select:1". An index outside the
            // rows selects none.
            const int highlighted = m_controller->highlighted();
            int index = 0;
            for (const SearchPanelRow& row : m_controller->rows()) {
                rows.push_back(editorRow(
                    {{u"kind", Value(row.kind)},
                     {u"title", Value(row.title)},
                     {u"subtitle", Value(row.subtitle)},
                     {u"selected", Value(index == highlighted)},
                     {u"selectAction", Value(u"search:select:"_qs + QString::number(index))}}));
                ++index;
            }
        }
        // Counted before the next line moves the rows away.
        const auto count = std::int64_t(rows.size());
        out.write(u"rows", editorList(std::move(rows)));
        out.write(u"count", Value(count));
        out.write(u"hasCommands", Value(m_controller && m_controller->offersCommands()));
        out.write(u"hasLine", Value(m_controller != nullptr));
    }

    // The callback reads the controller and the query when it runs, not when it is scheduled, so
    // it searches for the latest text and does nothing if the scope has gone by then.
    void runQueryAfterFrame()
    {
        postFrame([this] {
            if (m_controller)
                m_controller->search(view().props().query);
        });
    }

    // Not owned; null outside a scope.
    SearchPanelController* m_controller = nullptr;
    bool m_lookedUp = false;
};

std::unique_ptr<tk::StateBase> SearchPanelDataView::createState() const
{
    return std::make_unique<SearchPanelDataState>();
}

} // namespace

SearchPanelDataBuilder::SearchPanelDataBuilder()
    : EditorDataBuilder(u"SearchPanelData"_qs)
{}

const std::vector<QString>& SearchPanelDataBuilder::outputKeys()
{
    // The same keys, in the same order, as publish writes them.
    static const std::vector<QString> keys = {u"rows"_qs, u"count"_qs, u"hasCommands"_qs,
                                              u"hasLine"_qs};
    return keys;
}

tk::ViewPtr SearchPanelDataBuilder::build(const QuorlParamsRef& params,
                                          const std::vector<QuorlElementRef>& children) const
{
    return tk::make<SearchPanelDataView>({.config = configOf(*params, children, outputKeys()),
                                          .query = params->getValue<QString>(Value(u"query"_qs))});
}

} // namespace quorl
