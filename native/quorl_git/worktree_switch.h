#pragma once

// Moving the work tree to another commit the safe way ("carry"): uncommitted changes that the
// switch does not touch come along; when one would be overwritten nothing is changed and the
// switch fails with dirty_worktree, detail {"paths"}.

#include "quorl_git/git_handles.h"
#include "quorl_git/request.h"

#include <string>
#include <vector>

namespace quorl::git_engine {

// Checks `tree` out over the work tree and index, returns the paths it changed.
std::vector<std::string> checkoutTreeCarrying(git_repository* repo, const Request& request,
                                              git_object* tree);

// Checks out the local branch `name` and points HEAD at it.
Json switchToBranch(git_repository* repo, const Request& request, const std::string& name);

// Checks the string against what git accepts as a branch name; fails with invalid_request.
void checkBranchName(const std::string& name);

} // namespace quorl::git_engine
