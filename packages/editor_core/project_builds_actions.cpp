/*
 * Carries out the work of the builds window on one shared session. `handleProjectBuildsAction`
 * turns an action string into a call on `ProjectBuildsOperations`, whose methods either change the
 * session directly or hand it to a free coroutine above. The coroutines write their results into
 * the session and call `notifyListeners`, so a screen learns of them there and need not await the
 * task. Opening fills in the facts the rest works from: the sync facts, the choice of
 * configurations, their readiness and the checklist that can hold back a publish.
 */
#include "editor_core/project_builds_actions.h"

#include "editor_core/platform_sync_service.h"
#include "editor_core/screenshot_saver.h"
#include "engine/engine_context.h"

#include <algorithm>

namespace quorl {

namespace {

using Session = std::shared_ptr<ProjectBuildsSession>;
using Services = std::shared_ptr<const ProjectBuildsServices>;

bool hasWebsite(const std::vector<BuildConfiguration>& configurations)
{
    return std::any_of(configurations.begin(), configurations.end(),
                       [](const BuildConfiguration& c) { return c.kind == u"website"; });
}

// Asks for each configuration's readiness in turn and puts the answers into a map of its own. The
// session gets the map only when it is complete, so listeners never see it half filled, and names
// that are no longer configured drop out with the old one.
Task<> refreshReadinessOf(Session session)
{
    const std::shared_ptr<PlatformBuildsController> controller = session->controller();
    if (!controller)
        co_return;
    QHash<QString, ProjectBuildReadiness> readiness;
    // A copy, because `session->sync` can be replaced while an answer is awaited, for instance by
    // another opening, and the loop would then run over a destroyed vector.
    const std::vector<BuildConfiguration> configurations = session->sync.configurations;
    for (const BuildConfiguration& configuration : configurations) {
        auto asking = controller->readinessFor(configuration.name);
        readiness.insert(configuration.name, co_await std::move(asking));
    }
    session->readinessByName = std::move(readiness);
    session->notifyListeners();
}

// Puts the checklist together anew: the runtime check first, then the domain checks. The domains
// are stored in the sync facts as well, so the session and its checks speak of the same list.
void rebuildChecks(ProjectBuildsSession& session, const ProjectBuildsServices& services,
                   const ProjectBuildsTexts& texts)
{
    const QStringList domains = services.customDomains ? services.customDomains() : QStringList();
    session.sync.customDomains = domains;
    std::vector<PrePublishCheck> checks =
        runtimeRiseChecksFor(services.runtimeStamp ? services.runtimeStamp() : std::nullopt, texts);
    for (PrePublishCheck& check : domainChecksFor(domains, session.sync.configurations, texts.russian))
        checks.push_back(std::move(check));
    // Going through `replacingChecks` rather than plain assignment keeps the consents already
    // given to checks that are still there.
    session.checklist = replacingChecks(session.checklist, std::move(checks));
}

// Works from the quick facts to the slow ones: the sync facts and the choice are set and announced
// first, then come the history, the readiness and the checks, with a second notice at the end. The
// parameters are taken by value so that they live in the coroutine for as long as it is suspended.
Task<> openSession(Session session, Services services, ProjectBuildsTexts texts)
{
    if (services->readSync)
        session->sync = services->readSync();
    // An earlier choice survives a reopening as long as at least one of its configurations is
    // still offered. Otherwise it is dropped and a single configuration is chosen in its place.
    if (session->chosenOffered().isEmpty()) {
        session->chosen.clear();
        const std::optional<QString> selected =
            services->selectedConfiguration ? services->selectedConfiguration() : std::nullopt;
        const BuildConfiguration* preferred =
            selected ? session->configurationNamed(*selected) : nullptr;
        if (preferred && session->offered(*preferred)) {
            session->chosen << preferred->name;
        } else {
            // Without a usable selected configuration the first offered one is taken; when none is
            // offered, the choice stays empty and `startBuilds` does nothing.
            for (const BuildConfiguration& configuration : session->sync.configurations)
                if (session->offered(configuration)) {
                    session->chosen << configuration.name;
                    break;
                }
        }
    }
    // Lets the screen show the link and the choice before the first wait.
    session->notifyListeners();
    if (const std::shared_ptr<PlatformBuildsController> controller = session->controller()) {
        auto loading = controller->load();
        co_await std::move(loading);
    }
    auto refreshing = refreshReadinessOf(session);
    co_await std::move(refreshing);
    if (!session->sync.configurations.empty()) {
        if (!session->sync.customDomains.isEmpty() && services->servedDomains) {
            auto asking = services->servedDomains();
            session->sync.servedDomains = co_await std::move(asking);
        }
        rebuildChecks(*session, *services, texts);
    }
    session->notifyListeners();
}

// The controller's own error goes first; the general sentence covers a start that failed without
// leaving one.
QString failureOf(const ProjectBuildsSession& session, bool russian)
{
    const std::shared_ptr<PlatformBuildsController>& controller = session.controller();
    if (controller && controller->error)
        return *controller->error;
    return russian ? u"Не удалось начать сборку"_qs : u"The build did not start"_qs;
}

// Starts the chosen configurations one after another, and a failed start does not stop the ones
// after it. The last failure is the one reported, and the first build that did start decides the
// selected revision. With three names of which the second fails, the error is the second's and the
// revision the first's.
Task<> startBuilds(Session session, ProjectBuildsTexts texts)
{
    const std::shared_ptr<PlatformBuildsController> controller = session->controller();
    // The names are fixed here, so toggling a configuration while a start is awaited does not
    // change which builds are started.
    const QStringList names = session->chosenOffered();
    // As the screen's disabled button: nothing while a start runs or a check awaits consent.
    if (!controller || names.isEmpty() || controller->busy || !session->canPublish())
        co_return;
    std::optional<QString> failure;
    std::optional<ProjectBuild> first;
    for (const QString& name : names) {
        auto starting = controller->start(name);
        const std::optional<ProjectBuild> build = co_await std::move(starting);
        if (!build)
            failure = failureOf(*session, texts.russian);
        else if (!first)
            first = build;
    }
    // Written on success too: an empty `failure` clears the error of an earlier attempt.
    session->lastActionError = failure;
    // When nothing started, the selection stays as it was. A build without a revision clears it.
    if (first)
        session->selectedRevision =
            first->revision ? std::optional<QString>(first->revisionText()) : std::nullopt;
    session->notifyListeners();
    auto refreshing = refreshReadinessOf(session);
    co_await std::move(refreshing);
}

// Follows the same course as `startBuilds` for a single build, but does not look at the chosen
// configurations, so app content can be published with none chosen.
Task<> publishSessionContent(Session session, ProjectBuildsTexts texts)
{
    const std::shared_ptr<PlatformBuildsController> controller = session->controller();
    if (!controller || controller->busy || !session->canPublish())
        co_return;
    auto publishing = controller->publishContent();
    const std::optional<ProjectBuild> build = co_await std::move(publishing);
    // Assigned before the notice below, so listeners see the error and the revision change
    // together.
    session->lastActionError =
        build ? std::nullopt : std::optional<QString>(failureOf(*session, texts.russian));
    if (build)
        session->selectedRevision =
            build->revision ? std::optional<QString>(build->revisionText()) : std::nullopt;
    session->notifyListeners();
    auto refreshing = refreshReadinessOf(session);
    co_await std::move(refreshing);
}

// The added configuration is chosen after the sync facts were read again (it is in the manifest
// now, so it is offered).
Task<> addSessionStoreConfiguration(Session session, Services services)
{
    if (!services->addStoreConfiguration)
        co_return;
    auto adding = services->addStoreConfiguration();
    const std::optional<QString> name = co_await std::move(adding);
    // No name means that nothing was added, so the session is left untouched and no notice is
    // sent.
    if (!name)
        co_return;
    if (services->readSync)
        session->sync = services->readSync();
    session->storeConfigurationAdded = name;
    // Keeps the name from standing in the choice twice.
    if (!session->chosen.contains(*name))
        session->chosen.push_back(*name);
    session->notifyListeners();
    auto refreshing = refreshReadinessOf(session);
    co_await std::move(refreshing);
}

// Finds the build, asks for a path, then saves under a transfer whose key is the task id. The same
// id links the progress reports, the end phase and the saved path that `reveal` looks up later.
Task<ArtifactDownload> downloadArtifactOf(Session session, Services services, QString taskId)
{
    const std::shared_ptr<PlatformBuildsController> controller = session->controller();
    const std::shared_ptr<Transfers> transfers = session->transfers();
    if (!controller || !transfers || !services->chooseSaveLocation)
        co_return ArtifactDownload::failed;
    const auto found = std::find_if(controller->builds.begin(), controller->builds.end(),
                                    [&taskId](const ProjectBuild& b) { return b.taskId == taskId; });
    if (found == controller->builds.end())
        co_return ArtifactDownload::failed;
    // Copied before the first wait: the controller's list may change while the save dialog is
    // open, which would leave `found` invalid.
    const ProjectBuild build = *found;
    const QString suggested = controller->artifactFileNameFor(build);
    auto choosing = services->chooseSaveLocation(suggested);
    const std::optional<QString> chosen = co_await std::move(choosing);
    if (!chosen)
        co_return ArtifactDownload::cancelled;
    // From here on this path is used and not `chosen`: it is where the artifact is written and
    // what is remembered for showing the file.
    const QString path = withExtensionOf(suggested, *chosen);
    transfers->start(taskId);
    session->notifyListeners();
    // The callback does not keep the transfer list alive. This coroutine holds it while the save
    // runs, and a report that arrives after its last owner is gone is dropped.
    const std::weak_ptr<Transfers> progressTarget = transfers;
    auto saving = controller->saveArtifactTo(
        build, path, [progressTarget, taskId](qint64 received, std::optional<qint64> total) {
            if (const std::shared_ptr<Transfers> list = progressTarget.lock())
                list->progress(taskId, received, total);
        });
    const bool saved = co_await std::move(saving);
    if (saved) {
        transfers->done(taskId);
        // Only a finished save is recorded, so a failed one adds no path to show.
        session->savedPaths.insert(taskId, path);
    } else {
        transfers->setPhase(taskId, TransferPhase::failed);
    }
    session->notifyListeners();
    co_return saved ? ArtifactDownload::saved : ArtifactDownload::failed;
}

// Asks again which domains are served, with `checkingDomains` marking the run from start to end.
// Without a `servedDomains` service nothing is asked, but the check still shows for the whole
// floor.
Task<> recheckSessionDomains(Session session, Services services)
{
    if (session->checkingDomains)
        co_return;
    // Set before the first wait, so a second request made meanwhile returns at the test above and
    // two checks do not overlap.
    session->checkingDomains = true;
    session->notifyListeners();
    // The check shows as running for at least the floor, however fast the hosting answers.
    const std::int64_t began = EngineContext::current()->clock().monotonicMicros();
    if (services->servedDomains) {
        auto asking = services->servedDomains();
        session->sync.servedDomains = co_await std::move(asking);
    }
    // The rest of the floor in microseconds. The floor is 1,200,000: an answer after 300,000
    // leaves 900,000 to wait, while one after 2,000,000 gives -800,000 and no wait. The monotonic
    // clock keeps a change of the system time out of this.
    const std::int64_t left = kDomainsRecheckFloor.microseconds -
                              (EngineContext::current()->clock().monotonicMicros() - began);
    if (left > 0) {
        auto waiting = delay(Duration{left});
        co_await std::move(waiting);
    }
    session->checkingDomains = false;
    session->notifyListeners();
}

} // namespace

// ---- Checks and titles

std::vector<PrePublishCheck> runtimeRiseChecksFor(const std::optional<ProjectRuntimeStamp>& stamp,
                                                  const ProjectBuildsTexts& texts)
{
    // `rose()` is true only when `stamped` has a value, which is what allows it to be dereferenced
    // below.
    if (!stamp || !stamp->rose())
        return {};
    const QString version = QString::number(*stamp->stamped);
    const QString causes = stamp->decisive.join(u", "_qs);
    // The number is part of the id, and consents are kept by id. Consent given for 12 therefore
    // does not cover a later rise to 13, which asks again.
    return {PrePublishCheck{
        .id = u"runtime-rise:"_qs + version,
        .title = texts.russian ? u"Эта сборка потребует от пользователей обновить приложение"_qs
                               : u"This build will need users to update the app"_qs,
        .detail = texts.runtimeRiseDetail ? texts.runtimeRiseDetail(version, causes) : causes,
        .needsConsent = true}};
}

std::vector<PrePublishCheck> domainChecksFor(const QStringList& domains,
                                             const std::vector<BuildConfiguration>& configurations,
                                             bool russian)
{
    if (domains.isEmpty())
        return {};
    const QString all = domains.join(u", "_qs);
    // The id names all the domains, so adding, removing or reordering one makes a new check that
    // needs its own consent. This case returns before the cap is looked at, so there is never more
    // than one domain check.
    if (!hasWebsite(configurations))
        return {PrePublishCheck{
            .id = u"domains-without-a-site:"_qs + all,
            .title = russian ? u"Проект не собирает сайт, поэтому его домены никуда не ведут"_qs
                             : u"This project builds no website, so its domains route nothing"_qs,
            .detail = russian ? QString(u"Домены "_qs + all + u" останутся без сайта."_qs)
                              : QString(u"The domains "_qs + all + u" will serve nothing."_qs),
            .needsConsent = true}};
    if (domains.size() <= kMaxSiteDomains)
        return {};
    // Skips the domains that fit: of seven, `mid(5)` leaves the sixth and seventh. Only these go
    // into the id, so replacing one of the first five keeps the consent. The titles below spell
    // out the 5 and have to change together with `kMaxSiteDomains`.
    const QString over = domains.mid(kMaxSiteDomains).join(u", "_qs);
    const QString count = QString::number(domains.size());
    return {PrePublishCheck{
        .id = u"domains-over-cap:"_qs + over,
        .title = russian ? QString(u"Доменов "_qs + count + u", а сайт обслуживает не больше 5"_qs)
                         : QString(count + u" domains, and a site serves at most 5"_qs),
        .detail = russian ? QString(u"Не будут обслуживаться: "_qs + over)
                          : QString(u"These will not be served: "_qs + over),
        .needsConsent = true}};
}

// Builds a new list and leaves `old` alone, so the result can be assigned over the very list that
// was passed in.
PrePublishChecklist replacingChecks(const PrePublishChecklist& old,
                                    std::vector<PrePublishCheck> checks)
{
    PrePublishChecklist list{.checks = std::move(checks), .consented = {}};
    // Reads `list.checks` because `checks` was moved from above. A consent whose check has gone is
    // not copied, so should that check return later, it has to be given again.
    for (const PrePublishCheck& check : list.checks)
        if (old.consented.contains(check.id))
            list.consented.insert(check.id);
    return list;
}

// Works on a copy and does not look the id up among the checks. An id that matches none stays in
// the set until `replacingChecks` next filters it.
PrePublishChecklist withConsent(const PrePublishChecklist& list, const QString& id, bool value)
{
    PrePublishChecklist changed = list;
    if (value)
        changed.consented.insert(id);
    else
        changed.consented.remove(id);
    return changed;
}

QString buildTitle(const ProjectBuild& build, const QString& contentLabel)
{
    if (build.target == u"app_content")
        return contentLabel;
    return build.configurationName + u" · "_qs + build.target;
}

ProjectBuildsServices projectBuildsServicesOf(PlatformSyncService& sync)
{
    ProjectBuildsServices services;
    // The functions hold the service by reference and ask it at each call, so every opening reads
    // its present state and not the one at the time of this call.
    services.readSync = [&sync] {
        ProjectBuildsSync facts;
        facts.linked = sync.isLinked();
        facts.configurations = sync.configurations();
        facts.server = sync.accountServer();
        facts.canAddStoreConfiguration = sync.canAddStoreConfiguration();
        return facts;
    };
    services.addStoreConfiguration = [&sync] { return sync.addStoreConfiguration(); };
    services.selectedConfiguration = [&sync]() -> std::optional<QString> {
        const std::optional<BuildConfiguration> selected = sync.selectedConfiguration();
        return selected ? std::optional<QString>(selected->name) : std::nullopt;
    };
    return services;
}

// ---- Operations

ProjectBuildsOperations::ProjectBuildsOperations(std::shared_ptr<ProjectBuildsSession> session,
                                                 ProjectBuildsServices services)
    : m_session(std::move(session))
    , m_services(std::make_shared<const ProjectBuildsServices>(std::move(services)))
{}

// Like the other long operations, hands the coroutine its own shared pointers and not `this`, so
// the work can go on after this object is destroyed.
Task<> ProjectBuildsOperations::open(ProjectBuildsTexts texts)
{
    m_texts = texts;
    // Set before the coroutine begins, so its first notice already finds the right language in the
    // session.
    m_session->russian = texts.russian;
    return openSession(m_session, m_services, texts);
}

Task<> ProjectBuildsOperations::refreshReadiness()
{
    return refreshReadinessOf(m_session);
}

Task<> ProjectBuildsOperations::recheckDomains()
{
    return recheckSessionDomains(m_session, m_services);
}

Task<> ProjectBuildsOperations::start(ProjectBuildsTexts texts)
{
    return startBuilds(m_session, texts);
}

Task<> ProjectBuildsOperations::publishContent(ProjectBuildsTexts texts)
{
    return publishSessionContent(m_session, texts);
}

Task<> ProjectBuildsOperations::addStoreConfiguration()
{
    return addSessionStoreConfiguration(m_session, m_services);
}

Task<ArtifactDownload> ProjectBuildsOperations::download(QString taskId)
{
    return downloadArtifactOf(m_session, m_services, std::move(taskId));
}

// Does nothing when the session knows no saved path for the task or no file manager function was
// given.
void ProjectBuildsOperations::reveal(const QString& taskId) const
{
    const std::optional<QString> path = m_session->savedPathOf(taskId);
    if (path && m_services->revealInFileManager)
        m_services->revealInFileManager(*path);
}

void ProjectBuildsOperations::clearRevision()
{
    // With nothing selected there is no change, and so no notice.
    if (!m_session->selectedRevision)
        return;
    m_session->selectedRevision.reset();
    m_session->notifyListeners();
}

void ProjectBuildsOperations::setFilter(std::optional<QString> name)
{
    // Two empty optionals compare equal, so clearing a filter that is not set sends no notice
    // either.
    if (m_session->filter == name)
        return;
    m_session->filter = std::move(name);
    m_session->notifyListeners();
}

void ProjectBuildsOperations::toggleRevision(const QString& revision)
{
    // An unset selection equals no string, so the first click selects, a click on the same
    // revision clears, and a click on another one moves the selection.
    if (m_session->selectedRevision == revision)
        m_session->selectedRevision.reset();
    else
        m_session->selectedRevision = revision;
    m_session->notifyListeners();
}

// Adds or removes one configuration, but only one that exists and is offered.
void ProjectBuildsOperations::toggleConfiguration(const QString& name)
{
    ProjectBuildsSession& session = *m_session;
    const BuildConfiguration* configuration = session.configurationNamed(name);
    if (!configuration || !session.offered(*configuration))
        return;
    if (session.chosen.contains(name)) {
        // The last offered choice cannot be switched off. `chosen` may also hold names that are
        // not offered now, so its own size would mislead: with a and b chosen and b not offered, a
        // is the only one that counts and stays.
        if (session.chosenOffered().size() == 1 && session.chosenOffered().front() == name)
            return;
        session.chosen.removeAll(name);
    } else {
        session.chosen << name;
    }
    session.notifyListeners();
}

void ProjectBuildsOperations::toggleConsent(const QString& checkId)
{
    ProjectBuildsSession& session = *m_session;
    // The new value is the opposite of what the set holds now, so the action needs to carry only
    // the check's id.
    const bool consented = session.checklist.consented.contains(checkId);
    session.checklist = withConsent(session.checklist, checkId, !consented);
    session.notifyListeners();
}

void ProjectBuildsOperations::toggleWindowSize()
{
    m_session->maximized = !m_session->maximized;
    m_session->notifyListeners();
}

void ProjectBuildsOperations::resetWindowSize()
{
    m_session->maximized = false;
}

// ---- The screen's actions

bool handleProjectBuildsAction(ProjectBuildsOperations& operations, ProjectBuildsTexts texts,
                               const QString& action, const ProjectBuildsCallbacks& callbacks)
{
    static const QString prefix = QStringLiteral("builds:");
    if (!action.startsWith(prefix))
        return false;
    const QString rest = action.mid(prefix.size());
    // Only the first colon splits. "builds:consent:domains-over-cap:a.ru, b.ru" leaves
    // "consent:domains-over-cap:a.ru, b.ru", where the colon is at 7: the verb is "consent" and
    // the argument the whole check id.
    const qsizetype colon = rest.indexOf(u':');
    const QString verb = colon < 0 ? rest : rest.left(colon);
    // No colon gives no argument, while a trailing one gives an empty string. The filter takes
    // both to mean no filter, and the download ignores both.
    const std::optional<QString> argument =
        colon < 0 ? std::nullopt : std::optional<QString>(rest.mid(colon + 1));
    // A callback may be unset; its action then still counts as handled.
    const auto run = [](const std::function<void()>& callback) {
        if (callback)
            callback();
    };
    // Tasks started here are let go with `(void)`, so their outcome shows only in the session and
    // its notices.
    if (verb == u"close")
        run(callbacks.onClose);
    else if (verb == u"window")
        operations.toggleWindowSize();
    else if (verb == u"link")
        run(callbacks.onLink);
    else if (verb == u"reload")
        (void)operations.open(texts);
    else if (verb == u"recheck-domains")
        (void)operations.recheckDomains();
    else if (verb == u"new")
        operations.clearRevision();
    else if (verb == u"revision") {
        if (argument)
            operations.toggleRevision(*argument);
    } else if (verb == u"filter")
        operations.setFilter(argument && !argument->isEmpty() ? argument : std::nullopt);
    else if (verb == u"configuration") {
        if (argument)
            operations.toggleConfiguration(*argument);
    } else if (verb == u"consent") {
        if (argument)
            operations.toggleConsent(*argument);
    } else if (verb == u"start")
        (void)operations.start(texts);
    else if (verb == u"publish-content")
        (void)operations.publishContent(texts);
    else if (verb == u"add-store-configuration")
        (void)operations.addStoreConfiguration();
    else if (verb == u"download") {
        // The task id goes to the callback and `download` is not called here, so whoever set the
        // callback runs the download and receives its result.
        if (argument && !argument->isEmpty() && callbacks.onDownload)
            callbacks.onDownload(*argument);
    } else if (verb == u"reveal") {
        if (argument)
            operations.reveal(*argument);
    } else if (verb == u"pay")
        run(callbacks.onPay);
    else
        return false;
    return true;
}

} // namespace quorl
