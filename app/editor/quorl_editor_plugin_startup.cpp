// The editor plug-in's start-up: the ordered steps of initialize(), what follows the project
// path, the application menu, the update channel, the platform's link handlers and the editor's
// debug hooks.

#include "editor/quorl_editor_plugin.h"
#include "editor/window_workspace.h"

#include "editor_core/project_gate.h"
#include "editor_core/project_index.h"
#include "editor_core/projects_directory.h"

#include "editor/app_updates.h"
#include "editor/editor_diagnostics.h"
#include "editor/editor_link_claims.h"
#include "editor/embedded_mcp_service.h"

#include "shell/runtime_ambient.h"

#include "ai_ui/dialogs/update_install_dialog.h"
#include "base/json.h"
#include "base/value_map.h"
#include "common/app_logger.h"
#include "editing/debug_control_server.h"
#include "editor_core/app_update_service.h"
#include "editor_core/editor_project_state.h"
#include "editor_core/project_builds_session.h"
#include "editor_core/project_history.h"
#include "editor_core/project_index.h"
#include "editor_core/user_folders.h"
#include "element_parser/expressions/listenable.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "engine_host/hosted_engine.h"
#include "engine_host/method_channel.h"
#include "git_session/agent_git_tools.h"
#include "plugin_manager/agent_interface.h"
#include "plugin_manager/plugin_manager.h"
#include "plugin_manager/preview_guest.h"
#include "plugin_manager/startup_trace.h"
#include "render/data/strings_controller.h"
#include "render/components/toast.h"
#include "render/element_register.h"
#include "render/host_hooks.h"

#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/navigator.h"

#include <QElapsedTimer>
#include <QLocale>

#include <cmath>

namespace quorl {

namespace {

LogFacade startupLog()
{
    return LogFacade(QStringLiteral("QuorlEditorPlugin"));
}

// Takes a view so that callers can pass literals; the trace gets a string of its own.
void mark(QStringView label)
{
    StartupTrace::mark(label.toString());
}

// Awaits an optional subsystem step; a missing one is logged and counts as done.
Task<Result<void>> runStep(const std::function<Task<Result<void>>()>& step, QStringView name)
{
    // An absent step succeeds, so the caller needs no test of its own. `step` is a reference kept
    // across the wait, so the function passed in must outlive the returned task; initialize()
    // passes a member.
    if (!step) {
        startupLog().debug(QString(name + u": not part of this build"));
        co_return Result<void>();
    }
    auto running = step();
    Result<void> ran = co_await std::move(running);
    co_return ran;
}

} // namespace

// ---- initialize

Task<Result<void>> QuorlEditorPlugin::initialize()
{
    // The steps run one after another, and a failed one returns its error and leaves the later
    // ones undone. A preview guest skips the menu, registries, MCP and debug steps but still gets
    // the history, the agent and the project listener. A window that closes midway ends the
    // start-up with success, as there is nothing left to report to.
    const bool guest = isPreviewGuest();
    const LifetimeWatch watch = m_lifetime.watch();

    // 1. Guest engines left over by this host.
    auto ending = runStep(subsystems.shutdownGuestEngines, u"guest engines");
    if (Result<void> ended = co_await std::move(ending); !ended)
        co_return ended;
    mark(u"  editor: engines shutdown");

    // 2. The project history.
    (void)projectHistory().load();

    // 3. The application menu follows the history and the editor's language.
    if (!guest) {
        // The listener's handle is kept in a member, like the others below, and the callback
        // checks the lifetime before it touches the plug-in.
        m_menuHistory = projectHistory().addListener([this, watch] {
            if (watch.alive())
                appMenu().publish();
        });
        // Listeners hear only about later changes, so the menu is published once by hand for the
        // history that was just loaded.
        appMenu().publish();
        appMenu().followLocale();
        // The recents are named by the project index, which rescans whenever the history moves.
        m_menuIndex = projectIndex().addListener([this, watch] {
            if (watch.alive())
                appMenu().publish();
        });
        // A history change thus reaches the menu twice: at once through the listener above, and
        // again through m_menuIndex when the index reports what its refresh found, by which time
        // the names are up to date.
        m_indexFollow = projectHistory().addListener([this, watch] {
            if (watch.alive())
                (void)projectIndex().refresh();
        });
        // The base folder is one of the index's sources, so a change of the projects directory
        // calls for the same refresh as a change of the history.
        m_indexFolderFollow = projectsDirectory()->addListener([this, watch] {
            if (watch.alive())
                (void)projectIndex().refresh();
        });
        (void)projectIndex().refresh();
        // The account's cloud projects join the index once they are listed, and again when the
        // account changes.
        m_cloudAccountFollow = platformSync().account().addListener([this, watch] {
            if (watch.alive())
                (void)refreshCloudProjects();
        });
        (void)refreshCloudProjects();
    }

    // 4. The element vocabulary (marked only where this build has it).
    if (!guest && subsystems.loadBuilderRegistry) {
        // A missing loader is passed over, but one that is present and fails ends the start-up
        // here; the same holds for the two loaders that follow.
        auto loading = subsystems.loadBuilderRegistry();
        if (Result<void> loaded = co_await std::move(loading); !loaded)
            co_return loaded;
        mark(u"  editor: builder registry");
    }
    if (!guest && subsystems.loadDescriptorDocs) {
        auto loading = subsystems.loadDescriptorDocs();
        if (Result<void> loaded = co_await std::move(loading); !loaded)
            co_return loaded;
        mark(u"  editor: descriptor docs ru");
    }
    if (!guest && subsystems.loadProjectRegistry) {
        auto loading = subsystems.loadProjectRegistry(projectState().projectRoot());
        if (Result<void> loaded = co_await std::move(loading); !loaded)
            co_return loaded;
        mark(u"  editor: project registry");
    }
    // The waits above may have outlasted the window, and what follows creates members, so the
    // lifetime is checked before going on.
    if (!watch.alive())
        co_return Result<void>();

    // 7. The owner link (none in a preview guest or a test run).
    const std::optional<QString> home = qEnvironmentVariableIsSet("QUORL_TEST_RUN") || guest
                                            ? std::nullopt
                                            : std::optional<QString>(userHomeFolder());
    if (home && !home->isEmpty()) {
        OwnerClient::Options options;
        options.startOwner = startOwner;
        m_ownerLink = std::make_unique<MachineOwnerLink>(std::move(options));
        // bind() ties the callback to the plug-in's lifetime, which does the work of the explicit
        // watch used by the other listeners.
        m_ownerState =
            m_ownerLink->state().addListener(m_lifetime.watch().bind([this] { onOwnerState(); }));
    }
    // Called once by hand so that the starting state is taken in even when there is no link. The
    // listener is already in place when connect() runs, so a change during connecting is heard.
    onOwnerState();
    if (m_ownerLink)
        (void)m_ownerLink->connect();

    // 10. Application updates: a window of a distribution's package has none.
    if (!guest)
        mark(u"  editor: app updates");

    // 12. The embedded MCP service.
    if (!guest && mcpService) {
        // Both control handlers are set before the service is started, so the first request it
        // receives already finds them. After the window has closed they answer nullopt and leave
        // the plug-in alone.
        mcpService->setProjectControlHandler(
            [this, watch](QString op, Value arguments) -> Task<std::optional<Value>> {
                if (!watch.alive())
                    co_return std::nullopt;
                auto answering = handleProjectControl(std::move(op), std::move(arguments));
                co_return co_await std::move(answering);
            });
        mcpService->setGitControlHandler(
            [this, watch](QString op, Value arguments) -> Task<std::optional<Value>> {
                if (!watch.alive())
                    co_return std::nullopt;
                auto answering = agentGit().call(std::move(op), std::move(arguments));
                co_return co_await std::move(answering);
            });
    }
    if (!guest && subsystems.startMcpService) {
        auto starting = subsystems.startMcpService(projectState().projectRoot());
        if (Result<void> started = co_await std::move(starting); !started)
            co_return started;
        // Comes after the start because the diagnostics are installed on a service that is up; a
        // failed start has already returned above.
        if (mcpService)
            editorDiagnostics().install(*mcpService);
        mark(u"  editor: embedded MCP");
    }

    // 13. The agent (in every engine).
    auto agentStarting = initializeAgent();
    // The agent's own start may take a while, hence another lifetime check right after it, before
    // members are used again.
    if (Result<void> started = co_await std::move(agentStarting); !started)
        co_return started;
    if (!watch.alive())
        co_return Result<void>();

    // 15. Debug control, only when enabled.
    if (!guest && DebugControlServer::enabled()) {
        auto starting = startDebugControl();
        if (Result<void> started = co_await std::move(starting); !started)
            co_return started;
    }

    // 16. Follow the project; open the launch project; the shutdown.
    m_projectPathFollow = projectState().projectPath().addListener([this, watch] {
        if (watch.alive())
            onProjectPathChanged();
    });
    // The title names the project once one opened, not the folder that was asked for.
    (void)windowTitle.update(projectState().projectPath().value());
    (void)projectService();
    if (!guest) {
        followProjectDiagnostics();
        (void)gitService();
    }
    (void)openLaunchProject();
    // Last on purpose: the exit handling is registered only when each step before it has
    // succeeded, and never for a preview guest.
    if (!guest)
        registerEditorExitHandling(shutdownActions());
    co_return Result<void>();
}

// Prepares the agent in a fixed order: the backend is chosen, the MCP address provider and the
// tools are put in place, and only then is the agent initialized, so that it starts with them
// available.
Task<Result<void>> QuorlEditorPlugin::initializeAgent()
{
    const std::shared_ptr<AgentInterface> agent =
        PluginManager::instance().getFirst<AgentInterface>();
    // This step runs even when no agent is registered, and the function then receives a null
    // pointer. Only after it does a missing agent end the method, and that counts as success.
    if (subsystems.chooseStartingBackend) {
        auto choosing = subsystems.chooseStartingBackend(agent);
        if (Result<void> chosen = co_await std::move(choosing); !chosen)
            co_return chosen;
    }
    mark(u"  editor: choose backend");
    if (!agent)
        co_return Result<void>();
    if (mcpService) {
        // Where the agents this editor starts reach its tools.
        agent->setMcpConfigProvider(
            [service = std::weak_ptr(mcpService)]() -> std::optional<EditorMcpServer> {
                // The service is held weakly, so the agent does not keep it alive. The address is
                // read at each call, which means that a service that has not started yet, or has
                // gone, gives no server instead of a stale one.
                const auto running = service.lock();
                if (!running || !running->sseUrl())
                    return std::nullopt;
                return EditorMcpServer{*running->sseUrl(), running->token()};
            });
    }
    if (!isPreviewGuest())
        installAgentTools(*agent);
    auto initializing = agent->initialize();
    Result<void> initialized = co_await std::move(initializing);
    if (!initialized)
        co_return initialized;
    mark(u"  editor: agent.initialize");
    // No chat panel keeps the log in this window, so the plug-in does.
    if (!isPreviewGuest()) {
        // Runs after the agent has initialized, so a failed initialization starts neither the log
        // nor the phase watch.
        restartAgentLog();
        watchAgentPhase();
    }
    co_return Result<void>();
}

// Two absences count as success: no factory in this build, which is logged, and a factory that
// yields no server. Only a server that exists and fails to start stops the start-up.
Task<Result<void>> QuorlEditorPlugin::startDebugControl()
{
    if (!subsystems.createDebugControl) {
        startupLog().info(u"debug control: no window host in this build");
        co_return Result<void>();
    }
    debugControl = subsystems.createDebugControl();
    if (!debugControl)
        co_return Result<void>();
    if (Result<void> started = debugControl->start(); !started)
        co_return started;
    mark(u"  editor: debug control");
    // The hooks are added once the server has started, so a failed start leaves none registered.
    registerEditorDebugHooks(*debugControl);
    co_return Result<void>();
}

// Brings everything that depends on the project in line with the new path. The gate, the title,
// the locale sources and the workspace are told at each call, while the agent, the MCP service and
// the menu are told only when the path differs from the last one seen.
void QuorlEditorPlugin::onProjectPathChanged()
{
    const std::optional<QString> previous = m_lastProjectPath;
    const std::optional<QString> current = projectState().projectPath().value();
    // Remembered before anything is notified, so a further change set off by one of these calls
    // compares against the new path.
    m_lastProjectPath = current;
    // Closing the project gives its folder back to the other windows.
    (void)projectGate().projectChanged(previous, current);
    (void)windowTitle.update(current);
    (void)refreshLocaleSources();
    // The project's vocabulary, theme sources and catalogues; its ambient and asset changes.
    workspace().projectChanged(projectService());
    // Closing a project moves the path from a folder to nothing: the gate, title, workspace and
    // menu still follow, but the agent and the MCP service are left as they were because they need
    // a root to move to.
    if (current && previous != current && !isPreviewGuest())
        agentRootChanged(*current);
    if (mcpService && current && previous != current)
        (void)mcpService->updateWorkspace(*current);
    if (previous != current)
        appMenu().publish();
    // Tests the member itself, so a path change before the diagnostics exist does not involve
    // them; initialize() sets up the following in that case.
    if (m_editorDiagnostics)
        followProjectDiagnostics();
}

// ---- Menu

AppMenuPublisher& QuorlEditorPlugin::appMenu()
{
    // The publisher is made on first use and gets all it needs as functions, so the language and
    // the recent projects are read afresh whenever it asks for them.
    if (!m_appMenu) {
        AppMenuPublisher::Functions functions;
        functions.locale = [] {
            // An effective locale that is empty counts as none, and the system's name, such as
            // "en_US", is used instead.
            if (const auto strings = RuntimeAmbient::stringsController())
                if (const QString effective = strings->effectiveLocale(); !effective.isEmpty())
                    return effective;
            return QLocale::system().name();
        };
        functions.recents = [this] { return recentProjects(); };
        functions.send = [](const Value& model) {
            (void)MethodChannel(kEditorWindowChannel.toString())
                .invokeMethod(QStringLiteral("setAppMenu"), model);
        };
        functions.follow = [](std::function<void()> onChange) {
            const auto strings = RuntimeAmbient::stringsController();
            // False tells the publisher that nothing is being followed, which happens when there
            // is no strings controller or it has no variable to listen to.
            if (!strings || !strings->variable())
                return false;
            strings->variable()->addListener(makeQuorlListener(std::move(onChange)));
            return true;
        };
        m_appMenu = std::make_unique<AppMenuPublisher>(std::move(functions));
    }
    return *m_appMenu;
}

// The history decides which projects are recent and the index only supplies their names, so the
// two are joined here by path.
std::vector<RecentProjectInfo> QuorlEditorPlugin::recentProjects()
{
    return recentProjectsOf(projectHistory().entries(), projectLabels());
}

// ---- Updates

QString QuorlEditorPlugin::updateChannelName() const
{
    // Reading the channel can fail; the stable channel then stands in, so callers get a usable
    // name and no error.
    const Result<QString> channel =
        updateChannel(QProcessEnvironment::systemEnvironment(), userHomeFolder());
    return channel.value_or(kStableUpdateChannel.toString());
}

// Compares the trimmed name with the present channel first, so choosing the same one again, even
// with spaces around it, neither writes nor notifies. A failed write returns its error and leaves
// the revision alone.
Result<void> QuorlEditorPlugin::changeUpdateChannel(const QString& channel)
{
    if (channel.trimmed() == updateChannelName())
        return {};
    if (Result<void> stored = setUpdateChannel(channel, userHomeFolder()); !stored)
        return stored;
    // Only the change of this number matters: raising it makes each stored change a new value,
    // which tells listeners to read the channel again.
    updateChannelRevision.setValue(updateChannelRevision.value() + 1);
    return {};
}

// Gathers the steps of an installation and hands them to installAppUpdate(). The steps for
// applying and for asking stay unset when the service or a navigator is absent, and the result is
// not waited for.
void QuorlEditorPlugin::applyAppUpdate()
{
    const std::shared_ptr<AppUpdateService> service = windowSessions.updates;
    AppUpdateInstallSteps steps;
    if (service && service->applyNow)
        steps.applyNow = service->applyNow;
    // No local models run in this build, so only the downloads are cut short.
    steps.interrupts = [transfers = cloudTransfers()] {
        // The number of transfers is taken when the installer asks and not when the steps are
        // gathered, so downloads begun or finished in between are counted correctly.
        return whatInstallInterrupts({}, int(transfers->byTask.size()));
    };
    if (tk::BuildContext* place = QuorlToast::windowContext();
        place && tk::Navigator::maybeOf(*place))
        steps.ask = [place](InstallInterrupts interrupts) {
            return showUpdateInstallDialog(*place, interrupts.jobs, interrupts.downloads);
        };
    steps.disposeGit = [this, watch = m_lifetime.watch()]() -> Task<> {
        // The installer may get here after the window has gone; there is then nothing of the
        // plug-in left to dispose of, and the step counts as done.
        if (!watch.alive())
            co_return;
        auto disposing = disposeGit();
        (void)co_await std::move(disposing);
    };
    steps.quit = [] { requestEngineEnd(); };
    (void)installAppUpdate(std::move(steps));
}

// ---- Platform

EditorReferralCodeStore& QuorlEditorPlugin::referralCodes()
{
    // The storage is looked up through the hooks by a function, not captured here, so the store
    // can be made before a storage has been registered.
    if (!m_referralCodes)
        m_referralCodes = std::make_unique<EditorReferralCodeStore>(
            []() -> std::shared_ptr<QuorlStorageInterface> {
                return QuorlRegister::hooks().storage;
            });
    return *m_referralCodes;
}

void QuorlEditorPlugin::setUpPlatform()
{
    // Guards against a second call, which would add both link handlers again and have each link
    // handled twice.
    if (m_platformCreated)
        return;
    m_platformCreated = true;
    const LifetimeWatch watch = m_lifetime.watch();
    // A handler's answer says whether it took the link. Both are added before deepLinks.start(),
    // so a link delivered at the start finds them. This one leaves editor commands to the next
    // handler by answering false.
    deepLinks.addHandler([this, watch](const QUrl& link, LinkDelivery) {
        // Editor links are never referral links, even with a "ref" in them.
        if (!watch.alive() || editorCommandFromLink(link))
            return false;
        return rememberPendingReferral(referralCodes(), link.toString(), ReferralSource::link,
                                       QDateTime::currentDateTime());
    });
    deepLinks.addHandler([this, watch](const QUrl& link, LinkDelivery delivery) {
        if (!watch.alive())
            return false;
        // The link is claimed as soon as it parses as an editor command. The command itself runs
        // on without being waited for, so true means taken, not carried out.
        const std::optional<EditorLinkCommand> command = editorCommandFromLink(link);
        if (!command)
            return false;
        (void)takeEditorLink(*command, delivery);
        return true;
    });
    (void)deepLinks.start();
}

// ---- Debug hooks

namespace {

// A parameter that was not given yields an empty string, the same as one given without a value.
QString argumentOf(const QHash<QString, QString>& query, const QString& name)
{
    return query.value(name);
}

// Frames drawn one after another for the time given, each timed from its request to the end of
// its post-frame work: "frames=N avg=X ms max=Y ms over S s".
Task<QString> measureFrames(double seconds, bool trace)
{
    tk::Scheduler& scheduler = tk::Binding::current().scheduler();
    QElapsedTimer total;
    total.start();
    // Seconds become whole milliseconds to match the timer, so 1.5 gives a budget of 1500.
    const qint64 budget = std::llround(seconds * 1000);
    std::vector<double> durations;
    // The time is checked only between frames, so a frame begun at 1499 ms of 1500 is still
    // finished and counted. A budget of zero or less draws no frame at all.
    while (total.elapsed() < budget) {
        QElapsedTimer frame;
        frame.start();
        auto drawing = scheduler.endOfFrame();
        co_await std::move(drawing);
        // Nanoseconds to milliseconds: 16,700,000 ns is recorded as 16.7.
        durations.push_back(double(frame.nsecsElapsed()) / 1e6);
    }
    if (trace) {
        // The pause comes after the last frame has been recorded, so it does not enter the
        // figures.
        auto settling = delay(Duration::fromMilliseconds(300));
        co_await std::move(settling);
    }
    double sum = 0;
    double longest = 0;
    for (double duration : durations) {
        sum += duration;
        longest = std::max(longest, duration);
    }
    // Guards the division when no frame was drawn. Frames of 10, 20 and 30 ms give an average of
    // 20.0 and a maximum of 30.0; the seconds reported are those asked for, not those that passed.
    const double average = durations.empty() ? 0 : sum / double(durations.size());
    co_return u"frames=%1 avg=%2 ms max=%3 ms over %4 s"_qs.arg(durations.size())
        .arg(average, 0, 'f', 1)
        .arg(longest, 0, 'f', 1)
        .arg(seconds);
}

} // namespace

// Registers the named commands of the debug server. Those that use the plug-in check its lifetime
// before touching it; the menu and frames hooks use nothing of it and carry no watch. Most
// problems come back as plain text in a successful answer.
void QuorlEditorPlugin::registerEditorDebugHooks(DebugControlServer& server)
{
    const LifetimeWatch watch = m_lifetime.watch();
    using Query = QHash<QString, QString>;
    server.registerHook(u"editor.open"_qs, [this, watch](Query query) -> Task<Result<QString>> {
        const QString path = argumentOf(query, u"path"_qs);
        if (!watch.alive())
            co_return QString();
        auto opening = openProjectControl(path, false);
        const OpenProjectAnswer answer = co_await std::move(opening);
        // A refusal to open is returned as the answer's text, so a caller has to read the text to
        // tell it from "opened" and the path.
        co_return answer.error ? *answer.error : u"opened "_qs + path;
    });
    server.registerHook(u"owner.status"_qs, [this, watch](Query) -> Task<Result<QString>> {
        if (!watch.alive())
            co_return QString();
        auto describing = describeOwner();
        QString text = co_await std::move(describing);
        co_return text;
    });
    server.registerHook(u"editor.close"_qs, [this, watch](Query) -> Task<Result<QString>> {
        if (watch.alive())
            (void)windowManager->closeCurrentWindow();
        co_return u"closing"_qs;
    });
    server.registerHook(u"editor.menu"_qs, [](Query query) -> Task<Result<QString>> {
        auto arguments = std::make_shared<ValueMap>();
        // The key is sent only when the query has it, so the platform side can tell a plain look
        // at the menu from a request to pick an item.
        if (query.contains(u"pick"_qs))
            arguments->insert(u"pick"_qs, query.value(u"pick"_qs));
        auto asking = MethodChannel(kEditorWindowChannel.toString())
                          .invokeMethod(QStringLiteral("debugAppMenu"), Value(arguments));
        const MethodResponse response = co_await std::move(asking);
        if (!response.isSuccess())
            co_return u"no native menu probe on this platform"_qs;
        // If the menu's value cannot be encoded, the encoder's error is passed on as the hook's
        // own failure.
        Result<QString> text = encodeJson(response.value());
        co_return text;
    });
    server.registerHook(u"editor.link"_qs, [this, watch](Query query) -> Task<Result<QString>> {
        const QString text = argumentOf(query, u"url"_qs);
        // Strict mode makes a malformed address an invalid QUrl, where Qt's default mode would try
        // to repair it first.
        const std::optional<EditorLinkCommand> command =
            editorCommandFromLink(QUrl(text, QUrl::StrictMode));
        if (!command)
            co_return u"not an editor link: "_qs + text;
        if (!watch.alive())
            co_return QString();
        auto taking = takeEditorLink(*command, LinkDelivery::thisWindow);
        co_await std::move(taking);
        co_return u"took "_qs + text;
    });
    server.registerHook(u"editor.frames"_qs, [](Query query) -> Task<Result<QString>> {
        // Keeps a missing parameter apart from an empty one; editorFramesSeconds() decides what
        // length each of them gets.
        const std::optional<QString> seconds = query.contains(u"seconds"_qs)
                                                   ? std::optional(query.value(u"seconds"_qs))
                                                   : std::nullopt;
        auto measuring =
            measureFrames(editorFramesSeconds(seconds), query.value(u"trace"_qs) == u"1");
        QString report = co_await std::move(measuring);
        co_return report;
    });
}

} // namespace quorl
