/*
 * Publishes a version history session as a fixed set of named values. The builder made at the end
 * is a SessionDataBuilder shaped by the policy struct, which supplies the key list, the loading or
 * ready slot and the outputs. versionHistoryOutputs does the main work: it makes one row per
 * revision, then adds the session's flags, the restore awaiting an answer and the last outcome.
 * Nothing here changes the session; actions leave only as "history:" texts inside the values.
 */
#include "editor_builders/version_history_data.h"

#include "editor_builders/session_data_element.h"

#include "editor_core/version_history_session.h"

#include <QDateTime>

namespace quorl {

namespace {

struct VersionHistoryDataPolicy {
    using Service = VersionHistorySession;
    static constexpr char kViewName[] = "VersionHistoryDataView";
    static const QStringList& keys() { return versionHistoryDataKeys(); }
    static DataOutputs outputs(const VersionHistorySession& session)
    {
        return versionHistoryOutputs(session);
    }
    // A reload returns to the loading slot even when revisions from an earlier load are still
    // held. The linked flag plays no part here; historyListState reports that.
    static QuorlAsyncState slot(const VersionHistorySession& session)
    {
        return session.loading || !session.loadedOnce ? QuorlAsyncState::loading
                                                      : QuorlAsyncState::ready;
    }
    // The window's size or a restore's progress changes far more often than the revisions: rows
    // equal to the published ones stay quiet, so the list is not built again.
    static constexpr bool kKeepsEqualCollections = true;
};

QString historyListState(const VersionHistorySession& session)
{
    // The order decides which state wins: an unlinked project reports "notLinked" even if it has
    // never loaded, and a running load hides the revisions already held. "empty" therefore means
    // that a load has finished and found nothing.
    if (!session.linked)
        return u"notLinked"_qs;
    if (session.loading || !session.loadedOnce)
        return u"loading"_qs;
    return session.revisions.empty() ? u"empty"_qs : u"ready"_qs;
}

} // namespace

QString revisionDateText(const std::optional<QString>& committedAt)
{
    if (!committedAt)
        return {};
    // Text that does not parse gives an invalid moment and so an empty date. With an offset the
    // day itself can shift: "2026-03-05T23:30:00-02:00" is 01:30 UTC on the next day and reads
    // "6.3.2026".
    QDateTime moment = QDateTime::fromString(committedAt->trimmed(), Qt::ISODateWithMs);
    if (!moment.isValid())
        return {};
    // A zone designator or an offset is read in UTC; a time without one is taken as written.
    if (moment.timeSpec() != Qt::LocalTime)
        moment = moment.toUTC();
    const QDate date = moment.date();
    return u"%1.%2.%3"_qs.arg(date.day()).arg(date.month()).arg(date.year());
}

const QStringList& versionHistoryDataKeys()
{
    // Built once and then shared by reference. The names must match those versionHistoryOutputs
    // returns, in the same order, so change both together.
    static const QStringList keys = {u"window"_qs,      u"linked"_qs,     u"loading"_qs,
                                     u"restoring"_qs,   u"listState"_qs,  u"items"_qs,
                                     u"count"_qs,       u"pendingId"_qs,  u"pendingLabel"_qs,
                                     u"outcome"_qs,     u"outcomeLabel"_qs};
    return keys;
}

DataOutputs versionHistoryOutputs(const VersionHistorySession& session)
{
    std::vector<Value> rows;
    for (const RevisionSummary& revision : session.revisions) {
        // The current revision gets no restore action, and while a restore runs no row gets one,
        // which keeps a second restore from being started from the list.
        const bool current = session.syncedRevisionId == revision.revisionId;
        rows.push_back(editorRow(
            {{u"revisionId", Value(revision.revisionId)},
             {u"label", Value(VersionHistorySession::labelOf(revision))},
             {u"date", Value(revisionDateText(revision.committedAt))},
             {u"files",
              Value(revision.fileCount ? QString::number(*revision.fileCount) : QString())},
             {u"isCurrent", Value(current)},
             {u"restoreAction", Value(current || session.restoring
                                          ? QString()
                                          : u"history:restore:"_qs + revision.revisionId)}}));
    }
    // Counted before the rows are moved into "items" below; afterwards the vector's size could no
    // longer be relied on.
    const std::int64_t count = std::int64_t(rows.size());
    // The awaited id may belong to no listed revision. Then pendingId still carries the id while
    // pendingLabel is empty.
    const RevisionSummary* pending =
        session.awaiting ? session.revisionWithId(*session.awaiting) : nullptr;
    QString outcome;
    // Without an outcome both outcome texts are empty, even if the session still holds a label.
    if (session.outcome)
        outcome = *session.outcome == RestoreOutcome::restored ? u"restored"_qs : u"failed"_qs;
    return {
        {u"window"_qs, editorRow({{u"maximized", Value(session.maximized)},
                                {u"toggleAction", Value(u"history:window"_qs)},
                                {u"closeAction", Value(u"history:close"_qs)}})},
        {u"linked"_qs, Value(session.linked)},
        {u"loading"_qs, Value(session.loading)},
        {u"restoring"_qs, Value(session.restoring)},
        {u"listState"_qs, Value(historyListState(session))},
        {u"items"_qs, editorList(std::move(rows))},
        {u"count"_qs, Value(count)},
        {u"pendingId"_qs, textOrEmpty(session.awaiting)},
        {u"pendingLabel"_qs,
         Value(pending ? VersionHistorySession::labelOf(*pending) : QString())},
        {u"outcome"_qs, Value(outcome)},
        {u"outcomeLabel"_qs, Value(session.outcome ? session.outcomeLabel.value_or(QString())
                                                   : QString())},
    };
}

QuorlElementBuilderRef makeVersionHistoryDataBuilder(VersionHistorySessionGetter session)
{
    return std::make_shared<SessionDataBuilder<VersionHistoryDataPolicy>>(
        u"VersionHistoryData"_qs, std::move(session));
}

} // namespace quorl
