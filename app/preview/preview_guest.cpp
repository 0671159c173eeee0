/*
 * Brings the guest up on its engine: fills the renderer's hooks, initialises the plug-ins, then
 * attaches the widget tree that shows the document. The order matters, since the theme and string
 * controllers are built from the data loader and storage that installServices() has put into the
 * hooks. One FileViewFactory is shared by the hooks, the data loader and the root widget, so what
 * is set on it reaches all three. Folders are handed to the services as callbacks rather than as
 * fixed paths, because the open project can change later.
 */
#include "preview/preview_guest.h"

#include "preview/guest_bridge.h"
#include "preview/preview_app.h"
#include "preview/preview_diagnostics.h"
#include "preview/preview_environment.h"
#include "preview/preview_http.h"

#include "external_address.h"

#include "shell/http_cache_box.h"
#include "shell/http_mock_store.h"
#include "shell/record_store.h"

#include "analyzer/quorl_highlight.h"
#include "app_builders/app_builders_plugin.h"
#include "app_builders/app_navigation.h"
#include "common/app_logger.h"
#include "editor_core/quorl_code_highlighter.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "engine/engine_context.h"
#include "plugin_manager/plugin_manager.h"
#include "plugin_manager/preview_guest.h"
#include "render/components/font_registrar.h"
#include "render/data/strings_controller.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/project_image_provider.h"
#include "render/theme_controller.h"
#include "theme_scheme/default_theme.h"

#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/binding.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLocale>
#include <QMetaObject>
#include <QUrl>

namespace quorl {

namespace {

// What the guest keeps for its life, beside the renderer's hooks.
struct GuestRuntime {
    // Kept in an engine slot, not in the coroutine's frame, so that these objects outlive
    // runPreviewGuest().
    std::unique_ptr<PreviewSurface> surface;
    std::shared_ptr<QuorlThemeController> theme;
    std::shared_ptr<QuorlStringsController> strings;
};

// The ambient root is read when the provider is called, not when it is made. With the root /work/P
// the folder is /work/P/.quorl/http_mocks.
HttpMockStore::DirectoryProvider recordingFolder()
{
    return []() -> Task<std::optional<QString>> {
        const QString& ambient = GuestFolders::current().ambientRoot;
        // Without this check an empty root would give "/.quorl/http_mocks", a folder at the top of
        // the file system.
        if (ambient.isEmpty())
            co_return std::nullopt;
        co_return QDir::cleanPath(ambient + u"/.quorl/http_mocks"_qs);
    };
}

void installServices(const std::shared_ptr<FileViewFactory>& views)
{
    QuorlHostHooks& hooks = QuorlRegister::hooks();
    hooks.storage = std::make_shared<ProjectFileStorage>([] { return previewStoragePath(); });
    auto network = std::make_shared<PreviewHttpClient>();
    auto recorder = std::make_shared<HttpMockStore>(recordingFolder());
    // The recorder gets the plain client as well, so that requests with credentials can go out
    // without passing the store.
    hooks.httpClient = std::make_shared<GuestRecordingHttpClient>(recorder, network);
    hooks.httpHeaders = std::make_shared<StubHttpHeaders>();
    hooks.viewFactory = views;
    hooks.dataLoader = std::make_shared<FileDataLoader>(views);
    hooks.codeHighlighter =
        makeQuorlCodeHighlighter([](const QString& code) { return highlightQuorl(code); });
    hooks.httpCache = std::make_shared<HttpCacheBox>(
        []() -> Task<std::optional<QString>> { co_return previewCacheDir(); });
    hooks.recordStore = std::make_shared<RecordStore>(
        []() -> Task<std::optional<QString>> { co_return previewRecordsDir(); },
        u"quorl_records"_qs);
    QuorlProjectImageProvider::install();
    // A markup app's outside addresses go to the desktop by the rule "quorl view" follows.
    AppNavigation::current().openExternal = [](const QString& address) {
        QString why;
        if (const std::optional<QUrl> url = externalUrlToOpen(address, &why)) {
            // Queued to the application object, so the desktop is called from that object's thread
            // and not from inside the navigation. The URL is captured by value because the call
            // runs after this handler has returned.
            QMetaObject::invokeMethod(
                qApp, [url = *url] { QDesktopServices::openUrl(url); }, Qt::QueuedConnection);
            return;
        }
        logGuestLine(u"navigator: not opened: "_qs + address + u" ("_qs + why + u')');
    };
}

// The theme and strings of the content: the project's files once a document is open; the host
// tells the brightness and the language.
void installAmbientControllers(GuestRuntime& runtime)
{
    QuorlHostHooks& hooks = QuorlRegister::hooks();
    // Needs installServices() first: the loader and the storage are read from the hooks here, so
    // hooks filled afterwards would not be the ones passed.
    runtime.theme = QuorlThemeController::create(
        u"system"_qs, hooks.dataLoader, defaultThemeDocuments(), {.storage = hooks.storage});
    runtime.theme->setSystemBrightness(u"dark"_qs);
    runtime.strings =
        QuorlStringsController::create(u"system"_qs, hooks.dataLoader, {.storage = hooks.storage});
}

} // namespace

PreviewSurface::~PreviewSurface() = default;

// The last match wins: "--verbose a.quorl b.quorl" gives b.quorl. A word after an option counts
// too, so an option's value has to be joined to it with "=".
std::optional<QString> previewStartDocument(const QStringList& arguments)
{
    std::optional<QString> document;
    for (const QString& argument : arguments)
        if (!argument.startsWith(u'-'))
            document = argument;
    return document;
}

Task<> runPreviewGuest(QStringList arguments, PreviewGuestOptions options)
{
    EngineContext& engine = EngineContext::require();
    initializeAppLogger();
    QuorlIconFontRegistrar::registerDefault();

    auto views = std::make_shared<FileViewFactory>();
    installServices(views);
    GuestDiagnostics::current().installHooks();
    markPreviewGuest();

    // Markup apps (routes, route data, the PIN field) render in the guest as in an editor window.
    QuorlAppBuildersPlugin::registerWith();
    auto initializing = PluginManager::instance().initializeAll();
    // The builders are registered only after this wait, when the plug-ins have finished
    // initialising.
    co_await std::move(initializing);
    PluginManager::instance().registerQuorlBuilders();

    GuestRuntime& runtime = engine.slot<GuestRuntime>();
    installAmbientControllers(runtime);
    if (options.surfaceFactory)
        runtime.surface = options.surfaceFactory(engine);
    for (const QString& argument : arguments)
        if (argument.startsWith(u"--host-window="))
            logGuestLine(u"--host-window is not used on this platform"_qs);
    logGuestLine(u"the guest waits for its host's commands"_qs);
    // Only a pointer travels on to the widget scope, so texts given in the options must outlive
    // the root view.
    const EditorLocalizations* texts =
        options.texts ? options.texts
                      : &resolveEditorLocalizations(QLocale::system().uiLanguages());
    tk::Binding::current().attachRootView(tk::make<tk::AppRoot>(
        {.locale = u"en-US"_qs,
         .child = tk::make<EditorLocalizationsScope>(
             {.texts = texts,
              .child = tk::make<PreviewApp>(
                  {.document = previewStartDocument(arguments), .viewFactory = views})})}));
}

} // namespace quorl
