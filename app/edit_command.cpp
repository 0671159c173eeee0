#include "edit_command.h"
#include "analyzer/refactoring/component_extractor.h"

#include "edit_file_system.h"
#include "edit_window_layout.h"
#include "editor/editor_content_provider.h"
#include "editor/embedded_mcp_service.h"
#include "element_vocabulary.h"
#include "file_manager_reveal.h"
#include "input_limits.h"
#include "project_root.h"
#include "project_theme_catalog.h"

#include "code_editor/analyzer_language_services.h"
#include "code_editor/code_editor_model.h"
#include "code_editor/diagnostics_hub.h"
#include "code_editor/document_watch_hub.h"
#include "code_editor/editor_state_controller.h"
#include "common/app_logger.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editing/guest_inspector_bus.h"
#include "editor_builders/panel_elements.h"
#include "editor_core/chrome_asset_loader.h"
#include "editor_core/content_bundle.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "engine/engine_context.h"
#include "engine/engine_mailbox.h"
#include "engine_host/engine_host.h"
#include "guest_view_plugin/guest_view_plugin.h"
#include "preview/preview_panel_widget.h"
#include "vocabulary/builder_registry.h"
#include "vocabulary/packaged_assets.h"
#include "watch/inotify_folder_watch.h"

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
Task<> openAll(std::shared_ptr<CodeEditorModel> model, VocabularySlot vocabulary, QString root,
               QStringList files, std::function<void()> shown)
{
    // The vocabulary comes first, so that the first analysis of each file checks its elements.
    auto loading = loadElementVocabulary(root);
    Result<std::shared_ptr<const BuilderRegistry>> loaded = co_await std::move(loading);
    if (loaded)
        *vocabulary = *loaded;
    else
        printError(u"quorl edit: no element vocabulary ("_qs + loaded.error().message +
                   u"); element checks are left out"_qs);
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

// The window of the command's engine, on the platform thread: made when the engine starts, given
// its view host once the engine runs, shown once the first file is in its tab.
class EditWindow final : public EngineWindow, public QObject {
public:
    EditWindow(EngineHost& host, EngineId engine, QString title, tk::Size size)
        : m_host(host)
        , m_engine(engine)
        , m_title(std::move(title))
        , m_size(size)
    {}
    ~EditWindow() override
    {
        // Still attached here means the engine never let go: its thread is gone.
        if (m_view)
            (void)m_view.release();
    }

    void attach(EngineContext& engine, QThread* thread,
                std::function<void(tk::EngineConnection&)> attachRoot)
    {
        m_view = std::make_unique<tk::WindowHost>(
            engine,
            tk::WindowHost::Options{.title = m_title,
                                    .size = m_size,
                                    .background = QuorlEditorTheme::dark().colors().backgroundPage,
                                    .engineThread = thread});
        m_view->installEventFilter(this);
        m_view->postToEngine(std::move(attachRoot));
        if (m_showWhenAttached)
            m_view->show();
    }

    void show()
    {
        m_showWhenAttached = true;
        if (m_view)
            m_view->show();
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
        return false;
    }

private:
    EngineHost& m_host;
    EngineId m_engine;
    QString m_title;
    tk::Size m_size;
    std::unique_ptr<tk::WindowHost> m_view;
    bool m_showWhenAttached = false;
};

struct EditStart {
    QStringList files;
    QString root;
    bool preview = true;
    std::shared_ptr<std::atomic<int>> exitCode;
    std::shared_ptr<EngineMailbox> platform;
    EditWindow** window = nullptr;
};

// What the command's editor keeps, on the engine's thread, for the engine's life.
struct EditSession {
    explicit EditSession(const EditStart& start)
        : fileSystem(start.root, start.files)
        , watchHub(folderWatcher, start.root)
    {}

    DiagnosticsHub hub;
    EditFileSystem fileSystem;
    // One watch of the project for every open file: another program's change reloads a clean
    // buffer and is asked about over unsaved edits.
    InotifyFolderWatcher folderWatcher;
    DocumentWatchHub watchHub;
    VocabularySlot vocabulary = std::make_shared<std::shared_ptr<const BuilderRegistry>>();
    std::shared_ptr<EmbeddedMcpService> tools;
    std::shared_ptr<CodeEditorModel> model;
    std::shared_ptr<ValueNotifier<int>> findInFilesRequests =
        std::make_shared<ValueNotifier<int>>(0);
    std::shared_ptr<EditorStateController> controller = std::make_shared<EditorStateController>();
    FixedChromeContentSource chromeSource;
    std::unique_ptr<ChromeAssetLoader> chromeAssets;
    const EditorLocalizations* texts = nullptr;
    GuestInspectorBus inspectorBus;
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

// The live preview of the active tab, right of the code.
std::function<tk::ViewPtr()> editPreview(EditSession* session, QString root)
{
    auto services = [session, root] {
        return PreviewPanelServices{
            .fileSystem = &session->fileSystem,
            .diagnostics = &session->hub,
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
        };
    };
    return [session, services] {
        return tk::make<EditorPreviewPanel>({.key = tk::valueKey(Value(u"edit:preview"_qs)),
                                             .model = session->model,
                                             .services = services});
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

    AnalysisProviders providers;
    providers.registry = [vocabulary = session->vocabulary] { return *vocabulary; };
    providers.planner = ComponentExtractor::shared();
    const auto themeCatalog = projectThemeCatalogSource([root] { return root; });
    providers.themeCatalog = themeCatalog;
    // The agents reach the editor's tabs through its tool server, like an editor window's.
    EmbeddedMcpService::Options toolOptions;
    // The source tools read within the limits of every other read of the project's files.
    const InputLimits limits = InputLimits::fromEnvironment(toolOptions.environment, nullptr);
    toolOptions.sourceReadLimits = {.markupBytes = limits.markupBytes,
                                    .jsonBytes = limits.jsonBytes};
    session->tools = std::make_shared<EmbeddedMcpService>(toolOptions);
    auto findInFilesRequests = session->findInFilesRequests;
    CodeEditorModel::Options editorOptions{
        .documents = {.fileSystem = &session->fileSystem,
                      .projectRoot = root,
                      .watchHub = &session->watchHub,
                      .providers = providers},
        .measurer = std::make_unique<ParagraphLineMeasurer>(
            editorTextStyle(13, QString::fromUtf16(kQuorlCodeFontFamily))),
        .diagnosticsHub = &session->hub,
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
    EngineShutdown::current().addStep(
        u"edits"_qs, [session, exitCode = start.exitCode] { return writeEdits(session, exitCode); },
        StepOrder::last);
    session->tools->setContentProvider(contentProviderOfEditor(session->model));
    auto toolsStarting = session->tools->start(root, portForWorkspace(root));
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
                                        .hub = &session->hub,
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
    EditWindow** window = start.window;
    platform->post([window, engine = &engine, thread = QThread::currentThread(), attachRoot] {
        if (*window)
            (*window)->attach(*engine, thread, attachRoot);
    });
    (void)openAll(session->model, session->vocabulary, root, start.files, [platform, window] {
        platform->post([window] {
            if (*window)
                (*window)->show();
        });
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
    edit_command::EditWindow* window = nullptr;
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
    if (preview)
        options.platformPlugins.push_back(
            {QStringLiteral("guest_view"),
             [](PlatformPluginRegistrar& registrar) { GuestViewPlugin::registerWith(registrar); }});
    options.createWindow = [&window, &files, preview](EngineHost& engineHost,
                                                      const EngineStart& start) {
        auto made = std::make_unique<edit_command::EditWindow>(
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
