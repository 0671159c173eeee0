#include "edit_command.h"
#include "analyzer/refactoring/component_extractor.h"

#include "command_window.h"
#include "edit_file_system.h"
#include "edit_window_layout.h"
#include "editor/disk_listed_content_provider.h"
#include "editor/editor_content_provider.h"
#include "editor/editor_diagnostics.h"
#include "editor/editor_scene_timeline.h"
#include "editor/embedded_mcp_service.h"
#include "editor/site_capture_handlers.h"
#include "element_vocabulary.h"
#include "file_dialogs.h"
#include "file_manager_reveal.h"
#include "input_limits.h"
#include "project_root.h"
#include "project_theme_catalog.h"

#include "analyzer/project_catalogues.h"

#include "code_editor/analyzer_language_services.h"
#include "code_editor/code_editor_model.h"
#include "code_editor/diagnostics_hub.h"
#include "code_editor/document_watch_hub.h"
#include "code_editor/editor_state_controller.h"
#include "base/value_fields.h"
#include "common/app_logger.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editing/guest_inspector_bus.h"
#include "editor_builders/panel_elements.h"
#include "editor_builders/preview_toolbar_data.h"
#include "editor_core/chrome_asset_loader.h"
#include "editor_core/content_bundle.h"
#include "editor_core/file_picker.h"
#include "editor_core/project_window_manager.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "engine/engine_context.h"
#include "engine/engine_mailbox.h"
#include "engine_host/engine_host.h"
#include "engine_host/hosted_engine.h"
#include "engine_host/platform_messenger.h"
#include "guest_view/guest_view_channel.h"
#include "guest_view_plugin/guest_view_plugin.h"
#include "preview/preview_panel_widget.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "timeline/scene_timeline_session.h"
#include "vocabulary/builder_registry.h"
#include "vocabulary/builder_registry_loader.h"
#include "vocabulary/packaged_assets.h"
#include "watch/inotify_folder_watch.h"
#include "workspace/project_builder_registry.h"
#include "workspace/project_files_follower.h"
#include "workspace/workspace_catalogues.h"

#include "toolkit/hosts/window_host.h"
#include "toolkit/text/font_registry.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <functional>
#include <utility>

namespace quorl {

// Named rather than anonymous: the unity build compiles the commands together.
namespace edit_command {

void printError(const QString& text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
}

int usage()
{
    printError(u"usage: quorl edit [--no-preview] FILE..."_qs);
    return 2;
}

// The folder the editor writes in: the files' project, else the folder they share.
QString workspaceFor(const QStringList& files)
{
    QString common = QFileInfo(files.first()).absolutePath();
    for (const QString& file : files) {
        const QString folder = QFileInfo(file).absolutePath();
        while (!QString(folder + u'/').startsWith(QString(common + u'/')) && common != u"/")
            common = QFileInfo(common).absolutePath();
    }
    return findProjectRoot(common).value_or(common);
}

// The element vocabulary the documents are analysed with, set once it has loaded.
using VocabularySlot = std::shared_ptr<std::shared_ptr<const BuilderRegistry>>;

// `shown` runs once the first file is in its tab (or could not be read): a window shown before
// would take keys into a buffer that the file's text then replaces.
Task<> openAll(std::shared_ptr<CodeEditorModel> model, VocabularySlot builtin,
               ProjectBuilderRegistry* projectRegistry, std::optional<QString> projectRoot,
               QStringList files, std::function<void()> shown,
               std::function<void()> vocabularyLoaded = {})
{
    // The vocabulary comes first, so that the first analysis of each file checks its elements.
    auto loading = BuilderRegistryLoader::loadAutoDetect();
    Result<std::shared_ptr<const BuilderRegistry>> loaded = co_await std::move(loading);
    if (loaded && *loaded && !(*loaded)->isEmpty())
        *builtin = *loaded;
    else if (!loaded)
        printError(u"quorl edit: no element vocabulary ("_qs + loaded.error().message +
                   u"); element checks are left out"_qs);
    // The project's own descriptors (its "analyzer" folder) merged over the built-in ones.
    auto loadingOwn = projectRegistry->load(projectRoot);
    co_await std::move(loadingOwn);
    if (vocabularyLoaded)
        vocabularyLoaded();
    for (const QString& file : files) {
        auto loading = model->loadFile(file);
        co_await std::move(loading);
        if (shown) {
            model->tabs().setActive(0);
            std::exchange(shown, {})();
        }
    }
    if (!files.isEmpty()) {
        // The first file named is the one in front.
        model->tabs().setActive(0);
    }
}

struct EditStart {
    QStringList files;
    QString root;
    bool preview = true;
    std::shared_ptr<std::atomic<int>> exitCode;
    std::shared_ptr<EngineMailbox> platform;
    CommandWindow** window = nullptr;
};

// What the command's editor keeps, on the engine's thread, for the engine's life.
struct EditSession {
    explicit EditSession(const EditStart& start)
        : fileSystem(start.root, start.files)
        , watchHub(folderWatcher, start.root)
        , projectRoot(findProjectRoot(start.root))
        , projectRegistry([builtin = vocabulary] { return *builtin; })
        , catalogues(
              {.readTheme = [](const QString& folder) { return *readProjectThemeCatalog(folder); }})
        , following(catalogues, projectRegistry)
    {}

    EditFileSystem fileSystem;
    // One watch of the project for every open file: another program's change reloads a clean
    // buffer and is asked about over unsaved edits.
    InotifyFolderWatcher folderWatcher;
    DocumentWatchHub watchHub;
    VocabularySlot vocabulary = std::make_shared<std::shared_ptr<const BuilderRegistry>>();
    // The project as the analysis sees it: its vocabulary, its files, fonts and theme tokens,
    // followed as they change on disk. Files outside a project are checked against none.
    std::optional<QString> projectRoot;
    ProjectBuilderRegistry projectRegistry;
    WorkspaceCatalogues catalogues;
    ProjectFilesFollower following;
    // A new catalogue or vocabulary changes what the open documents' problems are.
    std::vector<Subscription> reanalysing;
    // Problems lists every source of the project, not only the open ones; the sweeps start once
    // the vocabulary they check against is in.
    std::shared_ptr<ContentProviderRef> editorProvider = std::make_shared<ContentProviderRef>();
    std::shared_ptr<QString> vocabularyRoot = std::make_shared<QString>();
    std::unique_ptr<EditorDiagnostics> diagnostics;
    std::shared_ptr<EmbeddedMcpService> tools;
    std::shared_ptr<CodeEditorModel> model;
    std::shared_ptr<ValueNotifier<int>> findInFilesRequests =
        std::make_shared<ValueNotifier<int>>(0);
    std::shared_ptr<EditorStateController> controller = std::make_shared<EditorStateController>();
    FixedChromeContentSource chromeSource;
    std::unique_ptr<ChromeAssetLoader> chromeAssets;
    const EditorLocalizations* texts = nullptr;
    GuestInspectorBus inspectorBus;
    // A motion project's scene clock and timeline caches; none for other folders.
    std::unique_ptr<SceneTimelineSession> sceneTimeline;
};

// Every open document's unsaved edits are written (a write in flight finishes first) and the
// agents' server stops, as the engine ends: on the window's close, SIGINT and SIGTERM alike.
Task<Result<void>> writeEdits(EditSession* session, std::shared_ptr<std::atomic<int>> exitCode)
{
    auto writing = session->model->dispose();
    co_await std::move(writing);
    // The agents' server and its registry row and token file go before the process does.
    auto stopping = session->tools->stop();
    co_await std::move(stopping);
    for (const auto& [path, reason] : session->fileSystem.unwritten())
        printError(u"quorl edit: "_qs + path + u" is not saved: "_qs + reason);
    if (!session->fileSystem.unwritten().empty())
        exitCode->store(1);
    co_return Result<void>{};
}

// The scene timeline under the preview of a motion project; a dragged keyframe is one undoable
// edit of its file's buffer.
tk::ViewPtr editTimeline(EditSession* session, std::optional<QString> entryPath)
{
    return tk::make<EditorSceneTimeline>(
        {.key = tk::valueKey(Value(u"edit:timeline"_qs)),
         .model = session->model,
         .session = session->sceneTimeline.get(),
         .isMotion = [] { return true; },
         .entryPath = [entryPath] { return entryPath; },
         .registry = *session->vocabulary,
         .onMoveKeyframe =
             [session](const QString& path, int line, double seconds) {
                 (void)[](EditSession * session, QString path, int line, double seconds)->Task<>
                 {
                     auto applying =
                         session->diagnostics->applyKeyframeEdit(path, line, {.at = seconds});
                     const Value answer = co_await std::move(applying);
                     const ValueMap* map = value_fields::mapOf(answer);
                     if (const std::optional<QString> error =
                             map ? value_fields::textOf(value_fields::field(*map, u"error"))
                                 : std::nullopt)
                         printError(u"quorl edit: the keyframe was not moved: "_qs + *error);
                 }
                 (session, path, line, seconds);
             },
         .onStopRender = [session] { session->tools->cancelExport(); },
         .russian = session->texts && session->texts->isRussian()});
}

// The live preview of the active tab, right of the code.
std::function<tk::ViewPtr()> editPreview(EditSession* session, QString root)
{
    auto services = [session, root] {
        return PreviewPanelServices{
            .fileSystem = &session->fileSystem,
            .diagnostics = &session->diagnostics->hub(),
            .inspectorBus = &session->inspectorBus,
            .editorTools = &session->tools->editorToolSlots(),
            .projectFiles =
                [session] {
                    QStringList paths;
                    for (const QString& path : session->model->openDocuments().paths())
                        paths << path;
                    return paths;
                },
            .projectRoot = root,
            .systemLocales = QLocale::system().uiLanguages(),
            .choosePngPath =
                [](QString suggestedName) {
                    return pickSaveFile(std::move(suggestedName), u"PNG image"_qs, u"png"_qs);
                },
            .loadChromeMarkup =
                [session](QString key) {
                    return session->chromeAssets->loadMarkup(std::move(key));
                },
            .russian = session->texts && session->texts->isRussian(),
            .sceneClock = session->sceneTimeline ? &session->sceneTimeline->clock() : nullptr,
            .previewAudio = QuorlRegister::hooks().previewAudio,
        };
    };
    // The toolbar's chrome document reads the facts and the problem counts through its element.
    QuorlRegister::instance().addAllBuilders({std::make_shared<PreviewToolbarDataBuilder>(
        nullptr, std::shared_ptr<DiagnosticsHub>(std::shared_ptr<void>(),
                                                 &session->diagnostics->hub()))});
    const std::optional<FolderMotion> motion = folderMotion(root);
    if (motion)
        session->sceneTimeline = std::make_unique<SceneTimelineSession>();
    return [session, services, motion] {
        auto panel = tk::make<EditorPreviewPanel>({.key = tk::valueKey(Value(u"edit:preview"_qs)),
                                                   .model = session->model,
                                                   .services = services,
                                                   .editingEnabled = true});
        if (!motion)
            return panel;
        return tk::make<tk::Column>(
            {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
             .children = {tk::make<tk::Expanded>({.child = std::move(panel)}),
                          editTimeline(session, motion->entryPath)}});
    };
}

// Builds the editor on the engine's thread and hands the window its view.
void startEditing(EditStart start)
{
    initializeAppLogger();
    EngineContext& engine = EngineContext::require();
    auto& slot = engine.slot<std::unique_ptr<EditSession>>();
    slot = std::make_unique<EditSession>(start);
    EditSession* session = slot.get();
    const QString root = start.root;

    // This window scans no file tree: the sources are listed from the disk, read and written
    // through the editor.
    const auto sweptProvider = std::make_shared<DiskListedContentProvider>(
        [editorProvider = session->editorProvider] { return *editorProvider; },
        [root] { return root; });
    auto editorModel = std::make_shared<std::weak_ptr<CodeEditorModel>>();
    const auto effective = [session] {
        return effectiveRegistry(&session->projectRegistry, *session->vocabulary);
    };
    session->diagnostics = std::make_unique<EditorDiagnostics>(EditorDiagnostics::Options{
        .watcher = &session->folderWatcher,
        .inputs = {.registry = effective,
                   .contentProvider = [sweptProvider] { return ContentProviderRef(sweptProvider); },
                   .projectRoot = [root] { return root; },
                   .themeCatalog = [session] { return session->catalogues.themeCatalog(); }},
        .registryRoot = [vocabularyRoot = session->vocabularyRoot] { return *vocabularyRoot; },
        .editorIgnore = [editorModel](QuorlIssue issue, QString reason) -> Task<Result<void>> {
            const std::shared_ptr<CodeEditorModel> model = editorModel->lock();
            if (!model)
                co_return Result<void>();
            auto ignoring = model->ignoreIssue(std::move(issue), std::move(reason));
            co_return co_await std::move(ignoring);
        }});
    AnalysisProviders providers;
    providers.registry = effective;
    providers.planner = ComponentExtractor::shared();
    const ThemeCatalogSource themeCatalog = [session] {
        return session->catalogues.themeCatalog();
    };
    providers.themeCatalog = themeCatalog;
    providers.fontCatalog = [session] { return session->catalogues.fontCatalog(); };
    providers.assetCatalog = [session] { return session->catalogues.assetCatalog(); };
    // The agents reach the editor's tabs through its tool server, like an editor window's.
    EmbeddedMcpService::Options toolOptions;
    // The source tools read within the limits of every other read of the project's files.
    const InputLimits limits = InputLimits::fromEnvironment(toolOptions.environment, nullptr);
    toolOptions.sourceReadLimits = {.markupBytes = limits.markupBytes,
                                    .jsonBytes = limits.jsonBytes};
    session->tools = std::make_shared<EmbeddedMcpService>(toolOptions);
    SiteCaptureHandlers::installOn(session->tools,
                                   [root] { return std::optional<QString>(root); });
    auto findInFilesRequests = session->findInFilesRequests;
    CodeEditorModel::Options editorOptions{
        .documents = {.fileSystem = &session->fileSystem,
                      .projectRoot = root,
                      .watchHub = &session->watchHub,
                      .providers = providers},
        .measurer = std::make_unique<ParagraphLineMeasurer>(
            editorTextStyle(13, QString::fromUtf16(kQuorlCodeFontFamily))),
        .diagnosticsHub = &session->diagnostics->hub(),
        .mcpService = &session->tools->editorToolSlots(),
        .clipboard = [] { return tk::Binding::current().clipboard(); },
        // The bus and the desktop services belong to the platform thread.
        .reveal =
            [](const QString& path) {
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [path] { revealInFileManager(path); },
                    Qt::QueuedConnection);
            },
        .onFindInFiles =
            [findInFilesRequests] {
                findInFilesRequests->setValue(findInFilesRequests->value() + 1);
            },
    };
    useAnalyzerLanguageServices(editorOptions, themeCatalog);
    session->model = std::make_shared<CodeEditorModel>(std::move(editorOptions));
    *editorModel = session->model;
    const auto reanalyze = [model = session->model] { model->reanalyzeOpenDocuments(); };
    session->reanalysing.push_back(session->catalogues.themeChanged.addListener(reanalyze));
    session->reanalysing.push_back(session->catalogues.filesChanged.addListener(reanalyze));
    session->reanalysing.push_back(session->projectRegistry.registry().addListener(reanalyze));
    if (session->projectRoot) {
        session->catalogues.setProjectRoot(*session->projectRoot);
        if (Result<void> started =
                session->following.follow(session->folderWatcher, *session->projectRoot);
            !started)
            printError(u"quorl edit: the project's files are not followed: "_qs +
                       started.error().message);
    }
    // The preview's guests end before the sweep of child processes would end them from outside.
    if (start.preview)
        EngineShutdown::current().addStep(u"guest engines"_qs, shutdownAllGuests);
    EngineShutdown::current().addStep(
        u"edits"_qs, [session, exitCode = start.exitCode] { return writeEdits(session, exitCode); },
        StepOrder::last);
    *session->editorProvider = contentProviderOfEditor(session->model);
    session->tools->setContentProvider(*session->editorProvider);
    auto toolsStarting = session->tools->start(root, portForWorkspace(root));
    session->diagnostics->install(*session->tools);
    (void)std::move(toolsStarting).then([](Result<void> started) {
        if (!started)
            printError(u"quorl edit: the agents' tool server did not start: "_qs +
                       started.error().message);
    });

    session->texts = &resolveEditorLocalizations(QLocale::system().uiLanguages());
    // The editor's shipped screens (the empty window's welcome) come from the packaged assets;
    // without them the window shows its own note.
    if (const std::optional<QString> assets = packagedAssetFolder()) {
        session->chromeSource.bundle = std::make_shared<FolderContentBundle>(*assets);
        session->chromeSource.root = u"assets/sealed/editor_ui"_qs;
    }
    session->chromeAssets = std::make_unique<ChromeAssetLoader>(
        session->chromeSource,
        [](QString) -> Task<std::optional<QByteArray>> { co_return std::nullopt; });

    std::function<tk::ViewPtr()> preview;
    if (start.preview)
        preview = editPreview(session, root);
    auto attachRoot = [session, preview](tk::EngineConnection& connection) {
        ChromeAssetLoader* chromeAssets = session->chromeAssets.get();
        // The editor and its panels as the first page of a navigator, whose overlay takes their
        // dialogs and menus.
        auto editor = tk::make<EditorStateProvider>(
            {.controller = session->controller.get(),
             .child = editWindowLayout({.model = session->model,
                                        .hub = &session->diagnostics->hub(),
                                        .diagnostics = session->diagnostics.get(),
                                        .controller = session->controller.get(),
                                        .findInFilesRequests = session->findInFilesRequests,
                                        .welcomePage =
                                            [chromeAssets](tk::ViewPtr nativePage) {
                                                return editorWelcomePage(
                                                    [chromeAssets](QString key) {
                                                        return chromeAssets->loadMarkup(
                                                            std::move(key));
                                                    },
                                                    std::move(nativePage));
                                            },
                                        .preview = preview})});
        auto page = std::make_shared<tk::PageRoute>(tk::PageRoute::Options{
            .builder = [editor](tk::BuildContext&, const tk::AnimationPtr&) { return editor; }});
        auto navigator = tk::make<tk::Navigator>({.initialRoutes = {std::move(page)}});
        auto localized = tk::make<EditorLocalizationsScope>(
            {.texts = session->texts, .child = tk::make<tk::AppRoot>({.child = navigator})});
        connection.binding().attachRootView(
            EditorThemeScope::wrap(QuorlEditorTheme::dark(), localized));
    };
    std::shared_ptr<EngineMailbox> platform = start.platform;
    CommandWindow** window = start.window;
    platform->post([window, engine = &engine, thread = QThread::currentThread(), attachRoot] {
        if (*window)
            (*window)->attach(*engine, thread, attachRoot);
    });
    (void)openAll(
        session->model, session->vocabulary, &session->projectRegistry, session->projectRoot,
        start.files,
        [platform, window] {
            platform->post([window] {
                if (*window)
                    (*window)->show();
            });
        },
        [session, root] {
            *session->vocabularyRoot = root;
            session->diagnostics->followProject(root);
        });
}

} // namespace edit_command

int runEditCommand(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QStringList files;
    bool preview = true;
    for (const QString& arg : app.arguments().mid(2)) {
        if (arg == u"--no-preview") {
            preview = false;
            continue;
        }
        if (arg.startsWith(u"--"))
            return edit_command::usage();
        files << QDir::cleanPath(QFileInfo(arg).absoluteFilePath());
    }
    if (files.isEmpty())
        return edit_command::usage();
    for (const QString& file : files) {
        if (QFileInfo(file).isDir()) {
            edit_command::printError(file + u": is a folder"_qs);
            return 1;
        }
    }

    tk::FontRegistry::instance().ensureBundledFonts();
    const QString root = edit_command::workspaceFor(files);
    // Set by the engine's last shutdown step: 1 when a file kept text that could not be written.
    auto exitCode = std::make_shared<std::atomic<int>>(0);
    CommandWindow* window = nullptr;
    std::unique_ptr<EngineHost> host;
    EngineHost::Options options;
    options.entryPoints[QStringLiteral("main")] = [&host, &window, files, root, preview,
                                                   exitCode](EngineStart) -> Task<> {
        edit_command::startEditing({.files = files,
                                    .root = root,
                                    .preview = preview,
                                    .exitCode = exitCode,
                                    .platform = host->platformMailbox(),
                                    .window = &window});
        co_return;
    };
    if (preview) {
        options.platformPlugins.push_back(
            {QStringLiteral("guest_view"),
             [](PlatformPluginRegistrar& registrar) { GuestViewPlugin::registerWith(registrar); }});
        // The preview's screenshot asks where to save through the window's save dialog.
        options.platformPlugins.push_back(
            {QStringLiteral("edit_window"), [](PlatformPluginRegistrar& registrar) {
                 registrar.messenger().setMethodCallHandler(
                     kEditorWindowChannel.toString(), [](const MethodCall& call, MethodReply reply) {
                         if (call.method == u"pickSaveFile")
                             showSaveFileDialog(call.arguments, std::move(reply));
                         else
                             reply.notImplemented();
                     });
             }});
    }
    options.createWindow = [&window, &files, preview](EngineHost& engineHost,
                                                      const EngineStart& start) {
        auto made = std::make_unique<CommandWindow>(
            engineHost, start.id, u"Quorl - "_qs + QFileInfo(files.first()).fileName(),
            preview ? tk::Size{1440, 860} : tk::Size{1024, 768});
        window = made.get();
        return std::unique_ptr<EngineWindow>(std::move(made));
    };
    options.exit.exitProcess = [exitCode](int code) {
        QGuiApplication::exit(code != 0 ? code : exitCode->load());
    };
    host = std::make_unique<EngineHost>(std::move(options));
    host->setEngineEndedCallback([&host](EngineId) {
        if (host->engines().empty() && !host->isExiting())
            host->requestExit(QStringLiteral("the window closed"));
    });
    const Result<EngineId> started = host->startEngine(
        {QStringLiteral("main"), app.arguments(), QString(), QStringLiteral("edit"), nullptr});
    if (!started) {
        edit_command::printError(u"quorl edit: "_qs + started.error().message);
        return 1;
    }
    const int code = app.exec();
    host.reset();
    return code;
}

} // namespace quorl
