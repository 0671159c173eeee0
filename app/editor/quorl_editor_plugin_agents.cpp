// The window's agents at work: where they work (the project, else the home session's folder),
// the host tools in-process agents call, the editor's skills and ignore file in every folder the
// person opens, the agent log, the project control the tools call ("get", "open", templates,
// macros, downloads) and the consent question asked in the window.

#include "editor/project_folders.h"
#include "editor/quorl_editor_plugin.h"

#include "editor/agent_backend_choice.h"
#include "editor/agent_template_reply.h"
#include "editor/builtin_skills.h"
#include "editor/editor_agent_tool_invoker.h"
#include "editor/editor_diagnostics.h"
#include "editor/embedded_mcp_service.h"
#include "editor/generation_launcher.h"
#include "editor/home_chat.h"
#include "editor/home_phase_watch.h"
#include "editor/issue_fix_service.h"
#include "editor/project_from_template.h"
#include "editor/project_handoff.h"
#include "editor/service_turns.h"
#include "editor/skill_installer.h"

#include "agent_chat/agent_log_writer.h"
#include "agent_chat/attachment_controller.h"
#include "ai_ui/screens/home_generation.h"
#include "async/worker.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "editor_core/content_bundle.h"
#include "editor_core/editor_project_state.h"
#include "editor_core/home_session_store.h"
#include "editor_core/project_history.h"
#include "editor_core/projects_directory.h"
#include "editor_core/project_commands.h"
#include "editor_core/project_consent_gate.h"
#include "editor_core/project_service.h"
#include "editor_core/project_template_repository.h"
#include "editor_core/workspace_trust_store.h"
#include "element_parser/markup/element_kinds.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "engine_host/method_channel.h"
#include "fs/files.h"
#include "fs/path_guard.h"
#include "mcp_tools/project_files.h"
#include "plugin_manager/agent_backend_router.h"
#include "plugin_manager/agent_interface.h"
#include "plugin_manager/plugin_manager.h"
#include "plugin_manager/quorl_content_provider.h"
#include "project/project_manifest.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "shell/content_hooks.h"
#include "vocabulary/packaged_assets.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThreadPool>

#include <algorithm>

namespace quorl {

using namespace value_fields;

namespace {

// A token known at once, as the agents' token provider hands it over.
Task<std::optional<QString>> givenToken(std::optional<QString> token)
{
    co_return token;
}

// One pool, made on first use and kept until the process ends, takes the slow file work:
// installing skills, completing .gitignore, and carrying a home session's artifacts and log into a
// project.
QThreadPool& skillWorkers()
{
    static QThreadPool pool;
    return pool;
}

// Tool failures travel as an ordinary value, a map with the single key "error".
// openProjectForAgent reads that key back to turn such an answer into a failed Result, so renaming
// the key would make a failed opening look like a success.
Value errorMap(const QString& message)
{
    auto map = std::make_shared<ValueMap>();
    map->insert(u"error"_qs, message);
    return Value(map);
}

// Looked up on each call and not stored, so callers follow whichever agent is registered at that
// moment. The result may be null, and code here that calls a method on it tests it first.
std::shared_ptr<AgentInterface> firstAgent()
{
    return PluginManager::instance().getFirst<AgentInterface>();
}

// The folder with its links resolved, for comparing two namings of one folder.
QString resolvedFolder(const QString& path)
{
    const Result<QString> resolved = resolvePath(path);
    // A path that cannot be resolved is still compared by its text once cleaned: "/a/b/../c"
    // becomes "/a/c". Both sides of a comparison must pass through here, or a link and its target
    // count as two folders.
    return resolved ? *resolved : QDir::cleanPath(path);
}

// The question the window shows for an agent's request.
QString consentQuestion(const AgentProjectConsent& consent, bool russian)
{
    // Keyed by the consent's action, with the English wording first and the Russian one second.
    // Each phrase must read on naturally from the opening words below, because the path follows it
    // in a paragraph of its own.
    static const QHash<QString, std::pair<QString, QString>> acts = {
        {u"create"_qs, {u"create a new project in"_qs, u"создать новый проект в папке"_qs}},
        {u"open"_qs, {u"open the project folder"_qs, u"открыть папку проекта"_qs}},
        {u"download"_qs, {u"download a project into"_qs, u"скачать проект в папку"_qs}},
        {u"push"_qs, {u"push the commits of"_qs, u"отправить коммиты из"_qs}},
        {u"pull"_qs, {u"pull changes into"_qs, u"получить изменения в"_qs}},
        {u"clone"_qs, {u"clone a repository into"_qs, u"клонировать репозиторий в"_qs}},
    };
    // An action without an entry is shown under its own key in both languages: "rename" would give
    // "An agent asks to rename". A new action therefore still produces a question, but needs a row
    // above to read well.
    const auto act = acts.value(consent.action, {consent.action, consent.action});
    QString text = russian ? u"Агент просит "_qs + act.second : u"An agent asks to "_qs + act.first;
    text += u"\n\n"_qs + consent.path;
    // The name paragraph is left out when the name is missing or empty, so no bare label appears.
    // A download passes the project's catalogue name here, since its folder name is derived and
    // may differ.
    if (consent.name && !consent.name->isEmpty())
        text += (russian ? u"\n\nНазвание: "_qs : u"\n\nName: "_qs) + *consent.name;
    text += russian ? u"\n\nРазрешить? Агент сможет читать и менять файлы в этой папке."_qs
                    : u"\n\nAllow it? The agent may read and change the files in that folder."_qs;
    return text;
}

// Asks on the platform thread, where the window is; a window that cannot ask counts as a no.
Task<bool> askInWindow(QString path, QString question)
{
    auto arguments = std::make_shared<ValueMap>();
    arguments->insert(u"path"_qs, path);
    arguments->insert(u"question"_qs, question);
    const MethodChannel channel(kEditorWindowChannel.toString());
    auto asking = channel.invokeMethod(QStringLiteral("confirmOpenProject"), Value(arguments));
    const MethodResponse response = co_await std::move(asking);
    // The order of the tests matters: the value is read after success is known, and as a bool
    // after its type is known. An error, an empty answer or a value of another type therefore ends
    // as false.
    co_return response.isSuccess() && response.value().isBool() && response.value().toBool();
}

// A macro definition's parameter names: its named parameters, then those its "$name" and
// "@name" texts declare (positional ones by the text, without the sign), each once.
QStringList macroParameterNames(const QuorlElement& definition)
{
    QStringList names;
    // The key names the parameter when it is a string; otherwise a string value does, which is how
    // positional parameters come in. An entry where neither is a string adds nothing.
    const auto add = [&names](const Value& key, const Value& value) {
        QString name = key.isString()     ? key.toString()
                       : value.isString() ? value.toString()
                                          : QString();
        // One leading sign is dropped, so "$title" and "@title" both become "title", and the
        // duplicate test below keeps the first of them.
        if (name.startsWith(u'$') || name.startsWith(u'@'))
            name.remove(0, 1);
        if (!name.isEmpty() && !names.contains(name))
            names.push_back(name);
    };
    // Named parameters go in first, so they lead the list when a name occurs in both sources. The
    // usage line built in listMacros shows the names in this same order.
    for (const auto& [key, value] : definition.params())
        add(key, value);
    for (const auto& [key, value] : definition.mountInitializeParams())
        add(key, value);
    return names;
}

} // namespace

// ---- Where agents work

const std::shared_ptr<HomeSessionStore>& QuorlEditorPlugin::homeSessions()
{
    // The store is made and loaded on the first call, and later calls share it. The result of
    // loading is dropped on purpose of the cast, so callers get a store even when nothing could be
    // read.
    if (!m_homeSessions) {
        m_homeSessions = std::make_shared<HomeSessionStore>();
        (void)m_homeSessions->load();
    }
    return m_homeSessions;
}

// Always yields a folder, unlike agentWorkingRoot: with neither a project nor a home session open
// it falls back to the draft folder, so files can be put somewhere before a session exists.
QString QuorlEditorPlugin::agentStagingRoot()
{
    if (const std::optional<QString> root = agentWorkingRoot())
        return *root;
    return homeSessions()->draftDir();
}

// An open project wins over the home session, so a conversation begun at home works in the project
// once one is open. The host tools take their root from here, and an empty result makes their
// reads and writes refuse.
std::optional<QString> QuorlEditorPlugin::agentWorkingRoot()
{
    const std::optional<QString>& project = projectState().projectRoot();
    // An empty project path counts as no project; returned as it is, it would be taken for a root
    // by callers that test only whether a value is present.
    if (project && !project->isEmpty())
        return project;
    if (const std::optional<QString>& session = homeConversation->id())
        return homeSessions()->dirOf(*session);
    return std::nullopt;
}

// A service that has not started is skipped and the folder is not remembered here, so it has to be
// announced again or read from the project state after the start.
void QuorlEditorPlugin::announceAgentWorkspace(const QString& dir)
{
    if (mcpService && mcpService->isStarted())
        (void)mcpService->updateWorkspace(dir);
}

// The two steps are independent: a failure in either is logged and does not stop the other or
// reach the caller. The agent's own preparation is awaited before the ignore file is touched.
Task<> QuorlEditorPlugin::prepareAgentWorkspace(QString dir)
{
    if (const std::shared_ptr<AgentInterface> agent = firstAgent()) {
        auto preparing = agent->prepareWorkspace(dir);
        if (const Result<void> prepared = co_await std::move(preparing); !prepared)
            qWarning("[agent] workspace not prepared: %s", qPrintable(prepared.error().message));
    }
    // The file work runs on a worker, so the folder is captured by value and nothing of the plugin
    // is used there.
    auto ignoring = runOnWorker(skillWorkers(), [dir] {
        return ProjectCommands(projectCommandOptions()).ensureGitignore(dir);
    });
    if (const Result<void> ignored = co_await std::move(ignoring); !ignored)
        qWarning("[agent] .gitignore not completed: %s", qPrintable(ignored.error().message));
}

Task<std::vector<InstallableSkill>> QuorlEditorPlugin::loadBundledAssetSkills()
{
    // The cache is made once per plugin, so repeated project openings and generations ask the same
    // cache for the skills.
    if (!m_builtinSkills)
        m_builtinSkills = std::make_shared<BuiltinSkillCache>();
    // The local shared pointer keeps the cache alive while this coroutine is suspended, even if
    // the plugin and its member go away meanwhile.
    const std::shared_ptr<BuiltinSkillCache> cache = m_builtinSkills;
    const auto& hooks = QuorlRegister::hooks();
    std::shared_ptr<const ContentBundle> bundle;
    QString contentRoot = hooks.contentRoot;
    if (hooks.contentBundle && hooks.contentBundle->bundle()) {
        // The bundle set in the hooks comes first. The packaged folder is tried when that is
        // absent, and with neither of them the cache is asked with a null bundle.
        bundle = hooks.contentBundle->bundle();
    } else if (const std::optional<QString> assets = packagedAssetFolder()) {
        // No content source (a test, a command): the content the application ships.
        bundle = std::make_shared<FolderContentBundle>(*assets + u"/assets/sealed/editor_ui"_qs);
        // The content root belongs to the hooks' bundle. The fallback bundle already starts at the
        // editor_ui folder, so keeping the prefix would look for the skills one level too deep or
        // in the wrong place.
        contentRoot.clear();
    }
    auto loading = cache->get(bundle, contentRoot);
    std::vector<InstallableSkill> skills = co_await std::move(loading);
    co_return skills;
}

// After the first wait this uses only its own copy of the folder, the loaded skills and the
// process-wide pool, which is why it needs no lifetime check.
Task<> QuorlEditorPlugin::ensureProjectSkills(QString dir)
{
    auto loading = loadBundledAssetSkills();
    std::vector<InstallableSkill> skills = co_await std::move(loading);
    auto installing =
        installQuorlSkills(skillWorkers(), dir, resolveBuiltinSkills(std::move(skills)));
    co_await std::move(installing);
}

// Neither task is awaited, so skills and workspace preparation may overlap and their order of
// completion is open. Nothing that follows may rely on either being done.
void QuorlEditorPlugin::agentRootChanged(const QString& root)
{
    (void)ensureProjectSkills(root);
    (void)prepareAgentWorkspace(root);
    // The log takes its path from the project state and not from the argument, so the state must
    // already name the new folder when this method is called.
    restartAgentLog();
}

// ---- Back-ends, home generation and service turns

bool QuorlEditorPlugin::selectAgentBackend(const QString& id)
{
    // Switching needs a router. A plain agent, no agent at all, or the id already active leaves
    // everything untouched and answers false.
    const auto router = std::dynamic_pointer_cast<AgentBackendRouter>(firstAgent());
    if (!router || id == router->backendId())
        return false;
    // Logged before the switch, while the router still reports the old id; afterwards both ends of
    // the arrow would name the new one.
    router->logUiAction(u"ui"_qs, u"Backend picker: "_qs + router->backendId() + u" → " + id);
    AgentBackendStore(AgentBackendStore::defaultPath()).write(id);
    // An open project question belongs to the back-end being left, so it is dropped before the new
    // one takes over and a late answer cannot act on its behalf.
    projectConsentGate().abandon();
    if (const Result<void> switched = router->setBackend(id); !switched) {
        qWarning("[chat] %s", qPrintable(switched.error().message));
        return false;
    }
    // Listeners are told only after a successful switch. This is the notifier handed out as the
    // revision in agentBackendsSource, so views of the back-end list refresh from here.
    m_agentBackendRevision->notifyListeners();
    return true;
}

AgentBackendsSource QuorlEditorPlugin::agentBackendsSource()
{
    // The two functions query the agent when called, so the source follows later switches. The
    // active id is read through the plugin itself, which must outlive the use of this source.
    return AgentBackendsSource{
        .backendIds =
            [] {
                const std::shared_ptr<AgentInterface> agent = firstAgent();
                if (const auto router = std::dynamic_pointer_cast<AgentBackendRouter>(agent))
                    return router->backendIds();
                // A plain agent is shown as a list of one, its own back-end, and no agent as an
                // empty list; only a router offers a choice.
                return agent ? QStringList{agent->backendId()} : QStringList();
            },
        .activeId = [this] { return activeAgentBackendId().value_or(QString()); },
        .revision = m_agentBackendRevision};
}

std::optional<QString> QuorlEditorPlugin::activeAgentBackendId() const
{
    const std::shared_ptr<AgentInterface> agent = firstAgent();
    return agent ? std::optional(agent->backendId()) : std::nullopt;
}

const std::shared_ptr<ServiceTurns>& QuorlEditorPlugin::serviceTurns()
{
    if (m_serviceTurns)
        return m_serviceTurns;
    // The agent counts as busy while it reports a current phase, and no agent counts as idle. The
    // period of 10 seconds is passed on to the turns as a setting.
    m_serviceTurns = std::make_shared<ServiceTurns>(ServiceTurns::Options{
        .agentBusy =
            [] {
                const std::shared_ptr<AgentInterface> agent = firstAgent();
                return agent && agent->currentPhase().has_value();
            },
        .personWaiting = [] { return false; },
        .period = Duration::fromSeconds(10),
        .log = {},
    });
    if (const std::shared_ptr<AgentInterface> agent = firstAgent())
        m_serviceTurnPhase = agent->currentPhaseStream().listen(
            [turns = std::weak_ptr(m_serviceTurns)](const std::optional<QString>&) {
                // The listener holds the turns weakly, so the subscription does not keep them
                // alive. The value of the phase is ignored here, because the agentBusy function
                // asks the agent again.
                if (const auto alive = turns.lock())
                    (void)alive->pump();
            });
    return m_serviceTurns;
}

// Answers with the session id only when an agent causes the move and a home conversation is open.
// The caller keeps that id and gives it to homeConversationLanded once the agent knows its new
// folder; an empty result means there is nothing to land.
Task<std::optional<QString>> QuorlEditorPlugin::homeConversationMovesTo(QString projectPath,
                                                                        bool byAgent)
{
    const std::optional<QString> id = homeConversation->id();
    if (!byAgent || !id)
        co_return std::nullopt;
    // Held locally so that the store outlives the wait below, after which no member of the plugin
    // is touched.
    const std::shared_ptr<HomeSessionStore> sessions = homeSessions();
    // The files are carried over before the session is tied to the project, so the entry does not
    // point at the project while the copying is still under way.
    auto carrying = carryHomeArtifacts(skillWorkers(), sessions->dirOf(*id), projectPath);
    co_await std::move(carrying);
    sessions->attachProject(*id, projectPath);
    co_return id;
}

// The second half of homeConversationMovesTo. It expects attachProject to have run, because the
// target of the log comes from the project path stored in the session's entry.
Task<> QuorlEditorPlugin::homeConversationLanded(std::optional<QString> sessionId)
{
    if (!sessionId)
        co_return;
    const std::shared_ptr<HomeSessionStore> sessions = homeSessions();
    const std::optional<HomeSessionEntry> entry = sessions->entry(*sessionId);
    // A session without an entry or a project has nowhere to carry its log to, but its folder is
    // still released below.
    if (entry && entry->projectPath) {
        auto carrying =
            carryHomeLog(skillWorkers(), sessions->dirOf(*sessionId), *entry->projectPath);
        co_await std::move(carrying);
    }
    // Released last: the log is read from this folder, so letting it go before the carrying has
    // ended could lose it.
    sessions->releaseDir(*sessionId);
}

void QuorlEditorPlugin::watchAgentPhase()
{
    const std::shared_ptr<AgentInterface> agent = firstAgent();
    // The old subscription is dropped first, since its listener holds a bare pointer to the phase
    // watch that is replaced further down. This also ends the watching when there is no agent any
    // more.
    m_homePhase = {};
    if (!agent)
        return;
    // The functions may be called after the plugin is gone, so those that use it check this watch
    // first and answer with nothing or false.
    const LifetimeWatch watch = m_lifetime.watch();
    HomePhaseWatch::Functions functions;
    functions.openSession = [this, watch]() -> std::optional<QString> {
        return watch.alive() ? homeConversation->id() : std::nullopt;
    };
    functions.homeVisible = [this, watch] {
        return watch.alive() && homeConversation->homeVisible();
    };
    // The agent is looked up at call time and not captured, so the messages come from the agent
    // registered then.
    functions.messages = [] {
        const std::shared_ptr<AgentInterface> current = firstAgent();
        return current ? current->messages() : AgentMessageList{};
    };
    // The service turns pump on every phase event of their own (serviceTurns()).
    functions.notify = [this, watch](const QString& action, const QString& body, const QString& id,
                                     const QString& title) {
        if (watch.alive())
            notifications->post(action, body, id, title);
    };
    functions.russian = [this, watch] { return watch.alive() && editorLanguage() == u"ru"; };
    // The watch must exist before the subscription below takes its address, and must not be
    // replaced while that subscription stands.
    m_homePhaseWatch = std::make_unique<HomePhaseWatch>(*homeSessions(), std::move(functions));
    m_homePhase = agent->currentPhaseStream().listen(
        [watcher = m_homePhaseWatch.get()](const std::optional<QString>& phase) {
            watcher->onPhase(phase);
        });
}

// Built on first use and then kept. Its functions hand the launcher what it needs from the window
// one by one, each checking that the plugin is still there before touching it.
GenerationLauncher& QuorlEditorPlugin::generationLauncher()
{
    if (m_generationLauncher)
        return *m_generationLauncher;
    const LifetimeWatch watch = m_lifetime.watch();
    GenerationLauncher::Functions functions;
    functions.sessions = homeSessions();
    functions.projectRoot = [this, watch]() -> std::optional<QString> {
        return watch.alive() ? projectState().projectRoot() : std::nullopt;
    };
    // The launcher's folder is opened as the project root with remembering turned off, unlike a
    // project the person picks.
    functions.openScratch = [this, watch](QString folder) -> Task<bool> {
        if (!watch.alive())
            co_return false;
        auto opening = projectState().setProjectRoot(folder, RememberProject::No);
        co_return co_await std::move(opening);
    };
    functions.announce = [this, watch](const QString& folder) {
        if (watch.alive())
            announceAgentWorkspace(folder);
    };
    functions.trust = [this, watch](const QString& folder) {
        if (watch.alive())
            vouchForFolderWeMade(workspaceTrust(), folder);
    };
    functions.assetSkills = [this, watch]() -> Task<std::vector<InstallableSkill>> {
        if (!watch.alive())
            co_return std::vector<InstallableSkill>();
        auto loading = loadBundledAssetSkills();
        co_return co_await std::move(loading);
    };
    m_generationLauncher = std::make_unique<GenerationLauncher>(std::move(functions));
    return *m_generationLauncher;
}

// Starts the launch and returns at once. Nobody awaits the outcome, so a failure ends up in the
// log and not with the caller.
void QuorlEditorPlugin::startHomeGeneration(const QString& prompt, std::optional<QString> sessionId)
{
    // Everything is passed as a parameter and nothing is captured: parameters are copied into the
    // coroutine's frame, while captures would live in the temporary lambda, which is destroyed at
    // the end of this statement, before the coroutine resumes.
    [](QuorlEditorPlugin* self, LifetimeWatch watch, QString prompt,
       std::optional<QString> sessionId) -> Task<> {
        auto taking = self->homeAttachmentController()->takeAll();
        std::vector<AttachmentRef> attachments = co_await std::move(taking);
        // The plugin may have gone while the attachments were being taken, and the next line calls
        // its launcher.
        if (!watch.alive())
            co_return;
        auto launching = self->generationLauncher().launch(prompt, firstAgent(),
                                                           std::move(attachments), sessionId);
        const Result<QString> launched = co_await std::move(launching);
        if (!launched)
            qWarning("[generation] home launch failed: %s", qPrintable(launched.error().message));
    }(this, m_lifetime.watch(), prompt, std::move(sessionId));
}

HomeChat& QuorlEditorPlugin::homeChat()
{
    if (m_homeChat)
        return *m_homeChat;
    const LifetimeWatch watch = m_lifetime.watch();
    HomeChat::Functions functions;
    functions.agent = [] { return firstAgent(); };
    functions.attachments = homeAttachmentController();
    // As the home document's prompt does: a home session, its conversation shown, the agent
    // launched on it.
    functions.startGeneration = [this, watch](const QString& text) {
        if (!watch.alive())
            return false;
        // The home document is held weakly. When it is gone the text goes straight to
        // startHomeGeneration, and true then means only that the launch was begun, since its
        // result is not known yet.
        const std::shared_ptr<HomeGeneration> generation = m_homeGeneration.lock();
        if (!generation) {
            startHomeGeneration(text);
            return true;
        }
        // With the home document present its own answer counts: an id means started, and none
        // makes the caller see false.
        const std::optional<QString> id = generation->startHomeGeneration(text);
        // A refused launch still opens the conversation, where the agent's notice says why.
        if (!id)
            homeConversation->open(u"home"_qs, text);
        return id.has_value();
    };
    functions.selectBackend = [this, watch](const QString& id) {
        return watch.alive() && selectAgentBackend(id);
    };
    functions.isSignedIn = [this, watch] { return watch.alive() && accountSignedIn(); };
    m_homeChat = std::make_unique<HomeChat>(std::move(functions));
    return *m_homeChat;
}

// ---- The host tools of in-process agents

const std::shared_ptr<EditorAgentToolInvoker>& QuorlEditorPlugin::agentToolInvoker()
{
    // One invoker serves the plugin for its whole life, so options read below, such as the time
    // limit, are fixed at the first call.
    if (m_toolInvoker)
        return m_toolInvoker;
    m_previewCaptures = std::make_shared<PreviewCaptureFolder>();
    const LifetimeWatch watch = m_lifetime.watch();
    // The weak reference is taken once, here. The service must already exist at the first call;
    // one made later would not be reached through it, and captures and service tools would answer
    // with nothing.
    const std::weak_ptr<EmbeddedMcpService> service = mcpService;
    EditorAgentToolInvoker::Functions functions;
    functions.capturePreview = [service](double ratio) -> Task<std::optional<QByteArray>> {
        const std::shared_ptr<EmbeddedMcpService> running = service.lock();
        if (!running)
            co_return std::nullopt;
        auto capturing = running->capturePreview(ratio);
        co_return co_await std::move(capturing);
    };
    // An empty result says that the service is gone, which keeps it apart from a tool that ran and
    // answered with an error value.
    functions.callTool = [service](QString name, Value args) -> Task<std::optional<Value>> {
        const std::shared_ptr<EmbeddedMcpService> running = service.lock();
        if (!running)
            co_return std::nullopt;
        auto calling = running->callTool(std::move(name), std::move(args));
        co_return co_await std::move(calling);
    };
    functions.projectRoot = [this, watch]() -> std::optional<QString> {
        return watch.alive() ? agentWorkingRoot() : std::nullopt;
    };
    // The capture folder is shared with the function, so it stays alive as long as the invoker may
    // still write pictures.
    functions.writePng = [captures = m_previewCaptures](QByteArray png) {
        return captures->writePng(png);
    };
    functions.readFile = [this, watch, service](QString path) -> std::optional<QString> {
        const std::optional<QString> root = watch.alive() ? agentWorkingRoot() : std::nullopt;
        if (!root)
            return std::nullopt;
        // Without a running service the file is read with no content provider, so reading keeps
        // working as long as there is a working root.
        const std::shared_ptr<EmbeddedMcpService> running = service.lock();
        return ProjectFiles(*root, running ? running->contentProvider() : nullptr).read(path);
    };
    functions.writeFile = [this, watch, service](QString path, QString text) -> Task<Result<void>> {
        const std::shared_ptr<EmbeddedMcpService> running = service.lock();
        const std::shared_ptr<QuorlContentProvider> provider =
            running ? running->contentProvider() : nullptr;
        // A provider with a workspace root takes the write and settles it: its error is returned
        // and the direct write below is not tried as a second chance.
        if (provider && provider->workspaceRoot()) {
            auto writing = provider->writeFileContent(path, text);
            const Result<bool> written = co_await std::move(writing);
            if (!written)
                co_return tl::unexpected(written.error());
            co_return Result<void>();
        }
        const std::optional<QString> root = watch.alive() ? agentWorkingRoot() : std::nullopt;
        if (!root)
            co_return fail(u"fs.write"_qs, u"no open project"_qs);
        // The direct route, used without such a provider, writes inside the agent's working root,
        // so it also serves a home session that has no project.
        co_return writeTextFileAtomicallyInside(*root, path, text);
    };
    functions.findingsFor = [this, watch](QString relative) -> Task<QStringList> {
        // Findings exist for an open project. A home session's folder is a working root for the
        // other tools, but gets an empty list here.
        if (!watch.alive() || !projectState().projectRoot())
            co_return QStringList();
        auto finding = editorDiagnostics().fixes().findingsFor(relative);
        co_return co_await std::move(finding);
    };
    functions.approve = [](QString tool, Value input) -> Task<QString> {
        const std::shared_ptr<AgentInterface> agent = firstAgent();
        // With no agent there is nobody to put the question to, so the tool is refused and not let
        // through.
        if (!agent)
            co_return u"deny"_qs;
        auto asking = agent->requestToolApproval(std::move(tool), std::move(input));
        co_return co_await std::move(asking);
    };
    EditorAgentToolInvoker::Options options;
    // A setting: QUORL_SHELL_TIME_LIMIT seconds.
    bool valid = false;
    // A value counts only if it is a whole number above zero: "90" sets 90 seconds, while "abc",
    // "0", "-5" or a missing variable leave the default limit in place.
    const int seconds = options.environment.value(u"QUORL_SHELL_TIME_LIMIT"_qs).toInt(&valid);
    if (valid && seconds > 0)
        options.shell.timeLimit = Duration::fromSeconds(seconds);
    m_toolInvoker = std::make_shared<EditorAgentToolInvoker>(std::move(functions), options);
    return m_toolInvoker;
}

bool QuorlEditorPlugin::accountSignedIn() const
{
    return m_account && m_account->state().status == AccountStatus::signedIn;
}

std::optional<QString> QuorlEditorPlugin::platformAccessToken()
{
    // The window's platform account is made with the sync service on first use.
    (void)platformSync();
    return m_platformAccount->accessToken();
}

ApiTokenProvider QuorlEditorPlugin::apiTokenProvider()
{
    // The argument is ignored, and the token is read anew for each request, so signing in or out
    // takes effect with the next one. Once the window is gone the answer is no token.
    return [this, watch = m_lifetime.watch()](std::optional<QString>) {
        return givenToken(watch.alive() ? platformAccessToken() : std::nullopt);
    };
}

// Gives an agent its three ties to the editor: the account's token, the tool calls and the list of
// tools. Each is a function asked when needed, so the agent sees the current state and not that of
// the moment of installing.
void QuorlEditorPlugin::installAgentTools(AgentInterface& agent)
{
    // The model proxy serves the signed-in account: without a token the back-end says to sign in
    // rather than asking the proxy anonymously.
    agent.setPlatformTokenProvider([this, watch = m_lifetime.watch()] {
        return givenToken(watch.alive() ? platformAccessToken() : std::nullopt);
    });
    // The invoker is held strongly, so the agent may call it even after the plugin is gone; its
    // own functions then notice that through their watch.
    agent.setToolInvoker([invoker = agentToolInvoker()](
                             QString name, Value args) -> Task<AgentToolInvocationResult> {
        auto invoking = invoker->invoke(std::move(name), std::move(args));
        co_return co_await std::move(invoking);
    });
    // The list is put together anew on each request, service tools first and the host's own after
    // them. With the service gone the host tools are still offered.
    agent.setToolDefinitionsProvider([service = std::weak_ptr(mcpService)] {
        ValueList definitions;
        if (const std::shared_ptr<EmbeddedMcpService> running = service.lock())
            definitions = running->toolDefinitions();
        for (Value& schema : editorHostToolSchemas())
            definitions.push_back(std::move(schema));
        return definitions;
    });
}

// ---- The agent log

void QuorlEditorPlugin::restartAgentLog()
{
    // The environment decides before anything else, so with logging off an existing writer is left
    // alone and no file is started.
    if (!AgentLogWriter::enabledIn(QProcessEnvironment::systemEnvironment()))
        return;
    const std::shared_ptr<AgentInterface> agent = firstAgent();
    if (!agent)
        return;
    // The old writer is closed before the new one starts, so that two writers do not record the
    // same stream at once.
    if (m_agentLog)
        m_agentLog->dispose();
    m_agentLog = std::make_unique<AgentLogWriter>();
    const std::optional<QString>& project = projectState().projectRoot();
    // The history goes along with the live stream, so that a log started in the middle of a
    // conversation can include what was said before it.
    m_agentLog->startAutoLog(agentLogPath(project), agent->logStream(), agent->logHistory());
    // Tool calls are recorded only if the service is running at this moment; after a later start
    // the log has to be restarted to pick them up.
    if (mcpService && mcpService->isStarted())
        m_agentLog->attachToolCallStream(mcpService->toolCallStream());
}

// ---- Consent asked in the window

bool QuorlEditorPlugin::askProjectConsent(const AgentProjectConsent& consent)
{
    // The card also goes into the agent's transcript; the window asks until a chat shows it.
    if (const std::shared_ptr<AgentInterface> agent = firstAgent())
        (void)agent->showProjectConsent(consent);
    const LifetimeWatch watch = m_lifetime.watch();
    const QString question = consentQuestion(consent, editorLanguage() == u"ru");
    // A function set in confirmAgentRequest replaces the question in the window, and must keep the
    // same form: path and question in, yes or no out.
    const auto confirm = confirmAgentRequest ? confirmAgentRequest : askInWindow;
    [](QuorlEditorPlugin* self, LifetimeWatch watch, QString id, QString path, QString question,
       std::function<Task<bool>(QString, QString)> confirm) -> Task<> {
        // The gate keeps the question once this returns; the answer comes after that.
        auto queued = delay(Duration{0});
        co_await std::move(queued);
        if (!watch.alive())
            co_return;
        auto asking = confirm(path, question);
        const bool accepted = co_await std::move(asking);
        // The person may take any time to answer, and the window may close meanwhile; the gate
        // below is reached through the plugin, so the check has to be repeated after this wait.
        if (!watch.alive())
            co_return;
        auto deciding = self->projectConsentGate().decide(id, accepted);
        co_await std::move(deciding);
    }(this, watch, consent.id, consent.path, question, confirm);
    // True says only that the question is on its way. The answer reaches the gate later through
    // decide, matched by the consent's id.
    return true;
}

// ---- Project control

Task<std::optional<Value>> QuorlEditorPlugin::handleProjectControl(QString op, Value args)
{
    // Each op has one branch that waits for its handler. The arguments are moved into the handler,
    // so they must not be read again after a branch has taken them.
    if (op == u"get") {
        auto summarizing = projectSummary(std::nullopt);
        co_return co_await std::move(summarizing);
    }
    if (op == u"open") {
        auto opening = openProjectForAgent(std::move(args));
        co_return co_await std::move(opening);
    }
    if (op == u"list_templates") {
        auto listing = listTemplatesForAgent(std::move(args));
        co_return co_await std::move(listing);
    }
    if (op == u"download_project") {
        auto downloading = downloadProjectForAgent(std::move(args));
        co_return co_await std::move(downloading);
    }
    if (op == u"list_macros") {
        auto listing = listMacros();
        co_return co_await std::move(listing);
    }
    // These two are passed on with their op to projectControl, whose optional answer is returned
    // unchanged.
    if (op == u"find_projects" || op == u"create_project") {
        auto forwarding = projectControl(std::move(op), std::move(args));
        co_return co_await std::move(forwarding);
    }
    // An unknown op gets an error value and not an empty result, so the agent can read which name
    // was wrong.
    co_return errorMap(u"unknown op: "_qs + op);
}

// openProjectAsked passes the readiness it has just waited for; the plain "get" passes nothing and
// has it measured now, without waiting.
Task<Value> QuorlEditorPlugin::projectSummary(std::optional<bool> previewReady)
{
    const bool ready = previewReady.value_or(mcpService && mcpService->isStarted() &&
                                             mcpService->hasPreviewCapture());
    auto summary = std::make_shared<ValueMap>();
    const std::optional<QString> root = projectState().projectRoot();
    // With no project the root is an explicit null and the project fields are missing, so readers
    // should test isProject before looking for them.
    if (!root) {
        summary->insert(u"root"_qs, Value());
        summary->insert(u"isProject"_qs, false);
        summary->insert(u"previewReady"_qs, ready);
        co_return Value(summary);
    }
    const ProjectService::ManifestRef manifest = projectService().manifest().value();
    summary->insert(u"root"_qs, *root);
    summary->insert(u"isProject"_qs, manifest != nullptr);
    // Cleaning drops a trailing slash, without which the last section would be empty:
    // "/work/site/" becomes "/work/site" and gives "site".
    summary->insert(u"projectName"_qs, QDir::cleanPath(*root).section(u'/', -1));
    if (!manifest) {
        summary->insert(u"note"_qs, u"no project.json — opened as plain folder"_qs);
    } else {
        // At the top level a missing entry is written as null, while a configuration's row leaves
        // the key out altogether.
        summary->insert(u"entry"_qs, manifest->entry ? Value(*manifest->entry) : Value());
        ValueList configurations;
        for (const BuildConfiguration& configuration : manifest->configurations) {
            auto row = std::make_shared<ValueMap>();
            row->insert(u"name"_qs, configuration.name);
            row->insert(u"target"_qs, configuration.target);
            if (configuration.entry)
                row->insert(u"entry"_qs, *configuration.entry);
            configurations.push_back(Value(row));
        }
        summary->insert(u"configurations"_qs, Value::list(std::move(configurations)));
        const std::optional<QString> selected =
            projectService().selectedConfigurationName().value();
        summary->insert(u"selectedConfiguration"_qs, selected ? Value(*selected) : Value());
        if (manifest->brandKit) {
            auto kit = std::make_shared<ValueMap>();
            kit->insert(u"uid"_qs, manifest->brandKit->uid);
            summary->insert(u"brandKit"_qs, Value(kit));
        }
    }
    summary->insert(u"previewReady"_qs, ready);
    co_return Value(summary);
}

// Waits until the preview can be captured, for a bounded time, so that a tool's answer can say
// whether a picture is to be had. False means no running service, time run out or a closed window.
Task<bool> QuorlEditorPlugin::waitForPreviewCapture()
{
    if (!mcpService || !mcpService->isStarted())
        co_return false;
    const LifetimeWatch watch = m_lifetime.watch();
    // 5 s in steps of 100 ms on the engine's clock.
    for (int step = 0; step <= 50; ++step) {
        // Checked at the head of each round, before the service member is read, because the plugin
        // may have gone during the pause.
        if (!watch.alive())
            co_return false;
        if (mcpService->hasPreviewCapture()) {
            // A further 300 ms after the capture appears, so a success can take up to about 5.3 s
            // in all.
            auto settling = delay(Duration::fromMilliseconds(300));
            co_await std::move(settling);
            co_return watch.alive();
        }
        if (step == 50)
            break;
        auto polling = delay(Duration::fromMilliseconds(100));
        co_await std::move(polling);
    }
    co_return false;
}

Task<Value> QuorlEditorPlugin::openProjectForAgent(Value args)
{
    // Arguments that are not a map end in the same answer as a missing, empty or non-text path.
    const Value given = args.isMap() ? field(*args.toMap(), u"path") : Value();
    if (!given.isString() || given.toString().isEmpty())
        co_return errorMap(u"path is required"_qs);
    const QString path = given.toString();
    // An agent's working folder changes with the open project, so a relative path has no fixed
    // meaning here and is refused before the disk is looked at.
    if (!QDir::isAbsolutePath(path))
        co_return errorMap(u"path must be absolute"_qs);
    if (!QFileInfo(path).isDir())
        co_return errorMap(u"not a directory: "_qs + path);
    const std::optional<QString> root = projectState().projectRoot();
    // The folder that is already open needs no consent, since the agent works there already. Links
    // are resolved on both sides, so another naming of the same folder is recognised too.
    if (root && resolvedFolder(*root) == resolvedFolder(path)) {
        auto opening = openProjectAsked(path);
        co_return co_await std::move(opening);
    }
    const LifetimeWatch watch = m_lifetime.watch();
    // The tool gets the gate's answer, while the opening itself is handed over as an action. That
    // action may run long after this coroutine has ended, so it copies the path and checks the
    // watch.
    co_return projectConsentGate().ask(
        ConsentAct::open, path, [this, watch, path]() -> Task<Result<void>> {
            if (!watch.alive())
                co_return fail(u"project.open"_qs, u"the window closed"_qs);
            // Trust is granted inside the action and just before the opening, so merely asking
            // about a folder does not grant it anything.
            workspaceTrust().grant(path);
            auto opening = openProjectAsked(path);
            const Value answer = co_await std::move(opening);
            // The opening reports failure as an "error" entry, while the gate expects a Result, so
            // the message is carried over into a failed one.
            if (const ValueMap* map = mapOf(answer))
                if (const std::optional<QString> error = textOf(field(*map, u"error")))
                    co_return fail(u"project.open"_qs, *error);
            co_return Result<void>();
        });
}

// The opening itself, with consent already settled by the caller. It moves the home conversation,
// opens the folder, lets the handoff finish on its own and answers with a summary once the preview
// is ready or the wait is over.
Task<Value> QuorlEditorPlugin::openProjectAsked(QString path)
{
    const LifetimeWatch watch = m_lifetime.watch();
    const std::optional<QString> root = projectState().projectRoot();
    // Fixed before anything is opened: afterwards the root would be the new folder, and every
    // opening would look like one of the same folder.
    const bool sameFolder = root && resolvedFolder(*root) == resolvedFolder(path);
    if (sameFolder) {
        // For a folder already open, reloading the preview stands in for the opening, and the
        // conversation stays where it is.
        projectService().requestPreviewReload();
    }
    // An agent's opening of another folder may carry its conversation there.
    Task<bool> armed = sameFolder ? armProjectHandoff(nullptr, path, ProjectOpenOrigin::person)
                                  : armProjectHandoff(firstAgent(), path, ProjectOpenOrigin::agent);
    std::optional<QString> movedSession;
    if (!sameFolder) {
        // The session is tied to the project before the folder is opened; its id is kept until the
        // handoff below has ended.
        auto moving = homeConversationMovesTo(path, true);
        movedSession = co_await std::move(moving);
        if (!watch.alive())
            co_return errorMap(u"the window closed"_qs);
        auto opening = openProjectControl(path, false);
        const OpenProjectAnswer answer = co_await std::move(opening);
        if (!watch.alive())
            co_return errorMap(u"the window closed"_qs);
        // Besides the message this answer carries a flag, so the caller can tell this case from
        // other errors without reading the text.
        if (answer.openElsewhere) {
            auto map = std::make_shared<ValueMap>();
            map->insert(u"error"_qs, u"the project is already open in another window"_qs);
            map->insert(u"openElsewhere"_qs, true);
            co_return Value(map);
        }
        if (answer.error)
            co_return errorMap(*answer.error);
    }
    showStudio();
    // The session lands once the agent has been told where it is now.
    [](QuorlEditorPlugin* self, LifetimeWatch alive, Task<bool> finishing,
       std::optional<QString> session)
        -> Task<> {
        // The handoff is waited for first, because landing releases the session's folder, which
        // the agent may use until it has been told of the new one.
        co_await std::move(finishing);
        if (!alive.alive())
            co_return;
        // For the same folder the session is empty and landing returns at once.
        auto landing = self->homeConversationLanded(std::move(session));
        co_await std::move(landing);
    }(this, watch,
        finishProjectHandoff(firstAgent(), std::move(armed), ProjectHandoffKind::opened,
                             std::nullopt,
                             sameFolder ? ProjectOpenOrigin::person : ProjectOpenOrigin::agent,
                             path, serviceTurns(), editorLanguage() == u"ru"),
        std::move(movedSession));
    // Runs alongside the coroutine above, so the tool's answer waits for the preview but not for
    // the handoff or the landing.
    auto waiting = waitForPreviewCapture();
    const bool ready = co_await std::move(waiting);
    if (!watch.alive())
        co_return errorMap(u"the window closed"_qs);
    auto summarizing = projectSummary(ready);
    const Value summary = co_await std::move(summarizing);
    // The summary is copied into a new map before the extra key is added, which leaves the value
    // it came from unchanged.
    auto answer = std::make_shared<ValueMap>(*summary.toMap());
    answer->insert(u"alreadyOpen"_qs, sameFolder);
    co_return Value(answer);
}

Task<Value> QuorlEditorPlugin::listTemplatesForAgent(Value args)
{
    // One op serves two uses: with an id it answers with that template, without one it lists them
    // all. Missing arguments, an id that is not text and one made of spaces all end up empty and
    // give the list.
    const QString id = args.isMap()
                           ? textOf(field(*args.toMap(), u"id")).value_or(QString()).trimmed()
                           : QString();
    const ProjectTemplateRepository templates = templateRepository();
    auto listing = templates.list();
    const std::vector<ProjectTemplate> all = co_await std::move(listing);
    if (id.isEmpty()) {
        ValueList rows;
        for (const ProjectTemplate& entry : all) {
            auto row = std::make_shared<ValueMap>();
            row->insert(u"id"_qs, entry.id);
            row->insert(u"name"_qs, entry.name);
            row->insert(u"description"_qs, entry.description);
            ValueList tags;
            for (const QString& tag : entry.tags)
                tags.emplace_back(tag);
            row->insert(u"tags"_qs, Value::list(std::move(tags)));
            rows.push_back(Value(row));
        }
        auto answer = std::make_shared<ValueMap>();
        answer->insert(u"templates"_qs, Value::list(std::move(rows)));
        co_return Value(answer);
    }
    // The known ids go into the reply next to the texts, so it can be made from them even when the
    // requested template yields nothing.
    QStringList ids;
    for (const ProjectTemplate& entry : all)
        ids.push_back(entry.id);
    NamedEntries<QString> texts;
    // An id of the wrong form is not looked up, and a failed load is not reported separately. In
    // both cases the texts stay empty and the reply is built from that.
    if (ProjectTemplateRepository::isTemplateId(id)) {
        auto loading = templates.loadFiles(id);
        const Result<ProjectTemplateFiles> loaded = co_await std::move(loading);
        if (loaded)
            texts = loaded->texts;
    }
    co_return agentTemplateReply(id, texts, ids);
}

Task<Value> QuorlEditorPlugin::downloadProjectForAgent(Value args)
{
    const QString id =
        args.isMap()
            ? textOf(field(*args.toMap(), u"remoteProjectId")).value_or(QString()).trimmed()
            : QString();
    if (id.isEmpty())
        co_return errorMap(u"remoteProjectId is required"_qs);
    const LifetimeWatch watch = m_lifetime.watch();
    auto loading = platformSync().loadProjectCatalog(projectHistory().paths());
    const std::vector<ProjectListItem> items = co_await std::move(loading);
    // Points into the list above, so it is valid only while that list lives, which is until this
    // coroutine ends.
    const ProjectListItem* found = nullptr;
    for (const ProjectListItem& item : items) {
        if (item.id == id) {
            found = &item;
            break;
        }
    }
    // A window that closed while the catalogue was loading gets this same answer; the check also
    // keeps the code below from using the plugin after its end.
    if (!watch.alive() || !found)
        co_return errorMap(u"no cloud project with id "_qs + id + u" — call quorl_find_projects again");
    const std::optional<QString> base = projectsDirectory()->ensure();
    if (!base)
        co_return errorMap(u"the projects folder is not writable"_qs);
    // The folder is settled before the question is asked, so the person sees the very path the
    // download will use. A missing slug is passed as empty text along with the name.
    const QString folder = freshProjectFolder(
        *base, cloudProjectIdentifier(found->slug.value_or(QString()), found->name));
    // The item is copied into the action, because the list it points into is gone by the time the
    // person answers.
    co_return projectConsentGate().ask(
        ConsentAct::download, folder,
        [this, watch, item = *found, folder]() -> Task<Result<void>> {
            if (!watch.alive())
                co_return fail(u"project.download"_qs, u"the window closed"_qs);
            auto downloading = downloadProjectFromProduct(item, cloudTransfers(), folder);
            const bool downloaded = co_await std::move(downloading);
            if (!downloaded)
                co_return fail(u"project.download"_qs, u"the download did not finish"_qs);
            co_return Result<void>();
        },
        found->name);
}

Task<Value> QuorlEditorPlugin::listMacros()
{
    const std::optional<QString> root = projectState().projectRoot();
    const BuildConfiguration* configuration =
        root ? projectService().selectedConfiguration() : nullptr;
    // Covers both no open project and no selected configuration. The answer is a null root and not
    // an error, so an agent can tell "nothing to list" from a failure.
    if (!configuration) {
        auto none = std::make_shared<ValueMap>();
        none->insert(u"root"_qs, Value());
        co_return Value(none);
    }
    const LifetimeWatch watch = m_lifetime.watch();
    auto resolving = projectService().resolveEntryPointPath(configuration);
    const std::optional<QString> entry = co_await std::move(resolving);
    if (!watch.alive())
        co_return errorMap(u"the window closed"_qs);
    if (!entry)
        co_return errorMap(u"entry point not found for the selected configuration"_qs);
    const ProjectFiles files(*root, mcpService ? mcpService->contentProvider() : nullptr);
    // The entry must lie inside the project to be read. One outside it and one that cannot be read
    // give the same error.
    const std::optional<QString> inside = files.inside(*entry);
    const std::optional<QString> text = inside ? files.read(*inside) : std::nullopt;
    if (!text)
        co_return errorMap(u"could not read the entry file"_qs);

    // The entry file is parsed twice. This first pass has no loader, so it finds only the macros
    // written in the file itself; the second pass brings in the imports, and comparing names tells
    // "own" from "imported".
    QStringList own;
    if (const std::shared_ptr<QuorlRootElement> document = QuorlElementParser::fromString(*text)) {
        for (const QuorlElementRef& element : document->childElements()) {
            if (element && element->kind() == QuorlElementKind::Macros &&
                element->name().startsWith(u'@'))
                own.push_back(element->name().mid(1));
        }
    }
    // Imports are looked up next to the entry file: "/p/ui/main.quorl" gives "/p/ui".
    const QString folder = entry->contains(u'/') ? entry->section(u'/', 0, -2) : *entry;
    const QString projectRoot = files.root();
    // Imports are read inside the project only, within the source budget.
    auto loader = [folder, projectRoot](QString name) -> Task<Result<std::optional<QString>>> {
        const ProjectFiles project(projectRoot, nullptr);
        // The order decides which file wins. For "card" imported from "/p/ui" it is "/p/ui/card",
        // "/p/ui/card.quorl", then "card" and "card.quorl" taken from the project, so a neighbour
        // comes before a file of the same name elsewhere.
        const QStringList candidates = {folder + u'/' + name, folder + u'/' + name + u".quorl",
                                        name, name + u".quorl"};
        for (const QString& candidate : candidates) {
            // A candidate must pass three tests: it lies inside the project, is a file, and can be
            // read. Failing one moves on to the next candidate, so a folder called "card" does not
            // hide "card.quorl".
            if (const std::optional<QString> path = project.inside(candidate))
                if (QFileInfo(*path).isFile())
                    if (std::optional<QString> found = project.read(*path))
                        co_return found;
        }
        // An import that is not found is a successful but empty result and not an error, which
        // leaves the decision to the parser.
        co_return std::optional<QString>();
    };
    auto parsing = QuorlElementParser::asyncFromString(*text, *entry, loader);
    const Result<std::shared_ptr<QuorlRootElement>> parsed = co_await std::move(parsing);
    std::vector<std::pair<QString, Value>> macros;
    QStringList listed;
    // When the second parse fails the list stays empty and the answer still names the root and
    // entry.
    if (parsed && *parsed) {
        for (const QuorlElementRef& element : (*parsed)->childElements()) {
            if (!element || element->kind() != QuorlElementKind::Macros ||
                !element->name().startsWith(u'@'))
                continue;
            const QString name = element->name().mid(1);
            // The first element with a name wins; later ones of that name are left out, so each
            // macro has one row.
            if (listed.contains(name))
                continue;
            listed.push_back(name);
            ValueList params;
            // Builds a call ready to be filled in: a macro "card" with the parameters "title" and
            // "size" gives "$card title: size:".
            QString usage = u'$' + name;
            for (const QString& param : macroParameterNames(*element)) {
                params.emplace_back(param);
                usage += u' ' + param + u':';
            }
            auto row = std::make_shared<ValueMap>();
            row->insert(u"name"_qs, name);
            row->insert(u"params"_qs, Value::list(std::move(params)));
            row->insert(u"source"_qs, own.contains(name) ? u"own"_qs : u"imported"_qs);
            row->insert(u"usage"_qs, usage);
            macros.emplace_back(name, Value(row));
        }
    }
    // Sorted by name alone. Names are unique by now, so the order does not depend on the order of
    // imports; the comparison is by character code, which puts "Zoom" before "card".
    std::sort(macros.begin(), macros.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    ValueList rows;
    for (auto& [name, row] : macros)
        rows.push_back(std::move(row));
    auto answer = std::make_shared<ValueMap>();
    answer->insert(u"root"_qs, *root);
    QString shownEntry = *entry;
    // Shows the entry relative to the project: with root "/p" the text "/p/" is found in
    // "/p/ui/main.quorl", and its 3 characters, the root's size plus the slash, are removed to
    // leave "ui/main.quorl". An entry without that prefix is shown as it is.
    if (const qsizetype at = shownEntry.indexOf(*root + u'/'); at >= 0)
        shownEntry.remove(at, root->size() + 1);
    answer->insert(u"entry"_qs, shownEntry);
    answer->insert(u"macros"_qs, Value::list(std::move(rows)));
    co_return Value(answer);
}

} // namespace quorl
