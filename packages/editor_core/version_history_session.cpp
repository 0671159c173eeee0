/*
 * Gives a revision its display text and finds one by id.
 */
#include "editor_core/version_history_session.h"

namespace quorl {

QString VersionHistorySession::labelOf(const RevisionSummary& revision)
{
    return revision.revision ? QString::number(*revision.revision) : revision.revisionId;
}

// The pointer leads into `revisions` and is valid only until that vector changes.
const RevisionSummary* VersionHistorySession::revisionWithId(const QString& id) const
{
    for (const RevisionSummary& revision : revisions)
        if (revision.revisionId == id)
            return &revision;
    return nullptr;
}

} // namespace quorl
