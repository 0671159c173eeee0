#pragma once

// What every repository operation shares: opening exactly the requested folder, the words for
// repository states, the head and conflict objects of replies, the author signature, the checks on
// repository-relative paths, and the dirty-tree refusal.

#include "quorl_git/git_handles.h"
#include "quorl_git/request.h"

#include <string>
#include <vector>

namespace quorl::git_engine {

// Opens the repository whose work tree (or bare folder) is exactly `path`; a parent's repository is
// never taken. Fails with not_a_repo, io (a file, an unreadable or foreign folder) or
// unsupported_op (a format this libgit2 cannot read).
RepoHandle openExactly(const std::string& path);
RepoHandle openForRequest(const Request& request);
// As openForRequest, and fails with bare_repo when the repository has no work tree.
RepoHandle openWorktree(const Request& request);

std::string stateWord(git_repository* repo);
Json headJson(git_repository* repo);
Json conflictsJson(git_repository* repo);
std::string oidText(const git_oid* oid);

// The author: the configured identity, else the repository's user.name and user.email, else
// identity_missing.
SignatureHandle authorSignature(git_repository* repo, const EngineConfig& config);

// A path inside the work tree as the requests name it: relative, "/"-separated, no "." or ".."
// segment, nothing inside ".git". Fails with invalid_request otherwise.
void checkRelativePath(const std::string& path);
// Writes a work-tree file without following a link anywhere on its way; fails with io when a
// folder on the path or the file itself is a symbolic link.
void writeWorktreeFile(git_repository* repo, const std::string& path, const std::string& bytes);
void removeWorktreeFile(git_repository* repo, const std::string& path);

// The tracked paths with staged or unstaged changes; untracked files do not count.
std::vector<std::string> dirtyTrackedPaths(git_repository* repo);
// Fails with dirty_worktree (detail {"paths"}) when dirtyTrackedPaths is not empty.
void refuseDirtyTree(git_repository* repo, const std::string& what);

// Resolves a revision to a commit; fails with ref_missing.
CommitHandle commitFor(git_repository* repo, const std::string& rev);

} // namespace quorl::git_engine
