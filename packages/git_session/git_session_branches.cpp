// The branch side of the git session: the runner, the branch policy, feature branches and their
// integration onto the main branch.

#include "git_session/git_session.h"

#include "git_session/git_calls.h"

#include "common/app_logger.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorl {

namespace {

void logLine(const QString& line)
{
    LogFacade(QStringLiteral("GitSession")).debug(line);
}

// The three codes that a new token, key or address may cure. The runner answers them by opening
// the connect form again instead of leaving just an error text.
bool reopensConnect(GitErrorCode code)
{
    return code == GitErrorCode::authRequired || code == GitErrorCode::authFailed
           || code == GitErrorCode::hostKeyRejected;
}

} // namespace

// ---- The runner

Task<> GitSession::run(QString op, Body body)
{
    // Holding a shared pointer in the coroutine frame keeps the session alive across each
    // suspension below, so the bare `this` captured by the callers' bodies stays valid until the
    // run ends. The callers check idle() first; the runner itself doesn't.
    const std::shared_ptr<GitSession> self = shared_from_this();
    const GitSessionState before = m_state;
    // A non-empty m_busyOp is what makes idle() false, so it is set before the first suspension.
    // The outcome and error of the previous operation are dropped here, which lets a body set
    // m_outcome and have it survive to the end.
    m_busyOp = op;
    m_error.reset();
    m_errorDetail.reset();
    m_outcome.reset();
    if (m_root)
        m_state = GitSessionState::busy;
    notify();
    std::exception_ptr other;
    try {
        // Unsaved editor text is flushed before the body starts, because git reads the files on
        // disk. A flush that fails with a GitError ends the run without calling the body.
        const std::shared_ptr<WorktreeBuffers> buffers = m_c.buffers();
        auto flushing = buffers->flushAll();
        co_await std::move(flushing);
        auto running = body();
        co_await std::move(running);
        m_busyOp.clear();
        // Only a state that is still busy is replaced: a body that stopped on conflicts has set
        // its own state, and that one must stay. With a repository open the result is ready, even
        // if the body itself opened it; otherwise the state from before the run returns.
        if (m_state == GitSessionState::busy)
            m_state = m_repo ? GitSessionState::ready : before;
    } catch (const GitError& error) {
        m_busyOp.clear();
        fail(error);
        if (m_state == GitSessionState::busy)
            m_state = before;
        // The connect form isn't reopened for connect and attach, which are started with an
        // address and token of their own, nor when another view than the main one is showing.
        if (reopensConnect(error.code) && hasRemoteAddress() && m_view == u"main"
            && op != u"connect" && op != u"attach")
            openReconnect(error);
    } catch (...) {
        // A handler can't contain co_await, so the exception is kept here and thrown again at the
        // end, after the buffers and the status have been brought up to date.
        other = std::current_exception();
    }
    // Repeated for the path of a foreign exception, which reaches this point with the operation
    // name and the busy state still set.
    m_busyOp.clear();
    if (m_state == GitSessionState::busy)
        m_state = m_repo ? GitSessionState::ready : before;
    // Runs after failures too, since an operation that stopped halfway may already have changed
    // files under the open buffers.
    const std::shared_ptr<WorktreeBuffers> buffers = m_c.buffers();
    auto reconciling = buffers->reconcileAll();
    co_await std::move(reconciling);
    notify();
    auto refreshing = refreshNow();
    co_await std::move(refreshing);
    if (other)
        std::rethrow_exception(other);
}

// ---- Policy and branch order

GitPolicy GitSession::policy() const
{
    return m_projectGit ? m_projectGit->policy : GitPolicy();
}

QString GitSession::mainBranch() const
{
    return m_projectGit ? m_projectGit->defaultBranch : QStringLiteral("main");
}

// Empty when the status names no branch, as with a detached HEAD. Callers treat the empty name as
// "not on a branch".
QString GitSession::currentBranch() const
{
    return m_status.branch.value_or(QString());
}

// Any named branch other than the main one counts as a feature; the configured prefix plays no
// part in the test.
bool GitSession::isFeature() const
{
    const QString current = currentBranch();
    return !current.isEmpty() && current != mainBranch();
}

// Sorts a copy: the checked-out branch, then the main branch, then the others from newest to
// oldest, with undated ones last and names settling ties. With HEAD on x, and a at time 100, b at
// 200 and c undated, the order is x, main, b, a, c.
std::vector<GitBranch> GitSession::branches() const
{
    const QString main = mainBranch();
    const auto rank = [&](const GitBranch& branch) {
        return branch.isHead ? 0 : branch.name == main ? 1 : 2;
    };
    std::vector<GitBranch> ordered = m_localBranches;
    std::stable_sort(ordered.begin(), ordered.end(), [&](const GitBranch& a, const GitBranch& b) {
        if (rank(a) != rank(b))
            return rank(a) < rank(b);
        // Branches with and without a time are separated before times are compared, so the
        // dereferences below are reached only when both have one, and the ordering stays
        // consistent for the sort.
        if (a.time.has_value() != b.time.has_value())
            return a.time.has_value();
        if (!a.time || *a.time == *b.time)
            return a.name < b.name;
        return *a.time > *b.time;
    });
    return ordered;
}

// Without a manifest this returns quietly and changes nothing. A failed save is turned into a
// GitError so that callers handle one error type.
Task<> GitSession::saveGitSection(ProjectGit section)
{
    const std::shared_ptr<GitSession> self = shared_from_this();
    const std::optional<ProjectManifest> manifest = m_c.project->manifest();
    if (!manifest)
        co_return;
    auto saving = m_c.project->saveManifest(manifest->withGit(section));
    const Result<void> saved = co_await std::move(saving);
    if (!saved)
        throw GitError(GitErrorCode::io, u"project.json could not be saved: " + saved.error().message,
                       Value::map());
    // Updated only after the save succeeded, so the policy in memory doesn't run ahead of
    // project.json.
    m_projectGit = section;
}

// Changes one policy key given as text. An unknown key returns without saving, an unknown
// integration value means rebase, and a switch is on only for exactly "true". It doesn't go
// through the runner, so it reports a failed save itself.
Task<> GitSession::setPolicy(QString key, QString value)
{
    const std::shared_ptr<GitSession> self = shared_from_this();
    GitPolicy::Changes changes;
    if (key == u"integration")
        changes.integration = value == u"merge"    ? GitIntegration::merge
                              : value == u"squash" ? GitIntegration::squash
                                                   : GitIntegration::rebase;
    else if (key == u"protectMain")
        changes.protectMain = value == u"true";
    else if (key == u"deleteBranchOnFinish")
        changes.deleteBranchOnFinish = value == u"true";
    else if (key == u"pushOnCommit")
        changes.pushOnCommit = value == u"true";
    else if (key == u"requireUpToDateBeforePush")
        changes.requireUpToDateBeforePush = value == u"true";
    else if (key == u"autoCommitOnCloudPublish")
        changes.autoCommitOnCloudPublish = value == u"true";
    else if (key == u"featurePrefix")
        changes.featurePrefix = value;
    else
        co_return;
    const GitPolicy next = policy().copyWith(changes);
    const std::optional<ProjectManifest> manifest = m_c.project->manifest();
    if (!manifest)
        co_return;
    // Starts from the section in the manifest and replaces just its policy, so the other git
    // settings in project.json are kept. A project without a section gets one with the current
    // main branch name.
    ProjectGit section = manifest->git.value_or(ProjectGit{std::nullopt, mainBranch(), GitPolicy()});
    section = section.copyWith({.policy = next});
    try {
        auto saving = saveGitSection(section);
        co_await std::move(saving);
    } catch (const GitError& error) {
        fail(error);
    }
    notify();
}

// ---- Feature branches

Task<> GitSession::createFeature(QString name)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Turns a typed title into a branch name: with the prefix "feature/", "  login  page " becomes
    // "feature/login-page". A name that already starts with the prefix doesn't get it twice, and a
    // blank one stays empty and is refused below.
    QString normalised = name.trimmed();
    normalised.replace(blanks, QStringLiteral("-"));
    const QString prefix = policy().featurePrefix;
    if (!normalised.isEmpty() && !normalised.startsWith(prefix))
        normalised = prefix + normalised;
    if (!m_repo || normalised.isEmpty() || !idle())
        co_return;
    auto running = run(QStringLiteral("checkout"),
                       [this, normalised] { return createFeatureBody(normalised); });
    co_await std::move(running);
}

Task<> GitSession::createFeatureBody(QString name)
{
    const SidecarGitRepo repo = *m_repo;
    if (hasRemoteAddress()) {
        const std::optional<GitAuth> auth = authFor(m_remote.url);
        try {
            auto fetching =
                engineCall<GitFetchResult>([repo, auth](GitOpDone<GitFetchResult> done) {
                    repo.fetch(auth, done);
                });
            co_await std::move(fetching);
        } catch (const GitError& error) {
            // Being offline doesn't prevent a local branch, so a network failure is passed over.
            // Other failures, such as a refused login, end the operation before the branch is
            // made.
            if (error.code != GitErrorCode::network)
                throw;
        }
    }
    const QString main = mainBranch();
    const bool hasMain = std::any_of(m_localBranches.begin(), m_localBranches.end(),
                                     [&](const GitBranch& branch) { return branch.name == main; });
    // The feature starts from the local main branch whatever is checked out. HEAD is used when no
    // local branch has that name.
    const QString target = hasMain ? main : QStringLiteral("HEAD");
    auto creating = engineCall<GitCheckoutResult>([repo, name, target](GitOpDone<GitCheckoutResult> done) {
        repo.createBranch(name, target, done);
    });
    co_await std::move(creating);
    m_outcome = GitOutcome::switched;
    m_outcomeLabel = name;
}

Task<> GitSession::switchBranch(QString name)
{
    if (!m_repo || name.isEmpty() || name == currentBranch() || !idle())
        co_return;
    auto running = run(QStringLiteral("checkout"), [this, name] { return switchBranchBody(name); });
    co_await std::move(running);
}

Task<> GitSession::switchBranchBody(QString name)
{
    const SidecarGitRepo repo = *m_repo;
    try {
        auto switching = engineCall<GitCheckoutResult>(
            [repo, name](GitOpDone<GitCheckoutResult> done) { repo.checkout(name, done); });
        co_await std::move(switching);
        m_outcome = GitOutcome::switched;
        m_outcomeLabel = name;
    } catch (const GitError& error) {
        // Local changes in the way become a question instead of an error. Nothing is thrown, so
        // the runner ends normally and the question stays for confirmPending.
        if (error.code != GitErrorCode::dirtyWorktree)
            throw;
        // The label is the number of files in the way: a list of three paths gives "3". If the
        // error carries no such list, all known changes are counted.
        const Value paths = error.detail.toMap()->value(u"paths"_qs);
        const qsizetype blocking =
            paths.isList() ? qsizetype(paths.toList()->size()) : qsizetype(m_changes.size());
        m_pending = GitPending{GitPendingKind::switchDirty, name, QString::number(blocking), {}};
    }
}

// Only puts the question; the deletion starts from confirmPending. The checked-out branch and the
// main branch are refused, and a question already waiting is replaced.
void GitSession::askDeleteBranch(const QString& name)
{
    if (name.isEmpty() || name == currentBranch() || name == mainBranch())
        return;
    m_pending = GitPending{GitPendingKind::deleteBranch, name, name, {}};
    notify();
}

Task<> GitSession::deleteBranchNow(QString name)
{
    if (!m_repo || !idle())
        co_return;
    auto running = run(QStringLiteral("checkout"), [this, name] { return deleteBranchBody(name); });
    co_await std::move(running);
}

Task<> GitSession::deleteBranchBody(QString name)
{
    const SidecarGitRepo repo = *m_repo;
    auto deleting = engineCall<GitNothing>(
        [repo, name](GitOpDone<GitNothing> done) { repo.deleteBranch(name, done); });
    co_await std::move(deleting);
}

// ---- Finishing a feature

void GitSession::askFinish()
{
    if (!isFeature() || !idle())
        return;
    const QString current = currentBranch();
    const GitPolicy rules = policy();
    // The note tells the question's reader what happens to the branch: "keep" when the policy
    // keeps it, "alsoRemote" when its copy on the server may go too, and empty when only the local
    // one is deleted.
    QString note;
    if (!rules.deleteBranchOnFinish) {
        note = QStringLiteral("keep");
    } else if (hasRemoteAddress()) {
        const auto found =
            std::find_if(m_localBranches.begin(), m_localBranches.end(),
                         [&](const GitBranch& branch) { return branch.name == current; });
        if (found != m_localBranches.end() && found->upstream)
            note = QStringLiteral("alsoRemote");
    }
    m_pending = GitPending{GitPendingKind::finish, current, gitIntegrationName(rules.integration),
                           note};
    notify();
}

Task<> GitSession::finishNow()
{
    if (!m_repo || !isFeature() || !idle())
        co_return;
    // Remembered in a member because landing checks out other branches and may stop on conflicts;
    // a later continue needs the name to resume.
    m_finishingBranch = currentBranch();
    auto running = run(QStringLiteral("finish"), [this] {
        return land(*m_repo, m_finishingBranch, QStringLiteral("pullMain"));
    });
    co_await std::move(running);
}

// Runs the landing from the given stage to the end: "pullMain", then either "rebase" and
// "afterRebase" or "merge", then the clean-up. Each block falls through to the next by changing
// `stage`, and "done" matches none of them, so it goes straight to the clean-up.
Task<> GitSession::land(SidecarGitRepo repo, QString branch, QString stage)
{
    const QString main = mainBranch();
    const GitPolicy rules = policy();
    const bool remote = hasRemoteAddress();
    const std::optional<GitAuth> auth = remote ? authFor(m_remote.url) : std::nullopt;
    const auto checkout = [repo](QString name) {
        return engineCall<GitCheckoutResult>(
            [repo, name](GitOpDone<GitCheckoutResult> done) { repo.checkout(name, done); });
    };
    // Records where to resume. The conflicts state survives the runner, which replaces only busy,
    // and the source "finish" makes continueBody come back to the landing.
    const auto stop = [this](QString at) {
        m_finishStage = at;
        m_conflictSource = QStringLiteral("finish");
        m_state = GitSessionState::conflicts;
    };

    if (stage == u"pullMain") {
        m_remoteBranchToDelete.clear();
        if (remote && rules.deleteBranchOnFinish) {
            auto listing =
                engineCall<GitBranches>([repo](GitOpDone<GitBranches> done) { repo.branches(done); });
            const GitBranches listed = co_await std::move(listing);
            for (const GitBranch& local : listed.local)
                if (local.name == branch && local.upstream && local.behind == 0)
                    m_remoteBranchToDelete = branch;
        }
        auto toMain = checkout(main);
        co_await std::move(toMain);
        if (remote) {
            // The status is read after the checkout because it describes the current branch;
            // whether main has an upstream isn't known from the feature's status.
            auto reading =
                engineCall<GitStatus>([repo](GitOpDone<GitStatus> done) { repo.status(done); });
            const GitStatus status = co_await std::move(reading);
            if (status.hasUpstream()) {
                auto pulling = engineCall<GitMergeOutcome>([repo, auth](GitOpDone<GitMergeOutcome> done) {
                    repo.pull(auth, PullStrategy::ffOnly, done);
                });
                const GitMergeOutcome pulled = co_await std::move(pulling);
                if (pulled.isConflict()) {
                    stop(QStringLiteral("pullMain"));
                    co_return;
                }
            }
        }
        stage = rules.integration == GitIntegration::rebase ? QStringLiteral("rebase")
                                                            : QStringLiteral("merge");
    }
    if (stage == u"rebase") {
        auto toFeature = checkout(branch);
        co_await std::move(toFeature);
        auto rebasing = engineCall<GitMergeOutcome>(
            [repo, main](GitOpDone<GitMergeOutcome> done) { repo.rebase(main, done); });
        const GitMergeOutcome rebased = co_await std::move(rebasing);
        if (rebased.isConflict()) {
            stop(QStringLiteral("rebase"));
            co_return;
        }
        stage = QStringLiteral("afterRebase");
    }
    if (stage == u"afterRebase") {
        auto toMain = checkout(main);
        co_await std::move(toMain);
        // After the rebase main is an ancestor of the feature, so main can simply move forward,
        // without a merge commit.
        auto merging = engineCall<GitMergeOutcome>([repo, branch](GitOpDone<GitMergeOutcome> done) {
            repo.merge(branch, PullStrategy::ffOnly, done);
        });
        const GitMergeOutcome merged = co_await std::move(merging);
        if (merged.isConflict()) {
            stop(QStringLiteral("afterRebase"));
            co_return;
        }
        stage = QStringLiteral("done");
    }
    if (stage == u"merge") {
        // No checkout is needed here: the "pullMain" stage has left main checked out, also when
        // the landing resumes after a stop in that stage.
        auto merging = engineCall<GitMergeOutcome>([repo, branch](GitOpDone<GitMergeOutcome> done) {
            repo.merge(branch, PullStrategy::merge, done);
        });
        const GitMergeOutcome merged = co_await std::move(merging);
        if (merged.isConflict()) {
            stop(QStringLiteral("merge"));
            co_return;
        }
    }
    // Main is checked out by now on each path, which matters because git doesn't delete the branch
    // that is checked out.
    if (rules.deleteBranchOnFinish) {
        auto deleting = engineCall<GitNothing>(
            [repo, branch](GitOpDone<GitNothing> done) { repo.deleteBranch(branch, done); });
        co_await std::move(deleting);
    }
    if (m_remoteBranchToDelete == branch) {
        try {
            auto removing = engineCall<GitPushResult>([repo, auth, branch](GitOpDone<GitPushResult> done) {
                repo.push(auth, branch, true, done);
            });
            co_await std::move(removing);
        } catch (const GitError& error) {
            // The feature has already landed, so a server that refuses the deletion is only logged
            // and the finish still counts as done.
            logLine(u"[git] the finished branch stays on the server: "
                    + gitErrorCodeName(error.code));
        }
        m_remoteBranchToDelete.clear();
    }
    // `branch` is this coroutine's own copy, so clearing the member doesn't empty the label set
    // below.
    m_finishingBranch.clear();
    m_finishStage.clear();
    m_outcome = GitOutcome::finished;
    m_outcomeLabel = branch;
}

// The engine has just completed the step that stopped, so the landing goes on with the one after
// it: "rebase" leads to "afterRebase", while a stop in "merge" or "afterRebase" leaves only the
// clean-up.
Task<> GitSession::finishResume(SidecarGitRepo repo)
{
    QString next = QStringLiteral("done");
    if (m_finishStage == u"pullMain")
        next = policy().integration == GitIntegration::rebase ? QStringLiteral("rebase")
                                                              : QStringLiteral("merge");
    else if (m_finishStage == u"rebase")
        next = QStringLiteral("afterRebase");
    // An empty name would equal the cleared m_remoteBranchToDelete in the landing and lead to a
    // push without a branch name.
    if (m_finishingBranch.isEmpty())
        co_return;
    auto landing = land(repo, m_finishingBranch, next);
    co_await std::move(landing);
}

// ---- Stopped integrations

void GitSession::askAbort()
{
    if (m_state != GitSessionState::conflicts)
        return;
    m_pending = GitPending{GitPendingKind::abort, m_conflictSource, m_conflictSource, {}};
    notify();
}

Task<> GitSession::abortIntegration()
{
    if (!m_repo || !idle())
        co_return;
    auto running = run(QStringLiteral("abort"), [this] { return abortBody(); });
    co_await std::move(running);
}

Task<> GitSession::abortBody()
{
    const SidecarGitRepo repo = *m_repo;
    auto aborting =
        engineCall<GitMergeOutcome>([repo](GitOpDone<GitMergeOutcome> done) { repo.abortOperation(done); });
    co_await std::move(aborting);
    // Cleared only after the engine has aborted: if that throws, the source and stage remain, so
    // continuing or aborting can be tried again.
    m_conflictSource.clear();
    m_finishingBranch.clear();
    m_finishStage.clear();
    m_remoteBranchToDelete.clear();
    m_conflicts.clear();
    m_state = GitSessionState::ready;
}

Task<> GitSession::continueIntegration()
{
    if (!m_repo || !conflictsResolved() || !idle())
        co_return;
    auto running = run(QStringLiteral("continue"), [this] { return continueBody(); });
    co_await std::move(running);
}

Task<> GitSession::continueBody()
{
    const SidecarGitRepo repo = *m_repo;
    auto continuing = engineCall<GitMergeOutcome>(
        [repo](GitOpDone<GitMergeOutcome> done) { repo.continueOperation(done); });
    const GitMergeOutcome outcome = co_await std::move(continuing);
    // A rebase replays commits one by one, so the next one may conflict as well. The source and
    // finish stage are kept for the following continue; only the settled files are dropped.
    if (outcome.isConflict()) {
        m_conflicts.clear();
        m_state = GitSessionState::conflicts;
        co_return;
    }
    // Taken out before resuming, because the landing may stop again and set the source anew;
    // clearing it afterwards would lose that.
    const QString source = std::exchange(m_conflictSource, QString());
    m_conflicts.clear();
    if (source == u"finish") {
        auto resuming = finishResume(repo);
        co_await std::move(resuming);
    } else {
        m_outcome = GitOutcome::pulled;
        m_outcomeLabel = QString::number(outcome.changedPaths.size());
    }
}

// ---- Questions

void GitSession::cancelPending()
{
    if (!m_pending)
        return;
    m_pending.reset();
    notify();
}

Task<> GitSession::confirmPending()
{
    const std::shared_ptr<GitSession> self = shared_from_this();
    if (!m_pending)
        co_return;
    const GitPending question = *m_pending;
    // The answer to a blocked switch only changes what is shown, so it is accepted even while an
    // operation is going.
    const bool startsRun = question.kind != GitPendingKind::switchDirty;
    // A run is going: the question stays until it can be answered.
    if (startsRun && !idle())
        co_return;
    // Reset before anything is awaited, so a second confirmation finds no question and can't start
    // the action twice.
    m_pending.reset();
    notify();
    switch (question.kind) {
    case GitPendingKind::switchDirty:
        // Confirming doesn't repeat the switch. It leads to the list of local changes that blocked
        // it, dropping a selected commit.
        m_selected = QStringLiteral("changes");
        m_selectedCommit.reset();
        m_selectedFiles.clear();
        m_view = QStringLiteral("main");
        notify();
        break;
    case GitPendingKind::deleteBranch: {
        auto deleting = deleteBranchNow(question.arg);
        co_await std::move(deleting);
        break;
    }
    case GitPendingKind::abort: {
        auto aborting = abortIntegration();
        co_await std::move(aborting);
        break;
    }
    case GitPendingKind::disconnect: {
        auto disconnecting = disconnectNow();
        co_await std::move(disconnecting);
        break;
    }
    case GitPendingKind::finish: {
        auto finishing = finishNow();
        co_await std::move(finishing);
        break;
    }
    case GitPendingKind::discard: {
        auto discarding = discardNow(question.arg);
        co_await std::move(discarding);
        break;
    }
    }
}

// Pulls when the current branch has an upstream and otherwise falls back to the debounced refresh.
// The status is asked for afresh, outside the runner, which is why errors are reported here.
Task<> GitSession::syncBranch()
{
    const std::shared_ptr<GitSession> self = shared_from_this();
    if (m_repo && idle() && hasRemoteAddress()) {
        const SidecarGitRepo repo = *m_repo;
        try {
            auto reading =
                engineCall<GitStatus>([repo](GitOpDone<GitStatus> done) { repo.status(done); });
            const GitStatus status = co_await std::move(reading);
            if (status.hasUpstream()) {
                auto pulling = pull();
                co_await std::move(pulling);
                co_return;
            }
        } catch (const GitError& error) {
            fail(error);
            notify();
            co_return;
        }
    }
    refresh();
}

} // namespace quorl
