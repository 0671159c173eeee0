#pragma once

// One line of an agent back-end's log: when, how important, the area ("context", "plan", "ui",
// "block") and what happened, with optional details.

#include "base/value.h"

#include <QDateTime>
#include <QString>

namespace quorl {

enum class AgentLogLevel { debug, info, warning, error };

[[nodiscard]] QString agentLogLevelName(AgentLogLevel level);

struct AgentLogEntry {
    // The local time the entry was made.
    QDateTime time;
    AgentLogLevel level = AgentLogLevel::info;
    QString tag;
    QString message;
    // A map of details, or null.
    Value data;

    AgentLogEntry(AgentLogLevel level, QString tag, QString message, Value data = {});

    // "[2026-01-02T03:04:05.678] [info] [ui] clicked {button: send}": the details only when
    // there are some.
    [[nodiscard]] QString toLogLine() const;
};

} // namespace quorl
