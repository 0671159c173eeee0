#pragma once

// The record with which every tool call is announced: once when it starts (no result, no
// duration) and once when it completes. A completed call with no result is one that no tool knew.
// An immutable value.

#include "base/value.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quorl {

struct ToolCallEvent {
    QString toolName;
    Value arguments;
    std::optional<Value> result;
    std::optional<Duration> duration;
    QDateTime startedAt;

    [[nodiscard]] static ToolCallEvent started(QString toolName, Value arguments);
    [[nodiscard]] ToolCallEvent completed(std::optional<Value> result, Duration duration) const;
    [[nodiscard]] bool isCompleted() const { return duration.has_value(); }
    [[nodiscard]] bool isUnknownTool() const { return duration.has_value() && !result; }
};

} // namespace quorl
