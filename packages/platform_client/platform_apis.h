#pragma once

// The platform's cloud operations that project sync uses, as interfaces: the platform client
// implements them over HTTP (PlatformHttpApis here reads; the account subsystem grows it), the
// in-memory FakePlatform in tests. Every operation fails with a PlatformApiException error
// (platform_error.h) when the platform refuses, a platform format error when an answer does not
// have its shape, and the transport's own error ("http") when no answer came.
//
//   OrganizationsApi.list()                    GET /api/v1/organizations
//   ProjectsApi.listInOrg(orgId)               GET /api/v1/organizations/{orgId}/projects
//   ProjectsApi.create(orgId, name, slug)      POST /api/v1/organizations/{orgId}/projects
//   BuildsApi.history(projectId)               GET /api/v1/projects/{id}/builds
//   BuildsApi.enqueue(request)                 POST /api/v1/quorl/builds (Idempotency-Key)
//   BuildsApi.get(taskId)                      GET /api/v1/quorl/builds/{taskId}
//   BuildsApi.saveArtifact(url, path)          GET of the task's artifact address, no token
//   SnapshotsApi.current(projectId)            GET /api/v1/projects/{id}/snapshots/current
//                                              (404 gives none: the project has no revision)
//   SnapshotsApi.getRevision(projectId, rev)   GET /api/v1/projects/{id}/snapshots/{rev}
//   SnapshotsApi.history(projectId)            GET /api/v1/projects/{id}/snapshots?limit=50
//   BlobsApi.read(projectId, sha256)           GET /api/v1/projects/{id}/blobs/{sha256}
//   SnapshotSync.push(projectId, files)        negotiate, upload what is missing, commit
//
// Identifiers are put into paths as they are; callers check those that came from answers
// (isSafePlatformId) before they use them in a path of their own.
//
// Used on one engine's thread; implementations outlive the tasks they return.

#include "async/task.h"
#include "base/result.h"
#include "platform_client/platform_records.h"
#include "platform_client/sync_files.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

// Most files a revision may have, and most bytes one file may have, for a download or restore.
inline constexpr std::size_t kMaxRevisionFiles = 20'000;
inline constexpr qint64 kMaxSyncFileBytes = qint64(256) << 20;

// "^[A-Za-z0-9._-]{1,128}$" and not "." or "..": an identifier safe to put into a path.
[[nodiscard]] bool isSafePlatformId(const QString& id);

class OrganizationsApi {
public:
    virtual ~OrganizationsApi() = default;
    [[nodiscard]] virtual Task<Result<std::vector<OrganizationView>>> list() = 0;
};

class ProjectsApi {
public:
    virtual ~ProjectsApi() = default;
    [[nodiscard]] virtual Task<Result<std::vector<ProjectView>>> listInOrg(QString orgId) = 0;
    // A new project of the organisation (region "ru-central1", tier "free"); a taken slug is
    // refused with the platform's conflict.
    [[nodiscard]] virtual Task<Result<ProjectView>> create(QString orgId, QString name,
                                                           QString slug) = 0;
};

// What a build request names; the platform treats two requests with one key as one.
struct BuildRequest {
    QString projectId;
    QString revisionId;
    QString configurationName;
    QString target;
    QString idempotencyKey;
};

// Bytes received and the announced total (none when unknown).
using ArtifactProgress = std::function<void(qint64 received, std::optional<qint64> total)>;

class BuildsApi {
public:
    virtual ~BuildsApi() = default;
    // The project's builds, newest first, as one page.
    [[nodiscard]] virtual Task<Result<std::vector<BuildTask>>> buildHistory(QString projectId) = 0;
    [[nodiscard]] virtual Task<Result<BuildTask>> enqueue(BuildRequest request) = 0;
    [[nodiscard]] virtual Task<Result<BuildTask>> task(QString taskId) = 0;
    // Saves a finished task's artifact (its artifactRef) into the file at `path`, replacing
    // what was there only once the whole artifact came.
    [[nodiscard]] virtual Task<Result<void>> saveArtifact(QString url, QString path,
                                                          ArtifactProgress progress) = 0;
};

class SnapshotsApi {
public:
    virtual ~SnapshotsApi() = default;
    [[nodiscard]] virtual Task<Result<std::optional<RevisionManifest>>> current(QString projectId) = 0;
    [[nodiscard]] virtual Task<Result<RevisionManifest>> getRevision(QString projectId,
                                                                     QString revisionId) = 0;
    // The first page (at most 50 revisions), in the platform's order.
    [[nodiscard]] virtual Task<Result<std::vector<RevisionSummary>>> history(QString projectId) = 0;
};

class BlobsApi {
public:
    virtual ~BlobsApi() = default;
    // The bytes stored under the digest, at most `maxBytes` of them ("http.too_large" past it).
    [[nodiscard]] virtual Task<Result<QByteArray>> read(QString projectId, QString sha256,
                                                        qint64 maxBytes) = 0;
};

class SnapshotSync {
public:
    virtual ~SnapshotSync() = default;
    // Makes the files the project's new committed revision; its summary.
    [[nodiscard]] virtual Task<Result<RevisionSummary>> push(QString projectId,
                                                             std::vector<SyncFile> files) = 0;
};

// One account's operations; any may be null where a build does not have them (a push then
// fails with a clear error at the caller).
struct PlatformApis {
    std::shared_ptr<OrganizationsApi> organizations;
    std::shared_ptr<ProjectsApi> projects;
    std::shared_ptr<SnapshotsApi> snapshots;
    std::shared_ptr<BlobsApi> blobs;
    std::shared_ptr<SnapshotSync> snapshotSync;
    std::shared_ptr<BuildsApi> builds{};
};

} // namespace quorl
