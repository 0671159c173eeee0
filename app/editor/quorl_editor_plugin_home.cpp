// The window's side of the studio's home, projects and templates screens: the home sessions and
// the agent's stand-in, the project catalogue of the history, the templates and starting a
// project from one, and the projects folder.

#include "editor/quorl_editor_plugin.h"

#include "editor/editor_projects_directory.h"
#include "editor/project_creation.h"
#include "editor/project_folders.h"

#include "ai_ui/projects/local_catalog.h"
#include "ai_ui/screens/home_generation.h"
#include "ai_ui/screens/studio_screen_services.h"
#include "ai_ui/shell/ai_shell_controller.h"
#include "editor_core/home_session_store.h"
#include "editor_core/project_builds_session.h"
#include "editor_core/project_history.h"
#include "project/manifest_file.h"
#include "project/project_manifest.h"
#include "render/components/toast.h"
#include "vocabulary/packaged_assets.h"

#include "async/worker.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

#include <algorithm>

namespace quorl {

namespace {

QThreadPool& fileWorkers()
{
    static QThreadPool pool;
    return pool;
}

std::optional<QString> templatesFolder()
{
    const std::optional<QString> assets = packagedAssetFolder();
    if (!assets)
        return std::nullopt;
    const QString folder = *assets + u"/project_templates"_qs;
    return QFileInfo(folder).isDir() ? std::optional(folder) : std::nullopt;
}

std::vector<TemplateInfo> listTemplates()
{
    std::vector<TemplateInfo> infos;
    const std::optional<QString> folder = templatesFolder();
    if (!folder)
        return infos;
    for (const ProjectTemplate& t : ProjectTemplateFolder(*folder).list())
        infos.push_back({.id = t.id, .name = t.name, .description = t.description, .tags = t.tags});
    std::stable_sort(infos.begin(), infos.end(), [](const TemplateInfo& a, const TemplateInfo& b) {
        return a.name.toLower() < b.name.toLower();
    });
    return infos;
}

// Scaffolds the template into a fresh folder of the base folder and titles the project.
Result<QString> createFromTemplate(QString templateId, QString name, QString baseFolder)
{
    const std::optional<QString> folder = templatesFolder();
    if (!folder)
        return fail(u"project.template"_qs, u"this installation has no project templates"_qs);
    ScaffoldRequest request;
    request.name = name;
    request.templateId = templateId;
    Result<QString> created = scaffoldProject(request, ProjectTemplateFolder(*folder), baseFolder);
    if (!created)
        return created;
    Result<std::optional<ProjectManifest>> manifest = readProjectManifest(*created);
    if (manifest && *manifest && !name.trimmed().isEmpty()) {
        ProjectManifest titled = **manifest;
        titled.title = name.trimmed();
        (void)saveProjectManifest(*created, titled);
    }
    return created;
}

void showStudioMessage(const QString& message)
{
    if (tk::BuildContext* place = QuorlToast::windowContext())
        QuorlToast::show(*place, message);
}

} // namespace

std::shared_ptr<StudioScreenServices> QuorlEditorPlugin::makeStudioScreenServices()
{
    auto services = std::make_shared<StudioScreenServices>();
    auto sessions = std::make_shared<HomeSessionStore>();
    sessions->load();
    services->sessions = sessions;
    services->storageAccess = storageAccess;
    services->generation = std::make_shared<ScratchHomeGeneration>(ScratchHomeGeneration::Options{
        .sessions = sessions.get(),
        .conversation = homeConversation.get(),
        .openProject = [this](const QString& path) { openStudioProject(path); }});
    services->projectsDirectory =
        std::make_shared<EditorProjectsDirectory>(EditorProjectsDirectory::Options{
            .preference = [this]() -> std::optional<QString> {
                const std::optional<EditorAppPrefs> prefs = preferences();
                if (!prefs)
                    return std::nullopt;
                const Result<QString> stored = prefs->projectsBaseDir();
                return stored ? std::optional(*stored) : std::nullopt;
            },
            .storePreference =
                [this](const QString& folder) {
                    if (std::optional<EditorAppPrefs> prefs = preferences())
                        prefs->setProjectsBaseDir(folder);
                },
            .pickFolder = [this]() -> Task<std::optional<QString>> {
                if (!pickProjectFolder)
                    co_return std::nullopt;
                auto picking = pickProjectFolder();
                co_return co_await std::move(picking);
            },
            .storageAccess = storageAccess});
    services->recentProjects = [this] { return recentProjects(); };
    const std::weak_ptr<ValueNotifier<int>> revision = services->catalogRevision;
    services->removeRecent = [this, revision](const QString& path) {
        projectHistory().forget(path);
        if (const auto counter = revision.lock())
            counter->setValue(counter->value() + 1);
    };
    services->catalogLoader = [this]() -> Task<std::vector<ProjectListItem>> {
        const QStringList paths = projectHistory().paths();
        auto loading = runOnWorker(fileWorkers(), [paths] { return loadLocalCatalog(paths); });
        co_return co_await std::move(loading);
    };
    services->transfers = std::make_shared<Transfers>();
    services->downloadProject = [transfers = services->transfers](const ProjectListItem& item) {
        if (!item.id || !item.orgId)
            return;
        // Cloud projects come with the platform client; this build lists none, so a download
        // can only have come from a document and fails at once.
        transfers->start(*item.id);
        transfers->setPhase(*item.id, TransferPhase::failed);
        qWarning("[studio] project download unavailable: this build has no platform client");
    };
    services->loadTemplates = []() -> Task<std::vector<TemplateInfo>> {
        auto listing = runOnWorker(fileWorkers(), [] { return listTemplates(); });
        co_return co_await std::move(listing);
    };
    const std::weak_ptr<EditorProjectsDirectory> directory =
        std::static_pointer_cast<EditorProjectsDirectory>(services->projectsDirectory);
    services->useTemplate = [this, directory](const QString& templateId, const QString& name) {
        (void)useTemplateFromProduct(templateId, name, directory);
    };
    return services;
}

void QuorlEditorPlugin::openStudioProject(const QString& path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
        qWarning("[studio] refused to open \"%s\": not an absolute folder path", qPrintable(path));
        showStudioMessage(u"Cannot open \""_qs + path +
                          u"\": give the project folder's full path"_qs);
        return;
    }
    if (openFromProduct)
        openFromProduct(path);
}

void QuorlEditorPlugin::sayProjectNotOpened(const QString& error)
{
    showStudioMessage(u"The project did not open: "_qs + error);
}

Task<> QuorlEditorPlugin::useTemplateFromProduct(QString templateId, QString name,
                                                 std::weak_ptr<EditorProjectsDirectory> directory)
{
    const LifetimeWatch watch = m_lifetime.watch();
    const std::shared_ptr<EditorProjectsDirectory> folder = directory.lock();
    const QString base = folder ? folder->folder() : projectsBaseDir(std::nullopt);
    auto creating = runOnWorker(fileWorkers(), [templateId, name, base] {
        return createFromTemplate(templateId, name, base);
    });
    const Result<QString> created = co_await std::move(creating);
    if (!watch.alive())
        co_return;
    if (!created) {
        qWarning("[generation] use template failed: %s", qPrintable(created.error().message));
        if (created.error().kind == u"project.directory") {
            if (const std::shared_ptr<EditorProjectsDirectory> d = directory.lock())
                d->markUnavailable();
        }
        showStudioMessage(u"The project was not created: "_qs + created.error().message);
        co_return;
    }
    openStudioProject(*created);
}

} // namespace quorl
