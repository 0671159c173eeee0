#include "editor_app.h"

#include "external_address.h"
#include "file_dialogs.h"
#include "file_manager_reveal.h"
#include "input_limits.h"
#include "preview/preview_guest.h"
#include "preview/shared_frame_surface.h"
#include "preview/side_modes.h"
#include "preview_main.h"
#include "media_plugin/media_plugin.h"
#include "shell/common_http.h"
#include "panels_plugins/panels_plugin.h"
#include "system_plugins/geo_plugin.h"
#include "system_plugins/info_plugin.h"
#include "single_instance.h"

#include "shell/common_app.h"
#include "shell/desktop_window_manager.h"
#include "shell/window_project.h"

#include "agent_api/api_agent_plugin.h"
#include "agent_chat/pasteboard_file.h"
#include "agent_cli/cli_agent_plugin.h"
#include "agent_cli/cli_binary_resolver.h"
#include "base/value_map.h"
#include "editor/agent_backend_choice.h"
#include "editor/editor_debug_host.h"
#include "editor/editor_shutdown.h"
#include "editor/embedded_mcp_service.h"
#include "editor/quorl_editor_plugin.h"
#include "editor/site_capture_handlers.h"
#include "editor_core/content_bundle.h"
#include "editor_core/launch_arguments.h"
#include "editor_core/user_folders.h"
#include "engine/engine_context.h"
#include "engine/engine_mailbox.h"
#include "engine_host/engine_host.h"
#include "engine_host/hosted_engine.h"
#include "engine_host/platform_messenger.h"
#include "guest_view/guest_view_channel.h"
#include "guest_view_plugin/guest_view_plugin.h"
#include "media_host_plugin/media_host_plugin.h"
#include "plugin_manager/local_fleet_agent.h"
#include "plugin_manager/plugin_manager.h"
#include "plugin_manager/testing/scripted_agent_backend.h"
#include "vocabulary/packaged_assets.h"
#include "watch/inotify_folder_watch.h"

#include "toolkit/hosts/window_host.h"
#include "toolkit/text/font_registry.h"

#include <QApplication>
#include <QSysInfo>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <cstdio>
#include <map>

namespace quorl {

// Named rather than anonymous: the unity build compiles the commands together.
namespace editor_app {

#ifdef QUORL_DEVELOPMENT_CONTENT
constexpr bool kDevelopmentBuild = true;
#else
constexpr bool kDevelopmentBuild = false;
#endif

void printError(const QString& text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
}

// A window of the engine host. Its view (the toolkit's window host, which needs the engine) is
// made when the engine has started and let go of before the engine's thread stops. Closing it
// asks the host to end its engine (or the process, for the last window).
class EditorWindow final : public EngineWindow, public QObject {
public:
    EditorWindow(EngineHost& host, EngineId engine, std::function<void()> activated)
        : m_host(host)
        , m_engine(engine)
        , m_activated(std::move(activated))
    {}

    ~EditorWindow() override
    {
        // Still attached here means the engine never let go: its thread is gone, so the view can
        // no longer be taken apart on it.
        if (m_view)
            (void)m_view.release();
    }

    void attach(EngineContext& engine, QThread* thread)
    {
        m_view = std::make_unique<tk::WindowHost>(
            engine,
            tk::WindowHost::Options{.title = m_title, .size = {1280, 800}, .engineThread = thread});
        m_view->installEventFilter(this);
        if (m_showWhenAttached)
            m_view->show();
    }

    void show()
    {
        m_showWhenAttached = true;
        if (m_view)
            m_view->show();
    }
    void raise()
    {
        if (m_view) {
            m_view->raise();
            m_view->requestActivate();
        }
    }
    void setTitle(const QString& title)
    {
        m_title = title;
        if (m_view)
            m_view->setTitle(title);
    }
    void maximize()
    {
        if (m_view)
            m_view->showMaximized();
    }

    void engineStopping() override { m_view.reset(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_view.get() && event->type() == QEvent::Close) {
            event->ignore();
            m_host.closeWindow(m_engine);
            return true;
        }
        if (watched == m_view.get() && event->type() == QEvent::WindowActivate && m_activated)
            m_activated();
        return false;
    }

private:
    EngineHost& m_host;
    EngineId m_engine;
    std::function<void()> m_activated;
    std::unique_ptr<tk::WindowHost> m_view;
    bool m_showWhenAttached = false;
    QString m_title = QStringLiteral("QUORL");
};

// The process's editor windows by engine; platform thread only.
class EditorWindows {
public:
    explicit EditorWindows(QStringList launchArguments)
        : m_launchArguments(std::move(launchArguments))
    {}

    std::unique_ptr<EngineWindow> create(EngineHost& host, const EngineStart& start)
    {
        m_host = &host;
        const EngineId id = start.id;
        auto window = std::make_unique<EditorWindow>(host, id, [this, id] {
            m_activations.removeAll(id);
            m_activations.append(id);
        });
        m_windows[start.id] = window.get();
        // The first window shows itself; later ones wait for "showWindow".
        if (m_windows.size() == 1 && !m_firstShown) {
            m_firstShown = true;
            window->show();
        }
        return window;
    }

    void forget(EngineId engine)
    {
        m_windows.erase(engine);
        m_listening.remove(engine);
        m_activations.removeAll(engine);
        m_menus.erase(engine);
    }

    // A second start's arguments: to the listening window that was activated last, else to any
    // listening window (raised, so the person sees where it went), else kept until one asks.
    void receiveLaunch(const QStringList& arguments)
    {
        std::optional<EngineId> target;
        for (auto it = m_activations.crbegin(); it != m_activations.crend() && !target; ++it)
            if (m_listening.contains(*it))
                target = *it;
        if (!target && !m_listening.isEmpty())
            target = *m_listening.begin();
        PlatformMessenger* messenger = target && m_host ? m_host->messenger(*target) : nullptr;
        if (!messenger) {
            m_pendingLaunches.push_back(arguments);
            return;
        }
        if (EditorWindow* window = find(*target))
            window->raise();
        messenger->invokeMethod(kEditorWindowChannel.toString(), QStringLiteral("launchArgs"),
                                textList(arguments));
    }

    EditorWindow* find(EngineId engine) const
    {
        auto it = m_windows.find(engine);
        return it == m_windows.end() ? nullptr : it->second;
    }

    // The window channel of one engine.
    void serve(EngineHost& host, PlatformMessenger& messenger)
    {
        messenger.setMethodCallHandler(kEditorWindowChannel.toString(),
                                       [this, &host](const MethodCall& call, MethodReply reply) {
                                           handle(host, call, std::move(reply));
                                       });
    }

private:
    void handle(EngineHost& host, const MethodCall& call, MethodReply reply)
    {
        if (call.method == u"createWindow") {
            const QString argument =
                call.arguments.isString() ? call.arguments.toString() : QString();
            const Result<EngineId> started =
                host.startEngine({QStringLiteral("main"), {}, argument, QString(), nullptr});
            if (!started) {
                reply.error(started.error().kind, started.error().message);
                return;
            }
            reply.success(std::int64_t(*started));
            return;
        }
        if (call.method == u"showWindow") {
            EditorWindow* window =
                call.arguments.isInt() ? find(EngineId(call.arguments.toInt())) : nullptr;
            if (window)
                window->show();
            reply.success();
            return;
        }
        if (call.method == u"pickFiles") {
            showFilesDialog(call.arguments, std::move(reply));
            return;
        }
        if (call.method == u"pasteboardFile") {
            const std::optional<QString> file =
                pasteboardFileFrom(QGuiApplication::clipboard()->mimeData());
            reply.success(file ? Value(*file) : Value());
            return;
        }
        if (call.method == u"pickDirectory") {
            showDirectoryDialog(std::move(reply));
            return;
        }
        if (call.method == u"pickSaveFile") {
            showSaveFileDialog(call.arguments, std::move(reply));
            return;
        }
        if (call.method == u"pendingLaunchArgs") {
            m_listening.insert(call.engine);
            ValueList queued;
            for (const QStringList& arguments : m_pendingLaunches)
                queued.push_back(textList(arguments));
            m_pendingLaunches.clear();
            reply.success(Value::list(std::move(queued)));
            return;
        }
        if (call.method == u"confirmOpenProject") {
            const Value path =
                call.arguments.isMap() ? call.arguments.toMap()->value(u"path"_qs) : Value();
            const Value question =
                call.arguments.isMap() ? call.arguments.toMap()->value(u"question"_qs) : Value();
            showOpenProjectQuestion(path.isString() ? path.toString() : QString(),
                                    std::move(reply),
                                    question.isString() ? question.toString() : QString());
            return;
        }
        if (call.method == u"setAppMenu") {
            m_menus[call.engine] = call.arguments;
            reply.success();
            return;
        }
        if (call.method == u"debugAppMenu") {
            reply.success(debugAppMenu(host, call));
            return;
        }
        if (call.method == u"allowForeground") {
            // Every window of the process may come forward already.
            reply.success();
            return;
        }
        if (call.method == u"raiseWindow" && call.arguments.isInt()) {
            if (EditorWindow* other = find(EngineId(call.arguments.toInt())))
                other->raise();
            reply.success();
            return;
        }
        EditorWindow* window = find(call.engine);
        if (call.method == u"setTitle") {
            const Value title =
                call.arguments.isMap() ? call.arguments.toMap()->value(u"title"_qs) : Value();
            if (window && title.isString())
                window->setTitle(title.toString());
            reply.success();
        } else if (call.method == u"raiseWindow") {
            if (window)
                window->raise();
            reply.success();
        } else if (call.method == u"maximizeWindow") {
            if (window)
                window->maximize();
            reply.success();
        } else if (call.method == u"closeWindow") {
            host.closeWindow(call.engine);
            reply.success();
        } else {
            reply.notImplemented();
        }
    }

    static Value textList(const QStringList& texts)
    {
        ValueList items;
        for (const QString& text : texts)
            items.push_back(text);
        return Value::list(std::move(items));
    }

    // The window's menu model; with {"pick": link} that entry is chosen as from the menu.
    Value debugAppMenu(EngineHost& host, const MethodCall& call)
    {
        const auto menu = m_menus.find(call.engine);
        const Value pick =
            call.arguments.isMap() ? call.arguments.toMap()->value(u"pick"_qs) : Value();
        if (pick.isString())
            if (PlatformMessenger* messenger = host.messenger(call.engine))
                messenger->invokeMethod(kEditorWindowChannel.toString(), QStringLiteral("menuLink"),
                                        pick);
        return menu == m_menus.end() ? Value() : menu->second;
    }

    QStringList m_launchArguments;
    std::map<EngineId, EditorWindow*> m_windows;
    bool m_firstShown = false;
    EngineHost* m_host = nullptr;
    // Windows that asked for launch arguments, and the order windows were last activated in.
    QSet<EngineId> m_listening;
    QList<EngineId> m_activations;
    std::vector<QStringList> m_pendingLaunches;
    std::map<EngineId, Value> m_menus;
};

std::shared_ptr<CommonAppOptions> windowOptions()
{
    auto options = std::make_shared<CommonAppOptions>();
    options->version = QCoreApplication::applicationVersion();
    if (const std::optional<QString> assets = packagedAssetFolder())
        options->assets = std::make_shared<FolderContentBundle>(*assets);
    options->supportDirectory = QDir(userQuorlFolder()).filePath(QStringLiteral("app_support"));
    options->developmentBuild = kDevelopmentBuild;
    options->watcher = std::make_shared<InotifyFolderWatcher>();
    return options;
}

// Whether the agent CLI can be started on this machine.
Task<bool> agentCliFound()
{
    auto resolving = CliBinaryResolver::instance().resolve();
    const std::optional<QString> path = co_await std::move(resolving);
    co_return path.has_value();
}

// The back-end the chat starts with: the person's saved choice, else the CLI's when it is found,
// else the API back-end.
Task<Result<void>> chooseBackendAtStart(std::shared_ptr<AgentInterface> agent)
{
    auto choosing = chooseStartingBackend(std::move(agent), agentCliFound,
                                          AgentBackendStore(AgentBackendStore::defaultPath()));
    (void)co_await std::move(choosing);
    co_return Result<void>();
}

// The window's agents' tool service, started by the plug-in's start-up for the window's project.
// A window whose server finds no free port still opens; in-process agents keep the tools.
void installToolService(QuorlEditorPlugin& editor)
{
    EmbeddedMcpService::Options toolOptions;
    // The source tools read within the limits of every other read of the project's files.
    const InputLimits limits = InputLimits::fromEnvironment(toolOptions.environment, nullptr);
    toolOptions.sourceReadLimits = {.markupBytes = limits.markupBytes,
                                    .jsonBytes = limits.jsonBytes};
    auto service = std::make_shared<EmbeddedMcpService>(toolOptions);
    editor.mcpService = service;
    SiteCaptureHandlers::installOn(service, [&editor] { return editor.agentWorkingRoot(); });
    editor.subsystems.startMcpService =
        [service](std::optional<QString> projectPath) -> Task<Result<void>> {
        auto starting = service->start(projectPath, portForWorkspace(projectPath));
        const Result<void> started = co_await std::move(starting);
        if (!started)
            printError(u"quorl: the agents' tool server did not start: "_qs +
                       started.error().message);
        co_return Result<void>();
    };
}

// An editor window's engine: its project, its window manager, then the shared start-up chain.
Task<> editorWindowMain(EngineStart start, std::shared_ptr<EngineMailbox> platform,
                        EditorWindows* windows)
{
    if (start.arguments.contains(QStringLiteral("--preview"))) {
        // The guest's frames go to a window of its own; it lives until the host ends the guest.
        PreviewGuestOptions options;
        if (previewUsesSharedSurface(start.id))
            options.surfaceFactory = makeSharedFrameSurface;
        else
            options.surfaceFactory = [platform, windows, id = start.id](EngineContext& engine) {
                platform->post([windows, id, engine = &engine, thread = QThread::currentThread()] {
                    if (EditorWindow* window = windows->find(id))
                        window->attach(*engine, thread);
                });
                return std::unique_ptr<PreviewSurface>();
            };
        auto guest = previewMain(start.arguments, std::move(options));
        co_await std::move(guest);
        co_return;
    }
    platform->post([windows, id = start.id, engine = &EngineContext::require(),
                    thread = QThread::currentThread()] {
        if (EditorWindow* window = windows->find(id))
            window->attach(*engine, thread);
    });

    const std::optional<OpenProject> project =
        resolveWindowProjectPath(start.windowArgument, start.arguments);
    QuorlEditorPlugin& editor = QuorlEditorPlugin::instance();
    editor.windowManager = std::make_shared<DesktopProjectWindowManager>(
        project ? std::optional<QString>(project->path) : std::nullopt,
        [] { return QuorlEditorPlugin::instance().leaveMachineOwner(); });
    editor.launchCommand = editorCommandFromArgs(start.arguments);
    installToolService(editor);
    editor.openExternalAddress = [](QString address) {
        QString why;
        if (const std::optional<QUrl> url = externalUrlToOpen(address, &why)) {
            QMetaObject::invokeMethod(
                qApp, [url = *url] { QDesktopServices::openUrl(url); }, Qt::QueuedConnection);
            return;
        }
        qWarning("[studio] not opened: %s (%s)", qPrintable(address), qPrintable(why));
    };
    // The bus and the desktop services belong to the platform thread.
    editor.revealFile = [](QString path) {
        QMetaObject::invokeMethod(
            qApp, [path] { revealInFileManager(path); }, Qt::QueuedConnection);
    };
    editor.subsystems.loadBuilderRegistry = [&editor] { return editor.loadBuiltinVocabulary(); };
    editor.subsystems.loadProjectRegistry = [&editor](std::optional<QString> projectPath) {
        return editor.loadProjectVocabulary(std::move(projectPath));
    };
    // The window's preview guests end before the editor's own start-up and before its sweep.
    editor.subsystems.shutdownGuestEngines = shutdownAllGuests;
    EngineShutdown::current().addStep(u"guest engines"_qs, shutdownAllGuests);
    // The person's agent back-ends, the CLI's first; QUORL_TEST_AGENT names a scenario for the
    // scripted "test" back-end, which then stands in for them.
    if (auto scripted = testing::ScriptedAgentBackend::fromEnvironment()) {
        PluginManager::instance().registerPlugin(std::move(scripted));
    } else {
        CliAgentPlugin::registerWith();
        ApiAgentPlugin::registerWith();
    }
    editor.subsystems.chooseStartingBackend = chooseBackendAtStart;
    // Scripts drive the window while QUORL_DEBUG_CONTROL is on.
    editor.subsystems.createDebugControl = makeEditorDebugControl;

    auto starting = runCommonStartup(windowOptions());
    const Result<void> started = co_await std::move(starting);
    if (!started) {
        printError(u"quorl: the window could not start: "_qs + started.error().message);
        requestEngineEnd();
    }
}

} // namespace editor_app

int runEditorApplication(int argc, char** argv)
{
    // A widgets application: the file dialogs are Qt's widgets dialogs.
    QApplication app(argc, argv);
    // A relative project path means the folder this launch ran in, also for the running editor
    // it may be handed to.
    const std::optional<QStringList> absolute =
        absoluteLaunchArguments(app.arguments().mid(1), QDir::currentPath(),
                                [](const QString& path) { return QFileInfo(path).isDir(); });
    if (!absolute) {
        editor_app::printError(u"quorl: the project folder to open is no folder here ("_qs +
                               QDir::currentPath() + u")"_qs);
        return 2;
    }
    const QStringList arguments = *absolute;
    const bool preview = arguments.contains(QStringLiteral("--preview"));
    // The guest's diagnostic side modes measure and end; no editor, no guest.
    if (preview && isSideMode(arguments))
        return runSideMode(arguments);
    // Before anything slow: a second start only hands its arguments over.
    SingleInstance instance;
    if (!preview && !instance.acquire()) {
        // Another editor process of this user runs: it opens what was asked for.
        if (SingleInstance::handOver(arguments))
            return 0;
        editor_app::printError(u"quorl: the running editor did not answer; starting anew"_qs);
    }

    tk::FontRegistry::instance().ensureBundledFonts();

    editor_app::EditorWindows windows(arguments);
    if (!preview)
        (void)instance.listen(
            [&windows](const QStringList& launched) { windows.receiveLaunch(launched); });
    std::unique_ptr<EngineHost> host;
    EngineHost::Options options;
    options.entryPoints[QStringLiteral("main")] = [&windows, &host](EngineStart start) {
        return editor_app::editorWindowMain(std::move(start), host->platformMailbox(), &windows);
    };
    options.platformPlugins.push_back(
        {QStringLiteral("editor window"), [&windows](PlatformPluginRegistrar& registrar) {
             windows.serve(registrar.host(), registrar.messenger());
         }});
    options.platformPlugins.push_back(
        {QStringLiteral("guest_view"),
         [](PlatformPluginRegistrar& registrar) { GuestViewPlugin::registerWith(registrar); }});
    // Plays video and sound for the program's MediaHost and reads footage frames.
    options.platformPlugins.push_back({QStringLiteral("media_host"), [](PlatformPluginRegistrar& r) {
                                           media_host::MediaHostPlugin::registerWith(r);
                                       }});
    options.enginePlugins.push_back(
        {QStringLiteral("editor"), [](const EngineStart&) { QuorlEditorPlugin::registerWith(); }});
    // Sound, footage and films, the machine's facts and the position, in windows and guests.
    options.enginePlugins.push_back({QStringLiteral("media and devices"), [](const EngineStart&) {
                                         MediaPlugin::registerWith();
                                         InfoPlugin::registerWith(
                                             deviceUidFrom(QSysInfo::machineUniqueId()));
                                         GeoPlugin::registerWith();
                                     }});
    // "PanelLayout" for the editor's own screens.
    options.enginePlugins.push_back(
        {QStringLiteral("panels"), [](const EngineStart&) { PanelsPlugin::registerWith(); }});
    // Registered after the editor; dormant, so the agent router's installation removes it again.
    options.enginePlugins.push_back({QStringLiteral("local fleet agent"), [](const EngineStart&) {
                                         QuorlLocalAgentPlugin::registerWith();
                                     }});
    options.exit.reportSweep = [](std::optional<EngineId>,
                                  const std::vector<ChildProcesses::Swept>& swept) {
        if (const QString line = sweepReportLine(swept); !line.isEmpty())
            printShutdownLine(line);
    };
    options.createWindow = [&windows](EngineHost& engineHost, const EngineStart& start) {
        return windows.create(engineHost, start);
    };
    host = std::make_unique<EngineHost>(std::move(options));
    host->setEngineEndedCallback([&windows, &host](EngineId engine) {
        windows.forget(engine);
        // A guest (no window) that ended leaves nothing to wait for.
        if (host->engines().empty() && !host->isExiting())
            host->requestExit(QStringLiteral("nothing runs any more"));
    });

    // A guest shown by the editor as a texture has no window of its own.
    const bool headless = preview && GuestViewPlugin::isGuestProcess();
    const Result<EngineId> first = host->startEngine(
        {QStringLiteral("main"), arguments,
         headless ? std::nullopt : std::optional<QString>(QString()), QString(), nullptr});
    if (!first) {
        editor_app::printError(u"quorl: "_qs + first.error().message);
        return 1;
    }
    const int exitCode = app.exec();
    host.reset();
    return exitCode;
}

} // namespace quorl
