/*
 * Makes, connects and takes down the services of one editor window. Most accessors build their
 * service on the first call and pull in what it depends on: projectService() brings in the project
 * state, which brings in the project history. Many callbacks handed to those services check a
 * LifetimeWatch before they touch the plug-in, because they can run after it has gone. The
 * destructor releases some services in an order set by hand, and shutdownActions() supplies the
 * asynchronous steps that a destructor cannot await.
 */
#include "editor/quorl_editor_plugin.h"

#include "editor/home_phase_watch.h"
#include "editor/window_workspace.h"

#include "analyzer/quorl_highlight.h"
#include "editor_core/quorl_code_highlighter.h"

#include "editor/disk_listed_content_provider.h"
#include "editor/editor_data_loader.h"
#include "editor/editor_diagnostics.h"
#include "editor/embedded_mcp_service.h"
#include "editor/generation_launcher.h"
#include "editor/home_chat.h"
#include "editor/window_project_holders.h"

#include "agent_chat/agent_log_writer.h"
#include "agent_chat/attachment_controller.h"
#include "agent_chat/chat_image_store.h"
#include "agent_chat/chat_media_controller.h"
#include "editing/debug_control_server.h"
#include "editor_core/chrome_asset_loader.h"
#include "editor_core/editor_project_state.h"
#include "editor_core/local_editor_file_system.h"
#include "editor_core/project_consent_gate.h"
#include "editor_core/project_gate.h"
#include "editor_core/project_history.h"
#include "editor_core/project_index.h"
#include "editor_core/project_service.h"
#include "editor_core/projects_directory.h"
#include "editor_core/user_folders.h"
#include "editor_core/workspace_trust_store.h"
#include "git_session/agent_git_tools.h"
#include "git_session/git_service.h"
#include "engine/engine_context.h"
#include "engine_host/method_channel.h"
#include "plugin_manager/agent_interface.h"
#include "plugin_manager/plugin_manager.h"
#include "plugin_manager/preview_guest.h"
#include "project/build_configuration.h"
#include "project/project_manifest.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "timeline/scene_timeline_session.h"
#include "timeline/studio_media_guard.h"
#include "watch/inotify_folder_watch.h"

#include <QDir>

namespace quorl {

namespace {

// A type of its own gives the plug-in its own slot in the engine, and the shared pointer keeps it
// alive there.
struct EditorPluginSlot {
    std::shared_ptr<QuorlEditorPlugin> plugin;
};

// Gives the shutdown steps below that are not coroutines themselves a finished task to return.
Task<Result<void>> completed()
{
    co_return Result<void>();
}

// Fits a task without a result to the type of a shutdown step. It reports success once the work
// ends, and takes the task by value so that the coroutine owns it while waiting.
Task<Result<void>> asShutdownStep(Task<> work)
{
    co_await std::move(work);
    co_return Result<void>();
}

// The owner is started by the window plug-in on the platform thread, as a headless engine.
Task<Result<void>> startOwnerHost()
{
    const MethodChannel channel(kEditorWindowChannel.toString());
    auto asking = channel.invokeMethod(QStringLiteral("startOwnerHost"));
    const MethodResponse response = co_await std::move(asking);
    // A reply of "not implemented" gets a fixed text here, while an error reply passes on its own
    // message. Both fail with the same code, so only the message tells them apart.
    if (response.isNotImplemented())
        co_return fail(QStringLiteral("owner.refusedToStart"),
                       QStringLiteral("this window cannot start the machine's owner"));
    if (response.isError())
        co_return fail(QStringLiteral("owner.refusedToStart"), response.error().message);
    co_return Result<void>();
}

} // namespace

QuorlEditorPlugin& QuorlEditorPlugin::instance()
{
    return *shared();
}

std::shared_ptr<QuorlEditorPlugin> QuorlEditorPlugin::shared()
{
    EditorPluginSlot& slot = EngineContext::require().slot<EditorPluginSlot>();
    // The slot is still empty while the constructor runs, so code reached from the constructor
    // must not call shared() or instance(): it would start making a second plug-in.
    if (!slot.plugin)
        slot.plugin = std::make_shared<QuorlEditorPlugin>();
    return slot.plugin;
}

void QuorlEditorPlugin::registerWith()
{
    PluginManager::instance().registerPlugin(shared());
}

QuorlEditorPlugin::QuorlEditorPlugin()
    : fileSystem(std::make_shared<LocalEditorFileSystem>())
    , startOwner(startOwnerHost)
    , m_window(EngineContext::require().id())
{
    setLinkDefaults();
    // The editor's loader serves the renderer unless a host set one first.
    QuorlHostHooks& hooks = QuorlRegister::hooks();
    // The Markdown views of the window colour their "quorl" code blocks.
    if (!hooks.codeHighlighter)
        hooks.codeHighlighter = makeQuorlCodeHighlighter(highlightQuorl);
    if (!hooks.dataLoader) {
        // The loader is held by the renderer's hooks and can be called after the plug-in has gone,
        // hence the watch. It asks for the root through a callback, so it follows the open project
        // without being made again.
        hooks.dataLoader = std::make_shared<EditorDataLoader>(
            [this, watch = m_lifetime.watch()]() -> std::optional<QString> {
                if (!watch.alive())
                    return std::nullopt;
                return projectState().projectRoot();
            },
            fileSystem);
    }
}

// Members go in reverse order of declaration, which does not suit all of them, so some are
// released by hand first. Optional services are tested through their members, because an accessor
// would make a missing one during destruction. m_lifetime is declared last and so ends before the
// other members do, but its watches still read alive while this body runs.
QuorlEditorPlugin::~QuorlEditorPlugin()
{
    // Stops the chat's player while the project state it listens to is still there.
    m_mediaGuard.reset();
    // Its subscriptions are to the project service, which goes before it otherwise.
    m_workspace.reset();
    // The listeners are cancelled while the objects they follow still exist, so none of them runs
    // on a plug-in that is partly gone.
    m_menuHistory.cancel();
    m_menuIndex.cancel();
    m_indexFollow.cancel();
    m_indexFolderFollow.cancel();
    m_projectsFolderAccess.cancel();
    m_projectPathFollow.cancel();
    m_projectHolding.cancel();
    if (m_projectState)
        WindowProjectHolders::release(m_window);
    m_ownerState.cancel();
    if (m_resident)
        m_resident->dispose();
}

// Recomputes the models problem from the link's present state; having no link is passed on as an
// empty optional and not as a state.
void QuorlEditorPlugin::onOwnerState()
{
    modelsProblem.setValue(
        modelsProblemOf(m_ownerLink ? std::optional(m_ownerLink->state().value()) : std::nullopt));
}

ProjectHistory& QuorlEditorPlugin::projectHistory()
{
    if (!m_projectHistory)
        m_projectHistory = std::make_unique<ProjectHistory>();
    return *m_projectHistory;
}

// The staging folder is asked for through a callback, so a controller made before a project was
// open still stages into the right folder later.
const std::shared_ptr<AttachmentController>& QuorlEditorPlugin::homeAttachmentController()
{
    if (!m_homeAttachments)
        m_homeAttachments = std::make_shared<AttachmentController>(
            [this] { return agentStagingRoot(); },
            [] { return pickFilesFromWindow(); });
    return m_homeAttachments;
}

const std::shared_ptr<ChatMediaController>& QuorlEditorPlugin::chatMedia()
{
    if (!m_chatMedia)
        m_chatMedia = std::make_shared<ChatMediaController>();
    return m_chatMedia;
}

const std::shared_ptr<ChatImageStore>& QuorlEditorPlugin::chatImages()
{
    if (!m_chatImages)
        m_chatImages = std::make_shared<ChatImageStore>();
    return m_chatImages;
}

WorkspaceTrustStore& QuorlEditorPlugin::workspaceTrust()
{
    if (!m_workspaceTrust)
        m_workspaceTrust = std::make_unique<WorkspaceTrustStore>();
    return *m_workspaceTrust;
}

SceneTimelineSession& QuorlEditorPlugin::sceneTimeline()
{
    if (!m_sceneTimeline) {
        // The session is stored before the guard is made, since the guard takes its clock. Making
        // the guard also brings in the chat's media controller and the project state, so neither
        // of those may call sceneTimeline() while being made.
        m_sceneTimeline = std::make_unique<SceneTimelineSession>();
        // A scene that starts playing pauses the chat's player; another project stops it.
        m_mediaGuard = std::make_unique<StudioMediaGuard>(
            m_sceneTimeline->clock(), *chatMedia(), projectState().projectPath());
    }
    return *m_sceneTimeline;
}

EditorProjectState& QuorlEditorPlugin::projectState()
{
    if (!m_projectState) {
        // The file system and the history are declared ahead of m_projectState, so they are
        // destroyed after it. Keep that order when moving members.
        m_projectState = std::make_unique<EditorProjectState>(*fileSystem, projectHistory());
        // One window per project among this process's windows.
        const EngineId window = m_window;
        // The gate decides whether this window may take a folder, and a plug-in that has gone
        // admits none. The second callback captures only the window's id, so a claim can be given
        // back without the plug-in.
        m_projectState->setProjectAdmission(
            [this, watch = m_lifetime.watch()](QString path) -> Task<bool> {
                if (!watch.alive())
                    co_return false;
                auto admitting = projectGate().admit(path);
                co_return co_await std::move(admitting);
            },
            [window](const QString& path) { WindowProjectHolders::releaseClaim(window, path); });
        // Keeps the window's hold in step with the open project; closing the project passes an
        // empty path.
        m_projectHolding =
            m_projectState->projectPath().addListener([this, window, watch = m_lifetime.watch()] {
                if (watch.alive())
                    WindowProjectHolders::hold(
                        window, m_projectState->projectPath().value().value_or(QString()));
            });
    }
    return *m_projectState;
}

ProjectGate& QuorlEditorPlugin::projectGate()
{
    // Making the gate does not touch the project state, whose admission callback calls
    // projectGate(). Bringing another window forward is a static call and needs no watch, while
    // the notice is shown by this plug-in and does.
    if (!m_projectGate)
        m_projectGate = std::make_unique<ProjectGate>(ProjectGate::Options{
            .claims = std::make_shared<WindowProjectClaims>(m_window),
            .letHolderForward =
                [](const ProjectHolder& holder) { letProjectHolderForward(holder); },
            .sayOpenElsewhere =
                [this, watch = m_lifetime.watch()](const QString& path) {
                    if (watch.alive())
                        sayProjectOpenElsewhere(path);
                }});
    return *m_projectGate;
}

ProjectService& QuorlEditorPlugin::projectService()
{
    // The watcher is the first private member, so it is destroyed after the project service and
    // the diagnostics that were given it.
    if (!m_projectService)
        m_projectService =
            std::make_unique<ProjectService>(projectState(), *fileSystem, folderWatcher());
    return *m_projectService;
}

FolderWatcher& QuorlEditorPlugin::folderWatcher()
{
    if (!m_watcher)
        m_watcher = std::make_unique<InotifyFolderWatcher>();
    return *m_watcher;
}

EditorDiagnostics& QuorlEditorPlugin::editorDiagnostics()
{
    if (!m_editorDiagnostics) {
        // The inputs are callbacks and not values, so a sweep sees the registry, the catalogues
        // and the root as they are when it runs. The tool service is looked up in the same way,
        // and a window without one gives a null provider.
        m_editorDiagnostics = std::make_unique<EditorDiagnostics>(EditorDiagnostics::Options{
            .watcher = &folderWatcher(),
            // What the code editor checks its text against, so that a sweep finds in an open file
            // what the editor underlines there.
            .inputs = {.registry = [this] { return workspace().effectiveRegistry(); },
                       // The sources come from the disk while the editor lists none yet.
                       .contentProvider = [this]() -> std::shared_ptr<QuorlContentProvider> {
                           return std::make_shared<DiskListedContentProvider>(
                               [this] {
                                   return mcpService ? mcpService->contentProvider()
                                                     : std::shared_ptr<QuorlContentProvider>();
                               },
                               [this] { return projectState().projectRoot().value_or(QString()); });
                       },
                       .projectRoot =
                           [this] { return projectState().projectRoot().value_or(QString()); },
                       .themeCatalog = [this] { return workspace().themeCatalogSnapshot(); },
                       .assetCatalog = [this] { return workspace().assetCatalogSnapshot(); },
                       .fontCatalog = [this] { return workspace().fontCatalogSnapshot(); }}});
        // Subscribed only after m_editorDiagnostics is set, because the listener uses that member
        // directly.
        m_factsSweep = workspace().projectFacts.addListener(
            [this] { m_editorDiagnostics->sweeper().scheduleSweep(); });
    }
    return *m_editorDiagnostics;
}

void QuorlEditorPlugin::followProjectDiagnostics()
{
    const QString root = projectState().projectRoot().value_or(QString());
    // The remembered root is optional so that the first call gets through even without a project:
    // an unset value differs from an empty path. A second call with no project then finds the two
    // equal and stops.
    if (m_diagnosticsRoot == root)
        return;
    m_diagnosticsRoot = root;
    editorDiagnostics().followProject(root);
}

ResidentWatch& QuorlEditorPlugin::resident()
{
    // The language is read once, when the watch is made; a later change of language does not reach
    // it.
    if (!m_resident) {
        // No local model runtime runs in this window: nothing is resident.
        m_resident = std::make_unique<ResidentWatch>(
            []() -> Task<Result<std::vector<ResidentEngine>>> {
                co_return std::vector<ResidentEngine>();
            },
            editorLanguage() == u"ru");
    }
    return *m_resident;
}

// Builds a new object over the storage registered at the time, so a storage registered after
// start-up is picked up by the next call.
std::optional<EditorAppPrefs> QuorlEditorPlugin::preferences() const
{
    const std::shared_ptr<QuorlStorageInterface>& storage = QuorlRegister::hooks().storage;
    if (!storage)
        return std::nullopt;
    return EditorAppPrefs(storage);
}

Task<> QuorlEditorPlugin::leaveMachineOwner()
{
    // The link is taken out of the member before the await. A second call then finds nothing to
    // close, ownerLink() already answers null, and the local keeps the link alive until it has
    // closed. The state subscription is cancelled first, so the closing link no longer reaches
    // onOwnerState().
    std::unique_ptr<MachineOwnerLink> link = std::move(m_ownerLink);
    m_ownerState.cancel();
    if (!link)
        co_return;
    auto closing = link->close();
    co_await std::move(closing);
}

Task<QString> QuorlEditorPlugin::describeOwner()
{
    if (!m_ownerLink)
        co_return QStringLiteral("this window has no machine owner");
    auto describing = m_ownerLink->describe();
    QString text = co_await std::move(describing);
    co_return text;
}

Task<> QuorlEditorPlugin::refreshLocaleSources()
{
    const std::optional<QString> root = projectState().projectRoot();
    std::optional<QString> locale;
    // The member is tested, not the accessor, so a refresh does not make the project service. The
    // selected configuration's locale wins over the manifest's: "ru" there and "en" in the
    // manifest gives "ru", and a configuration without locales gives "en".
    if (m_projectService) {
        const BuildConfiguration* configuration = m_projectService->selectedConfiguration();
        if (configuration && configuration->locales)
            locale = configuration->locales->defaultLocale;
        else if (const auto& manifest = m_projectService->manifest().value();
                 manifest && manifest->locales)
            locale = manifest->locales->defaultLocale;
    }
    // Taken before the await, while the plug-in is still there. After it, the members may be
    // touched only once the watch has answered that it is alive.
    const LifetimeWatch watch = m_lifetime.watch();
    auto scanning = scanDataFolder(fileSystem, root, QStringLiteral("data/strings"));
    NamedEntries<QString> sources = co_await std::move(scanning);
    if (!watch.alive())
        co_return;
    defaultLocale = locale;
    localeSources = std::move(sources);
    // A workspace that does not exist yet needs no call, as it reads localeSources through its
    // hook once it is made.
    if (m_workspace)
        m_workspace->applyLocaleSources();
}

WindowWorkspace& QuorlEditorPlugin::workspace()
{
    if (!m_workspace) {
        const LifetimeWatch watch = m_lifetime.watch();
        // The hooks answer with empty values once the plug-in has gone. The data loader and the
        // storage are read from the renderer's hooks at each call, so a replacement is seen.
        // Asking for the selected configuration does not make the project service; without one the
        // name is empty.
        m_workspace = std::make_unique<WindowWorkspace>(WindowWorkspace::Hooks{
            .projectRoot = [this, watch]() -> std::optional<QString> {
                return watch.alive() ? projectState().projectRoot() : std::nullopt;
            },
            .selectedConfiguration =
                [this, watch] {
                    const BuildConfiguration* selected =
                        watch.alive() && m_projectService
                            ? m_projectService->selectedConfiguration()
                            : nullptr;
                    return selected ? selected->name : QString();
                },
            .builtinRegistry = [this,
                                watch] { return watch.alive() ? m_builtinRegistry : nullptr; },
            .dataLoader = [] { return QuorlRegister::hooks().dataLoader; },
            .storage = [] { return QuorlRegister::hooks().storage; },
            .localeSources =
                [this, watch] { return watch.alive() ? localeSources : NamedEntries<QString>(); },
            .refreshLocaleSources =
                [this, watch] {
                    // Not awaited: the result comes back later through applyLocaleSources().
                    if (watch.alive())
                        (void)refreshLocaleSources();
                },
            .ambientRevision = &ambientRevision,
        });
    }
    return *m_workspace;
}

// Gathers the steps as closures that run later, possibly after the plug-in has gone. Those that
// need it check the watch and then count as done, so a missing window does not show up as a failed
// shutdown.
EditorShutdownActions QuorlEditorPlugin::shutdownActions()
{
    const LifetimeWatch watch = m_lifetime.watch();
    EditorShutdownActions actions;
    // Only an existing watch is disposed. The destructor disposes it too, so dispose() has to bear
    // a second call.
    actions.engines = [this, watch]() -> Task<Result<void>> {
        printShutdownLine(QStringLiteral("[shutdown] проводка локальных моделей: НЕТ"));
        if (watch.alive() && m_resident)
            m_resident->dispose();
        return completed();
    };
    // Looks the agent up when the step runs, so it finds the one registered then and needs nothing
    // from the plug-in.
    actions.agent = []() -> Task<Result<void>> {
        const std::shared_ptr<AgentInterface> agent =
            PluginManager::instance().getFirst<AgentInterface>();
        if (!agent)
            return completed();
        return agent->dispose();
    };
    // The step exists only if the service is set when the actions are gathered. It holds the
    // service by shared pointer, so it stops that one even if the member changes later.
    if (mcpService) {
        actions.mcp = [service = mcpService]() -> Task<Result<void>> {
            auto stopping = service->stop();
            co_await std::move(stopping);
            co_return Result<void>();
        };
    }
    actions.git = [this, watch]() -> Task<Result<void>> {
        if (!watch.alive())
            return completed();
        return disposeGit();
    };
    // Leaving the owner yields no result of its own, so the adapter turns it into a step. Without
    // a link it ends at once.
    actions.owner = [this, watch]() -> Task<Result<void>> {
        if (!watch.alive())
            return completed();
        return asShutdownStep(leaveMachineOwner());
    };
    return actions;
}

} // namespace quorl
