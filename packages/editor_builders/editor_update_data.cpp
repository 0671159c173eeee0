/*
 * Publishes the running build and the self-update state through two elements with the same
 * structure: a builder that owns the services, a view that points to them and a state that watches
 * notifiers and writes outputs. Values are read from the services at each publication, so a
 * notifier only has to signal that something changed. Commands such as applying an update are
 * published as callback values that the markup can call. The two differ in how they treat these
 * callbacks: one keeps a single callback per state, the other makes new ones each time.
 */
#include "editor_builders/editor_update_data.h"

#include "editor_builders/data_element.h"

#include "editor_core/app_update_service.h"
#include "element_parser/expressions/callback_variable.h"
#include "render/host_interfaces.h"
#include "render/quorl_params.h"

namespace quorl {

namespace {

// A callback value without parameters that runs `run`; its arguments are ignored.
Value callbackRunning(std::function<void()> run)
{
    // The empty parameter list goes with a single handler. An empty function is allowed: calling
    // the value then does nothing and still returns an empty result without an error.
    auto callback = std::make_shared<QuorlCallbackVariable>(
        QStringList{}, std::vector<QuorlCallbackVariable::Handler>{
                           [run = std::move(run)](const MapRef&) -> Result<Value> {
                               if (run)
                                   run();
                               return Value();
                           }});
    // The cast to the base pointer lets the callback be stored in the Value as a host object.
    return Value(std::static_pointer_cast<HostObject>(callback));
}

// Empty both without an update service and while no build is ready, so callers cannot tell the two
// apart from this text.
QString readyBuildOf(const AppUpdateService* updates)
{
    return updates ? updates->state.readyBuild.value_or(QString()) : QString();
}

// ---- EditorBuild

class EditorBuildView final : public tk::StatefulView {
public:
    struct Props {
        EditorDataConfig config;
        // Points into the builder's own member, so the builder must outlive the views it makes.
        const EditorBuildServices* services = nullptr;
    };
    TK_VIEW_CLASS(EditorBuildView)
    explicit EditorBuildView(Props props)
        : tk::StatefulView(props.config.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class EditorBuildState final : public EditorDataState<EditorBuildView> {
    void watchServices(EditorWatches& watches) override
    {
        const EditorBuildServices& services = *view().props().services;
        if (services.updates)
            watches.add(*services.updates);
        // The content source of the moment the view is made.
        if (!m_sourceTaken) {
            // A flag is used because the getter may give null: testing the pointer would ask again
            // on each call and could pick up a source installed later.
            m_sourceTaken = true;
            m_contentSource = services.contentSource ? services.contentSource() : nullptr;
            m_applyUpdate = callbackRunning(services.applyUpdate);
        }
        // Outside the guard above, so the stored source is added on each call, not just on the
        // first.
        if (m_contentSource)
            watches.add(*m_contentSource);
    }
    void publish(EditorDataWriter& out) override
    {
        const EditorBuildServices& services = *view().props().services;
        const bool checkout = services.runsFromCheckout && services.runsFromCheckout();
        std::optional<std::int64_t> revision;
        // A checkout hides the revision of the content source. With revision 42 and no checkout
        // the outputs are 42, not bundled and "revision"; with a checkout they are null, bundled
        // and "checkout"; with neither a checkout nor a revision they are null, bundled and
        // "bundle".
        if (!checkout && m_contentSource)
            revision = m_contentSource->status().revision;
        out.write(u"channel", Value(services.channel ? services.channel() : QString()));
        out.write(u"build", Value(services.buildNumber));
        out.write(u"revision", revision ? Value(*revision) : Value());
        out.write(u"isBundled", Value(!revision));
        // The checkout is tested first, because the revision is empty in that case too and would
        // otherwise read as "bundle".
        out.write(u"contentSource", Value(checkout    ? u"checkout"_qs
                                          : !revision ? u"bundle"_qs
                                                      : u"revision"_qs));
        out.write(u"updateBuild", Value(readyBuildOf(services.updates.get())));
        // A second writer on the same outputs, in silent mode, keeps the callback from announcing
        // a change on each publication; its value stays the same for the life of the state.
        EditorDataWriter silent(config().outputs, EditorPublishMode::silent, anchor());
        silent.write(u"applyUpdate", m_applyUpdate);
    }

    bool m_sourceTaken = false;
    // Shared ownership keeps the source alive while this state watches it, even if the application
    // installs another one.
    std::shared_ptr<QuorlAppUpdateInterface> m_contentSource;
    Value m_applyUpdate;
};

std::unique_ptr<tk::StateBase> EditorBuildView::createState() const
{
    return std::make_unique<EditorBuildState>();
}

class EditorBuildBuilder final : public EditorDataBuilder {
public:
    explicit EditorBuildBuilder(EditorBuildServices services)
        : EditorDataBuilder(u"EditorBuild"_qs)
        , m_services(std::move(services))
    {}
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override
    {
        // Copied once from the public key list into the container type that configOf takes, so
        // both always name the same outputs.
        static const std::vector<QString> keys(editorBuildKeys().begin(), editorBuildKeys().end());
        return tk::make<EditorBuildView>(
            {.config = configOf(*params, children, keys), .services = &m_services});
    }

private:
    EditorBuildServices m_services;
};

// ---- EditorUpdates

class EditorUpdatesView final : public tk::StatefulView {
public:
    struct Props {
        EditorDataConfig config;
        // Borrowed from the builder in the same way as in EditorBuildView, with the same demand on
        // its lifetime.
        const EditorUpdatesServices* services = nullptr;
    };
    TK_VIEW_CLASS(EditorUpdatesView)
    explicit EditorUpdatesView(Props props)
        : tk::StatefulView(props.config.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class EditorUpdatesState final : public EditorDataState<EditorUpdatesView> {
    void watchServices(EditorWatches& watches) override
    {
        const EditorUpdatesServices& services = *view().props().services;
        if (services.updates)
            watches.add(*services.updates);
        // The channel is read through a plain getter that cannot signal changes, so this counter
        // is what makes a newly chosen channel appear. Its number is not read here.
        if (services.channelRevision)
            watches.add(*services.channelRevision);
    }
    void publish(EditorDataWriter& out) override
    {
        const EditorUpdatesServices& services = *view().props().services;
        const AppUpdateService* updates = services.updates.get();
        // The returned function holds its own copies of the channel name and the change function,
        // so it stays valid after publish returns. Without a change function it does nothing.
        const auto choose = [change = services.changeChannel](QString channel) {
            return [change, channel] {
                if (change)
                    change(channel);
            };
        };
        out.write(u"channel", Value(services.channel ? services.channel() : QString()));
        out.write(u"status", Value(updates ? appUpdateStatusName(updates->state.status)
                                           : u"idle"_qs));
        // The text is empty without a service as well as with a service that has no verdict yet.
        out.write(u"refusal", Value(updates && updates->state.verdict
                                        ? verificationResultName(*updates->state.verdict)
                                        : QString()));
        out.write(u"updateBuild", Value(readyBuildOf(updates)));
        out.write(u"offeredBuild",
                  Value(updates ? updates->state.offeredBuild.value_or(QString()) : QString()));
        out.write(u"chooseStable", callbackRunning(choose(u"stable"_qs)));
        out.write(u"chooseNightly", callbackRunning(choose(u"nightly"_qs)));
        out.write(u"applyUpdate", callbackRunning(services.applyUpdate));
        // Lets a screen tell a missing service from one whose status is "idle", since "status"
        // reads the same in both cases.
        out.write(u"available", Value(updates != nullptr));
    }
};

std::unique_ptr<tk::StateBase> EditorUpdatesView::createState() const
{
    return std::make_unique<EditorUpdatesState>();
}

class EditorUpdatesBuilder final : public EditorDataBuilder {
public:
    explicit EditorUpdatesBuilder(EditorUpdatesServices services)
        : EditorDataBuilder(u"EditorUpdates"_qs)
        , m_services(std::move(services))
    {}
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override
    {
        static const std::vector<QString> keys(editorUpdatesKeys().begin(),
                                               editorUpdatesKeys().end());
        return tk::make<EditorUpdatesView>(
            {.config = configOf(*params, children, keys), .services = &m_services});
    }

private:
    EditorUpdatesServices m_services;
};

} // namespace

QuorlElementBuilderRef makeEditorBuildBuilder(EditorBuildServices services)
{
    return std::make_shared<EditorBuildBuilder>(std::move(services));
}

QuorlElementBuilderRef makeEditorUpdatesBuilder(EditorUpdatesServices services)
{
    return std::make_shared<EditorUpdatesBuilder>(std::move(services));
}

// Must list each name that EditorBuildState::publish writes, including "applyUpdate", which goes
// through the silent writer.
const QStringList& editorBuildKeys()
{
    static const QStringList keys = {u"channel"_qs,       u"build"_qs,       u"revision"_qs,
                                     u"isBundled"_qs,     u"contentSource"_qs, u"updateBuild"_qs,
                                     u"applyUpdate"_qs};
    return keys;
}

// Must match the names written by EditorUpdatesState::publish; a new output has to be added in
// both places.
const QStringList& editorUpdatesKeys()
{
    static const QStringList keys = {u"channel"_qs,      u"status"_qs,        u"refusal"_qs,
                                     u"updateBuild"_qs,  u"offeredBuild"_qs,  u"chooseStable"_qs,
                                     u"chooseNightly"_qs, u"applyUpdate"_qs,  u"available"_qs};
    return keys;
}

} // namespace quorl
