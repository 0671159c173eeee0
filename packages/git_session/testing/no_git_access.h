#pragma once

// A git session's collaborators for tests and benchmarks that need none: no project manifest to
// read or write, no SSH key. Header only; it adds nothing to the session's library.

#include "git_session/git_collaborators.h"

namespace quorl::git_testing {

class NoProjectAccess final : public GitProjectAccess {
public:
    std::optional<ProjectManifest> manifest() const override { return std::nullopt; }
    Task<Result<void>> saveManifest(ProjectManifest) override { co_return Result<void>{}; }
    std::optional<GitIdentity> suggestedIdentity() const override { return std::nullopt; }
};

class NoSshAccess final : public GitSshAccess {
public:
    bool hasKey() const override { return false; }
    std::optional<QString> publicKey() const override { return std::nullopt; }
    Task<Result<QString>> ensureKey() override
    {
        co_return tl::unexpected(Error(QStringLiteral("SshKeygen"), QStringLiteral("none here")));
    }
    bool sshFound() const override { return false; }
};

} // namespace quorl::git_testing
