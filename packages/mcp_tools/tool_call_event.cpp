/*
 * Builds the two announcements of a tool call, the second as a copy of the first with the outcome
 * added.
 */
#include "mcp_tools/tool_call_event.h"

namespace quorl {

ToolCallEvent ToolCallEvent::started(QString toolName, Value arguments)
{
    return ToolCallEvent{std::move(toolName), std::move(arguments), std::nullopt, std::nullopt,
                         QDateTime::currentDateTime()};
}

ToolCallEvent ToolCallEvent::completed(std::optional<Value> result, Duration duration) const
{
    // Keeps the name, arguments and start time; the start event itself stays unchanged.
    ToolCallEvent done = *this;
    done.result = std::move(result);
    done.duration = duration;
    return done;
}

} // namespace quorl
