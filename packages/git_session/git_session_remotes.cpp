// The remote side of the git session: the "origin" remote and project.json kept in step with it,
// the connect form, connecting and attaching, disconnecting, and fetch, pull and push.

#include "git_session/git_session.h"

#include "git_session/git_calls.h"

#include "base/value_map.h"

#include <QHash>

#include <algorithm>

namespace quorl {

namespace {

// These are the codes that another key or token may cure. prepareAccess answers them by moving the
// form to its key or token step, and rethrows the others.
bool refusesAccess(GitErrorCode code)
{
    return code == GitErrorCode::authRequired || code == GitErrorCode::authFailed
           || code == GitErrorCode::hostKeyRejected;
}

GitError invalidRequest(const QString& message)
{
    return GitError(GitErrorCode::invalidRequest, message, Value::map());
}

// The branch of a remote-tracking name: "origin/release/2" gives "release/2".
QString branchOfRemoteHead(const QString& remoteHead)
{
    // Cutting at the first slash keeps the slashes inside the branch's own name. A name without a
    // slash gives an empty string, which callers treat as no known branch.
    const qsizetype slash = remoteHead.indexOf(u'/');
    return slash < 0 ? QString() : remoteHead.mid(slash + 1);
}

} // namespace

// ---- Credentials and addresses

void GitSession::checkRemoteAddress(const QString& url)
{
    // Both refusals are thrown as invalidRequest, which nameForConnect turns into the form's
    // "badUrl".
    if (url.isEmpty())
        throw invalidRequest(QStringLiteral("no url"));
    if (const std::optional<QString> reason = unsafeRemoteReason(url))
        throw invalidRequest(*reason);
}

void GitSession::checkToken(const QString& url, const QString& token)
{
    // The trimmed token is checked because that is the form that is sent and stored. A blank one
    // passes, since it means that no token was given; a line break at either end is trimmed away,
    // while one in the middle is refused below.
    const QString trimmed = token.trimmed();
    if (trimmed.isEmpty())
        return;
    if (trimmed.size() > kGitMaxTokenLength)
        throw invalidRequest(QStringLiteral("the token is too long"));
    if (trimmed.contains(u'\n') || trimmed.contains(u'\r'))
        throw invalidRequest(QStringLiteral("a token is one line"));
    if (GitHost::fromUrl(url) && !tokenMayTravelTo(url))
        throw invalidRequest(QStringLiteral("a token is sent only over https"));
}

// Builds credentials from the stored token. The result is empty when the address yields no host,
// when a token may not travel to it, or when no token is stored; the engine call then runs without
// credentials.
std::optional<GitAuth> GitSession::authFor(const QString& url) const
{
    const std::optional<GitHost> host = GitHost::fromUrl(url);
    if (!host || !tokenMayTravelTo(url))
        return std::nullopt;
    const std::optional<QString> token = m_c.credentials->read(*host);
    if (!token || token->isEmpty())
        return std::nullopt;
    return GitAuth{host->username, *token};
}

// Uses just the token passed in and does not look in the store; prepareAccess falls back to
// authFor for that. Throws when checkToken refuses the token.
std::optional<GitAuth> GitSession::authFrom(const QString& url, const QString& token) const
{
    checkToken(url, token);
    const QString trimmed = token.trimmed();
    const std::optional<GitHost> host = GitHost::fromUrl(url);
    if (trimmed.isEmpty() || !host)
        return std::nullopt;
    return GitAuth{host->username, trimmed};
}

QString GitSession::nameForConnect(const GitError& error)
{
    return error.code == GitErrorCode::invalidRequest ? QStringLiteral("badUrl")
                                                      : gitErrorName(error);
}

// ---- The remote and project.json

Task<> GitSession::loadRemote()
{
    // Holds the session alive while the coroutine is suspended; without it, the code after an
    // await could run on a destroyed object.
    const std::shared_ptr<GitSession> self = shared_from_this();
    if (!m_repo) {
        m_remote = GitRemoteInfo();
        co_return;
    }
    // The handle is copied so that the call does not depend on m_repo staying set across the
    // await.
    const SidecarGitRepo repo = *m_repo;
    try {
        auto listing = engineCall<std::vector<GitRemote>>(
            [repo](GitOpDone<std::vector<GitRemote>> done) { repo.remotes(done); });
        const std::vector<GitRemote> remotes = co_await std::move(listing);
        QString url;
        for (const GitRemote& remote : remotes)
            if (remote.name == u"origin") {
                // An origin without a fetch address is treated like a missing origin: the url
                // stays empty.
                url = remote.fetchUrl.value_or(QString());
                break;
            }
        // A password written into the address is never shown or recorded.
        url = splitPasswordFromUrl(url).url;
        // The engine reports addresses without their user; the recorded address names the user
        // the token is kept under.
        if (m_projectGit && m_projectGit->hasRemote()
            && withoutUserInfo(*m_projectGit->remote) == url)
            url = *m_projectGit->remote;
        // The host is parsed after the user has been put back into the address, because the token
        // lookup depends on that user. m_remote keeps whether a token exists, not the token.
        const std::optional<GitHost> host = GitHost::fromUrl(url);
        m_remote = GitRemoteInfo{url, host && m_c.credentials->read(*host).has_value()};
        const std::optional<ProjectManifest> manifest = m_c.project->manifest();
        // Writing only on a difference spares the manifest a save on every load. An empty url is
        // not recorded, so a repository without origin leaves the recorded address in place, where
        // seedConnect can still offer it.
        if (!url.isEmpty() && manifest
            && (!manifest->git || manifest->git->remote.value_or(QString()) != url)) {
            auto recording = writeManifestRemote(url, std::nullopt);
            co_await std::move(recording);
        }
    } catch (const GitError& error) {
        // A git error is reported here and not rethrown, so a caller awaiting this carries on with
        // its next step.
        fail(error);
    }
}

Task<> GitSession::writeManifestRemote(QString url, std::optional<QString> remoteHead)
{
    const std::shared_ptr<GitSession> self = shared_from_this();
    const std::optional<ProjectManifest> manifest = m_c.project->manifest();
    if (!manifest)
        co_return;
    // A manifest without a git section starts from "main" and the default policy.
    const ProjectGit section =
        manifest->git.value_or(ProjectGit{std::nullopt, QStringLiteral("main"), GitPolicy()});
    // A remote head of "origin/develop" records "develop" as the default branch. Without a remote
    // head, as when loadRemote calls this, the section keeps the branch it has.
    QString branch = remoteHead ? branchOfRemoteHead(*remoteHead) : QString();
    if (branch.isEmpty())
        branch = section.defaultBranch;
    auto saving = saveGitSection(section.copyWith({.remote = url, .defaultBranch = branch}));
    co_await std::move(saving);
}

// ---- The connect form

void GitSession::seedConnect()
{
    // The address recorded in the project goes before the one read from origin. One that is not a
    // network address is dropped below, so the form starts blank.
    QString url = m_projectGit && m_projectGit->hasRemote() ? *m_projectGit->remote : m_remote.url;
    url = splitPasswordFromUrl(url).url;
    if (!isNetworkGitUrl(url))
        url.clear();
    GitConnectDraft draft;
    draft.url = url;
    draft.method = isSshGitUrl(url) ? QStringLiteral("ssh") : QStringLiteral("https");
    draft.sshKeyReady = m_c.ssh->hasKey();
    draft.sshPublicKey = draft.sshKeyReady ? m_c.ssh->publicKey().value_or(QString()) : QString();
    draft.sshAvailable = m_c.ssh->sshFound();
    m_connectDraft = draft;
}

void GitSession::openConnect()
{
    m_view = QStringLiteral("connect");
    seedConnect();
    notify();
}

// Closing an already closed form sends no notification.
void GitSession::closeConnect()
{
    if (m_view == u"main")
        return;
    m_view = QStringLiteral("main");
    notify();
}

void GitSession::draftUrl(const QString& given)
{
    const QString url = given.trimmed();
    // The comparison uses the trimmed text, so typing a space at the end does not throw away a
    // test result.
    if (url == m_connectDraft.url)
        return;
    // A result belongs to the address it was tested with, so a new address clears it and sends the
    // form back to the address step.
    m_connectDraft = m_connectDraft.copyWith(
        {.url = url,
         .method = isSshGitUrl(url) ? QStringLiteral("ssh") : QStringLiteral("https"),
         .testResult = QString(),
         .testError = QString(),
         .step = QStringLiteral("address")});
    notify();
}

// Opens the form as if a test of the current remote had just failed with this error, at the key
// step for ssh and at the token step otherwise. Unlike openConnect it sends no notification
// itself.
void GitSession::openReconnect(const GitError& error)
{
    const bool ssh = isSshGitUrl(m_remote.url);
    GitConnectDraft draft;
    draft.url = m_remote.url;
    draft.method = ssh ? QStringLiteral("ssh") : QStringLiteral("https");
    draft.testResult = QStringLiteral("fail");
    draft.testError = gitErrorName(error);
    draft.sshKeyReady = m_c.ssh->hasKey();
    draft.sshPublicKey =
        ssh && draft.sshKeyReady ? m_c.ssh->publicKey().value_or(QString()) : QString();
    draft.sshAvailable = m_c.ssh->sshFound();
    draft.step = ssh ? QStringLiteral("key") : QStringLiteral("token");
    m_connectDraft = draft;
    m_view = QStringLiteral("connect");
}

Task<> GitSession::newSshKey()
{
    const std::shared_ptr<GitSession> self = shared_from_this();
    if (!idle())
        co_return;
    // Set and announced before the await so that listeners see the session as busy while the key
    // is made. Success and failure both reach the clearing below.
    m_busyOp = QStringLiteral("sshkey");
    notify();
    auto making = m_c.ssh->ensureKey();
    const Result<QString> key = co_await std::move(making);
    if (key) {
        m_connectDraft = m_connectDraft.copyWith(
            {.method = QStringLiteral("ssh"), .sshPublicKey = *key, .sshKeyReady = true});
    } else {
        m_error = QStringLiteral("sshKeyMissing");
        m_errorDetail = key.error().message;
    }
    m_busyOp.clear();
    notify();
}

// The strings are taken by value because the coroutine uses them after it may have been suspended,
// when a caller's references could be gone.
Task<> GitSession::testConnection(QString given, QString method, QString token)
{
    const std::shared_ptr<GitSession> self = shared_from_this();
    // A password inside the address is taken out before the draft is filled, so the form shows the
    // address without it. It serves as the token only when none was typed.
    const SplitRemoteUrl split = splitPasswordFromUrl(given.trimmed());
    const QString url = split.url;
    if (token.trimmed().isEmpty())
        token = split.password;
    m_connectDraft = m_connectDraft.copyWith({.url = url,
                                              .method = method,
                                              .testing = true,
                                              .testResult = QString(),
                                              .testError = QString()});
    m_error.reset();
    m_errorDetail.reset();
    notify();
    try {
        // Checked inside the try so that a refused address shows up as a failed test, just like a
        // failed probe.
        checkRemoteAddress(url);
        // Only the typed token, or the one from the address, takes part in the test; a stored
        // token is not tried.
        const std::optional<GitAuth> auth = authFrom(url, token);
        const std::shared_ptr<SidecarGitEngine> engine = m_c.engine();
        const QString folder = m_root.value_or(QString());
        auto probing = engineCall<GitLsRemote>([engine, folder, url, auth](GitOpDone<GitLsRemote> done) {
            engine->probeRemote(folder, url, auth, done);
        });
        co_await std::move(probing);
        m_connectDraft = m_connectDraft.copyWith({.testing = false, .testResult = u"ok"_qs});
    } catch (const GitError& error) {
        // The failure's name goes into the draft and its message into m_errorDetail. m_error stays
        // unset, so the session as a whole does not report an error.
        m_connectDraft = m_connectDraft.copyWith(
            {.testing = false, .testResult = u"fail"_qs, .testError = nameForConnect(error)});
        m_errorDetail = error.message;
    }
    notify();
}

// Probes the remote before anything is changed. True means that it answered; false means that it
// refused access and the draft now shows the step that can cure it; other failures are thrown.
// Both callers stop on false, before they touch the repository.
Task<bool> GitSession::prepareAccess(QString url, QString token)
{
    const std::shared_ptr<SidecarGitEngine> engine = m_c.engine();
    const QString folder = m_root.value_or(QString());
    if (isSshGitUrl(url)) {
        if (!m_c.ssh->sshFound())
            throw GitError(GitErrorCode::sshMissing, QStringLiteral("no OpenSSH on this computer"),
                           Value::map());
        // The key has to exist before the probe, since ssh has nothing else to offer here. A
        // failed Result is turned into a GitError so that it leaves by the same path as the
        // engine's errors.
        auto making = m_c.ssh->ensureKey();
        const Result<QString> key = co_await std::move(making);
        if (!key)
            throw GitError(GitErrorCode::sshKeyMissing, key.error().message, Value::map());
        // Announced before the probe, so the public key is already visible when the server turns
        // out not to know it.
        m_connectDraft = m_connectDraft.copyWith(
            {.method = QStringLiteral("ssh"), .sshPublicKey = *key, .sshKeyReady = true});
        notify();
        try {
            auto probing = engineCall<GitLsRemote>([engine, folder, url](GitOpDone<GitLsRemote> done) {
                engine->probeRemote(folder, url, std::nullopt, done);
            });
            co_await std::move(probing);
            co_return true;
        } catch (const GitError& error) {
            if (!refusesAccess(error.code))
                throw;
            m_connectDraft = m_connectDraft.copyWith({.testResult = u"fail"_qs,
                                                      .testError = gitErrorName(error),
                                                      .step = QStringLiteral("key")});
            co_return false;
        }
    }
    // A token given now wins over the stored one, which lets a user replace a token that no longer
    // works. With neither, the probe goes out without credentials, which is enough for a public
    // repository.
    std::optional<GitAuth> auth = authFrom(url, token);
    if (!auth)
        auth = authFor(url);
    try {
        auto probing = engineCall<GitLsRemote>([engine, folder, url, auth](GitOpDone<GitLsRemote> done) {
            engine->probeRemote(folder, url, auth, done);
        });
        co_await std::move(probing);
        co_return true;
    } catch (const GitError& error) {
        if (!refusesAccess(error.code))
            throw;
        m_connectDraft = m_connectDraft.copyWith({.method = QStringLiteral("https"),
                                                  .testResult = u"fail"_qs,
                                                  .testError = gitErrorName(error),
                                                  .step = QStringLiteral("token")});
        co_return false;
    }
}

// Points origin at the address, then stores the token. Both callers come here only after
// prepareAccess returned true, so an address or token that was refused in the probe is not saved.
Task<> GitSession::setRemote(SidecarGitRepo repo, QString url, QString token)
{
    auto listing = engineCall<std::vector<GitRemote>>(
        [repo](GitOpDone<std::vector<GitRemote>> done) { repo.remotes(done); });
    const std::vector<GitRemote> remotes = co_await std::move(listing);
    // Setting and adding are separate engine calls, so the existing remotes decide which one is
    // made.
    const bool hasOrigin = std::any_of(remotes.begin(), remotes.end(),
                                       [](const GitRemote& remote) { return remote.name == u"origin"; });
    auto setting = engineCall<GitNothing>([repo, url, hasOrigin](GitOpDone<GitNothing> done) {
        if (hasOrigin)
            repo.remoteSetUrl(url, done);
        else
            repo.remoteAdd(url, done);
    });
    co_await std::move(setting);
    const std::optional<GitHost> host = GitHost::fromUrl(url);
    // A blank token leaves the stored one as it is, so connecting again with an empty token field
    // keeps using it.
    if (host && !token.trimmed().isEmpty()) {
        const Result<void> stored = m_c.credentials->write(*host, token.trimmed());
        if (!stored)
            throw GitError(GitErrorCode::io,
                           u"the token could not be stored: " + stored.error().message,
                           Value::map());
    }
}

// Gives the current branch its upstream when origin has a branch of the same name: on "dev" with
// "origin/dev" present, "dev" then tracks it. Nothing happens on a detached HEAD, with an upstream
// already set, or without a match. Each caller fetches first, so newly arrived remote branches are
// in the list.
Task<> GitSession::adoptUpstream(SidecarGitRepo repo)
{
    auto reading = engineCall<GitStatus>([repo](GitOpDone<GitStatus> done) { repo.status(done); });
    const GitStatus status = co_await std::move(reading);
    if (!status.branch || status.hasUpstream())
        co_return;
    auto listing = engineCall<GitBranches>([repo](GitOpDone<GitBranches> done) { repo.branches(done); });
    const GitBranches branches = co_await std::move(listing);
    const QString tracking = u"origin/" + *status.branch;
    const bool found =
        std::any_of(branches.remote.begin(), branches.remote.end(),
                    [&](const GitRemoteBranch& remote) { return remote.name == tracking; });
    if (!found)
        co_return;
    const QString branch = *status.branch;
    auto setting = engineCall<GitNothing>([repo, branch, tracking](GitOpDone<GitNothing> done) {
        repo.branchSetUpstream(branch, tracking, done);
    });
    co_await std::move(setting);
}

// Chooses the remote branch to start from when the fetch named no default. The project's main
// branch wins, then a sole branch; no branches give an empty result. With main branch "main" and
// only "origin/dev" and "origin/test" there, it throws refMissing rather than pick one.
Task<std::optional<QString>> GitSession::landingBranch(SidecarGitRepo repo)
{
    auto listing = engineCall<GitBranches>([repo](GitOpDone<GitBranches> done) { repo.branches(done); });
    const GitBranches branches = co_await std::move(listing);
    // "origin/HEAD" points at another branch and is left out; counted, it would make a remote with
    // one branch look as if it had two.
    QStringList names;
    for (const GitRemoteBranch& remote : branches.remote)
        if (remote.name != u"origin/HEAD")
            names.append(remote.name);
    const QString main = u"origin/" + mainBranch();
    if (names.contains(main))
        co_return main;
    if (names.isEmpty())
        co_return std::nullopt;
    if (names.size() == 1)
        co_return names.first();
    ValueList listed;
    for (const QString& name : names)
        listed.push_back(name);
    // The names travel in the error's detail with their "origin/" prefix, beside the reason.
    Value detail = Value::map();
    detail.toMap()->insert(u"reason"_qs, u"remoteNoMain"_qs);
    detail.toMap()->insert(u"branches"_qs, Value::list(std::move(listed)));
    throw GitError(GitErrorCode::refMissing,
                   u"the server has no " + mainBranch() + u" and " + QString::number(names.size())
                       + u" other branches",
                   detail);
}

// ---- Connecting, attaching and disconnecting

Task<> GitSession::connect(QString given, QString token)
{
    // The password is split off first, so neither the draft nor the later steps see it as part of
    // the address. A call without a repository, without an address or during another operation
    // returns silently.
    const SplitRemoteUrl split = splitPasswordFromUrl(given.trimmed());
    if (!m_repo || split.url.isEmpty() || !idle())
        co_return;
    if (token.trimmed().isEmpty())
        token = split.password;
    m_connectDraft = m_connectDraft.copyWith(
        {.url = split.url,
         .method = isSshGitUrl(split.url) ? QStringLiteral("ssh") : QStringLiteral("https")});
    const QString url = split.url;
    auto running =
        run(QStringLiteral("connect"), [this, url, token] { return connectBody(url, token); });
    co_await std::move(running);
}

// Works in an order where each step needs the one before: access is proved, origin is set, the
// fetch brings the remote's branches, one of them can become the upstream, and then the manifest
// is written.
Task<> GitSession::connectBody(QString url, QString token)
{
    const SidecarGitRepo repo = *m_repo;
    try {
        checkRemoteAddress(url);
        checkToken(url, token);
    } catch (const GitError& error) {
        // The draft gets the reason for the form, and the rethrow still ends the operation as
        // failed.
        m_connectDraft =
            m_connectDraft.copyWith({.testResult = u"fail"_qs, .testError = nameForConnect(error)});
        throw;
    }
    auto preparing = prepareAccess(url, token);
    // Refused access ends the body without an outcome and without closing the form, which now
    // shows the key or token step.
    if (!co_await std::move(preparing))
        co_return;
    auto setting = setRemote(repo, url, token);
    co_await std::move(setting);
    // Read from the store, where setRemote has just put a given token. This also covers the case
    // where no token was given and an older one applies.
    const std::optional<GitAuth> auth = authFor(url);
    auto fetching = engineCall<GitFetchResult>(
        [repo, auth](GitOpDone<GitFetchResult> done) { repo.fetch(auth, done); });
    const GitFetchResult fetched = co_await std::move(fetching);
    auto adopting = adoptUpstream(repo);
    co_await std::move(adopting);
    auto recording = writeManifestRemote(url, fetched.defaultRemoteHead);
    co_await std::move(recording);
    // Reloading comes before the label is set, because m_remote still describes the earlier remote
    // until then.
    auto loading = loadRemote();
    co_await std::move(loading);
    m_view = QStringLiteral("main");
    m_outcome = GitOutcome::connected;
    m_outcomeLabel = m_remote.host();
}

// Needs only an open folder, where connect needs a repository; attachBody creates one if there is
// none.
Task<> GitSession::attach(QString given, QString token)
{
    const SplitRemoteUrl split = splitPasswordFromUrl(given.trimmed());
    if (!m_root || split.url.isEmpty() || !idle())
        co_return;
    if (token.trimmed().isEmpty())
        token = split.password;
    m_connectDraft = m_connectDraft.copyWith(
        {.url = split.url,
         .method = isSshGitUrl(split.url) ? QStringLiteral("ssh") : QStringLiteral("https")});
    const QString url = split.url;
    auto running =
        run(QStringLiteral("attach"), [this, url, token] { return attachBody(url, token); });
    co_await std::move(running);
}

// Differs from connectBody in that it may create the repository and moves the local branch onto
// the remote's commit, instead of leaving the local history where it is.
Task<> GitSession::attachBody(QString url, QString token)
{
    try {
        checkRemoteAddress(url);
        checkToken(url, token);
    } catch (const GitError& error) {
        m_connectDraft =
            m_connectDraft.copyWith({.testResult = u"fail"_qs, .testError = nameForConnect(error)});
        throw;
    }
    auto preparing = prepareAccess(url, token);
    if (!co_await std::move(preparing))
        co_return;
    // Creation waits until the probe has succeeded, so refused access leaves the folder without a
    // new repository. An existing repository is reused.
    if (!m_repo) {
        const std::shared_ptr<SidecarGitEngine> engine = m_c.engine();
        const QString folder = *m_root;
        const QString main = mainBranch();
        auto creating = engineCall<SidecarGitRepo>([engine, folder, main](GitOpDone<SidecarGitRepo> done) {
            engine->init(folder, main, done);
        });
        m_repo = co_await std::move(creating);
    }
    auto completing = ensureGitignore();
    co_await std::move(completing);
    const SidecarGitRepo repo = *m_repo;
    auto setting = setRemote(repo, url, token);
    co_await std::move(setting);
    const std::optional<GitAuth> auth = authFor(url);
    auto fetching = engineCall<GitFetchResult>(
        [repo, auth](GitOpDone<GitFetchResult> done) { repo.fetch(auth, done); });
    const GitFetchResult fetched = co_await std::move(fetching);
    std::optional<QString> remoteHead = fetched.defaultRemoteHead;
    // landingBranch is asked only when the fetch reported no default branch. It throws when the
    // choice is unclear, which stops the attach before HEAD is moved.
    if (!remoteHead) {
        auto finding = landingBranch(repo);
        remoteHead = co_await std::move(finding);
    }
    // Stays empty when the remote has no branches. HEAD, reset and upstream are then skipped, and
    // the repository keeps its own branch.
    const QString branch = remoteHead ? branchOfRemoteHead(*remoteHead) : QString();
    if (!branch.isEmpty()) {
        const QString head = *remoteHead;
        // HEAD must name the branch before the reset, because a reset moves whatever branch HEAD
        // is on. For "origin/main", HEAD goes to "main", "main" takes the commit of "origin/main",
        // and "origin/main" becomes its upstream.
        auto pointing =
            engineCall<GitHead>([repo, branch](GitOpDone<GitHead> done) { repo.headSet(branch, done); });
        co_await std::move(pointing);
        // Mixed: the folder's files stay and show as changes against the remote's commit.
        auto resetting = engineCall<GitResetResult>(
            [repo, head](GitOpDone<GitResetResult> done) { repo.reset(head, done); });
        co_await std::move(resetting);
        // In a new repository the branch has no commit until the reset, so the upstream is set
        // after it.
        auto tracking = engineCall<GitNothing>([repo, branch, head](GitOpDone<GitNothing> done) {
            repo.branchSetUpstream(branch, head, done);
        });
        co_await std::move(tracking);
    }
    auto recording = writeManifestRemote(url, remoteHead);
    co_await std::move(recording);
    auto authoring = loadAuthor();
    co_await std::move(authoring);
    auto loading = loadRemote();
    co_await std::move(loading);
    // The state changes only at the end, so an error thrown in a step above does not leave the
    // session marked ready.
    m_state = GitSessionState::ready;
    m_connectReason.clear();
    m_view = QStringLiteral("main");
    m_outcome = GitOutcome::connected;
    m_outcomeLabel = m_remote.host();
}

// Only records the question, labelled with the remote's host. Nothing is removed until
// disconnectNow runs.
void GitSession::askDisconnect()
{
    if (m_remote.url.isEmpty())
        return;
    m_pending = GitPending{GitPendingKind::disconnect, {}, m_remote.host(), {}};
    notify();
}

Task<> GitSession::disconnectNow()
{
    if (!m_repo)
        co_return;
    auto running = run(QStringLiteral("disconnect"), [this] { return disconnectBody(); });
    co_await std::move(running);
}

Task<> GitSession::disconnectBody()
{
    const SidecarGitRepo repo = *m_repo;
    // The token goes first: if it cannot be removed, the throw leaves origin and the manifest
    // untouched and the user can try again. It also has to happen while m_remote still holds the
    // address, which the reload below replaces.
    if (const std::optional<GitHost> host = GitHost::fromUrl(m_remote.url)) {
        const Result<void> removed = m_c.credentials->remove(*host);
        if (!removed)
            throw GitError(GitErrorCode::io,
                           u"the token could not be removed: " + removed.error().message,
                           Value::map());
    }
    auto listing = engineCall<std::vector<GitRemote>>(
        [repo](GitOpDone<std::vector<GitRemote>> done) { repo.remotes(done); });
    const std::vector<GitRemote> remotes = co_await std::move(listing);
    // Origin may already be gone from the repository. Removing it only when listed lets the
    // manifest still be cleaned up in that case.
    if (std::any_of(remotes.begin(), remotes.end(),
                    [](const GitRemote& remote) { return remote.name == u"origin"; })) {
        auto removing =
            engineCall<GitNothing>([repo](GitOpDone<GitNothing> done) { repo.remoteRemove(done); });
        co_await std::move(removing);
    }
    const std::optional<ProjectManifest> manifest = m_c.project->manifest();
    if (manifest && manifest->git) {
        auto saving = saveGitSection(manifest->git->withoutRemote());
        co_await std::move(saving);
    }
    // The manifest has been saved by now, so the reload reads the repository and project after
    // both have let go of the remote.
    auto loading = loadRemote();
    co_await std::move(loading);
    m_outcome = GitOutcome::disconnected;
    m_outcomeLabel.clear();
}

// ---- Fetch, pull and push

Task<> GitSession::fetch()
{
    // Without a known remote there is nothing to fetch from, so the call ends quietly instead of
    // starting an operation that would fail.
    if (!m_repo || !idle() || m_remote.url.isEmpty())
        co_return;
    auto running = run(QStringLiteral("fetch"), [this] { return fetchBody(); });
    co_await std::move(running);
}

Task<> GitSession::fetchBody()
{
    const SidecarGitRepo repo = *m_repo;
    const std::optional<GitAuth> auth = authFor(m_remote.url);
    auto fetching = engineCall<GitFetchResult>(
        [repo, auth](GitOpDone<GitFetchResult> done) { repo.fetch(auth, done); });
    const GitFetchResult fetched = co_await std::move(fetching);
    // The fetch may have brought the remote counterpart of a branch that had no upstream.
    auto adopting = adoptUpstream(repo);
    co_await std::move(adopting);
    m_outcome = GitOutcome::fetched;
    // The label is the number of updated entries: three of them give "3", and a fetch without news
    // gives "0".
    m_outcomeLabel = QString::number(fetched.updated.size());
}

Task<> GitSession::pull()
{
    if (!m_repo || !idle() || m_remote.url.isEmpty())
        co_return;
    auto running = run(QStringLiteral("pull"), [this] { return pullBody(); });
    co_await std::move(running);
}

Task<> GitSession::pullBody()
{
    const SidecarGitRepo repo = *m_repo;
    // Merging needs an explicit merge policy. A project without git settings, or with another
    // integration, rebases.
    const PullStrategy strategy =
        m_projectGit && m_projectGit->policy.integration == GitIntegration::merge
            ? PullStrategy::merge
            : PullStrategy::rebase;
    const std::optional<GitAuth> auth = authFor(m_remote.url);
    auto pulling = engineCall<GitMergeOutcome>([repo, auth, strategy](GitOpDone<GitMergeOutcome> done) {
        repo.pull(auth, strategy, done);
    });
    const GitMergeOutcome pulled = co_await std::move(pulling);
    // A conflict is not thrown as an error. It puts the session into the conflicts state, notes
    // that a pull caused it, and leaves before an outcome is set.
    if (pulled.isConflict()) {
        m_state = GitSessionState::conflicts;
        m_conflictSource = QStringLiteral("pull");
        co_return;
    }
    m_outcome = GitOutcome::pulled;
    m_outcomeLabel = QString::number(pulled.changedPaths.size());
}

Task<> GitSession::push()
{
    if (!m_repo || !idle() || m_remote.url.isEmpty())
        co_return;
    auto running = run(QStringLiteral("push"), [this] { return pushBody(); });
    co_await std::move(running);
}

Task<> GitSession::pushBody()
{
    const SidecarGitRepo repo = *m_repo;
    const std::optional<GitAuth> auth = authFor(m_remote.url);
    // A project without git settings is treated as if it required the check.
    if (!m_projectGit || m_projectGit->policy.requireUpToDateBeforePush) {
        auto fetching = engineCall<GitFetchResult>(
            [repo, auth](GitOpDone<GitFetchResult> done) { repo.fetch(auth, done); });
        co_await std::move(fetching);
        // The behind count is measured against the upstream, so the branch gets one, if it can,
        // before the status is read.
        auto adopting = adoptUpstream(repo);
        co_await std::move(adopting);
        auto reading = engineCall<GitStatus>([repo](GitOpDone<GitStatus> done) { repo.status(done); });
        const GitStatus fresh = co_await std::move(reading);
        // Being two commits behind throws "behind by 2" with the reason "needsPull", before the
        // push is sent.
        if (fresh.behind >= 1) {
            Value detail = Value::map();
            detail.toMap()->insert(u"reason"_qs, u"needsPull"_qs);
            throw GitError(GitErrorCode::nonFastForward,
                           u"behind by " + QString::number(fresh.behind), detail);
        }
    }
    // Serves only the outcome label. With an upstream, the ahead count is the number; a branch
    // without one is compared with the remote's main branch in the loaded history.
    const std::int64_t count =
        m_status.hasUpstream() ? m_status.ahead : commitsBeyond(u"origin/" + mainBranch());
    auto pushing = engineCall<GitPushResult>([repo, auth](GitOpDone<GitPushResult> done) {
        repo.push(auth, std::nullopt, false, done);
    });
    co_await std::move(pushing);
    m_outcome = GitOutcome::pushed;
    m_outcomeLabel = QString::number(count);
}

// Counts the loaded commits that HEAD reaches and ref does not. If B follows A, C follows B with
// HEAD on it, and D follows A with ref on it, HEAD reaches A, B and C, ref reaches A and D, and
// the result is 2.
int GitSession::commitsBeyond(const QString& ref) const
{
    if (m_commits.empty())
        return 0;
    // The map points into m_commits, so that list must not change while this method runs.
    QHash<QString, const GitCommit*> byId;
    for (const GitCommit& commit : m_commits)
        byId.insert(commit.oid, &commit);
    const auto carries = [](const GitCommit& commit, const QString& name) {
        return std::any_of(commit.refs.begin(), commit.refs.end(), [&](const QString& shown) {
            // "HEAD -> main" carries both HEAD and main.
            if (shown == name)
                return true;
            // The prefix is eight characters long, so mid(8) leaves the branch name. A detached
            // HEAD is shown as plain "HEAD" and is matched by the equality test above.
            if (shown.startsWith(u"HEAD -> "))
                return name == u"HEAD" || shown.mid(8) == name;
            return false;
        });
    };
    // The first loaded commit stands in when no commit carries HEAD.
    QString head = m_commits.front().oid;
    for (const GitCommit& commit : m_commits)
        if (carries(commit, QStringLiteral("HEAD"))) {
            head = commit.oid;
            break;
        }
    std::optional<QString> base;
    for (const GitCommit& commit : m_commits)
        if (carries(commit, ref)) {
            base = commit.oid;
            break;
        }
    // When no loaded commit carries ref, all of them count: 40 loaded commits give 40.
    if (!base)
        return int(m_commits.size());
    // Walks the parents with its own stack, so a long history cannot exhaust the call stack. The
    // seen set keeps ancestors shared by merged lines from being walked twice, and a parent
    // outside the loaded history has no entry in byId, which ends that path.
    const auto reachable = [&](const QString& from) {
        QSet<QString> seen;
        std::vector<QString> stack{from};
        while (!stack.empty()) {
            const QString id = stack.back();
            stack.pop_back();
            const GitCommit* commit = byId.value(id);
            if (!commit || seen.contains(id))
                continue;
            seen.insert(id);
            for (const QString& parent : commit->parents)
                stack.push_back(parent);
        }
        return seen;
    };
    const QSet<QString> fromBase = reachable(*base);
    int count = 0;
    for (const QString& id : reachable(head))
        if (!fromBase.contains(id))
            ++count;
    return count;
}

} // namespace quorl
