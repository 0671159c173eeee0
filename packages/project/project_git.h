#pragma once

// The git settings of a project: its remote, main branch and policy. Immutable value.

#include "project/git_policy.h"

#include <optional>

namespace quorl {

struct ProjectGit {
    // The ssh or https address of the remote; never empty when present.
    std::optional<QString> remote;
    QString defaultBranch = QStringLiteral("main");
    GitPolicy policy;

    // Not an object: nothing. Mistyped keys fall back to their defaults.
    [[nodiscard]] static std::optional<ProjectGit> fromJson(const Value& value);
    // "remote" when present, "defaultBranch", and the full "policy" always.
    [[nodiscard]] Value toJson() const;

    struct Changes {
        std::optional<QString> remote{};
        std::optional<QString> defaultBranch{};
        std::optional<GitPolicy> policy{};
    };
    // A copy with the given fields replaced; cannot clear the remote (see withoutRemote).
    [[nodiscard]] ProjectGit copyWith(Changes changes) const;
    [[nodiscard]] ProjectGit withoutRemote() const;
    [[nodiscard]] bool hasRemote() const { return remote && !remote->isEmpty(); }

    friend bool operator==(const ProjectGit&, const ProjectGit&) = default;
};

} // namespace quorl
