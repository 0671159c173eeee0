/*
 * Turns an editor context into prompt text, cuts a server-sent event stream into named events, and
 * checks the JSON of a round record. The parser keeps state between calls: addChunk() buffers an
 * unfinished line, and handleLine() gathers the name and data of an unfinished event until an
 * empty line closes it. One parser therefore belongs to one stream, fed in arrival order.
 * tryParse() keeps no state and takes a whole text, such as the data of one event.
 */
#include "agent_model/fleet_event_stream.h"

#include "agent_model/agent_chat_message.h"
#include "agent_model/agent_message_context.h"

#include "base/json.h"
#include "base/value_map.h"

#include <cmath>

namespace quorl {

std::optional<QString> serializeAgentContext(const std::optional<AgentMessageContext>& context)
{
    if (!context)
        return std::nullopt;
    QStringList lines;
    if (const auto& workspace = context->workspace)
        lines << u"Project: "_qs + workspace->title + u" [" + workspace->kind + u']';
    if (context->activeTabPath && !context->activeTabPath->isEmpty())
        lines << u"Active file: "_qs + *context->activeTabPath;
    if (context->previewSource)
        if (const std::optional<QString> described = context->previewSource->describe())
            lines << u"Preview: "_qs + *described;
    if (const auto& selection = context->previewSelection) {
        QString line = u"Selected element: "_qs + selection->name;
        // A known file without a line number still shows its place, as "(index.html:?)".
        if (selection->file)
            line += u" ("_qs + *selection->file + u':' +
                    (selection->line ? QString::number(*selection->line) : u"?"_qs) + u')';
        lines << line;
        for (const QString& detail : selection->detailLines())
            lines << u"  "_qs + detail;
    }
    if (const auto& code = context->codeSelection)
        lines << u"Code selection: "_qs + code->path + u':' + QString::number(code->startLine) +
                     u'-' + QString::number(code->endLine);
    if (context->attachments && !context->attachments->empty()) {
        QStringList paths;
        for (const AttachmentRef& attachment : *context->attachments)
            paths << attachment.path;
        lines << u"Attached: "_qs + paths.join(u", ");
    }
    // mid() stops at the end of a shorter list, so one or two entries need no case of their own.
    if (context->previewErrors && !context->previewErrors->isEmpty())
        lines << u"Preview errors: "_qs + context->previewErrors->mid(0, 3).join(u"; ");
    if (context->diagnostics && !context->diagnostics->isEmpty())
        lines << u"Analyzer diagnostics: "_qs + context->diagnostics->mid(0, 3).join(u"; ");
    if (lines.isEmpty())
        return std::nullopt;
    return lines.join(u'\n');
}

QString FleetEvent::toString() const
{
    return u"FleetEvent("_qs + name + u", " + data + u')';
}

std::vector<FleetEvent> FleetSseParser::addChunk(const QString& piece)
{
    std::vector<FleetEvent> events;
    m_buffer += piece;
    qsizetype start = 0;
    // The views handed to handleLine() point into m_buffer, so the buffer is cut only after the
    // loop. What follows the last line feed stays for the next call: "data: a\nda" leaves "da",
    // and "ta: b\n\n" then completes one event with the data "a\nb".
    for (qsizetype end = m_buffer.indexOf(u'\n'); end >= 0; end = m_buffer.indexOf(u'\n', start)) {
        handleLine(QStringView(m_buffer).sliced(start, end - start), events);
        start = end + 1;
    }
    m_buffer.remove(0, start);
    return events;
}

void FleetSseParser::handleLine(QStringView line, std::vector<FleetEvent>& events)
{
    if (line.endsWith(u'\r'))
        line.chop(1);
    if (line.isEmpty()) {
        // Repeated empty lines, or one after comments only, make no event. A lone "data:" line
        // does, because it adds an empty entry to the list.
        if (!m_name && m_data.isEmpty())
            return;
        events.push_back({m_name.value_or(u"message"_qs), m_data.join(u'\n')});
        m_name.reset();
        m_data.clear();
        return;
    }
    if (line.startsWith(u':'))
        return;
    if (line.startsWith(u"event:")) {
        m_name = line.sliced(6).trimmed().toString();
        return;
    }
    if (line.startsWith(u"data:")) {
        QStringView data = line.sliced(5);
        // One space after the colon belongs to the syntax; further spaces are data.
        if (data.startsWith(u' '))
            data = data.sliced(1);
        m_data << data.toString();
    }
}

std::optional<FleetStep> FleetStep::tryParse(const QString& text)
{
    if (!text.trimmed().startsWith(u'{'))
        return std::nullopt;
    const Result<Value> decoded = decodeJson(text);
    if (!decoded || !decoded->isMap())
        return std::nullopt;
    const ValueMap& map = *decoded->toMap();
    FleetStep step;
    bool valid = true;
    // A null leaves the field at its default. A fraction is cut toward zero, so 2.9 gives 2 and
    // -2.9 gives -2; a text, a boolean or an infinite number marks the record invalid.
    const auto number = [&](const char16_t* key, std::int64_t& into) {
        const Value value = map.value(QString::fromUtf16(key));
        if (value.isNull())
            return;
        if (value.isInt())
            into = value.toInt();
        else if (value.isDouble() && std::isfinite(value.toDouble()))
            into = std::int64_t(std::trunc(value.toDouble()));
        else
            valid = false;
    };
    const auto textField = [&](const char16_t* key, QString& into) {
        const Value value = map.value(QString::fromUtf16(key));
        if (value.isNull())
            return;
        if (value.isString())
            into = value.toString();
        else
            valid = false;
    };
    number(u"round", step.round);
    textField(u"action", step.action);
    textField(u"role", step.role);
    textField(u"model", step.model);
    textField(u"input", step.input);
    textField(u"output", step.output);
    number(u"ms", step.ms);
    textField(u"thinking", step.thinking);
    textField(u"raw", step.raw);
    textField(u"raw_in", step.rawIn);
    number(u"out_tokens", step.outTokens);
    number(u"prompt_tokens", step.promptTokens);
    // Checked once after the last field: one field of the wrong kind discards the whole record.
    if (!valid)
        return std::nullopt;
    return step;
}

} // namespace quorl
