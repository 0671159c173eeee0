/*
 * Holds what a builds window shows and answers questions about it. Transfers keeps one entry per
 * task id and notifies its listeners as entries change; the session subscribes to it and to the
 * controller, and passes both signals on as its own. The answers are worked out anew at each call
 * from the controller's builds, the transfers and the session's public fields, so a reader asks
 * again after a notification. Assigning a public field does not notify by itself. Either shared
 * object may be null: the questions then answer as if there were no builds or no downloads.
 */
#include "editor_core/platform_builds_controller.h"
#include "editor_core/project_builds_session.h"

#include "engine/engine_context.h"

#include <algorithm>
#include <cmath>

namespace quorl {

QString transferPhaseName(TransferPhase phase)
{
    switch (phase) {
    case TransferPhase::queued:
        return u"TransferPhase.queued"_qs;
    case TransferPhase::running:
        return u"TransferPhase.running"_qs;
    case TransferPhase::paused:
        return u"TransferPhase.paused"_qs;
    case TransferPhase::finishing:
        return u"TransferPhase.finishing"_qs;
    case TransferPhase::failed:
        return u"TransferPhase.failed"_qs;
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new phase lacks its case.
    return {};
}

void Transfers::start(const QString& id)
{
    // Inserting replaces an entry with the same id, so a retry also clears the failed mark and the
    // old byte counts.
    byTask.insert(id, Transfer{});
    notifyListeners();
}

void Transfers::progress(const QString& id, std::int64_t done, std::optional<std::int64_t> total)
{
    // Unlike setPhase, this creates the entry when the id is unknown, in the default running
    // phase. The phase of an existing entry is left as it is.
    Transfer& transfer = byTask[id];
    transfer.bytesDone = done;
    transfer.totalBytes = total;
    // A fast download reports many chunks a frame: listeners hear at most one every 100 ms (the
    // end is heard anyway, through done or setPhase).
    const EngineContext* engine = EngineContext::current();
    // Without an engine context there is no clock, and the limit below is skipped: each call then
    // notifies.
    const std::int64_t now = engine ? engine->clock().monotonicMicros() : 0;
    // One time mark serves all transfers, so progress of one task can silence another's notice;
    // the counts are stored either way. After a notice at 0, a call at 60,000 µs returns here and
    // one at 100,000 µs notifies. Silenced calls do not move the mark, so a steady stream cannot
    // postpone the next notice for ever.
    if (engine && m_lastProgressNotice && now - *m_lastProgressNotice < kProgressNoticeMicros)
        return;
    m_lastProgressNotice = now;
    notifyListeners();
}

void Transfers::setPhase(const QString& id, TransferPhase phase)
{
    const auto found = byTask.find(id);
    if (found == byTask.end())
        return;
    found->phase = phase;
    notifyListeners();
}

void Transfers::done(const QString& id)
{
    // Removing an unknown id changes nothing and stays silent.
    if (byTask.remove(id) > 0)
        notifyListeners();
}

std::optional<double> Transfers::fraction(const QString& id) const
{
    const auto found = byTask.constFind(id);
    // A zero or negative total counts as unknown, which also keeps the division below from
    // dividing by zero.
    if (found == byTask.constEnd() || !found->totalBytes || *found->totalBytes <= 0)
        return std::nullopt;
    return std::min(1.0, double(found->bytesDone) / double(*found->totalBytes));
}

QString projectBuildStatusName(ProjectBuildStatus status)
{
    switch (status) {
    case ProjectBuildStatus::queued:
        return QStringLiteral("queued");
    case ProjectBuildStatus::running:
        return QStringLiteral("running");
    case ProjectBuildStatus::succeeded:
        return QStringLiteral("succeeded");
    case ProjectBuildStatus::failed:
        return QStringLiteral("failed");
    }
    return QStringLiteral("failed");
}

// The match is exact and case-sensitive: "Running" reads as failed. A status text without a branch
// here therefore never counts as building in isBuilding.
ProjectBuildStatus projectBuildStatusNamed(QStringView name)
{
    if (name == u"queued")
        return ProjectBuildStatus::queued;
    if (name == u"running")
        return ProjectBuildStatus::running;
    if (name == u"succeeded")
        return ProjectBuildStatus::succeeded;
    return ProjectBuildStatus::failed;
}

bool ProjectBuild::hasArtifact() const
{
    return status == ProjectBuildStatus::succeeded && target != u"web" && target != u"app_content";
}

QString ProjectBuild::revisionText() const
{
    // Tests for presence, not for the value: revision 0 gives "0".
    return revision ? QString::number(*revision) : QString();
}

QString buildsAccessName(BuildsAccess access)
{
    switch (access) {
    case BuildsAccess::ok:
        return QStringLiteral("ok");
    case BuildsAccess::signedOut:
        return QStringLiteral("signedOut");
    case BuildsAccess::forbidden:
        return QStringLiteral("forbidden");
    case BuildsAccess::subscriptionRequired:
        return QStringLiteral("subscriptionRequired");
    case BuildsAccess::publicationLimitReached:
        return QStringLiteral("publicationLimitReached");
    }
    return QStringLiteral("ok");
}

QString buildReadinessName(BuildReadiness state)
{
    switch (state) {
    case BuildReadiness::notLinked:
        return QStringLiteral("notLinked");
    case BuildReadiness::dirty:
        return QStringLiteral("dirty");
    case BuildReadiness::synced:
        return QStringLiteral("synced");
    case BuildReadiness::building:
        return QStringLiteral("building");
    case BuildReadiness::built:
        return QStringLiteral("built");
    }
    return QStringLiteral("unknown");
}

ProjectBuildsSession::ProjectBuildsSession(std::shared_ptr<PlatformBuildsController> controller,
                                           std::shared_ptr<Transfers> transfers)
    : m_controller(std::move(controller))
    , m_transfers(std::move(transfers))
{
    // The members are tested because the parameters were emptied by the moves above. The callbacks
    // capture the bare this, and the subscriptions are declared after the shared pointers, so they
    // are destroyed before them.
    if (m_controller)
        m_controllerChanges = m_controller->addListener([this] { notifyListeners(); });
    if (m_transfers)
        m_transferChanges = m_transfers->addListener([this] { notifyListeners(); });
}

ProjectBuildsSession::~ProjectBuildsSession() = default;

bool ProjectBuildsSession::offered(const BuildConfiguration& configuration) const
{
    return configuration.target == u"web" || sync.appBuildsOffered;
}

// The pointer leads into sync.configurations and is valid only until that vector is changed or
// replaced. With duplicate names the first in file order wins.
const BuildConfiguration* ProjectBuildsSession::configurationNamed(const QString& name) const
{
    for (const BuildConfiguration& configuration : sync.configurations)
        if (configuration.name == name)
            return &configuration;
    return nullptr;
}

QStringList ProjectBuildsSession::chosenOffered() const
{
    QStringList names;
    // Keeps the order of the choice and any repeats. The choice itself is not pruned, so a name
    // dropped here returns once its configuration is present and offered again.
    for (const QString& name : chosen) {
        const BuildConfiguration* configuration = configurationNamed(name);
        if (configuration && offered(*configuration))
            names << name;
    }
    return names;
}

std::optional<ProjectBuildReadiness> ProjectBuildsSession::readinessOf(const QString& name) const
{
    const auto found = readinessByName.constFind(name);
    if (found == readinessByName.constEnd())
        return std::nullopt;
    return *found;
}

bool ProjectBuildsSession::isBuilding(const QString& name) const
{
    if (!m_controller)
        return false;
    return std::any_of(m_controller->builds.begin(), m_controller->builds.end(),
                       [&name](const ProjectBuild& build) {
                           return build.configurationName == name &&
                                  (build.status == ProjectBuildStatus::queued ||
                                   build.status == ProjectBuildStatus::running);
                       });
}

std::optional<ProjectBuildReadiness> ProjectBuildsSession::readiness() const
{
    std::vector<ProjectBuildReadiness> stored;
    // A chosen configuration without stored readiness is passed over, so the result speaks only
    // for those that have one.
    for (const QString& name : chosenOffered())
        if (std::optional<ProjectBuildReadiness> one = readinessOf(name))
            stored.push_back(*one);
    if (stored.empty())
        return std::nullopt;
    const auto firstIn = [&stored](BuildReadiness state) -> std::optional<ProjectBuildReadiness> {
        for (const ProjectBuildReadiness& one : stored)
            if (one.state == state)
                return one;
        return std::nullopt;
    };
    // The order of this list is the priority, and it outranks the order of choice: with building
    // stored first and dirty second, the dirty one is returned.
    for (const BuildReadiness state :
         {BuildReadiness::notLinked, BuildReadiness::dirty, BuildReadiness::building})
        if (auto found = firstIn(state))
            return found;
    // The list is known not to be empty here, so all_of cannot be true for want of elements.
    const bool allBuilt = std::all_of(stored.begin(), stored.end(), [](const auto& one) {
        return one.state == BuildReadiness::built;
    });
    if (allBuilt)
        return stored.front();
    if (auto synced = firstIn(BuildReadiness::synced))
        return synced;
    // With the three states above ruled out, entries that are not all built include a synced one,
    // so only a state outside the enumerators gets this far.
    return stored.front();
}

QString ProjectBuildsSession::readinessName() const
{
    // The build history is asked before the stored readiness. With a dirty configuration whose
    // build is queued, this says "building" while readiness() still returns the dirty entry.
    const QStringList names = chosenOffered();
    if (std::any_of(names.begin(), names.end(),
                    [this](const QString& name) { return isBuilding(name); }))
        return QStringLiteral("building");
    const std::optional<ProjectBuildReadiness> overall = readiness();
    return overall ? buildReadinessName(overall->state) : QStringLiteral("unknown");
}

std::vector<ProjectBuild> ProjectBuildsSession::visible() const
{
    std::vector<ProjectBuild> builds;
    if (!m_controller)
        return builds;
    for (const ProjectBuild& build : m_controller->builds)
        if (!filter || build.configurationName == *filter)
            builds.push_back(build);
    return builds;
}

std::optional<std::int64_t> ProjectBuildsSession::percentFor(const QString& taskId) const
{
    if (!m_transfers)
        return std::nullopt;
    const auto found = m_transfers->byTask.constFind(taskId);
    // A failed transfer stays in the list but gives no percent, so for one task this and
    // downloadFailedFor never both have something to show.
    if (found == m_transfers->byTask.constEnd() || found->phase == TransferPhase::failed ||
        !found->totalBytes || *found->totalBytes < 1)
        return std::nullopt;
    // Rounds to the nearest whole number: 1 of 3 bytes gives 33, and 996 of 1000 gives 100. A
    // result of 100 therefore does not mean that the transfer has ended.
    const double fraction = std::min(1.0, double(found->bytesDone) / double(*found->totalBytes));
    return std::int64_t(std::llround(fraction * 100));
}

bool ProjectBuildsSession::downloadFailedFor(const QString& taskId) const
{
    if (!m_transfers)
        return false;
    const auto found = m_transfers->byTask.constFind(taskId);
    return found != m_transfers->byTask.constEnd() && found->phase == TransferPhase::failed;
}

std::optional<QString> ProjectBuildsSession::savedPathOf(const QString& taskId) const
{
    const auto found = savedPaths.constFind(taskId);
    if (found == savedPaths.constEnd())
        return std::nullopt;
    return *found;
}

bool ProjectBuildsSession::canPublish() const
{
    // An empty checklist passes. Consent is looked up by check id, so checks that share an id
    // share the consent.
    return std::all_of(checklist.checks.begin(), checklist.checks.end(),
                       [this](const PrePublishCheck& check) {
                           return !check.needsConsent || checklist.isConsented(check);
                       });
}

bool ProjectBuildsSession::canPublishContent() const
{
    // Looks at all configurations of the project, whatever is chosen and whether or not app builds
    // are offered; without configurations the answer is no.
    return std::any_of(sync.configurations.begin(), sync.configurations.end(),
                       [](const BuildConfiguration& configuration) {
                           return configuration.target != u"web" &&
                                  configuration.kind != u"brandkit";
                       });
}

} // namespace quorl
