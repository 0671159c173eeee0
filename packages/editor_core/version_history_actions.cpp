/*
 * Turns "history:" actions into changes of a shared session. The handler splits the text into a
 * verb and an argument and calls the operations; loads and restores run as coroutines that fetch
 * through the source's functions and write into the session. A restore takes two steps: askRestore
 * stores an id in `awaiting`, and confirmRestore picks it up from there. State changes are
 * followed by a notification, except in resetWindowSize.
 */
#include "editor_core/version_history_actions.h"

#include "editor_core/platform_sync_service.h"

namespace quorl {

namespace {

const QString kHistoryPrefix = QStringLiteral("history:");

// Takes its own copies: the window whose operations started it may close meanwhile.
Task<> loadRevisions(std::shared_ptr<VersionHistorySession> session, VersionHistorySource source)
{
    // Raised and announced before the first co_await, so listeners can show the loading state
    // while the source works.
    session->loading = true;
    // Calling an empty std::function throws, so each one is tested first; a source without
    // isLinked counts as not linked.
    session->linked = source.isLinked && source.isLinked();
    session->notifyListeners();
    std::vector<RevisionSummary> revisions;
    if (source.revisionHistory) {
        auto loading = source.revisionHistory();
        Result<std::vector<RevisionSummary>> loaded = co_await std::move(loading);
        if (loaded)
            revisions = std::move(*loaded);
    }
    std::optional<QString> synced;
    if (source.syncedRevisionId) {
        auto reading = source.syncedRevisionId();
        synced = co_await std::move(reading);
    }
    // Both answers wait in locals until the last co_await is over, so this load shows the new list
    // and its synced id together. After a failed fetch the list becomes empty; the old one is not
    // kept.
    session->revisions = std::move(revisions);
    session->syncedRevisionId = std::move(synced);
    session->loading = false;
    session->loadedOnce = true;
    session->notifyListeners();
}

// The id and label are taken by value because they come from an entry of the session's list, which
// a reload can replace while this runs.
Task<> restoreRevision(std::shared_ptr<VersionHistorySession> session, VersionHistorySource source,
                       QString id, QString label)
{
    session->restoring = true;
    session->awaiting.reset();
    session->notifyListeners();
    bool restored = false;
    if (source.checkoutRevision) {
        auto restoring = source.checkoutRevision(id, label);
        const Result<bool> answer = co_await std::move(restoring);
        // An error and an answer of false both count as not restored.
        restored = answer && *answer;
    }
    // Lowered before the reload, so the outcome shows without waiting for the new list.
    session->restoring = false;
    session->outcome = restored ? RestoreOutcome::restored : RestoreOutcome::failed;
    session->outcomeLabel = label;
    session->notifyListeners();
    if (restored) {
        auto reloading = loadRevisions(session, source);
        co_await std::move(reloading);
    }
}

} // namespace

VersionHistorySource VersionHistorySource::of(PlatformVersionHistorySync& sync)
{
    return {
        .revisionHistory = [&sync] { return sync.revisionHistory(); },
        .syncedRevisionId = [&sync] { return sync.syncedRevisionId(); },
        .checkoutRevision = [&sync](QString id,
                                    QString label) { return sync.checkoutRevision(id, label); },
        .isLinked = [&sync] { return sync.isLinked(); },
    };
}

VersionHistoryOperations::VersionHistoryOperations(std::shared_ptr<VersionHistorySession> session,
                                                   VersionHistorySource source)
    : m_session(std::move(session))
    , m_source(std::move(source))
{}

Task<> VersionHistoryOperations::open()
{
    return loadRevisions(m_session, m_source);
}

bool VersionHistoryOperations::askRestore(const QString& revisionId)
{
    const RevisionSummary* revision = m_session->revisionWithId(revisionId);
    // An empty synced id equals no revision id, so while it is unknown every listed revision can
    // be asked for.
    if (!revision || m_session->syncedRevisionId == revisionId)
        return false;
    m_session->awaiting = revisionId;
    // Clears the last outcome, so it does not stand beside the new question.
    m_session->outcome.reset();
    m_session->outcomeLabel.reset();
    m_session->notifyListeners();
    return true;
}

Task<> VersionHistoryOperations::confirmRestore()
{
    // The empty coroutine gives the caller a task that can be awaited like any other.
    if (!m_session->awaiting || m_session->restoring)
        return []() -> Task<> { co_return; }();
    const RevisionSummary* revision = m_session->revisionWithId(*m_session->awaiting);
    // The list may have been loaded again since the question was asked. If the id is gone, the
    // question is dropped and nothing is restored.
    if (!revision) {
        m_session->awaiting.reset();
        m_session->notifyListeners();
        return []() -> Task<> { co_return; }();
    }
    return restoreRevision(m_session, m_source, revision->revisionId,
                           VersionHistorySession::labelOf(*revision));
}

void VersionHistoryOperations::cancelRestore()
{
    if (!m_session->awaiting)
        return;
    m_session->awaiting.reset();
    m_session->notifyListeners();
}

void VersionHistoryOperations::dismissOutcome()
{
    if (!m_session->outcome)
        return;
    m_session->outcome.reset();
    m_session->outcomeLabel.reset();
    m_session->notifyListeners();
}

void VersionHistoryOperations::toggleWindowSize()
{
    m_session->maximized = !m_session->maximized;
    m_session->notifyListeners();
}

void VersionHistoryOperations::resetWindowSize()
{
    m_session->maximized = false;
}

bool handleVersionHistoryAction(VersionHistoryOperations& operations, const QString& action,
                                const std::function<void()>& close)
{
    if (!action.startsWith(kHistoryPrefix))
        return false;
    const QString rest = action.sliced(kHistoryPrefix.size());
    // For "history:restore:rev:1" the rest is "restore:rev:1" and the colon is at 7, giving
    // "restore" and "rev:1". "history:restore:" gives an empty argument, "history:restore" none.
    const qsizetype colon = rest.indexOf(u':');
    const QString verb = colon < 0 ? rest : rest.first(colon);
    const std::optional<QString> argument =
        colon < 0 ? std::nullopt : std::optional(rest.sliced(colon + 1));
    if (verb == u"close") {
        if (close)
            close();
    } else if (verb == u"window") {
        operations.toggleWindowSize();
    } else if (verb == u"reload") {
        (void)operations.open();
    } else if (verb == u"restore") {
        if (argument)
            (void)operations.askRestore(*argument);
    } else if (verb == u"confirm") {
        (void)operations.confirmRestore();
    } else if (verb == u"cancel") {
        operations.cancelRestore();
    } else if (verb == u"dismiss") {
        operations.dismissOutcome();
    } else {
        return false;
    }
    return true;
}

} // namespace quorl
