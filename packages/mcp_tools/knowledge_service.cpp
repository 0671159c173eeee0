/*
 * Routes a documentation question to the current backend's driver and describes the outcome. ask
 * settles the corpus first, then the driver, and gives an unavailable outcome when either is
 * missing. KnowledgeDrivers builds a driver per backend on demand, lets calls that arrive
 * meanwhile share that build, and keeps the result until reset. The callbacks in m_sources are
 * consulted anew for each question, so a changed project or backend counts from the next one.
 */
#include "mcp_tools/knowledge_service.h"

#include <algorithm>
#include <exception>

namespace quorl {

KnowledgeOutcome KnowledgeOutcome::unavailable(const QString& reason)
{
    KnowledgeOutcome outcome;
    outcome.notFound = KnowledgeNotFound{reason, {}};
    // Marks the search as unfinished, so the reason is not presented as proof that the
    // documentation lacks the answer.
    outcome.incomplete = true;
    return outcome;
}

std::vector<KnowledgeSource> KnowledgeOutcome::citedSources() const
{
    std::vector<KnowledgeSource> cited;
    if (!answer)
        return cited;
    // Keeps the order of sources and adds a source once however many claims cite it. For a claim
    // on a.md, section Setup, the source a.md § Setup matches, a.md § Usage does not, and a.md
    // without a section matches by document alone.
    for (const KnowledgeSource& source : sources) {
        const bool isCited =
            std::any_of(answer->claims.begin(), answer->claims.end(), [&](const Claim& claim) {
                return claim.citation.document == source.path &&
                       (!source.section || *source.section == claim.citation.section);
            });
        if (isCited)
            cited.push_back(source);
    }
    return cited;
}

KnowledgeDriver::~KnowledgeDriver() = default;

// ---- Drivers

KnowledgeDrivers::KnowledgeDrivers(Build build, Dispose dispose)
    : m_build(std::move(build))
    , m_dispose(std::move(dispose))
{}

Task<KnowledgeDriverRef> KnowledgeDrivers::forBackend(std::shared_ptr<KnowledgeDrivers> self,
                                                      QString backendId)
{
    for (const auto& [id, driver] : self->m_built) {
        if (id == backendId)
            co_return driver;
    }
    // Another call is already building this driver, so its outcome is shared. The iterator is not
    // used after the wait, as the map may change meanwhile.
    if (const auto building = self->m_building.constFind(backendId);
        building != self->m_building.constEnd()) {
        auto waiting = building->wait();
        KnowledgeDriverRef shared = co_await std::move(waiting);
        co_return shared;
    }
    SharedOutcome<KnowledgeDriverRef> outcome;
    // Entered before the first wait, so a second call for the same id finds this entry and starts
    // no build of its own.
    self->m_building.insert(backendId, outcome);
    KnowledgeDriverRef driver;
    std::exception_ptr failure;
    try {
        if (self->m_build) {
            auto building = self->m_build(backendId);
            driver = co_await std::move(building);
        }
    } catch (...) {
        // Held back until the entry is removed and the waiters are answered; leaving here at once
        // would strand them and later calls for this id.
        failure = std::current_exception();
    }
    self->m_building.remove(backendId);
    // A null driver is not stored, so the next call tries the build again. Waiters receive null
    // even when the build threw; the exception goes to the call that started it.
    if (driver)
        self->m_built.emplace_back(backendId, driver);
    outcome.set(driver);
    if (failure)
        std::rethrow_exception(failure);
    co_return driver;
}

Task<> KnowledgeDrivers::reset(std::shared_ptr<KnowledgeDrivers> self)
{
    // The list is emptied before the first wait, so a forBackend call during disposal cannot be
    // handed a driver from it.
    const std::vector<std::pair<QString, KnowledgeDriverRef>> built = std::move(self->m_built);
    self->m_built.clear();
    for (const auto& [id, driver] : built) {
        if (!self->m_dispose)
            continue;
        auto disposing = self->m_dispose(id, driver);
        co_await std::move(disposing);
    }
}

// ---- Service

KnowledgeService::KnowledgeService(Sources sources)
    : m_sources(std::move(sources))
{}

DocCorpusRef KnowledgeService::corpus() const
{
    const std::optional<QString> root = m_sources.projectRoot ? m_sources.projectRoot() : std::nullopt;
    const DocCorpusRef library = m_sources.library ? m_sources.library() : nullptr;
    // Without an open project the library serves alone; it may be null, which ask reports.
    if (!root || root->isEmpty())
        return library;
    std::optional<QStringList> folders =
        m_sources.projectDocs ? m_sources.projectDocs() : std::nullopt;
    // No list and an empty list both mean the docs folder under the project root.
    if (!folders || folders->isEmpty())
        folders = QStringList{u"docs"_qs};
    auto project = std::make_shared<FileDocCorpus>(*root, *folders);
    if (!library)
        return project;
    return std::make_shared<MergedDocCorpus>(
        std::vector<std::pair<DocCorpusRef, QString>>{{project, QString()},
                                                      {library, u"library"_qs}});
}

Task<KnowledgeOutcome> KnowledgeService::ask(std::shared_ptr<KnowledgeService> self,
                                             QString question, KnowledgeMode mode)
{
    // Taken before the waits, so switching projects meanwhile does not change which corpus this
    // question searches; with no corpus, no driver is looked up.
    const DocCorpusRef corpus = self->corpus();
    if (!corpus) {
        co_return KnowledgeOutcome::unavailable(
            u"There is no documentation to search: no project is open and no library is loaded."_qs);
    }
    const QString backend = self->m_sources.backendId ? self->m_sources.backendId() : QString();
    KnowledgeDriverRef driver;
    if (self->m_sources.driverFor) {
        auto finding = self->m_sources.driverFor(backend);
        driver = co_await std::move(finding);
    }
    if (!driver) {
        // Reached only without a driver; if driverFor finds one for this id, it is asked like the
        // others.
        if (backend == u"claude") {
            co_return KnowledgeOutcome::unavailable(
                u"Documentation questions on this backend are answered by the `quorl-knowledge` "
                u"subagent — delegate the question to it instead of calling this tool."_qs);
        }
        co_return KnowledgeOutcome::unavailable(
            u"The \""_qs + backend + u"\" backend cannot answer documentation questions right now.");
    }
    auto asking = driver->ask(question, corpus, mode);
    KnowledgeOutcome outcome = co_await std::move(asking);
    co_return outcome;
}

} // namespace quorl
