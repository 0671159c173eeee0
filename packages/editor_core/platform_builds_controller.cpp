/*
 * Keeps the list of a linked project's cloud builds and starts, follows and downloads them. start
 * and publishContent both lead to runBuild, which makes sure of an uploaded revision, enqueues the
 * build and lets follow poll it, each reading going to the front of `builds`. Waits on other
 * services run through the lifetime guard: an empty outer optional means the controller is gone,
 * and the coroutine must return without touching a member. Members are changed first and
 * notifyListeners is called after.
 */
#include "editor_core/platform_builds_controller.h"

#include "editor_core/platform_sync_service.h"
#include "engine/engine_context.h"
#include "platform_client/platform_error.h"
#include "project/build_configuration.h"

#include <algorithm>

namespace quorl {

namespace {

// A text that is no ISO date is treated like a missing one, so one odd time does not spoil the
// whole build.
std::optional<QDateTime> timeOf(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

// A monotonic clock, so that setting the system time neither shortens nor stretches the following
// of a build.
std::int64_t monotonicMicros()
{
    return EngineContext::current()->clock().monotonicMicros();
}

// The configurations' app: the first that builds neither a site nor a brand kit.
std::optional<BuildConfiguration> appConfigurationOf(const std::vector<BuildConfiguration>& all)
{
    for (const BuildConfiguration& configuration : all)
        if (configuration.target != u"web" && configuration.kind != u"brandkit")
            return configuration;
    return std::nullopt;
}

} // namespace

// Absent names and identifiers become empty strings, which lets the lists be compared without
// unwrapping; absent times and errors stay absent.
ProjectBuild projectBuildOf(const BuildTask& task)
{
    return ProjectBuild{.taskId = task.taskId,
                        .status = projectBuildStatusNamed(task.status),
                        .configurationName = task.configurationName.value_or(QString()),
                        .target = task.target.value_or(QString()),
                        .revisionId = task.revisionId.value_or(QString()),
                        .revision = task.revision,
                        .errorCode = task.errorCode,
                        .errorMessage = task.errorMessage,
                        .createdAt = timeOf(task.createdAt),
                        .startedAt = timeOf(task.startedAt),
                        .finishedAt = timeOf(task.finishedAt)};
}

PlatformBuildsController::PlatformBuildsController() = default;

// The service is not owned and may go first, so its lifetime is watched from the start alongside
// the bare pointer.
PlatformBuildsController::PlatformBuildsController(PlatformSyncService& sync, Options options)
    : m_sync(&sync)
    , m_syncLifetime(sync.lifetime())
    , m_options(options)
{}

PlatformBuildsController::PlatformBuildsController(PlatformSyncService& sync)
    : PlatformBuildsController(sync, Options{})
{}

PlatformBuildsController::~PlatformBuildsController() = default;

// The way to reach the service: m_sync would dangle once the service is gone. The answer holds
// until the next wait, after which it must be asked for again.
PlatformSyncService* PlatformBuildsController::liveSync() const
{
    return m_syncLifetime.alive() ? m_sync : nullptr;
}

bool PlatformBuildsController::linked() const
{
    const PlatformSyncService* sync = liveSync();
    return sync && sync->isLinked();
}

// Callers keep the shared pointer over their waits, so the API object lives until they are done
// even if the sync service goes away.
std::shared_ptr<BuildsApi> PlatformBuildsController::api() const
{
    const PlatformSyncService* sync = liveSync();
    return sync ? sync->account().apis().builds : nullptr;
}

// Does not notify; the callers do that once `loading` or `busy` is settled as well, so that
// listeners see one finished state.
void PlatformBuildsController::keepFailure(const Error& failure)
{
    access = buildsAccessAfter(failure, access);
    error = buildsFailureText(failure);
}

// Builds are told apart by task id. With the list B, A a new reading of A gives A, B: the old
// entry is removed first, or A would stand there twice.
void PlatformBuildsController::putFirst(const ProjectBuild& build)
{
    const auto same = std::find_if(builds.begin(), builds.end(), [&build](const ProjectBuild& b) {
        return b.taskId == build.taskId;
    });
    if (same != builds.end())
        builds.erase(same);
    builds.insert(builds.begin(), build);
}

// ---- History and readiness

Task<> PlatformBuildsController::load()
{
    const std::shared_ptr<BuildsApi> builds_ = api();
    const PlatformSyncService* sync = liveSync();
    const std::optional<QString> projectId = sync ? sync->linkedProjectId() : std::nullopt;
    // Without a linked project the whole state is reset, so that no builds or errors of an earlier
    // project stay on show.
    if (!linked() || !projectId || !builds_) {
        builds.clear();
        error.reset();
        loading = busy = historyUnavailable = false;
        access = BuildsAccess::ok;
        notifyListeners();
        co_return;
    }
    loading = true;
    error.reset();
    notifyListeners();
    auto fetching = m_lifetime.guard(builds_->buildHistory(*projectId));
    const std::optional<Result<std::vector<BuildTask>>> history = co_await std::move(fetching);
    if (!history)
        co_return;
    loading = false;
    // A successful answer replaces the list; a failed one leaves the builds already known in
    // place.
    if (*history) {
        builds.clear();
        for (const BuildTask& task : **history)
            builds.push_back(projectBuildOf(task));
        historyUnavailable = false;
        access = BuildsAccess::ok;
    } else if (const std::optional<PlatformApiException> refusal =
                   PlatformApiException::from(history->error());
               refusal && refusal->status == 404) {
        // A 404 is kept as a state of its own and sets no error text, unlike the failures below.
        historyUnavailable = true;
        access = buildsAccessAfter(history->error(), access);
    } else {
        keepFailure(history->error());
    }
    notifyListeners();
}

// Judges the configuration against the synced revision and the builds already in the list; it does
// not load the history. A default readiness is the answer when the project is not linked or when
// the controller or the service goes away during a wait.
Task<ProjectBuildReadiness> PlatformBuildsController::readinessFor(QString configurationName)
{
    if (!linked())
        co_return ProjectBuildReadiness{};
    // After each wait the sync service is asked afresh: it may have gone meanwhile.
    auto checking = m_lifetime.guard(liveSync()->hasUnsyncedChanges());
    const std::optional<bool> changed = co_await std::move(checking);
    if (!changed || !liveSync())
        co_return ProjectBuildReadiness{};
    auto readingId = m_lifetime.guard(liveSync()->syncedRevisionId());
    const std::optional<std::optional<QString>> revisionId = co_await std::move(readingId);
    if (!revisionId || !liveSync())
        co_return ProjectBuildReadiness{};
    // Local changes or a project without a synced revision both mean that no build can match what
    // is on disk. Past this point *revisionId holds a value, which the code below relies on.
    if (*changed || !*revisionId)
        co_return ProjectBuildReadiness{.state = BuildReadiness::dirty};
    auto readingLabel = m_lifetime.guard(liveSync()->syncedRevisionLabel());
    const std::optional<std::optional<QString>> label = co_await std::move(readingLabel);
    // The service is not used after this wait, so the controller alone needs to be still there.
    if (!label)
        co_return ProjectBuildReadiness{};
    // Keeps the order of `builds`, so "first" below means nearest to the front, where putFirst
    // puts the latest reading.
    std::vector<ProjectBuild> ofRevision;
    for (const ProjectBuild& build : builds)
        if (build.revisionId == **revisionId && build.configurationName == configurationName)
            ofRevision.push_back(build);
    ProjectBuildReadiness readiness{.state = BuildReadiness::synced,
                                    .syncedRevisionId = *revisionId,
                                    .syncedRevisionLabel = *label,
                                    .attempts = std::int64_t(ofRevision.size())};
    const auto firstWith = [&ofRevision](auto accepts) -> std::optional<ProjectBuild> {
        for (const ProjectBuild& build : ofRevision)
            if (accepts(build.status))
                return build;
        return std::nullopt;
    };
    // A success outranks a build under way: for a running build in front of a succeeded one the
    // state is `built`, with the succeeded build.
    if (auto built = firstWith([](ProjectBuildStatus s) { return s == ProjectBuildStatus::succeeded; })) {
        readiness.state = BuildReadiness::built;
        readiness.build = built;
    } else if (auto running = firstWith([](ProjectBuildStatus s) {
                   return s == ProjectBuildStatus::queued || s == ProjectBuildStatus::running;
               })) {
        readiness.state = BuildReadiness::building;
        readiness.build = running;
    } else if (!ofRevision.empty()) {
        // What is left neither succeeded nor is under way. The state stays `synced`, and the
        // frontmost attempt goes along so that the caller can tell how it ended.
        readiness.build = ofRevision.front();
    }
    co_return readiness;
}

// ---- Builds

Task<std::optional<ProjectBuild>> PlatformBuildsController::start(QString configurationName)
{
    const PlatformSyncService* sync = liveSync();
    const std::optional<BuildConfiguration> configuration =
        sync ? sync->configurationNamed(configurationName) : std::nullopt;
    if (!linked())
        co_return refuseUnlinked();
    // An unknown configuration gives nothing and leaves `error` as it was.
    if (!configuration)
        co_return std::nullopt;
    // Attempts are counted here, so that building the same revision again asks with another
    // attempt number.
    auto running = runBuild(configuration->name, configuration->target, true);
    co_return co_await std::move(running);
}

// A build or a publication asked of a project the cloud does not know fails with the reason,
// which the dialog shows under its buttons (not "the build did not start").
std::optional<ProjectBuild> PlatformBuildsController::refuseUnlinked()
{
    error = QString::fromUtf16(kNotLinkedError);
    notifyListeners();
    return std::nullopt;
}

Task<std::optional<ProjectBuild>> PlatformBuildsController::publishContent()
{
    const PlatformSyncService* sync = liveSync();
    const std::optional<BuildConfiguration> app =
        sync ? appConfigurationOf(sync->configurations()) : std::nullopt;
    if (!linked())
        co_return refuseUnlinked();
    if (!app)
        co_return std::nullopt;
    // Attempts are not counted for content: publishing the same revision again builds its key from
    // the same values, with attempt 0.
    auto running = runBuild(app->name, u"app_content"_qs, false);
    co_return co_await std::move(running);
}

// Looks at the configurations alone, not at the link: for an unlinked project publishContent
// answers with the reason as an error text.
bool PlatformBuildsController::canPublishContent() const
{
    const PlatformSyncService* sync = liveSync();
    return sync && appConfigurationOf(sync->configurations()).has_value();
}

// Gives the task as it last stood, which may be unfinished when the follow limit passed or a read
// failed. Nothing means that no build was enqueued or that the controller is gone.
Task<std::optional<ProjectBuild>> PlatformBuildsController::runBuild(QString configurationName,
                                                                     QString target,
                                                                     bool countAttempts)
{
    const std::shared_ptr<BuildsApi> buildsApi = api();
    // Read once before the first wait, so the request and its key name the same project
    // throughout.
    const std::optional<QString> projectId =
        liveSync() ? liveSync()->linkedProjectId() : std::nullopt;
    if (!buildsApi || !projectId)
        co_return std::nullopt;
    busy = true;
    error.reset();
    notifyListeners();
    auto ensuring = m_lifetime.guard(liveSync()->ensureRevision());
    const std::optional<std::optional<QString>> revisionId = co_await std::move(ensuring);
    if (!revisionId)
        co_return std::nullopt;
    // The outer optional told whether the controller lives; the inner one is empty when no
    // revision could be made. `busy` must be cleared on this way out.
    if (!*revisionId) {
        busy = false;
        const PlatformSyncService* sync = liveSync();
        // The sync service knows best why the upload failed; the general text serves when it has
        // no message or is gone.
        const std::optional<QString> message =
            sync ? sync->syncState().value().message : std::nullopt;
        error = message.value_or(u"The project could not be uploaded"_qs);
        notifyListeners();
        co_return std::nullopt;
    }
    int attempts = 0;
    // With two builds of this revision, configuration and target in the list, the key is made with
    // 2. A request that fails adds nothing to the list, so trying again uses the same number and
    // thus the same key values.
    if (countAttempts)
        attempts = int(std::count_if(builds.begin(), builds.end(), [&](const ProjectBuild& b) {
            return b.revisionId == **revisionId && b.configurationName == configurationName &&
                   b.target == target;
        }));
    BuildRequest request{.projectId = *projectId,
                         .revisionId = **revisionId,
                         .configurationName = configurationName,
                         .target = target,
                         .idempotencyKey = buildIdempotencyKey(*projectId, **revisionId,
                                                               configurationName, target,
                                                               attempts)};
    auto asking = m_lifetime.guard(buildsApi->enqueue(std::move(request)));
    const std::optional<Result<BuildTask>> enqueued = co_await std::move(asking);
    if (!enqueued)
        co_return std::nullopt;
    if (!*enqueued) {
        busy = false;
        keepFailure(enqueued->error());
        notifyListeners();
        co_return std::nullopt;
    }
    // Shows the build at once, before the first poll interval has passed.
    putFirst(projectBuildOf(**enqueued));
    notifyListeners();
    auto following = follow(buildsApi, **enqueued);
    const std::optional<BuildTask> last = co_await std::move(following);
    if (!last)
        co_return std::nullopt;
    busy = false;
    notifyListeners();
    const ProjectBuild answered = projectBuildOf(*last);
    co_return answered;
}

// Reads the task until it finished, for at most the follow limit; the task as it last stood.
// None only when the controller is gone. A failed read is kept and ends the following.
Task<std::optional<BuildTask>> PlatformBuildsController::follow(std::shared_ptr<BuildsApi> buildsApi,
                                                                BuildTask task)
{
    // The delay below is not guarded, so the controller's life is checked separately after it,
    // before m_lifetime or another member is used.
    const LifetimeWatch alive = m_lifetime.watch();
    const std::int64_t until = monotonicMicros() + m_options.followLimit.microseconds;
    // A task that was already finished when enqueued is returned without a single read.
    while (!task.finished()) {
        const std::int64_t left = until - monotonicMicros();
        if (left <= 0)
            break;
        // The last wait is cut to the time left. With a limit of 10 s, an interval of 3 s and
        // reads that take no time, the waits are 3, 3, 3 and 1 s, each followed by a read.
        auto waiting = delay(Duration{std::min(left, m_options.pollInterval.microseconds)});
        co_await std::move(waiting);
        if (!alive.alive())
            co_return std::nullopt;
        auto reading = m_lifetime.guard(buildsApi->task(task.taskId));
        const std::optional<Result<BuildTask>> read = co_await std::move(reading);
        if (!read)
            co_return std::nullopt;
        if (!*read) {
            // No notification here: runBuild sends it after clearing `busy`. The task returned is
            // the one from the last read that worked.
            keepFailure(read->error());
            break;
        }
        task = **read;
        putFirst(projectBuildOf(task));
        notifyListeners();
    }
    const BuildTask last = task;
    co_return last;
}

// ---- Artifacts

QString PlatformBuildsController::artifactFileNameFor(const ProjectBuild& build) const
{
    // What is unknown, because the service is gone or the configuration was removed since, goes
    // into the name as an empty string.
    const PlatformSyncService* sync = liveSync();
    const std::optional<QString> slug = sync ? sync->projectSlug() : std::nullopt;
    const std::optional<BuildConfiguration> configuration =
        sync ? sync->configurationNamed(build.configurationName) : std::nullopt;
    return quorl::artifactFileNameFor(slug.value_or(QString()), build.revision,
                                      configuration ? configuration->artifact.value_or(QString())
                                                    : QString(),
                                      build.target);
}

Task<bool> PlatformBuildsController::saveArtifactTo(ProjectBuild build, QString path,
                                                    ArtifactProgress progress)
{
    const std::shared_ptr<BuildsApi> buildsApi = api();
    if (!buildsApi)
        co_return false;
    // A ProjectBuild does not carry the artifact reference, so the task is read again for it.
    auto looking = m_lifetime.guard(buildsApi->task(build.taskId));
    const std::optional<Result<BuildTask>> task = co_await std::move(looking);
    if (!task)
        co_return false;
    // A failed read is kept as an error; a task that simply has no artifact gives false without an
    // error text.
    if (!*task || !(*task)->artifactRef || (*task)->artifactRef->isEmpty()) {
        if (!*task) {
            keepFailure(task->error());
            notifyListeners();
        }
        co_return false;
    }
    auto saving = m_lifetime.guard(
        buildsApi->saveArtifact(*(*task)->artifactRef, std::move(path), std::move(progress)));
    const std::optional<Result<void>> saved = co_await std::move(saving);
    if (!saved)
        co_return false;
    if (!*saved) {
        keepFailure(saved->error());
        notifyListeners();
        co_return false;
    }
    co_return true;
}

} // namespace quorl
