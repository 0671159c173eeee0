// Operations that change a repository's refs, index or work tree: commit, checkout, branch_create,
// branch_delete, head_set, mark_resolved, reset, config_set, remote_add, remote_set_url,
// remote_remove, branch_set_upstream.

#include "quorl_git/operations.h"
#include "quorl_git/repo_access.h"
#include "quorl_git/worktree_switch.h"

#include <git2.h>

#include <sys/stat.h>

#include <cstring>

namespace quorl::git_engine {

namespace {

// The handle owns one reference to the index that libgit2 keeps for the repository. Changes made
// through it stay in memory until git_index_write, which is why commit and markResolved both end
// their staging with that call.
IndexHandle repoIndex(git_repository* repo)
{
    git_index* raw = nullptr;
    check(git_repository_index(&raw, repo), "index");
    return IndexHandle(raw);
}

// Uses lstat rather than stat, so a symbolic link counts as present even when its target is gone;
// git tracks the link itself. The repository must have a work tree, because git_repository_workdir
// returns null for a bare one and a std::string cannot be built from null.
bool existsInWorktree(git_repository* repo, const std::string& path)
{
    struct stat info {};
    const std::string full = std::string(git_repository_workdir(repo)) + path;
    return ::lstat(full.c_str(), &info) == 0;
}

// Callback for git_repository_mergehead_foreach. It copies the id because the pointer is only lent
// for the duration of the call, and returns 0 because a non-zero value would end the walk.
int collectMergeHead(const git_oid* oid, void* payload)
{
    static_cast<std::vector<git_oid>*>(payload)->push_back(*oid);
    return 0;
}

// A null tree stands for an empty one, so for a first commit every file counts as a change. No
// similarity detection runs on the diff, so a renamed file counts twice: one deletion plus one
// addition.
std::size_t countChanges(git_repository* repo, git_tree* before, git_tree* after)
{
    git_diff* raw = nullptr;
    if (git_diff_tree_to_tree(&raw, repo, before, after, nullptr) != 0)
        return 0;
    DiffHandle diff(raw);
    return git_diff_num_deltas(diff.get());
}

bool isBlank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Stages the requested files, writes the index out as a tree, collects the parents and creates the
// commit on HEAD. In a merge the parents are HEAD followed by the merge heads, and finishing the
// commit also ends the merge.
Json commit(const Request& request)
{
    RepoHandle repo = openWorktree(request);
    const std::string message = argText(request, "message");
    if (isBlank(message))
        throw GitFailure("invalid_request", "the commit message is empty");
    // No list means stage everything; a list that is present but empty stages nothing and commits
    // the index as it stands.
    const auto paths = optionalTexts(request, "paths");
    const bool allowEmpty = argFlag(request, "allowEmpty", false);
    if (request.args.contains("author") && !request.args["author"].is_null())
        throw GitFailure(
            "invalid_request",
            "\"author\" must be null: commits are signed with the configured identity");

    // This test has to come before staging: adding a path to the index clears its conflict
    // entries, so a file still holding conflict markers would otherwise be committed as if it had
    // been resolved.
    IndexHandle index = repoIndex(repo.get());
    if (git_index_has_conflicts(index.get()))
        throw GitFailure("conflict", "resolve the conflicted files before committing",
                         Json{{"conflicts", conflictsJson(repo.get())}});
    if (paths) {
        for (const std::string& path : *paths) {
            checkRelativePath(path);
            // A listed path that is absent from the work tree is staged as a deletion. If the
            // index cannot drop it, the request goes on, and the error is cleared because libgit2
            // remembers the last one per thread and it could be taken for the cause of a later
            // failure.
            if (existsInWorktree(repo.get(), path))
                check(git_index_add_bypath(index.get(), path.c_str()), "stage " + path);
            else if (git_index_remove_bypath(index.get(), path.c_str()) != 0)
                git_error_clear();
        }
    } else {
        // The pattern matches every path. git_index_add_all brings in new files and skips ignored
        // ones, while git_index_update_all brings entries already in the index in line with the
        // work tree, dropping those whose file is gone.
        const char* everything = "*";
        git_strarray spec{const_cast<char**>(&everything), 1};
        check(git_index_add_all(index.get(), &spec, GIT_INDEX_ADD_DEFAULT, nullptr, nullptr),
              "stage");
        check(git_index_update_all(index.get(), &spec, nullptr, nullptr), "stage");
    }
    check(git_index_write(index.get()), "write index");
    git_oid treeId;
    check(git_index_write_tree(&treeId, index.get()), "write tree");
    git_tree* rawTree = nullptr;
    check(git_tree_lookup(&rawTree, repo.get(), &treeId));
    TreeHandle tree(rawTree);

    std::vector<CommitHandle> parents;
    // On an unborn branch HEAD resolves to no commit, so the list stays empty and the result is a
    // root commit. Otherwise HEAD must go in first: it is the parent the change count is measured
    // against and the one git_commit_create expects to be the current tip.
    if (git_repository_head_unborn(repo.get()) != 1)
        parents.push_back(commitFor(repo.get(), "HEAD"));
    const bool merging = git_repository_state(repo.get()) == GIT_REPOSITORY_STATE_MERGE;
    if (merging) {
        std::vector<git_oid> heads;
        git_repository_mergehead_foreach(repo.get(), collectMergeHead, &heads);
        for (const git_oid& oid : heads) {
            git_commit* raw = nullptr;
            check(git_commit_lookup(&raw, repo.get(), &oid));
            parents.emplace_back(raw);
        }
    }
    TreeHandle parentTree;
    if (!parents.empty()) {
        git_tree* raw = nullptr;
        check(git_commit_tree(&raw, parents.front().get()));
        parentTree.reset(raw);
    }
    const std::size_t changed = countChanges(repo.get(), parentTree.get(), tree.get());
    // A merge may leave the tree identical to its first parent and still has to be recorded, since
    // the commit joins the two histories. It is therefore let through with a count of 0, as is a
    // request with allowEmpty.
    if (changed == 0 && !allowEmpty && !merging)
        throw GitFailure("nothing_to_commit", "there is nothing to commit");

    SignatureHandle author = authorSignature(repo.get(), request.config);
    // These pointers are borrowed from the handles in parents, which must outlive the
    // git_commit_create call.
    std::vector<const git_commit*> parentPointers;
    for (const CommitHandle& parent : parents)
        parentPointers.push_back(parent.get());
    OwnedBuf cleaned;
    // Trims trailing spaces, collapses runs of blank lines and ends the text with one newline:
    // "Fix\n\n\n\nBody  " becomes "Fix\n\nBody\n". The first 0 turns comment stripping off, so
    // lines starting with '#' are kept.
    check(git_message_prettify(&cleaned.buf, message.c_str(), 0, 0));
    git_oid commitId;
    // Naming "HEAD" as the reference to update moves the branch HEAD points to, or creates it if
    // unborn. libgit2 refuses if the first parent is no longer the tip of that branch.
    check(git_commit_create(&commitId, repo.get(), "HEAD", author.get(), author.get(), nullptr,
                            cleaned.text().c_str(), tree.get(), parentPointers.size(),
                            parentPointers.data()),
          "commit");
    // Removes the merge state files such as MERGE_HEAD. It runs only once the commit exists, so a
    // failure earlier leaves the merge in progress; without it the next commit would again take
    // the old merge heads as parents.
    if (merging)
        check(git_repository_state_cleanup(repo.get()));
    return Json{{"oid", oidText(&commitId)}, {"filesChanged", changed}};
}

// A remote-tracking branch "origin/<name>" that checkout may start a local branch from.
std::optional<std::string> remoteTrackingFor(git_repository* repo, const std::string& name)
{
    // The name under origin wins over the name taken as it stands. For "upstream/feature" the
    // first try is "origin/upstream/feature", then "upstream/feature", which lets a caller name
    // another remote.
    for (const std::string& candidate : {"origin/" + name, name}) {
        git_reference* raw = nullptr;
        if (git_branch_lookup(&raw, repo, candidate.c_str(), GIT_BRANCH_REMOTE) == 0) {
            git_reference_free(raw);
            return candidate;
        }
        git_error_clear();
    }
    return std::nullopt;
}

// An existing local branch of the given name always takes precedence. Only when there is none, and
// createFromRemote is set, is a new local branch made from a remote-tracking one and set to follow
// it.
Json checkout(const Request& request)
{
    RepoHandle repo = openWorktree(request);
    std::string branch = argText(request, "branch");
    const std::string dirty = optionalText(request, "dirty").value_or("carry");
    if (dirty != "carry")
        throw GitFailure("invalid_request", "\"dirty\" must be \"carry\"");
    const bool createFromRemote = argFlag(request, "createFromRemote", false);
    git_reference* raw = nullptr;
    if (git_branch_lookup(&raw, repo.get(), branch.c_str(), GIT_BRANCH_LOCAL) == 0) {
        git_reference_free(raw);
        return switchToBranch(repo.get(), request, branch);
    }
    git_error_clear();
    const auto tracking = createFromRemote ? remoteTrackingFor(repo.get(), branch) : std::nullopt;
    if (!tracking)
        throw GitFailure("branch_missing", "no branch " + branch);
    // Drops the part up to the first slash: "origin/feature/x" gives the local name "feature/x".
    const std::string local = tracking->substr(tracking->find('/') + 1);
    checkBranchName(local);
    // The names differ when the caller included the remote, as in "upstream/feature". A local
    // "feature" may then already exist, and it is switched to as it is instead of being created
    // again. When the names are equal, the lookup above has already shown there is no such branch.
    if (local != branch &&
        git_branch_lookup(&raw, repo.get(), local.c_str(), GIT_BRANCH_LOCAL) == 0) {
        git_reference_free(raw);
        return switchToBranch(repo.get(), request, local);
    }
    git_error_clear();
    // The full reference name keeps a local branch or tag with a similar short name from being
    // picked instead.
    CommitHandle start = commitFor(repo.get(), "refs/remotes/" + *tracking);
    // Check out first, so that a refused switch leaves no new branch behind.
    std::vector<std::string> changed =
        checkoutTreeCarrying(repo.get(), request, reinterpret_cast<git_object*>(start.get()));
    git_reference* rawBranch = nullptr;
    check(git_branch_create(&rawBranch, repo.get(), local.c_str(), start.get(), 0),
          "branch " + local);
    ReferenceHandle created(rawBranch);
    check(git_branch_set_upstream(created.get(), tracking->c_str()), "track " + *tracking);
    // HEAD moves last, when the files and the branch are both in place. git_repository_set_head
    // changes only HEAD and leaves index and work tree alone, so the earlier checkout has to have
    // done that part.
    check(git_repository_set_head(repo.get(), git_reference_name(created.get())), "set HEAD");
    return Json{{"name", local},
                {"oid", oidText(git_commit_id(start.get()))},
                {"head", headJson(repo.get())},
                {"changedPaths", changed}};
}

// Works on a bare repository too, unless a checkout is asked for. The tests for a taken name, an
// unborn HEAD and a bare repository all come before the first change.
Json branchCreate(const Request& request)
{
    RepoHandle repo = openForRequest(request);
    const std::string name = argText(request, "name");
    checkBranchName(name);
    const std::string target = optionalText(request, "target").value_or("HEAD");
    const bool checkoutAfter = argFlag(request, "checkout", false);
    git_reference* raw = nullptr;
    if (git_branch_lookup(&raw, repo.get(), name.c_str(), GIT_BRANCH_LOCAL) == 0) {
        git_reference_free(raw);
        throw GitFailure("branch_exists", "branch " + name + " already exists");
    }
    git_error_clear();
    if (target == "HEAD" && git_repository_head_unborn(repo.get()) == 1)
        throw GitFailure("unborn", "the repository has no commit yet to start " + name + " from");
    CommitHandle start = commitFor(repo.get(), target);
    if (checkoutAfter) {
        if (git_repository_is_bare(repo.get()))
            throw GitFailure("bare_repo", "a bare repository has no work tree to check out");
        // As in checkout, the files are switched before the branch is created, so a refusal here
        // leaves no new branch.
        checkoutTreeCarrying(repo.get(), request, reinterpret_cast<git_object*>(start.get()));
    }
    git_reference* rawBranch = nullptr;
    check(git_branch_create(&rawBranch, repo.get(), name.c_str(), start.get(), 0),
          "branch " + name);
    ReferenceHandle created(rawBranch);
    if (checkoutAfter)
        check(git_repository_set_head(repo.get(), git_reference_name(created.get())), "set HEAD");
    return Json{{"name", name},
                {"oid", oidText(git_commit_id(start.get()))},
                {"head", headJson(repo.get())},
                {"changedPaths", Json::array()}};
}

// Deletes a local branch. The force flag lifts only the merge test; the branch that is checked out
// is refused either way.
Json branchDelete(const Request& request)
{
    RepoHandle repo = openForRequest(request);
    const std::string name = argText(request, "name");
    const bool force = argFlag(request, "force", false);
    git_reference* raw = nullptr;
    if (git_branch_lookup(&raw, repo.get(), name.c_str(), GIT_BRANCH_LOCAL) != 0)
        throw GitFailure("branch_missing", "no branch " + name);
    ReferenceHandle ref(raw);
    if (git_branch_is_head(ref.get()) == 1)
        throw GitFailure("invalid_request", "cannot delete " + name + ": it is checked out");
    // With an unborn HEAD there is no commit to compare with, so the merge test is skipped.
    if (!force && git_repository_head_unborn(repo.get()) != 1) {
        CommitHandle head = commitFor(repo.get(), "HEAD");
        const git_oid* tip = git_reference_target(ref.get());
        // A commit is not its own descendant for git_graph_descendant_of, hence the separate
        // equality test. With history A-B-C and HEAD at C, a branch at B passes as an ancestor and
        // one at C passes by equality, while one at D, built on C, is refused.
        const bool merged =
            git_oid_equal(tip, git_commit_id(head.get())) ||
            git_graph_descendant_of(repo.get(), git_commit_id(head.get()), tip) == 1;
        if (!merged)
            throw GitFailure("invalid_request",
                             name + " is not merged into HEAD; delete it with force");
    }
    check(git_branch_delete(ref.get()), "delete " + name);
    return Json::object();
}

// Points HEAD at a branch without touching index or work tree. The branch need not exist: HEAD is
// then unborn, and the next commit creates the branch.
Json headSet(const Request& request)
{
    RepoHandle repo = openForRequest(request);
    const std::string branch = argText(request, "branch");
    checkBranchName(branch);
    check(git_repository_set_head(repo.get(), ("refs/heads/" + branch).c_str()), "set HEAD");
    return Json{{"head", headJson(repo.get())}};
}

// Counts conflicted paths, not index entries: each step of the iterator yields the ancestor, our
// and their side together, so a file with all three stages counts once.
std::size_t conflictCount(git_index* index)
{
    std::size_t count = 0;
    git_index_conflict_iterator* raw = nullptr;
    if (git_index_conflict_iterator_new(&raw, index) != 0)
        return 0;
    ConflictIteratorHandle it(raw);
    const git_index_entry *a, *o, *t;
    while (git_index_conflict_next(&a, &o, &t, it.get()) == 0)
        ++count;
    return count;
}

// Settles one conflicted path in one of three ways: with the given content, with the file as it
// now is in the work tree, or by deleting it. The reply tells how many conflicts are left; at 0
// the conflict test in commit no longer stops the request.
Json markResolved(const Request& request)
{
    RepoHandle repo = openWorktree(request);
    const std::string path = argText(request, "path");
    checkRelativePath(path);
    const auto content = optionalText(request, "content");
    const bool remove = argFlag(request, "remove", false);
    if (remove && content)
        throw GitFailure("invalid_request", "give \"content\" or \"remove\", not both");
    IndexHandle index = repoIndex(repo.get());
    if (remove) {
        removeWorktreeFile(repo.get(), path);
        if (git_index_remove_bypath(index.get(), path.c_str()) != 0)
            git_error_clear();
    } else {
        // The content has to reach the work tree first, because git_index_add_bypath reads the
        // file from there. Without content the file must already exist.
        if (content)
            writeWorktreeFile(repo.get(), path, *content);
        else if (!existsInWorktree(repo.get(), path))
            throw GitFailure("invalid_request",
                             path + " is not in the work tree; give its content or remove it");
        // Stages the file as a normal entry and drops the conflict entries for the path, which is
        // what marks it as resolved.
        check(git_index_add_bypath(index.get(), path.c_str()), "stage " + path);
    }
    check(git_index_write(index.get()), "write index");
    return Json{{"remaining", conflictCount(index.get())}};
}

// Moves the current branch to the target commit. Soft stops there, mixed also resets the index,
// and hard resets the work tree as well. The default is mixed.
Json reset(const Request& request)
{
    RepoHandle repo = openForRequest(request);
    const std::string target = argText(request, "target");
    const std::string mode = optionalText(request, "mode").value_or("mixed");
    git_reset_t kind = GIT_RESET_MIXED;
    if (mode == "soft")
        kind = GIT_RESET_SOFT;
    else if (mode == "hard")
        kind = GIT_RESET_HARD;
    else if (mode != "mixed")
        throw GitFailure("invalid_request", "\"mode\" must be \"soft\", \"mixed\" or \"hard\"");
    CommitHandle commit = commitFor(repo.get(), target);
    // Stays null when HEAD is unborn, so the diff below lists every file of the target.
    TreeHandle before;
    if (git_repository_head_unborn(repo.get()) != 1) {
        CommitHandle head = commitFor(repo.get(), "HEAD");
        git_tree* raw = nullptr;
        check(git_commit_tree(&raw, head.get()));
        before.reset(raw);
    }
    git_tree* rawAfter = nullptr;
    check(git_commit_tree(&rawAfter, commit.get()));
    TreeHandle after(rawAfter);
    Json changed = Json::array();
    git_diff* rawDiff = nullptr;
    // The comparison has to use the HEAD tree read before git_reset, since afterwards HEAD is the
    // target and there would be no difference. It sets commit against commit, so the list does not
    // depend on the mode. A file missing from the target is listed too, as libgit2 fills in the
    // path on both sides of a deletion.
    if (git_diff_tree_to_tree(&rawDiff, repo.get(), before.get(), after.get(), nullptr) == 0) {
        DiffHandle diff(rawDiff);
        for (std::size_t i = 0, n = git_diff_num_deltas(diff.get()); i < n; ++i)
            changed.push_back(git_diff_get_delta(diff.get(), i)->new_file.path);
    }
    // Only a hard reset checks files out, so these options have no effect in the other two modes.
    git_checkout_options options = GIT_CHECKOUT_OPTIONS_INIT;
    options.checkout_strategy = GIT_CHECKOUT_FORCE;
    check(git_reset(repo.get(), reinterpret_cast<git_object*>(commit.get()), kind, &options),
          "reset");
    return Json{{"oid", oidText(git_commit_id(commit.get()))}, {"changedPaths", changed}};
}

// Applies a set of key and value pairs to the repository's configuration. A text sets the key,
// null removes it, and other types are refused: "true" is accepted, a bare true is not.
Json configSet(const Request& request)
{
    RepoHandle repo = openForRequest(request);
    auto it = request.args.find("values");
    if (it == request.args.end() || !it->is_object())
        throw GitFailure("invalid_request", "\"values\" must be an object");
    git_config* rawAll = nullptr;
    check(git_repository_config(&rawAll, repo.get()), "config");
    ConfigHandle all(rawAll);
    // The combined configuration also covers the user's and the system's files. Opening just the
    // local level confines both writes and deletions to the repository's own file.
    git_config* rawLocal = nullptr;
    check(git_config_open_level(&rawLocal, all.get(), GIT_CONFIG_LEVEL_LOCAL), "config");
    ConfigHandle local(rawLocal);
    for (auto& [key, value] : it->items()) {
        if (value.is_null()) {
            // Removing a key that is not set is no error, so the same request can be repeated.
            if (git_config_delete_entry(local.get(), key.c_str()) != 0)
                git_error_clear();
        } else if (value.is_string()) {
            check(git_config_set_string(local.get(), key.c_str(), value.get<std::string>().c_str()),
                  key);
        } else {
            throw GitFailure("invalid_request", "the value of " + key + " must be a text");
        }
    }
    return Json::object();
}

// Turns a failed lookup into remote_missing. remoteSetUrl and remoteRemove call it for that check
// alone and let the returned handle free the remote at once.
RemoteHandle lookupRemote(git_repository* repo, const std::string& name)
{
    git_remote* raw = nullptr;
    if (git_remote_lookup(&raw, repo, name.c_str()) != 0)
        throw GitFailure("remote_missing", "no remote " + name);
    return RemoteHandle(raw);
}

void checkRemoteUrl(const std::string& url)
{
    // The empty test must come first, as front() on an empty string is undefined. A leading '-' is
    // refused because a command-line program would read such text as an option.
    if (url.empty() || url.front() == '-')
        throw GitFailure("invalid_request",
                         "\"" + withoutUserInfo(url) + "\" is not a remote address");
}

Json remoteAdd(const Request& request)
{
    RepoHandle repo = openForRequest(request);
    const std::string name = optionalText(request, "name").value_or("origin");
    const std::string url = argText(request, "url");
    checkRemoteUrl(url);
    git_remote* raw = nullptr;
    if (git_remote_lookup(&raw, repo.get(), name.c_str()) == 0) {
        git_remote_free(raw);
        throw GitFailure("remote_exists", "remote " + name + " already exists");
    }
    git_error_clear();
    // Besides the address, this stores the default fetch rule, which maps the remote's branches to
    // refs/remotes/<name>/, the place where remoteTrackingFor looks for them.
    check(git_remote_create(&raw, repo.get(), name.c_str(), url.c_str()), "remote " + name);
    git_remote_free(raw);
    return Json::object();
}

Json remoteSetUrl(const Request& request)
{
    RepoHandle repo = openForRequest(request);
    const std::string name = optionalText(request, "name").value_or("origin");
    const std::string url = argText(request, "url");
    checkRemoteUrl(url);
    // git_remote_set_url only writes configuration and does not require the remote to exist, so
    // without this lookup a mistyped name would gain an address of its own.
    lookupRemote(repo.get(), name);
    check(git_remote_set_url(repo.get(), name.c_str(), url.c_str()), "remote " + name);
    return Json::object();
}

Json remoteRemove(const Request& request)
{
    RepoHandle repo = openForRequest(request);
    const std::string name = optionalText(request, "name").value_or("origin");
    lookupRemote(repo.get(), name);
    // Removes the remote's settings together with its remote-tracking branches, so checkout can no
    // longer start a local branch from them.
    check(git_remote_delete(repo.get(), name.c_str()), "remove " + name);
    return Json::object();
}

// Sets the branch that a local branch follows, given in short form such as "origin/main". Leaving
// upstream out removes the current setting, because libgit2 takes a null name as a request to
// unset it.
Json branchSetUpstream(const Request& request)
{
    RepoHandle repo = openForRequest(request);
    const std::string name = argText(request, "name");
    const auto upstream = optionalText(request, "upstream");
    git_reference* raw = nullptr;
    if (git_branch_lookup(&raw, repo.get(), name.c_str(), GIT_BRANCH_LOCAL) != 0)
        throw GitFailure("branch_missing", "no branch " + name);
    ReferenceHandle ref(raw);
    // The code is kept instead of going straight to check, so that an unknown or malformed
    // upstream name is reported as ref_missing; other failures still go through check.
    const int rc = git_branch_set_upstream(ref.get(), upstream ? upstream->c_str() : nullptr);
    if (rc == GIT_ENOTFOUND || rc == GIT_EINVALIDSPEC)
        throw GitFailure("ref_missing", "no remote-tracking branch " + upstream.value_or(""));
    check(rc, "upstream of " + name);
    return Json::object();
}

} // namespace

// The keys are the operation names that requests use. The functions above are local to this file,
// so an operation can be reached from outside only through its entry here.
void addChangeOperations(OperationTable& table)
{
    table["commit"] = commit;
    table["checkout"] = checkout;
    table["branch_create"] = branchCreate;
    table["branch_delete"] = branchDelete;
    table["head_set"] = headSet;
    table["mark_resolved"] = markResolved;
    table["reset"] = reset;
    table["config_set"] = configSet;
    table["remote_add"] = remoteAdd;
    table["remote_set_url"] = remoteSetUrl;
    table["remote_remove"] = remoteRemove;
    table["branch_set_upstream"] = branchSetUpstream;
}

} // namespace quorl::git_engine
