/*
 * Links a query text to the command palette controller found in the surrounding scope and
 * publishes the controller's shown rows. A new query, a new query source or a newly found
 * controller queues a search for after the frame; the controller is watched, and publish() reads
 * its rows and selection back. The element keeps no results of its own, so without a controller it
 * publishes an empty list.
 */
#include "ai_ui/data/command_palette_data.h"

#include "ai_ui/shell/command_palette_controller.h"
#include "ai_ui/shell/command_palette_view.h"

#include "editor_builders/editor_rows.h"

#include "render/quorl_params.h"

#include "toolkit/widgets/build_context.h"

namespace quorl {

namespace {

class CommandPaletteDataView final : public tk::StatefulView {
public:
    struct Props {
        EditorDataConfig config{};
        EditorTextInput query{};
    };
    TK_VIEW_CLASS(CommandPaletteDataView)
    explicit CommandPaletteDataView(Props props)
        : tk::StatefulView(props.config.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class CommandPaletteDataState final : public EditorDataState<CommandPaletteDataView> {
    void watchServices(EditorWatches& watches) override
    {
        // A query bound to a variable searches again as the person types.
        watches.keep(view().props().query.listen([this] { runSearchAfterFrame(); }));
    }
    bool servicesDiffer(const CommandPaletteDataView& old) const override
    {
        // A query bound to another source needs a new listener, even if both hold the same text at
        // the moment.
        return !old.props().query.sameSource(view().props().query);
    }
    void didUpdateView(const tk::View& oldView) override
    {
        EditorDataState::didUpdateView(oldView);
        const auto& old = static_cast<const CommandPaletteDataView&>(oldView);
        // Rebuilds that leave the query as it was start no search, so they do not disturb the
        // controller's current results.
        if (old.props().query.text() != view().props().query.text() ||
            !old.props().query.sameSource(view().props().query))
            runSearchAfterFrame();
    }
    bool lookUpScoped(tk::BuildContext& context) override
    {
        const std::shared_ptr<CommandPaletteController> found = CommandPaletteScope::of(context);
        // m_lookedUp tells "not looked yet" from "looked and found none"; with the pointer alone,
        // a first look that finds nothing would pass for no change.
        if (m_lookedUp && found == m_controller)
            return false;
        const bool first = !m_lookedUp;
        m_lookedUp = true;
        m_controller = found;
        // The former controller's watch goes before the new one is added, so that one controller
        // at most is followed.
        scopedWatches().clear();
        if (m_controller)
            scopedWatches().add(*m_controller);
        if (first || m_controller)
            runSearchAfterFrame();
        return true;
    }
    std::optional<EditorPublishMode> dependencyPublication(bool scopedChanged) const override
    {
        if (!scopedChanged)
            return std::nullopt;
        return EditorPublishMode::silent;
    }
    // A change of the controller reaches the children through the published values, without a
    // rebuild of this element.
    bool rebuildsOnChange() const override { return false; }

    void publish(EditorDataWriter& out) override
    {
        ValueList rows;
        const int selected = m_controller ? m_controller->selected() : 0;
        if (m_controller) {
            for (int i = 0; i < int(m_controller->shown().size()); ++i) {
                const PaletteRow& row = m_controller->shownRow(i);
                // The action holds the row's position among the shown rows, so the third row has
                // "palette:select:2". It fits the current results alone, as another search can put
                // a different entry there.
                rows.push_back(editorRow(
                    {{u"group", Value(row.group)},
                     {u"title", Value(row.title)},
                     {u"detail", Value(row.detail)},
                     {u"icon", Value(row.icon)},
                     {u"selected", Value(i == selected)},
                     {u"selectAction", Value(u"palette:select:"_qs + QString::number(i))}}));
            }
        }
        // Taken before the rows are moved out in the next line.
        const auto count = std::int64_t(rows.size());
        out.write(u"rows", editorList(std::move(rows)));
        out.write(u"count", Value(count));
        out.write(u"selected", Value(std::int64_t(selected)));
    }

    // Waits for the end of the frame because its callers can run during an update of the views,
    // where a search would change the controller midway. The controller and the text are read when
    // the callback runs, so it uses the latest of both and does nothing if no controller is there
    // by then.
    void runSearchAfterFrame()
    {
        postFrame([this] {
            if (m_controller)
                m_controller->search(view().props().query.text());
        });
    }

    std::shared_ptr<CommandPaletteController> m_controller;
    bool m_lookedUp = false;
};

std::unique_ptr<tk::StateBase> CommandPaletteDataView::createState() const
{
    return std::make_unique<CommandPaletteDataState>();
}

} // namespace

CommandPaletteDataBuilder::CommandPaletteDataBuilder()
    : EditorDataBuilder(u"CommandPaletteData"_qs)
{}

// The same names as in publish(); build() passes them on to configOf().
const std::vector<QString>& CommandPaletteDataBuilder::outputKeys()
{
    static const std::vector<QString> keys = {u"rows"_qs, u"count"_qs, u"selected"_qs};
    return keys;
}

tk::ViewPtr CommandPaletteDataBuilder::build(const QuorlParamsRef& params,
                                             const std::vector<QuorlElementRef>& children) const
{
    return tk::make<CommandPaletteDataView>({.config = configOf(*params, children, outputKeys()),
                                             .query = EditorTextInput::read(*params, u"query"_qs)});
}

} // namespace quorl
