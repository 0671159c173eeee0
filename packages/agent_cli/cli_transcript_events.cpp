/*
 * Turns a transcript event into text by visiting the variant with Describe, which has one overload
 * per event type. Texts taken from the transcript are mostly written as JSON strings, so line
 * breaks and quotes inside them appear escaped and do not split the output. Nothing here keeps
 * state or changes the event.
 */
#include "agent_cli/cli_transcript_events.h"

#include "base/json.h"

namespace quorl {

namespace {

// Gives an empty result without quotes if encoding fails, while an empty text gives a pair of
// quotes, so the two stay apart.
QString quoted(const QString& text)
{
    return encodeJson(Value(text)).value_or(QString());
}

// A missing text prints as bare none; the text "none" prints in quotes.
QString optionalQuoted(const std::optional<QString>& text)
{
    return text ? quoted(*text) : QStringLiteral("none");
}

QString json(const Value& value)
{
    return encodeJson(value).value_or(QStringLiteral("?"));
}

// A new alternative in CliTranscriptEvent needs an overload here, or std::visit does not compile.
struct Describe {
    QString operator()(const CliRawEvent& e) const
    {
        // The arguments go into one arg() call, which fills the places in a single pass; with
        // chained calls a "%2" inside the line's own text would be replaced too.
        return QStringLiteral("raw%1 %2")
            .arg(e.unexpectedShape ? u" (unexpected shape)" : u"", quoted(e.line));
    }
    QString operator()(const CliTitleEvent& e) const { return u"title " + quoted(e.title); }
    QString operator()(const CliErrorEvent& e) const { return u"error " + quoted(e.message); }
    QString operator()(const CliTextDeltaEvent& e) const { return u"text " + quoted(e.text); }
    QString operator()(const CliThinkingStartEvent&) const
    {
        return QStringLiteral("thinking-start");
    }
    QString operator()(const CliThinkingDeltaEvent& e) const
    {
        return u"thinking " + quoted(e.text);
    }
    QString operator()(const CliToolUseEvent& e) const
    {
        return QStringLiteral("tool-use %1 %2 %3")
            .arg(quoted(e.toolUseId), quoted(e.name), json(e.input));
    }
    QString operator()(const CliPlanExitedEvent& e) const
    {
        return QStringLiteral("plan-exited %1 %2").arg(quoted(e.toolUseId), quoted(e.plan));
    }
    QString operator()(const CliToolResultEvent& e) const
    {
        QString text = QStringLiteral("tool-result %1 %2%3")
                           .arg(quoted(e.toolUseId), quoted(e.text), e.isError ? u" error" : u"");
        // The image data is written out whole, so this line can be very long.
        if (e.imageData)
            text += QStringLiteral(" image %1 %2")
                        .arg(optionalQuoted(e.imageMediaType), quoted(*e.imageData));
        return text;
    }
    QString operator()(const CliUsageEvent& e) const
    {
        return QStringLiteral("usage %1 model %2 %3")
            .arg(quoted(e.stopReason), optionalQuoted(e.model), json(e.usage));
    }
    QString operator()(const CliUserMessageEvent& e) const { return u"user " + quoted(e.text); }
    QString operator()(const CliLocalCommandEvent& e) const
    {
        return QStringLiteral("local-command %1 args %2 output %3")
            .arg(quoted(e.name), optionalQuoted(e.arguments), optionalQuoted(e.output));
    }
    QString operator()(const CliSubagentFinishedEvent& e) const
    {
        return QStringLiteral("subagent-finished %1%2")
            .arg(quoted(e.agentId), e.failed ? u" failed" : u"");
    }
    QString operator()(const CliSessionStatusEvent& e) const
    {
        QStringList servers;
        // Names and states are joined unquoted, for example: status "attachment" skills [pdf] mcp
        // [files=connected].
        for (const CliMcpServerStatus& server : e.mcpServers)
            servers << server.name + u'=' + server.status;
        return QStringLiteral("status %1 skills [%2] mcp [%3]")
            .arg(quoted(e.label), e.skills.join(u", "), servers.join(u", "));
    }
    QString operator()(const CliTranscriptWarningEvent& e) const
    {
        return u"warning " + quoted(e.message);
    }
};

} // namespace

QString describeTranscriptEvent(const CliTranscriptEvent& event)
{
    return std::visit(Describe{}, event);
}

} // namespace quorl
