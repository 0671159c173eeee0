/*
 * Publishes the data behind the home, projects and templates documents: one view and one state
 * class serve all of them, told apart by a kind that each builder sets. Home is computed from the
 * live services whenever it is published. Catalogue and template lists are loaded asynchronously
 * by reload(), kept in the state and published when they arrive. A generation number, raised by
 * every reload, lets a slow earlier load be recognised and dropped. The keys that a publish method
 * writes match the outputKeys() of its builder, so the two have to change together.
 */
#include "ai_ui/data/studio_screen_data.h"

#include "ai_ui/projects/catalog_rules.h"
#include "ai_ui/projects/cover_palette.h"
#include "ai_ui/projects/projects_directory.h"
#include "ai_ui/shell/ai_shell_controller.h"
#include "ai_ui/shell/home_conversation_controller.h"
#include "ai_ui/shell/platform_account.h"

#include "editor_builders/editor_rows.h"
#include "editor_core/home_session_store.h"
#include "editor_core/project_builds_session.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "render/quorl_params.h"

#include <QDateTime>

#include <algorithm>
#include <set>

namespace quorl {

namespace {

// Formats the colour as '#' and eight upper-case hex digits. The padding matters because
// QString::number drops leading zeros: a value of 0x0012ABCD gives "12ABCD", which is filled up to
// "#0012ABCD".
QString coverColorText(tk::Color color)
{
    return u"#"_qs + QString::number(color.value(), 16).toUpper().rightJustified(8, u'0');
}

// Milliseconds since the epoch, the same unit as the openedAt and updatedAt values that daysAgo()
// compares with it.
std::int64_t nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Carries the configuration from a builder to the state. The kind decides which services are
// watched, whether anything is loaded and which publish method runs.
class ScreenDataView final : public tk::StatefulView {
public:
    enum class Kind { home, catalog, templates };
    struct Props {
        EditorDataConfig config{};
        Kind kind = Kind::home;
        std::shared_ptr<const StudioScreenServices> services{};
        // Filled only for the catalogue; the other kinds are built with an empty input.
        EditorTextInput query{};
    };
    TK_VIEW_CLASS(ScreenDataView)
    explicit ScreenDataView(Props props)
        : tk::StatefulView(props.config.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Holds the loaded lists and the loading state across rebuilds. Services are read through the
// current view's props, so a replaced view is seen without copying anything; the services pointer
// is dereferenced unchecked and must not be null.
class ScreenDataState final : public EditorDataState<ScreenDataView> {
    const ScreenDataView::Props& props() const { return view().props(); }
    const StudioScreenServices& services() const { return *props().services; }

    // Home has nothing to load and must stay out of reload(), whose else branch would treat it as
    // templates. Nothing has been published yet at this point, so this first reload() does not
    // call serviceChanged() itself.
    void initState() override
    {
        EditorDataState::initState();
        if (props().kind != ScreenDataView::Kind::home)
            reload();
    }

    // Subscribes to what the kind's publish method reads. Each service is optional, hence the null
    // check before every dereference.
    void watchServices(EditorWatches& watches) override
    {
        const StudioScreenServices& s = services();
        switch (props().kind) {
        case ScreenDataView::Kind::home:
            if (s.shell && s.shell->shell)
                watches.add(*s.shell->shell);
            if (s.shell && s.shell->home)
                watches.add(*s.shell->home);
            if (s.shell && s.shell->auth)
                watches.add(*s.shell->auth);
            if (s.sessions)
                watches.add(*s.sessions);
            if (s.storageAccess)
                watches.add(*s.storageAccess);
            break;
        case ScreenDataView::Kind::catalog: {
            // The anchor is captured with the listener, so a call that comes after the state has
            // been unmounted returns before it touches any member.
            const tk::StateAnchor alive = anchor();
            const auto reloadLater = [this, alive] {
                if (alive.mounted())
                    reload();
            };
            // A change in the shell or in the catalogue revision makes the stored list stale, so
            // these two run reload() and not just a new publication.
            if (s.shell && s.shell->shell)
                watches.keep(s.shell->shell->addListener(reloadLater));
            if (s.catalogRevision)
                watches.keep(s.catalogRevision->addListener(reloadLater));
            // Download progress and the query text only affect how the stored items are presented:
            // catalogRow() and the filter read them at publication, so no new load is needed.
            if (s.transfers)
                watches.add(*s.transfers);
            watches.add(props().query);
            break;
        }
        // Templates depend on no watched service; they are loaded once, from initState().
        case ScreenDataView::Kind::templates:
            break;
        }
    }
    // Compares identity, not content: another services object, or a query bound to another source.
    // Text that changes within the same source is left to inputsDiffer().
    bool servicesDiffer(const ScreenDataView& old) const override
    {
        return old.props().services != props().services ||
               !old.props().query.sameSource(props().query);
    }
    bool inputsDiffer(const ScreenDataView& old) const override
    {
        return old.props().query.text() != props().query.text();
    }
    // Asks for one silent publication, the first time it is called, and for none after that. The
    // flag is set here and not in publish(), and from then on reload() may announce itself. It is
    // mutable because this override is const.
    std::optional<EditorPublishMode> dependencyPublication(bool) const override
    {
        if (m_published)
            return std::nullopt;
        m_published = true;
        return EditorPublishMode::silent;
    }
    // Home never sets m_loading, so it reports ready from the start. The other kinds go back to
    // loading on each reload that has a loader, although the earlier list is kept and can still be
    // published.
    QuorlAsyncState slotState() const override
    {
        return m_loading ? QuorlAsyncState::loading : QuorlAsyncState::ready;
    }

    void publish(EditorDataWriter& out) override
    {
        switch (props().kind) {
        case ScreenDataView::Kind::home:
            publishHome(out);
            break;
        case ScreenDataView::Kind::catalog:
            publishCatalog(out);
            break;
        case ScreenDataView::Kind::templates:
            publishTemplates(out);
            break;
        }
    }

    // ---- Home

    void publishHome(EditorDataWriter& out)
    {
        const StudioScreenServices& s = services();
        out.write(u"partOfDay", Value(partOfDayName(QTime::currentTime().hour())));
        // Without a shell or an auth service a default AccountState stands in, as for a signed-out
        // person.
        const AccountState account =
            s.shell && s.shell->auth ? s.shell->auth->state() : AccountState{};
        const QString email = account.account.value_or(QString());
        const QString local = email.section(u'@', 0, 0);
        // The greeting name is the part before '@', cut at its first space. A dot does not split
        // it: "ann.lee" stays whole, while "ann lee" becomes "ann". With no account the result is
        // empty.
        out.write(u"userName", Value(local.split(u' ', Qt::SkipEmptyParts).value(0, QString())));
        // Read once, so that all rows of this publication count their days from the same moment.
        const std::int64_t now = nowMs();
        ValueList recents;
        const std::vector<RecentProjectInfo> projects =
            s.recentProjects ? s.recentProjects() : std::vector<RecentProjectInfo>{};
        // Names that two recent projects share (two copies of a template): their cards also
        // name the folder.
        QHash<QString, int> nameUses;
        // The names have to be counted in a pass of their own, because the first of two equal
        // names must already know about the second. With "Shop", "Blog", "Shop" both "Shop" cards
        // get a folder and "Blog" gets an empty one.
        for (const RecentProjectInfo& p : projects)
            ++nameUses[p.name];
        for (const RecentProjectInfo& p : projects) {
            // Seeded by the path, not the name, so a renamed project keeps its cover and the input
            // stays the same between publications.
            const CoverGradient cover = coverPalette(p.path);
            recents.push_back(editorRow(
                {{u"path", Value(p.path)},
                 {u"name", Value(p.name)},
                 {u"folder",
                  Value(nameUses.value(p.name) > 1 ? projectFolderName(p.path) : QString())},
                 {u"daysAgo", Value(daysAgo(p.openedAt, now))},
                 {u"dateLabel",
                  Value(p.openedAt > 0
                            ? catalogDateLabel(QDateTime::fromMSecsSinceEpoch(p.openedAt))
                            : QString())},
                 {u"workspaceName", Value(QString())},
                 {u"coverFrom", Value(coverColorText(cover.from))},
                 {u"coverTo", Value(coverColorText(cover.to))},
                 {u"openAction", Value(u"open-project:"_qs + p.path)},
                 {u"removeAction", Value(u"remove-project:"_qs + p.path)}}));
        }
        // The count is taken before the list is moved out on the next line; a moved-from list
        // can't be relied on for its size. The same order is kept for the other lists below.
        out.write(u"recentCount", Value(std::int64_t(recents.size())));
        out.write(u"recents", editorList(std::move(recents)));
        ValueList sessions;
        if (s.sessions) {
            for (const HomeSessionEntry& e : s.sessions->entries()) {
                const QString project =
                    e.projectPath ? projectFolderName(*e.projectPath) : QString();
                // The title falls back to the prompt only when it is absent; a title that is
                // present but empty stays empty. An entry counts as resumable if it has a prompt
                // or a project path, so one with neither is listed but marked as not resumable.
                sessions.push_back(editorRow(
                    {{u"id", Value(e.id)},
                     {u"prompt", Value(e.prompt)},
                     {u"title", Value(e.title.value_or(e.prompt))},
                     {u"daysAgo", Value(daysAgo(e.updatedAt, now))},
                     {u"state", Value(e.state)},
                     {u"projectName", Value(project)},
                     {u"resumable", Value(!e.prompt.isEmpty() || e.projectPath.has_value())},
                     {u"lastReply", Value(e.lastReply.value_or(QString()))},
                     {u"openAction", Value(u"home-session:"_qs + e.id)},
                     {u"removeAction", Value(u"home-session-remove:"_qs + e.id)}}));
            }
        }
        out.write(u"sessionCount", Value(std::int64_t(sessions.size())));
        out.write(u"sessions", editorList(std::move(sessions)));
        // A plain pointer is enough here, since it is used only within this call while the
        // services keep the controller. With no controller the row is still written, as closed and
        // with empty texts, so the document finds the same fields.
        const HomeConversationController* home = s.shell ? s.shell->home.get() : nullptr;
        out.write(u"conversation",
                  editorRow({{u"open", Value(home && home->id().has_value())},
                             {u"id", Value(home ? home->id().value_or(QString()) : QString())},
                             {u"prompt", Value(home ? home->prompt() : QString())}}));
        // Where no storage access service exists there is nothing to ask for, so access is
        // reported as granted.
        out.write(u"storage",
                  editorRow({{u"granted", Value(!s.storageAccess || s.storageAccess->granted())},
                             {u"pickAction", Value(u"storage-access-pick"_qs)}}));
    }

    // ---- Catalogue and templates: loaded here, published when they arrive

    void reload()
    {
        const StudioScreenServices& s = services();
        // Raised before the loader check, so even a reload without a loader invalidates a load
        // that is still running.
        const std::uint64_t generation = ++m_generation;
        m_loading = true;
        if (props().kind == ScreenDataView::Kind::catalog) {
            if (!s.catalogLoader) {
                m_loading = false;
                return;
            }
            (void)loadCatalog(s.catalogLoader, generation, anchor());
        } else {
            if (!s.loadTemplates) {
                m_loading = false;
                return;
            }
            (void)loadTemplates(s.loadTemplates, generation, anchor());
        }
        // Shows the loading state while the new load runs. Before the first publication there is
        // nothing on screen to update, so the call is skipped.
        if (m_published)
            serviceChanged();
    }

    // Takes its loader and anchor by value because a coroutine outlives the caller's statement:
    // references could dangle after the first suspension. The outcome is handed over only through
    // m_catalog and m_loading.
    Task<> loadCatalog(CatalogLoader loader, std::uint64_t generation, tk::StateAnchor alive)
    {
        auto loading = loader();
        std::vector<ProjectListItem> items = co_await std::move(loading);
        // The mounted check has to come first, as m_generation is itself a member of the state. If
        // load 1 finishes after load 2 has begun, 1 differs from 2 and its items are dropped;
        // m_loading stays true until load 2 arrives.
        if (!alive.mounted() || generation != m_generation)
            co_return;
        m_catalog = std::move(items);
        m_loading = false;
        serviceChanged();
    }

    // Follows the same steps as loadCatalog(): wait, check the anchor and then the generation,
    // store, clear the loading flag, announce.
    Task<> loadTemplates(TemplatesLoader loader, std::uint64_t generation, tk::StateAnchor alive)
    {
        auto loading = loader();
        std::vector<TemplateInfo> templates = co_await std::move(loading);
        if (!alive.mounted() || generation != m_generation)
            co_return;
        m_templates = std::move(templates);
        m_loading = false;
        serviceChanged();
    }

    Value catalogRow(const ProjectListItem& item) const
    {
        const StudioScreenServices& s = services();
        const CoverGradient cover = coverPalette(catalogSeed(item));
        const QString path = item.path.value_or(QString());
        const QString id = item.id.value_or(QString());
        QString phase;
        double fraction = 0;
        // Transfers are keyed by the project id, so an item without an id never shows progress. An
        // item with no transfer keeps an empty phase and fraction 0, and a transfer whose fraction
        // is unknown also reports 0.
        if (s.transfers && !id.isEmpty()) {
            const auto found = s.transfers->byTask.constFind(id);
            if (found != s.transfers->byTask.constEnd()) {
                phase = transferPhaseName(found->phase);
                fraction = s.transfers->fraction(id).value_or(0.0);
            }
        }
        // Indexed by the numeric value of item.state, so the order here must match the order of
        // the enumerators, and a new state needs an entry.
        static const char16_t* const states[] = {u"localOnly", u"cloudOnly", u"downloaded"};
        // The path decides which actions are offered. With a path the row can be opened and
        // removed; with only an id it can be downloaded; with neither, all the action texts are
        // empty.
        return editorRow(
            {{u"name", Value(item.name)},
             {u"state", Value(QString::fromUtf16(states[int(item.state)]))},
             {u"kind", Value(item.kind.value_or(QString()))},
             {u"path", Value(path)},
             {u"workspaceName", Value(item.workspaceName.value_or(QString()))},
             {u"id", Value(id)},
             {u"dateLabel",
              Value(item.modifiedAt ? catalogDateLabel(*item.modifiedAt) : QString())},
             {u"coverFrom", Value(coverColorText(cover.from))},
             {u"coverTo", Value(coverColorText(cover.to))},
             {u"openAction", Value(path.isEmpty() ? QString() : u"open-project:"_qs + path)},
             {u"removeAction", Value(path.isEmpty() ? QString() : u"remove-project:"_qs + path)},
             {u"downloadAction",
              Value(path.isEmpty() && !id.isEmpty() ? u"download-project:"_qs + id : QString())},
             {u"downloadPhase", Value(phase)},
             {u"downloadFraction", Value(fraction)}});
    }

    // Filters at publication and leaves m_catalog whole, so clearing the query brings every item
    // back without a load. With 12 items loaded, 5 matching and 2 of those in a workspace, the
    // counts are 12, 5, 2 and 3.
    void publishCatalog(EditorDataWriter& out)
    {
        const std::vector<ProjectListItem> shown =
            applyCatalogFilter(m_catalog, props().query.text(), CatalogSortOrder::usage);
        ValueList all;
        ValueList workspace;
        ValueList device;
        for (const ProjectListItem& item : shown) {
            // The row is built once and goes into two lists: copied into its group, then moved
            // into the full list. The split asks whether a workspace name is present, so an empty
            // but present name still counts as workspace.
            Value row = catalogRow(item);
            (item.workspaceName ? workspace : device).push_back(row);
            all.push_back(std::move(row));
        }
        const StudioScreenServices& s = services();
        const std::optional<PlatformWorkspace> current =
            s.shell && s.shell->workspaces ? s.shell->workspaces->current() : std::nullopt;
        out.write(u"count", Value(std::int64_t(m_catalog.size())));
        out.write(u"shownCount", Value(std::int64_t(all.size())));
        out.write(u"workspaceCount", Value(std::int64_t(workspace.size())));
        out.write(u"deviceCount", Value(std::int64_t(device.size())));
        out.write(u"loading", Value(m_loading));
        out.write(u"items", editorList(std::move(all)));
        out.write(u"workspaceItems", editorList(std::move(workspace)));
        out.write(u"deviceItems", editorList(std::move(device)));
        const bool russian = EditorLocalizations::of(context()).isRussian();
        // An unnamed workspace is treated like none: both get the generic title in the interface
        // language.
        out.write(u"workspaceTitle", Value(current && !current->name.isEmpty()
                                               ? current->name
                                               : (russian ? u"Воркспейс"_qs : u"Workspace"_qs)));
    }

    // A template's category is its first tag. Templates without tags are still listed, with an
    // empty category that is not added to the category list.
    void publishTemplates(EditorDataWriter& out)
    {
        ValueList rows;
        // The set removes duplicates and sorts: first tags "Video", "Ad", "Video" publish as "Ad",
        // "Video" with categoryCount 2. Template order is unaffected.
        std::set<QString> categories;
        for (const TemplateInfo& t : m_templates) {
            const CoverGradient cover = templateCoverPalette(t.id);
            const QString category = t.tags.value(0, QString());
            if (!category.isEmpty())
                categories.insert(category);
            rows.push_back(editorRow({{u"id", Value(t.id)},
                                      {u"name", Value(t.name)},
                                      {u"description", Value(t.description)},
                                      {u"category", Value(category)},
                                      {u"coverFrom", Value(coverColorText(cover.from))},
                                      {u"coverTo", Value(coverColorText(cover.to))},
                                      {u"action", Value(u"use-template:"_qs + t.id)}}));
        }
        ValueList categoryList;
        for (const QString& c : categories)
            categoryList.push_back(Value(c));
        out.write(u"count", Value(std::int64_t(rows.size())));
        out.write(u"loading", Value(m_loading));
        out.write(u"templates", editorList(std::move(rows)));
        out.write(u"categoryCount", Value(std::int64_t(categoryList.size())));
        out.write(u"categories", editorList(std::move(categoryList)));
    }

    mutable bool m_published = false;
    bool m_loading = false;
    // Number of the newest reload; a load may store its result only while it still carries this
    // number.
    std::uint64_t m_generation = 0;
    std::vector<ProjectListItem> m_catalog;
    std::vector<TemplateInfo> m_templates;
};

std::unique_ptr<tk::StateBase> ScreenDataView::createState() const
{
    return std::make_unique<ScreenDataState>();
}

} // namespace

QString partOfDayName(int hour)
{
    if (hour < 12)
        return u"morning"_qs;
    if (hour < 18)
        return u"afternoon"_qs;
    return u"evening"_qs;
}

// Counts full 24-hour periods, not calendar days: 47 hours give 169,200,000 / 86,400,000 = 1, and
// a project opened at 23:00 and viewed at 01:00 gives 0. The guard also keeps the result from
// being negative.
std::int64_t daysAgo(std::int64_t thenMs, std::int64_t nowMs)
{
    if (thenMs <= 0 || thenMs >= nowMs)
        return 0;
    return (nowMs - thenMs) / (24 * 60 * 60 * 1000);
}

HomeDataBuilder::HomeDataBuilder(std::shared_ptr<const StudioScreenServices> services)
    : EditorDataBuilder(u"HomeData"_qs)
    , m_services(std::move(services))
{}

// Names every key publishHome() writes. The function-local static is built on first use and the
// reference stays valid afterwards.
const std::vector<QString>& HomeDataBuilder::outputKeys()
{
    static const std::vector<QString> keys = {
        u"partOfDay"_qs, u"userName"_qs,     u"recents"_qs,      u"recentCount"_qs,
        u"sessions"_qs,  u"sessionCount"_qs, u"conversation"_qs, u"storage"_qs};
    return keys;
}

tk::ViewPtr HomeDataBuilder::build(const QuorlParamsRef& params,
                                   const std::vector<QuorlElementRef>& children) const
{
    return tk::make<ScreenDataView>({.config = configOf(*params, children, outputKeys()),
                                     .kind = ScreenDataView::Kind::home,
                                     .services = m_services,
                                     .query = {}});
}

ProjectCatalogDataBuilder::ProjectCatalogDataBuilder(
    std::shared_ptr<const StudioScreenServices> services)
    : EditorDataBuilder(u"ProjectCatalogData"_qs)
    , m_services(std::move(services))
{}

const std::vector<QString>& ProjectCatalogDataBuilder::outputKeys()
{
    static const std::vector<QString> keys = {
        u"items"_qs,          u"count"_qs,       u"shownCount"_qs,
        u"workspaceCount"_qs, u"deviceCount"_qs, u"loading"_qs,
        u"workspaceItems"_qs, u"deviceItems"_qs, u"workspaceTitle"_qs};
    return keys;
}

// The only builder here that reads an input of its own; the "query" parameter is read anew on each
// build, and the state compares it with the previous one.
tk::ViewPtr ProjectCatalogDataBuilder::build(const QuorlParamsRef& params,
                                             const std::vector<QuorlElementRef>& children) const
{
    return tk::make<ScreenDataView>({.config = configOf(*params, children, outputKeys()),
                                     .kind = ScreenDataView::Kind::catalog,
                                     .services = m_services,
                                     .query = EditorTextInput::read(*params, u"query"_qs)});
}

TemplatesDataBuilder::TemplatesDataBuilder(std::shared_ptr<const StudioScreenServices> services)
    : EditorDataBuilder(u"TemplatesData"_qs)
    , m_services(std::move(services))
{}

const std::vector<QString>& TemplatesDataBuilder::outputKeys()
{
    static const std::vector<QString> keys = {u"templates"_qs, u"categories"_qs,
                                              u"categoryCount"_qs, u"count"_qs, u"loading"_qs};
    return keys;
}

tk::ViewPtr TemplatesDataBuilder::build(const QuorlParamsRef& params,
                                        const std::vector<QuorlElementRef>& children) const
{
    return tk::make<ScreenDataView>({.config = configOf(*params, children, outputKeys()),
                                     .kind = ScreenDataView::Kind::templates,
                                     .services = m_services,
                                     .query = {}});
}

} // namespace quorl
