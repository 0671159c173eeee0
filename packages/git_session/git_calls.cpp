/*
 * Turns either kind of engine failure into one GitError; a GitError passes through with its code
 * unchanged.
 */
#include "git_session/git_calls.h"

namespace quorl {

GitError asGitError(const GitOpError& failure)
{
    if (const GitError* error = std::get_if<GitError>(&failure))
        return *error;
    const Error& broken = std::get<Error>(failure);
    return GitError(GitErrorCode::internal, broken.message);
}

} // namespace quorl
