// Operations that read a repository or make one: open, init, status, log, branches, remote_list,
// config_get, read_tree, show_blob, diff_name_status.

#include "quorl_git/operations.h"
#include "quorl_git/repo_access.h"

#include <git2.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <set>

namespace quorl::git_engine {

namespace {

// Budget for the text and paths read_tree gathers; show_blob derives its own size limit from it.
constexpr std::size_t kMaxReplyBytes = 16u * 1024u * 1024u;

Json repoStateJson(git_repository* repo)
{
    // A bare repository has no working directory, so its git directory serves as the root.
    const char* workdir = git_repository_workdir(repo);
    std::string root = workdir ? workdir : git_repository_path(repo);
    // libgit2 ends directory paths with a slash. The size test keeps "/" itself from becoming
    // empty.
    if (root.size() > 1 && root.back() == '/')
        root.pop_back();
    std::string gitDir = git_repository_path(repo);
    if (gitDir.size() > 1 && gitDir.back() == '/')
        gitDir.pop_back();
    return Json{{"root", root},
                {"gitDir", gitDir},
                {"isBare", git_repository_is_bare(repo) == 1},
                {"state", stateWord(repo)},
                {"head", headJson(repo)}};
}

Json openRepo(const Request& request)
{
    RepoHandle repo = openForRequest(request);
    return repoStateJson(repo.get());
}

Json initRepo(const Request& request)
{
    const std::string path = repoPath(request);
    const std::string branch = optionalText(request, "initialBranch").value_or("main");
    const bool bare = argFlag(request, "bare", false);
    git_repository* existing = nullptr;
    // Without the search flag libgit2 would also find a repository in a parent folder, and
    // creating one inside another would be refused.
    if (git_repository_open_ext(&existing, path.c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH, nullptr) ==
        0) {
        git_repository_free(existing);
        throw GitFailure("repo_exists", path + " is already a git repository");
    }
    if (std::filesystem::exists(path) && !std::filesystem::is_directory(path))
        throw GitFailure("io", path + " is a file, not a folder");
    git_repository_init_options options = GIT_REPOSITORY_INIT_OPTIONS_INIT;
    // MKPATH creates missing folders. NO_REINIT makes libgit2 refuse an existing repository, which
    // covers one that appears after the probe above.
    options.flags = GIT_REPOSITORY_INIT_MKPATH | GIT_REPOSITORY_INIT_NO_REINIT;
    if (bare)
        options.flags |= GIT_REPOSITORY_INIT_BARE;
    // The options hold just a pointer to this text, so it needs a named variable that lives until
    // the init call has returned.
    const std::string headRef = "refs/heads/" + branch;
    options.initial_head = headRef.c_str();
    git_repository* raw = nullptr;
    check(git_repository_init_ext(&raw, path.c_str(), &options), "init " + path);
    RepoHandle repo(raw);
    return repoStateJson(repo.get());
}

// The status is a bit mask and several bits may be set; the first match wins. A staged file that
// was both renamed and modified is reported as "renamed".
const char* indexWord(unsigned status)
{
    if (status & GIT_STATUS_INDEX_NEW)
        return "added";
    if (status & GIT_STATUS_INDEX_DELETED)
        return "deleted";
    if (status & GIT_STATUS_INDEX_RENAMED)
        return "renamed";
    if (status & GIT_STATUS_INDEX_TYPECHANGE)
        return "typechange";
    if (status & GIT_STATUS_INDEX_MODIFIED)
        return "modified";
    return "none";
}

// The same first-match rule for the working tree side, so a deleted file is "deleted" whatever
// later bits are set.
const char* worktreeWord(unsigned status)
{
    if (status & GIT_STATUS_IGNORED)
        return "ignored";
    if (status & GIT_STATUS_WT_NEW)
        return "untracked";
    if (status & GIT_STATUS_WT_DELETED)
        return "deleted";
    if (status & GIT_STATUS_WT_RENAMED)
        return "renamed";
    if (status & GIT_STATUS_WT_TYPECHANGE)
        return "typechange";
    if (status & GIT_STATUS_WT_UNREADABLE)
        return "unreadable";
    if (status & GIT_STATUS_WT_MODIFIED)
        return "modified";
    return "none";
}

// The upstream's short name ("origin/main") and the ahead/behind counts of a local branch.
void addUpstream(git_repository* repo, git_reference* branch, Json& into)
{
    // The defaults go in first, so the keys are present on every path out of this function.
    into["upstream"] = nullptr;
    into["ahead"] = 0;
    into["behind"] = 0;
    git_reference* rawUpstream = nullptr;
    // A branch without an upstream is an ordinary case, not a failure, so the error is cleared and
    // the defaults stay.
    if (git_branch_upstream(&rawUpstream, branch) != 0) {
        git_error_clear();
        return;
    }
    ReferenceHandle upstream(rawUpstream);
    into["upstream"] = git_reference_shorthand(upstream.get());
    // The target is null for a symbolic reference; the counts then stay at 0.
    const git_oid* local = git_reference_target(branch);
    const git_oid* remote = git_reference_target(upstream.get());
    std::size_t ahead = 0;
    std::size_t behind = 0;
    // Ahead counts commits that only the local branch reaches, behind those that only the upstream
    // reaches. Two unpushed commits and one unmerged upstream commit give 2 and 1.
    if (local && remote && git_graph_ahead_behind(&ahead, &behind, repo, local, remote) == 0) {
        into["ahead"] = ahead;
        into["behind"] = behind;
    }
}

Json status(const Request& request)
{
    RepoHandle repo = openWorktree(request);
    git_status_options options = GIT_STATUS_OPTIONS_INIT;
    options.show = GIT_STATUS_SHOW_INDEX_AND_WORKDIR;
    // Untracked folders are listed file by file. Renames are detected between HEAD and the index
    // but not in the working tree, so an unstaged move shows as one deleted and one untracked
    // path.
    options.flags = GIT_STATUS_OPT_INCLUDE_UNTRACKED | GIT_STATUS_OPT_RECURSE_UNTRACKED_DIRS |
                    GIT_STATUS_OPT_RENAMES_HEAD_TO_INDEX | GIT_STATUS_OPT_SORT_CASE_SENSITIVELY |
                    GIT_STATUS_OPT_EXCLUDE_SUBMODULES;
    if (argFlag(request, "includeIgnored", false))
        options.flags |= GIT_STATUS_OPT_INCLUDE_IGNORED | GIT_STATUS_OPT_RECURSE_IGNORED_DIRS;
    git_status_list* rawList = nullptr;
    check(git_status_list_new(&rawList, repo.get(), &options), "status");
    StatusListHandle list(rawList);

    Json entries = Json::array();
    for (std::size_t i = 0, n = git_status_list_entrycount(list.get()); i < n; ++i) {
        const git_status_entry* entry = git_status_byindex(list.get(), i);
        if (entry->status == GIT_STATUS_CURRENT)
            continue;
        const git_diff_delta* staged = entry->head_to_index;
        const git_diff_delta* unstaged = entry->index_to_workdir;
        // The working tree side has the newest name. A file renamed from a to b in the index and
        // then edited gives path b here and origPath a below.
        const git_diff_delta* shown = unstaged ? unstaged : staged;
        Json item = Json::object();
        item["path"] = shown->new_file.path ? shown->new_file.path : shown->old_file.path;
        item["origPath"] = nullptr;
        if (staged && (entry->status & GIT_STATUS_INDEX_RENAMED))
            item["origPath"] = staged->old_file.path;
        // A conflicted path gets "none" for both words, so that it is not also counted as a staged
        // or unstaged change; its details are in "conflicts".
        const bool conflicted = (entry->status & GIT_STATUS_CONFLICTED) != 0;
        item["index"] = conflicted ? "none" : indexWord(entry->status);
        item["worktree"] = conflicted ? "none" : worktreeWord(entry->status);
        item["conflicted"] = conflicted;
        entries.push_back(std::move(item));
    }

    Json result = Json::object();
    Json head = headJson(repo.get());
    result["branch"] = head["branch"];
    result["head"] = head;
    result["upstream"] = nullptr;
    result["ahead"] = 0;
    result["behind"] = 0;
    // A detached HEAD is on no branch and an unborn one has no commit to compare, so the defaults
    // above stand.
    if (!head["detached"].get<bool>() && !head["unborn"].get<bool>()) {
        git_reference* raw = nullptr;
        if (git_repository_head(&raw, repo.get()) == 0) {
            ReferenceHandle ref(raw);
            addUpstream(repo.get(), ref.get(), result);
        }
    }
    result["entries"] = std::move(entries);
    result["conflicts"] = conflictsJson(repo.get());
    result["state"] = stateWord(repo.get());
    return result;
}

// Decorations per commit, as git log's %D shows them: "HEAD -> main", "HEAD" when detached,
// "origin/main", "tag: v1".
std::map<std::string, std::vector<std::string>> decorations(git_repository* repo)
{
    std::map<std::string, std::vector<std::string>> byCommit;
    Json head = headJson(repo);
    std::string headBranch = head["branch"].is_string() ? head["branch"].get<std::string>() : "";
    // Added before the loop so that HEAD comes first in its commit's list. An unborn HEAD has no
    // oid and adds nothing.
    if (head["oid"].is_string())
        byCommit[head["oid"].get<std::string>()].push_back(
            head["detached"].get<bool>() ? "HEAD" : "HEAD -> " + headBranch);
    git_reference_iterator* rawIt = nullptr;
    check(git_reference_iterator_new(&rawIt, repo));
    ReferenceIteratorHandle it(rawIt);
    git_reference* rawRef = nullptr;
    while (git_reference_next(&rawRef, it.get()) == 0) {
        ReferenceHandle ref(rawRef);
        const std::string name = git_reference_name(ref.get());
        std::string shown;
        if (name.rfind("refs/heads/", 0) == 0) {
            // The offsets 11, 13 and 10 are the lengths of the three prefixes, so
            // "refs/heads/main" gives "main".
            shown = name.substr(11);
            // The current branch is already shown as "HEAD -> name" and would otherwise appear
            // twice.
            if (shown == headBranch && !head["detached"].get<bool>())
                continue;
        } else if (name.rfind("refs/remotes/", 0) == 0) {
            shown = name.substr(13);
        } else if (name.rfind("refs/tags/", 0) == 0) {
            shown = "tag: " + name.substr(10);
        } else {
            continue;
        }
        git_object* target = nullptr;
        // Peeling follows an annotated tag to its commit, so the label lands on the commit and not
        // on the tag object. A tag on a tree or blob has no commit and is skipped.
        if (git_reference_peel(&target, ref.get(), GIT_OBJECT_COMMIT) != 0) {
            git_error_clear();
            continue;
        }
        ObjectHandle peeled(target);
        byCommit[oidText(git_object_id(peeled.get()))].push_back(shown);
    }
    return byCommit;
}

// Builds one log entry, with `refs` being the map from decorations, keyed by full oid. Name and
// email are the author's, while time and offset come from the committer; the offset is in minutes.
// Missing summary or body text becomes an empty string.
Json commitJson(git_commit* commit, const std::map<std::string, std::vector<std::string>>& refs)
{
    // The order is kept because the first parent of a merge is the branch that was merged into.
    Json parents = Json::array();
    for (unsigned i = 0, n = git_commit_parentcount(commit); i < n; ++i)
        parents.push_back(oidText(git_commit_parent_id(commit, i)));
    const git_signature* author = git_commit_author(commit);
    const std::string oid = oidText(git_commit_id(commit));
    const char* summary = git_commit_summary(commit);
    const char* body = git_commit_body(commit);
    auto found = refs.find(oid);
    return Json{{"oid", oid},
                {"parents", parents},
                {"authorName", author->name},
                {"authorEmail", author->email},
                {"time", git_commit_time(commit)},
                {"tz", git_commit_time_offset(commit)},
                {"summary", summary ? summary : ""},
                {"body", body ? body : ""},
                {"refs", found == refs.end() ? Json::array() : Json(found->second)}};
}

Json log(const Request& request)
{
    const std::vector<std::string> from =
        optionalTexts(request, "from").value_or(std::vector<std::string>{"HEAD"});
    // Out-of-range values are clamped, not refused: -5 becomes 0. A limit of 0 returns no commits,
    // but hasMore still tells whether there is one after the skipped ones.
    const std::int64_t limit =
        std::clamp<std::int64_t>(argInteger(request, "limit", 200), 0, 100000);
    const std::int64_t skip = std::max<std::int64_t>(argInteger(request, "skip", 0), 0);
    RepoHandle repo = openForRequest(request);
    git_revwalk* rawWalk = nullptr;
    check(git_revwalk_new(&rawWalk, repo.get()));
    RevwalkHandle walk(rawWalk);
    git_revwalk_sorting(walk.get(), GIT_SORT_TOPOLOGICAL | GIT_SORT_TIME);
    // Records whether the walk got a starting point, which separates an empty history from a real
    // one.
    bool anyStart = false;
    for (const std::string& start : from) {
        int rc = 0;
        if (start == "--all") {
            rc = git_revwalk_push_glob(walk.get(), "refs/heads");
            if (rc == 0)
                rc = git_revwalk_push_glob(walk.get(), "refs/remotes");
            if (rc == 0)
                rc = git_revwalk_push_glob(walk.get(), "refs/tags");
            // A detached HEAD may sit on a commit that no branch or tag reaches, so it is pushed
            // separately.
            if (rc == 0 && git_repository_head_detached(repo.get()) == 1)
                rc = git_revwalk_push_head(walk.get());
            anyStart = true;
        } else if (start == "HEAD") {
            // In a new repository HEAD points to a branch without commits. Skipping it yields an
            // empty log instead of an error.
            if (git_repository_head_unborn(repo.get()) == 1)
                continue;
            rc = git_revwalk_push_head(walk.get());
            anyStart = true;
        } else {
            CommitHandle commit = commitFor(repo.get(), start);
            rc = git_revwalk_push(walk.get(), git_commit_id(commit.get()));
            anyStart = true;
        }
        check(rc, "log " + start);
    }
    Json commits = Json::array();
    bool hasMore = false;
    if (anyStart) {
        const auto refs = decorations(repo.get());
        git_oid oid;
        std::int64_t index = 0;
        while (git_revwalk_next(&oid, walk.get()) == 0) {
            // With skip 2 and limit 3, commits 0 and 1 are passed over and 2, 3 and 4 are
            // returned. A sixth commit sets hasMore; with exactly five the walk just ends and it
            // stays false.
            if (index++ < skip)
                continue;
            if (std::int64_t(commits.size()) >= limit) {
                hasMore = true;
                break;
            }
            git_commit* raw = nullptr;
            check(git_commit_lookup(&raw, repo.get(), &oid));
            CommitHandle commit(raw);
            commits.push_back(commitJson(commit.get(), refs));
            // Tested after each returned commit, so a long log stops soon after "cancel" raises
            // the flag.
            request.throwIfCancelled();
        }
    }
    return Json{{"commits", commits}, {"hasMore", hasMore}};
}

// Reads the symbolic reference that records a remote's default branch: a target of
// "refs/remotes/origin/main" gives "origin/main". It is nullopt when the reference is absent, is
// not symbolic or points outside refs/remotes/.
std::optional<std::string> defaultRemoteHead(git_repository* repo, const char* remote = "origin")
{
    git_reference* raw = nullptr;
    const std::string name = std::string("refs/remotes/") + remote + "/HEAD";
    if (git_reference_lookup(&raw, repo, name.c_str()) != 0) {
        git_error_clear();
        return std::nullopt;
    }
    ReferenceHandle ref(raw);
    const char* target = git_reference_symbolic_target(ref.get());
    if (!target || std::strncmp(target, "refs/remotes/", 13) != 0)
        return std::nullopt;
    return std::string(target + 13);
}

Json branches(const Request& request)
{
    RepoHandle repo = openForRequest(request);
    Json local = Json::array();
    Json remote = Json::array();
    git_branch_iterator* rawIt = nullptr;
    check(git_branch_iterator_new(&rawIt, repo.get(), GIT_BRANCH_ALL));
    BranchIteratorHandle it(rawIt);
    git_reference* rawRef = nullptr;
    git_branch_t type;
    while (git_branch_next(&rawRef, &type, it.get()) == 0) {
        ReferenceHandle ref(rawRef);
        // A symbolic reference is an alias for another branch, which the iterator lists itself.
        if (git_reference_type(ref.get()) == GIT_REFERENCE_SYMBOLIC)
            continue; // origin/HEAD
        const char* name = nullptr;
        git_branch_name(&name, ref.get());
        const git_oid* oid = git_reference_target(ref.get());
        // Remote branches carry just name and oid; the upstream counts and the time below apply to
        // local ones.
        if (type == GIT_BRANCH_REMOTE) {
            remote.push_back(
                Json{{"name", name}, {"oid", oid ? Json(oidText(oid)) : Json(nullptr)}});
            continue;
        }
        Json item = Json{{"name", name},
                         {"oid", oid ? Json(oidText(oid)) : Json(nullptr)},
                         {"isHead", git_branch_is_head(ref.get()) == 1}};
        addUpstream(repo.get(), ref.get(), item);
        // Stays null when the branch has no direct target or its commit cannot be loaded, so one
        // broken branch does not fail the whole list.
        item["time"] = nullptr;
        git_commit* rawCommit = nullptr;
        if (oid && git_commit_lookup(&rawCommit, repo.get(), oid) == 0) {
            CommitHandle commit(rawCommit);
            item["time"] = git_commit_time(commit.get());
        }
        local.push_back(std::move(item));
    }
    auto head = defaultRemoteHead(repo.get());
    return Json{{"local", local},
                {"remote", remote},
                {"defaultRemoteHead", head ? Json(*head) : Json(nullptr)}};
}

Json remoteList(const Request& request)
{
    RepoHandle repo = openForRequest(request);
    git_strarray names{};
    check(git_remote_list(&names, repo.get()));
    Json remotes = Json::array();
    for (std::size_t i = 0; i < names.count; ++i) {
        git_remote* raw = nullptr;
        // A remote whose lookup fails is left out and the others are still returned.
        if (git_remote_lookup(&raw, repo.get(), names.strings[i]) != 0)
            continue;
        RemoteHandle remote(raw);
        // URLs may hold a user name and token, so they are stripped before they enter the reply.
        // The push URL is null unless one is configured separately.
        auto text = [](const char* url) {
            return url ? Json(withoutUserInfo(url)) : Json(nullptr);
        };
        remotes.push_back(Json{{"name", names.strings[i]},
                               {"fetchUrl", text(git_remote_url(remote.get()))},
                               {"pushUrl", text(git_remote_pushurl(remote.get()))}});
    }
    // The loop copied the names into the JSON, so the array can go now.
    git_strarray_dispose(&names);
    return Json{{"remotes", remotes}};
}

Json configGet(const Request& request)
{
    RepoHandle repo = openForRequest(request);
    const std::vector<std::string> keys =
        optionalTexts(request, "keys").value_or(std::vector<std::string>{});
    const std::string scope = optionalText(request, "scope").value_or("repo");
    if (scope != "repo" && scope != "all")
        throw GitFailure("invalid_request", "scope must be \"repo\" or \"all\"");
    git_config* rawAll = nullptr;
    // A snapshot gives all keys of one request a consistent view, even if the configuration
    // changes meanwhile.
    check(git_repository_config_snapshot(&rawAll, repo.get()), "config");
    ConfigHandle all(rawAll);
    ConfigHandle chosen;
    // Scope "repo" looks only at the repository's own level, so a name set in the user's global
    // file is not found there. If that level cannot be opened, `chosen` stays empty and every key
    // is reported as null.
    if (scope == "repo") {
        git_config* rawLocal = nullptr;
        if (git_config_open_level(&rawLocal, all.get(), GIT_CONFIG_LEVEL_LOCAL) == 0)
            chosen.reset(rawLocal);
        else
            git_error_clear();
    }
    git_config* source = scope == "all" ? all.get() : chosen.get();
    Json values = Json::object();
    for (const std::string& key : keys) {
        // Set first, so each requested key appears in the reply and null means it was not found.
        values[key] = nullptr;
        if (!source)
            continue;
        OwnedBuf value;
        if (git_config_get_string_buf(&value.buf, source, key.c_str()) == 0)
            values[key] = value.text();
        else
            git_error_clear();
    }
    return Json{{"values", values}};
}

// Checks that lead bytes are followed by the right number of continuation bytes; it looks at the
// shape of a sequence, not at the character it encodes. Empty input is valid.
bool isValidUtf8(const char* data, std::size_t size)
{
    std::size_t i = 0;
    while (i < size) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        // Number of continuation bytes the lead byte announces. For E2 82 AC, E2 shifted by 4 is
        // 0xE, so two must follow; both have the top bits 10 and i moves on by 3.
        std::size_t extra = 0;
        if (c >= 0x80) {
            if ((c >> 5) == 0x6)
                extra = 1;
            else if ((c >> 4) == 0xE)
                extra = 2;
            else if ((c >> 3) == 0x1E)
                extra = 3;
            else
                return false;
        }
        // The bounds test comes first, so a sequence cut off by the end of the data is invalid and
        // nothing is read past it.
        for (std::size_t k = 1; k <= extra; ++k)
            if (i + k >= size || (static_cast<unsigned char>(data[i + k]) >> 6) != 0x2)
                return false;
        i += extra + 1;
    }
    return true;
}

// Resolves a revision to its tree for read_tree, show_blob and diff_name_status; the caller owns
// the result.
TreeHandle treeFor(git_repository* repo, const std::string& rev)
{
    git_object* raw = nullptr;
    const int rc = git_revparse_single(&raw, repo, rev.c_str());
    ObjectHandle object(raw);
    // All three codes mean that the text names no single revision. Handled here, they give
    // "ref_missing"; through check, the last two would become "invalid_request".
    if (rc == GIT_ENOTFOUND || rc == GIT_EINVALIDSPEC || rc == GIT_EAMBIGUOUS)
        throw GitFailure("ref_missing", "no revision " + rev);
    check(rc, rev);
    git_object* peeled = nullptr;
    // A commit or annotated tag is followed to its tree. A blob has none and fails.
    if (git_object_peel(&peeled, object.get(), GIT_OBJECT_TREE) != 0)
        throw GitFailure("ref_missing", rev + " names no tree");
    // The peel asked for a tree, so the object has that type and the cast holds.
    return TreeHandle(reinterpret_cast<git_tree*>(peeled));
}

// State that readTree passes to readTreeEntry through the walk's untyped payload pointer. maxBytes
// limits a single file, while replyBytes is the running total over the collected ones. The
// repository pointer is borrowed from the handle in readTree.
struct TreeReading {
    git_repository* repo;
    std::vector<std::string> prefixes;
    std::int64_t maxBytes;
    std::int64_t maxFiles;
    std::size_t replyBytes = 0;
    bool truncated = false;
    Json files = Json::array();
};

// Called before a folder's children are visited. Returning 1 skips the entry and what is below it,
// 0 goes on, and a negative value ends the walk.
int readTreeEntry(const char* root, const git_tree_entry* entry, void* payload)
{
    auto& reading = *static_cast<TreeReading*>(payload);
    const std::string path = std::string(root) + git_tree_entry_name(entry);
    const bool inside =
        reading.prefixes.empty() ||
        std::any_of(reading.prefixes.begin(), reading.prefixes.end(), [&](const std::string& p) {
            // Accepts the prefix itself, what lies below it, and the folders leading to it. For
            // "src/app", "src" has to be entered and "src/app/a.c" matches, but "src/application"
            // does not, because the comparison includes the slash.
            return path == p || path.rfind(p + "/", 0) == 0 || p.rfind(path + "/", 0) == 0;
        });
    if (!inside)
        return 1; // skip this subtree
    // Returning 0 for a folder lets the walk descend into it; a submodule entry is passed over.
    if (git_tree_entry_type(entry) != GIT_OBJECT_BLOB)
        return 0;
    // This comes before the size and content tests, so one more blob within the prefixes sets
    // `truncated` even if it would have been left out.
    if (std::int64_t(reading.files.size()) >= reading.maxFiles) {
        reading.truncated = true;
        return -1;
    }
    git_blob* raw = nullptr;
    if (git_blob_lookup(&raw, reading.repo, git_tree_entry_id(entry)) != 0)
        return 0;
    BlobHandle blob(raw);
    const auto size = git_blob_rawsize(blob.get());
    // Large, binary and non-UTF-8 files are left out without setting `truncated`, which is kept
    // for the two overall limits.
    if (std::int64_t(size) > reading.maxBytes || git_blob_is_binary(blob.get()))
        return 0;
    const char* bytes = static_cast<const char*>(git_blob_rawcontent(blob.get()));
    if (!isValidUtf8(bytes, std::size_t(size)))
        return 0;
    // Tested before adding, so the total stays within the budget. It counts raw bytes; JSON
    // escaping can make the reply longer.
    if (reading.replyBytes + std::size_t(size) + path.size() > kMaxReplyBytes) {
        reading.truncated = true;
        return -1;
    }
    reading.replyBytes += std::size_t(size) + path.size();
    reading.files.push_back(Json{{"path", path}, {"text", std::string(bytes, std::size_t(size))}});
    return 0;
}

Json readTree(const Request& request)
{
    RepoHandle repo = openForRequest(request);
    TreeReading reading{
        repo.get(), optionalTexts(request, "prefixes").value_or(std::vector<std::string>{}),
        argInteger(request, "maxBytes", 262144), argInteger(request, "maxFiles", 400)};
    // readTreeEntry adds its own slash when comparing, so "src/" has to become "src" or it would
    // look for "src//".
    for (std::string& prefix : reading.prefixes)
        while (!prefix.empty() && prefix.back() == '/')
            prefix.pop_back();
    const std::string rev = argText(request, "rev");
    TreeHandle tree = treeFor(repo.get(), rev);
    const int rc = git_tree_walk(tree.get(), GIT_TREEWALK_PRE, readTreeEntry, &reading);
    // The callback's -1 also comes back as a negative code. With `truncated` set it is a planned
    // stop, and the files collected so far are returned.
    if (rc < 0 && !reading.truncated)
        check(rc, "read_tree");
    git_error_clear();
    return Json{{"files", reading.files}, {"truncated", reading.truncated}};
}

std::string base64(const unsigned char* data, std::size_t size)
{
    static const char* alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Three bytes give four characters and a partial group is rounded up: 4 bytes need 8
    // characters.
    out.reserve((size + 2) / 3 * 4);
    for (std::size_t i = 0; i < size; i += 3) {
        // Packs up to three bytes into 24 bits, with zeros for missing ones, and cuts them into
        // four 6-bit indexes. The two bytes "Ma" give 0x4D6100, so 19, 22 and 4, written as "TWE"
        // and padded to "TWE=".
        const unsigned n = (unsigned(data[i]) << 16) |
                           (i + 1 < size ? unsigned(data[i + 1]) << 8 : 0u) |
                           (i + 2 < size ? unsigned(data[i + 2]) : 0u);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += i + 1 < size ? alphabet[(n >> 6) & 63] : '=';
        out += i + 2 < size ? alphabet[n & 63] : '=';
    }
    return out;
}

Json showBlob(const Request& request)
{
    RepoHandle repo = openForRequest(request);
    const std::string rev = argText(request, "rev");
    const std::optional<std::string> path = optionalText(request, "path");
    const bool force = argFlag(request, "force", false);
    if (path)
        checkRelativePath(*path);
    git_object* raw = nullptr;
    int rc = git_revparse_single(&raw, repo.get(), rev.c_str());
    ObjectHandle object(raw);
    if (rc == GIT_ENOTFOUND || rc == GIT_EINVALIDSPEC || rc == GIT_EAMBIGUOUS)
        throw GitFailure("ref_missing", "no revision " + rev);
    check(rc, rev);
    BlobHandle blob;
    // The revision may name a blob directly, as "HEAD:file" does; the path is then not used.
    if (git_object_type(object.get()) == GIT_OBJECT_BLOB) {
        git_object* copy = nullptr;
        // `object` still frees its own reference at the end, so the blob handle needs a second
        // one.
        check(git_object_dup(&copy, object.get()));
        blob.reset(reinterpret_cast<git_blob*>(copy));
    } else {
        if (!path)
            throw GitFailure("invalid_request", "\"path\" is missing");
        TreeHandle tree = treeFor(repo.get(), rev);
        git_tree_entry* rawEntry = nullptr;
        if (git_tree_entry_bypath(&rawEntry, tree.get(), path->c_str()) != 0)
            throw GitFailure("object_missing", *path + " is not in " + rev);
        std::unique_ptr<git_tree_entry, void (*)(git_tree_entry*)> entry(rawEntry,
                                                                         git_tree_entry_free);
        // The entry may also be a folder or a submodule, which have no blob to show.
        if (git_tree_entry_type(entry.get()) != GIT_OBJECT_BLOB)
            throw GitFailure("object_missing", *path + " is a folder in " + rev);
        git_blob* rawBlob = nullptr;
        check(git_blob_lookup(&rawBlob, repo.get(), git_tree_entry_id(entry.get())));
        blob.reset(rawBlob);
    }
    const auto size = std::size_t(git_blob_rawsize(blob.get()));
    const char* bytes = static_cast<const char*>(git_blob_rawcontent(blob.get()));
    // JSON text must be UTF-8, so content that is not counts as binary too; otherwise writeLine
    // would replace its bad bytes.
    const bool binary = git_blob_is_binary(blob.get()) == 1 || !isValidUtf8(bytes, size);
    Json result =
        Json{{"oid", oidText(git_blob_id(blob.get()))}, {"size", size}, {"binary", binary}};
    // Base64 grows data by a third, so 12 MiB of content fills the 16 MiB budget. The same limit
    // holds for text. Larger blobs get their oid and size but no "content".
    if (size > kMaxReplyBytes * 3 / 4) {
        result["encoding"] = nullptr;
        result["truncated"] = true;
        return result;
    }
    if (!binary) {
        result["encoding"] = "utf8";
        result["content"] = std::string(bytes, size);
    } else if (force) {
        result["encoding"] = "base64";
        result["content"] = base64(reinterpret_cast<const unsigned char*>(bytes), size);
    } else {
        // Without "force" a binary blob is described but not sent, so a caller can decide first
        // whether it wants the bytes.
        result["encoding"] = nullptr;
    }
    return result;
}

// Letters as in git's name-status output; kinds not listed fall under M.
char statusLetter(git_delta_t status)
{
    switch (status) {
    case GIT_DELTA_ADDED:
        return 'A';
    case GIT_DELTA_DELETED:
        return 'D';
    case GIT_DELTA_RENAMED:
        return 'R';
    case GIT_DELTA_COPIED:
        return 'C';
    case GIT_DELTA_TYPECHANGE:
        return 'T';
    case GIT_DELTA_CONFLICTED:
        return 'U';
    default:
        return 'M';
    }
}

Json diffNameStatus(const Request& request)
{
    RepoHandle repo = openForRequest(request);
    TreeHandle from = treeFor(repo.get(), argText(request, "from"));
    TreeHandle to = treeFor(repo.get(), argText(request, "to"));
    git_diff* rawDiff = nullptr;
    git_diff_options options = GIT_DIFF_OPTIONS_INIT;
    check(git_diff_tree_to_tree(&rawDiff, repo.get(), from.get(), to.get(), &options), "diff");
    DiffHandle diff(rawDiff);
    git_diff_find_options find = GIT_DIFF_FIND_OPTIONS_INIT;
    find.flags = GIT_DIFF_FIND_RENAMES;
    // Has to run before the deltas are counted, because it merges matching deleted and added pairs
    // into renames and so changes the list.
    check(git_diff_find_similar(diff.get(), &find), "diff");
    Json entries = Json::array();
    for (std::size_t i = 0, n = git_diff_num_deltas(diff.get()); i < n; ++i) {
        const git_diff_delta* delta = git_diff_get_delta(diff.get(), i);
        const char letter = statusLetter(delta->status);
        // A rename from a.txt to b.txt gives R, path b.txt and origPath a.txt. A deletion is
        // listed under its old path; the oid of a side that does not exist is null.
        const bool moved = letter == 'R' || letter == 'C';
        const bool deleted = letter == 'D';
        entries.push_back(
            Json{{"status", std::string(1, letter)},
                 {"path", deleted ? delta->old_file.path : delta->new_file.path},
                 {"origPath", moved ? Json(delta->old_file.path) : Json(nullptr)},
                 {"oldOid", letter == 'A' ? Json(nullptr) : Json(oidText(&delta->old_file.id))},
                 {"newOid", deleted ? Json(nullptr) : Json(oidText(&delta->new_file.id))}});
    }
    return Json{{"entries", entries}};
}

} // namespace

// The keys are the "op" names that clients send, so renaming one changes the protocol. Assigning
// to a key that is already in the table would replace its operation.
void addInspectOperations(OperationTable& table)
{
    table["open"] = openRepo;
    table["init"] = initRepo;
    table["status"] = status;
    table["log"] = log;
    table["branches"] = branches;
    table["remote_list"] = remoteList;
    table["config_get"] = configGet;
    table["read_tree"] = readTree;
    table["show_blob"] = showBlob;
    table["diff_name_status"] = diffNameStatus;
}

} // namespace quorl::git_engine
