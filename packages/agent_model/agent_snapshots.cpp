/*
 * Supplies the copy, text, order and hash operations of the usage, billing and sub-agent records.
 * The copies leave the original untouched and treat an absent argument as "keep the old value".
 * The order and the hash work on a sub-agent's own fields, and the hash has to stay in step with
 * the defaulted equality in the header.
 */
#include "agent_model/agent_snapshots.h"

#include "base/number_text.h"

#include <QHashFunctions>

namespace quorl {

// Both parameters have the same type, so swapped arguments still compile: context tokens come
// first, turns second.
AgentLimitsSnapshot AgentLimitsSnapshot::copyWith(std::optional<std::int64_t> newContextTokens,
                                                  std::optional<std::int64_t> newTurns) const
{
    AgentLimitsSnapshot copy = *this;
    copy.costUsd = 0.0;
    if (newTurns)
        copy.turns = *newTurns;
    if (newContextTokens)
        copy.contextTokens = *newContextTokens;
    return copy;
}

QString agentBillingIssueName(AgentBillingIssue issue)
{
    // There is no default case, so compilers that check enum switches can point out an enumerator
    // added without a name. The empty text after the switch is for a value outside the
    // enumerators.
    switch (issue) {
    case AgentBillingIssue::outOfCredits:
        return QStringLiteral("outOfCredits");
    case AgentBillingIssue::signedOut:
        return QStringLiteral("signedOut");
    case AgentBillingIssue::unavailable:
        return QStringLiteral("unavailable");
    }
    return {};
}

AgentBillingSnapshot AgentBillingSnapshot::copyWith(std::optional<double> newBalance,
                                                    bool clearIssue,
                                                    std::optional<AgentBillingIssue> newIssue) const
{
    AgentBillingSnapshot copy = *this;
    if (newBalance)
        copy.balance = newBalance;
    // An absent newIssue already means "keep", so removing the issue needs its own flag. The flag
    // wins when both are given: clearIssue with signedOut leaves no issue.
    if (clearIssue)
        copy.issue.reset();
    else if (newIssue)
        copy.issue = newIssue;
    return copy;
}

QString AgentBillingSnapshot::toText() const
{
    const QString balanceText = balance ? doubleToText(*balance) : QStringLiteral("null");
    const QString issueText =
        issue ? u"AgentBillingIssue." + agentBillingIssueName(*issue) : QStringLiteral("null");
    return u"AgentBillingSnapshot(balance: " + balanceText + u", issue: " + issueText + u')';
}

QString AgentSubagentStatus::typeOrDefault(const QString& type)
{
    return type.isEmpty() ? QStringLiteral("agent") : type;
}

bool AgentSubagentStatus::publishedBefore(const AgentSubagentStatus& a,
                                          const AgentSubagentStatus& b)
{
    if (a.startedAt && b.startedAt && *a.startedAt != *b.startedAt)
        return *a.startedAt < *b.startedAt;
    // Reached with two present and equal times. They tie, false in both directions, and the id
    // does not decide between them.
    if (a.startedAt && b.startedAt)
        return false;
    return a.id < b.id;
}

// Covers every field that equality compares, so equal records hash alike. A field added to the
// struct belongs here too if it should help tell records apart.
std::size_t AgentSubagentStatus::hash() const
{
    std::size_t seed = qHash(id);
    // The time goes in as milliseconds since the epoch because QDateTime equality compares
    // instants, whatever zone they are expressed in. Passing has_value() beside the text keeps an
    // absent tool distinct from an empty one.
    seed = qHashMulti(seed, type, toolUseId, description,
                      startedAt ? startedAt->toMSecsSinceEpoch() : std::int64_t(-1),
                      lastTool.value_or(QString()), lastTool.has_value(), outputTokens);
    return seed;
}

} // namespace quorl
