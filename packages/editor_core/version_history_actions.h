#pragma once

// What the version history window does with the window's `VersionHistorySession`: load the
// linked project's cloud revisions and the synced one, ask for, confirm and cancel a restore,
// show and hide its outcome, and flip the window size; and the "history:" actions its markup
// screen sends. A restore that fails for any reason (a refusal of the platform, a file that could
// not be written, a blob whose content did not match) ends as failed: the session never stays in
// its restoring state.
//
// Engine thread only. The coroutines keep the session alive while they run.

#include "editor_core/version_history_session.h"

#include "async/task.h"
#include "base/result.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class PlatformVersionHistorySync;

// Where the revisions come from: the window's cloud sync, or a test's recording.
struct VersionHistorySource {
    std::function<Task<Result<std::vector<RevisionSummary>>>()> revisionHistory{};
    std::function<Task<std::optional<QString>>()> syncedRevisionId{};
    // True when the revision was written into the folder and recorded as the synced one.
    std::function<Task<Result<bool>>(QString revisionId, QString label)> checkoutRevision{};
    std::function<bool()> isLinked{};

    // Over the window's sync, which outlives every version history window.
    [[nodiscard]] static VersionHistorySource of(PlatformVersionHistorySync& sync);
};

class VersionHistoryOperations {
public:
    VersionHistoryOperations(std::shared_ptr<VersionHistorySession> session,
                             VersionHistorySource source);

    // Loading while it fetches the revisions (empty on a failure), then the synced id.
    Task<> open();
    // A listed revision other than the synced one waits for confirmation; false otherwise.
    bool askRestore(const QString& revisionId);
    // Restores the revision waiting for confirmation, unless a restore runs; reloads after a
    // success.
    Task<> confirmRestore();
    void cancelRestore();
    void dismissOutcome();
    void toggleWindowSize();
    // Every opening starts at the normal size; nobody is notified.
    void resetWindowSize();

    [[nodiscard]] VersionHistorySession& session() const { return *m_session; }

private:
    std::shared_ptr<VersionHistorySession> m_session;
    VersionHistorySource m_source;
};

// Carries out a "history:" action: true for a known verb (also when its argument is missing or
// names no listed revision), false for any other text. Loads and restores are started, not
// awaited. `close` closes the window.
bool handleVersionHistoryAction(VersionHistoryOperations& operations, const QString& action,
                                const std::function<void()>& close);

} // namespace quorl
