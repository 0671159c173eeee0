/*
 * Turns a builds session into the values the builds window binds to. projectBuildsOutputs makes
 * the row lists first, then puts them, their sizes and the session's plain flags under the names
 * that projectBuildsDataKeys declares, so the two must be changed together. The session is read
 * through a const reference, and the current time comes in as an argument. User actions leave as
 * "builds:..." strings, and an empty string means the action is not available. Missing values
 * become empty strings, 0, -1 or "unknown", so rows of one kind keep the same fields.
 */
#include "editor_builders/project_builds_outputs.h"

#include "editor_core/platform_builds_controller.h"
#include "editor_core/project_builds_session.h"
#include "project/project_domains.h"

#include <algorithm>

namespace quorl {

namespace {

QString twoDigit(std::int64_t value)
{
    // Pads to two digits with zeros: 7 gives "07", 42 stays "42".
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString localDateTimeText(const std::optional<QDateTime>& moment)
{
    // An unset moment and an invalid one both give empty text, which is how a build that has not
    // started or finished reads.
    if (!moment || !moment->isValid())
        return {};
    // The text is in the time zone of the user's machine and in a fixed format, whatever the
    // locale.
    return moment->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString spanBetween(const std::optional<QDateTime>& from, const std::optional<QDateTime>& to)
{
    // Both ends are needed: a build without a start has no span, even if an end is given.
    if (!from || !to || !from->isValid() || !to->isValid())
        return {};
    return buildSpanText(from->secsTo(*to));
}

// The artifact kind of a configuration: its own field, else by target.
QString artifactKindOf(const BuildConfiguration& configuration)
{
    // An artifact field that is set wins over the target, even when it holds an empty string.
    if (configuration.artifact)
        return *configuration.artifact;
    if (configuration.target == u"android")
        return u"apk"_qs;
    if (configuration.target == u"ios")
        return u"ipa"_qs;
    if (configuration.target == u"macos")
        return u"dmg"_qs;
    if (configuration.target == u"web")
        return u"site"_qs;
    // A target without a mapping stands for itself, so "app_content" gives "app_content".
    return configuration.target;
}

QString resultKindOf(const ProjectBuild& build)
{
    // The artifact is tested before the status, so a build that has one reports "artifact"
    // whatever its status. The status decides only for builds without one.
    if (build.hasArtifact())
        return u"artifact"_qs;
    if (build.status != ProjectBuildStatus::succeeded)
        return u"none"_qs;
    // Only succeeded builds without an artifact get here; what they produced is a publication, of
    // content or of the app.
    return build.target == u"app_content" ? u"contentPublished"_qs : u"published"_qs;
}

QString errorTextOf(const ProjectBuild& build)
{
    // This code is not shown as an error: the text stays empty and taskMap reports the case
    // through supersededTakedown instead. A build without a code does not match and goes on.
    if (build.errorCode == u"unpublish_superseded")
        return {};
    QStringList parts;
    if (build.errorCode && !build.errorCode->isEmpty())
        parts << *build.errorCode;
    if (build.errorMessage && !build.errorMessage->isEmpty())
        parts << *build.errorMessage;
    // The dash appears only between two parts: a code alone or a message alone stands by itself,
    // and with neither the text is empty.
    return parts.join(u" — "_qs);
}

Value downloadPercentOf(const ProjectBuildsSession& session, const QString& taskId)
{
    // -1 means there is no progress to show, which keeps it apart from a download at 0 percent.
    return Value(session.percentFor(taskId).value_or(-1));
}

Value revealActionOf(const ProjectBuildsSession& session, const QString& taskId)
{
    // The action carries the task id, not the path; the saved path only decides whether the action
    // is offered.
    return Value(session.savedPathOf(taskId) ? u"builds:reveal:"_qs + taskId : QString());
}

Value taskMap(const ProjectBuildsSession& session, const ProjectBuild& build, const QDateTime& now)
{
    // Looked up by name, so it is null when the session has no configuration of that name; the
    // artifact field is then empty while the build's other fields still show.
    const BuildConfiguration* configuration = session.configurationNamed(build.configurationName);
    // An unfinished build is measured up to `now`: started at 10:00:00 with now at 10:02:05, its
    // duration is "2:05". The queued span has no such fallback and stays empty until the build
    // starts.
    const std::optional<QDateTime> end = build.finishedAt ? build.finishedAt : std::optional(now);
    return editorRow({
        {u"taskId", Value(build.taskId)},
        {u"statusName", Value(projectBuildStatusName(build.status))},
        {u"isContent", Value(build.target == u"app_content")},
        {u"configurationName", Value(build.configurationName)},
        {u"target", Value(build.target)},
        {u"artifact", Value(configuration ? artifactKindOf(*configuration) : QString())},
        {u"revision", Value(build.revisionText())},
        {u"finishedAt", Value(localDateTimeText(build.finishedAt))},
        {u"startedAt", Value(localDateTimeText(build.startedAt))},
        {u"duration", Value(spanBetween(build.startedAt, end))},
        {u"queued", Value(spanBetween(build.createdAt, build.startedAt))},
        {u"isRunning", Value(build.status == ProjectBuildStatus::running)},
        {u"error", Value(errorTextOf(build))},
        {u"supersededTakedown", Value(build.errorCode == u"unpublish_superseded")},
        {u"resultKind", Value(resultKindOf(build))},
        {u"downloadAction",
         Value(build.hasArtifact() ? u"builds:download:"_qs + build.taskId : QString())},
        {u"downloadPercent", downloadPercentOf(session, build.taskId)},
        {u"downloadFailed", Value(session.downloadFailedFor(build.taskId))},
        {u"revealAction", revealActionOf(session, build.taskId)},
    });
}

// Sums up a revision's builds in one status for its header row: with one succeeded, one running
// and one failed build the header says "failed".
QString worstStatusOf(const std::vector<const ProjectBuild*>& builds)
{
    const auto any = [&builds](ProjectBuildStatus status) {
        return std::any_of(builds.begin(), builds.end(),
                           [status](const ProjectBuild* build) { return build->status == status; });
    };
    // The order of this list is the ranking, and the first status found wins. Succeeded is the
    // answer only when none of the three occurs.
    for (const ProjectBuildStatus status :
         {ProjectBuildStatus::failed, ProjectBuildStatus::running, ProjectBuildStatus::queued})
        if (any(status))
            return projectBuildStatusName(status);
    return projectBuildStatusName(ProjectBuildStatus::succeeded);
}

// Revision rows in order of first appearance, each followed by its task rows when selected.
Value historyRows(const ProjectBuildsSession& session, const QDateTime& now)
{
    // QHash keeps no insertion order, so the order of the revisions is held separately. Builds of
    // revisions 7, 6, 7 give the order 7, 6, with two builds in the group of 7.
    QStringList order;
    QHash<QString, std::vector<const ProjectBuild*>> groups;
    // The conditional yields a temporary vector in both cases, a copy of the controller's builds
    // or an empty one, and the const reference keeps it alive to the end of the function. The
    // groups hold pointers into it, so it must not be replaced by something shorter-lived.
    const std::vector<ProjectBuild>& builds = session.controller()
                                                  ? session.controller()->builds
                                                  : std::vector<ProjectBuild>{};
    for (const ProjectBuild& build : builds) {
        const QString revision = build.revisionText();
        // Must be asked before the group is indexed below, because operator[] on the hash inserts
        // the missing key.
        if (!groups.contains(revision))
            order << revision;
        groups[revision].push_back(&build);
    }
    std::vector<Value> rows;
    for (const QString& revision : order) {
        const std::vector<const ProjectBuild*>& group = groups[revision];
        // With no selection the optional equals no revision, so each group stays collapsed.
        const bool expanded = session.selectedRevision == revision;
        // The header's count is the number of builds in the group, whether or not their rows
        // follow.
        rows.push_back(editorRow({{u"isTask", Value(false)},
                                {u"revision", Value(revision)},
                                {u"count", Value(std::int64_t(group.size()))},
                                {u"statusName", Value(worstStatusOf(group))},
                                {u"isExpanded", Value(expanded)},
                                {u"toggleAction", Value(u"builds:revision:"_qs + revision)}}));
        if (!expanded)
            continue;
        for (const ProjectBuild* build : group) {
            Value row = editorRow({{u"isTask", Value(true)}});
            // Task rows reuse the fields of taskMap, so they match the selectedBuilds rows except
            // for the added isTask. The value is kept in a variable because the loop takes both
            // its iterators from it.
            const Value task = taskMap(session, *build, now);
            for (auto entry = task.toMap()->begin(); entry != task.toMap()->end(); ++entry)
                addToRow(row, entry->first.toString(), entry->second);
            rows.push_back(row);
        }
    }
    return editorList(std::move(rows));
}

Value selectedBuildRows(const ProjectBuildsSession& session, const QDateTime& now)
{
    std::vector<Value> rows;
    // Nothing selected means no rows, not the builds of all revisions.
    if (!session.selectedRevision)
        return editorList({});
    // Reads the session's visible builds, while historyRows groups the controller's whole list, so
    // the two can differ in number for the same revision.
    for (const ProjectBuild& build : session.visible())
        if (build.revisionText() == *session.selectedRevision)
            rows.push_back(taskMap(session, build, now));
    return editorList(std::move(rows));
}

QString stateNameOf(const ProjectBuildsSession& session, const QString& name)
{
    // A build under way outranks the stored readiness, which is consulted only when nothing is
    // being built; "unknown" means there is no readiness for that name.
    if (session.isBuilding(name))
        return u"building"_qs;
    const std::optional<ProjectBuildReadiness> readiness = session.readinessOf(name);
    return readiness ? buildReadinessName(readiness->state) : u"unknown"_qs;
}

Value configurationRows(const ProjectBuildsSession& session)
{
    // Kept in a local for the whole function because `latest` below points into it.
    const std::vector<ProjectBuild> visible = session.visible();
    const QStringList chosen = session.chosenOffered();
    std::vector<Value> rows;
    for (const BuildConfiguration& configuration : session.sync.configurations) {
        const bool offered = session.offered(configuration);
        const ProjectBuild* latest = nullptr;
        for (const ProjectBuild& build : visible) {
            // The first match ends the search, so the order of visible() decides which build
            // counts as latest. Builds without an artifact are passed over: a failed build ahead
            // of a good one leaves the good one downloadable.
            if (build.configurationName == configuration.name && build.hasArtifact()) {
                latest = &build;
                break;
            }
        }
        const QString taskId = latest ? latest->taskId : QString();
        // Without an artifact build the download fields fall back to empty text, -1 and false, and
        // `latest` is not dereferenced. selectAction is empty for a configuration that is not
        // offered, but filterAction is set on each row, so its builds can still be filtered.
        rows.push_back(editorRow({
            {u"name", Value(configuration.name)},
            {u"target", Value(configuration.target)},
            {u"artifact", Value(artifactKindOf(configuration))},
            {u"isCurrent", Value(chosen.contains(configuration.name))},
            {u"offered", Value(offered)},
            {u"selectAction",
             Value(offered ? u"builds:configuration:"_qs + configuration.name : QString())},
            {u"stateName", Value(stateNameOf(session, configuration.name))},
            {u"taskId", Value(taskId)},
            {u"artifactRevision", Value(latest ? latest->revisionText() : QString())},
            {u"downloadAction", Value(latest ? u"builds:download:"_qs + taskId : QString())},
            {u"downloadPercent", latest ? downloadPercentOf(session, taskId) : Value(-1)},
            {u"downloadFailed", Value(latest && session.downloadFailedFor(taskId))},
            {u"revealAction", latest ? revealActionOf(session, taskId) : Value(QString())},
            {u"isFilter", Value(session.filter == configuration.name)},
            {u"filterAction", Value(u"builds:filter:"_qs + configuration.name)},
        }));
    }
    return editorList(std::move(rows));
}

Value checkRows(const ProjectBuildsSession& session)
{
    std::vector<Value> rows;
    for (const PrePublishCheck& check : session.checklist.checks) {
        // toggleAction is filled in even when the check needs no consent, so a screen has to look
        // at needsConsent before offering the toggle.
        rows.push_back(editorRow({{u"id", Value(check.id)},
                                {u"title", Value(check.title)},
                                {u"detail", Value(check.detail)},
                                {u"isWarning", Value(true)},
                                {u"needsConsent", Value(check.needsConsent)},
                                {u"consented", Value(session.checklist.isConsented(check))},
                                {u"toggleAction", Value(u"builds:consent:"_qs + check.id)}}));
    }
    return editorList(std::move(rows));
}

// Lists the DNS records the owner has to create, two rows for each accepted domain, so two domains
// give a dnsDomainCount of 4.
Value dnsRows(const ProjectBuildsSession& session)
{
    std::vector<Value> rows;
    const ProjectBuildsSync& sync = session.sync;
    // An account on a server of its own has no hosting address, hence no records.
    if (sync.server || !sync.ownerUserId || sync.ownerUserId->isEmpty())
        return editorList({});
    for (const QString& declared : sync.customDomains) {
        // A result here means the domain was rejected; it gets no rows and the others go on.
        if (validateProjectDomain(declared))
            continue;
        // From here on the normalized form is used for the zone, the served-domains lookup and the
        // record names, so they all agree on one spelling.
        const QString domain = normalizeProjectDomain(declared);
        const std::optional<QString> zone = dnsZoneOf(domain);
        // No served list at all gives "unknown"; "no" is said only when a list exists and lacks
        // the domain.
        const QString verified = !sync.servedDomains                  ? u"unknown"_qs
                                 : sync.servedDomains->contains(domain) ? u"yes"_qs
                                                                        : u"no"_qs;
        const QString txtName = u"_quorl-verify."_qs + domain;
        // The first row of the pair carries the domain and its verified state. For
        // shop.example.org the record name is _quorl-verify.shop.example.org. Reading ownerUserId
        // is valid because the function has already returned when it is unset.
        rows.push_back(editorRow({{u"domain", Value(domain)},
                                {u"verified", Value(verified)},
                                {u"checking", Value(session.checkingDomains)},
                                {u"type", Value(u"TXT"_qs)},
                                {u"name", Value(txtName)},
                                {u"shortName", Value(relativeRecordName(txtName, zone).value_or(QString()))},
                                {u"value", Value(u"quorl-verify="_qs + *sync.ownerUserId)}}));
        // The second row leaves domain and verified empty, so the state appears once per pair; its
        // name field holds the domain itself.
        rows.push_back(editorRow({{u"domain", Value(QString())},
                                {u"verified", Value(QString())},
                                {u"checking", Value(false)},
                                {u"type", Value(u"A"_qs)},
                                {u"name", Value(domain)},
                                {u"shortName", Value(relativeRecordName(domain, zone).value_or(QString()))},
                                {u"value", Value(hostingServiceAddress())}}));
    }
    return editorList(std::move(rows));
}

// Picks the one state the list area shows; the order of the tests is the priority.
QString listStateOf(const ProjectBuildsSession& session)
{
    // The link is tested first: an unlinked project reports that whatever its controller holds.
    if (!session.sync.linked)
        return session.sync.linkedElsewhere ? u"linkedElsewhere"_qs : u"needsLink"_qs;
    const PlatformBuildsController* controller = session.controller().get();
    const bool empty = !controller || controller->builds.empty();
    // Loading counts only while there are no builds, so a reload with rows present does not
    // replace them with "loading".
    if (controller && controller->loading && empty)
        return u"loading"_qs;
    // An error outranks builds already in the list: with rows present and an error set, the state
    // is "failed", not "ready".
    if (controller && controller->error)
        return u"failed"_qs;
    if (controller && controller->historyUnavailable)
        return u"unavailable"_qs;
    return empty ? u"empty"_qs : u"ready"_qs;
}

std::int64_t sizeOf(const Value& list)
{
    // The value must hold a list, as those made by editorList do, because the result of toList is
    // dereferenced directly.
    return std::int64_t(list.toList()->size());
}

} // namespace

// Formats a span as minutes and seconds below an hour, and with hours from there on: 65 gives
// "1:05", 3599 gives "59:59" and 3600 gives "1:00:00".
QString buildSpanText(std::int64_t seconds)
{
    // The end can precede the start, for instance when the two times come from different clocks;
    // that gives no text rather than a negative span.
    if (seconds < 0)
        return {};
    if (seconds < 3600)
        return QString::number(seconds / 60) + u':' + twoDigit(seconds % 60);
    // Hours are not wrapped into days. For 3725: 3725 / 3600 is 1, 3725 / 60 is 62 and 62 % 60 is
    // 2, 3725 % 60 is 5, hence "1:02:05".
    return QString::number(seconds / 3600) + u':' + twoDigit(seconds / 60 % 60) + u':' +
           twoDigit(seconds % 60);
}

const QStringList& projectBuildsDataKeys()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QStringList keys = {
        u"access"_qs,           u"publicationLimit"_qs,  u"publicationsUsed"_qs,
        u"payAction"_qs,        u"linked"_qs,            u"window"_qs,
        u"loading"_qs,          u"busy"_qs,              u"listState"_qs,
        u"items"_qs,            u"count"_qs,             u"selectedRevision"_qs,
        u"selectedCount"_qs,    u"selectedBuilds"_qs,    u"configurations"_qs,
        u"configurationCount"_qs, u"configuration"_qs,   u"filtered"_qs,
        u"readiness"_qs,        u"readinessRevision"_qs, u"readinessAttempts"_qs,
        u"readinessTaskId"_qs,  u"readinessHasArtifact"_qs, u"checks"_qs,
        u"checkCount"_qs,       u"dnsDomains"_qs,        u"dnsDomainCount"_qs,
        u"canPublish"_qs,       u"canPublishContent"_qs, u"canAddStoreConfiguration"_qs,
        u"storeConfigurationAdded"_qs, u"actionError"_qs, u"language"_qs,
    };
    return keys;
}

DataOutputs projectBuildsOutputs(const ProjectBuildsSession& session, const QDateTime& now)
{
    // May be null, so each later use tests it. It is a plain pointer that owns nothing, valid only
    // while the session keeps its controller.
    const PlatformBuildsController* controller = session.controller().get();
    // Without a controller the access counts as ok, so no payment is asked for.
    const BuildsAccess access = controller ? controller->access : BuildsAccess::ok;
    const bool mustPay = access == BuildsAccess::publicationLimitReached ||
                         access == BuildsAccess::subscriptionRequired;
    // The lists are made ahead of the result because each is used twice, as an output and for its
    // count. Both build lists get the same `now`, so a running build shows the same duration in
    // each. The count of items includes expanded task rows: two revisions, one of them open with
    // three builds, give 5.
    const Value items = historyRows(session, now);
    const Value selected = selectedBuildRows(session, now);
    const Value configurations = configurationRows(session);
    const Value checks = checkRows(session);
    const Value dns = dnsRows(session);
    const std::optional<ProjectBuildReadiness> readiness = session.readiness();
    // Two things can be absent here, the readiness and the build inside it; both cases leave this
    // empty, which gives an empty task id and no artifact.
    const std::optional<ProjectBuild> restingOn = readiness ? readiness->build : std::nullopt;
    // A limit or usage the controller does not know is reported as 0, the same as a real zero.
    return {
        {u"access"_qs, Value(buildsAccessName(access))},
        {u"publicationLimit"_qs,
         Value(controller ? controller->publicationLimit.value_or(0) : std::int64_t(0))},
        {u"publicationsUsed"_qs,
         Value(controller ? controller->publicationsUsed.value_or(0) : std::int64_t(0))},
        {u"payAction"_qs, Value(mustPay ? u"builds:pay"_qs : QString())},
        {u"linked"_qs, Value(session.sync.linked)},
        {u"window"_qs, editorRow({{u"maximized", Value(session.maximized)},
                                {u"toggleAction", Value(u"builds:window"_qs)},
                                {u"closeAction", Value(u"builds:close"_qs)}})},
        {u"loading"_qs, Value(controller && controller->loading)},
        {u"busy"_qs, Value(controller && controller->busy)},
        {u"listState"_qs, Value(listStateOf(session))},
        {u"items"_qs, items},
        {u"count"_qs, Value(sizeOf(items))},
        {u"selectedRevision"_qs, textOrEmpty(session.selectedRevision)},
        {u"selectedCount"_qs, Value(sizeOf(selected))},
        {u"selectedBuilds"_qs, selected},
        {u"configurations"_qs, configurations},
        {u"configurationCount"_qs, Value(sizeOf(configurations))},
        {u"configuration"_qs, Value(session.chosenOffered().join(u", "_qs))},
        {u"filtered"_qs, Value(session.filter.has_value())},
        {u"readiness"_qs, Value(session.readinessName())},
        {u"readinessRevision"_qs,
         textOrEmpty(readiness ? readiness->syncedRevisionLabel : std::nullopt)},
        {u"readinessAttempts"_qs, Value(readiness ? readiness->attempts : std::int64_t(0))},
        {u"readinessTaskId"_qs, Value(restingOn ? restingOn->taskId : QString())},
        {u"readinessHasArtifact"_qs, Value(restingOn && restingOn->hasArtifact())},
        {u"checks"_qs, checks},
        {u"checkCount"_qs, Value(sizeOf(checks))},
        {u"dnsDomains"_qs, dns},
        {u"dnsDomainCount"_qs, Value(sizeOf(dns))},
        {u"canPublish"_qs, Value(session.canPublish())},
        {u"canPublishContent"_qs, Value(session.canPublishContent())},
        {u"canAddStoreConfiguration"_qs, Value(session.sync.canAddStoreConfiguration)},
        {u"storeConfigurationAdded"_qs, textOrEmpty(session.storeConfigurationAdded)},
        {u"actionError"_qs, textOrEmpty(session.lastActionError)},
        {u"language"_qs, Value(session.russian ? u"ru"_qs : u"en"_qs)},
    };
}

} // namespace quorl
