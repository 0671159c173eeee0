#pragma once

// The state of the version history window of one editor window: the cloud revisions of the
// linked project, the revision it is synced to, a restore awaiting confirmation and the outcome of
// the last restore. The window's host changes it (loading, asking, restoring) and notifies; the
// window's data element reads it.
//
// Engine thread only.

#include "async/notifier.h"
#include "platform_client/platform_records.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace quorl {

enum class RestoreOutcome { restored, failed };

class VersionHistorySession : public ChangeNotifier {
public:
    std::vector<RevisionSummary> revisions;
    std::optional<QString> syncedRevisionId;
    bool loading = false;
    bool loadedOnce = false;
    bool restoring = false;
    bool maximized = false;
    // The id of the revision awaiting a restore confirmation.
    std::optional<QString> awaiting;
    std::optional<RestoreOutcome> outcome;
    std::optional<QString> outcomeLabel;
    // The project has an open cloud remote.
    bool linked = false;

    // The revision number as text, else the id.
    [[nodiscard]] static QString labelOf(const RevisionSummary& revision);
    [[nodiscard]] const RevisionSummary* revisionWithId(const QString& id) const;
};

} // namespace quorl
