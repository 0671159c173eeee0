/*
 * Publishes the data behind the settings and sign-in documents through three data elements: the
 * key bindings, the account with the shell directory, and the sign-in form. In each, a builder
 * passes its configuration and any services to a view, and the view's state watches a source and
 * writes the outputs. The sources are reached differently: the keymap comes from a function called
 * once, the account from the view's props, and the form from activeAuthForm(), asked again at each
 * view update. The form's state also remembers the last email and server it wrote, so that
 * unrelated changes do not write those fields again.
 */
#include "ai_ui/data/settings_data.h"

#include "ai_ui/auth/auth_form_controller.h"
#include "ai_ui/keymap/keymap_controller.h"
#include "ai_ui/shell/platform_account.h"

#include "editor_builders/editor_rows.h"

#include "toolkit/widgets/media_query.h"

namespace quorl {

namespace {

// The names are part of what documents read, so changing one changes the published data.
QString statusName(AccountStatus status)
{
    // There is no default case, so a compiler that checks enum switches can point out a status
    // added later. A value outside the listed ones falls through to "signedOut".
    switch (status) {
    case AccountStatus::signedOut:
        return u"signedOut"_qs;
    case AccountStatus::signingIn:
        return u"signingIn"_qs;
    case AccountStatus::restoring:
        return u"restoring"_qs;
    case AccountStatus::signedIn:
        return u"signedIn"_qs;
    case AccountStatus::offline:
        return u"offline"_qs;
    case AccountStatus::needsReauth:
        return u"needsReauth"_qs;
    case AccountStatus::blocked:
        return u"blocked"_qs;
    }
    return u"signedOut"_qs;
}

// ---- KeymapData

class KeymapDataView final : public tk::StatefulView {
public:
    // Holds a function rather than a controller, so that the controller is fetched when the state
    // starts and not when the view is built. The function may be empty, and it may return null.
    struct Props {
        EditorDataConfig config{};
        std::function<std::shared_ptr<KeymapController>()> keymap{};
    };
    TK_VIEW_CLASS(KeymapDataView)
    explicit KeymapDataView(Props props)
        : tk::StatefulView(props.config.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class KeymapDataState final : public EditorDataState<KeymapDataView> {
    void initState() override
    {
        // The controller is taken once, when the element is made.
        m_keymap = view().props().keymap ? view().props().keymap() : nullptr;
        // Runs after the controller is stored, so that any hook the base calls while starting up,
        // such as watchServices or publish, already finds it.
        EditorDataState::initState();
    }
    void watchServices(EditorWatches& watches) override
    {
        if (m_keymap)
            watches.add(*m_keymap);
    }
    // Asks for a notifying publication on mount, where the other two elements use silent ones.
    std::optional<EditorPublishMode> mountPublication() const override
    {
        return EditorPublishMode::notifying;
    }
    std::optional<EditorPublishMode> dependencyPublication(bool) const override
    {
        return std::nullopt;
    }
    // Without a controller the element stays in its loading slot. The controller is not fetched
    // again later, so this answer holds for the life of the state.
    QuorlAsyncState slotState() const override
    {
        return m_keymap ? QuorlAsyncState::ready : QuorlAsyncState::loading;
    }
    void publish(EditorDataWriter& out) override
    {
        ValueList rows;
        if (m_keymap) {
            for (const KeymapBinding& b : m_keymap->bindings()) {
                // An action that does not apply is an empty string. A builtin binding has no
                // capture action, and one that is not custom has no reset action. For the id
                // "save", a custom binding that is not builtin gets "keymap:capture:save" and
                // "keymap:reset:save". The two flags are tested independently of each other.
                rows.push_back(editorRow({
                    {u"id", Value(b.id)},
                    {u"group", Value(b.group)},
                    {u"keys", Value(b.keys)},
                    {u"label", Value(b.label)},
                    {u"defaultKeys", Value(b.defaultKeys)},
                    {u"isCustom", Value(b.isCustom)},
                    {u"builtin", Value(b.builtin)},
                    {u"captureAction",
                     Value(b.builtin ? QString() : u"keymap:capture:"_qs + b.id)},
                    {u"resetAction", Value(b.isCustom ? u"keymap:reset:"_qs + b.id : QString())},
                }));
            }
        }
        // Taken before the rows are moved into the list, after which their size can no longer be
        // relied on.
        const auto count = std::int64_t(rows.size());
        out.write(u"bindings", editorList(std::move(rows)));
        out.write(u"count", Value(count));
        out.write(u"capturing", Value(m_keymap ? m_keymap->capturing() : QString()));
        out.write(u"error", Value(m_keymap ? m_keymap->error() : QString()));
    }

    // Shares ownership, so the controller lives at least as long as this state.
    std::shared_ptr<KeymapController> m_keymap;
};

std::unique_ptr<tk::StateBase> KeymapDataView::createState() const
{
    return std::make_unique<KeymapDataState>();
}

// ---- EditorSettingsData

class EditorSettingsDataView final : public tk::StatefulView {
public:
    // Both services are optional: without auth the account row reads as a default state, and
    // without a content target the shell directory reads as unavailable.
    struct Props {
        EditorDataConfig config{};
        std::shared_ptr<PlatformAuthCubit> auth{};
        std::optional<DevContentTarget> devContent{};
    };
    TK_VIEW_CLASS(EditorSettingsDataView)
    explicit EditorSettingsDataView(Props props)
        : tk::StatefulView(props.config.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class EditorSettingsDataState final : public EditorDataState<EditorSettingsDataView> {
    void watchServices(EditorWatches& watches) override
    {
        if (view().props().auth)
            watches.add(*view().props().auth);
    }
    // Covers auth, the one service that is watched here.
    bool servicesDiffer(const EditorSettingsDataView& old) const override
    {
        return old.props().auth != view().props().auth;
    }
    bool rebuildsOnChange() const override { return false; }
    std::optional<EditorPublishMode> mountPublication() const override
    {
        return EditorPublishMode::silent;
    }
    std::optional<EditorPublishMode> dependencyPublication(bool) const override
    {
        return std::nullopt;
    }
    void publish(EditorDataWriter& out) override
    {
        const PlatformAuthCubit* auth = view().props().auth.get();
        // A copy, so that all the fields of the account row come from one and the same state.
        const AccountState state = auth ? auth->state() : AccountState{};
        const bool signedIn = state.status == AccountStatus::signedIn;
        // Answers false without auth, so features are not shown as on offer before an account
        // service exists. The names passed in below must be spelled as the service knows them,
        // since they are plain strings.
        const auto offers = [auth](const char16_t* feature) {
            return Value(auth && auth->offers(QString::fromUtf16(feature)));
        };
        // Written as one row, so that readers get all the account fields together. The action
        // depends on signedIn alone: with the status needsReauth it is "settings-sign-in", as it
        // is when signed out. The "offline" flag comes from the state's own field and not from the
        // status, so the two are separate facts. The last three offers are fixed to false and do
        // not ask the service.
        out.write(u"account",
                  editorRow({
                      {u"signedIn", Value(signedIn)},
                      {u"busy", Value(state.status == AccountStatus::signingIn)},
                      {u"restoring", Value(state.status == AccountStatus::restoring)},
                      {u"needsReauth", Value(state.status == AccountStatus::needsReauth)},
                      {u"offline", Value(state.offline)},
                      {u"email", Value(state.account.value_or(QString()))},
                      {u"userId", Value(state.accountKey.value_or(QString()))},
                      {u"status", Value(statusName(state.status))},
                      {u"action", Value(signedIn ? u"settings-sign-out"_qs : u"settings-sign-in"_qs)},
                      {u"server", Value(state.serverLabel.value_or(QString()))},
                      {u"offersBilling", offers(u"billing")},
                      {u"offersTeams", offers(u"teams")},
                      {u"offersReferrals", offers(u"referrals")},
                      {u"offersSupport", offers(u"support")},
                      {u"offersAppBuilds", offers(u"app_builds")},
                      {u"offersServerAdmin", offers(u"server.admin")},
                      {u"offersBrandKits", Value(false)},
                      {u"offersNotificationSettings", Value(false)},
                      {u"offersApiSettings", Value(false)},
                  }));
        const std::optional<DevContentTarget>& dev = view().props().devContent;
        // Takes two tests, since the target may be absent and its directory function may be unset;
        // either way the directory is empty. A target with no directory gives "available" true and
        // "chosen" false. The directory is read at publish time and is not watched here.
        const QString directory = dev && dev->directory ? dev->directory() : QString();
        out.write(u"shellDir", editorRow({
                                   {u"available", Value(dev.has_value())},
                                   {u"chosen", Value(!directory.isEmpty())},
                                   {u"directory", Value(directory)},
                                   {u"pickAction", Value(u"shell-dir-pick"_qs)},
                                   {u"clearAction", Value(u"shell-dir-clear"_qs)},
                               }));
    }
};

std::unique_ptr<tk::StateBase> EditorSettingsDataView::createState() const
{
    return std::make_unique<EditorSettingsDataState>();
}

// ---- AuthFormData

class AuthFormDataView final : public tk::StatefulView {
public:
    // Carries no form. The state finds it through activeAuthForm(), so a change of form cannot be
    // seen by comparing the old and new props.
    struct Props {
        EditorDataConfig config{};
    };
    TK_VIEW_CLASS(AuthFormDataView)
    explicit AuthFormDataView(Props props)
        : tk::StatefulView(props.config.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class AuthFormDataState final : public EditorDataState<AuthFormDataView> {
    void initState() override
    {
        // Stored before the base starts up, so that its hooks work on the current form and not on
        // a null one.
        m_form = activeAuthForm();
        EditorDataState::initState();
    }
    // Handles two independent changes: another form has become active, or the outputs are bound
    // elsewhere. Each needs its own preparation, and both end in a single notifying publish.
    void didUpdateView(const tk::View& old) override
    {
        const auto& before = static_cast<const AuthFormDataView&>(old);
        const std::shared_ptr<AuthFormController> current = activeAuthForm();
        const bool otherForm = current != m_form;
        // Compared with the old view's bindings, because new bindings have not yet received the
        // email and server that publish would otherwise skip as already written.
        const bool otherBindings =
            !before.props().config.outputs.sameBindings(view().props().config.outputs);
        if (otherForm) {
            // The order matters: watchServices reads m_form, so the new form must be stored first.
            // Clearing the watches before adding keeps the state from still following the previous
            // form.
            m_form = current;
            m_serviceWatches.clear();
            watchServices(m_serviceWatches);
        }
        if (otherBindings) {
            // Forgetting the last values makes the next publish write them again, even if the text
            // is the same. A change of form alone does not need this, since the new form's text is
            // compared with what was last written.
            m_lastEmail.reset();
            m_lastServer.reset();
        }
        // An update that changes neither publishes nothing.
        if (otherForm || otherBindings)
            publishNow(EditorPublishMode::notifying);
    }
    void watchServices(EditorWatches& watches) override
    {
        if (m_form)
            watches.add(*m_form);
    }
    // Keeps the window's width class rather than its width, so resizing within one class is not
    // reported as a change. The first call has nothing to compare with and answers false even
    // though it sets the value.
    bool lookUpScoped(tk::BuildContext& context) override
    {
        const bool wide = isWideAuthWindow(tk::MediaQuery::sizeOf(context).width);
        const bool changed = m_wide && *m_wide != wide;
        m_wide = wide;
        return changed;
    }
    // The first call asks for a silent publication whatever the flag says, because by then the
    // width class may have been found for the first time, which lookUpScoped does not report as a
    // change. Later calls publish just when the class has changed.
    std::optional<EditorPublishMode> dependencyPublication(bool wideChanged) const override
    {
        if (!m_dependenciesSeen) {
            m_dependenciesSeen = true;
            return EditorPublishMode::silent;
        }
        return wideChanged ? std::optional(EditorPublishMode::notifying) : std::nullopt;
    }
    // The form row is written each time, while the two texts are written when they differ from the
    // last ones. A publish for a cooldown step thus leaves the email and server outputs alone.
    void publish(EditorDataWriter& out) override
    {
        const AuthFormController* f = m_form.get();
        // Without a form the row describes an idle sign-in: mode "signIn", no error, a cooldown of
        // 0, and resending allowed. The width class counts as narrow until it has been looked up.
        out.write(u"form",
                  editorRow({
                      {u"mode", Value(f ? authFormModeName(f->mode()) : u"signIn"_qs)},
                      {u"error",
                       Value(f && f->error() ? accountErrorName(*f->error()) : QString())},
                      {u"submitting", Value(f && f->submitting())},
                      {u"cooldown", Value(std::int64_t(f ? f->cooldown() : 0))},
                      {u"canResend", Value(!f || f->canResend())},
                      {u"wide", Value(m_wide.value_or(false))},
                      {u"ownServer", Value(true)},
                  }));
        const QString email = f ? f->email() : QString();
        // An empty optional differs from any text, so the first publish writes the email even when
        // it is empty. If "a@b" was written last and the form still holds "a@b", nothing is
        // written.
        if (email != m_lastEmail) {
            m_lastEmail = email;
            out.write(u"email", Value(email));
        }
        const QString server = f ? f->server() : QString();
        if (server != m_lastServer) {
            m_lastServer = server;
            out.write(u"server", Value(server));
            // Derived from the server text, so it is written together with it and needs no memory
            // of its own.
            out.write(u"onServer", Value(!server.isEmpty()));
        }
    }

    std::shared_ptr<AuthFormController> m_form;
    std::optional<bool> m_wide;
    // Mutable because dependencyPublication is const but has to note its first call.
    mutable bool m_dependenciesSeen = false;
    // Empty means not written yet for the current bindings, which is different from an empty text
    // that was written.
    std::optional<QString> m_lastEmail;
    std::optional<QString> m_lastServer;
};

std::unique_ptr<tk::StateBase> AuthFormDataView::createState() const
{
    return std::make_unique<AuthFormDataState>();
}

} // namespace

// Stores the function without calling it, so creating the builder does not fetch a controller.
KeymapDataBuilder::KeymapDataBuilder(std::function<std::shared_ptr<KeymapController>()> keymap)
    : EditorDataBuilder(u"KeymapData"_qs)
    , m_keymap(std::move(keymap))
{}

const std::vector<QString>& KeymapDataBuilder::outputKeys()
{
    // These names must match the ones publish writes, as must the lists of the other two builders.
    static const std::vector<QString> keys = {u"bindings"_qs, u"count"_qs, u"capturing"_qs,
                                              u"error"_qs};
    return keys;
}

tk::ViewPtr KeymapDataBuilder::build(const QuorlParamsRef& params,
                                     const std::vector<QuorlElementRef>& children) const
{
    return tk::make<KeymapDataView>(
        {.config = configOf(*params, children, outputKeys()), .keymap = m_keymap});
}

EditorSettingsDataBuilder::EditorSettingsDataBuilder(std::shared_ptr<PlatformAuthCubit> auth,
                                                     std::optional<DevContentTarget> devContent)
    : EditorDataBuilder(u"EditorSettingsData"_qs)
    , m_auth(std::move(auth))
    , m_devContent(std::move(devContent))
{}

const std::vector<QString>& EditorSettingsDataBuilder::outputKeys()
{
    static const std::vector<QString> keys = {u"account"_qs, u"shellDir"_qs};
    return keys;
}

// Copies the shared auth pointer and the content target into each view, so one builder can serve
// several elements.
tk::ViewPtr EditorSettingsDataBuilder::build(const QuorlParamsRef& params,
                                             const std::vector<QuorlElementRef>& children) const
{
    return tk::make<EditorSettingsDataView>({.config = configOf(*params, children, outputKeys()),
                                             .auth = m_auth,
                                             .devContent = m_devContent});
}

// Takes no service, since the state looks up the active form itself.
AuthFormDataBuilder::AuthFormDataBuilder()
    : EditorDataBuilder(u"AuthFormData"_qs)
{}

const std::vector<QString>& AuthFormDataBuilder::outputKeys()
{
    // "email", "server" and "onServer" are outputs of their own and not fields of "form", which
    // lets publish leave them out when their text has not changed.
    static const std::vector<QString> keys = {u"form"_qs, u"email"_qs, u"server"_qs,
                                              u"onServer"_qs};
    return keys;
}

tk::ViewPtr AuthFormDataBuilder::build(const QuorlParamsRef& params,
                                       const std::vector<QuorlElementRef>& children) const
{
    return tk::make<AuthFormDataView>({.config = configOf(*params, children, outputKeys())});
}

} // namespace quorl
