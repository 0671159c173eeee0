// The window's projects: the projects folder, the project index with the known and recent
// projects it names, the built-in templates and making a project from one, and the agents' search
// over the index.

#include "editor/quorl_editor_plugin.h"

#include "editor/project_creation.h"
#include "editor/project_folders.h"
#include "editor/project_from_template.h"
#include "editor/project_open_elsewhere_dialog.h"
#include "editor/template_picker.h"

#include "ai_ui/shell/home_conversation_controller.h"
#include "async/worker.h"
#include "base/value_map.h"
#include "editor_core/editor_locale.h"
#include "editor_core/project_consent_gate.h"
#include "editor_core/project_gate.h"
#include "editor_core/project_history.h"
#include "editor_core/project_index.h"
#include "editor_core/project_template_repository.h"
#include "editor_core/projects_directory.h"
#include "editor_core/workspace_trust_store.h"
#include "plugin_manager/agent_interface.h"
#include "plugin_manager/plugin_manager.h"
#include "render/components/toast.h"
#include "render/data/strings_controller.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "shell/content_hooks.h"
#include "shell/runtime_ambient.h"

#include <QFileInfo>
#include <QThreadPool>

namespace quorl {

namespace {

// One pool for the projects' file work: the index gets it as its fileWorkers, and both methods
// that write a project from a plan run that writing on it. It is built at the first call and lives
// until the process's statics are destroyed, when QThreadPool's destructor waits for the threads
// still running.
QThreadPool& projectWorkers()
{
    static QThreadPool pool;
    return pool;
}

// Failures here travel as an ordinary answer, a map whose one key is "error", so a missing name
// gives {"error": "name is required"}. Callers hand this back in place of a result.
Value errorValue(const QString& message)
{
    auto map = std::make_shared<ValueMap>();
    map->insert(u"error"_qs, message);
    return Value(map);
}

Value textList(const QStringList& texts)
{
    ValueList items;
    for (const QString& text : texts)
        items.emplace_back(text);
    return Value::list(std::move(items));
}

// Builds the row that find_projects answers for one index entry. "path" is present in each row and
// holds a null value when the entry has no folder here, while "gitRemote" and "remoteProjectId"
// are left out altogether when the entry lacks them.
Value projectRow(const ProjectIndexEntry& entry)
{
    auto row = std::make_shared<ValueMap>();
    row->insert(u"label"_qs, entry.label());
    row->insert(u"folder"_qs, entry.folder);
    row->insert(u"path"_qs, entry.path ? Value(*entry.path) : Value());
    row->insert(u"kinds"_qs, textList(entry.kinds));
    row->insert(u"domains"_qs, textList(entry.domains));
    if (entry.gitRemote)
        row->insert(u"gitRemote"_qs, *entry.gitRemote);
    if (entry.cloudProjectId)
        row->insert(u"remoteProjectId"_qs, *entry.cloudProjectId);
    // The order of the tests matters: an entry whose folder has gone may still carry its path, so
    // missing is asked first. With a path and missing set the state is "missing", with a path
    // alone "local", with neither "cloud".
    row->insert(u"state"_qs, entry.missing ? u"missing"_qs
                             : entry.path  ? u"local"_qs
                                           : u"cloud"_qs);
    return Value(row);
}

} // namespace

// ---- The projects folder

const std::shared_ptr<ProjectsDirectory>& QuorlEditorPlugin::projectsDirectory()
{
    // Built on first use and kept. The functions given to it read the plug-in's picker and
    // preferences when they are called, so a picker that is set later is still found.
    if (m_projectsDirectory)
        return m_projectsDirectory;
    m_projectsDirectory = std::make_shared<ProjectsDirectory>(
        ProjectsDirectory::Options{.defaultBaseFolder = [] { return defaultProjectsBaseDir(); },
                                   .pickDirectory = [this]() -> Task<std::optional<QString>> {
                                       // Without a picker the answer is the same empty one a
                                       // picker without a choice gives, so the directory needs no
                                       // case of its own for it.
                                       if (!pickProjectFolder)
                                           co_return std::nullopt;
                                       auto picking = pickProjectFolder();
                                       co_return co_await std::move(picking);
                                   },
                                   .preference = [this]() -> std::optional<QString> {
                                       const std::optional<EditorAppPrefs> prefs = preferences();
                                       if (!prefs)
                                           return std::nullopt;
                                       // A preference that cannot be read becomes an absent one;
                                       // the error itself goes no further than this function.
                                       const Result<QString> stored = prefs->projectsBaseDir();
                                       return stored ? std::optional(*stored) : std::nullopt;
                                   },
                                   .storePreference =
                                       [this](const QString& folder) {
                                           if (std::optional<EditorAppPrefs> prefs = preferences())
                                               prefs->setProjectsBaseDir(folder);
                                       }});
    // The studio's storage notice follows the folder's access.
    m_projectsFolderAccess = m_projectsDirectory->addListener(
        [access = std::weak_ptr<StorageAccess>(storageAccess),
         directory = std::weak_ptr<ProjectsDirectory>(m_projectsDirectory)] {
            // Both objects are held weakly, so this listener does not keep the directory that
            // calls it, or the notice, alive. A change that arrives after either has gone is
            // ignored.
            const auto notice = access.lock();
            const auto folder = directory.lock();
            if (!notice || !folder)
                return;
            if (folder->unavailable())
                notice->refused();
            else
                notice->restored();
        });
    return m_projectsDirectory;
}

QString QuorlEditorPlugin::editorLanguage() const
{
    // Without a strings controller an empty locale goes into editorLocale(), which settles the
    // language for that case too.
    const std::shared_ptr<QuorlStringsController> strings = RuntimeAmbient::stringsController();
    return editorLocale(strings ? strings->effectiveLocale() : QString());
}

// The log line is written in each case; the dialog needs a window context and is skipped without
// one. Its result is dropped, so the caller goes on without waiting for the person to close it.
void QuorlEditorPlugin::sayProjectOpenElsewhere(const QString& path)
{
    qInfo("[studio] %s is open in another window", qPrintable(path));
    if (tk::BuildContext* place = QuorlToast::windowContext())
        (void)showProjectOpenElsewhereDialog(*place, editorLanguage() == u"ru", path);
}

// ---- Consent

ProjectConsentGate& QuorlEditorPlugin::projectConsentGate()
{
    // One gate serves project creation and the git acts alike. It keeps functions that may be
    // called long after this method returns, so those that use the plug-in check its lifetime
    // first.
    if (m_projectConsentGate)
        return *m_projectConsentGate;
    m_projectConsentGate = std::make_unique<ProjectConsentGate>(ProjectConsentGate::Options{
        .show =
            [watch = m_lifetime.watch(), this](const AgentProjectConsent& consent) {
                // The lifetime is tested before askProjectConsent() because a closed window leaves
                // nothing behind `this`; the gate is then told that nothing was shown.
                return watch.alive() && askProjectConsent(consent);
            },
        .lock =
            [](const QString& id, bool approved) {
                // The agent is looked up at the moment of the answer and nothing of the plug-in is
                // used, which is why this function carries no lifetime watch.
                if (const std::shared_ptr<AgentInterface> agent =
                        PluginManager::instance().getFirst<AgentInterface>())
                    agent->lockProjectConsent(id, approved);
            },
        .deliver =
            [watch = m_lifetime.watch(), this](const QString& outcome) {
                if (watch.alive())
                    deliverConsentOutcome(outcome);
            }});
    return *m_projectConsentGate;
}

// Puts a git act that uses the network behind the person's consent. `run` is not called here: it
// is handed to the gate along with the path, and what returns at once is the gate's answer to the
// request, not the outcome of the git work.
Value QuorlEditorPlugin::deferGitNetwork(const QString& act, const QString& path,
                                         std::function<Task<Result<void>>()> run)
{
    static const QHash<QString, ConsentAct> acts = {{u"push"_qs, ConsentAct::push},
                                                    {u"pull"_qs, ConsentAct::pull},
                                                    {u"clone"_qs, ConsentAct::clone}};
    // The lookup is exact, and "create" is not in the table, since project creation asks the gate
    // directly. A name that is not found drops `run` without calling it and answers an error.
    const auto found = acts.constFind(act);
    if (found == acts.constEnd())
        return errorValue(u"No consent is asked for the git act `"_qs + act + u"`.");
    return projectConsentGate().ask(*found, path, std::move(run));
}

// Reports the outcome of a consented act to the agent as a system turn. There is no one to return
// a failure to, so a missing agent or a failed send ends in a warning in the log.
void QuorlEditorPlugin::deliverConsentOutcome(const QString& outcome)
{
    const std::shared_ptr<AgentInterface> agent =
        PluginManager::instance().getFirst<AgentInterface>();
    if (!agent) {
        qWarning("[chat] consent outcome dropped: no agent");
        return;
    }
    // The lambda captures nothing on purpose: parameters are copied into the coroutine's frame,
    // whereas captures would stay in a temporary that is destroyed at the end of this statement,
    // while the send may still be waiting.
    [](std::shared_ptr<AgentInterface> agent, QString prompt) -> Task<> {
        auto sending = agent->sendSystemTurn(prompt, QString());
        const Result<void> sent = co_await std::move(sending);
        if (!sent)
            qWarning("[chat] consent outcome not sent: %s", qPrintable(sent.error().message));
    }(agent, outcome);
}

// ---- The project index

ProjectIndex& QuorlEditorPlugin::projectIndex()
{
    // Made and loaded on first use. The index owns none of its sources: it asks for cloud
    // projects, history and base folder through these functions, so each refresh can see their
    // present state without being rebuilt.
    if (m_projectIndex)
        return *m_projectIndex;
    m_projectIndex = std::make_unique<ProjectIndex>(ProjectIndex::Options{
        // The cloud projects of the last catalogue that have no folder here.
        .cloudOnlyProjects = [this] { return m_cloudOnlyProjects; },
        .historyPaths = [this] { return projectHistory().paths(); },
        .openedAt = [this](const QString& path) -> std::optional<std::int64_t> {
            // A walk through the history that stops at the first entry with exactly this path. A
            // project that was never opened from this history has no time at all, which
            // knownProjects() later turns into 0.
            for (const ProjectHistoryEntry& entry : projectHistory().entries()) {
                if (entry.path == path)
                    return entry.openedAt;
            }
            return std::nullopt;
        },
        .baseFolder = [this]() -> std::optional<QString> {
            // The directory says "no base" with an empty string and the index expects an absent
            // value, so the one is translated into the other.
            const QString base = projectsDirectory()->base();
            return base.isEmpty() ? std::nullopt : std::optional(base);
        },
        .fileWorkers = &projectWorkers()});
    (void)m_projectIndex->load();
    return *m_projectIndex;
}

// Lists the projects that can be opened from disk: entries whose folder is missing and cloud
// projects without a path are left out. One that was never opened gets the time 0.
std::vector<RecentProjectInfo> QuorlEditorPlugin::knownProjects()
{
    std::vector<RecentProjectInfo> known;
    for (const ProjectIndexEntry& entry : projectIndex().entries()) {
        if (entry.missing || !entry.path || entry.path->isEmpty())
            continue;
        known.push_back({*entry.path, entry.label(), entry.openedAt.value_or(0)});
    }
    return known;
}

// Maps folder paths to display names for recentProjects(). Unlike knownProjects() it keeps missing
// entries, so a recent project whose folder has gone still has its name. Should two entries share
// a path, the later one wins.
QHash<QString, QString> QuorlEditorPlugin::projectLabels()
{
    QHash<QString, QString> labels;
    for (const ProjectIndexEntry& entry : projectIndex().entries()) {
        if (entry.path)
            labels.insert(*entry.path, entry.label());
    }
    return labels;
}

Task<Value> QuorlEditorPlugin::findProjects(Value arguments)
{
    // Taken before the first wait, since each co_await below may resume after the window has
    // closed, when no member may be touched.
    const LifetimeWatch watch = m_lifetime.watch();
    QString query;
    // A call without arguments, or with a query that is not a string, is treated as an empty query
    // and not as an error.
    if (arguments.isMap()) {
        if (const Value given = arguments.toMap()->value(u"query"_qs); given.isString())
            query = given.toString();
    }
    // Cloud projects without a folder here are listed too, as the account has them now.
    auto listingCloud = refreshCloudProjects();
    // The cloud list comes first because the index reads m_cloudOnlyProjects through its callback;
    // refreshed the other way round, the index would work from the previous catalogue.
    co_await std::move(listingCloud);
    if (!watch.alive())
        co_return Value();
    auto refreshing = projectIndex().refresh();
    co_await std::move(refreshing);
    ValueList rows;
    // A window that closed during the index refresh gives a well-formed answer with an empty list,
    // while one that closed during the cloud listing above gives a null value.
    if (watch.alive()) {
        const QStringList words = projectQueryWords(query);
        for (const ProjectIndexEntry& entry : projectIndex().entries()) {
            if (projectMatchesWords(entry, words))
                rows.push_back(projectRow(entry));
        }
    }
    auto answer = std::make_shared<ValueMap>();
    answer->insert(u"projects"_qs, Value::list(std::move(rows)));
    co_return Value(answer);
}

// ---- Templates and new projects

Task<std::optional<Value>> QuorlEditorPlugin::projectControl(QString op, Value arguments)
{
    // Routes an agent's operation by its exact name. An unknown one gets an error value, so the
    // optional returned from here holds a value on each path.
    if (op == u"find_projects") {
        auto finding = findProjects(std::move(arguments));
        co_return co_await std::move(finding);
    }
    if (op == u"create_project") {
        auto creating = createProjectFromTemplate(std::move(arguments));
        co_return co_await std::move(creating);
    }
    co_return errorValue(u"This window does not offer `"_qs + op + u"` yet.");
}

// Checks what can be checked without the person, settles the folder, then asks for consent.
// Nothing is written here: the scaffold runs inside the function given to the gate, and this
// method returns the gate's answer to the request.
Task<Value> QuorlEditorPlugin::createProjectFromTemplate(Value arguments)
{
    const LifetimeWatch watch = m_lifetime.watch();
    const ValueMap empty;
    // `map` refers either into `arguments` or to `empty`. Both live in the coroutine's frame, so
    // the reference holds for the whole method, and without a map each lookup simply finds
    // nothing.
    const ValueMap& map = arguments.isMap() ? *arguments.toMap() : empty;
    // Absent and non-string values both become nullopt, and "  Demo " becomes "Demo". A text of
    // spaces alone becomes an empty string, hence the second test on template and name below.
    const auto trimmed = [&](const QString& key) -> std::optional<QString> {
        const Value value = map.value(key);
        return value.isString() ? std::optional(value.toString().trimmed()) : std::nullopt;
    };
    ScaffoldRequest request;
    const std::optional<QString> templateId = trimmed(u"template"_qs);
    if (!templateId || templateId->isEmpty())
        co_return errorValue(u"template is required"_qs);
    const std::optional<QString> name = trimmed(u"name"_qs);
    if (!name || name->isEmpty())
        co_return errorValue(u"name is required"_qs);
    const Result<std::optional<FramePixels>> frameSize =
        TemplateInstantiator::parseFrameSize(map.value(u"frameSize"_qs));
    if (!frameSize)
        co_return errorValue(frameSize.error().message);
    request.templateId = *templateId;
    request.name = *name;
    request.slug = trimmed(u"slug"_qs);
    request.plan = trimmed(u"plan"_qs);
    request.frameSize = *frameSize;

    // A motion template without a frame size is refused before the person is asked; a template
    // that cannot be read is left to the scaffold to report.
    auto loading = templateRepository().loadFiles(request.templateId);
    const Result<ProjectTemplateFiles> files = co_await std::move(loading);
    if (!watch.alive())
        co_return errorValue(u"the window closed"_qs);
    if (files) {
        // There are two layers here: the check itself may fail, or it may succeed and hold a
        // reason to refuse. Only the reason stops the request at this point.
        const Result<std::optional<QString>> refusal =
            TemplateInstantiator::frameRefusal(files->texts, request.frameSize);
        if (refusal && *refusal)
            co_return errorValue(**refusal);
    }
    const std::optional<QString> base = projectsDirectory()->ensure();
    if (!base)
        co_return errorValue(u"cannot create project: projects directory is not writable"_qs);
    // The folder is chosen before the question, so the person consents to the very path that will
    // be used. Storing it in the request makes scaffoldProject() take it instead of picking a
    // fresh one later.
    const QString folder = freshProjectFolder(
        *base, projectIdentifier(request.slug, request.name, request.templateId));
    request.folder = folder;
    co_return projectConsentGate().ask(
        ConsentAct::create, folder,
        [this, watch, request] {
            // The work runs in a frame of its own: it outlives this function object.
            return [](QuorlEditorPlugin* self, LifetimeWatch alive,
                      ScaffoldRequest asked) -> Task<Result<void>> {
                if (!alive.alive())
                    co_return fail(u"project.directory"_qs, u"the window closed"_qs);
                // Called with open = false because the conversation's files have to be moved in
                // first; openStudioProject() follows below, once that is done.
                auto scaffolding = self->scaffoldProject(asked, false);
                const Result<QString> made = co_await std::move(scaffolding);
                // The error keeps its kind and gains a prefix, as in "cannot create project:
                // projects directory is not writable".
                if (!made)
                    co_return fail(made.error().kind,
                                   u"cannot create project: "_qs + made.error().message);
                if (!alive.alive())
                    co_return fail(u"project.directory"_qs, u"the window closed"_qs);
                // The home conversation's files travel into the new project before it opens.
                auto moving = self->homeConversationMovesTo(*made, true);
                // The session that the move yields is carried past the opening and given to
                // homeConversationLanded(), so moving, opening and landing must stay in this
                // order.
                std::optional<QString> session = co_await std::move(moving);
                if (!alive.alive())
                    co_return fail(u"project.directory"_qs, u"the window closed"_qs);
                self->openStudioProject(*made);
                auto landing = self->homeConversationLanded(std::move(session));
                co_await std::move(landing);
                co_return Result<void>();
            }(this, watch, request);
        },
        request.name, request.templateId);
}

ProjectTemplateRepository QuorlEditorPlugin::templateRepository() const
{
    // Chosen anew at each call, so a content source registered later is picked up. The hook and
    // the bundle behind it can each be absent, and either absence leads to the packaged content.
    const auto& hooks = QuorlRegister::hooks();
    if (hooks.contentBundle && hooks.contentBundle->bundle())
        return {hooks.contentBundle->bundle(), hooks.contentRoot};
    // No content source (a test, a command): the content the application ships.
    return packagedTemplateRepository();
}

// Turns a template into a project folder in stages: instantiate the plan, settle and make the
// folder, then write the files on a worker. It answers with the folder's path. A failed
// instantiation returns before any folder is made.
Task<Result<QString>> QuorlEditorPlugin::scaffoldProject(ScaffoldRequest request, bool open)
{
    const LifetimeWatch watch = m_lifetime.watch();
    const QString identifier = projectIdentifier(request.slug, request.name, request.templateId);
    const ProjectTemplateRepository templates = templateRepository();
    auto instantiating = templates.instantiate(request.templateId, identifier, request.frameSize);
    Result<TemplateInstance> instance = co_await std::move(instantiating);
    if (!instance)
        co_return tl::unexpected(instance.error());
    if (!watch.alive())
        co_return fail(u"project.directory"_qs, u"the window closed"_qs);
    QString folder;
    // A folder already in the request is the one the person agreed to. Only a request without one
    // goes through the projects directory and gets a fresh name.
    if (request.folder) {
        folder = *request.folder;
    } else {
        const std::optional<QString> base = projectsDirectory()->ensure();
        if (!base)
            co_return fail(u"project.directory"_qs, u"projects directory is not writable"_qs);
        folder = freshProjectFolder(*base, identifier);
    }
    if (!ensureFolder(folder))
        co_return fail(u"project.directory"_qs, u"cannot create "_qs + folder);
    vouchForFolderWeMade(workspaceTrust(), folder);
    // The worker gets its own copies and uses no member of the plug-in, so closing the window does
    // not disturb the writing. The language is read here, on the calling side, before the work is
    // handed over.
    auto creating = runOnWorker(projectWorkers(),
                                [plan = std::move(instance->plan), folder,
                                 locale = editorLanguage(), request]() -> Result<void> {
                                    return writeProjectFromPlan(plan, folder, locale, request);
                                });
    const Result<void> made = co_await std::move(creating);
    if (!made)
        co_return tl::unexpected(made.error());
    // The files are complete by now, so a closed window only skips the opening; the folder is
    // returned either way.
    if (open && watch.alive())
        openStudioProject(folder);
    co_return folder;
}

// Fills a folder the person already picked, so it neither looks for a fresh name nor asks the
// projects directory. The project's name is derived from the folder, and no frame size, slug or
// plan is passed on.
Task<Result<void>> QuorlEditorPlugin::makeProjectInFolder(QString templateId, QString folder)
{
    const LifetimeWatch watch = m_lifetime.watch();
    const ProjectTemplateRepository templates = templateRepository();
    auto instantiating =
        templates.instantiate(std::move(templateId), templateProjectName(folder), std::nullopt);
    Result<TemplateInstance> instance = co_await std::move(instantiating);
    if (!instance)
        co_return tl::unexpected(instance.error());
    if (!watch.alive())
        co_return fail(u"project.directory"_qs, u"the window closed"_qs);
    auto creating = runOnWorker(projectWorkers(),
                                [plan = std::move(instance->plan), folder,
                                 locale = editorLanguage()]() -> Result<void> {
                                    return writeProjectFromPlan(plan, folder, locale, {});
                                });
    co_return co_await std::move(creating);
}

// Answers the folder to open, or nullopt when there is nothing to open. A picked folder without a
// project.json is offered a template first, and the answer waits until that picker closes.
Task<std::optional<QString>> QuorlEditorPlugin::pickProjectToOpen()
{
    if (!pickProjectFolder)
        co_return std::nullopt;
    const LifetimeWatch watch = m_lifetime.watch();
    auto picking = pickProjectFolder();
    std::optional<QString> picked = co_await std::move(picking);
    // The value goes back as it is in three cases: the window closed, nothing was picked, or the
    // folder is a project already. `picked` is tested before it is dereferenced, so the order of
    // the tests must stay.
    if (!watch.alive() || !picked || QFileInfo::exists(*picked + u"/project.json"_qs))
        co_return picked;
    tk::BuildContext* host = QuorlToast::windowContext();
    if (!host)
        co_return picked; // no window to ask in: the opening says what is missing
    const QString folder = *picked;
    auto choosing = showTemplatePicker(
        *host, folder,
        {.listTemplates = [templates = templateRepository()] { return templates.list(); },
         .createFromTemplate = [this, watch, folder](QString id) -> Task<Result<void>> {
             if (!watch.alive())
                 co_return fail(u"project.directory"_qs, u"the window closed"_qs);
             auto making = makeProjectInFolder(std::move(id), folder);
             co_return co_await std::move(making);
         }});
    // True means that a project was made in the folder. Otherwise the folder is not opened,
    // although it was picked.
    const bool made = co_await std::move(choosing);
    if (!made || !watch.alive())
        co_return std::nullopt;
    co_return folder;
}

} // namespace quorl
