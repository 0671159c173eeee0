#pragma once

// The table of repository operations: name to handler. Each handler runs on a pool thread with its
// own repository handle, returns the reply's result object, or throws GitFailure.

#include "quorl_git/request.h"

#include <git2.h>

#include <functional>
#include <map>
#include <string>

namespace quorl::git_engine {

using Operation = std::function<Json(const Request&)>;
using OperationTable = std::map<std::string, Operation>;

void addInspectOperations(OperationTable& table);   // open, init, status, log, branches, ...
void addChangeOperations(OperationTable& table);    // commit, checkout, branches, remotes, ...
void addIntegrateOperations(OperationTable& table); // merge, rebase, continue, abort, merge_file
void addNetworkOperations(OperationTable& table);   // clone, fetch, pull, push, ls_remote

const OperationTable& operations();

// Integrates `upstream` into the current branch as `strategy` says ("ff_only", "merge",
// "rebase"); shared by merge and pull.
Json integrate(git_repository* repo, const Request& request, const std::string& upstream,
               const std::string& strategy);

} // namespace quorl::git_engine
