#include "git/git_error.h"

#include "base/value_map.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(GitErrorTest, EveryCodeHasAWireNameThatReadsBack)
{
    for (int i = 0; i < kGitErrorCodeCount; ++i) {
        const auto code = GitErrorCode(i);
        EXPECT_EQ(gitErrorCodeFromWire(gitErrorWireName(code)), code)
            << gitErrorWireName(code).toStdString();
    }
    EXPECT_EQ(gitErrorWireName(GitErrorCode::notARepo), u"not_a_repo"_qs);
    EXPECT_EQ(gitErrorWireName(GitErrorCode::engineVersionMismatch), u"engine_version_mismatch"_qs);
    EXPECT_EQ(gitErrorWireName(GitErrorCode::io), u"io"_qs);
    EXPECT_EQ(gitErrorWireName(GitErrorCode::unknown), u"unknown"_qs);
    EXPECT_EQ(gitErrorCodeFromWire(u"no_such_code"_qs), GitErrorCode::unknown);
    EXPECT_EQ(gitErrorCodeFromWire(std::nullopt), GitErrorCode::unknown);
}

TEST(GitErrorTest, ReasonNamesGroupTheCodes)
{
    using C = GitErrorCode;
    const std::pair<C, const char16_t*> cases[] = {
        {C::authFailed, u"authFailed"},
        {C::authRequired, u"authFailed"},
        {C::remoteNotFound, u"remoteNotFound"},
        {C::network, u"network"},
        {C::hostKeyRejected, u"hostUnknown"},
        {C::noUpstream, u"noUpstream"},
        {C::nonFastForward, u"rejected"},
        {C::remoteRejected, u"rejected"},
        {C::dirtyWorktree, u"dirtyTree"},
        {C::conflict, u"conflict"},
        {C::identityMissing, u"noAuthor"},
        {C::sshMissing, u"sshMissing"},
        {C::sshKeyMissing, u"sshKeyMissing"},
        {C::engineMissing, u"engineMissing"},
        {C::engineVersionMismatch, u"engineMissing"},
        {C::engineCrashed, u"engineCrashed"},
        {C::locked, u"locked"},
        {C::inProgress, u"locked"},
        {C::nothingToCommit, u"nothingToCommit"},
        {C::timeout, u"unknown"},
        {C::notARepo, u"unknown"},
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(gitErrorName(GitError(code, {})), QString::fromUtf16(name))
            << gitErrorCodeName(code).toStdString();
}

TEST(GitErrorTest, TextFormNamesTheCodeAndTheDetailIsAlwaysAMap)
{
    EXPECT_EQ(GitError(GitErrorCode::notARepo, u"no repo here"_qs).toText(),
              u"GitError(notARepo: no repo here)"_qs);
    EXPECT_TRUE(GitError(GitErrorCode::io, u"x"_qs, Value(5)).detail.isMap());
    const Error error = GitError(GitErrorCode::dirtyWorktree, u"dirty"_qs).toError();
    EXPECT_EQ(error.kind, u"GitError"_qs);
    EXPECT_EQ(error.data.toMap()->value(u"code"_qs), Value(u"dirty_worktree"_qs));
}

} // namespace
} // namespace quorl
