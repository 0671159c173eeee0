/*
 * Turns the element picked in the preview into the published outputs of a data element. The
 * builder takes a snapshot of the registry, theme colours and variables on each build and hands it
 * to a stateful view. The view's state listens to the filter, the selection controller and the
 * edit session, and runs recompute() when one of them notifies or a dependency changes.
 * recompute() finds the picked node, publishes what is known at once, then reads the source file
 * and builds the property rows in a coroutine. A request counter ties the two together: a result
 * is stored only while its number is still the newest.
 */
#include "editor_builders/inspector_data.h"

#include "editor_builders/editor_rows.h"
#include "editor_builders/services/edit_selection_scope.h"
#include "editor_builders/services/editor_scopes.h"

#include "editing/edit_selection_controller.h"
#include "editing/edit_session_controller.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "vocabulary/builder_registry.h"

#include "base/log_sink.h"
#include "base/value_text.h"

#include "toolkit/widgets/build_context.h"

#include <QRegularExpression>

namespace quorl {

namespace {

class InspectorDataView final : public tk::StatefulView {
public:
    // Fixed for the life of one view object. The state reads them through view(), so it sees new
    // values once a rebuild has supplied a new view.
    struct Props {
        EditorDataConfig config{};
        std::shared_ptr<const InspectorDataServices> services{};
        EditorTextInput filter{};
        // What the getters gave at this build.
        std::shared_ptr<const BuilderRegistry> registry{};
        InspectorThemeColours themeColours{};
        std::vector<InspectorVariableRow> variables{};
    };
    TK_VIEW_CLASS(InspectorDataView)
    explicit InspectorDataView(Props props)
        : tk::StatefulView(props.config.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// The picked element's part of the outputs, as the last finished recompute left it.
struct PickedElement {
    // Name, file, line and properties are replaced together when a recompute ends, so that the
    // outputs describe one element. While a read is pending, only the name is already the new one.
    QString name{};
    QString file{};
    Value line{};
    Value properties = sharedEmptyList();
};

// Holds the subscriptions and the last result. Selection and session come from scopes above the
// view, so their listeners are kept apart from the filter's and can be replaced on their own.
class InspectorDataState final : public EditorDataState<InspectorDataView> {
    void watchServices(EditorWatches& watches) override
    {
        // The filter is followed like the controllers: a change recomputes.
        watches.keep(view().props().filter.listen([this] { recompute(); }));
    }
    // Compares only the filter's source because that is the one thing watchServices() subscribes
    // to. The other props are read afresh through view() when they are needed.
    bool servicesDiffer(const InspectorDataView& old) const override
    {
        return !old.props().filter.sameSource(view().props().filter);
    }
    // Returns true only when the controllers changed and the listeners were replaced. The language
    // is stored before that test, so a change of language alone is still picked up although the
    // answer is false.
    bool lookUpScoped(tk::BuildContext& context) override
    {
        const auto* texts = context.dependOn<EditorLocalizationsScope>();
        // Without a localizations scope the texts fall back to English.
        m_language = texts ? texts->texts().localeName() : u"en"_qs;
        m_russian = texts && texts->texts().isRussian();
        std::shared_ptr<EditSelectionController> selection = EditSelectionScope::of(context);
        EditSessionController* session = EditSessionScope::of(context);
        if (selection == m_selection && session == m_session)
            return false;
        m_selection = std::move(selection);
        m_session = session;
        // The old listeners go before new ones are added. Otherwise a replaced controller would
        // still trigger recomputes here.
        scopedWatches().clear();
        if (m_selection)
            scopedWatches().keep(m_selection->addListener([this] { recompute(); }));
        if (m_session)
            scopedWatches().keep(m_session->addListener([this] { recompute(); }));
        return true;
    }
    // Every dependency pass recomputes (which publishes).
    std::optional<EditorPublishMode> dependencyPublication(bool) const override
    {
        return std::nullopt;
    }
    // recompute() works from the controllers and the language that lookUpScoped() stores, so the
    // base class's pass has to come first.
    void didChangeDependencies() override
    {
        EditorDataState::didChangeDependencies();
        recompute();
    }
    QuorlAsyncState slotState() const override
    {
        return m_selection ? QuorlAsyncState::ready : QuorlAsyncState::loading;
    }

    // Writes the whole set of outputs each time from the current state. The keys must stay the
    // same set as outputKeys(), which build() passes into the config.
    void publish(EditorDataWriter& out) override
    {
        out.write(u"canEdit", Value(m_session && m_session->isAttached()));
        out.write(u"themeColors", themeColourRows());
        out.write(u"variables", variableRows());
        out.write(u"variableCount", Value(std::int64_t(view().props().variables.size())));
        out.write(u"chain", chainRows());
        // An error of the session wins over the lookup error, which shows only while the session
        // reports none.
        const QString sessionError = m_session ? m_session->error() : QString();
        out.write(u"error", Value(sessionError.isEmpty() ? m_lookupError : sessionError));
        out.write(u"element", Value(m_picked.name));
        out.write(u"properties", m_picked.properties);
        const ListRef properties = m_picked.properties.toList();
        out.write(u"count", Value(std::int64_t(properties ? properties->size() : 0)));
        out.write(u"file", Value(m_picked.file));
        out.write(u"line", m_picked.line);
    }

    // The expression is the text that refers to the colour from source: a colour named "accent"
    // gives "$theme.colors.accent", a form inspectorSwatch() can resolve back to its value.
    Value themeColourRows() const
    {
        ValueList rows;
        for (const auto& [name, value] : view().props().themeColours)
            rows.push_back(editorRow({{u"name", Value(name)},
                                      {u"value", Value(value)},
                                      {u"expression", Value(u"$theme.colors."_qs + name)}}));
        return editorList(std::move(rows));
    }

    Value variableRows() const
    {
        ValueList rows;
        for (const InspectorVariableRow& variable : view().props().variables) {
            // A null value shows as empty text and a string as it is, without going through
            // valueToText(). Other kinds are converted by it.
            const QString text = variable.value.isNull()
                                     ? QString()
                                     : (variable.value.isString() ? variable.value.toString()
                                                                  : valueToText(variable.value));
            rows.push_back(editorRow(
                {{u"name", Value(variable.name)},
                 {u"value", Value(text)},
                 {u"type", Value(variable.type.value_or(QString()))},
                 {u"insertAction", Value(u"inspector:insert:"_qs + variable.name + u':')}}));
        }
        return editorList(std::move(rows));
    }

    // One row per link, in the controller's order. The action carries the link's index, so a row
    // is only meaningful for the chain it was built from.
    Value chainRows() const
    {
        if (!m_selection)
            return sharedEmptyList();
        ValueList rows;
        const std::vector<SelectionChainLink>& chain = m_selection->chain();
        for (std::size_t i = 0; i < chain.size(); ++i) {
            static const QRegularExpression separators(u"[/\\\\]"_qs);
            const QString lastSegment = chain[i].source.file.split(separators).last();
            rows.push_back(editorRow(
                {{u"name", Value(chain[i].name)},
                 {u"where", Value(lastSegment + u':' + QString::number(chain[i].source.line))},
                 {u"active", Value(int(i) == m_selection->chainIndex())},
                 {u"action", Value(u"inspector:chain:"_qs + QString::number(i))}}));
        }
        return editorList(std::move(rows));
    }

    // Null means there is nothing to show: no controller, no selected id, or an id that is not
    // among the current nodes.
    const InspectorTreeNode* pickedNode() const
    {
        if (!m_selection || !m_selection->selectedId())
            return nullptr;
        for (const InspectorTreeNode& node : *m_selection->nodes()) {
            if (node.id == *m_selection->selectedId())
                return &node;
        }
        return nullptr;
    }

    void recompute()
    {
        if (!mounted())
            return;
        // Counted up before the early returns too, so clearing the selection also invalidates a
        // read still under way. If read 4 is pending and this makes 5, the answer to 4 is dropped.
        const std::uint64_t request = ++m_request;
        const InspectorTreeNode* node = pickedNode();
        if (!node) {
            m_picked = {};
            publishNow(EditorPublishMode::notifying);
            return;
        }
        PickedElement picked{.name = node->name};
        // Without a source position or a session there is nothing to read, so the name is
        // published alone and the earlier file, line and rows are cleared.
        if (!node->source || !m_session) {
            m_picked = picked;
            publishNow(EditorPublishMode::notifying);
            return;
        }
        picked.file = node->source->file;
        picked.line = Value(node->source->line);
        // Until the read answers, the earlier rows stay.
        m_picked.name = picked.name;
        publishNow(EditorPublishMode::notifying);
        // The input is a snapshot taken before the wait. It holds the registry as a raw pointer,
        // so the shared pointer passed beside it must stay in the coroutine's frame until the rows
        // are built.
        InspectorRowsInput input{.line = node->source->line,
                                 .column = node->source->column,
                                 .elementName = node->name,
                                 .registry = view().props().registry.get(),
                                 .toggledGroups = m_session->toggledGroups(),
                                 .themeColours = view().props().themeColours,
                                 .language = m_language,
                                 .filter = view().props().filter.text()};
        (void)readAndPublish(request, std::move(picked), std::move(input), view().props().registry,
                             anchor());
    }

    // Parameters by value; `alive` ends when the view leaves the screen.
    Task<> readAndPublish(std::uint64_t request, PickedElement picked, InspectorRowsInput input,
                          std::shared_ptr<const BuilderRegistry> registry, tk::StateAnchor alive)
    {
        auto reading = m_session->read(picked.file);
        const std::optional<QString> text = co_await std::move(reading);
        // The anchor is tested first: m_request belongs to the state and may be read only while
        // that state is still mounted.
        if (!alive.mounted() || request != m_request)
            co_return;
        (void)registry;
        // No text came back: name, file and line are published with an empty property list.
        if (!text) {
            m_picked = std::move(picked);
            publishNow(EditorPublishMode::notifying);
            co_return;
        }
        input.text = *text;
        Result<ValueList> rows = buildInspectorRows(input);
        // The reason goes to the debug log, while the user gets a short message with file and
        // line. The property list is published empty, so rows of the previous element do not stay
        // under the new name.
        if (!rows) {
            const QString line = picked.name + u" @ "_qs + picked.file + u':' +
                                 QString::number(input.line) + u": "_qs + rows.error().message;
            logEvent(LogLevel::Debug, u"insp", line);
            m_lookupError = (m_russian ? u"Не удалось найти элемент в файле "_qs
                                       : u"The element was not found in the file "_qs) +
                            picked.file + u':' + QString::number(input.line);
            m_picked = std::move(picked);
            publishNow(EditorPublishMode::notifying);
            co_return;
        }
        // Rows were built, so a message left by an earlier failed lookup no longer applies.
        m_lookupError.clear();
        picked.properties = editorList(std::move(*rows));
        m_picked = std::move(picked);
        publishNow(EditorPublishMode::notifying);
        setState();
    }

    std::shared_ptr<EditSelectionController> m_selection;
    // Not owned: it comes from the scope and is looked up again on dependency passes.
    EditSessionController* m_session = nullptr;
    QString m_language = u"en"_qs;
    bool m_russian = false;
    QString m_lookupError;
    PickedElement m_picked;
    // Number of the newest recompute; a finished read compares its own number with it.
    std::uint64_t m_request = 0;
};

std::unique_ptr<tk::StateBase> InspectorDataView::createState() const
{
    return std::make_unique<InspectorDataState>();
}

} // namespace

// The services are put behind one shared const object, so each view built from here shares them
// instead of copying the functions.
InspectorDataBuilder::InspectorDataBuilder(InspectorDataServices services)
    : EditorDataBuilder(u"InspectorData"_qs)
    , m_services(std::make_shared<const InspectorDataServices>(std::move(services)))
{}

const std::vector<QString>& InspectorDataBuilder::outputKeys()
{
    static const std::vector<QString> keys = {
        u"element"_qs, u"themeColors"_qs, u"variables"_qs, u"variableCount"_qs,
        u"chain"_qs,   u"properties"_qs,  u"count"_qs,     u"canEdit"_qs,
        u"error"_qs,   u"file"_qs,        u"line"_qs,
    };
    return keys;
}

// The getters run on every build, and a getter that was not given yields a null registry or an
// empty list. With a null registry the rows come from the source text alone.
tk::ViewPtr InspectorDataBuilder::build(const QuorlParamsRef& params,
                                        const std::vector<QuorlElementRef>& children) const
{
    const InspectorDataServices& services = *m_services;
    return tk::make<InspectorDataView>(
        {.config = configOf(*params, children, outputKeys()),
         .services = m_services,
         .filter = EditorTextInput::read(*params, u"filter"_qs),
         .registry = services.registry ? services.registry() : nullptr,
         .themeColours = services.themeColours ? services.themeColours() : InspectorThemeColours{},
         .variables =
             services.variables ? services.variables() : std::vector<InspectorVariableRow>{}});
}

} // namespace quorl
