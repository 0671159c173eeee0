/*
 * Publishes the list of agent back-ends, the active one and whether there is a choice. The builder
 * copies its source into the view, and the state calls the two getters afresh on each publication,
 * so no list is cached here. Values are written silently at mount; after that the revision
 * notifier or a changed configuration triggers publications with notification.
 */
#include "editor_builders/agent_backends_data.h"

#include "editor_builders/editor_rows.h"

namespace quorl {

namespace {

class AgentBackendsView final : public tk::StatefulView {
public:
    struct Props {
        EditorDataConfig config{};
        AgentBackendsSource source{};
    };
    TK_VIEW_CLASS(AgentBackendsView)
    explicit AgentBackendsView(Props props)
        : tk::StatefulView(props.config.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class AgentBackendsState final : public EditorDataState<AgentBackendsView> {
    const AgentBackendsSource& source() const { return view().props().source; }

    void watchServices(EditorWatches& watches) override
    {
        if (source().revision)
            watches.add(*source().revision);
    }
    // Only the notifier's identity is compared, as the std::function getters cannot be compared
    // with each other.
    bool servicesDiffer(const AgentBackendsView& old) const override
    {
        return old.props().source.revision != source().revision;
    }
    std::optional<EditorPublishMode> mountPublication() const override
    {
        return EditorPublishMode::silent;
    }
    // No scoped service is read and the mount publication has already written the values, so a
    // dependency pass has nothing to add.
    std::optional<EditorPublishMode> dependencyPublication(bool) const override
    {
        return std::nullopt;
    }

    void publish(EditorDataWriter& out) override
    {
        // A getter that was not set counts as no ids or no active id.
        const QStringList ids = source().backendIds ? source().backendIds() : QStringList();
        const QString active = source().activeId ? source().activeId() : QString();
        ValueList rows;
        for (const QString& id : ids)
            rows.push_back(editorRow({{u"id", Value(id)},
                                      {u"active", Value(id == active)},
                                      {u"action", Value(u"agent-backend:"_qs + id)}}));
        out.write(u"backends", editorList(std::move(rows)));
        out.write(u"active", Value(active));
        out.write(u"count", Value(std::int64_t(ids.size())));
        // With one id the count is 1 and this is false, though the row is still published.
        out.write(u"visible", Value(ids.size() >= 2));
    }
};

std::unique_ptr<tk::StateBase> AgentBackendsView::createState() const
{
    return std::make_unique<AgentBackendsState>();
}

} // namespace

AgentBackendsDataBuilder::AgentBackendsDataBuilder(AgentBackendsSource source)
    : EditorDataBuilder(u"AgentBackendsData"_qs)
    , m_source(std::move(source))
{}

// These are the names bound in build; publish writes the same four, so an added output belongs in
// both places.
const std::vector<QString>& AgentBackendsDataBuilder::outputKeys()
{
    static const std::vector<QString> keys = {u"backends"_qs, u"active"_qs, u"count"_qs,
                                              u"visible"_qs};
    return keys;
}

tk::ViewPtr AgentBackendsDataBuilder::build(const QuorlParamsRef& params,
                                            const std::vector<QuorlElementRef>& children) const
{
    return tk::make<AgentBackendsView>(
        {.config = configOf(*params, children, outputKeys()), .source = m_source});
}

} // namespace quorl
