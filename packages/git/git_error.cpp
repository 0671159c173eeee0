/*
 * Translates git error codes between their forms: the enum value, its own name, the snake_case
 * name on the wire and the reason shown in the window. The table of names is the one source for
 * the first three; wire names are derived from it, and reading a wire name searches the derived
 * names. The reasons come from a separate switch in which several codes share one.
 */
#include "git/git_error.h"

#include "base/value_map.h"

#include <array>

namespace quorl {

namespace {

// Indexed by the numeric value of the code, so the order must be that of the enum. An entry too
// many does not compile, but a missing one leaves a null pointer at the end.
constexpr std::array<const char16_t*, kGitErrorCodeCount> kNames = {
    u"notARepo",        u"repoExists",     u"bareRepo",        u"unborn",
    u"detachedHead",    u"locked",         u"inProgress",      u"notInProgress",
    u"branchExists",    u"branchMissing",  u"refMissing",      u"objectMissing",
    u"noUpstream",      u"remoteMissing",  u"remoteExists",    u"dirtyWorktree",
    u"nothingToCommit", u"conflict",       u"identityMissing", u"network",
    u"authRequired",    u"authFailed",     u"sshMissing",      u"sshKeyMissing",
    u"hostKeyRejected", u"remoteNotFound", u"remoteRejected",  u"nonFastForward",
    u"invalidRequest",  u"unsupportedOp",  u"cancelled",       u"io",
    u"internal",        u"engineMissing",  u"engineCrashed",   u"engineVersionMismatch",
    u"timeout",         u"unknown",
};

} // namespace

QString gitErrorCodeName(GitErrorCode code)
{
    return QString::fromUtf16(kNames[std::size_t(code)]);
}

QString gitErrorWireName(GitErrorCode code)
{
    const QString name = gitErrorCodeName(code);
    QString wire;
    // The spare room is for the added underscores, one for each capital.
    wire.reserve(name.size() + 4);
    // For "notARepo", A becomes "_a" and R becomes "_r", which gives "not_a_repo".
    for (QChar c : name) {
        if (c.isUpper()) {
            wire += u'_';
            wire += c.toLower();
        } else {
            wire += c;
        }
    }
    return wire;
}

GitErrorCode gitErrorCodeFromWire(const std::optional<QString>& wire)
{
    if (!wire)
        return GitErrorCode::unknown;
    // Comparing with the generated names keeps reading and writing in step without a second table.
    for (int i = 0; i < kGitErrorCodeCount; ++i)
        if (gitErrorWireName(GitErrorCode(i)) == *wire)
            return GitErrorCode(i);
    return GitErrorCode::unknown;
}

QString GitError::toText() const
{
    return u"GitError(" + gitErrorCodeName(code) + u": " + message + u")";
}

Error GitError::toError() const
{
    Value data = Value::map();
    data.toMap()->insert(u"code"_qs, gitErrorWireName(code));
    data.toMap()->insert(u"detail"_qs, detail);
    return Error(u"GitError"_qs, message, data);
}

QString gitErrorName(const GitError& error)
{
    using C = GitErrorCode;
    switch (error.code) {
    case C::authFailed:
    case C::authRequired:
        return u"authFailed"_qs;
    case C::remoteNotFound:
        return u"remoteNotFound"_qs;
    case C::network:
        return u"network"_qs;
    case C::hostKeyRejected:
        return u"hostUnknown"_qs;
    case C::noUpstream:
        return u"noUpstream"_qs;
    case C::nonFastForward:
    case C::remoteRejected:
        return u"rejected"_qs;
    case C::dirtyWorktree:
        return u"dirtyTree"_qs;
    case C::conflict:
        return u"conflict"_qs;
    case C::identityMissing:
        return u"noAuthor"_qs;
    case C::sshMissing:
        return u"sshMissing"_qs;
    case C::sshKeyMissing:
        return u"sshKeyMissing"_qs;
    case C::engineMissing:
    // A wrong engine version is shown under the same reason as an engine that is missing.
    case C::engineVersionMismatch:
        return u"engineMissing"_qs;
    case C::engineCrashed:
        return u"engineCrashed"_qs;
    case C::locked:
    case C::inProgress:
        return u"locked"_qs;
    case C::nothingToCommit:
        return u"nothingToCommit"_qs;
    // Codes without a reason of their own, such as timeout or cancelled, end here; so does a new
    // enum value until it is given a case, with no warning from the switch.
    default:
        return u"unknown"_qs;
    }
}

} // namespace quorl
