#pragma once

// The branch and integration rules of a project's git settings. Immutable value; all eight fields
// are always present and always written.

#include <QString>

#include <cstddef>
#include <optional>

namespace quorl {

class Value;

// Written in JSON as the value's name.
enum class GitIntegration { rebase, merge, squash };

struct GitPolicy {
    QString flow = QStringLiteral("trunk");
    GitIntegration integration = GitIntegration::rebase;
    // May be empty.
    QString featurePrefix = QStringLiteral("feature/");
    bool requireUpToDateBeforePush = true;
    bool autoCommitOnCloudPublish = false;
    bool protectMain = true;
    bool deleteBranchOnFinish = true;
    bool pushOnCommit = true;

    // Not an object: the default policy. Each key falls back to its default when mistyped;
    // "integration" is `merge` or `squash` only when spelled exactly so.
    [[nodiscard]] static GitPolicy fromJson(const Value& value);
    [[nodiscard]] Value toJson() const;

    struct Changes {
        std::optional<GitIntegration> integration{};
        std::optional<QString> featurePrefix{};
        std::optional<bool> requireUpToDateBeforePush{};
        std::optional<bool> autoCommitOnCloudPublish{};
        std::optional<bool> protectMain{};
        std::optional<bool> deleteBranchOnFinish{};
        std::optional<bool> pushOnCommit{};
    };
    // A copy with the given fields replaced; `flow` is always carried over.
    [[nodiscard]] GitPolicy copyWith(Changes changes) const;

    friend bool operator==(const GitPolicy&, const GitPolicy&) = default;
};

[[nodiscard]] QString gitIntegrationName(GitIntegration integration);
[[nodiscard]] std::size_t qHash(const GitPolicy& policy, std::size_t seed = 0);

} // namespace quorl
