/*
 * Turns the shell's services and one JSON asset into the keyed values that the shell documents
 * read. Each builder makes a view from the element's parameters, and that view's state writes the
 * values in its publish method. Navigation, sidebar and top bar share one view and one state,
 * which branch on a kind; what a kind writes and the key list of its builder name the same keys
 * and have to change together. That state reads the services anew at each publication and keeps
 * only the language, the scoped route and first-pass flags. The asset element starts its load when
 * its state is set up and announces the result when the load ends.
 */
#include "ai_ui/data/studio_shell_data.h"

#include "ai_ui/shell/ai_shell_controller.h"
#include "ai_ui/shell/notifications_controller.h"
#include "ai_ui/shell/platform_account.h"
#include "ai_ui/shell/shell_actions.h"

#include "editor_builders/editor_rows.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "render/builders/lifecycle_slots.h"
#include "render/quorl_params.h"
#include "render/scope_views.h"

#include "base/json.h"

#include "toolkit/widgets/build_context.h"

#include <QDateTime>

#include <algorithm>

namespace quorl {

namespace {

// ---- The common view: the configuration, the services and one text input.

class StudioDataView final : public tk::StatefulView {
public:
    // Picks the branch in watchServices and in publish. Neither switch has a default, so a kind
    // added here needs a case in both.
    enum class Kind { nav, sidebar, topbar };
    struct Props {
        EditorDataConfig config{};
        Kind kind = Kind::nav;
        // Must not be null, since the state dereferences it. Inside it the workspaces, auth and
        // notifications may be null, but navigation and top bar also dereference the shell without
        // a test.
        std::shared_ptr<const AiShellServices> services{};
        // Shown by navigation alone. The other two builders pass an empty input, which the
        // comparisons of old and new views still read.
        EditorTextInput route{};
        // Whether the element was given a "route"; without one it follows the routed screen.
        bool hasRoute = false;
    };
    TK_VIEW_CLASS(StudioDataView)
    explicit StudioDataView(Props props)
        : tk::StatefulView(props.config.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Returns the part of an account's label that stands after the e-mail. The e-mail is the key's
// text up to its first blank, or the whole key without one, and the label is taken to begin with
// it and three separator characters. With a 6-character e-mail, a label of 14 characters gives its
// last 5, while one of 9 or fewer gives an empty string.
QString placeOf(const QString& key)
{
    const QString label = accountLabelOf(key);
    const qsizetype blank = key.indexOf(u' ');
    const QString email = blank < 0 ? key : key.left(blank);
    return label.size() > email.size() + 3 ? label.mid(email.size() + 3) : QString();
}

// The publish methods get only a writer, so whatever needs the build context is looked up
// beforehand and kept in the fields below.
class StudioDataState final : public EditorDataState<StudioDataView> {
    const StudioDataView::Props& props() const { return view().props(); }
    const AiShellServices& services() const { return *props().services; }

    // Registers what can change the output of the kind. An absent optional service is skipped here
    // and read as an empty default in the publish methods, so the two places must agree on which
    // services may be null.
    void watchServices(EditorWatches& watches) override
    {
        const AiShellServices& s = services();
        switch (props().kind) {
        case StudioDataView::Kind::nav:
            watches.add(*s.shell);
            watches.add(props().route);
            break;
        case StudioDataView::Kind::sidebar:
            if (s.workspaces)
                watches.add(*s.workspaces);
            if (s.auth)
                watches.add(*s.auth);
            break;
        case StudioDataView::Kind::topbar:
            watches.add(*s.shell);
            if (s.auth)
                watches.add(*s.auth);
            if (s.notifications)
                watches.add(*s.notifications);
            break;
        }
    }
    // Compares the identity of the services and the source of the route, not their contents. A new
    // text from the same source is left to inputsDiffer.
    bool servicesDiffer(const StudioDataView& old) const override
    {
        return old.props().services != props().services ||
               !old.props().route.sameSource(props().route);
    }
    bool inputsDiffer(const StudioDataView& old) const override
    {
        return old.props().route.text() != props().route.text();
    }
    // The first call reports a change even when the scope gives no route, because m_lookedUp is
    // still false. Later calls report one only when the scoped route differs; with a "route"
    // parameter the local stays empty, so they report none.
    bool lookUpScoped(tk::BuildContext& context) override
    {
        m_russian = EditorLocalizations::of(context).isRussian();
        // Without a "route" the destinations follow the routed screen they stand in.
        std::optional<QString> route;
        if (!props().hasRoute)
            route = RoutePathScope::of(context);
        const bool changed = !m_lookedUp || route != m_scopedRoute;
        m_scopedRoute = route;
        m_lookedUp = true;
        return changed;
    }
    // The first publication is silent and the ones after it notify; without a change there is
    // none. The method is const, which is why m_published is mutable.
    std::optional<EditorPublishMode> dependencyPublication(bool changed) const override
    {
        if (!changed)
            return std::nullopt;
        if (!m_published) {
            m_published = true;
            return EditorPublishMode::silent;
        }
        return EditorPublishMode::notifying;
    }
    // Names navigation as the exception, so a kind added later gets true unless it is listed here.
    bool rebuildsOnChange() const override { return props().kind != StudioDataView::Kind::nav; }

    void publish(EditorDataWriter& out) override
    {
        switch (props().kind) {
        case StudioDataView::Kind::nav:
            publishNav(out);
            break;
        case StudioDataView::Kind::sidebar:
            publishSidebar(out);
            break;
        case StudioDataView::Kind::topbar:
            publishTopbar(out);
            break;
        }
    }

    void publishNav(EditorDataWriter& out)
    {
        // hasRoute decides, not the text: a "route" parameter that is empty still wins over the
        // scoped route. With neither, isNavActive compares the destinations with an empty string.
        const QString route =
            props().hasRoute ? props().route.text() : m_scopedRoute.value_or(QString());
        ValueList items;
        for (const NavDestination& d : navDestinationsFor(*services().shell)) {
            items.push_back(editorRow({{u"route", Value(d.route)},
                                       {u"icon", Value(d.icon)},
                                       {u"label", Value(m_russian ? d.russian : d.english)},
                                       {u"active", Value(isNavActive(route, d.route))},
                                       {u"badge", Value(std::int64_t(d.badge))},
                                       {u"action", Value(u"navigate:"_qs + d.route)}}));
        }
        // Taken before the list is moved away, since the size of a moved-from list cannot be
        // relied on.
        const auto count = std::int64_t(items.size());
        out.write(u"items", editorList(std::move(items)));
        out.write(u"count", Value(count));
    }

    void publishSidebar(EditorDataWriter& out)
    {
        const AiShellServices& s = services();
        const std::vector<PlatformWorkspace> workspaces =
            s.workspaces ? s.workspaces->workspaces() : std::vector<PlatformWorkspace>{};
        const AccountState account = s.auth ? s.auth->state() : AccountState{};
        // The order of the tests matters. A non-empty list gives the switcher whatever the
        // account's status, even while the session is being restored. Otherwise the session
        // decides: an account that needs to sign in again is not signedIn, so it gets "signin",
        // and only a signed-in account that is online and has no workspaces gets "create".
        // Offline, the mode depends on whether the account carries a server label.
        QString mode;
        if (!workspaces.empty())
            mode = u"switcher"_qs;
        else if (account.status == AccountStatus::restoring)
            mode = u"loading"_qs;
        else if (account.status != AccountStatus::signedIn)
            mode = u"signin"_qs;
        else if (!account.offline)
            mode = u"create"_qs;
        else
            mode = account.serverLabel ? u"server-unavailable"_qs : u"unavailable"_qs;
        // Stays empty for "switcher" and "loading". The two unavailable modes differ in name but
        // share one retry action.
        QString cta;
        if (mode == u"create")
            cta = u"navigate:/settings?section=workspaces&dialog=create"_qs;
        else if (mode == u"signin")
            cta = u"sign-in"_qs;
        else if (mode == u"unavailable" || mode == u"server-unavailable")
            cta = u"workspaces-retry"_qs;
        // With a non-empty list there is always a current workspace: the one the service names, or
        // else the first. Dereferencing s.workspaces is sound in that branch because a non-empty
        // list can only have come from it.
        const std::optional<PlatformWorkspace> current =
            workspaces.empty()
                ? std::nullopt
                : std::optional(s.workspaces->current().value_or(workspaces.front()));
        ValueList list;
        // Rows are marked by id. If the service's current workspace is not in the list, no row is
        // marked, though "workspace" below still describes it.
        for (const PlatformWorkspace& w : workspaces) {
            list.push_back(editorRow({{u"id", Value(w.id)},
                                      {u"name", Value(w.name)},
                                      {u"letter", Value(w.letter)},
                                      {u"current", Value(current && current->id == w.id)},
                                      {u"action", Value(u"workspace:"_qs + w.id)}}));
        }
        out.write(u"mode", Value(mode));
        out.write(u"ctaAction", Value(cta));
        // Written even without a workspace, with empty strings, so that a document finds the same
        // three fields in every mode.
        out.write(u"workspace",
                  editorRow({{u"id", Value(current ? current->id : QString())},
                             {u"name", Value(current ? current->name : QString())},
                             {u"letter", Value(current ? current->letter : QString())}}));
        const auto count = std::int64_t(list.size());
        out.write(u"workspaces", editorList(std::move(list)));
        out.write(u"count", Value(count));
        out.write(u"quota", editorRow({{u"used", Value(0)},
                                       {u"total", Value(0)},
                                       {u"fraction", Value(0.0)},
                                       {u"state", Value(u"none"_qs)}}));
        out.write(u"showUpgrade", Value(false));
    }

    void publishTopbar(EditorDataWriter& out)
    {
        const AiShellServices& s = services();
        const AccountState account = s.auth ? s.auth->state() : AccountState{};
        const QStringList keys = s.auth ? s.auth->storedAccountKeys() : QStringList{};
        // A sign-in under way counts as signed in once the account is named. Before that it has no
        // name to show and leaves the user a guest.
        const bool connecting = account.status == AccountStatus::signingIn && account.account;
        const bool signedIn = account.status == AccountStatus::signedIn ||
                              account.status == AccountStatus::needsReauth || connecting;
        // The account key is preferred because the stored keys are compared with it below; the
        // plain account name stands in when there is no key, and an empty string when there is
        // neither.
        const QString currentId = account.accountKey.value_or(account.account.value_or(QString()));
        // One account with a place is enough, be it the current or a stored one. The flag covers
        // the whole list, so a document can treat all rows alike.
        bool places = !placeOf(currentId).isEmpty();
        for (const QString& key : keys)
            places = places || !placeOf(key).isEmpty();
        // Earlier tests win. An expired session stays "expired" even when offline, and a signed-in
        // account without a connection is "offline", not "online".
        QString status = u"guest"_qs;
        if (account.status == AccountStatus::needsReauth)
            status = u"expired"_qs;
        else if (account.offline)
            status = u"offline"_qs;
        else if (account.status == AccountStatus::signedIn)
            status = u"online"_qs;
        else if (connecting)
            status = u"connecting"_qs;
        // The e-mail is written whenever the account is known, signed in or not, while the name
        // and the initials fall back to an empty string and "?" for a user who is not signed in.
        out.write(
            u"user",
            editorRow({{u"place", Value(placeOf(currentId))},
                       {u"places", Value(places)},
                       {u"name", Value(signedIn ? account.account.value_or(QString()) : QString())},
                       {u"email", Value(account.account.value_or(QString()))},
                       {u"initials", Value(signedIn ? account.initials() : u"?"_qs)},
                       {u"status", Value(status)},
                       {u"signedIn", Value(signedIn)},
                       {u"needsReauth", Value(account.status == AccountStatus::needsReauth)}}));
        ValueList accounts;
        for (const QString& key : keys) {
            // Whole keys are compared, not e-mails. Two keys with the same e-mail but different
            // text after the blank are different accounts, so the second is still offered.
            if (key == currentId)
                continue;
            const qsizetype blank = key.indexOf(u' ');
            // The row shows only the e-mail, but the action carries the whole key, without which
            // two accounts with one e-mail could not be told apart.
            accounts.push_back(editorRow({{u"email", Value(blank < 0 ? key : key.left(blank))},
                                          {u"place", Value(placeOf(key))},
                                          {u"action", Value(u"switch:"_qs + key)}}));
        }
        out.write(u"accounts", editorList(std::move(accounts)));
        // The agent's model status comes with the agent plug-in; without one it is offline.
        out.write(u"modelStatus", Value(u"offline"_qs));
        const std::vector<AppNotification> items =
            s.notifications ? s.notifications->items() : std::vector<AppNotification>{};
        // The service's own number, not a count of the unread rows written below.
        out.write(u"unread", Value(std::int64_t(s.notifications ? s.notifications->unread() : 0)));
        out.write(u"count", Value(std::int64_t(items.size())));
        out.write(u"isDark", Value(s.shell->isDarkTheme()));
        const QString mode = s.shell->themeMode();
        out.write(u"themeMode", Value(mode));
        ValueList themes;
        // The current row follows the chosen mode and not isDark: with "system" chosen, the system
        // row is marked whether the theme is dark or light at the moment.
        for (const QString& choice : {u"light"_qs, u"dark"_qs, u"system"_qs}) {
            themes.push_back(editorRow({{u"mode", Value(choice)},
                                        {u"current", Value(choice == mode)},
                                        {u"action", Value(u"set-theme:"_qs + choice)}}));
        }
        out.write(u"themes", editorList(std::move(themes)));
        // Read once, so that the ages in one publication are measured from the same moment.
        const QDateTime now = QDateTime::currentDateTime();
        ValueList notifications;
        for (const AppNotification& n : items) {
            // Whole minutes, rounded down: 150 seconds give 2 and 59 give 0. The lower bound turns
            // a time ahead of this clock into 0 instead of a negative age, and the upper one caps
            // very old entries.
            const qint64 minutes =
                std::clamp<qint64>(n.time.secsTo(now) / 60, 0, qint64(1073741824));
            notifications.push_back(editorRow({{u"id", Value(n.id)},
                                               {u"title", Value(n.title)},
                                               {u"body", Value(n.body)},
                                               {u"minutesAgo", Value(std::int64_t(minutes))},
                                               {u"read", Value(n.read)},
                                               {u"action", Value(u"notification:"_qs + n.id)}}));
        }
        out.write(u"notifications", editorList(std::move(notifications)));
    }

    bool m_russian = false;
    bool m_lookedUp = false;
    mutable bool m_published = false;
    std::optional<QString> m_scopedRoute;
};

// Defined after the state class because make_unique needs that type complete, while the state in
// turn needs the complete view.
std::unique_ptr<tk::StateBase> StudioDataView::createState() const
{
    return std::make_unique<StudioDataState>();
}

// ---- ChromeData

class ChromeDataView final : public tk::StatefulView {
public:
    struct Props {
        EditorDataConfig config{};
        // May be empty; the load then ends with no text.
        ChromeStringLoader loader{};
        QString src{};
    };
    TK_VIEW_CLASS(ChromeDataView)
    explicit ChromeDataView(Props props)
        : tk::StatefulView(props.config.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Turns every failure into none: an absent loader, an empty path, and an exception thrown by the
// call or by the awaited task. The parameters are taken by value because a coroutine keeps such
// copies in its frame, whereas references could dangle after a suspension.
Task<std::optional<QString>> loadChromeText(ChromeStringLoader loader, QString src)
{
    if (!loader || src.isEmpty())
        co_return std::nullopt;
    try {
        // The loader stays in this frame until the await ends, so a loader that is itself a
        // coroutine lambda can still read its captures after it resumes.
        auto loading = loader(std::move(src));
        co_return co_await std::move(loading);
    } catch (...) {
        co_return std::nullopt;
    }
}

class ChromeDataState final : public EditorDataState<ChromeDataView> {
    void initState() override
    {
        // The base is set up before the load starts. Nothing awaits the load, so it has to find
        // out by itself, through the anchor, whether the state still exists when the text arrives.
        EditorDataState::initState();
        (void)load(view().props().loader, view().props().src, anchor());
    }
    // The argument is ignored. The first pass publishes whatever m_value holds, which is null
    // until a load has succeeded, and later publications come from load through serviceChanged.
    std::optional<EditorPublishMode> dependencyPublication(bool) const override
    {
        if (m_firstPassDone)
            return std::nullopt;
        m_firstPassDone = true;
        return EditorPublishMode::silent;
    }
    // There is no failed state: a load that brought nothing also ends as ready, with null "data"
    // and a "count" of 0.
    QuorlAsyncState slotState() const override
    {
        return m_loading ? QuorlAsyncState::loading : QuorlAsyncState::ready;
    }
    void publish(EditorDataWriter& out) override
    {
        out.write(u"data", m_value);
        // Only a list has a count: [1, 2, 3] gives 3, while an object or null gives 0.
        out.write(u"count", Value(std::int64_t(m_value.isList() ? m_value.toList()->size() : 0)));
    }

    Task<> load(ChromeStringLoader loader, QString src, tk::StateAnchor alive)
    {
        auto loading = loadChromeText(std::move(loader), std::move(src));
        const std::optional<QString> text = co_await std::move(loading);
        // The state may have been removed during the await, so no member may be touched before
        // this test.
        if (!alive.mounted())
            co_return;
        // Blank text and text that does not decode leave m_value null, and neither is reported
        // further.
        if (text && !text->trimmed().isEmpty()) {
            if (Result<Value> decoded = decodeJson(*text))
                m_value = std::move(*decoded);
        }
        // Cleared before the announcement, so that slotState already answers ready when the change
        // is handled.
        m_loading = false;
        serviceChanged();
    }

    Value m_value;
    bool m_loading = true;
    mutable bool m_firstPassDone = false;
};

std::unique_ptr<tk::StateBase> ChromeDataView::createState() const
{
    return std::make_unique<ChromeDataState>();
}

} // namespace

NavDataBuilder::NavDataBuilder(std::shared_ptr<const AiShellServices> services)
    : EditorDataBuilder(u"NavData"_qs)
    , m_services(std::move(services))
{}

// These names must match what publishNav writes. The list is built on the first call, and the same
// reference is returned from then on.
const std::vector<QString>& NavDataBuilder::outputKeys()
{
    static const std::vector<QString> keys = {u"items"_qs, u"count"_qs};
    return keys;
}

tk::ViewPtr NavDataBuilder::build(const QuorlParamsRef& params,
                                  const std::vector<QuorlElementRef>& children) const
{
    // hasRoute looks at the raw parameter instead of its text, which tells a route given as an
    // empty string from one that is absent or null. Only the latter lets the scoped route in.
    return tk::make<StudioDataView>(
        {.config = configOf(*params, children, outputKeys()),
         .kind = StudioDataView::Kind::nav,
         .services = m_services,
         .route = EditorTextInput::read(*params, u"route"_qs),
         .hasRoute = params->rawValue(Value(u"route"_qs)).type() != Value::Type::Null});
}

SidebarDataBuilder::SidebarDataBuilder(std::shared_ptr<const AiShellServices> services)
    : EditorDataBuilder(u"SidebarData"_qs)
    , m_services(std::move(services))
{}

// Matches publishSidebar, which writes all of these in every mode.
const std::vector<QString>& SidebarDataBuilder::outputKeys()
{
    static const std::vector<QString> keys = {u"mode"_qs,       u"ctaAction"_qs, u"workspace"_qs,
                                              u"workspaces"_qs, u"count"_qs,     u"quota"_qs,
                                              u"showUpgrade"_qs};
    return keys;
}

tk::ViewPtr SidebarDataBuilder::build(const QuorlParamsRef& params,
                                      const std::vector<QuorlElementRef>& children) const
{
    return tk::make<StudioDataView>({.config = configOf(*params, children, outputKeys()),
                                     .kind = StudioDataView::Kind::sidebar,
                                     .services = m_services,
                                     .route = {},
                                     .hasRoute = false});
}

TopbarDataBuilder::TopbarDataBuilder(std::shared_ptr<const AiShellServices> services)
    : EditorDataBuilder(u"TopbarData"_qs)
    , m_services(std::move(services))
{}

// Matches publishTopbar, which writes all of these for a guest too.
const std::vector<QString>& TopbarDataBuilder::outputKeys()
{
    static const std::vector<QString> keys = {u"user"_qs,      u"accounts"_qs, u"modelStatus"_qs,
                                              u"unread"_qs,    u"count"_qs,    u"isDark"_qs,
                                              u"themeMode"_qs, u"themes"_qs,   u"notifications"_qs};
    return keys;
}

tk::ViewPtr TopbarDataBuilder::build(const QuorlParamsRef& params,
                                     const std::vector<QuorlElementRef>& children) const
{
    return tk::make<StudioDataView>({.config = configOf(*params, children, outputKeys()),
                                     .kind = StudioDataView::Kind::topbar,
                                     .services = m_services,
                                     .route = {},
                                     .hasRoute = false});
}

ChromeDataBuilder::ChromeDataBuilder(ChromeStringLoader loader)
    : EditorDataBuilder(u"ChromeData"_qs)
    , m_loader(std::move(loader))
{}

const std::vector<QString>& ChromeDataBuilder::outputKeys()
{
    static const std::vector<QString> keys = {u"data"_qs, u"count"_qs};
    return keys;
}

tk::ViewPtr ChromeDataBuilder::build(const QuorlParamsRef& params,
                                     const std::vector<QuorlElementRef>& children) const
{
    // An empty "src" is not refused here; loadChromeText answers it with no text.
    return tk::make<ChromeDataView>({.config = configOf(*params, children, outputKeys()),
                                     .loader = m_loader,
                                     .src = params->getValue<QString>(Value(u"src"_qs))});
}

} // namespace quorl
