/*
 * Switches a work tree to another commit through libgit2's safe checkout and reports the paths
 * that changed. The branch switch looks up the local branch, peels it to a commit, checks that
 * tree out and only then moves HEAD, so a failed or cancelled checkout leaves HEAD where it was.
 * During the checkout a notify callback collects paths in a watch structure on the caller's stack
 * and also polls the request for cancellation. Failures leave as exceptions carrying an error
 * code.
 */
#include "quorl_git/worktree_switch.h"

#include "quorl_git/repo_access.h"

namespace quorl::git_engine {

namespace {

struct CheckoutWatch {
    const Request* request;
    std::vector<std::string> collisions;
    std::vector<std::string> changed;
};

int onCheckoutNotify(git_checkout_notify_t why, const char* path, const git_diff_file*,
                     const git_diff_file*, const git_diff_file*, void* payload)
{
    auto& watch = *static_cast<CheckoutWatch*>(payload);
    // A nonzero return makes libgit2 abandon the checkout and hand the same value back from
    // git_checkout_tree, which is how the caller recognises a cancelled request.
    if (watch.request->isCancelled())
        return GIT_EUSER;
    if (why == GIT_CHECKOUT_NOTIFY_CONFLICT || why == GIT_CHECKOUT_NOTIFY_DIRTY)
        watch.collisions.emplace_back(path);
    else if (why == GIT_CHECKOUT_NOTIFY_UPDATED)
        watch.changed.emplace_back(path);
    return 0;
}

} // namespace

std::vector<std::string> checkoutTreeCarrying(git_repository* repo, const Request& request,
                                              git_object* tree)
{
    CheckoutWatch watch{&request, {}, {}};
    git_checkout_options options = GIT_CHECKOUT_OPTIONS_INIT;
    options.checkout_strategy = GIT_CHECKOUT_SAFE;
    options.notify_flags = GIT_CHECKOUT_NOTIFY_CONFLICT | GIT_CHECKOUT_NOTIFY_UPDATED;
    options.notify_cb = onCheckoutNotify;
    options.notify_payload = &watch;
    const int rc = git_checkout_tree(repo, tree, &options);
    if (rc == GIT_EUSER)
        request.throwIfCancelled();
    // Tested before the general check so that a collision is reported as dirty_worktree with its
    // paths and not as a plain checkout error.
    if (rc == GIT_ECONFLICT || !watch.collisions.empty())
        throw GitFailure("dirty_worktree",
                         "uncommitted changes would be overwritten: " +
                             std::to_string(watch.collisions.size()) + " file(s)",
                         Json{{"paths", watch.collisions}});
    check(rc, "checkout");
    return watch.changed;
}

void checkBranchName(const std::string& name)
{
    int valid = 0;
    const std::string ref = "refs/heads/" + name;
    // The leading dash needs its own test, because "refs/heads/-x" passes as a reference name
    // although git refuses "-x" as a branch.
    if (name.empty() || name.front() == '-' ||
        git_reference_name_is_valid(&valid, ref.c_str()) != 0 || !valid)
        throw GitFailure("invalid_request", "\"" + name + "\" is not a valid branch name");
}

Json switchToBranch(git_repository* repo, const Request& request, const std::string& name)
{
    git_reference* rawRef = nullptr;
    if (git_branch_lookup(&rawRef, repo, name.c_str(), GIT_BRANCH_LOCAL) != 0)
        throw GitFailure("branch_missing", "no branch " + name);
    ReferenceHandle ref(rawRef);
    git_object* rawCommit = nullptr;
    check(git_reference_peel(&rawCommit, ref.get(), GIT_OBJECT_COMMIT), name);
    ObjectHandle commit(rawCommit);
    std::vector<std::string> changed = checkoutTreeCarrying(repo, request, commit.get());
    // HEAD moves by reference name, not by commit id, so it stays attached to the branch. It must
    // follow the checkout, which throws on failure.
    check(git_repository_set_head(repo, git_reference_name(ref.get())), "set HEAD");
    return Json{{"name", name},
                {"oid", oidText(git_object_id(commit.get()))},
                {"head", headJson(repo)},
                {"changedPaths", changed}};
}

} // namespace quorl::git_engine
