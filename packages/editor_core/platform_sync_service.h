#pragma once

// The open project's cloud twin: whether the folder is linked to a cloud project of the
// signed-in account, which cloud revision it holds and whether it changed since, the catalogue of
// local and cloud projects, downloading a cloud project, syncing the folder as a new revision,
// and the revision history with restoring one. The platform's operations come from the account
// port (platform_client/platform_account_port.h); the folder's sync facts live in its
// ".quorl/sync.json" (ProjectSyncCache).
//
// Linked means: someone is signed in and the manifest's remote is on the account's server
// (ProjectRemote::isOn). The sync state is idle at first and again whenever the open project
// changes, carrying the sync cache's label once it is read; a sync sets it running, then done or
// failed. One sync runs at a time: a call meanwhile gets the running one's result.
//
// Downloads fill a private sibling of the target folder and rename it into place only when every
// file is in, so a failed download leaves no half project. A restore stages the revision's files
// inside the project's ".quorl" folder first, then writes each over its path atomically, and the
// sync cache last. Identifiers from the platform are used in paths only when isSafePlatformId.
//
// One per editor window, owned by the editor plug-in; engine thread only. File work runs on the
// given file workers. Tasks may outlive the service: they end without touching it.

#include "async/lifetime.h"
#include "async/notifier.h"
#include "async/shared_outcome.h"
#include "async/subscription.h"
#include "async/task.h"
#include "editor_core/platform_project_catalog.h"
#include "editor_core/platform_sync_state.h"
#include "editor_core/project_list_item.h"
#include "editor_core/project_sync_cache.h"
#include "editor_core/revision_transfer.h"
#include "platform_client/platform_account_port.h"

#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThreadPool;

namespace quorl {

class EditorFileSystem;
class EditorProjectState;
class ProjectService;
struct BuildConfiguration;

class PlatformSyncService {
public:
    struct Options {
        // Where folders are read, hashed and written; a pool of the service's own when null.
        QThreadPool* fileWorkers = nullptr;
    };

    PlatformSyncService(PlatformAccountPort& account, ProjectService& projects,
                        EditorProjectState& projectState, EditorFileSystem& fileSystem,
                        Options options);
    PlatformSyncService(PlatformAccountPort& account, ProjectService& projects,
                        EditorProjectState& projectState, EditorFileSystem& fileSystem);
    ~PlatformSyncService();
    PlatformSyncService(const PlatformSyncService&) = delete;
    PlatformSyncService& operator=(const PlatformSyncService&) = delete;

    // ---- The open project's link

    // The manifest's remote when it is on the signed-in account's server; else none.
    [[nodiscard]] std::optional<ProjectRemote> openRemote() const;
    [[nodiscard]] bool isLinked() const { return openRemote().has_value(); }
    // Whether the service still exists, for work of others that may outlive it.
    [[nodiscard]] LifetimeWatch lifetime() const { return m_lifetime.watch(); }
    [[nodiscard]] std::optional<QString> linkedProjectId() const;
    // The signed-in account's own server; none for the product's platform.
    [[nodiscard]] std::optional<QString> accountServer() const;
    // The manifest's build configurations in manifest order; empty without a manifest.
    [[nodiscard]] std::vector<BuildConfiguration> configurations() const;
    [[nodiscard]] std::optional<BuildConfiguration> configurationNamed(const QString& name) const;
    [[nodiscard]] std::optional<BuildConfiguration> selectedConfiguration() const;
    // The last non-empty "/"-separated part of the linked remote's slug.
    [[nodiscard]] std::optional<QString> projectSlug() const;
    // The last segment of the open project's path; none without a project.
    [[nodiscard]] std::optional<QString> openProjectFolderName() const;
    [[nodiscard]] PlatformAccountPort& account() const { return m_account; }

    // ---- Sync state and facts

    [[nodiscard]] const ValueNotifier<PlatformSyncState>& syncState() const { return m_state; }
    [[nodiscard]] ValueNotifier<PlatformSyncState>& syncState() { return m_state; }
    // The label the window shows: the state's revision label, empty when none.
    [[nodiscard]] QString revisionLabel() const;

    [[nodiscard]] Task<std::optional<QString>> syncedRevisionId();
    [[nodiscard]] Task<std::optional<QString>> syncedRevisionLabel();
    // Whether the folder differs from its last synced revision (true when never synced or no
    // hash is stored; false without a project).
    [[nodiscard]] Task<bool> hasUnsyncedChanges();

    // ---- The catalogue

    // The folders (the project history's) joined with the account's cloud projects. Cloud
    // failures are not reported: they only shorten the list (one log line per kind of failure).
    [[nodiscard]] Task<std::vector<ProjectListItem>> loadProjectCatalog(QStringList paths);

    // ---- Downloads, syncs and revisions

    struct DownloadRequest {
        std::optional<QString> contentBaseUrl;
        // The new project's folder; it must not exist yet, or be empty.
        QString folder;
        QString name;
        QString orgId;
        QString projectId;
        std::optional<QString> slug;
        // Called once every file is in, before the remote and the sync cache are written.
        std::function<void()> finishing{};
        TransferProgress progress{};
    };
    // Downloads the cloud project's current revision into the folder and writes its remote and
    // sync cache; the revision's manifest, or none when the project has no revision.
    [[nodiscard]] Task<Result<std::optional<RevisionManifest>>> downloadRevisionTo(DownloadRequest request);

    // Uploads the folder as a new revision, records it and gives its summary; none on failure
    // (the state says why).
    [[nodiscard]] Task<std::optional<RevisionSummary>> sync();
    // The id of a revision that holds the folder as it is: the last synced one, or a new one.
    [[nodiscard]] Task<std::optional<QString>> ensureRevision();

    // Writes the remote into project.json (other keys kept in their order), reloads the project
    // and empties the sync cache; does nothing without a project.
    [[nodiscard]] Task<Result<void>> linkProject(QString projectId, QString orgId, QString name,
                                                 QString slug, std::optional<QString> contentBaseUrl);
    [[nodiscard]] Task<Result<void>> unlink();

    // Whether the manifest has an Android "apk" configuration and no "aab" one
    // (store_configuration.h).
    [[nodiscard]] bool canAddStoreConfiguration() const;
    // Appends the Google Play copy of that configuration to project.json and answers its name;
    // none without a candidate or a manifest, or when project.json could not be written.
    [[nodiscard]] Task<std::optional<QString>> addStoreConfiguration();

    // The linked project's revisions, newest first; empty when not linked and when the platform
    // refuses. Other failures (no connection) are errors.
    [[nodiscard]] Task<Result<std::vector<RevisionSummary>>> revisionHistory();
    // Writes the revision's files over the folder (other files stay) and records it as synced.
    // False when not linked or the platform refuses; other failures are errors.
    [[nodiscard]] Task<Result<bool>> checkoutRevision(QString revisionId, QString label);

private:
    void projectChanged();
    [[nodiscard]] Task<> readIdleLabel(std::uint64_t generation, QString root);
    [[nodiscard]] Task<std::optional<RevisionSummary>> runSync(QString root, ProjectRemote remote);
    [[nodiscard]] Task<std::vector<CloudCatalogOrganization>> listCloud(PlatformApis apis);
    // Writes the remote (none removes it) into project.json, reloads and empties the sync cache.
    [[nodiscard]] Task<Result<void>> writeRemote(std::optional<ProjectRemote> remote);
    void logCatalogFailure(const Error& error);
    [[nodiscard]] QThreadPool& workers() const;
    [[nodiscard]] ProjectRemote remoteFor(QString projectId, QString orgId, QString name,
                                          QString slug, std::optional<QString> contentBaseUrl) const;

    PlatformAccountPort& m_account;
    ProjectService& m_projects;
    EditorProjectState& m_projectState;
    ProjectSyncCache m_cache;
    std::unique_ptr<QThreadPool> m_ownWorkers;
    QThreadPool* m_workers = nullptr;
    ValueNotifier<PlatformSyncState> m_state;
    Subscription m_projectWatch;
    std::uint64_t m_generation = 0;
    std::optional<SharedOutcome<std::optional<RevisionSummary>>> m_runningSync;
    QSet<QString> m_loggedCatalogFailures;
    LifetimeToken m_lifetime;
};

// What the version history session reads of the sync service.
class PlatformVersionHistorySync {
public:
    explicit PlatformVersionHistorySync(PlatformSyncService& sync)
        : m_sync(sync)
    {}
    [[nodiscard]] Task<Result<std::vector<RevisionSummary>>> revisionHistory()
    {
        return m_sync.revisionHistory();
    }
    [[nodiscard]] Task<std::optional<QString>> syncedRevisionId() { return m_sync.syncedRevisionId(); }
    [[nodiscard]] Task<Result<bool>> checkoutRevision(QString revisionId, QString label)
    {
        return m_sync.checkoutRevision(std::move(revisionId), std::move(label));
    }
    [[nodiscard]] bool isLinked() const { return m_sync.isLinked(); }

private:
    PlatformSyncService& m_sync;
};

} // namespace quorl
