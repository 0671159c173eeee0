/*
 * Translates libgit2 errors into the engine's GitFailure. check lets non-negative results through;
 * for a negative one it reads libgit2's last error, has wireCodeFor choose the code, removes user
 * information from the message and throws.
 */
#include "quorl_git/git_failure.h"

#include <git2.h>

#include <regex>

namespace quorl::git_engine {

// The return code decides first. The error class is consulted for codes the first switch does not
// list, such as the generic -1, and within GIT_ENOTFOUND.
std::string wireCodeFor(int rc, int errorClass, const std::string& message)
{
    switch (rc) {
    case GIT_ENOTFOUND:
        if (errorClass == GIT_ERROR_REPOSITORY)
            return "not_a_repo";
        if (errorClass == GIT_ERROR_ODB)
            return "object_missing";
        return "ref_missing";
    case GIT_EEXISTS:
        return "branch_exists";
    case GIT_EAMBIGUOUS:
        return "invalid_request";
    case GIT_EBAREREPO:
        return "bare_repo";
    case GIT_EUNBORNBRANCH:
        return "unborn";
    case GIT_EUNMERGED:
        return "conflict";
    case GIT_ENONFASTFORWARD:
        return "non_fast_forward";
    case GIT_EINVALIDSPEC:
        return "invalid_request";
    case GIT_ECONFLICT:
        return "dirty_worktree";
    case GIT_ELOCKED:
        return "locked";
    case GIT_EMODIFIED:
        return "locked";
    case GIT_EAUTH:
        return "auth_failed";
    case GIT_ECERTIFICATE:
        return "network";
    case GIT_EAPPLIED:
        return "nothing_to_commit";
    case GIT_EUNCOMMITTED:
        return "dirty_worktree";
    case GIT_EDIRECTORY:
        return "io";
    case GIT_EMERGECONFLICT:
        return "conflict";
    case GIT_EOWNER:
        return "io";
    case GIT_EUSER:
        return "cancelled";
    default:
        break;
    }
    switch (errorClass) {
    case GIT_ERROR_NET:
    case GIT_ERROR_HTTP:
    case GIT_ERROR_SSL:
    case GIT_ERROR_SSH:
        return "network";
    case GIT_ERROR_OS:
    case GIT_ERROR_FILESYSTEM:
        return "io";
    case GIT_ERROR_REPOSITORY:
        // These cases share one class, so the message text is what tells them apart; a change in
        // libgit2's wording would change the code returned.
        if (message.find("unsupported extension") != std::string::npos)
            return "unsupported_op";
        if (message.find("could not find repository") != std::string::npos)
            return "not_a_repo";
        return "io";
    case GIT_ERROR_ODB:
    case GIT_ERROR_OBJECT:
        return "object_missing";
    case GIT_ERROR_INDEX:
        return message.find("locked") != std::string::npos ? "locked" : "io";
    case GIT_ERROR_REFERENCE:
        return message.find("locked") != std::string::npos ? "locked" : "ref_missing";
    case GIT_ERROR_CALLBACK:
        return "cancelled";
    default:
        return "internal";
    }
}

std::string withoutUserInfo(std::string text)
{
    static const std::regex userInfo(R"(([A-Za-z][A-Za-z0-9+.-]*://)[^/@\s]*@)");
    return std::regex_replace(text, userInfo, "$1");
}

int check(int rc, const std::string& what)
{
    if (rc >= 0)
        return rc;
    const git_error* last = git_error_last();
    std::string message =
        last && last->message ? last->message : "libgit2 error " + std::to_string(rc);
    const int errorClass = last ? last->klass : GIT_ERROR_NONE;
    // The code is chosen from libgit2's own message, before the prefix is added, so a path
    // containing "locked" in `what` cannot influence it.
    const std::string code = wireCodeFor(rc, errorClass, message);
    message = withoutUserInfo(what.empty() ? message : what + ": " + message);
    throw GitFailure(code, message);
}

} // namespace quorl::git_engine
