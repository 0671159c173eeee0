// The conflict side of the git session: the rows of the files a pull or a finish left in
// conflict, with their regions and key-level proposals, and their resolution with the user's
// side, the other side or the proposal. During a rebase the engine's "ours" is the branch being
// rebased onto, so the sides are exchanged to keep "mine" the user's own work.

#include "git_session/git_session.h"

#include "git_session/git_calls.h"

#include <QSet>

namespace quorl {

namespace {

// Reads one side of a conflict. A side without an id, a failed read and a blob without text
// content all give no value, so one unreadable side does not prevent the row from being built.
Task<std::optional<QString>> blobById(SidecarGitRepo repo, std::optional<QString> id, QString path)
{
    if (!id)
        co_return std::nullopt;
    try {
        const QString rev = *id;
        auto showing = engineCall<GitBlob>(
            [repo, rev, path](GitOpDone<GitBlob> done) { repo.showBlob(rev, path, done); });
        GitBlob blob = co_await std::move(showing);
        co_return std::move(blob.content);
    } catch (const GitError&) {
        co_return std::nullopt;
    }
}

// Exchanges the two deletion kinds for a rebase; any other kind, such as "both", reads the same
// from either side.
QString swappedKind(const QString& kind)
{
    if (kind == u"deletedByUs")
        return QStringLiteral("deletedByThem");
    if (kind == u"deletedByThem")
        return QStringLiteral("deletedByUs");
    return kind;
}

} // namespace

bool GitSession::conflictsResolved() const
{
    // The emptiness test is needed because all_of is true for an empty list, which would report a
    // session without conflicts as resolved.
    return !m_conflicts.empty()
           && std::all_of(m_conflicts.begin(), m_conflicts.end(),
                          [](const GitConflictRow& row) { return row.resolved; });
}

void GitSession::startConflictLoad()
{
    QSet<QString> listed;
    for (const GitConflictRow& row : m_conflicts)
        listed.insert(row.path);
    // Loads only when the status names a path that has no row yet. With a and b in the status and
    // a row for a, a load starts and builds only b.
    const bool missing = std::any_of(
        m_status.conflicts.begin(), m_status.conflicts.end(),
        [&](const GitConflictEntry& entry) { return !listed.contains(entry.path); });
    if (missing && m_repo)
        (void)loadConflicts(*m_repo, m_status.conflicts);
}

Task<> GitSession::loadConflicts(SidecarGitRepo repo, std::vector<GitConflictEntry> entries)
{
    const std::shared_ptr<GitSession> self = shared_from_this();
    // Each load takes a new number. An older load that wakes up finds a different one and ends
    // without replacing the newer rows.
    const int generation = ++m_conflictsGeneration;
    QHash<QString, GitConflictRow> current;
    for (const GitConflictRow& row : m_conflicts)
        current.insert(row.path, row);
    std::vector<GitConflictRow> rows;
    QSet<QString> paths;
    for (const GitConflictEntry& entry : entries) {
        paths.insert(entry.path);
        const auto found = current.constFind(entry.path);
        // A row already built is reused, which keeps its resolved flag and spares the engine
        // calls.
        if (found != current.cend()) {
            rows.push_back(*found);
            continue;
        }
        auto building = conflictRow(repo, entry);
        GitConflictRow row = co_await std::move(building);
        if (generation != m_conflictsGeneration || m_disposed)
            co_return;
        rows.push_back(std::move(row));
    }
    // A row resolved while this load waited keeps its resolution.
    QHash<QString, bool> resolvedNow;
    for (const GitConflictRow& row : m_conflicts)
        resolvedNow.insert(row.path, row.resolved);
    // value() gives false for an unknown path, so the flag can only be raised here, never taken
    // back.
    for (GitConflictRow& row : rows)
        row.resolved = row.resolved || resolvedNow.value(row.path);
    // Resolved files missing from the given entries keep their rows at the end of the list, so
    // conflictsResolved can still count them. Unresolved rows missing from the entries are
    // dropped.
    for (const GitConflictRow& row : m_conflicts)
        if (row.resolved && !paths.contains(row.path))
            rows.push_back(row);
    m_conflicts = std::move(rows);
    notify();
}

Task<GitConflictRow> GitSession::conflictRow(SidecarGitRepo repo, GitConflictEntry entry)
{
    const std::shared_ptr<GitSession> self = shared_from_this();
    const bool swapped = sidesSwapped();
    // During a rebase the user's text is under the engine's "theirs", so both reads exchange the
    // ids.
    auto readingMine = blobById(repo, swapped ? entry.theirs : entry.ours, entry.path);
    const std::optional<QString> mine = co_await std::move(readingMine);
    auto readingOther = blobById(repo, swapped ? entry.ours : entry.theirs, entry.path);
    const std::optional<QString> other = co_await std::move(readingOther);

    GitConflictRow row;
    row.path = entry.path;
    row.category = categoryOfPath(entry.path);
    // Stays in the engine's terms for the test below; only the kind stored in the row is
    // exchanged.
    const QString kind = entry.kind();
    row.kind = swapped ? swappedKind(kind) : kind;
    if (kind == u"both") {
        try {
            auto merging = engineCall<GitMergedFile>([repo, entry](GitOpDone<GitMergedFile> done) {
                repo.mergeFile(entry, MergeFavor::normal, done);
            });
            const GitMergedFile merged = co_await std::move(merging);
            // The merge result holds conflict markers, from which the regions are read. Those
            // beyond kGitConflictRegions are cut off, which limits only what the row shows:
            // resolveBody merges again from the entry.
            std::vector<ConflictRegion> regions =
                parseConflictMarkers(merged.content.value_or(QString()));
            if (regions.size() > std::size_t(kGitConflictRegions))
                regions.resize(kGitConflictRegions);
            for (ConflictRegion& region : regions)
                if (swapped)
                    std::swap(region.ours, region.theirs);
            row.regions = std::move(regions);
        } catch (const GitError&) {
            // A failed merge leaves a row without regions, and the file can still be listed and
            // resolved.
            row.regions.clear();
        }
        // A proposal needs the text of both sides. The common ancestor may be missing and is then
        // passed on as no value.
        if (mine && other && isKeyMergeable(entry.path)) {
            auto readingBase = blobById(repo, entry.ancestor, entry.path);
            const std::optional<QString> base = co_await std::move(readingBase);
            row.proposal = proposeMerge(base, *mine, entry.path, *other);
        }
    } else {
        // When one side is missing there is nothing to merge, so a single region shows the whole
        // file, with the absent side as empty text.
        row.regions.push_back({mine.value_or(QString()), other.value_or(QString()), std::nullopt});
    }
    co_return row;
}

Task<> GitSession::resolveMine(QString path)
{
    return resolve(std::move(path), true);
}

Task<> GitSession::resolveTheirs(QString path)
{
    return resolve(std::move(path), false);
}

Task<> GitSession::resolve(QString path, bool mine)
{
    // Searches the status entries, not the rows, because the entry carries the blob ids
    // resolveBody needs.
    const auto found =
        std::find_if(m_status.conflicts.begin(), m_status.conflicts.end(),
                     [&](const GitConflictEntry& entry) { return entry.path == path; });
    if (!m_repo || found == m_status.conflicts.end() || !idle())
        co_return;
    // During a rebase the user's side is the engine's "theirs".
    const bool favourOurs = mine != sidesSwapped();
    // Copied because the iterator points into m_status, which may be replaced while the operation
    // runs.
    const GitConflictEntry entry = *found;
    auto running = run(QStringLiteral("resolve"),
                       [this, entry, favourOurs] { return resolveBody(entry, favourOurs); });
    co_await std::move(running);
}

Task<> GitSession::resolveBody(GitConflictEntry entry, bool favourOurs)
{
    const SidecarGitRepo repo = *m_repo;
    const QString path = entry.path;
    std::optional<QString> content;
    bool remove = false;
    if (entry.kind() == u"both") {
        // Both sides exist, so the merge is run again with a preferred side; that side's blob is
        // not simply taken whole.
        const MergeFavor favour = favourOurs ? MergeFavor::ours : MergeFavor::theirs;
        auto merging = engineCall<GitMergedFile>([repo, entry, favour](GitOpDone<GitMergedFile> done) {
            repo.mergeFile(entry, favour, done);
        });
        const GitMergedFile merged = co_await std::move(merging);
        content = merged.content.value_or(QString());
    } else {
        const std::optional<QString> id = favourOurs ? entry.ours : entry.theirs;
        if (!id) {
            // That side deleted the file: the deletion is the resolution.
            remove = true;
        } else {
            const QString rev = *id;
            auto showing = engineCall<GitBlob>(
                [repo, rev, path](GitOpDone<GitBlob> done) { repo.showBlob(rev, path, done); });
            const GitBlob blob = co_await std::move(showing);
            content = blob.content.value_or(QString());
        }
    }
    // For a deletion, content has no value and remove is true; otherwise content holds the text
    // for the file.
    auto marking = engineCall<std::int64_t>([repo, path, content, remove](GitOpDone<std::int64_t> done) {
        repo.markResolved(path, content, remove, done);
    });
    co_await std::move(marking);
    // The row is marked only after the engine accepted the resolution; an error thrown before
    // leaves it open.
    markResolved(path);
}

Task<> GitSession::applyProposal(QString path)
{
    const auto found = std::find_if(m_conflicts.begin(), m_conflicts.end(),
                                    [&](const GitConflictRow& row) { return row.path == path; });
    // An incomplete proposal still has undecided parts, so it can be shown but not applied.
    if (!m_repo || found == m_conflicts.end() || !found->proposal
        || !found->proposal->isComplete() || !idle())
        co_return;
    // Copied before the operation starts, since the rows may be rebuilt and the iterator become
    // invalid.
    const QString text = found->proposal->text;
    auto running = run(QStringLiteral("resolve"),
                       [this, path, text] { return applyProposalBody(path, text); });
    co_await std::move(running);
}

Task<> GitSession::applyProposalBody(QString path, QString text)
{
    const SidecarGitRepo repo = *m_repo;
    auto marking = engineCall<std::int64_t>([repo, path, text](GitOpDone<std::int64_t> done) {
        repo.markResolved(path, text, false, done);
    });
    co_await std::move(marking);
    markResolved(path);
}

void GitSession::markResolved(const QString& path)
{
    // The row is flagged, not removed, so the list still shows the file and loadConflicts can
    // carry the flag over.
    for (GitConflictRow& row : m_conflicts)
        if (row.path == path)
            row.resolved = true;
    // Holds even after the last row is resolved; conflictsResolved is what tells that the
    // operation can be finished.
    m_state = GitSessionState::conflicts;
}

} // namespace quorl
