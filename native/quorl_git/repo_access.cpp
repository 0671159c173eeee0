/*
 * Opens repositories and supplies the shared steps that operations build on: describing HEAD,
 * state and conflicts as JSON, choosing an author, resolving revisions, and changing work tree
 * files. Failures leave as GitFailure with a wire code such as "not_a_repo", "io" or
 * "ref_missing". libgit2 objects go into owning handles soon after creation, so a throw does not
 * leak them. File changes pass through checkRelativePath and a folder walk that follows no links,
 * then act relative to the opened folder's descriptor.
 */
#include "quorl_git/repo_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace quorl::git_engine {

namespace fs = std::filesystem;

RepoHandle openExactly(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // ENOTDIR means that a parent in the path is a file, so nothing can exist there; it gets
        // the same code as a missing path. Other errors, such as denied permission, stay "io".
        if (errno == ENOENT || errno == ENOTDIR)
            throw GitFailure("not_a_repo", path + " does not exist");
        throw GitFailure("io", path + ": " + std::strerror(errno));
    }
    if (!S_ISDIR(info.st_mode))
        throw GitFailure("io", path + " is a file, not a folder");
    git_repository* raw = nullptr;
    // NO_SEARCH stops libgit2 from walking up to the parents. Without it, a plain folder inside
    // some repository would open that outer repository.
    const int rc =
        git_repository_open_ext(&raw, path.c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH, nullptr);
    RepoHandle repo(raw);
    if (rc == GIT_ENOTFOUND)
        throw GitFailure("not_a_repo", path + " is not a git repository");
    check(rc, "open " + path);
    return repo;
}

RepoHandle openForRequest(const Request& request)
{
    return openExactly(repoPath(request));
}

// For operations that touch files: a bare repository is refused here, before the caller can ask
// for a work tree path.
RepoHandle openWorktree(const Request& request)
{
    RepoHandle repo = openForRequest(request);
    if (git_repository_is_bare(repo.get()))
        throw GitFailure("bare_repo",
                         request.op + " needs a work tree; " + repoPath(request) + " is bare");
    return repo;
}

std::string stateWord(git_repository* repo)
{
    switch (git_repository_state(repo)) {
    case GIT_REPOSITORY_STATE_MERGE:
        return "merge";
    case GIT_REPOSITORY_STATE_REVERT:
    case GIT_REPOSITORY_STATE_REVERT_SEQUENCE:
        return "revert";
    case GIT_REPOSITORY_STATE_CHERRYPICK:
    case GIT_REPOSITORY_STATE_CHERRYPICK_SEQUENCE:
        return "cherry_pick";
    case GIT_REPOSITORY_STATE_BISECT:
        return "bisect";
    case GIT_REPOSITORY_STATE_REBASE:
    case GIT_REPOSITORY_STATE_REBASE_INTERACTIVE:
    case GIT_REPOSITORY_STATE_REBASE_MERGE:
        return "rebase";
    case GIT_REPOSITORY_STATE_APPLY_MAILBOX:
    case GIT_REPOSITORY_STATE_APPLY_MAILBOX_OR_REBASE:
        return "apply_mailbox";
    // Takes in the normal idle state and also any state without a case above, so a state that
    // libgit2 adds would read as "clean" until it is listed.
    default:
        return "clean";
    }
}

std::string oidText(const git_oid* oid)
{
    // One extra byte holds the terminating NUL that git_oid_tostr writes after the hex digits.
    char text[GIT_OID_HEXSZ + 1] = {};
    git_oid_tostr(text, sizeof text, oid);
    return text;
}

// The four keys are present in every result, with null where a value is unknown. A detached HEAD
// has an oid but no branch; an unborn one can have a branch but no oid.
Json headJson(git_repository* repo)
{
    Json head = Json::object();
    const bool unborn = git_repository_head_unborn(repo) == 1;
    const bool detached = git_repository_head_detached(repo) == 1;
    head["branch"] = nullptr;
    head["detached"] = detached;
    head["unborn"] = unborn;
    head["oid"] = nullptr;
    if (unborn) {
        git_reference* raw = nullptr;
        // On an unborn branch git_repository_head fails, so HEAD itself is read for the name it
        // points to. With "refs/heads/main" the 11 characters of the prefix are skipped and "main"
        // is left.
        if (git_reference_lookup(&raw, repo, "HEAD") == 0) {
            ReferenceHandle symbolic(raw);
            const char* target = git_reference_symbolic_target(symbolic.get());
            if (target && std::strncmp(target, "refs/heads/", 11) == 0)
                head["branch"] = target + 11;
        }
        return head;
    }
    git_reference* raw = nullptr;
    if (git_repository_head(&raw, repo) != 0)
        return head;
    ReferenceHandle ref(raw);
    if (!detached)
        head["branch"] = git_reference_shorthand(ref.get());
    if (const git_oid* oid = git_reference_target(ref.get()))
        head["oid"] = oidText(oid);
    return head;
}

Json conflictsJson(git_repository* repo)
{
    Json conflicts = Json::array();
    git_index* rawIndex = nullptr;
    check(git_repository_index(&rawIndex, repo), "index");
    IndexHandle index(rawIndex);
    if (!git_index_has_conflicts(index.get()))
        return conflicts;
    git_index_conflict_iterator* rawIt = nullptr;
    check(git_index_conflict_iterator_new(&rawIt, index.get()));
    ConflictIteratorHandle it(rawIt);
    const git_index_entry* ancestor = nullptr;
    const git_index_entry* ours = nullptr;
    const git_index_entry* theirs = nullptr;
    while (git_index_conflict_next(&ancestor, &ours, &theirs, it.get()) == 0) {
        // A side is null when the file does not exist there. If ours deleted a file that theirs
        // changed, ours is null and the path comes from theirs; the ancestor serves when both
        // sides lack it.
        const git_index_entry* any = ours ? ours : theirs ? theirs : ancestor;
        auto side = [](const git_index_entry* entry) -> Json {
            return entry ? Json(oidText(&entry->id)) : Json(nullptr);
        };
        conflicts.push_back(Json{{"path", any->path},
                                 {"ancestor", side(ancestor)},
                                 {"ours", side(ours)},
                                 {"theirs", side(theirs)}});
    }
    return conflicts;
}

// The configured identity is used when both name and email hold more than whitespace. If either is
// blank, both are dropped and the repository's own git configuration decides, so the two sources
// are never mixed.
SignatureHandle authorSignature(git_repository* repo, const EngineConfig& config)
{
    git_signature* raw = nullptr;
    auto blank = [](const std::optional<std::string>& text) {
        return !text || text->find_first_not_of(" \t\r\n") == std::string::npos;
    };
    if (!blank(config.identityName) && !blank(config.identityEmail)) {
        check(git_signature_now(&raw, config.identityName->c_str(), config.identityEmail->c_str()),
              "identity");
        return SignatureHandle(raw);
    }
    if (git_signature_default(&raw, repo) == 0)
        return SignatureHandle(raw);
    throw GitFailure("identity_missing",
                     "no commit author: the editor has none and the repository sets no "
                     "user.name and user.email");
}

// Accepts a path made of plain segments joined by "/" and throws invalid_request otherwise. It
// judges the text alone and does not touch the disk; links are dealt with in openParentNoFollow.
void checkRelativePath(const std::string& path)
{
    auto refuse = [&](const char* why) {
        throw GitFailure("invalid_request", "path \"" + path + "\" " + why);
    };
    if (path.empty())
        refuse("is empty");
    if (path.front() == '/' || path.find('\\') != std::string::npos)
        refuse("must be relative and use \"/\"");
    if (path.find('\0') != std::string::npos)
        refuse("holds a NUL character");
    std::size_t start = 0;
    bool first = true;
    // The "<=" lets a trailing slash be caught. For "a/" the first round takes "a" and sets start
    // to 2, equal to the size; the second finds an empty segment and refuses.
    while (start <= path.size()) {
        // When no slash is left, find returns npos and min turns it into the end of the path.
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..")
            refuse("has an empty, \".\" or \"..\" segment");
        std::string lower = segment;
        // Lowercasing makes ".GIT/config" refused like ".git/config", which matters on file
        // systems that ignore case.
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (first && lower == ".git")
            refuse("lies inside .git");
        first = false;
        start = end + 1;
    }
}

namespace {

// Opens the folder that holds `path` (relative to the work tree) one segment at a time with
// O_NOFOLLOW, so no link on the way is followed; returns its descriptor and the leaf name.
std::pair<int, std::string> openParentNoFollow(git_repository* repo, const std::string& path,
                                               bool createFolders)
{
    // Has to come before the walk: O_NOFOLLOW does not stop "..", which is a real folder and would
    // lead out of the work tree.
    checkRelativePath(path);
    const char* workdir = git_repository_workdir(repo);
    if (!workdir)
        throw GitFailure("bare_repo", "the repository has no work tree");
    // The caller owns the returned descriptor and must close it. During the walk one folder is
    // held at a time, and the old one is closed as soon as the next has been tried.
    int dir = ::open(workdir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        throw GitFailure("io", std::string(workdir) + ": " + std::strerror(errno));
    std::size_t start = 0;
    for (std::size_t slash = path.find('/'); slash != std::string::npos;
         slash = path.find('/', start)) {
        const std::string segment = path.substr(start, slash - start);
        int next = ::openat(dir, segment.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && createFolders) {
            ::mkdirat(dir, segment.c_str(), 0777);
            // The result of mkdirat is not needed, since this second open decides. If another
            // process made the folder in between, it succeeds; if a link appeared there,
            // O_NOFOLLOW refuses it.
            next = ::openat(dir, segment.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        // Saved before close, which may overwrite errno.
        const int error = errno;
        ::close(dir);
        if (next < 0)
            throw GitFailure("io", path + ": " +
                                       (error == ELOOP || error == ENOTDIR
                                            ? std::string("a folder on the way is a link or a file")
                                            : std::string(std::strerror(error))));
        dir = next;
        start = slash + 1;
    }
    // For "src/lib/a.txt" this is the descriptor of "src/lib" and the name "a.txt"; for a path
    // with no slash it is the work tree root and the whole path.
    return {dir, path.substr(start)};
}

} // namespace

// Writes a temporary file beside the target and renames it into place, so a reader sees the old
// content or the new, not half of either. Missing parent folders are created.
void writeWorktreeFile(git_repository* repo, const std::string& path, const std::string& bytes)
{
    auto [dir, leaf] = openParentNoFollow(repo, path, true);
    // The same folder keeps the rename within one file system, which it needs. For "a.txt" the
    // name is ".a.txt.quorl-git.tmp"; O_TRUNC below empties one left by an interrupted run.
    const std::string temp = "." + leaf + ".quorl-git.tmp";
    const int fd =
        ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        ::close(dir);
        throw GitFailure("io", path + ": " + std::strerror(error));
    }
    std::size_t written = 0;
    bool ok = true;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        // write may take fewer bytes than asked, so the next round goes on from this offset.
        written += std::size_t(n);
    }
    // The call stands left of "&& ok" so that it runs even after a failed write; close below
    // likewise, or the descriptor would leak. Syncing before the rename keeps the new name from
    // pointing at data not yet on disk.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // rename replaces a link at the leaf instead of writing through it.
    ok = ok && ::renameat(dir, temp.c_str(), dir, leaf.c_str()) == 0;
    const int error = errno;
    if (!ok)
        ::unlinkat(dir, temp.c_str(), 0);
    ::close(dir);
    if (!ok)
        throw GitFailure("io", path + ": " + std::strerror(error));
}

// A leaf that is already gone counts as success. Parent folders are not created for a removal, so
// a missing one fails with "io" in the walk.
void removeWorktreeFile(git_repository* repo, const std::string& path)
{
    auto [dir, leaf] = openParentNoFollow(repo, path, false);
    // With flags 0 a folder is not removed, and a link at the leaf is removed itself, not its
    // target.
    const int rc = ::unlinkat(dir, leaf.c_str(), 0);
    const int error = errno;
    ::close(dir);
    if (rc != 0 && error != ENOENT)
        throw GitFailure("io", path + ": " + std::strerror(error));
}

// Lists paths that differ between HEAD and index or between index and work tree.
std::vector<std::string> dirtyTrackedPaths(git_repository* repo)
{
    git_status_options options = GIT_STATUS_OPTIONS_INIT;
    options.show = GIT_STATUS_SHOW_INDEX_AND_WORKDIR;
    // Setting flags explicitly leaves out the option to include untracked files, so new files that
    // were never added do not appear here.
    options.flags = GIT_STATUS_OPT_EXCLUDE_SUBMODULES;
    git_status_list* raw = nullptr;
    check(git_status_list_new(&raw, repo, &options), "status");
    StatusListHandle list(raw);
    std::vector<std::string> paths;
    for (std::size_t i = 0, n = git_status_list_entrycount(list.get()); i < n; ++i) {
        const git_status_entry* entry = git_status_byindex(list.get(), i);
        if (entry->status == GIT_STATUS_CURRENT || (entry->status & GIT_STATUS_IGNORED))
            continue;
        // A staged change has a head_to_index delta; a change made in the work tree alone has just
        // the other one, so the first may be null.
        const git_diff_delta* delta =
            entry->head_to_index ? entry->head_to_index : entry->index_to_workdir;
        paths.push_back(delta->new_file.path ? delta->new_file.path : delta->old_file.path);
    }
    return paths;
}

// Guards operations that could overwrite local edits. Untracked files do not block, following
// dirtyTrackedPaths, and the paths go along in the failure's detail.
void refuseDirtyTree(git_repository* repo, const std::string& what)
{
    std::vector<std::string> paths = dirtyTrackedPaths(repo);
    if (paths.empty())
        return;
    throw GitFailure("dirty_worktree",
                     what + " needs a clean work tree; commit or discard " +
                         std::to_string(paths.size()) + " changed file(s) first",
                     Json{{"paths", paths}});
}

// Resolves a branch, tag or hash to a commit. An unknown, malformed or ambiguous revision, such as
// a short hash that fits two objects, becomes "ref_missing".
CommitHandle commitFor(git_repository* repo, const std::string& rev)
{
    git_object* raw = nullptr;
    const int rc = git_revparse_single(&raw, repo, rev.c_str());
    ObjectHandle object(raw);
    if (rc == GIT_ENOTFOUND || rc == GIT_EINVALIDSPEC || rc == GIT_EAMBIGUOUS)
        throw GitFailure("ref_missing", "no revision " + rev);
    check(rc, rev);
    git_object* peeled = nullptr;
    // Peeling follows an annotated tag to the commit it marks; a revision that names a file or a
    // tree has no commit to reach and fails.
    if (git_object_peel(&peeled, object.get(), GIT_OBJECT_COMMIT) != 0)
        throw GitFailure("ref_missing", rev + " names no commit");
    // The cast is valid because the peel asked for GIT_OBJECT_COMMIT. The peeled object has its
    // own reference, so it outlives the handle to the first one.
    return CommitHandle(reinterpret_cast<git_commit*>(peeled));
}

} // namespace quorl::git_engine
