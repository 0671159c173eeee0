#pragma once

// The platform's cloud operations over HTTP: organisations, their projects, a project's current
// revision, one revision, its history and the blobs of its files, as the platform API serves
// them under one base address, and the snapshot upload (negotiate the declared files, put the
// bodies the platform lacks straight into its storage, commit; once more after
// "incomplete_snapshot"). A declaration over 4 MiB is refused before any request. Requests carry "Authorization: Bearer" with the account's token,
// and only to that base address's server (scheme, host and port): an address elsewhere never
// sees it. The token is never logged.
//
// The bytes go through a PlatformHttpPort: the application hands in its HTTP client (the shell's
// retrying client), tests a loopback one.
//
// Used on one engine's thread; the object outlives the tasks it returns.

#include "platform_client/platform_apis.h"

#include <QList>
#include <QPair>
#include <QHash>
#include <QUrl>

class QThreadPool;

#include <functional>

namespace quorl {

struct PlatformHttpCall {
    QString method;
    QUrl url;
    QList<QPair<QString, QString>> headers;
    QByteArray body;
    // Most bytes the answer's body may have; 0 for the client's own limit.
    qint64 maxBodyBytes = 0;
};

struct PlatformHttpAnswer {
    int status = 0;
    QByteArray body;
};

// A declaration of files the platform does not take: its text names the number of files.
inline constexpr char kSnapshotTooLargeKind[] = "platform.too_large";
inline constexpr qint64 kMaxSnapshotDeclarationBytes = qint64(4) << 20;
[[nodiscard]] std::optional<Error> refuseIfDeclarationTooLarge(const std::vector<SnapshotFile>& entries);

// Sends one request and gives its answer whatever the status; fails only when no answer came.
using PlatformHttpPort = std::function<Task<Result<PlatformHttpAnswer>>(PlatformHttpCall)>;

class PlatformHttpApis final : public OrganizationsApi,
                               public ProjectsApi,
                               public SnapshotsApi,
                               public BlobsApi,
                               public SnapshotSync,
                               public BuildsApi {
public:
    struct Options {
        // The platform API's base address ("http://127.0.0.1:8123"); one trailing "/" dropped.
        QString baseUrl;
        QByteArray token;
        PlatformHttpPort send;
        // Most bytes a JSON answer may have.
        qint64 maxJsonBytes = qint64(16) << 20;
        // Where a push reads and hashes files; the global pool when null.
        QThreadPool* fileWorkers = nullptr;
    };
    explicit PlatformHttpApis(Options options);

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

    // Every operation as one bundle sharing this object.
    [[nodiscard]] static PlatformApis bundle(const std::shared_ptr<PlatformHttpApis>& apis);

    [[nodiscard]] const QString& baseUrl() const { return m_options.baseUrl; }
    // The request for a path under the base address, with the token when the address is the
    // base's own server.
    [[nodiscard]] PlatformHttpCall callFor(const QString& method, const QString& pathAndQuery,
                                           qint64 maxBodyBytes) const;

private:
    // The answer's bytes for a 2xx status, else the platform's refusal.
    [[nodiscard]] Task<Result<QByteArray>> fetch(QString pathAndQuery, qint64 maxBodyBytes);
    [[nodiscard]] Task<Result<Value>> fetchJson(QString pathAndQuery);
    // A POST of a JSON body; the answer's JSON for a 2xx status, else the platform's refusal.
    [[nodiscard]] Task<Result<Value>> postJson(QString path, Value body,
                                               QList<QPair<QString, QString>> headers = {});
    // One negotiate, the uploads it asks for and the commit.
    [[nodiscard]] Task<Result<RevisionSummary>>
    pushOnce(QString projectId, std::vector<SnapshotFile> entries,
             QHash<QString, std::function<Result<QByteArray>()>> readers);

    Options m_options;
};

} // namespace quorl
