// The window's side of the studio's home, projects and templates screens: the home sessions and
// their agent launches, the project catalogue of the history, the templates and starting a
// project from one, and the projects folder.

#include "editor/quorl_editor_plugin.h"

#include "editor/agent_home_generation.h"
#include "editor/home_backend_picker.h"
#include "editor/project_creation.h"
#include "editor/project_folders.h"
#include "editor/studio_chat_pane.h"

#include "editor/studio_platform_stand_ins.h"
#include "editor/studio_support_desk.h"
#include "editor_core/project_template_repository.h"

#include "ai_ui/publications/ai_publications_screen.h"
#include "ai_ui/screens/home_generation.h"
#include "ai_ui/screens/studio_screen_services.h"
#include "ai_ui/shell/ai_shell_controller.h"
#include "ai_ui/shell/platform_account.h"
#include "editor_core/editor_project_state.h"
#include "editor_core/file_picker.h"
#include "editor_core/home_session_store.h"
#include "editor_core/project_builds_session.h"
#include "editor_core/project_history.h"
#include "editor_core/screenshot_saver.h"
#include "plugin_manager/agent_interface.h"
#include "plugin_manager/plugin_manager.h"
#include "project/manifest_file.h"
#include "project/project_manifest.h"
#include "render/components/navigator_controller.h"
#include "render/components/toast.h"
#include "shell/dev_content_source.h"
#include "vocabulary/packaged_assets.h"

#include "async/lifetime.h"
#include "async/worker.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

#include <algorithm>

namespace quorl {

namespace {

// Shows nothing when no window context exists, so callers that need a trace also write to the log.
void showStudioMessage(const QString& message)
{
    if (tk::BuildContext* place = QuorlToast::windowContext())
        QuorlToast::show(*place, message);
}

} // namespace

// Each call makes a new set of services around objects the plug-in keeps, such as the home
// sessions and the cloud transfers. Screens built from different sets therefore still share those.
std::shared_ptr<StudioScreenServices> QuorlEditorPlugin::makeStudioScreenServices()
{
    auto services = std::make_shared<StudioScreenServices>();
    // One store of home sessions for the home screen and the agents' launches.
    const std::shared_ptr<HomeSessionStore>& sessions = homeSessions();
    services->sessions = sessions;
    services->storageAccess = storageAccess;
    // Copied into callbacks that can run after the plug-in is gone. They must ask alive() before
    // using this.
    const LifetimeWatch watch = m_lifetime.watch();
    services->generation = std::make_shared<AgentHomeGeneration>(AgentHomeGeneration::Options{
        .sessions = sessions.get(),
        .conversation = homeConversation.get(),
        .openProject = [this](const QString& path) { openStudioProject(path); },
        .backendId =
            [watch] {
                // The agent is looked up at each call, so a plug-in loaded later is found. With no
                // agent the id is empty.
                const std::shared_ptr<AgentInterface> agent =
                    watch.alive() ? PluginManager::instance().getFirst<AgentInterface>() : nullptr;
                return agent ? agent->backendId() : QString();
            },
        .launch =
            [this, watch](const QString& prompt, const QString& sessionId) {
                if (watch.alive())
                    startHomeGeneration(prompt, sessionId);
            },
        .refusal = [this, watch]() -> std::optional<AgentBillingIssue> {
            const std::shared_ptr<AgentInterface> agent =
                watch.alive() ? PluginManager::instance().getFirst<AgentInterface>() : nullptr;
            // With no agent there is no billing to judge, so no reason for refusal is given.
            if (!agent)
                return std::nullopt;
            const std::optional<AgentBillingSnapshot> billing = agent->billingSnapshot();
            // This build has no billing controller, so the account's balance is unknown.
            return homeLaunchRefusal(agent->spendsPlatformCredits(), accountSignedIn(),
                                     billing ? billing->issue : std::nullopt, std::nullopt);
        },
        .refused =
            [this, watch](AgentBillingIssue issue) {
                // The text is the Russian one when the editor's language is exactly "ru", and the
                // other one for every other value.
                if (watch.alive())
                    showStudioMessage(homeLaunchRefusalText(issue, editorLanguage() == u"ru"));
            }});
    // The plug-in keeps the generation of the latest set, so calling this method again replaces
    // it.
    m_homeGeneration = services->generation;
    services->backendPicker = [] { return tk::make<HomeBackendPicker>({}); };
    services->homeChatPanel = [](tk::BuildContext&) { return makeHomeChatPanel(); };
    services->homeComposer = [](tk::BuildContext&) { return makeHomeComposer(); };
    services->projectsDirectory = projectsDirectory();
    services->recentProjects = [this] { return recentProjects(); };
    // Held weakly, so that the callback below does not keep the counter alive after its services
    // are gone.
    const std::weak_ptr<ValueNotifier<int>> revision = services->catalogRevision;
    // The path is forgotten before the counter goes up, say from 4 to 5, because whoever reloads
    // on that change must already find the history without it.
    services->removeRecent = [this, revision](const QString& path) {
        projectHistory().forget(path);
        if (const auto counter = revision.lock())
            counter->setValue(counter->value() + 1);
    };
    // Unlike refreshCloudProjects(), this hands over the whole catalogue and not just the
    // cloud-only projects. The plug-in is used only before the wait; code added after it would
    // need its own lifetime check.
    services->catalogLoader = [this]() -> Task<std::vector<ProjectListItem>> {
        auto loading = platformSync().loadProjectCatalog(projectHistory().paths());
        co_return co_await std::move(loading);
    };
    // The plug-in's own list, so a running download stays visible when the services are made
    // again.
    services->transfers = cloudTransfers();
    // Starts the download and does not wait. Its result is not needed here, because the transfer's
    // phase and a toast tell of a failure.
    services->downloadProject = [this, watch,
                                 transfers = services->transfers](const ProjectListItem& item) {
        if (watch.alive())
            (void)downloadProjectFromProduct(item, transfers);
    };
    // Copies the fields the screen shows out of the repository's templates, in the repository's
    // order.
    services->loadTemplates = [this]() -> Task<std::vector<TemplateInfo>> {
        auto listing = templateRepository().list();
        const std::vector<ProjectTemplate> templates = co_await std::move(listing);
        std::vector<TemplateInfo> infos;
        infos.reserve(templates.size());
        for (const ProjectTemplate& t : templates)
            infos.push_back(
                {.id = t.id, .name = t.name, .description = t.description, .tags = t.tags});
        qInfo("[studio] templates listed: %d", int(infos.size()));
        co_return infos;
    };
    services->useTemplate = [this](const QString& templateId, const QString& name) {
        (void)useTemplateFromProduct(templateId, name);
    };
    // The project folder is read when support asks for it, so it follows a switch of project.
    // After the plug-in is gone the answer is no folder.
    services->support = makeStudioSupportController(
        m_account, {.projectDir = [this, watch]() -> std::optional<QString> {
            if (!watch.alive())
                return std::nullopt;
            return projectState().projectRoot();
        }});
    services->publications = makePublicationsServices();
    services->brandKits = makeBrandKitServices();
    // The function stays unset when development content is off.
    if (DevContentSource::enabled())
        services->devContentDirectory = [] { return DevContentSource::directory(); };
    return services;
}

// Publications get a transfer list and saved files of their own, so their downloads do not mix
// with the cloud projects in cloudTransfers().
std::shared_ptr<PublicationsServices> QuorlEditorPlugin::makePublicationsServices()
{
    auto publications = std::make_shared<PublicationsServices>();
    publications->controller = std::make_shared<NoPublications>();
    publications->openUrl = [this](const QString& address) {
        // An address inside the app, such as a route, must not reach the system's opener. It is
        // logged and dropped.
        if (!QuorlNavigatorController::isExternal(address)) {
            qWarning("[studio] not opened: \"%s\" is no outside address", qPrintable(address));
            return;
        }
        if (openExternalAddress)
            openExternalAddress(address);
    };
    publications->chooseSaveLocation = [](QString suggested) {
        return chooseSaveLocation(std::move(suggested));
    };
    publications->transfers = std::make_shared<Transfers>();
    // Answers true only when the reveal was really requested. A path that has vanished, a folder,
    // or a window without the revealFile hook gives false.
    publications->reveal = [this](const QString& path) {
        if (!QFileInfo(path).isFile() || !revealFile)
            return false;
        revealFile(path);
        return true;
    };
    publications->savedFiles = std::make_shared<SavedFiles>();
    return publications;
}

// The way into opening for finished downloads and home generations. It checks only the form of the
// path; openProjectControl() later checks that the folder exists.
void QuorlEditorPlugin::openStudioProject(const QString& path)
{
    // A relative path would depend on the process's working directory. "projects/demo" is refused
    // with a message, while "/home/me/projects/demo" goes on.
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
        qWarning("[studio] refused to open \"%s\": not an absolute folder path", qPrintable(path));
        showStudioMessage(u"Cannot open \""_qs + path +
                          u"\": give the project folder's full path"_qs);
        return;
    }
    // setLinkDefaults() points this hook at openFromStudio(). While it is unset, the request ends
    // here.
    if (openFromProduct)
        openFromProduct(path);
}

void QuorlEditorPlugin::sayProjectNotOpened(const QString& error)
{
    showStudioMessage(u"The project did not open: "_qs + error);
}

// Takes its strings by value, because the coroutine goes on after the caller's own strings may be
// gone.
Task<> QuorlEditorPlugin::useTemplateFromProduct(QString templateId, QString name)
{
    const LifetimeWatch watch = m_lifetime.watch();
    ScaffoldRequest request;
    request.name = name;
    request.templateId = templateId;
    auto scaffolding = scaffoldProject(std::move(request), true);
    const Result<QString> created = co_await std::move(scaffolding);
    // Success needs no word here. If the plug-in went away during the scaffolding, the failure is
    // not shown either.
    if (!watch.alive() || created)
        co_return;
    qWarning("[generation] use template failed: %s", qPrintable(created.error().message));
    showStudioMessage(u"The project was not created: "_qs + created.error().message);
}

} // namespace quorl
