#pragma once

// Reading and writing an agent's one-line status: what the Claude Code screen prints while the
// agent thinks ("12s · ↑ 1.2k tokens · ↓ 340 tokens") or retries ("Retrying in 5s (attempt 2/10)"),
// and the short token counts and durations of the chat's sub-agent lines.

#include "base/value.h"

#include <QString>

#include <optional>

namespace quorl {

struct AgentStatusData {
    // "Thinking" or "Retrying".
    QString label;
    // As the agent printed it, such as "12s".
    std::optional<QString> elapsed;
    // The numbers after the up and down arrows and before "tok/s": digits and points, with an
    // optional "k".
    std::optional<QString> upTokens;
    std::optional<QString> downTokens;
    std::optional<QString> rate;
    bool retrying = false;
    // "n/m" on a retry line.
    std::optional<QString> attempt;

    friend bool operator==(const AgentStatusData&, const AgentStatusData&) = default;
    [[nodiscard]] std::size_t hash() const;
};

[[nodiscard]] AgentStatusData parseAgentStatus(const QString& line);

// "999", "1k", "1.1k", "12.3k", "1000k".
[[nodiscard]] QString formatTokens(std::int64_t count);

// "59s", "1m 1s", "1h 2m".
[[nodiscard]] QString formatElapsed(Duration duration);

} // namespace quorl
