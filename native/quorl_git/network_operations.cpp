// Operations that talk to a remote: clone, fetch, pull, push and ls_remote. Credentials for HTTPS
// come only from the request's "auth" and are offered once; SSH runs through the configured ssh.

#include "quorl_git/network_setup.h"
#include "quorl_git/operations.h"
#include "quorl_git/repo_access.h"

#include <git2.h>

#include <cstring>
#include <filesystem>

namespace quorl::git_engine {

namespace {

// Carries out the requests that reach a remote through libgit2, with one RemoteWork per request as
// the shared state. The operation hands its address to the callbacks, which report progress and
// record moved references, refused pushes and the cause of a failure. Since libgit2 passes back
// little more than a number, RemoteWork::check then combines that number with the recorded cause
// into the error the caller sees. Clone, ls_remote and push address the remote directly, while
// fetch and pull share fetchInto; pull then gives the fetched branch to integrate.
struct RemoteWork {
    // Holds the request and the failure code, message and ssh output that check reads after a call
    // fails.
    NetworkScope scope;
    std::optional<std::string> username;
    // Left unset when the request brings no credentials, which is how "none were given" is told
    // apart from "refused".
    std::optional<std::string> token;
    // Counts the requests for credentials, because a repeated one is the sign that the first
    // answer was refused.
    int credentialAsks = 0;
    // One entry per reference that moved; fetchInto returns the list.
    Json updated = Json::array();
    std::string rejected; // the first refused ref and why
    // The last count seen by onTransfer; it stays 0 when no objects had to be received.
    unsigned receivedObjects = 0;

    // A missing or null "auth" means an anonymous attempt. Otherwise the token is required and
    // must be a string, while the username may be left out and then gets a fallback.
    explicit RemoteWork(const Request& request)
        : scope(request)
    {
        auto auth = request.args.find("auth");
        if (auth == request.args.end() || auth->is_null())
            return;
        if (!auth->is_object() || !auth->contains("token") || !(*auth)["token"].is_string())
            throw GitFailure("invalid_request", "\"auth\" must be {\"username\", \"token\"}");
        token = (*auth)["token"].get<std::string>();
        username = auth->contains("username") && (*auth)["username"].is_string()
                       ? (*auth)["username"].get<std::string>()
                       : std::string("x-access-token");
    }

    // Throws the failure the callbacks recorded, else the one libgit2 reports.
    void check(int rc, const std::string& what)
    {
        if (rc >= 0)
            return;
        // Cancelling makes a callback return an error, so a cancelled transfer arrives here as a
        // failure. Asking first keeps it from being reported as a network problem.
        scope.request.throwIfCancelled();
        // A cause recorded by a callback is more exact than libgit2's text, so it wins.
        if (!scope.failureCode.empty()) {
            Json detail = Json::object();
            if (!scope.sshStderr.empty())
                detail["sshStderr"] = scope.sshStderr;
            throw GitFailure(scope.failureCode, what + ": " + scope.failureMessage, detail);
        }
        // From here the message text is the only clue. Its wording decides the code, and the more
        // specific patterns must be tried before the general check at the end.
        const git_error* last = git_error_last();
        const std::string message = last && last->message ? last->message : "";
        if (message.find("404") != std::string::npos ||
            message.find("not found") != std::string::npos ||
            message.find("does not appear to be a git repository") != std::string::npos ||
            message.find("failed to resolve path") != std::string::npos)
            throw GitFailure("remote_not_found", withoutUserInfo(what + ": " + message));
        // The same refusal has two meanings: with a token the credentials were wrong, without one
        // the user still has to supply them.
        if (message.find("unexpected http status code: 401") != std::string::npos ||
            message.find("authentication") != std::string::npos)
            throw GitFailure(token ? "auth_failed" : "auth_required",
                             withoutUserInfo(what + ": " + message));
        // Qualified on purpose: a plain check would name this method again and recurse without
        // end.
        git_engine::check(rc, what);
    }
};

// Called when the server wants credentials. It can supply a username and token only, and each
// refusal to answer records its reason through failWith, for RemoteWork::check to report.
int onCredentials(git_credential** out, const char*, const char* userFromUrl, unsigned int allowed,
                  void* payload)
{
    auto& work = *static_cast<RemoteWork*>(payload);
    if (!(allowed & GIT_CREDENTIAL_USERPASS_PLAINTEXT))
        return work.scope.failWith(
            "auth_failed", "the remote asks for a kind of credential the editor has none of");
    if (!work.token)
        return work.scope.failWith("auth_required",
                                   "the remote asks for credentials and none were given");
    // libgit2 asks again after a refused answer. The first call sees 0 and goes on; the second
    // sees 1 and stops, where repeating the same token would loop.
    if (work.credentialAsks++ > 0)
        return work.scope.failWith("auth_failed", "the remote refused the credentials");
    // The constructor fills in a missing username, so the name from the address is used only when
    // the request gives an empty one: "" with an address for user dev logs in as dev.
    const std::string user = work.username && !work.username->empty() ? *work.username
                             : userFromUrl                            ? userFromUrl
                                                                      : "x-access-token";
    return git_credential_userpass_plaintext_new(out, user.c_str(), work.token->c_str());
}

// Runs repeatedly while objects arrive, which makes it the place where a cancelled download stops:
// a non-zero return makes libgit2 abandon the transfer.
int onTransfer(const git_indexer_progress* stats, void* payload)
{
    auto& work = *static_cast<RemoteWork*>(payload);
    if (work.scope.request.isCancelled())
        return GIT_EUSER;
    work.receivedObjects = stats->received_objects;
    work.scope.request.emit("progress", Json{{"phase", "receiving"},
                                             {"receivedObjects", stats->received_objects},
                                             {"totalObjects", stats->total_objects},
                                             {"receivedBytes", stats->received_bytes}});
    return 0;
}

int onSideband(const char* text, int length, void* payload)
{
    auto& work = *static_cast<RemoteWork*>(payload);
    if (work.scope.request.isCancelled())
        return GIT_EUSER;
    // The text comes with a length and need not end in a zero byte, so the string is built from
    // both.
    work.scope.request.emit(
        "remote_message", Json{{"text", withoutUserInfo(std::string(text, std::size_t(length)))}});
    return 0;
}

// Notes a reference that was created, moved or removed. libgit2 marks the missing side with an
// all-zero id, reported as null: a new branch has "old" null and a pruned one "new" null.
int onUpdateTips(const char* ref, const git_oid* before, const git_oid* after, void* payload)
{
    auto& work = *static_cast<RemoteWork*>(payload);
    auto oid = [](const git_oid* id) {
        return id && !git_oid_is_zero(id) ? Json(oidText(id)) : Json(nullptr);
    };
    work.updated.push_back(Json{{"ref", ref}, {"old", oid(before)}, {"new", oid(after)}});
    return 0;
}

// A null status means that the remote accepted the reference. A refusal is only noted and zero
// returned, so the push runs to its end and push() turns the note into an error.
int onPushUpdate(const char* ref, const char* status, void* payload)
{
    auto& work = *static_cast<RemoteWork*>(payload);
    if (status && work.rejected.empty())
        work.rejected = std::string(ref) + ": " + status;
    return 0;
}

int onPushProgress(unsigned current, unsigned total, size_t bytes, void* payload)
{
    auto& work = *static_cast<RemoteWork*>(payload);
    if (work.scope.request.isCancelled())
        return GIT_EUSER;
    work.scope.request.emit(
        "progress",
        Json{{"phase", "sending"}, {"current", current}, {"total", total}, {"bytes", bytes}});
    return 0;
}

// The structure keeps a bare pointer to work, which must therefore stay in place and outlive the
// network calls that use these callbacks. Copies of the structure share the same payload.
git_remote_callbacks callbacksFor(RemoteWork& work)
{
    git_remote_callbacks callbacks = GIT_REMOTE_CALLBACKS_INIT;
    callbacks.credentials = onCredentials;
    callbacks.transfer_progress = onTransfer;
    callbacks.sideband_progress = onSideband;
    callbacks.update_tips = onUpdateTips;
    callbacks.push_update_reference = onPushUpdate;
    callbacks.push_transfer_progress = onPushProgress;
    callbacks.payload = &work;
    return callbacks;
}

// Applied to addresses from a request and to those in a repository's configuration. A leading dash
// could be read as an option by a program that gets the address as an argument, and "ext::" and
// "fd::" are git's prefixes for helper transports.
void checkUrl(const std::string& url)
{
    if (url.empty() || url.front() == '-')
        throw GitFailure("invalid_request",
                         "\"" + withoutUserInfo(url) + "\" is not a remote address");
    for (const char* refused : {"ext::", "fd::"})
        if (url.rfind(refused, 0) == 0)
            throw GitFailure("invalid_request", "remote helpers are not run");
}

// Tells whether a clone may use the path. An existing file that is not a folder gives false, as
// does a folder with anything in it.
bool isMissingOrEmptyFolder(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return true;
    if (!std::filesystem::is_directory(path, error))
        return false;
    return std::filesystem::is_empty(path, error);
}

// refs/remotes/<remote>/HEAD after a fetch, pointed at the remote's default branch.
std::optional<std::string> recordRemoteHead(git_repository* repo, git_remote* remote,
                                            const std::string& name)
{
    OwnedBuf branch;
    // Fails when the remote names no default branch, as an empty repository does; the fetch itself
    // is still good, so this is not an error.
    if (git_remote_default_branch(&branch.buf, remote) != 0) {
        git_error_clear();
        return std::nullopt;
    }
    const std::string remoteRef = branch.text();
    if (remoteRef.rfind("refs/heads/", 0) != 0)
        return std::nullopt;
    // 11 is the length of "refs/heads/": for remote origin, "refs/heads/main" becomes
    // "refs/remotes/origin/main", and the function returns "origin/main".
    const std::string tracking = "refs/remotes/" + name + "/" + remoteRef.substr(11);
    git_reference* raw = nullptr;
    // The configured refspec may not fetch the default branch. Without this lookup the new HEAD
    // could point at a reference that does not exist.
    if (git_reference_lookup(&raw, repo, tracking.c_str()) != 0) {
        git_error_clear();
        return std::nullopt;
    }
    git_reference_free(raw);
    git_reference* head = nullptr;
    // The 1 forces the write, so an existing remote HEAD follows when the default branch changes.
    // A failed write is tolerated and the name is still returned.
    if (git_reference_symbolic_create(&head, repo, ("refs/remotes/" + name + "/HEAD").c_str(),
                                      tracking.c_str(), 1, "remote HEAD") == 0)
        git_reference_free(head);
    git_error_clear();
    return name + "/" + remoteRef.substr(11);
}

// Runs the fetch in separate steps over one connection: connect, download, update the references,
// prune. Each step goes through work.check, so a failure in a callback keeps its own error code.
Json fetchInto(git_repository* repo, const Request& request, RemoteWork& work,
               const std::string& name, bool prune)
{
    git_remote* raw = nullptr;
    if (git_remote_lookup(&raw, repo, name.c_str()) != 0)
        throw GitFailure("remote_missing", "no remote " + name);
    RemoteHandle remote(raw);
    // This address comes from the repository's configuration, not from the request, so it has not
    // been checked yet. A remote without one is turned into an empty string, which checkUrl
    // refuses.
    checkUrl(git_remote_url(remote.get()) ? git_remote_url(remote.get()) : "");
    git_remote_callbacks callbacks = callbacksFor(work);
    work.check(git_remote_connect(remote.get(), GIT_DIRECTION_FETCH, &callbacks, nullptr, nullptr),
               "fetch " + name);
    git_fetch_options options = GIT_FETCH_OPTIONS_INIT;
    options.callbacks = callbacks;
    options.prune = prune ? GIT_FETCH_PRUNE : GIT_FETCH_NO_PRUNE;
    options.download_tags = GIT_REMOTE_DOWNLOAD_TAGS_AUTO;
    work.check(git_remote_download(remote.get(), nullptr, &options), "fetch " + name);
    // Moves the remote-tracking branches to what was downloaded; the 1 also has FETCH_HEAD
    // written.
    work.check(
        git_remote_update_tips(remote.get(), &callbacks, 1, GIT_REMOTE_DOWNLOAD_TAGS_AUTO, nullptr),
        "fetch " + name);
    // Downloading and updating in steps does not remove stale branches, so this needs its own
    // call. It comes before recordRemoteHead, whose lookup then sees the references that remain.
    if (prune)
        work.check(git_remote_prune(remote.get(), &callbacks), "prune " + name);
    const auto head = recordRemoteHead(repo, remote.get(), name);
    git_remote_disconnect(remote.get());
    // Catches a cancellation that came when no callback was running to notice it.
    request.throwIfCancelled();
    return Json{{"updated", work.updated},
                {"defaultRemoteHead", head ? Json(*head) : Json(nullptr)},
                {"receivedObjects", work.receivedObjects}};
}

Json fetch(const Request& request)
{
    RepoHandle repo = openForRequest(request);
    RemoteWork work(request);
    return fetchInto(repo.get(), request, work, optionalText(request, "remote").value_or("origin"),
                     argFlag(request, "prune", false));
}

// Fetches and then integrates the branch's upstream, by rebase unless told otherwise, whereas the
// merge operation defaults to a merge commit. The cheap refusals come first, so a pull that cannot
// be integrated does not touch the network.
Json pull(const Request& request)
{
    RepoHandle repo = openWorktree(request);
    const std::string name = optionalText(request, "remote").value_or("origin");
    const std::string strategy = optionalText(request, "strategy").value_or("rebase");
    if (git_repository_head_detached(repo.get()) == 1)
        throw GitFailure("detached_head", "HEAD is detached; check out a branch first");
    if (git_repository_head_unborn(repo.get()) == 1)
        throw GitFailure("unborn", "the current branch has no commit yet");
    refuseDirtyTree(repo.get(), "pull");
    git_reference* rawHead = nullptr;
    check(git_repository_head(&rawHead, repo.get()), "HEAD");
    ReferenceHandle head(rawHead);
    git_reference* rawUpstream = nullptr;
    if (git_branch_upstream(&rawUpstream, head.get()) != 0) {
        git_error_clear();
        throw GitFailure("no_upstream", std::string(git_reference_shorthand(head.get())) +
                                            " tracks no remote branch");
    }
    // Only the name is kept, because the fetch may move or delete the reference behind it.
    std::string upstream = git_reference_name(rawUpstream);
    git_reference_free(rawUpstream);
    RemoteWork work(request);
    fetchInto(repo.get(), request, work, name, true);
    git_reference* check_ = nullptr;
    // The fetch prunes, so an upstream deleted on the remote has vanished by now. 13 is the length
    // of "refs/remotes/", which turns "refs/remotes/origin/topic" into "origin/topic" for the
    // message.
    if (git_reference_lookup(&check_, repo.get(), upstream.c_str()) != 0)
        throw GitFailure("no_upstream", "the remote branch " + upstream.substr(13) + " is gone");
    git_reference_free(check_);
    return integrate(repo.get(), request, upstream, strategy);
}

// Pushes one branch, the current one unless named, to the same name on the remote. A refusal can
// show up in two ways, as libgit2's return code or as a status noted by onPushUpdate, and both
// have to be examined.
Json push(const Request& request)
{
    RepoHandle repo = openForRequest(request);
    const std::string name = optionalText(request, "remote").value_or("origin");
    const bool force = argFlag(request, "force", false);
    const bool remove = argFlag(request, "delete", false);
    const bool setUpstream = argFlag(request, "setUpstream", false);
    std::string branch;
    if (auto given = optionalText(request, "branch")) {
        branch = *given;
    } else {
        Json head = headJson(repo.get());
        if (head["detached"].get<bool>())
            throw GitFailure("detached_head", "HEAD is detached; name the branch to push");
        if (head["unborn"].get<bool>())
            throw GitFailure("unborn", "the current branch has no commit to push");
        branch = head["branch"].get<std::string>();
    }
    const std::string ref = "refs/heads/" + branch;
    // A deletion needs no local branch, since only the remote's copy goes away.
    if (!remove) {
        git_reference* raw = nullptr;
        if (git_reference_lookup(&raw, repo.get(), ref.c_str()) != 0)
            throw GitFailure("branch_missing", "no branch " + branch);
        git_reference_free(raw);
    }
    git_remote* rawRemote = nullptr;
    if (git_remote_lookup(&rawRemote, repo.get(), name.c_str()) != 0)
        throw GitFailure("remote_missing", "no remote " + name);
    RemoteHandle remote(rawRemote);
    checkUrl(git_remote_url(remote.get()) ? git_remote_url(remote.get()) : "");
    RemoteWork work(request);
    // For branch topic this gives ":refs/heads/topic" to delete and
    // "refs/heads/topic:refs/heads/topic" to push, with a leading "+" when forced. Deleting
    // ignores force.
    const std::string refspec = remove ? ":" + ref : (force ? "+" : "") + ref + ":" + ref;
    // The array borrows the text of refspec, which must live until the push returns.
    char* specs[] = {const_cast<char*>(refspec.c_str())};
    git_strarray refspecs{specs, 1};
    git_push_options options = GIT_PUSH_OPTIONS_INIT;
    options.callbacks = callbacksFor(work);
    const int rc = git_remote_push(remote.get(), &refspecs, &options);
    // Handled ahead of the general check, so the user learns that pulling first is the way
    // forward.
    if (rc == GIT_ENONFASTFORWARD)
        throw GitFailure("non_fast_forward",
                         "the remote has commits that " + branch + " lacks; pull first");
    work.check(rc, "push " + branch);
    // The call can succeed although the remote refused the reference, so a zero return code alone
    // does not mean the branch was updated.
    if (!work.rejected.empty()) {
        // Git servers word an outdated push as "non-fast-forward" or "fetch first"; other
        // refusals, such as one from a hook, get the code for a plain rejection.
        const bool behind = work.rejected.find("fast-forward") != std::string::npos ||
                            work.rejected.find("fetch first") != std::string::npos;
        throw GitFailure(behind ? "non_fast_forward" : "remote_rejected",
                         "the remote refused " + work.rejected);
    }
    bool upstreamSet = false;
    if (setUpstream && !remove) {
        git_reference* rawBranch = nullptr;
        check(git_branch_lookup(&rawBranch, repo.get(), branch.c_str(), GIT_BRANCH_LOCAL));
        ReferenceHandle local(rawBranch);
        // The push has already succeeded, so a failure here is reported as upstreamSet false and
        // not thrown. The name is that of the tracking branch, such as "origin/topic".
        upstreamSet = git_branch_set_upstream(local.get(), (name + "/" + branch).c_str()) == 0;
        git_error_clear();
    }
    Json oid = nullptr;
    if (!remove) {
        CommitHandle tip = commitFor(repo.get(), ref);
        oid = oidText(git_commit_id(tip.get()));
    }
    return Json{{"ref", ref}, {"oid", oid}, {"upstreamSet", upstreamSet}, {"deleted", remove}};
}

// Lists a remote's references without fetching. It works with or without a repository, and one
// that cannot be opened is simply left out.
Json lsRemote(const Request& request)
{
    const std::string url = argText(request, "url");
    checkUrl(url);
    // Declared before the remote, so it is destroyed after the remote that may refer to it.
    RepoHandle repo;
    if (request.repo && !request.repo->empty() && *request.repo != ".") {
        git_repository* raw = nullptr;
        // NO_SEARCH keeps libgit2 from climbing to a parent folder and opening an unrelated
        // repository.
        if (git_repository_open_ext(&raw, request.repo->c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH,
                                    nullptr) == 0)
            repo.reset(raw);
        git_error_clear();
    }
    RemoteWork work(request);
    git_remote* raw = nullptr;
    // An anonymous remote is not saved but does follow the repository's configuration, such as
    // address rewriting; a detached one takes none into account.
    if (repo)
        check(git_remote_create_anonymous(&raw, repo.get(), url.c_str()), "ls_remote");
    else
        check(git_remote_create_detached(&raw, url.c_str()), "ls_remote");
    RemoteHandle remote(raw);
    git_remote_callbacks callbacks = callbacksFor(work);
    work.check(git_remote_connect(remote.get(), GIT_DIRECTION_FETCH, &callbacks, nullptr, nullptr),
               "ls_remote " + withoutUserInfo(url));
    // The array filled below belongs to the remote, so it is copied into JSON and not freed here.
    const git_remote_head** heads = nullptr;
    size_t count = 0;
    work.check(git_remote_ls(&heads, &count, remote.get()), "ls_remote");
    Json refs = Json::array();
    Json head = nullptr;
    for (size_t i = 0; i < count; ++i) {
        // HEAD's target, for example "refs/heads/main", is present only if the server announces
        // it; otherwise "head" stays null.
        if (std::strcmp(heads[i]->name, "HEAD") == 0 && heads[i]->symref_target)
            head = heads[i]->symref_target;
        refs.push_back(Json{{"name", heads[i]->name}, {"oid", oidText(&heads[i]->oid)}});
    }
    git_remote_disconnect(remote.get());
    return Json{
        {"head", head}, {"refs", refs}, {"empty", count == 0}, {"url", withoutUserInfo(url)}};
}

// Requires a missing or empty folder. The clean-up after a failure relies on that rule: without
// it, files that were there before would be deleted.
Json cloneRepo(const Request& request)
{
    const std::string path = repoPath(request);
    const std::string url = argText(request, "url");
    checkUrl(url);
    const auto branch = optionalText(request, "branch");
    if (!isMissingOrEmptyFolder(path))
        throw GitFailure("repo_exists", path + " exists and is not empty");
    // Must be read before git_clone, which creates the folder itself.
    const bool existed = std::filesystem::exists(path);
    RemoteWork work(request);
    git_clone_options options = GIT_CLONE_OPTIONS_INIT;
    options.fetch_opts.callbacks = callbacksFor(work);
    options.checkout_opts.checkout_strategy = GIT_CHECKOUT_SAFE;
    // Without a branch, libgit2 checks out the remote's default one.
    if (branch)
        options.checkout_branch = branch->c_str();
    git_repository* raw = nullptr;
    const int rc = git_clone(&raw, url.c_str(), path.c_str(), &options);
    RepoHandle repo(raw);
    if (rc < 0) {
        // Leave nothing half-made behind: the folder was missing or empty before.
        std::error_code error;
        // A folder that existed is emptied but kept, and one the clone created is removed whole,
        // which restores the earlier state in both cases. The error_code overloads keep a failed
        // removal from hiding the clone's own error.
        if (existed) {
            for (const auto& entry : std::filesystem::directory_iterator(path, error))
                std::filesystem::remove_all(entry.path(), error);
        } else {
            std::filesystem::remove_all(path, error);
        }
        // rc is negative here, so this throws and the success answer below is not reached.
        work.check(rc, "clone " + withoutUserInfo(url));
    }
    return Json{{"root", path}, {"head", headJson(repo.get())}};
}

} // namespace

void addNetworkOperations(OperationTable& table)
{
    table["clone"] = cloneRepo;
    table["fetch"] = fetch;
    table["pull"] = pull;
    table["push"] = push;
    table["ls_remote"] = lsRemote;
}

} // namespace quorl::git_engine
