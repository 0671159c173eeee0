#pragma once

// A platform in memory for tests and development: one account with organisations, their
// projects, each project's revisions (newest first in the history) and the blobs of their files.
// It implements every cloud operation of platform_apis.h, pushes included, and can be told to
// refuse an operation (401, 403, 404, 429, 500 with a problem body) or to answer it in a shape
// the platform never sends, for a number of calls.
//
// Engine thread only (or any one thread); the tasks it returns finish without waiting.

#include "platform_client/platform_apis.h"
#include "platform_client/platform_error.h"

#include <QHash>
#include <QMap>
#include <QStringList>

#include <deque>
#include <map>

namespace quorl {

enum class FakePlatformOp {
    organizations,
    projects,
    current,
    revision,
    history,
    blob,
    push,
    createProject,
    buildHistory,
    enqueueBuild,
    buildTask,
    artifact
};

struct FakeFailure {
    // An HTTP status the platform refuses with; 0 for an answer of the wrong shape.
    int status = 0;
    QString code{};
    QString detail{};
};

class FakePlatform final : public OrganizationsApi,
                           public ProjectsApi,
                           public SnapshotsApi,
                           public BlobsApi,
                           public SnapshotSync,
                           public BuildsApi {
public:
    // ---- Contents

    void addOrganization(OrganizationView organization);
    void addProject(ProjectView project);
    // Commits the files (path to bytes) as the project's new current revision.
    RevisionSummary addRevision(const QString& projectId, const QMap<QString, QByteArray>& files);
    // Replaces the bytes stored under a digest (a store that hands out other bytes).
    void replaceBlob(const QString& sha256, QByteArray bytes);

    // The bytes a succeeded build of the project offers as its artifact.
    void setArtifact(const QString& projectId, QByteArray bytes);
    // The bytes of a succeeded build of any project that has none of its own.
    void setDefaultArtifact(QByteArray bytes) { m_defaultArtifact = std::move(bytes); }
    // Where artifacts are served: the task's address is this base, "/artifacts/" and its id.
    void setArtifactBase(const QString& base) { m_artifactBase = base; }
    // Moves a build one step on (queued, running, succeeded); reading a task does it too.
    void advanceBuild(const QString& taskId);
    // A build that ends failed instead of succeeded.
    void failBuildsWith(QString errorCode, QString errorMessage);

    // ---- Scripted answers

    // The next `times` calls of the operation fail so.
    void fail(FakePlatformOp op, FakeFailure failure, int times = 1);
    // Blob reads fail so once `okReads` more have succeeded (a session lost mid-download).
    void failBlobsAfter(int okReads, FakeFailure failure);
    // The failure the next call of the operation meets, consuming it; none to answer normally.
    [[nodiscard]] std::optional<FakeFailure> takeFailure(FakePlatformOp op);

    // ---- What happened

    [[nodiscard]] int calls(FakePlatformOp op) const { return m_calls.value(int(op)); }
    [[nodiscard]] const std::vector<OrganizationView>& organizations() const { return m_organizations; }
    [[nodiscard]] std::vector<ProjectView> projectsOf(const QString& orgId) const;
    [[nodiscard]] std::optional<RevisionManifest> currentOf(const QString& projectId) const;
    [[nodiscard]] std::optional<RevisionManifest> revisionOf(const QString& projectId,
                                                             const QString& revisionId) const;
    [[nodiscard]] std::vector<RevisionSummary> historyOf(const QString& projectId) const;
    [[nodiscard]] std::optional<QByteArray> blob(const QString& sha256) const;
    [[nodiscard]] std::optional<QByteArray> artifactOf(const QString& taskId) const;
    // The idempotency keys of the build requests, in order.
    [[nodiscard]] const QStringList& idempotencyKeys() const { return m_idempotencyKeys; }

    // ---- The operations

    Task<Result<std::vector<OrganizationView>>> list() override;
    Task<Result<std::vector<ProjectView>>> listInOrg(QString orgId) override;
    Task<Result<std::optional<RevisionManifest>>> current(QString projectId) override;
    Task<Result<RevisionManifest>> getRevision(QString projectId, QString revisionId) override;
    Task<Result<std::vector<RevisionSummary>>> history(QString projectId) override;
    Task<Result<QByteArray>> read(QString projectId, QString sha256, qint64 maxBytes) override;
    Task<Result<RevisionSummary>> push(QString projectId, std::vector<SyncFile> files) override;
    Task<Result<ProjectView>> create(QString orgId, QString name, QString slug) override;
    Task<Result<std::vector<BuildTask>>> buildHistory(QString projectId) override;
    Task<Result<BuildTask>> enqueue(BuildRequest request) override;
    Task<Result<BuildTask>> task(QString taskId) override;
    Task<Result<void>> saveArtifact(QString url, QString path, ArtifactProgress progress) override;

    // The same without the scripted failures' bookkeeping, for the HTTP server.
    [[nodiscard]] Result<ProjectView> createProject(const QString& orgId, const QString& name,
                                                    const QString& slug);
    [[nodiscard]] std::vector<BuildTask> buildsOf(const QString& projectId) const;
    [[nodiscard]] Result<BuildTask> enqueueBuild(const BuildRequest& request);
    [[nodiscard]] Result<BuildTask> readTask(const QString& taskId);

    // ---- The upload protocol as the HTTP server serves it

    // Declares a new revision of the files; its pending id and the digests the store lacks.
    [[nodiscard]] std::pair<QString, QStringList> negotiate(const QString& projectId,
                                                            std::vector<SnapshotFileRef> files);
    // Stores uploaded bytes; false when they are not the digest's.
    bool storeBlob(const QString& sha256, const QByteArray& bytes);
    // Commits a negotiated revision; none while a body is missing or for an unknown id.
    [[nodiscard]] std::optional<RevisionSummary> commitPending(const QString& projectId,
                                                               const QString& revisionId);

    // Every operation of this platform as one bundle.
    [[nodiscard]] static PlatformApis bundle(const std::shared_ptr<FakePlatform>& platform);

private:
    struct StoredRevision {
        RevisionManifest manifest;
        RevisionSummary summary;
    };
    struct StoredProject {
        ProjectView view;
        // Oldest first.
        std::vector<StoredRevision> revisions;
    };

    [[nodiscard]] std::optional<Error> failureFor(FakePlatformOp op);
    RevisionSummary commit(const QString& projectId, std::vector<SnapshotFileRef> files);

    std::vector<OrganizationView> m_organizations;
    std::vector<QString> m_projectOrder;
    std::map<QString, StoredProject> m_projects;
    QHash<QString, QByteArray> m_blobs;
    QHash<int, std::deque<FakeFailure>> m_failures;
    QHash<int, int> m_calls;
    int m_blobReadsBeforeFailure = -1;
    FakeFailure m_blobFailure;
    int m_revisionCounter = 0;
    // Build tasks by id, and each project's task ids, newest first.
    QHash<QString, BuildTask> m_tasks;
    QHash<QString, QStringList> m_buildOrder;
    QHash<QString, QString> m_taskByKey;
    QHash<QString, QString> m_taskProject;
    QStringList m_idempotencyKeys;
    QHash<QString, QByteArray> m_artifacts;
    std::optional<QByteArray> m_defaultArtifact;
    QString m_artifactBase = QStringLiteral("https://artifacts.invalid");
    std::optional<std::pair<QString, QString>> m_buildFailure;
    int m_taskCounter = 0;
    int m_projectCounter = 0;
    // Negotiated revisions by pending id: project id and files.
    QHash<QString, std::pair<QString, std::vector<SnapshotFileRef>>> m_pending;
};

} // namespace quorl
