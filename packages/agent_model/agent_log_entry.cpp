/*
 * Builds log entries stamped with agentNow at construction and renders each as one line of text,
 * with time, level and tag in brackets before the message.
 */
#include "agent_model/agent_log_entry.h"

#include "agent_model/agent_time.h"

#include "base/value_map.h"
#include "base/value_text.h"

namespace quorl {

QString agentLogLevelName(AgentLogLevel level)
{
    switch (level) {
    case AgentLogLevel::debug:
        return QStringLiteral("debug");
    case AgentLogLevel::info:
        return QStringLiteral("info");
    case AgentLogLevel::warning:
        return QStringLiteral("warning");
    case AgentLogLevel::error:
        return QStringLiteral("error");
    }
    return {};
}

AgentLogEntry::AgentLogEntry(AgentLogLevel level, QString tag, QString message, Value data)
    : time(agentNow())
    , level(level)
    , tag(std::move(tag))
    , message(std::move(message))
    , data(std::move(data))
{}

QString AgentLogEntry::toLogLine() const
{
    QString line = u'[' + formatIsoDateTime(time) + u"] [" + agentLogLevelName(level) + u"] [" +
                   tag + u"] " + message;
    // Data that is not a map is left out of the line, as is an empty map, so no stray "{}" follows
    // the message.
    if (data.isMap() && !data.toMap()->empty())
        line += u' ' + valueToText(data);
    return line;
}

} // namespace quorl
