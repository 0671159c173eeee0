// The editor plug-in's cloud projects: the sync service of the open project, the cloud-only
// projects of the project index, and downloading a cloud project from the studio.

#include "editor/platform_sync_wiring.h"
#include "editor/project_folders.h"
#include "editor/quorl_editor_plugin.h"

#include "editor_core/platform_builds_controller.h"
#include "editor_core/project_builds_actions.h"
#include "editor_core/project_history.h"
#include "editor_core/project_service.h"
#include "editor_core/screenshot_saver.h"
#include "project/project_manifest.h"
#include "editor_core/projects_directory.h"
#include "editor_core/workspace_trust_store.h"
#include "render/components/toast.h"

#include <QThreadPool>

namespace quorl {

namespace {

#ifdef QUORL_DEVELOPMENT_CONTENT
constexpr bool kDevelopmentBuild = true;
#else
constexpr bool kDevelopmentBuild = false;
#endif

// Built on the first call and shared by the whole process, apart from Qt's global pool.
// platformSync() hands it to the service for file work, so long transfers do not take threads from
// other users of the global pool.
QThreadPool& cloudWorkers()
{
    static QThreadPool pool;
    return pool;
}

// A toast needs a window context. While there is none, the message is dropped and nothing is
// queued for later.
void showDownloadFailure(const QString& message)
{
    if (tk::BuildContext* place = QuorlToast::windowContext())
        QuorlToast::show(*place, u"The project did not download: "_qs + message);
}

// The folder comes from the slug, or from the name when the slug is unset or empty: slug "my-app"
// and name "My App" give "my-app", an empty slug gives "My App". It is no path on disk, since the
// project has not been downloaded.
ProjectIndexEntry indexEntryOf(const ProjectListItem& item)
{
    ProjectIndexEntry entry;
    entry.folder = item.slug && !item.slug->isEmpty() ? *item.slug : item.name;
    entry.cloudName = item.name;
    entry.cloudProjectId = item.id;
    return entry;
}

} // namespace

// Makes the account and the service on the first call and returns the same service afterwards. The
// makePlatformAccount hook is read only then, so setting it later changes nothing.
PlatformSyncService& QuorlEditorPlugin::platformSync()
{
    if (!m_platformSync) {
        m_platformAccount = makePlatformAccount ? makePlatformAccount()
                                                : makeWindowPlatformAccount(kDevelopmentBuild);
        // The account must exist by now, because it is dereferenced here. Both are members, so
        // they live as long as the plug-in keeps them.
        m_platformSync = std::make_unique<PlatformSyncService>(
            *m_platformAccount, projectService(), projectState(), *fileSystem,
            PlatformSyncService::Options{.fileWorkers = &cloudWorkers()});
    }
    return *m_platformSync;
}

PlatformVersionHistorySync& QuorlEditorPlugin::versionHistorySync()
{
    if (!m_versionHistorySync)
        m_versionHistorySync = std::make_unique<PlatformVersionHistorySync>(platformSync());
    return *m_versionHistorySync;
}

// The first call wires controller, session and services together, and later calls return the
// stored operations. Callers therefore share one builds session.
const std::shared_ptr<ProjectBuildsOperations>& QuorlEditorPlugin::projectBuilds()
{
    if (m_projectBuilds)
        return m_projectBuilds;
    PlatformSyncService& sync = platformSync();
    auto controller = std::make_shared<PlatformBuildsController>(sync);
    auto session = std::make_shared<ProjectBuildsSession>(controller, std::make_shared<Transfers>());
    ProjectBuildsServices services = projectBuildsServicesOf(sync);
    // Read from the manifest at each call, so domains changed later are seen. Without a manifest
    // the list is empty.
    services.customDomains = [this] {
        const ProjectService::ManifestRef manifest = projectService().manifest().value();
        return manifest ? manifest->domains : QStringList();
    };
    services.chooseSaveLocation = [](QString suggested) {
        return chooseSaveLocation(std::move(suggested));
    };
    services.revealInFileManager = [this](const QString& path) {
        if (revealFile)
            revealFile(path);
    };
    // The window sessions get the same session object as the operations below, so both work on one
    // state.
    windowSessions.buildsSession = session;
    m_projectBuilds = std::make_shared<ProjectBuildsOperations>(session, std::move(services));
    return m_projectBuilds;
}

// Finds the catalogue's cloud-only projects and refreshes the project index when that list has
// changed. Does nothing when signed out, which leaves the previous list in place.
Task<> QuorlEditorPlugin::refreshCloudProjects()
{
    if (!platformSync().account().signedIn())
        co_return;
    auto loading = m_lifetime.guard(platformSync().loadProjectCatalog(projectHistory().paths()));
    // An empty optional means that the guarded load gave no result, so the coroutine ends without
    // touching a member again.
    const std::optional<std::vector<ProjectListItem>> items = co_await std::move(loading);
    if (!items)
        co_return;
    std::vector<ProjectIndexEntry> cloudOnly;
    for (const ProjectListItem& item : *items) {
        // An item without an id is left out, as it could not be downloaded later:
        // downloadProjectFromProduct() refuses it.
        if (item.state == ProjectListItemState::cloudOnly && item.id)
            cloudOnly.push_back(indexEntryOf(item));
    }
    // Spares an index refresh when nothing changed. The comparison follows the order, so the same
    // projects in another order count as a change.
    if (cloudOnly == m_cloudOnlyProjects)
        co_return;
    // Stored before the refresh starts, so whatever reads the member during the refresh finds the
    // new list.
    m_cloudOnlyProjects = std::move(cloudOnly);
    auto refreshing = projectIndex().refresh();
    co_await std::move(refreshing);
}

const std::shared_ptr<Transfers>& QuorlEditorPlugin::cloudTransfers()
{
    if (!m_cloudTransfers)
        m_cloudTransfers = std::make_shared<Transfers>();
    return m_cloudTransfers;
}

// Picks a folder, downloads the revision into it, then asks the studio to open it. The result is
// true once the files have arrived and opening was requested; it does not tell whether the project
// really opened. Without an id or an organisation id it returns false before any transfer is
// listed.
Task<bool> QuorlEditorPlugin::downloadProjectFromProduct(ProjectListItem item,
                                                         std::shared_ptr<Transfers> transfers,
                                                         std::optional<QString> chosenFolder)
{
    if (!item.id || !item.orgId)
        co_return false;
    const QString id = *item.id;
    // Listed before the folder is chosen, so that a projects folder that cannot be had still shows
    // up as a failed transfer.
    transfers->start(id);
    QString folder;
    if (chosenFolder) {
        folder = *chosenFolder;
    } else {
        const std::optional<QString> base = projectsDirectory()->ensure();
        if (!base) {
            transfers->setPhase(id, TransferPhase::failed);
            co_return false;
        }
        // The slug or name goes into a path only slugged: a cloud name such as "../x" stays
        // inside the projects folder.
        folder = freshProjectFolder(
            *base, cloudProjectIdentifier(item.slug.value_or(QString()), item.name));
    }
    // The callbacks hold the transfer list weakly: they do not prolong its life, and progress that
    // comes after it is gone is dropped.
    const std::weak_ptr<Transfers> progressTarget = transfers;
    auto downloading = m_lifetime.guard(platformSync().downloadRevisionTo({
        .contentBaseUrl = item.contentBaseUrl,
        .folder = folder,
        .name = item.name,
        .orgId = *item.orgId,
        .projectId = id,
        .slug = item.slug,
        .finishing =
            [progressTarget, id] {
                if (const auto list = progressTarget.lock())
                    list->setPhase(id, TransferPhase::finishing);
            },
        .progress =
            [progressTarget, id](qint64 received, std::optional<qint64> total) {
                if (const auto list = progressTarget.lock())
                    list->progress(id, received, total);
            },
    }));
    // Three layers: the outer optional is empty when the guard gave no result, the Result carries
    // a download error, and the inner optional is empty when there is no manifest.
    const std::optional<Result<std::optional<RevisionManifest>>> downloaded =
        co_await std::move(downloading);
    if (!downloaded)
        co_return false;
    // An error and a missing manifest both fail the transfer, but only the error has a message to
    // show.
    if (!*downloaded || !**downloaded) {
        transfers->setPhase(id, TransferPhase::failed);
        if (!*downloaded)
            showDownloadFailure(downloaded->error().message);
        co_return false;
    }
    transfers->done(id);
    // Done before openStudioProject(), so the workspace trust store has been told of the folder by
    // the time the project opens.
    vouchForFolderWeMade(workspaceTrust(), folder);
    (void)refreshCloudProjects();
    // The catalogue refresh above is started without waiting for it, so a slow network does not
    // delay the opening.
    openStudioProject(folder);
    co_return true;
}

} // namespace quorl
