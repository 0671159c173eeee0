#pragma once

// The usage, credit and sub-agent figures a back-end publishes beside its messages.

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace quorl {

// Context and usage of the active session.
struct AgentLimitsSnapshot {
    // Always 0.0: no back-end reports a cost.
    double costUsd = 0.0;
    // Agent replies in the session.
    std::int64_t turns = 0;
    // Prompt and completion tokens summed over the session.
    std::int64_t inputTokens = 0;
    std::int64_t outputTokens = 0;
    // Prompt-cache hits divided by inputTokens; absent while inputTokens is 0.
    std::optional<double> cacheHitRate;
    // Tokens of the latest prompt: the current context size.
    std::int64_t contextTokens = 0;
    // The model's context window.
    std::optional<std::int64_t> contextMax;

    // Every number 0, every optional value absent.
    [[nodiscard]] static AgentLimitsSnapshot empty() { return {}; }
    // costUsd 0.0; turns and contextTokens replaced when given; the rest kept.
    [[nodiscard]] AgentLimitsSnapshot copyWith(std::optional<std::int64_t> contextTokens,
                                               std::optional<std::int64_t> turns) const;

    friend bool operator==(const AgentLimitsSnapshot&, const AgentLimitsSnapshot&) = default;
};

enum class AgentBillingIssue { outOfCredits, signedOut, unavailable };

[[nodiscard]] QString agentBillingIssueName(AgentBillingIssue issue);

// The credit state of a back-end that spends platform credits.
struct AgentBillingSnapshot {
    std::optional<double> balance;
    std::optional<AgentBillingIssue> issue;

    [[nodiscard]] static AgentBillingSnapshot empty() { return {}; }
    // A given balance replaces the old one; clearIssue drops the issue, else a given issue
    // replaces it and an absent one keeps it.
    [[nodiscard]] AgentBillingSnapshot copyWith(std::optional<double> balance, bool clearIssue,
                                                std::optional<AgentBillingIssue> issue) const;
    // "AgentBillingSnapshot(balance: 12.5, issue: AgentBillingIssue.outOfCredits)", with "null"
    // for an absent value.
    [[nodiscard]] QString toText() const;

    friend bool operator==(const AgentBillingSnapshot&, const AgentBillingSnapshot&) = default;
};

// One running or finished sub-agent of the current turn.
struct AgentSubagentStatus {
    QString id;
    // Its agent type; "agent" when the type is empty (see make()).
    QString type;
    // The tool call that started it.
    QString toolUseId;
    QString description;
    // The first time stamp of its transcript.
    std::optional<QDateTime> startedAt;
    // The last tool it used.
    std::optional<QString> lastTool;
    // Output tokens summed over its transcript.
    std::int64_t outputTokens = 0;

    [[nodiscard]] static QString typeOrDefault(const QString& type);
    // The order sub-agents are published in: by startedAt, by id when either time is absent.
    [[nodiscard]] static bool publishedBefore(const AgentSubagentStatus& a,
                                              const AgentSubagentStatus& b);

    friend bool operator==(const AgentSubagentStatus&, const AgentSubagentStatus&) = default;
    [[nodiscard]] std::size_t hash() const;
};

} // namespace quorl
