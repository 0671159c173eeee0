/*
 * Holds the git state of one open project: repository status, history graph, changed files, and
 * the text and picture diffs of the selected entry. Setting a project root resets that state,
 * opens the repository and ends in a refresh, which replaces status, graph and change rows and
 * then starts the slower loads of facts and file views. These loads are coroutines, so after a
 * suspension they compare a generation counter, the root or the selected id and drop results that
 * a newer request has overtaken. Listeners learn of changes through notify(), which falls silent
 * once the session is disposed.
 */
#include "git_session/git_session.h"

#include "git_session/git_calls.h"

#include "base/value_map.h"
#include "fs/files.h"
#include "fs/path_guard.h"

#include <QFileInfo>

#include <algorithm>
#include <filesystem>

namespace quorl {

namespace {

// The diff view of one file reads at most this much of either side.
constexpr qint64 kSideMaxBytes = qint64(8) << 20;

// Reduces each commit to the id and parent list that layoutGitGraph takes, keeping the order of
// the log.
std::vector<GitGraphCommit> graphCommits(const std::vector<GitCommit>& commits)
{
    std::vector<GitGraphCommit> out;
    out.reserve(commits.size());
    for (const GitCommit& commit : commits)
        out.push_back({commit.oid, commit.parents});
    return out;
}

} // namespace

// With no default case, a compiler that warns about unhandled enumerators can point here when one
// is added. A value that matches no case yields a null string; the two name functions below work
// the same way.
QString gitSessionStateName(GitSessionState state)
{
    switch (state) {
    case GitSessionState::noRepo: return QStringLiteral("noRepo");
    case GitSessionState::needsConnect: return QStringLiteral("needsConnect");
    case GitSessionState::ready: return QStringLiteral("ready");
    case GitSessionState::busy: return QStringLiteral("busy");
    case GitSessionState::error: return QStringLiteral("error");
    case GitSessionState::conflicts: return QStringLiteral("conflicts");
    }
    return {};
}

QString gitOutcomeName(GitOutcome outcome)
{
    switch (outcome) {
    case GitOutcome::committed: return QStringLiteral("committed");
    case GitOutcome::committedAndPushed: return QStringLiteral("committedAndPushed");
    case GitOutcome::connected: return QStringLiteral("connected");
    case GitOutcome::disconnected: return QStringLiteral("disconnected");
    case GitOutcome::fetched: return QStringLiteral("fetched");
    case GitOutcome::finished: return QStringLiteral("finished");
    case GitOutcome::pulled: return QStringLiteral("pulled");
    case GitOutcome::pushed: return QStringLiteral("pushed");
    case GitOutcome::switched: return QStringLiteral("switched");
    }
    return {};
}

QString gitPendingKindName(GitPendingKind kind)
{
    switch (kind) {
    case GitPendingKind::discard: return QStringLiteral("discard");
    case GitPendingKind::switchDirty: return QStringLiteral("switchDirty");
    case GitPendingKind::deleteBranch: return QStringLiteral("deleteBranch");
    case GitPendingKind::abort: return QStringLiteral("abort");
    case GitPendingKind::disconnect: return QStringLiteral("disconnect");
    case GitPendingKind::finish: return QStringLiteral("finish");
    }
    return {};
}

// The object has to be owned by a shared_ptr from the start, because its coroutines call
// shared_from_this(), which throws std::bad_weak_ptr on an object without such an owner.
std::shared_ptr<GitSession> GitSession::create(Collaborators collaborators, Options options)
{
    return std::shared_ptr<GitSession>(new GitSession(std::move(collaborators), options));
}

GitSession::GitSession(Collaborators collaborators, Options options)
    : m_c(std::move(collaborators))
    , m_options(options)
{}

GitSession::~GitSession() = default;

// The draft is pumped while the session still counts as live. Setting the flag afterwards silences
// notify(), turns refresh() and refreshNow() into no-ops, and makes loads that check it stop when
// they resume.
void GitSession::dispose()
{
    m_refreshTimer.cancel();
    pumpDraft();
    m_disposed = true;
}

void GitSession::notify()
{
    if (!m_disposed)
        notifyListeners();
}

// The tests run from specific to general and the first match wins, so the data/ subfolders must
// stay above the plain data/ test. For example, "data\strings\de.json" becomes
// "data/strings/de.json" and gives "translations", while "data/notes.md" gives "data" because that
// test comes before the one for ".md". Matching is case-sensitive, and project.json and
// brandkit.json count only at the top of the project.
QString GitSession::categoryOfPath(const QString& given)
{
    QString path = given;
    path.replace(u'\\', u'/');
    if (path == u"project.json")
        return QStringLiteral("project");
    if (path == u"brandkit.json")
        return QStringLiteral("brandkit");
    if (path.startsWith(u"quorl/") && path.endsWith(u".quorl"))
        return QStringLiteral("screens");
    if (path.startsWith(u"data/strings/"))
        return QStringLiteral("translations");
    if (path.startsWith(u"data/theme/"))
        return QStringLiteral("theme");
    if (path.startsWith(u"data/images/") || path.startsWith(u"data/icons/"))
        return QStringLiteral("assets");
    if (path.startsWith(u"data/"))
        return QStringLiteral("data");
    if (path.endsWith(u".md"))
        return QStringLiteral("docs");
    return QStringLiteral("other");
}

// ---- Following the project

Task<> GitSession::onProjectRoot(std::optional<QString> root)
{
    // Holds a reference for the whole coroutine, so the session cannot be destroyed while an
    // engine call is pending.
    const std::shared_ptr<GitSession> self = shared_from_this();
    m_refreshTimer.cancel();
    // A draft still waiting is written into the project it belongs to.
    pumpDraft();
    m_message.clear();
    ++m_messageRevision;
    // With no last branch known, the first refresh of the new project cannot mistake its branch
    // for a switch, so it leaves the draft loaded just before it in place.
    m_lastBranch.reset();
    m_root = std::move(root);
    m_repo.reset();
    m_status = GitStatus();
    m_commits.clear();
    m_graph.clear();
    m_changes.clear();
    m_selected = QStringLiteral("changes");
    m_selectedCommit.reset();
    m_selectedFiles.clear();
    m_pending.reset();
    m_outcome.reset();
    m_error.reset();
    m_errorDetail.reset();
    m_busyOp.clear();
    m_view = QStringLiteral("main");
    m_connectDraft = GitConnectDraft();
    m_remote = GitRemoteInfo();
    m_author = GitAuthor();
    m_conflicts.clear();
    ++m_conflictsGeneration;
    // A newer root makes every load of the old one stale.
    ++m_refreshGeneration;
    forgetFiles();
    // Read before the root is tested, because the notARepo branch below needs the project's own
    // git settings to tell a project with a known remote from one without.
    const std::optional<ProjectManifest> manifest = m_c.project->manifest();
    m_projectGit = manifest ? manifest->git : std::nullopt;

    if (!m_root) {
        m_state = GitSessionState::noRepo;
        notify();
        co_return;
    }
    // This copy identifies the load. After each co_await it is compared with m_root, and a
    // mismatch means another project was set meanwhile, so the rest of the old load must not write
    // into the new state.
    const QString folder = *m_root;
    try {
        const std::shared_ptr<SidecarGitEngine> engine = m_c.engine();
        auto opening = engineCall<SidecarGitRepo>(
            [engine, folder](GitOpDone<SidecarGitRepo> done) { engine->open(folder, done); });
        SidecarGitRepo repo = co_await std::move(opening);
        if (m_root != folder)
            co_return;
        m_repo = repo;
        m_available = true;
        // The ready state is announced before author, remote, draft and history are loaded, so
        // listeners may see a ready session whose lists are still empty.
        m_state = GitSessionState::ready;
        m_connectReason.clear();
        notify();
        auto completing = ensureGitignore();
        co_await std::move(completing);
        if (m_root != folder)
            co_return;
        auto authorLoad = loadAuthor();
        co_await std::move(authorLoad);
        if (m_root != folder)
            co_return;
        auto remoteLoad = loadRemote();
        co_await std::move(remoteLoad);
        if (m_root != folder)
            co_return;
        auto draftLoad = loadDraft();
        co_await std::move(draftLoad);
        if (m_root != folder)
            co_return;
        // The refresh comes last, so its status is taken after ensureGitignore() has finished and
        // its branch check runs with the draft already loaded. It notifies by itself, which is why
        // this path returns without reaching the notify() at the end.
        auto refreshing = refreshNow();
        co_await std::move(refreshing);
        co_return;
    } catch (const GitError& error) {
        // An error from a project that has since been replaced is dropped, just like a late
        // result.
        if (m_root != folder)
            co_return;
        if (error.code == GitErrorCode::engineMissing) {
            m_available = false;
            m_state = GitSessionState::noRepo;
        } else if (error.code == GitErrorCode::notARepo) {
            // This answer came from a working engine, so the engine counts as available even
            // though the folder holds no repository. The state becomes needsConnect only if the
            // manifest names a remote; otherwise it stays noRepo.
            m_available = true;
            m_connectReason.clear();
            m_state = GitSessionState::noRepo;
            if (m_projectGit && m_projectGit->hasRemote()) {
                m_state = GitSessionState::needsConnect;
                m_connectReason = QStringLiteral("downloaded");
                seedConnect();
            }
        } else {
            // Covers the remaining error codes, including errors thrown by the steps after the
            // open. By then m_repo is set, so fail() moves the session to the error state; if the
            // open itself failed, the state stays as it was and only the error text is recorded.
            fail(error);
        }
    }
    notify();
}

// ---- Refresh

void GitSession::refresh()
{
    if (!m_repo || m_disposed)
        return;
    // The timer callback holds only a weak pointer, so a waiting refresh does not keep the session
    // alive and does nothing if the session is gone when it fires.
    std::weak_ptr<GitSession> weak = weak_from_this();
    m_refreshTimer = Timer::singleShot(m_options.refreshDelay, [weak] {
        if (const std::shared_ptr<GitSession> self = weak.lock())
            (void)self->refreshNow();
    });
}

// Fetches status, full log, HEAD log and branches one after the other into locals, and touches the
// shown state only once all four are in. A failure halfway therefore leaves the previous lists
// whole, and listeners do not see a new status beside an old graph.
Task<> GitSession::refreshNow()
{
    const std::shared_ptr<GitSession> self = shared_from_this();
    if (!m_repo || m_disposed)
        co_return;
    // The handle is copied because onProjectRoot() can reset m_repo while a call is pending.
    const SidecarGitRepo repo = *m_repo;
    // Taking a new number overtakes any refresh still running: the older one finds a different
    // value after its last call and returns without storing anything.
    const int generation = ++m_refreshGeneration;
    try {
        ++m_statusRequests;
        auto statusCall = engineCall<GitStatus>([repo](GitOpDone<GitStatus> done) { repo.status(done); });
        GitStatus status = co_await std::move(statusCall);
        auto allCall = engineCall<GitLog>([repo](GitOpDone<GitLog> done) {
            repo.log(kGitHistoryLimit, {QStringLiteral("--all")}, done);
        });
        GitLog all = co_await std::move(allCall);
        auto headCall = engineCall<GitLog>([repo](GitOpDone<GitLog> done) {
            repo.log(kGitHistoryLimit, {QStringLiteral("HEAD")}, done);
        });
        // Stays empty when HEAD has no commit yet, which is a normal state of a new repository and
        // must not fail the refresh. Other errors are rethrown to the outer handler.
        GitLog head;
        try {
            head = co_await std::move(headCall);
        } catch (const GitError& error) {
            // An unborn HEAD has no history yet.
            if (error.code != GitErrorCode::unborn && error.code != GitErrorCode::refMissing)
                throw;
        }
        auto branchesCall =
            engineCall<GitBranches>([repo](GitOpDone<GitBranches> done) { repo.branches(done); });
        GitBranches branches = co_await std::move(branchesCall);
        if (generation != m_refreshGeneration || m_disposed)
            co_return;

        // Collects the ids reachable from HEAD within the history limit, whereas m_commits holds
        // commits from all refs.
        m_branchCommits.clear();
        for (const GitCommit& commit : head.commits)
            m_branchCommits.insert(commit.oid);
        m_status = std::move(status);
        // A status without a branch is compared as the empty name, so moving between a named
        // branch and no branch also counts as a change and clears the draft.
        const QString branchName = m_status.branch.value_or(QString());
        // Another branch's draft does not belong here.
        if (m_lastBranch && *m_lastBranch != branchName)
            clearDraft();
        m_lastBranch = branchName;
        m_localBranches = std::move(branches.local);
        m_remoteBranches = std::move(branches.remote);

        if (m_status.hasConflicts())
            startConflictLoad();
        else if (m_state != GitSessionState::conflicts)
            m_conflicts.clear();

        m_commits = std::move(all.commits);
        // Without a local branch named like the main branch there is no tip, and mainChain() then
        // returns an empty set.
        const std::optional<QString> tip = mainTip(m_localBranches);
        m_graph = layoutGitGraph(graphCommits(m_commits), mainChain(m_commits, tip), tip);

        // Facts are carried over by path, so a file that is still changed keeps its earlier facts
        // until loadFacts() delivers new ones. A path that was not listed before starts without
        // facts.
        QHash<QString, std::optional<ChangeFacts>> oldFacts;
        for (const GitChangeRow& row : m_changes)
            oldFacts.insert(row.path, row.facts);
        std::vector<GitChangeRow> rows;
        for (const GitStatusEntry& entry : m_status.changes())
            rows.push_back({entry.path, entry.kind(), categoryOfPath(entry.path), entry.origPath,
                            oldFacts.value(entry.path)});
        // Must be assigned before loadFacts() and showFiles() are called, since both copy their
        // rows from the member.
        m_changes = std::move(rows);

        (void)loadFacts(repo, generation);
        if (m_selected == u"changes")
            (void)showFiles();

        // Only these three states follow from the status. Others, such as busy or needsConnect,
        // belong to something else in progress and survive the refresh. Conflicts or a repository
        // state other than "clean" outrank an error, and an error that has not been dismissed
        // outranks ready.
        if (m_state == GitSessionState::error || m_state == GitSessionState::ready
            || m_state == GitSessionState::conflicts) {
            if (m_status.hasConflicts())
                m_state = GitSessionState::conflicts;
            else if (m_status.state == u"clean")
                m_state = m_error ? GitSessionState::error : GitSessionState::ready;
            else
                m_state = GitSessionState::conflicts;
        }
        // A selected commit can drop out of the loaded history, for instance when its branch is
        // gone or newer commits push it past the limit. The selection then falls back to the
        // working changes.
        if (m_selected != u"changes") {
            const bool shown = std::any_of(m_graph.begin(), m_graph.end(), [&](const auto& row) {
                return row.commit.oid == m_selected;
            });
            if (!shown) {
                m_selected = QStringLiteral("changes");
                m_selectedCommit.reset();
                m_selectedFiles.clear();
            }
        }
        notify();
    } catch (const GitError& error) {
        if (generation != m_refreshGeneration || m_disposed)
            co_return;
        fail(error);
        notify();
    }
}

std::optional<QString> GitSession::mainTip(const std::vector<GitBranch>& branches) const
{
    const QString main = mainBranch();
    for (const GitBranch& branch : branches)
        if (branch.name == main)
            return branch.oid;
    return std::nullopt;
}

// Walks first parents from the tip, which leaves out commits that came in through the second
// parent of a merge. Say C has parents B and X, B has parent A, and A is not in the list: the walk
// adds C, B and A, then stops because A has no entry to follow. The contains() test ends the loop
// should an id repeat.
QSet<QString> GitSession::mainChain(const std::vector<GitCommit>& commits,
                                    const std::optional<QString>& tip)
{
    QHash<QString, const GitCommit*> byId;
    for (const GitCommit& commit : commits)
        byId.insert(commit.oid, &commit);
    QSet<QString> chain;
    std::optional<QString> id = tip;
    while (id && !chain.contains(*id)) {
        chain.insert(*id);
        const GitCommit* commit = byId.value(*id);
        if (!commit || commit->parents.isEmpty())
            break;
        id = commit->parents.first();
    }
    return chain;
}

// Prefers the "reason" string from the error's detail and falls back to the error's name when that
// is absent or empty. A missing engine gives noRepo even if a repository was open. Does not
// notify, so callers do that themselves once their own changes are done.
void GitSession::fail(const GitError& error)
{
    const Value reason = error.detail.isMap() ? error.detail.toMap()->value(u"reason"_qs) : Value();
    m_error = reason.isString() && !reason.toString().isEmpty() ? reason.toString()
                                                                : gitErrorName(error);
    m_errorDetail = error.message;
    if (error.code == GitErrorCode::engineMissing) {
        m_available = false;
        m_state = GitSessionState::noRepo;
    } else if (m_repo) {
        m_state = GitSessionState::error;
    }
}

// ---- Change facts

Task<std::optional<QString>> GitSession::blobText(SidecarGitRepo repo, QString rev, QString path)
{
    auto showing = engineCall<GitBlob>(
        [repo, rev, path](GitOpDone<GitBlob> done) { repo.showBlob(rev, path, done); });
    GitBlob blob = co_await std::move(showing);
    if (blob.binary || !blob.content)
        co_return std::nullopt;
    co_return std::move(blob.content);
}

// Returns the text of a file on disk, or nullopt if no root is set, the path does not resolve
// inside the root, or the file cannot be read within the size limit.
std::optional<QString> GitSession::worktreeText(const QString& path) const
{
    if (!m_root)
        return std::nullopt;
    const QString absolute = *m_root + u'/' + path;
    std::error_code failure;
    const std::filesystem::path native(absolute.toStdString());
    // Git stores a symbolic link as a blob holding the target path, so the link's target string is
    // the text to compare, not the content of the file it points to. symlink_status() is used
    // because it does not follow the link.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(native, failure))) {
        const std::filesystem::path target = std::filesystem::read_symlink(native, failure);
        if (failure)
            return std::nullopt;
        return QString::fromStdString(target.string());
    }
    const Result<QString> inside = resolveInside(*m_root, path);
    if (!inside)
        return std::nullopt;
    const Result<QString> text = readTextFile(*inside, kSideMaxBytes);
    if (!text)
        return std::nullopt;
    return *text;
}

// Describes changed files in the background, up to kGitFactsRows of them. Results are gathered in
// a local table and applied together, so listeners are notified once and not per file.
Task<> GitSession::loadFacts(SidecarGitRepo repo, int generation)
{
    const std::shared_ptr<GitSession> self = shared_from_this();
    // Two counters guard this load: its own, raised by each new call, and that of the refresh
    // which started it. If either moves on, the results belong to an outdated list.
    const int factsGeneration = ++m_factsGeneration;
    // Works on a copy, because m_changes can be replaced while a blob is being fetched.
    std::vector<GitChangeRow> rows(m_changes.begin(),
                                   m_changes.begin()
                                       + std::min<std::size_t>(m_changes.size(), kGitFactsRows));
    QHash<QString, ChangeFacts> facts;
    for (const GitChangeRow& row : rows) {
        if (row.category == u"assets")
            continue;
        std::optional<QString> oldText;
        std::optional<QString> newText;
        bool skip = false;
        try {
            if (row.kind != u"added") {
                // A renamed file exists in HEAD only under its old path.
                const QString at = row.origPath.value_or(row.path);
                auto showing = engineCall<GitBlob>([repo, at](GitOpDone<GitBlob> done) {
                    repo.showBlob(QStringLiteral("HEAD"), at, done);
                });
                GitBlob blob = co_await std::move(showing);
                if (blob.binary || blob.size > kGitFactsMaxText || !blob.content)
                    skip = true;
                else
                    oldText = std::move(blob.content);
            }
            if (!skip && row.kind != u"deleted") {
                newText = worktreeText(row.path);
                // The limit is checked here in UTF-16 units, the measure of QString::size(), after
                // the file has been read.
                if (!newText || newText->size() > kGitFactsMaxText)
                    skip = true;
            }
        } catch (...) {
            // A failure costs only this row its new facts; the loop goes on with the next file.
            skip = true;
        }
        if (factsGeneration != m_factsGeneration || generation != m_refreshGeneration
            || m_disposed)
            co_return;
        if (skip)
            continue;
        facts.insert(row.path,
                     describeChange(row.kind, newText, oldText, row.origPath, row.path));
    }
    if (factsGeneration != m_factsGeneration || generation != m_refreshGeneration)
        co_return;
    // Matches by path, not by position. Rows that were skipped or lie beyond the cap keep whatever
    // facts they already carry.
    for (GitChangeRow& row : m_changes) {
        const auto found = facts.constFind(row.path);
        if (found != facts.cend())
            row.facts = *found;
    }
    notify();
}

// ---- Selection

QString GitSession::kindOfStatus(const QString& letter)
{
    if (letter == u"A")
        return QStringLiteral("added");
    if (letter == u"D")
        return QStringLiteral("deleted");
    if (letter == u"R" || letter == u"C")
        return QStringLiteral("renamed");
    if (letter == u"U")
        return QStringLiteral("conflicted");
    return QStringLiteral("modified");
}

// Clears the old entry's files and notifies before loading, so listeners never see the new
// selection beside the previous file list. Selecting the current entry again does nothing.
Task<> GitSession::select(QString id)
{
    const std::shared_ptr<GitSession> self = shared_from_this();
    if (id == m_selected)
        co_return;
    m_selected = id;
    m_selectedCommit.reset();
    m_selectedFiles.clear();
    forgetFiles();
    notify();
    if (id == u"changes") {
        auto showing = showFiles();
        co_await std::move(showing);
        co_return;
    }
    const auto found = std::find_if(m_commits.begin(), m_commits.end(),
                                    [&](const GitCommit& commit) { return commit.oid == id; });
    if (found == m_commits.end() || !m_repo)
        co_return;
    // The commit is copied and its parent id taken before the co_await, because a refresh may
    // replace m_commits meanwhile and leave the iterator dangling.
    m_selectedCommit = *found;
    const SidecarGitRepo repo = *m_repo;
    // A root commit has no parent, so it is compared with git's empty tree, which lists its files
    // as added.
    const QString from =
        found->parents.isEmpty() ? QString::fromUtf16(kGitEmptyTree) : found->parents.first();
    try {
        auto listing = engineCall<std::vector<GitNameStatus>>(
            [repo, from, id](GitOpDone<std::vector<GitNameStatus>> done) {
                repo.diffNameStatus(from, id, done);
            });
        std::vector<GitNameStatus> entries = co_await std::move(listing);
        // Another entry may have been selected during the listing, and these files must not land
        // under it.
        if (m_selected != id)
            co_return;
        m_selectedFiles.clear();
        for (const GitNameStatus& entry : entries)
            m_selectedFiles.push_back({entry.path, kindOfStatus(entry.status),
                                       categoryOfPath(entry.path), entry.origPath, std::nullopt});
        (void)showFiles();
    } catch (const GitError& error) {
        fail(error);
    }
    notify();
}

// ---- The per-file view

const std::vector<GitChangeRow>& GitSession::shownRows() const
{
    return m_selected == u"changes" ? m_changes : m_selectedFiles;
}

std::optional<GitChangeRow> GitSession::rowOfSelection(const QString& path) const
{
    for (const GitChangeRow& row : shownRows())
        if (row.path == path)
            return row;
    return std::nullopt;
}

// Raising the generation stops file loads in progress, and clearing the key makes the next
// showFiles() treat its list as new and decide the folding afresh.
void GitSession::forgetFiles()
{
    ++m_filesGeneration;
    m_fileListKey.clear();
    m_lines.clear();
    m_lineStates.clear();
    m_pictureStates.clear();
    m_pictures.clear();
    m_folded.clear();
    m_linesExpanded.clear();
}

// Loads the views of the current rows, first all text diffs and then the pictures, so slow
// rendering does not hold back the text of later files. Each call overtakes the previous one
// through the generation counter.
Task<> GitSession::showFiles()
{
    const std::shared_ptr<GitSession> self = shared_from_this();
    const int generation = ++m_filesGeneration;
    const std::vector<GitChangeRow> rows = shownRows();
    QStringList paths;
    for (const GitChangeRow& row : rows)
        paths.append(row.path);
    // The null character cannot occur in a path, so different lists cannot join to the same key.
    // An unchanged list keeps the user's folds and expanded files across refreshes; a changed one
    // resets them and starts fully folded when it is longer than kGitFoldAbove.
    const QString key = paths.join(QChar(0));
    if (key != m_fileListKey) {
        m_folded.clear();
        m_linesExpanded.clear();
        if (rows.size() > std::size_t(kGitFoldAbove))
            for (const QString& path : paths)
                m_folded.insert(path);
        m_fileListKey = key;
    }
    const QSet<QString> shown(paths.begin(), paths.end());
    for (QHash<QString, QString>* states : {&m_lineStates, &m_pictureStates})
        states->removeIf([&](const auto& entry) { return !shown.contains(entry.key()); });
    m_lines.removeIf([&](const auto& entry) { return !shown.contains(entry.key()); });
    m_pictures.removeIf([&](const auto& entry) { return !shown.contains(entry.key()); });
    // Files that already have a state keep it, so a refresh shows their old lines until the new
    // ones arrive and does not drop back to "reading".
    for (const QString& path : paths)
        if (!m_folded.contains(path) && !m_lineStates.contains(path))
            m_lineStates.insert(path, QStringLiteral("reading"));
    notify();
    for (const GitChangeRow& row : rows) {
        if (generation != m_filesGeneration || m_disposed)
            co_return;
        // Tested at each turn, since the user can fold or unfold files while the loop is
        // suspended. Folded files are left to toggleFold().
        if (m_folded.contains(row.path))
            continue;
        auto reading = readLines(row, generation);
        co_await std::move(reading);
    }
    for (const GitChangeRow& row : rows) {
        if (generation != m_filesGeneration || m_disposed)
            co_return;
        if (m_folded.contains(row.path))
            continue;
        auto drawing = drawPicture(row, generation);
        co_await std::move(drawing);
    }
}

// Fetches old and new text of one file: HEAD against disk for the working changes, first parent
// against the commit otherwise. An added file has an empty old side and a deleted one an empty new
// side. Any failure ends as nullopt, which callers show as "unavailable".
Task<std::optional<GitSession::Sides>> GitSession::sidesOf(GitChangeRow row)
{
    const std::shared_ptr<GitSession> self = shared_from_this();
    if (!m_repo)
        co_return std::nullopt;
    const SidecarGitRepo repo = *m_repo;
    const QString at = row.origPath.value_or(row.path);
    try {
        Sides sides;
        if (m_selected == u"changes") {
            const std::shared_ptr<WorktreeBuffers> buffers = m_c.buffers();
            // Buffers are flushed and awaited before the file is read, since worktreeText() sees
            // only what is on disk.
            auto flushing = buffers->flushAll();
            co_await std::move(flushing);
            if (row.kind != u"added") {
                auto reading = blobText(repo, QStringLiteral("HEAD"), at);
                // A committed side without text, such as a binary blob, is taken as empty, whereas
                // an unreadable working file below gives up on the whole pair.
                sides.oldText = (co_await std::move(reading)).value_or(QString());
            }
            if (row.kind != u"deleted") {
                const std::optional<QString> text = worktreeText(row.path);
                if (!text)
                    co_return std::nullopt;
                sides.newText = *text;
            }
        } else {
            if (!m_selectedCommit)
                co_return std::nullopt;
            // Both ids are copied before the first co_await, so a selection change in between
            // cannot mix sides from two commits.
            const QString id = m_selectedCommit->oid;
            const QString parent = m_selectedCommit->parents.isEmpty()
                                       ? id + u'^'
                                       : m_selectedCommit->parents.first();
            if (row.kind != u"added") {
                auto reading = blobText(repo, parent, at);
                sides.oldText = (co_await std::move(reading)).value_or(QString());
            }
            if (row.kind != u"deleted") {
                auto reading = blobText(repo, id, row.path);
                sides.newText = (co_await std::move(reading)).value_or(QString());
            }
        }
        co_return sides;
    } catch (...) {
        co_return std::nullopt;
    }
}

Task<> GitSession::readLines(GitChangeRow row, int generation)
{
    const std::shared_ptr<GitSession> self = shared_from_this();
    auto reading = sidesOf(row);
    const std::optional<Sides> sides = co_await std::move(reading);
    if (generation != m_filesGeneration || m_disposed)
        co_return;
    if (sides && !(row.facts && row.facts->binary)) {
        std::vector<DiffRow> rows = unifiedDiffRows(sides->oldText, sides->newText);
        // A diff without rows is reported as "unavailable", so "ready" means there is at least one
        // line to show.
        m_lineStates.insert(row.path, rows.empty() ? QStringLiteral("unavailable")
                                                   : QStringLiteral("ready"));
        m_lines.insert(row.path, std::move(rows));
    } else {
        m_lineStates.insert(row.path, QStringLiteral("unavailable"));
    }
    notify();
}

// Renders before and after pictures of a screen file. An empty picture state means that none
// applies, as for other categories, deleted files and app shell sources; "unavailable" means that
// one was wanted but could not be made.
Task<> GitSession::drawPicture(GitChangeRow row, int generation)
{
    const std::shared_ptr<GitSession> self = shared_from_this();
    if (!m_repo || generation != m_filesGeneration)
        co_return;
    if (row.category != u"screens" || row.kind == u"deleted") {
        // The empty string is stored deliberately: toggleFold() tests whether the path has an
        // entry, so this marks the question as settled.
        m_pictureStates.insert(row.path, QString());
        notify();
        co_return;
    }
    m_pictureStates.insert(row.path, QStringLiteral("rendering"));
    notify();
    auto reading = sidesOf(row);
    const std::optional<Sides> sides = co_await std::move(reading);
    if (generation != m_filesGeneration)
        co_return;
    const std::shared_ptr<OffscreenScreenSnapshots> snapshots = m_c.snapshots;
    if (!sides || !snapshots || !m_root) {
        m_pictureStates.insert(row.path, QStringLiteral("unavailable"));
        notify();
        co_return;
    }
    if (OffscreenScreenSnapshots::isAppShellSource(sides->oldText) ||
        OffscreenScreenSnapshots::isAppShellSource(sides->newText)) {
        m_pictureStates.insert(row.path, QString());
        notify();
        co_return;
    }
    // The working tree's files are read from disk; a commit's from its tree.
    const bool forChanges = m_selected == u"changes";
    // Both revisions are fixed here, before the tree listings suspend, so they describe the same
    // selection.
    const QString newRevision = forChanges ? QString() : m_selectedCommit.value_or(GitCommit{}).oid;
    QString oldRevision = QStringLiteral("HEAD");
    if (!forChanges && m_selectedCommit)
        oldRevision = m_selectedCommit->parents.isEmpty() ? m_selectedCommit->oid + u'^'
                                                          : m_selectedCommit->parents.first();
    SnapshotFiles oldFiles;
    if (row.kind != u"added") {
        auto listing = filesAt(oldRevision);
        oldFiles = co_await std::move(listing);
    }
    SnapshotFiles newFiles;
    if (!forChanges) {
        auto listing = filesAt(newRevision);
        newFiles = co_await std::move(listing);
    }
    if (generation != m_filesGeneration)
        co_return;
    // An added file has nothing to compare with, so compare() receives no before side at all, not
    // an empty one.
    std::optional<SnapshotSide> before;
    if (row.kind != u"added")
        before = SnapshotSide{sides->oldText, std::move(oldFiles)};
    SnapshotSide after{sides->newText, std::move(newFiles)};
    auto comparing = snapshots->compare(std::move(after), std::move(before), *m_root + u'/' + row.path);
    const std::optional<SnapshotDiffResult> result = co_await std::move(comparing);
    if (generation != m_filesGeneration)
        co_return;
    if (result) {
        m_pictures.insert(row.path, *result);
        m_pictureStates.insert(row.path, QStringLiteral("ready"));
    } else {
        m_pictureStates.insert(row.path, QStringLiteral("unavailable"));
    }
    notify();
}

Task<SnapshotFiles> GitSession::filesAt(QString revision)
{
    const std::shared_ptr<GitSession> self = shared_from_this();
    if (!m_repo)
        co_return SnapshotFiles{};
    for (const auto& [held, files] : m_treeCache)
        if (held == revision)
            co_return SnapshotFiles(files);
    const SidecarGitRepo repo = *m_repo;
    SnapshotFiles files;
    try {
        auto reading = engineCall<std::vector<std::pair<QString, QString>>>(
            [repo, revision](GitOpDone<std::vector<std::pair<QString, QString>>> done) {
                repo.readTree(revision, done);
            });
        files = co_await std::move(reading);
    } catch (...) {
        // A failed listing yields an empty set and is not cached, so a later call asks the engine
        // again.
        co_return SnapshotFiles{};
    }
    if (m_treeCache.size() > 8)
        m_treeCache.erase(m_treeCache.begin());
    m_treeCache.emplace_back(revision, files);
    co_return SnapshotFiles(files);
}

// Cuts the list to kGitShownDiffRows unless the file is expanded; hiddenLinesOf() gives the
// remainder. If the cap were 100, a diff of 130 rows would show 100 and report 30 hidden.
std::vector<DiffRow> GitSession::linesOf(const QString& path) const
{
    const std::vector<DiffRow> rows = m_lines.value(path);
    if (m_linesExpanded.contains(path) || rows.size() <= std::size_t(kGitShownDiffRows))
        return rows;
    return {rows.begin(), rows.begin() + kGitShownDiffRows};
}

int GitSession::hiddenLinesOf(const QString& path) const
{
    if (m_linesExpanded.contains(path))
        return 0;
    return std::max(0, int(m_lines.value(path).size()) - kGitShownDiffRows);
}

// A folded file reports an empty state, but its stored state stays in the table and reappears on
// unfolding.
QString GitSession::lineStateOf(const QString& path) const
{
    return m_folded.contains(path) ? QString() : m_lineStates.value(path);
}

QString GitSession::pictureStateOf(const QString& path) const
{
    return m_folded.contains(path) ? QString() : m_pictureStates.value(path);
}

std::optional<SnapshotDiffResult> GitSession::pictureOf(const QString& path) const
{
    const auto found = m_pictures.constFind(path);
    if (m_folded.contains(path) || found == m_pictures.constEnd())
        return std::nullopt;
    return *found;
}

// Folding only hides, so loaded lines and pictures are kept. Unfolding reuses lines that are
// "ready" and reads them again in any other state, while a picture is drawn only if none has been
// tried. Paths outside the current selection are ignored.
Task<> GitSession::toggleFold(QString path)
{
    const std::shared_ptr<GitSession> self = shared_from_this();
    const std::optional<GitChangeRow> row = rowOfSelection(path);
    if (!row)
        co_return;
    if (!m_folded.contains(path)) {
        m_folded.insert(path);
        notify();
        co_return;
    }
    m_folded.remove(path);
    // The current generation is used without raising it, so opening one file does not stop a
    // showFiles() run that is loading the others.
    const int generation = m_filesGeneration;
    if (m_lineStates.value(path) == u"ready") {
        notify();
    } else {
        m_lineStates.insert(path, QStringLiteral("reading"));
        notify();
        auto reading = readLines(*row, generation);
        co_await std::move(reading);
    }
    if (generation == m_filesGeneration && !m_pictureStates.contains(path)) {
        auto drawing = drawPicture(*row, generation);
        co_await std::move(drawing);
    }
}

void GitSession::toggleLines(const QString& path)
{
    // QSet::remove() returns false when the path was not in the set, so one call both tests and
    // clears the mark.
    if (!m_linesExpanded.remove(path))
        m_linesExpanded.insert(path);
    notify();
}

void GitSession::toggleWindowSize()
{
    m_maximized = !m_maximized;
    notify();
}

void GitSession::dismissOutcome()
{
    if (!m_outcome)
        return;
    m_outcome.reset();
    m_outcomeLabel.clear();
    notify();
}

// Clearing m_error is what lets the session leave the error state, because refreshNow() returns to
// it for as long as an error is set. The state that follows is derived from the last known status,
// without asking the engine, and states other than error stay untouched.
void GitSession::dismissError()
{
    if (!m_error)
        return;
    m_error.reset();
    m_errorDetail.reset();
    if (m_state == GitSessionState::error)
        m_state = m_status.hasConflicts() || m_status.state != u"clean"
                      ? GitSessionState::conflicts
                      : GitSessionState::ready;
    notify();
}

} // namespace quorl
