#include "edit_command.h"
#include "analyzer/refactoring/component_extractor.h"

#include "edit_file_system.h"
#include "edit_window_layout.h"
#include "editor/disk_listed_content_provider.h"
#include "editor/editor_content_provider.h"
#include "editor/editor_diagnostics.h"
#include "editor/embedded_mcp_service.h"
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
#include "common/app_logger.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editor_builders/panel_elements.h"
#include "editor_core/chrome_asset_loader.h"
#include "editor_core/content_bundle.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "engine/engine_context.h"
#include "engine_host/signal_watcher.h"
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
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMetaObject>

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
    printError(u"usage: quorl edit FILE..."_qs);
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

// The built-in element vocabulary, set once it has loaded.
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

// Ends with 1 when a file kept text that could not be written, naming each such file.
Task<> closeAfterWriting(std::shared_ptr<CodeEditorModel> model,
                         std::shared_ptr<EmbeddedMcpService> tools, const EditFileSystem* files)
{
    auto writing = model->dispose();
    co_await std::move(writing);
    // The agents' server and its registry row and token file go before the process does.
    auto stopping = tools->stop();
    co_await std::move(stopping);
    for (const auto& [path, reason] : files->unwritten())
        printError(u"quorl edit: "_qs + path + u" is not saved: "_qs + reason);
    QGuiApplication::exit(files->unwritten().empty() ? 0 : 1);
}

// The one way out, whether the window closed or a signal came: every open document's unsaved
// edits are written (a write in flight finishes first), then the application quits. A second
// signal while that runs ends the process at once; writes are atomic, so a file then holds its
// old text or its new one, never a part.
class EditExit {
public:
    EditExit(std::shared_ptr<CodeEditorModel> model, std::shared_ptr<EmbeddedMcpService> tools,
             const EditFileSystem& files)
        : m_model(std::move(model))
        , m_tools(std::move(tools))
        , m_files(&files)
    {}

    void windowClosed() { begin(); }

    void signalled(int signal)
    {
        if (m_started) {
            printError(u"quorl edit: ending without waiting for the last writes"_qs);
            QGuiApplication::exit(128 + signal);
            return;
        }
        begin();
    }

private:
    void begin()
    {
        if (m_started)
            return;
        m_started = true;
        (void)closeAfterWriting(m_model, m_tools, m_files);
    }

    std::shared_ptr<CodeEditorModel> m_model;
    std::shared_ptr<EmbeddedMcpService> m_tools;
    const EditFileSystem* m_files;
    bool m_started = false;
};

} // namespace edit_command

int runEditCommand(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QStringList files;
    for (const QString& arg : app.arguments().mid(2)) {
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
    EngineContext engine({{}, u"edit"_qs});
    EngineContext::Scope scope(engine);
    initializeAppLogger();

    const QString root = edit_command::workspaceFor(files);
    EditFileSystem fileSystem(root, files);
    // One watch of the project for every open file: another program's change reloads a clean
    // buffer and is asked about over unsaved edits.
    InotifyFolderWatcher folderWatcher;
    DocumentWatchHub watchHub(folderWatcher, root);
    auto vocabulary = std::make_shared<std::shared_ptr<const BuilderRegistry>>();
    // The project as the analysis sees it: its vocabulary, its files, fonts and theme tokens,
    // followed as they change on disk. Files outside a project are checked against none.
    const std::optional<QString> projectRoot = findProjectRoot(root);
    ProjectBuilderRegistry projectRegistry([vocabulary] { return *vocabulary; });
    WorkspaceCatalogues catalogues(
        {.readTheme = [](const QString& folder) { return *readProjectThemeCatalog(folder); }});
    // Problems lists every source of the project, not only the open ones; the sweeps start once
    // the vocabulary they check against is in.
    auto editorProvider = std::make_shared<ContentProviderRef>();
    // This window scans no file tree: the sources are listed from the disk, read and written
    // through the editor.
    const auto sweptProvider = std::make_shared<DiskListedContentProvider>(
        [editorProvider] { return *editorProvider; }, [root] { return root; });
    auto editorModel = std::make_shared<std::weak_ptr<CodeEditorModel>>();
    auto vocabularyRoot = std::make_shared<QString>();
    EditorDiagnostics diagnostics(
        {.watcher = &folderWatcher,
         .inputs = {.registry =
                        [vocabulary, &projectRegistry] {
                            return effectiveRegistry(&projectRegistry, *vocabulary);
                        },
                    .contentProvider =
                        [sweptProvider] { return ContentProviderRef(sweptProvider); },
                    .projectRoot = [root] { return root; },
                    .themeCatalog = [&catalogues] { return catalogues.themeCatalog(); }},
         .registryRoot = [vocabularyRoot] { return *vocabularyRoot; },
         .editorIgnore = [editorModel](QuorlIssue issue, QString reason) -> Task<Result<void>> {
             const std::shared_ptr<CodeEditorModel> model = editorModel->lock();
             if (!model)
                 co_return Result<void>();
             auto ignoring = model->ignoreIssue(std::move(issue), std::move(reason));
             co_return co_await std::move(ignoring);
         }});
    DiagnosticsHub& hub = diagnostics.hub();
    AnalysisProviders providers;
    providers.registry = [vocabulary, &projectRegistry] {
        return effectiveRegistry(&projectRegistry, *vocabulary);
    };
    providers.planner = ComponentExtractor::shared();
    const ThemeCatalogSource themeCatalog = [&catalogues] { return catalogues.themeCatalog(); };
    providers.themeCatalog = themeCatalog;
    providers.fontCatalog = [&catalogues] { return catalogues.fontCatalog(); };
    providers.assetCatalog = [&catalogues] { return catalogues.assetCatalog(); };
    auto findInFilesRequests = std::make_shared<ValueNotifier<int>>(0);
    // The agents reach the editor's tabs through its tool server, like an editor window's.
    EmbeddedMcpService::Options toolOptions;
    // The source tools read within the limits of every other read of the project's files.
    const InputLimits limits = InputLimits::fromEnvironment(toolOptions.environment, nullptr);
    toolOptions.sourceReadLimits = {.markupBytes = limits.markupBytes,
                                    .jsonBytes = limits.jsonBytes};
    auto tools = std::make_shared<EmbeddedMcpService>(toolOptions);
    CodeEditorModel::Options editorOptions{
        .documents = {.fileSystem = &fileSystem,
                      .projectRoot = root,
                      .watchHub = &watchHub,
                      .providers = providers},
        .measurer = std::make_unique<ParagraphLineMeasurer>(
            editorTextStyle(13, QString::fromUtf16(kQuorlCodeFontFamily))),
        .diagnosticsHub = &hub,
        .mcpService = &tools->editorToolSlots(),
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
    auto model = std::make_shared<CodeEditorModel>(std::move(editorOptions));
    *editorModel = model;
    // A new catalogue or vocabulary changes what the open documents' problems are.
    const auto reanalyze = [model] { model->reanalyzeOpenDocuments(); };
    Subscription followingTheme = catalogues.themeChanged.addListener(reanalyze);
    Subscription followingFiles = catalogues.filesChanged.addListener(reanalyze);
    Subscription followingVocabulary = projectRegistry.registry().addListener(reanalyze);
    ProjectFilesFollower following(catalogues, projectRegistry);
    if (projectRoot) {
        catalogues.setProjectRoot(*projectRoot);
        if (Result<void> started = following.follow(folderWatcher, *projectRoot); !started)
            edit_command::printError(u"quorl edit: the project's files are not followed: "_qs +
                                     started.error().message);
    }
    // Unsaved edits are written before the process ends, on the window's close, SIGINT and
    // SIGTERM alike. Made before the window, so that it outlives it.
    edit_command::EditExit editExit(model, tools, fileSystem);
    *editorProvider = contentProviderOfEditor(model);
    tools->setContentProvider(*editorProvider);
    auto toolsStarting = tools->start(root, portForWorkspace(root));
    diagnostics.install(*tools);
    (void)std::move(toolsStarting).then([](Result<void> started) {
        if (!started)
            edit_command::printError(u"quorl edit: the agents' tool server did not start: "_qs +
                                     started.error().message);
    });
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&app, &QGuiApplication::lastWindowClosed,
                     [&editExit] { editExit.windowClosed(); });
    SignalWatcher signalWatcher([&editExit](int signal) { editExit.signalled(signal); });
    if (!signalWatcher.isActive())
        edit_command::printError(
            u"quorl edit: SIGINT and SIGTERM end the editor without writing"_qs);

    const EditorLocalizations& texts = resolveEditorLocalizations(QLocale::system().uiLanguages());

    // The editor's shipped screens (the empty window's welcome) come from the packaged assets;
    // without them the window shows its own note.
    FixedChromeContentSource chromeSource;
    if (const std::optional<QString> assets = packagedAssetFolder()) {
        chromeSource.bundle = std::make_shared<FolderContentBundle>(*assets);
        chromeSource.root = u"assets/sealed/editor_ui"_qs;
    }
    ChromeAssetLoader chromeAssets(
        chromeSource, [](QString) -> Task<std::optional<QByteArray>> { co_return std::nullopt; });

    tk::WindowHost window(engine, {.title = u"Quorl - "_qs + QFileInfo(files.first()).fileName(),
                                   .size = {1024, 768},
                                   .background = QuorlEditorTheme::dark().colors().backgroundPage});
    // The outline's go-to-line and the active document's analysis reach the editor through it.
    auto controller = std::make_shared<EditorStateController>();
    window.postToEngine([model, controller, findInFilesRequests, &hub, &diagnostics, &texts,
                         &chromeAssets](tk::EngineConnection& connection) {
        // The editor and its panels as the first page of a navigator, whose overlay takes their
        // dialogs and menus.
        auto editor = tk::make<EditorStateProvider>(
            {.controller = controller.get(),
             .child = editWindowLayout({.model = model,
                                        .hub = &hub,
                                        .diagnostics = &diagnostics,
                                        .controller = controller.get(),
                                        .findInFilesRequests = findInFilesRequests,
                                        .welcomePage = [&chromeAssets](tk::ViewPtr nativePage) {
                                            return editorWelcomePage(
                                                [&chromeAssets](QString key) {
                                                    return chromeAssets.loadMarkup(std::move(key));
                                                },
                                                std::move(nativePage));
                                        }})});
        auto page = std::make_shared<tk::PageRoute>(tk::PageRoute::Options{
            .builder = [editor](tk::BuildContext&, const tk::AnimationPtr&) { return editor; }});
        auto navigator = tk::make<tk::Navigator>({.initialRoutes = {std::move(page)}});
        auto localized = tk::make<EditorLocalizationsScope>(
            {.texts = &texts, .child = tk::make<tk::AppRoot>({.child = navigator})});
        connection.binding().attachRootView(
            EditorThemeScope::wrap(QuorlEditorTheme::dark(), localized));
    });
    (void)edit_command::openAll(
        model, vocabulary, &projectRegistry, projectRoot, files, [&window] { window.show(); },
        [&diagnostics, vocabularyRoot, root] {
            *vocabularyRoot = root;
            diagnostics.followProject(root);
        });

    return app.exec();
}

} // namespace quorl
