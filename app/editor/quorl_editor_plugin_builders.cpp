// The editor plug-in's element builders.

#include "editor/quorl_editor_plugin.h"

#include "editor/documentation_wiring.h"
#include "editor/editor_builders.h"
#include "editor/editor_diagnostics.h"
#include "editor/embedded_mcp_service.h"
#include "editor/studio_preview_panel.h"

#include "agent_chat/chat_image_store.h"
#include "agent_chat/chat_media_element.h"

#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/host_interfaces.h"
#include "render/project_image_provider.h"

#include "ai_ui/chrome/chrome_assets.h"
#include "ai_ui/data/ai_ui_builders.h"
#include "ai_ui/keymap/keymap_controller.h"
#include "ai_ui/shell/shell_actions.h"
#include "app_builders/app_router.h"
#include "code_editor/diagnostics_hub.h"
#include "editing/guest_inspector_bus.h"
#include "editor/studio_host.h"
#include "editor/platform_wiring.h"
#include "editor/studio_platform_stand_ins.h"
#include "editor/window_workspace.h"
#include "editor_builders/services/project_source.h"
#include "editor_core/app_update_service.h"
#include "editor_core/chrome_asset_loader.h"
#include "editor_core/design_system_controller.h"
#include "editor_core/editor_project_state.h"
#include "editor_core/export_controller.h"
#include "editor_core/project_builds_session.h"
#include "editor_core/project_history.h"
#include "editor_core/version_history_session.h"
#include "git_session/git_service.h"
#include "shell/content_hooks.h"
#include "shell/dev_content_source.h"
#include "vocabulary/builder_registry_loader.h"
#include "workspace/project_builder_registry.h"

#include "analyzer/project_catalogues.h"

#include <QDateTime>

#include <algorithm>

namespace quorl {

namespace {

// The running content as the renderer's hooks hold it, read at every call.
class HookChromeContentSource final : public ChromeContentSource {
public:
    std::shared_ptr<const ContentBundle> contentBundle() const override
    {
        const auto& bundle = QuorlRegister::hooks().contentBundle;
        return bundle ? bundle->bundle() : nullptr;
    }
    QString contentRoot() const override { return QuorlRegister::hooks().contentRoot; }
    // A development build's working folder of the editor's screens, when one is set.
    std::optional<QString> devContentFolder() const override
    {
        const QString folder = DevContentSource::directory();
        return folder.isEmpty() ? std::nullopt : std::optional(folder);
    }
    ChangeNotifier* contentGeneration() const override
    {
        return QuorlRegister::hooks().contentGeneration.get();
    }
};

// The plug-in's services as the element builders take them: getters read at every build.
EditorBuilderServices builderServicesOf(QuorlEditorPlugin& plugin)
{
    EditorWindowSessions* sessions = &plugin.windowSessions;
    EditorBuilderServices services = plugin.builderServices();
    services.exportController = [sessions] { return sessions->exportController; };
    services.buildsSession = [sessions] { return sessions->buildsSession; };
    services.versionHistory = [sessions] { return sessions->versionHistory; };
    PlatformSyncService* cloud = &plugin.platformSync();
    services.revisionLabel = [cloud] { return cloud->revisionLabel(); };
    services.syncState = &cloud->syncState();
    services.designSystem = [sessions] { return sessions->designSystem; };
    services.inspectorBus = [sessions] { return sessions->inspectorBus; };
    // Before the views that copy them: the studio's code pane and preview reach the editor's
    // tools (the agents' editor tools, a preview selection opening its source) through these.
    if (const std::shared_ptr<EmbeddedMcpService> mcp = plugin.mcpService) {
        services.setMcpContentProvider =
            [service = std::weak_ptr(mcp)](std::shared_ptr<QuorlContentProvider> provider)
            -> std::shared_ptr<QuorlContentProvider> {
            const auto running = service.lock();
            if (!running || !running->isStarted())
                return nullptr;
            running->setContentProvider(provider);
            return provider;
        };
        services.editorToolSlots = &mcp->editorToolSlots();
    }
    services.studioHost = makeStudioHost(plugin, services);
    services.fileTreeView = makeStudioFileTree(plugin, services);
    services.previewPanelView = makePreviewPanelView(plugin, services);
    services.editorBuild = {
        .updates = sessions->updates,
        .applyUpdate = [&plugin] { plugin.applyAppUpdate(); },
        .channel = [&plugin] { return plugin.updateChannelName(); },
        .buildNumber = editorBuildNumber(),
        .runsFromCheckout = [] { return bool(QuorlRegister::hooks().devViewLoader); },
        .contentSource = [] { return QuorlRegister::hooks().appUpdateSource; },
    };
    services.editorUpdates = {
        .channel = [&plugin] { return plugin.updateChannelName(); },
        .changeChannel =
            [&plugin, sessions](const QString& channel) {
                const int before = plugin.updateChannelRevision.value();
                if (Result<void> changed = plugin.changeUpdateChannel(channel); !changed) {
                    qWarning("[updates] %s", qPrintable(changed.error().message));
                    return;
                }
                // A new channel restarts the update service's work.
                if (plugin.updateChannelRevision.value() != before && sessions->updates &&
                    sessions->updates->channelChanged)
                    (void)sessions->updates->channelChanged();
            },
        .updates = sessions->updates,
        .applyUpdate = [&plugin] { plugin.applyAppUpdate(); },
        .channelRevision = &plugin.updateChannelRevision,
    };
    return services;
}

} // namespace

ChromeAssetLoader& QuorlEditorPlugin::chromeAssets()
{
    if (!m_chromeAssets) {
        m_chromeSource = std::make_unique<HookChromeContentSource>();
        // "chat-image/..." assets are the chat's attachments and tool pictures.
        m_chromeAssets = std::make_unique<ChromeAssetLoader>(
            *m_chromeSource,
            [images = chatImages()](QString path) { return images->bytesFor(std::move(path)); });
    }
    return *m_chromeAssets;
}

Task<std::optional<QString>> QuorlEditorPlugin::loadChromeMarkup(QString key)
{
    auto loading = chromeAssets().loadMarkup(std::move(key));
    co_return co_await std::move(loading);
}

Result<void> QuorlEditorPlugin::registerQuorlBuilders()
{
    QuorlRegister::instance().addAllBuilders(makeEditorElementBuilders(builderServicesOf(*this)));
    // The players under the chat's messages share the window's media controller.
    QuorlRegister::instance().addAllBuilders({std::make_shared<ChatMediaPlayerBuilder>(
        [this] { return chatMedia(); })});
    (void)loadBuiltinRegistry();
    // The window's project theme and strings controllers, made once, as the renderer's global
    // ones (the interface's own ambient stays private); then the theme sources again.
    workspace().ensureControllers();
    if (mcpService)
        mcpService->setTokensHandler(
            [this, watch = m_lifetime.watch()]() -> Task<std::optional<Value>> {
                if (!watch.alive())
                    co_return std::nullopt;
                co_return workspace().tokens();
            });
    if (mcpService) {
        wireDocumentation(
            *mcpService,
            [this, watch = m_lifetime.watch()]() -> std::optional<QString> {
                if (!watch.alive())
                    return std::nullopt;
                return projectState().projectRoot();
            },
            QProcessEnvironment::systemEnvironment(),
            [](const QString& line) { qInfo("%s", qPrintable(line)); }, apiTokenProvider());
    }
    // One bus per window: the preview fills it, the studio's tree and state panels read it.
    if (!windowSessions.inspectorBus)
        windowSessions.inspectorBus = std::make_shared<GuestInspectorBus>();
    if (!windowSessions.designSystem) {
        windowSessions.designSystem = std::make_shared<DesignSystemController>();
        workspace().wireDesignSystem(*windowSessions.designSystem);
    }
    // The editor's screens read their assets through the chrome asset loader.
    registerEditorChromeAssets(std::make_shared<ChromeAssetsDataLoader>(chromeAssets()));
    // Their pictures ("Image src:" of a screen, the chat's "chat-image/..." keys) are read
    // through their scope's loader; without the provider every one reads as a missing file.
    QuorlProjectImageProvider::install();
    (void)refreshLocaleSources();
    registerAppBuilders();
    registerStudioBuilders();
    // The studio's hand-over reaches the platform services: they are made now.
    setUpPlatform();
    return {};
}

// ---- The studio

KeymapController& QuorlEditorPlugin::keymap()
{
    return *sharedKeymap();
}

const std::shared_ptr<KeymapController>& QuorlEditorPlugin::sharedKeymap()
{
    if (!m_keymap)
        m_keymap = std::make_shared<KeymapController>(QuorlRegister::hooks().storage);
    return m_keymap;
}

void QuorlEditorPlugin::registerStudioBuilders()
{
    if (!m_account)
        m_account = std::make_shared<SignedOutAccount>(
            [this](QString key) { return loadChromeMarkup(std::move(key)); },
            [this](const QString& text) {
                (void)rememberPendingReferral(referralCodes(), text, ReferralSource::onboarding,
                                              QDateTime::currentDateTimeUtc());
            });
    if (!m_workspaces)
        m_workspaces = std::make_shared<NoWorkspaces>();
    if (!m_billing)
        m_billing = std::make_shared<NoBilling>();
    m_studio = registerAiUiBuilders({
        .keymap = sharedKeymap(),
        .storage = QuorlRegister::hooks().storage,
        .recentProjects = [this] { return recentProjects(); },
        // The project index comes with the project services; until then it knows nothing.
        .knownProjects = [this] { return knownProjects(); },
        .projectHistory = &projectHistory(),
        .auth = m_account,
        .workspaces = m_workspaces,
        .billing = m_billing,
        .notifications = notifications,
        .home = homeConversation,
        .chromeLoader = [this](QString key) { return loadChromeMarkup(std::move(key)); },
        .chromeStrings =
            [this](QString path) { return chromeAssets().loadString(std::move(path)); },
        .openProject = [this](const QString& path) { openStudioProject(path); },
        .openFromDisk = [this] { openProjectFromDisk(); },
        .screens = makeStudioScreenServices(),
    });
}

void QuorlEditorPlugin::showStudio()
{
    homeConversation->close();
    navigateStudio(u"/studio"_qs);
}

void QuorlEditorPlugin::openProjectFromDisk()
{
    (void)openPickedProject();
}

Task<> QuorlEditorPlugin::openPickedProject()
{
    const LifetimeWatch watch = m_lifetime.watch();
    auto picking = pickProjectToOpen();
    const std::optional<QString> picked = co_await std::move(picking);
    if (!watch.alive() || !picked || !openFromProduct)
        co_return;
    openFromProduct(*picked);
}

Task<Result<void>> QuorlEditorPlugin::loadBuiltinVocabulary()
{
    auto loading = loadBuiltinRegistry();
    co_await std::move(loading);
    co_return Result<void>();
}

Task<Result<void>> QuorlEditorPlugin::loadProjectVocabulary(std::optional<QString> projectPath)
{
    auto loading = workspace().registry().load(std::move(projectPath));
    co_await std::move(loading);
    co_return Result<void>();
}

Task<> QuorlEditorPlugin::loadBuiltinRegistry()
{
    if (m_builtinRegistry)
        co_return;
    const LifetimeWatch watch = m_lifetime.watch();
    auto loading = BuilderRegistryLoader::loadAutoDetect();
    Result<std::shared_ptr<const BuilderRegistry>> loaded = co_await std::move(loading);
    if (!watch.alive())
        co_return;
    if (!loaded) {
        qWarning("[builders] the built-in vocabulary did not load: %s",
                 qPrintable(loaded.error().message));
        co_return;
    }
    m_builtinRegistry = std::move(*loaded);
    if (mcpService)
        mcpService->setVocabulary(m_builtinRegistry);
}

EditorBuilderServices QuorlEditorPlugin::builderServices()
{
    if (!m_diagnostics)
        m_diagnostics = editorDiagnostics().sharedHub();
    if (!m_activeAnalysis)
        m_activeAnalysis =
            std::make_shared<ValueNotifier<std::shared_ptr<const AnalysisResult>>>(nullptr);
    static const char16_t* const saveStateNames[] = {u"idle", u"dirty", u"saved", u"error"};
    return EditorBuilderServices{
        .project = std::make_shared<ProjectServiceSource>(
            [this]() -> ProjectService& { return projectService(); }),
        .saveState = [this] { return QString::fromUtf16(saveStateNames[int(saveStatus.value())]); },
        .saveStatus = &saveStatus,
        .fileSystem = fileSystem.get(),
        .projectState = [this] { return &projectState(); },
        .projectRoot = [this] { return projectState().projectRoot().value_or(QString()); },
        .folderWatcher = &folderWatcher(),
        .diagnostics = m_diagnostics,
        .analysis = m_activeAnalysis,
        .setProjectRoot =
            [this](const QString& folder) { (void)projectState().setProjectRoot(folder); },
        .loadChromeMarkup = [this](QString key) { return loadChromeMarkup(std::move(key)); },
        .gitSession = [this] { return gitReadSide(); },
        .gitWindowSession = [this] { return gitService().session(); },
        .attachGitBuffers = [this](OpenDocuments& documents) { gitService().attachBuffers(&documents); },
        // The open project's vocabulary, else the built-in one.
        .builderRegistry = [this] { return workspace().effectiveRegistry(); },
        .themeCatalog = [this] { return workspace().themeCatalogSnapshot(); },
        .fontCatalog = [this] { return workspace().fontCatalogSnapshot(); },
        .assetCatalog = [this] { return workspace().assetCatalogSnapshot(); },
        .themeTokens =
            [this] {
                std::vector<std::pair<QString, QString>> tokens;
                const auto catalog = workspace().themeCatalogSnapshot();
                for (auto token = catalog->tokens().begin(); token != catalog->tokens().end();
                     ++token)
                    tokens.emplace_back(token.key(), token.value().value);
                std::sort(tokens.begin(), tokens.end());
                return tokens;
            },
        .agentBackends = agentBackendsSource(),
    };
}

} // namespace quorl
