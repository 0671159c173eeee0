/*
 * Publishes the account's publications, with their downloadable apps, as the outputs of a data
 * element. The builder hands its shared services to each view it makes, and the view's state
 * watches the controller, the downloads and the saved files in them, where present. On a publish
 * the state reads those three afresh, turns each publication into a row and each app into a nested
 * row, and writes five outputs. It keeps no copy of the data itself, so what it writes depends on
 * the services at that moment. Missing services or a missing controller give empty lists, a count
 * of 0 and no error text.
 */
#include "ai_ui/data/publications_data.h"

#include "editor_builders/editor_rows.h"
#include "editor_core/project_builds_session.h"

namespace quorl {

namespace {

// An absent text and an empty one both come out as an empty string, so a document reading the
// output cannot tell them apart.
Value textOrEmpty(const std::optional<QString>& text)
{
    return Value(text.value_or(QString()));
}

class PublicationsDataView final : public tk::StatefulView {
public:
    struct Props {
        EditorDataConfig config{};
        std::shared_ptr<const PublicationsServices> services{};
    };
    TK_VIEW_CLASS(PublicationsDataView)
    explicit PublicationsDataView(Props props)
        : tk::StatefulView(props.config.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    // Filled by a move after the base has read the key out of the same props. Bases are
    // initialised before members, so the key is still there when it is read.
    Props m_props;
};

class PublicationsDataState final : public EditorDataState<PublicationsDataView> {
    // Borrowed from the current view's props and looked up again at each use, so that after a view
    // update the state works with the new services. The props' shared pointer owns the object; do
    // not store the raw pointer.
    const PublicationsServices* services() const { return view().props().services.get(); }

    // Each service is optional and is dereferenced to be watched, hence one test for each. A
    // service that publish reads but that is not added here would change without this element
    // following it.
    void watchServices(EditorWatches& watches) override
    {
        const PublicationsServices* s = services();
        if (!s)
            return;
        if (s->controller)
            watches.add(*s->controller);
        if (s->transfers)
            watches.add(*s->transfers);
        if (s->savedFiles)
            watches.add(*s->savedFiles);
    }
    bool servicesDiffer(const PublicationsDataView& old) const override
    {
        // Compares the pointers, not the contents: another services object counts as different
        // even if it holds the same controller.
        return old.props().services != view().props().services;
    }
    bool rebuildsOnChange() const override { return false; }
    std::optional<EditorPublishMode> mountPublication() const override
    {
        return EditorPublishMode::silent;
    }
    std::optional<EditorPublishMode> dependencyPublication(bool) const override
    {
        // The rows take nothing from the build context, so a change of dependencies gives no
        // reason to publish.
        return std::nullopt;
    }

    // Joins three sources for one app: its own fields, the state of its download and whether its
    // file was saved. The transfer and the saved file are looked up under different keys,
    // transferId() and savedKey(). An app whose id is "a1" gets the actions "download-artifact:a1"
    // and "reveal-artifact:a1".
    Value appRow(const PublicationApp& app, const QString& publicationName) const
    {
        const PublicationsServices* s = services();
        QString phase;
        Value fraction(0.0);
        if (s && s->transfers) {
            // With no transfer for this app the phase stays empty and the fraction 0.0. A transfer
            // that is known but has no fraction yet also shows 0.0, so the phase is what tells the
            // two cases apart.
            const auto found = s->transfers->byTask.constFind(app.transferId());
            if (found != s->transfers->byTask.constEnd()) {
                phase = transferPhaseName(found->phase);
                fraction = Value(s->transfers->fraction(app.transferId()).value_or(0.0));
            }
        }
        const bool saved = s && s->savedFiles && (*s->savedFiles)[app.savedKey()].has_value();
        return editorRow({
            {u"target", Value(app.target)},
            {u"active", Value(app.active)},
            {u"revision", textOrEmpty(app.revision)},
            {u"downloadAction", Value(u"download-artifact:"_qs + app.id())},
            {u"downloadPhase", Value(phase)},
            {u"downloadFraction", fraction},
            {u"saved", Value(saved)},
            {u"revealAction", Value(u"reveal-artifact:"_qs + app.id())},
            {u"publicationName", Value(publicationName)},
        });
    }

    void publish(EditorDataWriter& out) override
    {
        const PublicationsServices* s = services();
        // Null when either the services or the controller is missing; the code below tests this
        // one pointer for both.
        const PlatformPublicationsController* c = s ? s->controller.get() : nullptr;
        ValueList rows;
        ValueList builds;
        if (c) {
            for (const Publication& p : c->publications()) {
                ValueList apps;
                bool anyActive = false;
                for (const PublicationApp& app : p.apps) {
                    // The app's row is made twice, once for the publication's nested list and once
                    // for the flat list of builds. The publication's name goes into both, since a
                    // row in the flat list has no parent row to take it from.
                    apps.push_back(appRow(app, p.name));
                    builds.push_back(appRow(app, p.name));
                    anyActive = anyActive || app.active;
                }
                // An empty address counts as no site. The open action below relies on this test
                // before it dereferences the address.
                const bool hasSite = p.url.has_value() && !p.url->isEmpty();
                // The flags are derived here so that documents need no logic. With no address and
                // no apps, contentOnly is true and appsInactive false; with two apps that are both
                // inactive, appsInactive is true and contentOnly false. While the state is
                // unpublishing, isBusy is true and canUnpublish false.
                rows.push_back(editorRow({
                    {u"projectId", Value(p.projectId)},
                    {u"projectSlug", Value(p.projectSlug)},
                    {u"name", Value(p.name)},
                    {u"url", textOrEmpty(p.url)},
                    {u"state", Value(publicationStateName(p.state))},
                    {u"revision", textOrEmpty(p.revision)},
                    {u"hasSite", Value(hasSite)},
                    {u"contentOnly", Value(!hasSite && p.apps.empty())},
                    {u"hasApps", Value(!p.apps.empty())},
                    {u"isBusy", Value(p.state == PublicationState::unpublishing)},
                    {u"unpublishedReason", Value(p.unpublishedReason)},
                    {u"canUnpublish", Value(p.state == PublicationState::published)},
                    {u"appsInactive", Value(!p.apps.empty() && !anyActive)},
                    {u"buildCount", Value(std::int64_t(p.apps.size()))},
                    {u"apps", editorList(std::move(apps))},
                    {u"unpublishAction", Value(u"unpublish:"_qs + p.projectId)},
                    {u"openAction", Value(hasSite ? u"open-url:"_qs + *p.url : QString())},
                }));
            }
        }
        // Taken before the rows are moved away on the next line. It counts publications, not
        // builds: two publications with three apps each give 2 here and six entries in "builds".
        const auto count = std::int64_t(rows.size());
        out.write(u"publications", editorList(std::move(rows)));
        out.write(u"count", Value(count));
        out.write(u"builds", editorList(std::move(builds)));
        out.write(u"loading", Value(c && c->loading()));
        out.write(u"error", textOrEmpty(c ? c->error() : std::nullopt));
    }
};

std::unique_ptr<tk::StateBase> PublicationsDataView::createState() const
{
    return std::make_unique<PublicationsDataState>();
}

} // namespace

PublicationsDataBuilder::PublicationsDataBuilder(
    std::shared_ptr<const PublicationsServices> services)
    : EditorDataBuilder(u"PublicationsData"_qs)
    , m_services(std::move(services))
{}

// Built once and handed out by reference. The names must stay in step with the ones publish
// writes.
const std::vector<QString>& PublicationsDataBuilder::outputKeys()
{
    static const std::vector<QString> keys = {u"publications"_qs, u"count"_qs, u"builds"_qs,
                                              u"loading"_qs, u"error"_qs};
    return keys;
}

tk::ViewPtr PublicationsDataBuilder::build(const QuorlParamsRef& params,
                                           const std::vector<QuorlElementRef>& children) const
{
    return tk::make<PublicationsDataView>(
        {.config = configOf(*params, children, outputKeys()), .services = m_services});
}

} // namespace quorl
