/*
 * Ties the open project folder to a cloud project by passing data between the platform account,
 * the project manifest, the folder and its sync cache. File work runs on a worker pool, while
 * results and state changes are handled by coroutines. Many awaits go through m_lifetime.guard,
 * whose empty result means the service has ended, so the code after it returns before touching a
 * member. m_generation counts project changes and stops late work from altering the state of a
 * newer project. Download, sync and restore record a content hash in the cache, and
 * hasUnsyncedChanges later compares the folder with it.
 */
#include "editor_core/platform_sync_service.h"

#include "editor_core/store_configuration.h"

#include "async/worker.h"
#include "common/app_logger.h"
#include "editor_core/editor_project_state.h"
#include "editor_core/project_service.h"
#include "platform_client/platform_error.h"
#include "project/project_manifest.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThreadPool>

namespace quorl {

namespace {

void logLine(const QString& line)
{
    LogFacade(u"PlatformSync"_qs).info(line);
}

// Base 36 uses digits and lower-case letters, which suit a folder name. A 64-bit number takes at
// most 13 such characters, as 36 to the 13th exceeds 2 to the 64th.
QString randomSuffix()
{
    return QString::number(QRandomGenerator::global()->generate64(), 36);
}

// An empty or missing folder may become the download's target.
bool mayReceiveDownload(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.exists())
        return true;
    // A link is refused even when it leads to an empty folder. Hidden and system entries count, so
    // a folder holding nothing but ".git" is not empty.
    return info.isDir() && !info.isSymLink() &&
           QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                QDir::System);
}

// The download's private sibling folder renamed into place.
Result<void> moveIntoPlace(const QString& staging, const QString& folder)
{
    // The rename needs the name to be free, so an empty target goes first. rmdir removes empty
    // folders only: files that appeared there during the download make this step fail instead of
    // being lost.
    if (QFileInfo::exists(folder) && !QDir().rmdir(folder))
        return fail(u"fs.write"_qs, u"Cannot replace the empty folder "_qs + folder);
    if (!QDir().rename(staging, folder))
        return fail(u"fs.write"_qs, u"Cannot move the downloaded project to "_qs + folder);
    return {};
}

} // namespace

// Passes no worker pool, so the constructor below creates one.
PlatformSyncService::PlatformSyncService(PlatformAccountPort& account, ProjectService& projects,
                                         EditorProjectState& projectState,
                                         EditorFileSystem& fileSystem)
    : PlatformSyncService(account, projects, projectState, fileSystem, Options{})
{}

PlatformSyncService::PlatformSyncService(PlatformAccountPort& account, ProjectService& projects,
                                         EditorProjectState& projectState,
                                         EditorFileSystem& fileSystem, Options options)
    : m_account(account)
    , m_projects(projects)
    , m_projectState(projectState)
    , m_cache(fileSystem)
    , m_workers(options.fileWorkers)
{
    // After this block m_workers is set either way, which workers() relies on when it dereferences
    // it unchecked. m_ownWorkers stays null when the caller supplied the pool, and the destructor
    // uses that to tell the two cases apart.
    if (!m_workers) {
        m_ownWorkers = std::make_unique<QThreadPool>();
        m_ownWorkers->setMaxThreadCount(2);
        m_workers = m_ownWorkers.get();
    }
    // The listener covers later changes. The direct call below covers a project that was already
    // open when the service was built.
    m_projectWatch = m_projectState.projectPath().addListener([this] { projectChanged(); });
    if (m_projectState.projectPath().value())
        projectChanged();
}

PlatformSyncService::~PlatformSyncService()
{
    // Ending the lifetime comes first, so guarded tasks that resume from now on get an empty
    // result. Then the service's own pool is drained before its members go. A pool handed in is
    // not waited for, since it belongs to the caller.
    m_lifetime.end();
    if (m_ownWorkers)
        m_ownWorkers->waitForDone();
}

QThreadPool& PlatformSyncService::workers() const
{
    return *m_workers;
}

// ---- The open project's link

std::optional<ProjectRemote> PlatformSyncService::openRemote() const
{
    // Worked out afresh on each call, so a sign-out, another server or a reloaded manifest shows
    // at the next call without any notification.
    const ProjectService::ManifestRef manifest = m_projects.manifest().value();
    if (!manifest || !manifest->remote || !m_account.signedIn())
        return std::nullopt;
    if (!manifest->remote->isOn(m_account.server()))
        return std::nullopt;
    return manifest->remote;
}

std::optional<QString> PlatformSyncService::linkedProjectId() const
{
    const std::optional<ProjectRemote> remote = openRemote();
    return remote ? std::optional<QString>(remote->projectId) : std::nullopt;
}

std::optional<QString> PlatformSyncService::accountServer() const
{
    // An empty server string counts as no server. remoteFor then stores no host, and the catalogue
    // builds hosted content addresses.
    std::optional<QString> server = m_account.server();
    if (server && server->isEmpty())
        return std::nullopt;
    return server;
}

std::vector<BuildConfiguration> PlatformSyncService::configurations() const
{
    const ProjectService::ManifestRef manifest = m_projects.manifest().value();
    return manifest ? manifest->configurations : std::vector<BuildConfiguration>();
}

std::optional<BuildConfiguration> PlatformSyncService::configurationNamed(const QString& name) const
{
    const ProjectService::ManifestRef manifest = m_projects.manifest().value();
    // The caller gets a copy instead of this pointer, so its value does not depend on how long the
    // manifest lives.
    const BuildConfiguration* configuration = manifest ? manifest->configurationByName(name) : nullptr;
    return configuration ? std::optional<BuildConfiguration>(*configuration) : std::nullopt;
}

std::optional<BuildConfiguration> PlatformSyncService::selectedConfiguration() const
{
    const BuildConfiguration* configuration = m_projects.selectedConfiguration();
    return configuration ? std::optional<BuildConfiguration>(*configuration) : std::nullopt;
}

std::optional<QString> PlatformSyncService::projectSlug() const
{
    const std::optional<ProjectRemote> remote = openRemote();
    if (!remote || !remote->slug)
        return std::nullopt;
    // Empty parts are skipped, so "acme/my-game/" gives "my-game", while "/" or an empty slug
    // gives none.
    const QStringList parts = remote->slug->split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.last();
}

std::optional<QString> PlatformSyncService::openProjectFolderName() const
{
    const std::optional<QString>& root = m_projectState.projectRoot();
    if (!root)
        return std::nullopt;
    // Skipping empty parts makes a trailing slash harmless: "/work/Game/" gives "Game". The root
    // "/" has no parts and gives none.
    const QStringList parts = root->split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.last();
}

// ---- Sync state and facts

QString PlatformSyncService::revisionLabel() const
{
    return m_state.value().revisionLabel.value_or(QString());
}

void PlatformSyncService::projectChanged()
{
    // The new number makes reads and syncs begun for the previous project stale. The state is
    // cleared before the cache is read, so the old project's label does not linger in the
    // meantime.
    const std::uint64_t generation = ++m_generation;
    m_state.setValue(PlatformSyncState());
    if (const std::optional<QString>& root = m_projectState.projectRoot())
        (void)readIdleLabel(generation, *root);
}

Task<> PlatformSyncService::readIdleLabel(std::uint64_t generation, QString root)
{
    auto reading = m_lifetime.guard(m_cache.read(root));
    const std::optional<SyncCacheData> cache = co_await std::move(reading);
    // The order of the tests matters: an empty cache means the service has ended, and m_generation
    // is a member that must not be read then.
    if (!cache || generation != m_generation || !cache->revisionLabel)
        co_return;
    // A sync may have started while the cache was being read. Its running, done or failed state is
    // newer than the stored label and must stay.
    if (m_state.value().phase == PlatformOpPhase::idle)
        m_state.setValue({.phase = PlatformOpPhase::idle, .revisionLabel = cache->revisionLabel});
}

Task<std::optional<QString>> PlatformSyncService::syncedRevisionId()
{
    const std::optional<QString> root = m_projectState.projectRoot();
    if (!root)
        co_return std::nullopt;
    // The root was copied before this await and nothing after it reads a member, so the result is
    // used without a lifetime check.
    auto reading = m_cache.read(*root);
    const SyncCacheData cache = co_await std::move(reading);
    co_return cache.lastSyncedRevisionId;
}

Task<std::optional<QString>> PlatformSyncService::syncedRevisionLabel()
{
    const std::optional<QString> root = m_projectState.projectRoot();
    if (!root)
        co_return std::nullopt;
    auto reading = m_cache.read(*root);
    const SyncCacheData cache = co_await std::move(reading);
    co_return cache.revisionLabel;
}

Task<bool> PlatformSyncService::hasUnsyncedChanges()
{
    const std::optional<QString> root = m_projectState.projectRoot();
    if (!root)
        co_return false;
    auto reading = m_lifetime.guard(m_cache.read(*root));
    const std::optional<SyncCacheData> cache = co_await std::move(reading);
    if (!cache)
        co_return false;
    // Without both a revision and a hash there is nothing to compare with, so the folder counts as
    // changed.
    if (!cache->lastSyncedRevisionId || !cache->contentHash)
        co_return true;
    auto hashing = runOnWorker(workers(), [folder = *root] { return snapshotProjectFolder(folder); });
    const Result<LocalSnapshot> snapshot = co_await std::move(hashing);
    // A folder that cannot be read counts as changed too. ensureRevision then goes on to sync,
    // which meets the same kind of failure and puts its message into the state.
    co_return !snapshot || snapshot->contentHash != *cache->contentHash;
}

// ---- The catalogue

Task<std::vector<ProjectListItem>> PlatformSyncService::loadProjectCatalog(QStringList paths)
{
    // The account's facts are copied before the first await, so the whole catalogue is built from
    // one view of the account. The lambda captures values and not the service, so it does not
    // depend on the service's lifetime.
    const CatalogAccount account{
        .signedIn = m_account.signedIn(),
        .server = accountServer(),
        .contentBaseUrlFor = [contentHost = m_account.hostedContentHost(),
                              own = accountServer()](const QString& slug) -> std::optional<QString> {
            // Only accounts without a server of their own get a derived address: the slug "demo"
            // becomes the subdomain "demo" of the content host.
            if (own || slug.isEmpty())
                return std::nullopt;
            return u"https://"_qs + slug + u'.' + contentHost;
        }};
    const PlatformApis apis = m_account.apis();
    auto reading = m_lifetime.guard(
        runOnWorker(workers(), [paths] { return readCatalogFolders(paths); }));
    std::optional<std::vector<LocalCatalogFolder>> folders = co_await std::move(reading);
    if (!folders)
        co_return std::vector<ProjectListItem>();
    std::vector<CloudCatalogOrganization> cloud;
    // When signed out, or when either API is absent, the cloud list stays empty and the local
    // folders are still joined and returned. listCloud dereferences both APIs unchecked and
    // depends on this test.
    if (account.signedIn && apis.organizations && apis.projects) {
        auto listing = m_lifetime.guard(listCloud(apis));
        std::optional<std::vector<CloudCatalogOrganization>> listed = co_await std::move(listing);
        if (!listed)
            co_return std::vector<ProjectListItem>();
        cloud = std::move(*listed);
    }
    co_return joinProjectCatalog(*folders, cloud, account);
}

Task<std::vector<CloudCatalogOrganization>> PlatformSyncService::listCloud(PlatformApis apis)
{
    std::vector<CloudCatalogOrganization> cloud;
    auto listing = apis.organizations->list();
    const Result<std::vector<OrganizationView>> organizations = co_await std::move(listing);
    if (!organizations) {
        logCatalogFailure(organizations.error());
        co_return cloud;
    }
    for (const OrganizationView& organization : *organizations) {
        auto projects = apis.projects->listInOrg(organization.orgId);
        Result<std::vector<ProjectView>> listed = co_await std::move(projects);
        // One organization's failure leaves out that organization alone. Those already collected
        // stay, and the loop goes on to the next.
        if (!listed) {
            logCatalogFailure(listed.error());
            continue;
        }
        cloud.push_back({organization, std::move(*listed)});
    }
    co_return cloud;
}

void PlatformSyncService::logCatalogFailure(const Error& error)
{
    const std::optional<PlatformApiException> refusal = PlatformApiException::from(error);
    // Failures are grouped by HTTP status, or by error kind when the platform gave no answer of
    // its own. Two 503 replies give one log line, and a later 403 gives another. The set lasts as
    // long as the service, so reloading the catalogue does not repeat a line.
    const QString kind = refusal ? u"HTTP "_qs + QString::number(refusal->status) : error.kind;
    if (m_loggedCatalogFailures.contains(kind))
        return;
    m_loggedCatalogFailures.insert(kind);
    logLine(u"the cloud projects could not be listed ("_qs + kind + u"): "_qs + error.message);
}

// ---- Downloads

ProjectRemote PlatformSyncService::remoteFor(QString projectId, QString orgId, QString name,
                                             QString slug, std::optional<QString> contentBaseUrl) const
{
    return ProjectRemote{.projectId = std::move(projectId),
                         .orgId = std::move(orgId),
                         .host = accountServer(),
                         .name = std::move(name),
                         .slug = std::move(slug),
                         .contentBaseUrl = std::move(contentBaseUrl)};
}

Task<Result<std::optional<RevisionManifest>>>
PlatformSyncService::downloadRevisionTo(DownloadRequest request)
{
    const PlatformApis apis = m_account.apis();
    if (!apis.snapshots || !apis.blobs)
        co_return fail(u"platform.signed_out"_qs, u"Sign in to download cloud projects."_qs);
    if (!mayReceiveDownload(request.folder))
        co_return fail(u"fs.exists"_qs, u"The folder already holds files: "_qs + request.folder);
    QThreadPool& pool = workers();
    // The watch is a local that can be asked after an await whether the service still exists,
    // without touching a member.
    const LifetimeWatch watch = m_lifetime.watch();
    // Built before the first await, because remoteFor reads the account's server through the
    // service.
    const ProjectRemote remote =
        remoteFor(request.projectId, request.orgId, request.name,
                  request.slug.value_or(QString()), request.contentBaseUrl);
    auto asking = apis.snapshots->current(request.projectId);
    Result<std::optional<RevisionManifest>> current = co_await std::move(asking);
    if (!current)
        co_return tl::unexpected<Error>(current.error());
    // A project without a revision ends here as a success with no manifest. Nothing has been
    // created on disk yet, so the target folder is untouched.
    if (!*current)
        co_return std::optional<RevisionManifest>();
    const RevisionManifest manifest = **current;
    // Checked before any of the manifest's files is fetched and before the staging folder exists,
    // so a refused manifest leaves nothing behind.
    if (Result<void> checked = checkRevisionManifest(manifest); !checked)
        co_return tl::unexpected<Error>(checked.error());

    const QFileInfo target(request.folder);
    // For "/work/Game" this gives "/work/.Game.download-" plus the suffix. Sharing the parent
    // folder normally keeps both on one file system, which the final rename depends on, and the
    // random suffix keeps parallel downloads apart.
    const QString staging =
        target.absolutePath() + u"/."_qs + target.fileName() + u".download-"_qs + randomSuffix();
    if (!QDir().mkpath(staging))
        co_return fail(u"fs.write"_qs, u"Cannot create "_qs + staging);
    auto fetching = fetchRevisionInto(apis.blobs, request.projectId, manifest, staging, pool,
                                      request.progress);
    // From here on a failure is stored in fetched instead of being returned. Each later step runs
    // only while it holds success, and every failure reaches the single cleanup below.
    Result<void> fetched = co_await std::move(fetching);
    if (fetched && request.finishing)
        request.finishing();
    const QString label = revisionLabelOf(manifest.revision, manifest.revisionId);
    if (fetched) {
        // The hash is taken after the remote is written, so it describes the folder as it will be
        // opened. In the other order the new link itself could look like an unsynced change.
        auto finishing = runOnWorker(pool, [staging, remote]() -> Result<QString> {
            TRY(writeManifestRemote(staging, remote));
            TRY_ASSIGN(snapshot, snapshotProjectFolder(staging));
            return snapshot.contentHash;
        });
        Result<QString> contentHash = co_await std::move(finishing);
        if (!contentHash) {
            fetched = tl::unexpected<Error>(contentHash.error());
        } else if (!watch.alive()) {
            fetched = fail(u"platform.closed"_qs, u"The window closed."_qs);
        } else {
            // The folder is still private: a failure here leaves nothing behind either.
            auto caching =
                m_lifetime.guard(m_cache.write(staging, {manifest.revisionId, label, *contentHash}));
            // The outer optional tells whether the service still exists, the inner Result whether
            // the write worked. Both kinds of failure lead to the cleanup.
            std::optional<Result<void>> cached = co_await std::move(caching);
            if (!cached)
                fetched = fail(u"platform.closed"_qs, u"The window closed."_qs);
            else if (!*cached)
                fetched = tl::unexpected<Error>(cached->error());
        }
    }
    if (fetched) {
        // The move comes after the cache is written, so the folder appears under its final name
        // with files, link and sync record together.
        auto moving = runOnWorker(pool, [staging, folder = request.folder] {
            return moveIntoPlace(staging, folder);
        });
        fetched = co_await std::move(moving);
    }
    if (!fetched) {
        // The outcome of the removal is ignored so that the caller gets the error that stopped the
        // download. This path uses locals and a free logging function, and so works after the
        // service has ended.
        auto discarding = runOnWorker(pool, [staging] { QDir(staging).removeRecursively(); });
        co_await std::move(discarding);
        logLine(u"download of "_qs + request.projectId + u" failed: "_qs + fetched.error().message);
        co_return tl::unexpected<Error>(fetched.error());
    }
    logLine(u"downloaded "_qs + request.projectId + u" revision "_qs + label + u" ("_qs +
            QString::number(manifest.files.size()) + u" files)"_qs);
    co_return std::optional<RevisionManifest>(manifest);
}

// ---- Syncs

Task<std::optional<RevisionSummary>> PlatformSyncService::sync()
{
    if (m_runningSync) {
        // Waits on a copy, because the running sync clears m_runningSync before it publishes its
        // result.
        const SharedOutcome<std::optional<RevisionSummary>> running = *m_runningSync;
        auto waiting = running.wait();
        co_return co_await waiting;
    }
    const std::optional<QString> root = m_projectState.projectRoot();
    const std::optional<ProjectRemote> remote = openRemote();
    if (!root || !remote) {
        m_state.setValue(PlatformSyncState::failed(
            PlatformSyncErrorKind::notLinked, u"The project is not linked to a cloud project."_qs));
        co_return std::nullopt;
    }
    const SharedOutcome<std::optional<RevisionSummary>> outcome;
    // Set before runSync starts. A listener that calls sync() in reaction to the running state
    // therefore joins this sync and does not begin a second one.
    m_runningSync = outcome;
    auto running = m_lifetime.guard(runSync(*root, *remote));
    std::optional<std::optional<RevisionSummary>> result = co_await std::move(running);
    std::optional<RevisionSummary> summary = result ? *result : std::nullopt;
    // The outer optional is empty when the service has ended, and the member must not be touched
    // then. An inner empty value is a sync that failed, which still has to free the slot.
    if (result)
        m_runningSync.reset();
    SharedOutcome<std::optional<RevisionSummary>> done = outcome;
    // Published after the slot is cleared, so a waiter that calls sync() again starts a new one.
    // Waiters are answered through the local outcome even when the service is gone.
    done.set(summary);
    co_return summary;
}

Task<std::optional<RevisionSummary>> PlatformSyncService::runSync(QString root, ProjectRemote remote)
{
    m_state.setValue({.phase = PlatformOpPhase::running});
    const PlatformApis apis = m_account.apis();
    // If the project changes during the upload, the sync still finishes and records its revision
    // in the old root, but leaves the state to the new project.
    const std::uint64_t generation = m_generation;
    // The hash and the files to upload are read back to back in one job, which keeps the time
    // between the two readings short.
    auto collecting = m_lifetime.guard(runOnWorker(workers(), [root] {
        return std::pair(snapshotProjectFolder(root), projectSyncFiles(root));
    }));
    std::optional<std::pair<Result<LocalSnapshot>, std::vector<SyncFile>>> collected =
        co_await std::move(collecting);
    if (!collected)
        co_return std::nullopt;
    // Uses the service, so call it only after a guarded await has shown that the service exists.
    // The log line is written in any case, the state only while the same project is open.
    auto failed = [this, generation](PlatformSyncErrorKind kind, const QString& message) {
        logLine(u"sync failed ("_qs + platformSyncErrorKindName(kind) + u"): "_qs + message);
        if (generation == m_generation)
            m_state.setValue(PlatformSyncState::failed(kind, message));
    };
    if (!collected->first) {
        failed(PlatformSyncErrorKind::server, collected->first.error().message);
        co_return std::nullopt;
    }
    if (!apis.snapshotSync) {
        failed(PlatformSyncErrorKind::server,
               u"Uploading revisions is not available with this account's platform."_qs);
        co_return std::nullopt;
    }
    const LocalSnapshot snapshot = std::move(*collected->first);
    const int fileCount = int(snapshot.entries.size());
    auto pushing = m_lifetime.guard(apis.snapshotSync->push(remote.projectId, std::move(collected->second)));
    std::optional<Result<RevisionSummary>> pushed = co_await std::move(pushing);
    if (!pushed)
        co_return std::nullopt;
    if (!*pushed) {
        failed(classifyPlatformFailure(pushed->error()), pushed->error().message);
        co_return std::nullopt;
    }
    const RevisionSummary summary = **pushed;
    const QString label = revisionLabelOf(summary.revision, summary.revisionId);
    // Stores the hash taken before the upload, not a fresh one. A file edited while the upload ran
    // therefore gives a different hash later, and hasUnsyncedChanges reports it.
    auto caching = m_lifetime.guard(
        m_cache.write(root, {summary.revisionId, label, snapshot.contentHash}));
    std::optional<Result<void>> cached = co_await std::move(caching);
    if (!cached)
        co_return std::nullopt;
    // The revision is already on the platform at this point, but the folder has no record of it,
    // so the sync ends as failed and the summary is not returned.
    if (!*cached) {
        failed(PlatformSyncErrorKind::server, cached->error().message);
        co_return std::nullopt;
    }
    logLine(u"synced "_qs + remote.projectId + u" as revision "_qs + label);
    if (generation == m_generation)
        m_state.setValue(
            {.phase = PlatformOpPhase::done, .revisionLabel = label, .fileCount = fileCount});
    co_return summary;
}

Task<std::optional<QString>> PlatformSyncService::ensureRevision()
{
    // Guarded because sync() and syncedRevisionId() below are called on the service itself.
    auto checking = m_lifetime.guard(hasUnsyncedChanges());
    const std::optional<bool> changed = co_await std::move(checking);
    if (!changed)
        co_return std::nullopt;
    // Without a project this branch gives none: hasUnsyncedChanges answers false and
    // syncedRevisionId finds no root.
    if (!*changed) {
        auto reading = syncedRevisionId();
        co_return co_await std::move(reading);
    }
    auto syncing = sync();
    const std::optional<RevisionSummary> summary = co_await std::move(syncing);
    if (!summary)
        co_return std::nullopt;
    co_return summary->revisionId;
}

// ---- Links

Task<Result<void>> PlatformSyncService::linkProject(QString projectId, QString orgId, QString name,
                                                    QString slug,
                                                    std::optional<QString> contentBaseUrl)
{
    auto writing = writeRemote(remoteFor(std::move(projectId), std::move(orgId), std::move(name),
                                         std::move(slug), std::move(contentBaseUrl)));
    co_return co_await std::move(writing);
}

bool PlatformSyncService::canAddStoreConfiguration() const
{
    return storeCandidateOf(configurations()).has_value();
}

Task<std::optional<QString>> PlatformSyncService::addStoreConfiguration()
{
    const ProjectService::ManifestRef manifest = m_projects.manifest().value();
    if (!manifest)
        co_return std::nullopt;
    std::optional<BuildConfiguration> added = storeConfigurationFor(manifest->configurations);
    if (!added)
        co_return std::nullopt;
    // Copied before the configuration is moved into the list, since the name is the answer after
    // the save.
    const QString name = added->name;
    // The change is made on a copy of the list, and the manifest read above stays as it was.
    // Appending keeps the existing configurations in their order.
    std::vector<BuildConfiguration> configurations = manifest->configurations;
    configurations.push_back(std::move(*added));
    auto saving = m_lifetime.guard(m_projects.save(manifest->copyWith(std::move(configurations))));
    std::optional<Result<void>> saved = co_await std::move(saving);
    if (!saved)
        co_return std::nullopt;
    if (!*saved) {
        logLine(u"the store configuration was not saved: "_qs + saved->error().message);
        co_return std::nullopt;
    }
    co_return std::optional<QString>(name);
}

Task<Result<void>> PlatformSyncService::unlink()
{
    auto writing = writeRemote(std::nullopt);
    co_return co_await std::move(writing);
}

Task<Result<void>> PlatformSyncService::writeRemote(std::optional<ProjectRemote> remote)
{
    const std::optional<QString> root = m_projectState.projectRoot();
    // Without a project this counts as success, and linkProject and unlink pass that on.
    if (!root)
        co_return Result<void>();
    auto writing = m_lifetime.guard(runOnWorker(
        workers(), [folder = *root, remote] { return writeManifestRemote(folder, remote); }));
    std::optional<Result<void>> written = co_await std::move(writing);
    if (!written)
        co_return Result<void>();
    // A failed write returns before the reload and the cache step, so the previous synced revision
    // stays recorded.
    if (!*written)
        co_return *written;
    // The reload makes the manifest in memory match the file, which openRemote reads to decide
    // whether the project is linked.
    auto reloading = m_lifetime.guard(m_projects.reload());
    if (!co_await std::move(reloading))
        co_return Result<void>();
    // A new link (or none) starts without a synced revision.
    auto caching = m_cache.write(*root, {});
    // With an empty record hasUnsyncedChanges answers true, so the next ensureRevision uploads to
    // the new project and does not reuse a revision id from the old one.
    co_return co_await std::move(caching);
}

// ---- Revisions

Task<Result<std::vector<RevisionSummary>>> PlatformSyncService::revisionHistory()
{
    const std::optional<ProjectRemote> remote = openRemote();
    const PlatformApis apis = m_account.apis();
    if (!remote || !apis.snapshots)
        co_return std::vector<RevisionSummary>();
    auto asking = apis.snapshots->history(remote->projectId);
    Result<std::vector<RevisionSummary>> history = co_await std::move(asking);
    // A refusal by the platform becomes an empty list, while other errors pass through to the
    // caller below.
    if (!history && isPlatformApiError(history.error()))
        co_return std::vector<RevisionSummary>();
    co_return history;
}

Task<Result<bool>> PlatformSyncService::checkoutRevision(QString revisionId, QString label)
{
    const std::optional<QString> root = m_projectState.projectRoot();
    const std::optional<ProjectRemote> remote = openRemote();
    const PlatformApis apis = m_account.apis();
    if (!root || !remote || !apis.snapshots || !apis.blobs)
        co_return false;
    QThreadPool& pool = workers();
    auto asking = m_lifetime.guard(apis.snapshots->getRevision(remote->projectId, revisionId));
    std::optional<Result<RevisionManifest>> manifest = co_await std::move(asking);
    if (!manifest)
        co_return false;
    if (!*manifest) {
        if (isPlatformApiError(manifest->error()))
            co_return false;
        co_return tl::unexpected<Error>(manifest->error());
    }
    // Staged inside the project's own ".quorl" folder (never synced), so a blob that fails
    // leaves every project file as it was.
    const QString staging = *root + u"/.quorl/restore-"_qs + randomSuffix();
    if (!QDir().mkpath(staging))
        co_return fail(u"fs.write"_qs, u"Cannot create "_qs + staging);
    auto fetching = m_lifetime.guard(
        fetchRevisionInto(apis.blobs, remote->projectId, **manifest, staging, pool, {}));
    std::optional<Result<void>> fetched = co_await std::move(fetching);
    // Starts as a failure and is replaced only when the copy job has reported back, so the check
    // after the cleanup also covers a service that ended during the copy.
    Result<QString> contentHash = fail(u"fs.write"_qs, u"the window closed"_qs);
    if (fetched && *fetched) {
        auto writing = m_lifetime.guard(runOnWorker(
            pool, [staging, folder = *root, revision = **manifest]() -> Result<QString> {
                TRY(copyStagedFiles(staging, folder, revision));
                // The hash is taken from the project folder and not from the staging folder,
                // because files outside the revision stay in place. If such an extra file is part
                // of the snapshot, it is in the stored hash too, and the folder does not count as
                // changed right after the restore.
                TRY_ASSIGN(snapshot, snapshotProjectFolder(folder));
                return snapshot.contentHash;
            }));
        std::optional<Result<QString>> written = co_await std::move(writing);
        if (written)
            contentHash = std::move(*written);
    }
    // Runs after success and failure alike, and before the returns below, so the staging folder is
    // discarded on each of these paths.
    auto discarding = runOnWorker(pool, [staging] { QDir(staging).removeRecursively(); });
    co_await std::move(discarding);
    if (!fetched)
        co_return false;
    if (!*fetched) {
        if (isPlatformApiError(fetched->error()))
            co_return false;
        co_return tl::unexpected<Error>(fetched->error());
    }
    if (!contentHash)
        co_return tl::unexpected<Error>(contentHash.error());
    // The id comes from the manifest that was fetched, the label from the caller. Writing the
    // record only now means that a copy that failed halfway leaves the earlier revision's hash in
    // place for comparison.
    const SyncCacheData record{(*manifest)->revisionId, label, *contentHash};
    auto caching = m_lifetime.guard(m_cache.write(*root, record));
    std::optional<Result<void>> cached = co_await std::move(caching);
    if (!cached)
        co_return false;
    if (!*cached)
        co_return tl::unexpected<Error>(cached->error());
    logLine(u"restored revision "_qs + label + u" of "_qs + remote->projectId);
    // Reached only after the guarded cache write has shown that the service still exists. The file
    // count is left unset, unlike after a sync.
    m_state.setValue({.phase = PlatformOpPhase::done, .revisionLabel = label});
    co_return true;
}

} // namespace quorl
