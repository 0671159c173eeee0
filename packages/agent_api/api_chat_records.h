#pragma once

// The conversation the model is sent, as records with their wire forms, and the events of one
// agent turn. Values; any thread.

#include "agent_api/api_stream_events.h"

#include "base/value.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace quorl {

struct ApiToolCall {
    QString id;
    QString name;
    // A JSON object as text, as the model wrote it (possibly not JSON at all).
    QString arguments;

    [[nodiscard]] Value toWire() const;
    friend bool operator==(const ApiToolCall&, const ApiToolCall&) = default;
};

struct SystemMessage {
    QString content;
};
struct UserMessage {
    QString content;
};
struct AssistantMessage {
    std::optional<QString> content;
    std::optional<QString> reasoning;
    std::vector<ApiToolCall> toolCalls;
};
struct ToolMessage {
    QString toolCallId;
    QString content;
};

using ApiChatMessage = std::variant<SystemMessage, UserMessage, AssistantMessage, ToolMessage>;
using ApiHistory = std::vector<ApiChatMessage>;

[[nodiscard]] Value chatMessageToWire(const ApiChatMessage& message);
[[nodiscard]] ValueList historyToWire(const ApiHistory& history);

// The result of one tool call, as the model sees it.
struct ToolOutcome {
    QString text;
    bool isError = false;
};

struct LoopTextDelta {
    QString text;
};
struct LoopThinkingDelta {
    QString text;
};
struct LoopUsage {
    ApiUsage usage;
};
struct LoopToolUse {
    ApiToolCall call;
};
struct LoopToolResult {
    QString id;
    QString name;
    QString content;
    bool isError = false;
};
// Both flags false: the model answered.
struct LoopDone {
    bool hitIterationCeiling = false;
    bool hitTokenCeiling = false;
};

using LoopEvent = std::variant<LoopTextDelta, LoopThinkingDelta, LoopUsage, LoopToolUse,
                               LoopToolResult, LoopDone>;

// Pairs every assistant tool call with exactly one tool result, as the service requires: a result
// without its call is dropped, a call left without a result (a turn cut short) gets a note that
// it never ran. Returns whether anything changed.
bool repairDanglingToolCalls(ApiHistory& history);

// Tool definitions in the chat-completions form, from either that form or an MCP-style one.
[[nodiscard]] Value normalizeApiTool(const Value& definition);
[[nodiscard]] QString apiToolName(const Value& definition);
void sortToolDefinitions(ValueList& definitions);

// A result over 24,000 characters becomes its head and a note of the full length.
[[nodiscard]] QString truncateToolResult(const QString& text);

} // namespace quorl
