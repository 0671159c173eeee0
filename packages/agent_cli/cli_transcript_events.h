#pragma once

// What the transcript parser reads out of the agent CLI's session transcript: plain immutable
// values, in the order of the lines they come from.

#include "base/value.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

namespace quorl {

// A line that is not a JSON object, or whose fields have types the parser does not read (then
// `unexpectedShape` is set: worth a debug line, not a chat message).
struct CliRawEvent {
    QString line;
    bool unexpectedShape = false;
    friend bool operator==(const CliRawEvent&, const CliRawEvent&) = default;
};
struct CliTitleEvent {
    QString title;
    friend bool operator==(const CliTitleEvent&, const CliTitleEvent&) = default;
};
// An error message the CLI wrote itself in place of the model's answer.
struct CliErrorEvent {
    QString message;
    friend bool operator==(const CliErrorEvent&, const CliErrorEvent&) = default;
};
struct CliTextDeltaEvent {
    QString text;
    friend bool operator==(const CliTextDeltaEvent&, const CliTextDeltaEvent&) = default;
};
struct CliThinkingStartEvent {
    friend bool operator==(const CliThinkingStartEvent&, const CliThinkingStartEvent&) = default;
};
struct CliThinkingDeltaEvent {
    QString text;
    friend bool operator==(const CliThinkingDeltaEvent&, const CliThinkingDeltaEvent&) = default;
};
// A tool call; `input` is the decoded JSON value as written (any type), null when absent.
struct CliToolUseEvent {
    QString toolUseId;
    QString name;
    Value input;
    friend bool operator==(const CliToolUseEvent&, const CliToolUseEvent&) = default;
};
struct CliPlanExitedEvent {
    QString plan;
    QString toolUseId;
    friend bool operator==(const CliPlanExitedEvent&, const CliPlanExitedEvent&) = default;
};
struct CliToolResultEvent {
    QString toolUseId;
    QString text;
    bool isError = false;
    std::optional<QString> imageData; // Base64
    std::optional<QString> imageMediaType;
    friend bool operator==(const CliToolResultEvent&, const CliToolResultEvent&) = default;
};
// The model stopped in a way that ends the turn.
struct CliUsageEvent {
    Value usage; // the usage object whole, null when the line had none
    QString stopReason;
    std::optional<QString> model;
    friend bool operator==(const CliUsageEvent&, const CliUsageEvent&) = default;
};
// The person's own message; only replay reports it.
struct CliUserMessageEvent {
    QString text;
    friend bool operator==(const CliUserMessageEvent&, const CliUserMessageEvent&) = default;
};
// A slash command the CLI ran itself ("/compact"), with what it printed.
struct CliLocalCommandEvent {
    QString name; // with its leading "/"
    std::optional<QString> arguments;
    std::optional<QString> output;
    friend bool operator==(const CliLocalCommandEvent&, const CliLocalCommandEvent&) = default;
};
struct CliSubagentFinishedEvent {
    QString agentId;
    bool failed = false;
    friend bool operator==(const CliSubagentFinishedEvent&,
                           const CliSubagentFinishedEvent&) = default;
};
struct CliMcpServerStatus {
    QString name;
    QString status;
    friend bool operator==(const CliMcpServerStatus&, const CliMcpServerStatus&) = default;
};
// The skills and MCP servers the CLI announced so far.
struct CliSessionStatusEvent {
    QString label;
    QStringList skills;
    std::vector<CliMcpServerStatus> mcpServers;
    friend bool operator==(const CliSessionStatusEvent&, const CliSessionStatusEvent&) = default;
};
// Something about reading the transcript itself the back-end should log (an overlong line).
struct CliTranscriptWarningEvent {
    QString message;
    friend bool operator==(const CliTranscriptWarningEvent&,
                           const CliTranscriptWarningEvent&) = default;
};

using CliTranscriptEvent =
    std::variant<CliRawEvent, CliTitleEvent, CliErrorEvent, CliTextDeltaEvent,
                 CliThinkingStartEvent, CliThinkingDeltaEvent, CliToolUseEvent, CliPlanExitedEvent,
                 CliToolResultEvent, CliUsageEvent, CliUserMessageEvent, CliLocalCommandEvent,
                 CliSubagentFinishedEvent, CliSessionStatusEvent, CliTranscriptWarningEvent>;

// One line of text per event, for logs and test dumps: the event's name and its fields.
[[nodiscard]] QString describeTranscriptEvent(const CliTranscriptEvent& event);

} // namespace quorl
