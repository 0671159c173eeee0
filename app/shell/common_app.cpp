/*
 * Brings the application up in stages. runCommonStartup() starts logging, plugins and storage and
 * attaches the root view; the view's state calls setupDependencies(), which fills the renderer's
 * hooks, and then runs resolveProjectConfig() as a gate, with a black area on screen until it is
 * through. The stages share CommonAppServices, a slot of the engine context that several callbacks
 * look up anew when they run. The set-up has to come before the gate, which uses the content
 * source and the hooks made there.
 */
#include "shell/common_app.h"
#include "shell/http_cache_box.h"
#include "shell/secret_service_store.h"

#include "editor_core/file_picker.h"

#include "common/accept_language.h"
#include "shell/build_settings.h"
#include "shell/common_http.h"
#include "shell/content_hooks.h"
#include "shell/design_scale_scope.h"
#include "shell/dev_content_source.h"
#include "shell/http_content_transport.h"
#include "shell/http_mock_store.h"
#include "shell/http_transport.h"
#include "shell/key_value_storage.h"
#include "shell/quorl_content_source.h"
#include "shell/record_store.h"
#include "shell/runtime_ambient.h"
#include "shell/screen_view.h"

#include "common/app_logger.h"
#include "editor_core/content_bundle.h"
#include "engine/engine_context.h"
#include "plugin_manager/agent_backend_router.h"
#include "plugin_manager/plugin_manager.h"
#include "plugin_manager/startup_trace.h"
#include "render/ambient_scope.h"
#include "render/ambient_theme.h"
#include "render/components/font_registrar.h"
#include "render/data/records_controller.h"
#include "render/element_register.h"
#include "render/host_hooks.h"

#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/layout_views.h"

#include <QDir>
#include <QFile>
#include <QLocale>

namespace quorl {

namespace {

// The editor's own hosts: the ones the device id may reach.
QSet<QString> editorOwnHosts(const BuildSettings& settings)
{
    // Only host names are collected: scheme, port and path are dropped, and a setting whose URL
    // has no host adds nothing. Two settings on one host give one entry.
    QSet<QString> hosts;
    for (QStringView key : {kSettingContentBaseUrl, kSettingPlatformApiUrl}) {
        if (const std::optional<QString> url = settings.value(key)) {
            const QString host = QUrl(*url).host();
            if (!host.isEmpty())
                hosts.insert(host);
        }
    }
    return hosts;
}

QByteArray readMachineId()
{
    QFile file(QStringLiteral("/etc/machine-id"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // Reads at most 256 bytes and trims them, so the newline that ends the file does not become
    // part of the id. A file that cannot be opened gives an empty id instead of an error.
    return file.read(256).trimmed();
}

// Routed views of the interface are its screens.
class DefaultQuorlViewFactory final : public QuorlViewFactory {
public:
    tk::ViewPtr buildView(const QString& viewPath) override
    {
        return tk::make<QuorlScreenView>({.viewPath = viewPath});
    }
};

// The system's languages as language tags; the C locale names none.
QStringList systemLanguages()
{
    QStringList languages = QLocale::system().uiLanguages();
    languages.removeIf([](const QString& tag) { return tag == u"C" || tag == u"POSIX"; });
    return languages;
}

void refreshAcceptLanguage(CommonAppServices& services)
{
    // Does nothing before setupDependencies() has made the headers. Otherwise the languages are
    // read from the system again, so a later call picks up what has changed there.
    if (!services.headers)
        return;
    services.headers->setLanguage(acceptLanguageHeader(systemLanguages()));
}

} // namespace

namespace {

// The upload element's picker: the desktop's file dialog, on the platform thread.
class DesktopFilePicker final : public QuorlFilePickerInterface {
public:
    Task<std::vector<QuorlPickedFile>> pickFiles(QuorlFilePickRequest request) override
    {
        auto picking = pickDesktopFiles(std::move(request));
        Result<std::vector<QuorlPickedFile>> picked = co_await std::move(picking);
        // An error from the dialog becomes an empty list, so the upload element sees no files and
        // no failure.
        co_return picked ? std::move(*picked) : std::vector<QuorlPickedFile>{};
    }
};

} // namespace

// Needs a current engine context. The services belong to that engine, so engines of one process do
// not share storage, headers or content.
CommonAppServices& CommonAppServices::current()
{
    return EngineContext::require().slot<CommonAppServices>();
}

void CommonAppServices::handOver(const QuorlFileRequest& request) const
{
    // Made on first use and shared by the process; an opener given in the options takes its place,
    // which lets a caller catch the hand-over.
    static PlatformDesktopOpener desktop;
    DesktopOpener& opener = options && options->opener ? *options->opener : desktop;
    handOverFile(request, opener);
}

// ---- The chain

Task<Result<void>> runCommonStartup(std::shared_ptr<CommonAppOptions> options)
{
    // Trace and logger come before the plugins, so that plugin initialization can already be
    // traced and logged.
    StartupTrace::begin(StartupTrace::enabledByEnvironment());
    initializeAppLogger();
    PluginManager& plugins = PluginManager::instance();
    (void)installAgentRouter(plugins);
    auto initializing = plugins.initializeAll();
    co_await std::move(initializing);

    CommonAppServices& services = CommonAppServices::current();
    services.options = options;
    // mkpath() also succeeds when the folder exists, so first and later starts take the same way.
    // A failure ends the chain here, because the preferences file lives in this folder.
    if (!QDir().mkpath(options->supportDirectory))
        co_return fail(QStringLiteral("storage.directory"),
                       u"Cannot create the application support folder " +
                           options->supportDirectory);
    auto storage = std::make_shared<PreferencesFileStorage>(
        QDir(options->supportDirectory).filePath(QStringLiteral("preferences.json")));
    if (Result<void> ready = storage->init(); !ready)
        co_return tl::unexpected(ready.error());
    // Published only after init() has succeeded: setupDependencies() takes a storage it finds here
    // as ready and does not initialize it again.
    services.storage = std::move(storage);
    StartupTrace::mark(QStringLiteral("app storage"));

    // Marked first: attaching builds the root view, whose state starts the set-up at once.
    StartupTrace::mark(QStringLiteral("runApp"));
    tk::Binding::current().attachRootView(
        tk::make<tk::AppRoot>({.child = tk::make<CommonAppView>({.options = options})}));
    co_return Result<void>();
}

// ---- The host wiring

void setupDependencies(const std::shared_ptr<CommonAppOptions>& options)
{
    // Expects to run before the gate. The options are stored again because a caller may build the
    // root view without runCommonStartup().
    CommonAppServices& services = CommonAppServices::current();
    services.options = options;
    QuorlHostHooks& hooks = QuorlRegister::hooks();
    // Not null from here on, so the code below can dereference it whether or not the build carries
    // settings.
    const std::shared_ptr<const BuildSettings> settings =
        options->buildSettings ? options->buildSettings : std::make_shared<NoBuildSettings>();

    // Headers and storage.
    const QString userAgent = generateUserAgent(options->version);
    services.headers = std::make_shared<CommonHttpHeaders>(
        deviceUidFrom(readMachineId()), userAgent, acceptLanguageHeader(systemLanguages()));
    if (!services.storage) {
        // A set-up without the chain (tests): preferences that live in memory.
        services.storage = std::make_shared<PreferencesFileStorage>(QString());
        (void)services.storage->init();
    }
    hooks.storage = std::make_shared<AdapterQuorlStorage>(services.storage);
    // Sign-in tokens of the markup's sessions: the desktop's Secret Service, else memory.
    hooks.secrets = SecretServiceStore::connect();

    // HTTP: the network, retried on 503, the common client, the renderer's adapter, and the
    // recorded responses in front.
    std::shared_ptr<PlatformHttpClient> network =
        options->network ? options->network : std::make_shared<NetworkHttpClient>();
    auto common = std::make_shared<CommonHttpClient>(
        std::make_shared<RetryingHttpClient>(std::move(network)));
    auto adapter = std::make_shared<AdapterQuorlHttpClient>(services.headers, common,
                                                            editorOwnHosts(*settings));
    // Copied out of the options, so the callback below holds the function itself and does not
    // depend on the options object.
    auto mocksDirectory = options->httpMocksDirectory;
    auto mocks =
        std::make_shared<HttpMockStore>([mocksDirectory]() -> Task<std::optional<QString>> {
            if (!mocksDirectory)
                co_return std::nullopt;
            auto asking = mocksDirectory();
            std::optional<QString> folder = co_await std::move(asking);
            co_return folder;
        });
    hooks.httpClient = std::make_shared<MockQuorlHttpClient>(std::move(mocks), std::move(adapter));
    hooks.httpHeaders = std::make_shared<AdapterQuorlHttpHeaders>(services.headers);
    hooks.viewFactory = std::make_shared<DefaultQuorlViewFactory>();
    hooks.filePicker = std::make_shared<DesktopFilePicker>();
    // Looks the services up at the time of the call instead of capturing the reference taken
    // above, so it uses the engine that is current then.
    hooks.fileHandOver = [](QuorlFileRequest request) -> Task<> {
        CommonAppServices::current().handOver(request);
        co_return;
    };

    DevContentSource::install({options->environment, options->developmentBuild, options->watcher});

    const QString support = options->supportDirectory;
    auto supportFolder = [support]() -> Task<std::optional<QString>> {
        // An empty support directory is reported as no folder, to the record store and the HTTP
        // cache alike, so neither is given an empty path to work with.
        if (support.isEmpty())
            co_return std::nullopt;
        // A copy: returning the captured text itself would move it out of the callback.
        co_return std::optional<QString>(support);
    };
    hooks.recordStore =
        std::make_shared<RecordStore>(supportFolder, QStringLiteral("quorl_records"));
    hooks.httpCache = std::make_shared<HttpCacheBox>(supportFolder);

    // The interface's content: the application content source over the shipped assets.
    const QString root = RuntimeProjectConfig::kProjectRoot.toString();
    AppContentSource::Options contentOptions{.assets = options->assets,
                                             .projectRoot = root,
                                             .supportDirectory = options->supportDirectory,
                                             .buildSettings = settings,
                                             .environment = options->environment,
                                             .transport = options->transport,
                                             .now = options->now,
                                             .reloadAmbient = [] { RuntimeAmbient::reload(); }};
    // Has to be filled in before the options are moved into AppContentSource, whose setUp() gives
    // up the revision machinery when there is no transport factory. The default gets its own
    // client because it needs the configuration's base address, which is known only after attach()
    // has read it.
    if (!contentOptions.transport) {
        contentOptions.transport = [common](const RuntimeContentConfig& config) {
            auto client = std::make_shared<CommonHttpClient>(
                std::make_shared<RetryingHttpClient>(std::make_shared<NetworkHttpClient>()),
                config.contentBaseUrl);
            return std::make_shared<HttpContentTransport>(client, config.buildCertificate,
                                                          config.buildCertificateChain);
        };
    }
    services.content = std::make_unique<AppContentSource>(std::move(contentOptions));
    hooks.contentBundle = std::make_shared<QuorlContentBundle>(options->assets);
    hooks.contentRoot = root;
    // The same notifier that ContentGenerationView receives in build(), so the renderer and the
    // root view see one counter.
    hooks.contentGeneration = services.content->generation();
    // A loader that is already set is kept, so a caller can put its own in front of the
    // application's content.
    if (!hooks.dataLoader)
        hooks.dataLoader =
            std::make_shared<ContentSourceDataLoader>(services.content->contentSource());
    // viewLoader() is asked at each call, so the loader appears once attach() has made the stored
    // reader, with no second registration. Before that an empty loader is returned.
    QuorlViewLoader::setContentViewLoader([] {
        CommonAppServices& current = CommonAppServices::current();
        return current.content ? current.content->viewLoader() : QuorlViewLoader::SourceLoader();
    });

    PluginManager::instance().registerQuorlBuilders();
    refreshAcceptLanguage(services);
}

// ---- The gate

Task<RuntimeProjectConfig> resolveProjectConfig()
{
    QuorlIconFontRegistrar::registerDefault();
    StartupTrace::mark(QStringLiteral("gate: default icon font"));

    CommonAppServices& services = CommonAppServices::current();
    // Awaited before project.json is read: attach() decides which revision is in use, and a
    // manifest read earlier could come from other content than the screens that follow.
    auto attaching = services.content->attach();
    co_await std::move(attaching);
    StartupTrace::mark(QStringLiteral("gate: content source"));

    const std::shared_ptr<QuorlContentSource> source = services.content->contentSource();
    auto reading = source->loadString(QStringLiteral("project.json"));
    const std::optional<QString> manifestText = co_await std::move(reading);
    // A missing or unreadable manifest does not stop the gate. The empty result is passed on to
    // the ambient set-up and to fromManifest(), which both accept an optional.
    const std::optional<ProjectManifest> manifest =
        RuntimeProjectConfig::manifestFromText(manifestText);
    StartupTrace::mark(QStringLiteral("gate: manifest"));

    const std::shared_ptr<CommonAppOptions>& options = services.options;
    // The ambient set-up gets a loader made directly over the content source, while fonts and
    // records below use the hook's loader, which a caller may have replaced.
    RuntimeAmbient::setup({.manifest = manifest,
                           .root = RuntimeProjectConfig::kProjectRoot.toString(),
                           .storage = QuorlRegister::hooks().storage,
                           .assets = options ? options->assets : nullptr,
                           .contentLoader = std::make_shared<ContentSourceDataLoader>(source)});
    StartupTrace::mark(QStringLiteral("gate: ambient"));

    auto registering = QuorlFontRegistrar::registerFromLoader(QuorlRegister::hooks().dataLoader);
    co_await std::move(registering);
    StartupTrace::mark(QStringLiteral("gate: project fonts"));

    // The record schema and fixtures before the first screen loads a collection.
    if (const auto records =
            QuorlRecordsController::ensureCurrent(QuorlRegister::hooks().recordStore)) {
        // Awaited inside the gate, so no screen can ask for a collection before the project's
        // schema is attached.
        auto attaching = records->attachProject(QuorlRegister::hooks().dataLoader);
        co_await std::move(attaching);
        StartupTrace::mark(QStringLiteral("gate: record schema"));
    }
    co_return RuntimeProjectConfig::fromManifest(manifest);
}

// ---- The root view

namespace {

class CommonAppState final : public tk::State<CommonAppView> {
public:
    void initState() override
    {
        // Comes before runGate(), which dereferences services.content at once. The gate is not
        // awaited: initState() returns and build() draws the placeholder meanwhile.
        setupDependencies(view().props().options);
        StartupTrace::mark(QStringLiteral("setupDependencies"));
        (void)runGate(anchor());
    }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        CommonAppServices& services = CommonAppServices::current();
        // Until the gate sets this flag, services.config still holds its defaults and the ambient
        // scope may not be set up, so nothing of the interface is built.
        if (!services.ready)
            return tk::make<tk::ColoredBox>(
                {.color = tk::Color(0xFF000000), .child = tk::SizedBox::expand()});
        const std::shared_ptr<QuorlAmbientScope> scope = RuntimeAmbient::scope();
        // Copied into the builder, which runs again later. Each new generation value makes a new
        // QuorlScreenView for this path, and so the bump in applyPending() reaches the screen.
        const QString entry = services.config.entryView;
        return tk::make<QuorlAmbientTheme>(
            {.child = tk::make<DesignScaleScope>(
                 {.designWidth = services.config.designWidth,
                  .child = tk::make<ContentGenerationView>(
                      {.generation = services.content->generation(),
                       .builder = [entry](tk::BuildContext&, std::int64_t) -> tk::ViewPtr {
                           return tk::make<QuorlScreenView>({.viewPath = entry});
                       }})}),
             .scope = scope.get()});
    }

private:
    Task<> runGate(tk::StateAnchor anchor)
    {
        auto resolving = resolveProjectConfig();
        const RuntimeProjectConfig config = co_await std::move(resolving);
        CommonAppServices& services = CommonAppServices::current();
        // Stored before ready is set, because build() reads the configuration as soon as it sees
        // the flag.
        services.config = config;
        // The view may have been removed while the gate was waiting. setState() needs a mounted
        // state, so the flag is then set directly, and a state created later finds the services
        // ready.
        if (!anchor.mounted()) {
            services.ready = true;
            co_return;
        }
        setState([&services] { services.ready = true; });
        // Deferred until the frame has been drawn, so that health is reported for content that was
        // really shown. If a revision brings the process down while its first screen is being
        // built, noteHealthy() is not reached and the start stays counted as one without success.
        postFrame([] {
            StartupTrace::mark(QStringLiteral("FIRST FRAME past the gate"));
            CommonAppServices& current = CommonAppServices::current();
            current.content->noteHealthy();
            // The window is shown: the application is resumed, and periodic content checks may
            // run from now on (the toolkit reports no later lifecycle changes yet).
            current.content->resume();
            LogFacade(QStringLiteral("CommonAppState")).info(current.content->status().toText());
            refreshAcceptLanguage(current);
        });
    }
};

} // namespace

std::unique_ptr<tk::StateBase> CommonAppView::createState() const
{
    return std::make_unique<CommonAppState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::CommonAppView)
