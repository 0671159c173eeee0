#pragma once

// The one failure type of all git code: a code, the message the user sees, and a detail map. The
// codes travel on the engine wire under snake_case names; gitErrorName gives the reason name the
// git window shows for each.
//
// Plain values; any thread.

#include "base/error.h"
#include "base/value.h"

#include <QString>

#include <optional>

namespace quorl {

enum class GitErrorCode {
    notARepo,
    repoExists,
    bareRepo,
    unborn,
    detachedHead,
    locked,
    inProgress,
    notInProgress,
    branchExists,
    branchMissing,
    refMissing,
    objectMissing,
    noUpstream,
    remoteMissing,
    remoteExists,
    dirtyWorktree,
    nothingToCommit,
    conflict,
    identityMissing,
    network,
    authRequired,
    authFailed,
    sshMissing,
    sshKeyMissing,
    hostKeyRejected,
    remoteNotFound,
    remoteRejected,
    nonFastForward,
    invalidRequest,
    unsupportedOp,
    cancelled,
    io,
    internal,
    engineMissing,
    engineCrashed,
    engineVersionMismatch,
    timeout,
    unknown,
};

inline constexpr int kGitErrorCodeCount = 38;

// The value's own name, as "notARepo".
[[nodiscard]] QString gitErrorCodeName(GitErrorCode code);
// The wire name: an underscore before every capital, lower-cased, as "not_a_repo".
[[nodiscard]] QString gitErrorWireName(GitErrorCode code);
// The code of a wire name; unknown for a missing or unknown name.
[[nodiscard]] GitErrorCode gitErrorCodeFromWire(const std::optional<QString>& wire);

struct GitError {
    GitErrorCode code = GitErrorCode::unknown;
    QString message;
    // A map; empty when nothing is known.
    Value detail = Value::map();

    GitError() = default;
    GitError(GitErrorCode code, QString message, Value detail = Value::map())
        : code(code)
        , message(std::move(message))
        , detail(detail.isMap() ? std::move(detail) : Value::map())
    {}

    // "GitError(notARepo: message)"
    [[nodiscard]] QString toText() const;
    // As the project's Error: kind "GitError", data {"code": wire name, "detail": detail}.
    [[nodiscard]] Error toError() const;
};

// The reason name the git window shows: "authFailed", "dirtyTree", "noAuthor", ..., else "unknown".
[[nodiscard]] QString gitErrorName(const GitError& error);

} // namespace quorl
