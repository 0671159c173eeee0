// The fake platform's projects it creates and its cloud builds: a build request makes a queued
// task (one per idempotency key), and each read of the task moves it one step on until it has
// succeeded (with the project's artifact) or failed.
#include "platform_client/fake/fake_platform.h"

#include "async/file_tasks.h"

namespace quorl {

namespace {

// Goes through PlatformApiException so that the HTTP server can get status, code and detail back
// out of the Error with PlatformApiException::from().
Error refusal(int status, const QString& code, const QString& detail)
{
    return PlatformApiException{.status = status, .code = code, .detail = detail}.toError();
}

} // namespace

void FakePlatform::setArtifact(const QString& projectId, QByteArray bytes)
{
    m_artifacts.insert(projectId, std::move(bytes));
}

void FakePlatform::failBuildsWith(QString errorCode, QString errorMessage)
{
    m_buildFailure = std::pair{std::move(errorCode), std::move(errorMessage)};
}

// The task must have succeeded; its project then decides the bytes. Bytes set for the project win
// over the default ones, and with neither the answer is none. They are looked up on each call, so
// setArtifact() also changes what an already finished build offers.
std::optional<QByteArray> FakePlatform::artifactOf(const QString& taskId) const
{
    const auto task = m_tasks.constFind(taskId);
    if (task == m_tasks.constEnd() || task->status != u"succeeded" || !task->artifactRef)
        return std::nullopt;
    const auto bytes = m_artifacts.constFind(m_taskProject.value(taskId));
    if (bytes == m_artifacts.constEnd())
        return m_defaultArtifact;
    return *bytes;
}

Result<ProjectView> FakePlatform::createProject(const QString& orgId, const QString& name,
                                                const QString& slug)
{
    if (slug.isEmpty())
        return tl::unexpected<Error>(refusal(422, u"invalid_slug"_qs, u"the slug is empty"_qs));
    // A slug is compared with those of all projects, whatever their organisation.
    for (const auto& [id, project] : m_projects)
        if (project.view.slug == slug)
            return tl::unexpected<Error>(
                refusal(409, u"slug_conflict"_qs, u"the slug is taken"_qs));
    // The counter moves only after both checks, so a refused request uses up no number: the first
    // project created is created-1.
    ProjectView view{.projectId = QStringLiteral("created-%1").arg(++m_projectCounter),
                     .orgId = orgId,
                     .slug = slug,
                     .name = name};
    addProject(view);
    return view;
}

std::vector<BuildTask> FakePlatform::buildsOf(const QString& projectId) const
{
    std::vector<BuildTask> builds;
    for (const QString& id : m_buildOrder.value(projectId))
        builds.push_back(m_tasks.value(id));
    return builds;
}

Result<BuildTask> FakePlatform::enqueueBuild(const BuildRequest& request)
{
    // Recorded before any check, so idempotencyKeys() also shows repeated requests and those
    // refused with 404.
    m_idempotencyKeys.append(request.idempotencyKey);
    if (!m_projects.count(request.projectId))
        return tl::unexpected<Error>(refusal(404, u"not_found"_qs, u"project not found"_qs));
    // A known key returns its task as it stands now, without moving it on. If task-1 has been read
    // once since, the repeat gets task-1 as running, and no second task is made.
    if (const auto known = m_taskByKey.constFind(request.idempotencyKey); known != m_taskByKey.constEnd())
        return m_tasks.value(*known);
    const QString id = QStringLiteral("task-%1").arg(++m_taskCounter);
    // Stays empty when the project has no revision with the requested id; the build is queued all
    // the same.
    std::optional<std::int64_t> number;
    for (const StoredRevision& revision : m_projects.at(request.projectId).revisions)
        if (revision.summary.revisionId == request.revisionId)
            number = revision.summary.revision;
    BuildTask task{.taskId = id,
                   .status = u"queued"_qs,
                   .revisionId = request.revisionId,
                   .revision = number,
                   .configurationName = request.configurationName,
                   .target = request.target,
                   .createdAt = u"2024-01-01T00:00:00Z"_qs};
    m_tasks.insert(id, task);
    m_taskByKey.insert(request.idempotencyKey, id);
    // artifactOf() needs the project of a task, and buildsOf() relies on the prepending below for
    // its newest-first order.
    m_taskProject.insert(id, request.projectId);
    m_buildOrder[request.projectId].prepend(id);
    return task;
}

void FakePlatform::advanceBuild(const QString& taskId)
{
    // Unknown and finished tasks are left as they are, so further reads of a finished build change
    // nothing.
    const auto found = m_tasks.find(taskId);
    if (found == m_tasks.end() || found->finished())
        return;
    if (found->status == u"queued") {
        found->status = u"running"_qs;
        found->startedAt = u"2024-01-01T00:00:03Z"_qs;
        return;
    }
    found->finishedAt = u"2024-01-01T00:01:00Z"_qs;
    // Looked at only when the build ends, so failBuildsWith() also applies to builds already
    // queued or running.
    if (m_buildFailure) {
        found->status = u"failed"_qs;
        found->errorCode = m_buildFailure->first;
        found->errorMessage = m_buildFailure->second;
        return;
    }
    found->status = u"succeeded"_qs;
    // The base is fixed into the address at this moment; a later setArtifactBase() does not alter
    // it.
    found->artifactRef = m_artifactBase + u"/artifacts/"_qs + taskId;
}

Result<BuildTask> FakePlatform::readTask(const QString& taskId)
{
    if (!m_tasks.contains(taskId))
        return tl::unexpected<Error>(refusal(404, u"not_found"_qs, u"build not found"_qs));
    // Moves first and reads after: the first read of a queued build returns running, the second
    // its final state. The queued state shows only in the answer to the request and in buildsOf().
    advanceBuild(taskId);
    return m_tasks.value(taskId);
}

Task<Result<ProjectView>> FakePlatform::create(QString orgId, QString name, QString slug)
{
    // A scripted failure returns before createProject() runs, so no project is stored.
    if (std::optional<Error> failure = failureFor(FakePlatformOp::createProject))
        co_return tl::unexpected<Error>(*failure);
    co_return createProject(orgId, name, slug);
}

Task<Result<std::vector<BuildTask>>> FakePlatform::buildHistory(QString projectId)
{
    if (std::optional<Error> failure = failureFor(FakePlatformOp::buildHistory))
        co_return tl::unexpected<Error>(*failure);
    co_return buildsOf(projectId);
}

Task<Result<BuildTask>> FakePlatform::enqueue(BuildRequest request)
{
    // A request that fails by script never reaches enqueueBuild(), so its key is not recorded.
    if (std::optional<Error> failure = failureFor(FakePlatformOp::enqueueBuild))
        co_return tl::unexpected<Error>(*failure);
    co_return enqueueBuild(request);
}

Task<Result<BuildTask>> FakePlatform::task(QString taskId)
{
    if (std::optional<Error> failure = failureFor(FakePlatformOp::buildTask))
        co_return tl::unexpected<Error>(*failure);
    co_return readTask(taskId);
}

Task<Result<void>> FakePlatform::saveArtifact(QString url, QString path, ArtifactProgress progress)
{
    if (std::optional<Error> failure = failureFor(FakePlatformOp::artifact))
        co_return tl::unexpected<Error>(*failure);
    // The last path segment is the task id: an address ending in /artifacts/task-7 gives task-7.
    const QString taskId = url.section(u'/', -1);
    const std::optional<QByteArray> bytes = artifactOf(taskId);
    if (!bytes || !url.startsWith(m_artifactBase + u"/artifacts/"_qs))
        co_return tl::unexpected<Error>(
            PlatformApiException{.status = 404, .detail = u"artifact download"_qs}.toError());
    // The bytes are already in memory, so progress is reported once, as complete, before the file
    // is written. The callback may be empty.
    if (progress)
        progress(bytes->size(), bytes->size());
    auto writing = writeFileAtomicallyAsync(path, *bytes);
    // A failed write becomes the result of the whole call.
    co_return co_await std::move(writing);
}

} // namespace quorl
