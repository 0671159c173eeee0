// Bringing another line of history into the current branch: merge (fast-forward only, merge
// commit, or rebase), rebase, continue, abort, and the three-way file merge of a conflict.
// Rebases run on disk, as git's own do, so `git status` sees them and can take them over.

#include "quorl_git/operations.h"
#include "quorl_git/repo_access.h"
#include "quorl_git/worktree_switch.h"

#include <git2.h>

#include <cstring>

namespace quorl::git_engine {

namespace {

// Folds another line of history into the checked-out branch and reports the result as one JSON
// shape. integrate is the common gate: merge, rebase and the network code's pull go through it,
// and it picks a fast-forward, a merge commit or a rebase. Progress is kept in the repository on
// disk rather than in this process, so work that stops at a conflict returns normally and a later
// request continues or aborts it. commitMerge and runRebase serve both the first attempt and the
// continuation. mergeFile stands apart: it merges three blobs in memory and writes nothing back.
Json outcome(const char* result, git_repository* repo, std::vector<std::string> changed = {})
{
    Json head = headJson(repo);
    return Json{{"result", result},
                {"oid", head["oid"]},
                {"changedPaths", changed},
                {"conflicts", conflictsJson(repo)},
                {"state", stateWord(repo)}};
}

// Diffs the trees of the two commits. The callers ask after the branch has moved, so a commit that
// cannot be loaded gives an empty list instead of failing an operation that already took effect.
std::vector<std::string> changedBetween(git_repository* repo, const git_oid* from,
                                        const git_oid* to)
{
    std::vector<std::string> paths;
    git_commit *a = nullptr, *b = nullptr;
    // The handles do not exist yet at this point, so a commit found by the first lookup must be
    // freed by hand when the second fails; freeing null is harmless.
    if (git_commit_lookup(&a, repo, from) != 0 || git_commit_lookup(&b, repo, to) != 0) {
        git_commit_free(a);
        git_error_clear();
        return paths;
    }
    CommitHandle ca(a), cb(b);
    git_tree *ta = nullptr, *tb = nullptr;
    git_commit_tree(&ta, a);
    git_commit_tree(&tb, b);
    TreeHandle treeA(ta), treeB(tb);
    git_diff* raw = nullptr;
    if (git_diff_tree_to_tree(&raw, repo, ta, tb, nullptr) == 0) {
        DiffHandle diff(raw);
        // libgit2 fills new_file.path for a deleted file too, so deletions are listed. No
        // similarity search is run, so a renamed file appears under both its old and its new path.
        for (std::size_t i = 0, n = git_diff_num_deltas(diff.get()); i < n; ++i)
            paths.emplace_back(git_diff_get_delta(diff.get(), i)->new_file.path);
    }
    return paths;
}

// Tries the text as a reference name first and as any other revision second. Building from the
// reference keeps the branch name with the commit, which libgit2 uses when it words the merge
// message; a bare commit id has no name to keep.
AnnotatedHandle annotated(git_repository* repo, const std::string& rev)
{
    git_reference* rawRef = nullptr;
    git_annotated_commit* raw = nullptr;
    if (git_reference_dwim(&rawRef, repo, rev.c_str()) == 0) {
        ReferenceHandle ref(rawRef);
        check(git_annotated_commit_from_ref(&raw, repo, ref.get()), rev);
        return AnnotatedHandle(raw);
    }
    // The failed name lookup is expected here, so its error is dropped before the second attempt
    // can leave one of its own.
    git_error_clear();
    CommitHandle commit = commitFor(repo, rev);
    check(git_annotated_commit_lookup(&raw, repo, git_commit_id(commit.get())), rev);
    return AnnotatedHandle(raw);
}

// Needs an attached HEAD with a commit and a target that descends from it; integrate establishes
// both before calling.
Json fastForward(git_repository* repo, const Request& request, const git_oid* target)
{
    git_reference* rawHead = nullptr;
    // This resolves HEAD to the branch it names, so the later set_target moves the branch and HEAD
    // stays attached to it.
    check(git_repository_head(&rawHead, repo), "HEAD");
    ReferenceHandle head(rawHead);
    const git_oid before = *git_reference_target(head.get());
    git_commit* rawCommit = nullptr;
    check(git_commit_lookup(&rawCommit, repo, target));
    CommitHandle commit(rawCommit);
    // The files are switched before the reference moves. If the checkout fails, the branch still
    // names the old commit; in the other order it would name a commit whose files were never
    // written.
    checkoutTreeCarrying(repo, request, reinterpret_cast<git_object*>(commit.get()));
    git_reference* rawMoved = nullptr;
    check(git_reference_set_target(&rawMoved, head.get(), target, "fast-forward"), "fast-forward");
    git_reference_free(rawMoved);
    return outcome("fast_forward", repo, changedBetween(repo, &before, target));
}

// Strips the namespace for messages: "refs/heads/topic" becomes "topic" and
// "refs/remotes/origin/main" becomes "origin/main". Other text is returned as it came.
std::string shortName(const std::string& rev)
{
    for (const char* prefix : {"refs/heads/", "refs/remotes/"})
        if (rev.rfind(prefix, 0) == 0)
            return rev.substr(std::strlen(prefix));
    return rev;
}

// Turns the index and the recorded merge heads into a commit. mergeCommit calls it right after
// git_merge, and continueOperation calls it once the user has resolved the conflicts, so it takes
// what it needs from the repository and not from the caller.
Json commitMerge(git_repository* repo, const Request& request, const std::string& message)
{
    git_index* rawIndex = nullptr;
    check(git_repository_index(&rawIndex, repo));
    IndexHandle index(rawIndex);
    // A conflict is a normal result, not a failure. Returning before any cleanup leaves the merge
    // state on disk for a later continue or abort.
    if (git_index_has_conflicts(index.get()))
        return outcome("conflict", repo);
    git_oid treeId;
    check(git_index_write_tree(&treeId, index.get()), "write tree");
    git_tree* rawTree = nullptr;
    check(git_tree_lookup(&rawTree, repo, &treeId));
    TreeHandle tree(rawTree);
    // Order matters: HEAD's commit must be the first parent, both because git reads the first
    // parent as the branch merged into and because git_commit_create refuses to update a reference
    // whose tip is not the first parent.
    std::vector<CommitHandle> parents;
    parents.push_back(commitFor(repo, "HEAD"));
    std::vector<git_oid> heads;
    // The other parents come from MERGE_HEAD, which git_merge wrote, so a continuation in a new
    // process finds them as well. Returning zero keeps the iteration going.
    git_repository_mergehead_foreach(
        repo,
        [](const git_oid* oid, void* payload) {
            static_cast<std::vector<git_oid>*>(payload)->push_back(*oid);
            return 0;
        },
        &heads);
    for (const git_oid& oid : heads) {
        git_commit* raw = nullptr;
        check(git_commit_lookup(&raw, repo, &oid));
        parents.emplace_back(raw);
    }
    // These pointers only borrow from parents, which must stay alive and unchanged until the
    // commit is created.
    std::vector<const git_commit*> pointers;
    for (auto& parent : parents)
        pointers.push_back(parent.get());
    SignatureHandle author = authorSignature(repo, request.config);
    git_oid id;
    const git_oid before = *git_commit_id(parents.front().get());
    check(git_commit_create(&id, repo, "HEAD", author.get(), author.get(), nullptr, message.c_str(),
                            tree.get(), pointers.size(), pointers.data()),
          "merge commit");
    // Clears the merge files only after the commit exists. Doing it earlier would lose the
    // merged-in parent and the message if the commit failed.
    check(git_repository_state_cleanup(repo));
    return outcome("merged", repo, changedBetween(repo, &before, &id));
}

// Prefers the message stored in the repository, which git_merge prepares and the user may have
// edited since. A missing or empty one yields the fallback.
std::string mergeMessage(git_repository* repo, const std::string& fallback)
{
    OwnedBuf message;
    if (git_repository_message(&message.buf, repo) == 0 && message.buf.size > 0)
        return message.text();
    git_error_clear();
    return fallback;
}

Json mergeCommit(git_repository* repo, const Request& request, git_annotated_commit* theirs,
                 const std::string& name)
{
    // Check the identity before the work tree changes, so a missing one leaves nothing half done.
    authorSignature(repo, request.config);
    git_merge_options mergeOptions = GIT_MERGE_OPTIONS_INIT;
    git_checkout_options checkoutOptions = GIT_CHECKOUT_OPTIONS_INIT;
    // ALLOW_CONFLICTS lets the checkout write conflicted files with their markers instead of
    // refusing, while SAFE still protects local changes.
    checkoutOptions.checkout_strategy = GIT_CHECKOUT_SAFE | GIT_CHECKOUT_ALLOW_CONFLICTS;
    const git_annotated_commit* heads[] = {theirs};
    const int rc = git_merge(repo, heads, 1, &mergeOptions, &checkoutOptions);
    // This code means that local files stand in the way of the checkout. Conflicts between the two
    // histories do not arrive here; they are left in the index, where commitMerge finds them.
    if (rc == GIT_ECONFLICT)
        throw GitFailure("dirty_worktree", "uncommitted changes would be overwritten by the merge");
    check(rc, "merge " + name);
    return commitMerge(repo, request, mergeMessage(repo, "Merge branch '" + name + "'\n"));
}

// Applies the rebase's remaining steps; stops at the first conflict.
Json runRebase(git_repository* repo, const Request& request, git_rebase* rebase)
{
    SignatureHandle committer = authorSignature(repo, request.config);
    // Counts the whole rebase, steps already done included, so the total stays the same across
    // continuations.
    const std::size_t total = git_rebase_operation_entrycount(rebase);
    git_rebase_operation* step = nullptr;
    int rc = 0;
    // Each call applies the next commit's changes to the index and work tree without committing
    // them. Conflicts still return 0, which is why the index is inspected below.
    while ((rc = git_rebase_next(&step, rebase)) == 0) {
        // Stopping here leaves a step applied but not committed, and that is the position
        // continueOperation picks up from.
        request.throwIfCancelled();
        git_index* rawIndex = nullptr;
        check(git_repository_index(&rawIndex, repo));
        IndexHandle index(rawIndex);
        if (git_index_has_conflicts(index.get())) {
            Json result = outcome("conflict", repo);
            // The current operation counts from zero: a conflict in the third of five commits
            // gives 2 + 1, reported as step 3 of total 5.
            result["step"] = git_rebase_operation_current(rebase) + 1;
            result["total"] = total;
            return result;
        }
        git_oid id;
        // The null author and message keep those of the original commit; only the committer is
        // new.
        const int committed =
            git_rebase_commit(&id, rebase, nullptr, committer.get(), nullptr, nullptr);
        // The change is already present upstream, so there is nothing to commit and the step is
        // skipped.
        if (committed == GIT_EAPPLIED) {
            git_error_clear();
            continue;
        }
        check(committed, "rebase");
    }
    // ITEROVER is the regular end of the steps; other codes are real failures and must not reach
    // git_rebase_finish.
    if (rc != GIT_ITEROVER)
        check(rc, "rebase");
    check(git_rebase_finish(rebase, committer.get()), "rebase");
    Json result = outcome("rebased", repo);
    result["total"] = total;
    return result;
}

Json rebaseOnto(git_repository* repo, const Request& request, git_annotated_commit* upstream)
{
    authorSignature(repo, request.config);
    git_rebase_options options = GIT_REBASE_OPTIONS_INIT;
    options.checkout_options.checkout_strategy = GIT_CHECKOUT_SAFE;
    git_rebase* raw = nullptr;
    // The null branch means the current one, and the null onto means that the commits are replayed
    // on top of upstream itself.
    const int rc = git_rebase_init(&raw, repo, nullptr, upstream, nullptr, &options);
    if (rc == GIT_ECONFLICT || rc == GIT_EUNCOMMITTED)
        throw GitFailure("dirty_worktree",
                         "uncommitted changes would be overwritten by the rebase");
    check(rc, "rebase");
    RebaseHandle rebase(raw);
    return runRebase(repo, request, rebase.get());
}

// Starting a second operation would mix its state files with those of the first. The state word is
// also passed as detail, so the caller can tell which operation to continue or abort.
void refuseBusy(git_repository* repo)
{
    const std::string state = stateWord(repo);
    if (state != "clean")
        throw GitFailure("in_progress",
                         "a " + state + " is in progress; continue or abort it first",
                         Json{{"state", state}});
}

Json mergeOperation(const Request& request)
{
    RepoHandle repo = openWorktree(request);
    return integrate(repo.get(), request, argText(request, "branch"),
                     optionalText(request, "strategy").value_or("merge"));
}

Json rebaseOperation(const Request& request)
{
    RepoHandle repo = openWorktree(request);
    return integrate(repo.get(), request, argText(request, "onto"), "rebase");
}

// Resumes from what is on disk. Only merge and rebase can be continued, although abortOperation
// also accepts a revert or cherry-pick.
Json continueOperation(const Request& request)
{
    RepoHandle repo = openWorktree(request);
    const std::string state = stateWord(repo.get());
    if (state == "merge")
        return commitMerge(repo.get(), request, mergeMessage(repo.get(), "Merge\n"));
    if (state == "rebase") {
        git_rebase_options options = GIT_REBASE_OPTIONS_INIT;
        git_rebase* raw = nullptr;
        check(git_rebase_open(&raw, repo.get(), &options), "rebase");
        RebaseHandle rebase(raw);
        git_index* rawIndex = nullptr;
        check(git_repository_index(&rawIndex, repo.get()));
        IndexHandle index(rawIndex);
        // Unresolved files leave everything as it was, so the same request can be repeated after
        // they are resolved.
        if (git_index_has_conflicts(index.get()))
            return outcome("conflict", repo.get());
        SignatureHandle committer = authorSignature(repo.get(), request.config);
        git_oid id;
        // The stopped step must be committed before runRebase asks for the next one, or its
        // resolution would not become a commit. A resolution that leaves no change counts as
        // already applied, and the step is passed over.
        const int rc =
            git_rebase_commit(&id, rebase.get(), nullptr, committer.get(), nullptr, nullptr);
        if (rc == GIT_EAPPLIED)
            git_error_clear();
        else
            check(rc, "rebase");
        return runRebase(repo.get(), request, rebase.get());
    }
    if (state == "clean")
        throw GitFailure("not_in_progress", "no merge or rebase is in progress");
    throw GitFailure("unsupported_op",
                     "continuing a " + state + " is not supported; finish it with git");
}

// A rebase is undone by libgit2, which returns to the original branch; the other supported states
// are undone by a hard reset to HEAD.
Json abortOperation(const Request& request)
{
    RepoHandle repo = openWorktree(request);
    const std::string state = stateWord(repo.get());
    if (state == "rebase") {
        git_rebase_options options = GIT_REBASE_OPTIONS_INIT;
        git_rebase* raw = nullptr;
        check(git_rebase_open(&raw, repo.get(), &options), "rebase");
        RebaseHandle rebase(raw);
        check(git_rebase_abort(rebase.get()), "abort rebase");
        return outcome("aborted", repo.get());
    }
    if (state == "merge" || state == "revert" || state == "cherry_pick") {
        // The operation began on a clean tree (a dirty one is refused), so resetting to HEAD drops
        // only what it brought in.
        CommitHandle head = commitFor(repo.get(), "HEAD");
        git_checkout_options options = GIT_CHECKOUT_OPTIONS_INIT;
        options.checkout_strategy = GIT_CHECKOUT_FORCE;
        check(git_reset(repo.get(), reinterpret_cast<git_object*>(head.get()), GIT_RESET_HARD,
                        &options),
              "abort");
        // Removes the files that mark the operation as under way, so that later requests are not
        // turned away by refuseBusy.
        check(git_repository_state_cleanup(repo.get()));
        return outcome("aborted", repo.get());
    }
    if (state == "clean")
        throw GitFailure("not_in_progress", "no merge or rebase is in progress");
    throw GitFailure("unsupported_op",
                     "aborting a " + state + " is not supported; finish it with git");
}

// Separates a side that has no blob from one whose blob is empty: both return empty text, but
// present is true only for the second. An id that is malformed or names no blob throws.
std::string blobText(git_repository* repo, const std::optional<std::string>& oid, bool& present)
{
    present = false;
    if (!oid)
        return {};
    git_oid id;
    if (git_oid_fromstr(&id, oid->c_str()) != 0)
        throw GitFailure("invalid_request", "\"" + *oid + "\" is not an object id");
    git_blob* raw = nullptr;
    if (git_blob_lookup(&raw, repo, &id) != 0)
        throw GitFailure("object_missing", "no blob " + *oid);
    BlobHandle blob(raw);
    present = true;
    return std::string(static_cast<const char*>(git_blob_rawcontent(blob.get())),
                       std::size_t(git_blob_rawsize(blob.get())));
}

// Only reads objects by id, so a bare repository or an ongoing conflict is no obstacle as far as
// the merge itself goes. The path serves as a name for the merge and the answer; the file there is
// not opened.
Json mergeFile(const Request& request)
{
    RepoHandle repo = openForRequest(request);
    const std::string path = argText(request, "path");
    checkRelativePath(path);
    const std::string favor = optionalText(request, "favor").value_or("normal");
    git_merge_file_options options = GIT_MERGE_FILE_OPTIONS_INIT;
    if (favor == "ours")
        options.favor = GIT_MERGE_FILE_FAVOR_OURS;
    else if (favor == "theirs")
        options.favor = GIT_MERGE_FILE_FAVOR_THEIRS;
    else if (favor == "union")
        options.favor = GIT_MERGE_FILE_FAVOR_UNION;
    else if (favor != "normal")
        throw GitFailure("invalid_request", "\"favor\" must be normal, ours or theirs");
    // Labels appear beside the conflict markers. One that is missing or not a string keeps its
    // default.
    std::string ourLabel = "ours";
    std::string theirLabel = "theirs";
    if (auto labels = request.args.find("labels");
        labels != request.args.end() && labels->is_object()) {
        if (labels->contains("ours") && (*labels)["ours"].is_string())
            ourLabel = (*labels)["ours"].get<std::string>();
        if (labels->contains("theirs") && (*labels)["theirs"].is_string())
            theirLabel = (*labels)["theirs"].get<std::string>();
    }
    // The options store bare pointers, so both label strings must outlive the git_merge_file call.
    options.our_label = ourLabel.c_str();
    options.their_label = theirLabel.c_str();
    options.ancestor_label = "base";
    bool hasAncestor, hasOurs, hasTheirs;
    const std::string ancestor =
        blobText(repo.get(), optionalText(request, "ancestor"), hasAncestor);
    const std::string ours = blobText(repo.get(), optionalText(request, "ours"), hasOurs);
    const std::string theirs = blobText(repo.get(), optionalText(request, "theirs"), hasTheirs);
    // An absent side keeps the initialiser's null pointer and zero size. A present one points into
    // the strings above without copying them, and 0100644 is git's mode for a regular,
    // non-executable file.
    auto input = [&](const std::string& bytes, bool present) {
        git_merge_file_input in = GIT_MERGE_FILE_INPUT_INIT;
        if (present) {
            in.ptr = bytes.data();
            in.size = bytes.size();
            in.path = path.c_str();
            in.mode = 0100644;
        }
        return in;
    };
    git_merge_file_input a = input(ancestor, hasAncestor);
    git_merge_file_input o = input(ours, hasOurs);
    git_merge_file_input t = input(theirs, hasTheirs);
    git_merge_file_result merged{};
    check(git_merge_file(&merged, &a, &o, &t, &options), "merge " + path);
    // Length and pointer are used together, since blob text may hold zero bytes. The copy has to
    // be made before the result is freed.
    std::string content(merged.ptr ? merged.ptr : "", merged.len);
    const bool automergeable = merged.automergeable != 0;
    git_merge_file_result_free(&merged);
    return Json{{"path", path},
                {"automergeable", automergeable},
                {"encoding", "utf8"},
                {"content", content}};
}

} // namespace

// Checks run before anything is changed: strategy, ongoing operation, detached HEAD, upstream,
// unborn branch, local changes. The strategy matters only once the histories have diverged; an
// up-to-date or fast-forwardable branch is handled the same way under all three.
Json integrate(git_repository* repo, const Request& request, const std::string& upstream,
               const std::string& strategy)
{
    if (strategy != "ff_only" && strategy != "merge" && strategy != "rebase")
        throw GitFailure("invalid_request", "\"strategy\" must be ff_only, merge or rebase");
    refuseBusy(repo);
    // With a detached HEAD there is no branch to move, so the new commits would belong to none.
    if (git_repository_head_detached(repo) == 1)
        throw GitFailure("detached_head", "HEAD is detached; check out a branch first");
    AnnotatedHandle theirs = annotated(repo, upstream);
    if (git_repository_head_unborn(repo) == 1)
        throw GitFailure("unborn", "the current branch has no commit yet");
    refuseDirtyTree(repo, strategy == "rebase" ? "rebase" : "merge");
    git_merge_analysis_t analysis;
    git_merge_preference_t preference;
    const git_annotated_commit* heads[] = {theirs.get()};
    check(git_merge_analysis(&analysis, &preference, repo, heads, 1), "merge analysis");
    if (analysis & GIT_MERGE_ANALYSIS_UP_TO_DATE)
        return outcome("up_to_date", repo);
    // libgit2 sets the fast-forward bit together with the one for a normal merge, so this must be
    // tested before falling through to a merge or rebase.
    if (analysis & GIT_MERGE_ANALYSIS_FASTFORWARD)
        return fastForward(repo, request, git_annotated_commit_id(theirs.get()));
    if (strategy == "ff_only")
        throw GitFailure("non_fast_forward", "the branches have diverged; " + shortName(upstream) +
                                                 " cannot be fast-forwarded");
    if (strategy == "rebase")
        return rebaseOnto(repo, request, theirs.get());
    return mergeCommit(repo, request, theirs.get(), shortName(upstream));
}

void addIntegrateOperations(OperationTable& table)
{
    table["merge"] = mergeOperation;
    table["rebase"] = rebaseOperation;
    table["continue"] = continueOperation;
    table["abort"] = abortOperation;
    table["merge_file"] = mergeFile;
}

} // namespace quorl::git_engine
