/*
 * Plays the platform in memory: projects with their revisions, blobs stored by digest, and file
 * lists waiting to be committed. The task methods first ask for a scripted failure and only then
 * answer from that state through the plain helpers. A revision is made in one place, commit(),
 * which direct seeding, a push and the negotiate, store and commit sequence all reach. Revisions
 * hold only digests and sizes, so the bytes have to be in the shared blob store for a later read
 * to find them.
 */
#include "platform_client/fake/fake_platform.h"

#include <QDateTime>

namespace quorl {

namespace {

// Status 0 stands for an answer of the wrong shape, not for a refusal. An empty code or detail
// stays unset, so callers that choose by the presence of a code see a refusal with a status only.
Error errorOf(const FakeFailure& failure)
{
    if (failure.status == 0)
        return platformFormatError(QStringLiteral("the answer does not have the platform's shape"));
    PlatformApiException refusal{.status = failure.status};
    if (!failure.code.isEmpty())
        refusal.code = failure.code;
    if (!failure.detail.isEmpty())
        refusal.detail = failure.detail;
    return refusal.toError();
}

Error notFound(const QString& what)
{
    return PlatformApiException{.status = 404,
                                .code = QStringLiteral("not_found"),
                                .title = QStringLiteral("Not Found"),
                                .detail = what + QStringLiteral(" not found")}
        .toError();
}

} // namespace

void FakePlatform::addOrganization(OrganizationView organization)
{
    m_organizations.push_back(std::move(organization));
}

void FakePlatform::addProject(ProjectView project)
{
    // Copied first, because the view is moved away below. Adding a known id again replaces its
    // view but keeps its revisions and its place in the order.
    const QString id = project.projectId;
    if (!m_projects.count(id))
        m_projectOrder.push_back(id);
    m_projects[id].view = std::move(project);
}

RevisionSummary FakePlatform::addRevision(const QString& projectId,
                                          const QMap<QString, QByteArray>& files)
{
    // The map is walked in key order, so the references come out sorted by path. Files with equal
    // bytes share one blob.
    std::vector<SnapshotFileRef> refs;
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QString digest = sha256Hex(it.value());
        m_blobs.insert(digest, it.value());
        refs.push_back({it.key(), digest, std::int64_t(it.value().size())});
    }
    return commit(projectId, std::move(refs));
}

// Does not check that the blobs exist; the callers see to that.
RevisionSummary FakePlatform::commit(const QString& projectId, std::vector<SnapshotFileRef> files)
{
    StoredProject& project = m_projects[projectId];
    // An empty id means the lookup above has just made the entry. Such a project gets only its id,
    // so it has no name and no organization.
    if (project.view.projectId.isEmpty()) {
        project.view.projectId = projectId;
        m_projectOrder.push_back(projectId);
    }
    // The counter runs across all projects, while the number counts within one. The first
    // revisions of two projects can be rev-1 and rev-2, yet both have number 1. The commit time is
    // a fixed base plus 60 seconds per count, so it is the same in every run and later for each
    // new revision.
    ++m_revisionCounter;
    const std::int64_t number = std::int64_t(project.revisions.size()) + 1;
    StoredRevision stored;
    stored.manifest.revisionId = QStringLiteral("rev-%1").arg(m_revisionCounter);
    stored.manifest.revision = number;
    stored.manifest.files = std::move(files);
    stored.summary = {.revisionId = stored.manifest.revisionId,
                      .revision = number,
                      .fileCount = std::int64_t(stored.manifest.files.size()),
                      .committedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000 + m_revisionCounter * 60,
                                                                   Qt::UTC)
                                         .toString(Qt::ISODate)};
    project.revisions.push_back(stored);
    return stored.summary;
}

// Unlike storeBlob(), this does not compare the bytes with the digest, so a test can make read()
// return contents that do not match it.
void FakePlatform::replaceBlob(const QString& sha256, QByteArray bytes)
{
    m_blobs.insert(sha256, std::move(bytes));
}

// Queues one copy per time, and each later call of that operation uses up one, oldest first. Zero
// times queues nothing.
void FakePlatform::fail(FakePlatformOp op, FakeFailure failure, int times)
{
    for (int i = 0; i < times; ++i)
        m_failures[int(op)].push_back(failure);
}

// With 2, two reads pass this check and the third and all later ones fail. This failure is not
// used up, and a negative count turns it off.
void FakePlatform::failBlobsAfter(int okReads, FakeFailure failure)
{
    m_blobReadsBeforeFailure = okReads;
    m_blobFailure = std::move(failure);
}

// The call is counted even when it is going to fail. For blobs the countdown comes first: once it
// is at 0 the queue is no longer touched, but before that a queued failure can still hit a read,
// and that read also lowers the count.
std::optional<FakeFailure> FakePlatform::takeFailure(FakePlatformOp op)
{
    ++m_calls[int(op)];
    if (op == FakePlatformOp::blob && m_blobReadsBeforeFailure >= 0) {
        if (m_blobReadsBeforeFailure == 0)
            return m_blobFailure;
        --m_blobReadsBeforeFailure;
    }
    std::deque<FakeFailure>& queue = m_failures[int(op)];
    if (queue.empty())
        return std::nullopt;
    FakeFailure failure = queue.front();
    queue.pop_front();
    return failure;
}

std::optional<Error> FakePlatform::failureFor(FakePlatformOp op)
{
    const std::optional<FakeFailure> failure = takeFailure(op);
    if (!failure)
        return std::nullopt;
    return errorOf(*failure);
}

std::vector<ProjectView> FakePlatform::projectsOf(const QString& orgId) const
{
    std::vector<ProjectView> projects;
    for (const QString& id : m_projectOrder) {
        // Every id in the order list also has an entry in the map, because addProject() and
        // commit() add both together; at() relies on this.
        const ProjectView& view = m_projects.at(id).view;
        if (view.orgId == orgId)
            projects.push_back(view);
    }
    return projects;
}

std::optional<RevisionManifest> FakePlatform::currentOf(const QString& projectId) const
{
    const auto it = m_projects.find(projectId);
    // An unknown project and one without revisions give the same empty answer.
    if (it == m_projects.end() || it->second.revisions.empty())
        return std::nullopt;
    return it->second.revisions.back().manifest;
}

std::optional<RevisionManifest> FakePlatform::revisionOf(const QString& projectId,
                                                         const QString& revisionId) const
{
    const auto it = m_projects.find(projectId);
    if (it == m_projects.end())
        return std::nullopt;
    // Only this project's revisions are searched, so the id of another project's revision is not
    // found.
    for (const StoredRevision& revision : it->second.revisions) {
        if (revision.manifest.revisionId == revisionId)
            return revision.manifest;
    }
    return std::nullopt;
}

std::vector<RevisionSummary> FakePlatform::historyOf(const QString& projectId) const
{
    std::vector<RevisionSummary> history;
    const auto it = m_projects.find(projectId);
    if (it == m_projects.end())
        return history;
    // Walks from the newest back and stops at 50 entries: of 60 revisions it gives 60 down to 11.
    for (auto revision = it->second.revisions.rbegin();
         revision != it->second.revisions.rend() && history.size() < 50; ++revision)
        history.push_back(revision->summary);
    return history;
}

std::optional<QByteArray> FakePlatform::blob(const QString& sha256) const
{
    const auto it = m_blobs.constFind(sha256);
    if (it == m_blobs.constEnd())
        return std::nullopt;
    return *it;
}

Task<Result<std::vector<OrganizationView>>> FakePlatform::list()
{
    if (const std::optional<Error> failure = failureFor(FakePlatformOp::organizations))
        co_return tl::unexpected<Error>(*failure);
    std::vector<OrganizationView> organizations = m_organizations;
    co_return organizations;
}

Task<Result<std::vector<ProjectView>>> FakePlatform::listInOrg(QString orgId)
{
    if (const std::optional<Error> failure = failureFor(FakePlatformOp::projects))
        co_return tl::unexpected<Error>(*failure);
    // An unknown organization gives an empty list, not an error.
    co_return projectsOf(orgId);
}

Task<Result<std::optional<RevisionManifest>>> FakePlatform::current(QString projectId)
{
    if (const std::optional<Error> failure = failureFor(FakePlatformOp::current)) {
        const std::optional<PlatformApiException> refusal = PlatformApiException::from(*failure);
        // A scripted 404 becomes a successful empty answer, the same as for a project with no
        // revision. Other failures go through unchanged.
        if (refusal && refusal->status == 404)
            co_return std::optional<RevisionManifest>();
        co_return tl::unexpected<Error>(*failure);
    }
    co_return currentOf(projectId);
}

Task<Result<RevisionManifest>> FakePlatform::getRevision(QString projectId, QString revisionId)
{
    if (const std::optional<Error> failure = failureFor(FakePlatformOp::revision))
        co_return tl::unexpected<Error>(*failure);
    std::optional<RevisionManifest> revision = revisionOf(projectId, revisionId);
    if (!revision)
        co_return tl::unexpected<Error>(notFound(QStringLiteral("revision")));
    co_return std::move(*revision);
}

Task<Result<std::vector<RevisionSummary>>> FakePlatform::history(QString projectId)
{
    if (const std::optional<Error> failure = failureFor(FakePlatformOp::history))
        co_return tl::unexpected<Error>(*failure);
    co_return historyOf(projectId);
}

Task<Result<QByteArray>> FakePlatform::read(QString projectId, QString sha256, qint64 maxBytes)
{
    (void)projectId;
    // The project is ignored because the blob store is shared by all projects.
    if (const std::optional<Error> failure = failureFor(FakePlatformOp::blob))
        co_return tl::unexpected<Error>(*failure);
    std::optional<QByteArray> bytes = blob(sha256);
    if (!bytes)
        co_return tl::unexpected<Error>(notFound(QStringLiteral("blob")));
    // Zero or a negative limit means no limit, and a blob of exactly the limit passes. The
    // namespace on the call below is needed, since a plain fail would find this class's own
    // member.
    if (maxBytes > 0 && bytes->size() > maxBytes)
        co_return quorl::fail(QStringLiteral("http.too_large"),
                       QStringLiteral("the blob has more than %1 bytes").arg(maxBytes));
    co_return std::move(*bytes);
}

Task<Result<RevisionSummary>> FakePlatform::push(QString projectId, std::vector<SyncFile> files)
{
    if (const std::optional<Error> failure = failureFor(FakePlatformOp::push))
        co_return tl::unexpected<Error>(*failure);
    // The loop below relies on entry i describing file i.
    const Result<std::vector<SnapshotFile>> entries = manifestEntries(files);
    if (!entries)
        co_return tl::unexpected<Error>(entries.error());
    std::vector<SnapshotFileRef> refs;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const SnapshotFile& entry = (*entries)[i];
        // A file whose digest is already stored is not read again. If a read fails, the blobs
        // stored so far stay, but no revision is made.
        if (!m_blobs.contains(entry.sha256)) {
            const Result<QByteArray> bytes = files[i].read();
            if (!bytes)
                co_return tl::unexpected<Error>(bytes.error());
            m_blobs.insert(entry.sha256, *bytes);
        }
        refs.push_back({entry.path, entry.sha256, entry.size});
    }
    co_return commit(projectId, std::move(refs));
}

std::pair<QString, QStringList> FakePlatform::negotiate(const QString& projectId,
                                                        std::vector<SnapshotFileRef> files)
{
    // Each absent digest is listed once, even when several paths share it. The full file list is
    // kept under the pending id until commitPending() takes it.
    QStringList missing;
    for (const SnapshotFileRef& file : files) {
        if (!m_blobs.contains(file.sha256) && !missing.contains(file.sha256))
            missing.append(file.sha256);
    }
    const QString id = QStringLiteral("pending-%1").arg(m_pending.size() + 1);
    m_pending.insert(id, {projectId, std::move(files)});
    return {id, missing};
}

bool FakePlatform::storeBlob(const QString& sha256, const QByteArray& bytes)
{
    // Bytes that do not match their digest are refused and leave the store as it was.
    if (sha256Hex(bytes) != sha256)
        return false;
    m_blobs.insert(sha256, bytes);
    return true;
}

std::optional<RevisionSummary> FakePlatform::commitPending(const QString& projectId,
                                                           const QString& revisionId)
{
    const auto pending = m_pending.constFind(revisionId);
    // The pending id counts only for the project it was negotiated for.
    if (pending == m_pending.constEnd() || pending->first != projectId)
        return std::nullopt;
    for (const SnapshotFileRef& file : pending->second) {
        // The pending list is kept when a blob is absent, so the caller can store it and commit
        // again.
        if (!m_blobs.contains(file.sha256))
            return std::nullopt;
    }
    // Copied before the removal, which ends the life of the entry the iterator points to. A second
    // commit of the same id then finds nothing, and the summary carries a new revision id, not the
    // pending one.
    std::vector<SnapshotFileRef> files = pending->second;
    m_pending.remove(revisionId);
    return commit(projectId, std::move(files));
}

// All the interfaces share this one object, so a push through one is seen by a read through
// another, and each of them keeps the platform alive.
PlatformApis FakePlatform::bundle(const std::shared_ptr<FakePlatform>& platform)
{
    return {.organizations = platform,
            .projects = platform,
            .snapshots = platform,
            .blobs = platform,
            .snapshotSync = platform,
            .builds = platform};
}

} // namespace quorl
