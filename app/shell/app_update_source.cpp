/*
 * Turns the store's state into the status that the update element shows. refresh() alone builds
 * it, from the store and the callbacks for the running revision and the last outcome; apply() runs
 * the given switch and then refreshes.
 */
#include "shell/app_update_source.h"

#include "shell/revision_store.h"

namespace quorl {

AppUpdateSource::AppUpdateSource(std::shared_ptr<RevisionStore> store,
                                 std::function<std::optional<QString>()> runningRevisionId,
                                 std::function<std::optional<UpdateOutcome>()> lastOutcome,
                                 std::function<Task<>()> applyPending)
    : m_store(std::move(store))
    , m_runningRevisionId(std::move(runningRevisionId))
    , m_lastOutcome(std::move(lastOutcome))
    , m_applyPending(std::move(applyPending))
{}

void AppUpdateSource::refresh()
{
    const RevisionStoreState state = m_store->load();
    // Starts empty each time, so a pending revision disappears once it is the one running.
    QuorlAppUpdateStatus status;
    if (state.current) {
        status.revision = state.current->revision;
        status.revisionId = state.current->revisionId;
        if (state.current->downloadedAt)
            status.installedAt = canonicalTime(*state.current->downloadedAt);
        const std::optional<QString> running = m_runningRevisionId();
        // With r1 running and r2 current, r2 is pending and canApply() is true. If no running
        // revision is known, none is pending.
        if (running && *running != state.current->revisionId) {
            status.pendingRevision = state.current->revision;
            status.pendingRevisionId = state.current->revisionId;
        }
    }
    if (const std::optional<UpdateOutcome> outcome = m_lastOutcome())
        status.state = outcomeName(*outcome);
    if (m_checkedAt)
        status.checkedAt = canonicalTime(*m_checkedAt);
    if (status == m_status)
        return;
    // Stored before the notice, so that a listener calling status() reads the new values.
    m_status = status;
    notifyListeners();
}

Task<> AppUpdateSource::apply()
{
    if (!canApply())
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    auto applying = m_applyPending();
    co_await std::move(applying);
    if (*alive)
        refresh();
}

Task<> AppUpdateSource::check()
{
    co_return;
}

} // namespace quorl
