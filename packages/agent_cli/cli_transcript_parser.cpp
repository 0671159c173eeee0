/*
 * Decodes a transcript line into a map, picks a reader by the line's "type" and gathers the events
 * in a list that is passed on only when the whole line could be read. Fields read strictly throw
 * UnexpectedShape, which turns the line into a raw event; other fields are read leniently and fall
 * back to a default. Lines must come in transcript order, because tool-use ids, announced skills
 * and servers and a waiting slash command carry over from one line to the next. After the last
 * line the caller has to call flushPendingCommand, or a command still waiting for output is never
 * reported.
 */
#include "agent_cli/cli_transcript_parser.h"

#include "agent_cli/cli_prompt_builder.h"
#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"

#include <QRegularExpression>

namespace quorl {

using namespace value_fields;

namespace {

// A field holds a type the parser does not read; the line becomes a raw event.
struct UnexpectedShape {};

// The text under `key`; nothing when absent or null; any other type does not parse.
std::optional<QString> strictText(const ValueMap& map, QStringView key)
{
    const Value value = field(map, key);
    if (value.isNull())
        return std::nullopt;
    // The throw leaves the reader of the whole line; parseObject catches it and drops the events
    // gathered from that line.
    if (!value.isString())
        throw UnexpectedShape{};
    return value.toString();
}

// Absent or null counts as false, but the text "true" or the number 1 is an unexpected shape, not
// a truth value.
bool strictBool(const ValueMap& map, QStringView key)
{
    const Value value = field(map, key);
    if (value.isNull())
        return false;
    if (!value.isBool())
        throw UnexpectedShape{};
    return value.toBool();
}

QString jsonText(const Value& value)
{
    return encodeJson(value).value_or(QStringLiteral("null"));
}

// This and the two patterns below capture as little as possible, so they stop at the first closing
// tag, and let the dot match line breaks, so arguments and output may span lines. Each pattern is
// built once, on first use.
const QRegularExpression& commandNamePattern()
{
    static const QRegularExpression pattern(QStringLiteral("<command-name>(.*?)</command-name>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}
const QRegularExpression& commandArgsPattern()
{
    static const QRegularExpression pattern(QStringLiteral("<command-args>(.*?)</command-args>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}
const QRegularExpression& commandOutputPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("<local-command-stdout>(.*?)</local-command-stdout>"),
        QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}
// Needs at least one character before the next "<", so an empty status tag counts as no status at
// all.
const QRegularExpression& statusPattern()
{
    static const QRegularExpression pattern(QStringLiteral("<status>([^<]+)</status>"));
    return pattern;
}
const QRegularExpression& taskIdPattern()
{
    static const QRegularExpression pattern(QStringLiteral("<task_id>([^<]+)</task_id>"));
    return pattern;
}
// Notifications spell the tag with a hyphen, tool results with an underscore (taskIdPattern);
// neither pattern matches the other form.
const QRegularExpression& notifiedTaskIdPattern()
{
    static const QRegularExpression pattern(QStringLiteral("<task-id>([^<]+)</task-id>"));
    return pattern;
}

// No match gives nothing, while a match on an empty element gives an empty text. Callers rely on
// this: an empty stdout element still counts as a command's output.
std::optional<QString> firstCapture(const QRegularExpression& pattern, const QString& text)
{
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

// A user text read as a record of a slash command the CLI ran itself.
struct LocalCommandRecord {
    // Command fills name and arguments, Output fills output; Caveat and None leave the other
    // fields empty.
    enum class Kind { None, Caveat, Command, Output } kind = Kind::None;
    QString name;
    std::optional<QString> arguments;
    QString output;
};

LocalCommandRecord readLocalCommandRecord(const QString& text)
{
    LocalCommandRecord record;
    // The order of the checks decides what a text with several tags is: a caveat wins over a
    // command name, and a command name wins over output, which is then not read.
    if (text.contains(u"<local-command-caveat>")) {
        record.kind = LocalCommandRecord::Kind::Caveat;
        return record;
    }
    const QString name = firstCapture(commandNamePattern(), text).value_or(QString()).trimmed();
    if (!name.isEmpty()) {
        record.kind = LocalCommandRecord::Kind::Command;
        // The name gets its leading "/" if it lacks one: "compact" becomes "/compact", and
        // "/compact" stays as it is.
        record.name = name.startsWith(u'/') ? name : u'/' + name;
        const QString arguments =
            firstCapture(commandArgsPattern(), text).value_or(QString()).trimmed();
        if (!arguments.isEmpty())
            record.arguments = arguments;
        return record;
    }
    if (const auto output = firstCapture(commandOutputPattern(), text)) {
        record.kind = LocalCommandRecord::Kind::Output;
        record.output = output->trimmed();
    }
    return record;
}

// Sub-agents a "<task-notification>" text reports as done; a missing status counts as failed.
void appendTaskNotifications(const QString& text, std::vector<CliTranscriptEvent>& out)
{
    if (!text.contains(u"<task-notification>"))
        return;
    const std::optional<QString> status = firstCapture(statusPattern(), text);
    // Only the exact word "completed", after trimming, is a success.
    const bool failed = !status || status->trimmed() != u"completed";
    QRegularExpressionMatchIterator matches = notifiedTaskIdPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QString id = matches.next().captured(1).trimmed();
        // A blank id adds no event. If no id is left, parseUserText sees that nothing was added
        // and treats the text as an ordinary message.
        if (!id.isEmpty())
            out.emplace_back(CliSubagentFinishedEvent{id, failed});
    }
}

// A finished sub-agent named in the text of a tool result ("<task_id>" and a final status).
std::optional<CliSubagentFinishedEvent> finishedTaskOutput(const QString& text)
{
    // A plain search first spares most tool results, which can be long, the pattern matching.
    if (!text.contains(u"<task_id>"))
        return std::nullopt;
    const QString id = firstCapture(taskIdPattern(), text).value_or(QString()).trimmed();
    if (id.isEmpty())
        return std::nullopt;
    const std::optional<QString> status = firstCapture(statusPattern(), text);
    // Unlike in a task notification, a missing status here means that nothing is known to have
    // ended, not that it failed.
    if (!status)
        return std::nullopt;
    const QString trimmed = status->trimmed();
    // These two states mean the sub-agent is still at work. Any other state ends it, and it failed
    // unless the state is "completed".
    if (trimmed == u"running" || trimmed == u"pending")
        return std::nullopt;
    return CliSubagentFinishedEvent{id, trimmed != u"completed"};
}

// A tool result flattened to one text and at most one image.
struct ToolResultContent {
    QString text;
    std::optional<QString> imageData;
    std::optional<QString> imageMediaType;
};

ToolResultContent readToolResultContent(const Value& content)
{
    ToolResultContent result;
    if (content.isString()) {
        result.text = content.toString();
        return result;
    }
    const ValueList* items = listOf(content);
    // Content that is neither a text nor a list is kept as its JSON text instead of being dropped.
    if (!items) {
        result.text = jsonText(content);
        return result;
    }
    QStringList parts;
    bool haveImage = false;
    for (const Value& item : *items) {
        const ValueMap* map = mapOf(item);
        const QString type = map ? textOr(field(*map, u"type"), QString()) : QString();
        if (map && type == u"text") {
            const Value text = field(*map, u"text");
            // A null text adds an empty part, which is removed before joining; a value of another
            // type is kept as JSON rather than rejected.
            parts << (text.isNull()     ? QString()
                      : text.isString() ? text.toString()
                                        : jsonText(text));
            continue;
        }
        if (map && type == u"image") {
            // Image fields are read from a nested "source" map when there is one, with the type
            // under "media_type"; otherwise from the item itself, with the type under "mimeType".
            const ValueMap* source = mapOf(field(*map, u"source"));
            const ValueMap& holder = source ? *source : *map;
            const Value data = field(holder, u"data");
            if (!data.isNull()) {
                // Only the first image with data is kept. Later ones are skipped and leave no
                // trace in the text.
                if (!haveImage) {
                    haveImage = true;
                    result.imageData = textOf(data).value_or(jsonText(data));
                    result.imageMediaType =
                        textOf(field(holder, source ? u"media_type" : u"mimeType"));
                }
                continue;
            }
        }
        // Reached by items that are not maps, by unknown types and by images without data; their
        // JSON stays visible in the result text.
        parts << jsonText(item);
    }
    // Dropping empty parts avoids blank lines: "a", "" and "b" join to "a" and "b" on two lines.
    parts.removeAll(QString());
    result.text = parts.join(u'\n');
    return result;
}

// Other reasons, such as "tool_use", mean the model goes on after the tool has run, so they give
// no usage event.
bool endsTurn(QStringView stopReason)
{
    return stopReason == u"end_turn" || stopReason == u"stop_sequence" ||
           stopReason == u"max_tokens";
}

} // namespace

void CliTranscriptParser::parseLine(QStringView line, std::vector<CliTranscriptEvent>& out,
                                    UserMessages userMessages)
{
    Result<Value> decoded = decodeJson(line);
    const ValueMap* map = decoded ? mapOf(*decoded) : nullptr;
    if (!map) {
        // unexpectedShape stays false here: the line is not a JSON object at all, unlike the raw
        // event parseObject adds.
        out.emplace_back(CliRawEvent{line.toString()});
        return;
    }
    // The line is passed as a function so that its text is copied only if a raw event needs it.
    parseObject(
        *map, [line] { return line.toString(); }, out, userMessages);
}

void CliTranscriptParser::parseLineUtf8(QByteArrayView line, std::vector<CliTranscriptEvent>& out,
                                        UserMessages userMessages)
{
    Result<Value> decoded = decodeJsonUtf8(line);
    if (!decoded) {
        // Not JSON, or not UTF-8: read again as text with replacement characters.
        parseLine(QString::fromUtf8(line), out, userMessages);
        return;
    }
    const ValueMap* map = mapOf(*decoded);
    if (!map) {
        out.emplace_back(CliRawEvent{QString::fromUtf8(line)});
        return;
    }
    parseObject(
        *map, [line] { return QString::fromUtf8(line); }, out, userMessages);
}

void CliTranscriptParser::parseObject(const ValueMap& map, const std::function<QString()>& lineText,
                                      std::vector<CliTranscriptEvent>& out,
                                      UserMessages userMessages)
{
    // A line whose fields do not parse adds nothing but its raw event; a pending command that
    // the line flushed stays flushed.
    std::vector<CliTranscriptEvent> events;
    try {
        // A line with an unknown or missing type gives no event, not even a raw one.
        const QString type = textOr(field(map, u"type"), QString());
        if (type == u"assistant") {
            // Flushes straight into `out`, ahead of this line's own events, so the command comes
            // first and survives if the line is then rejected. On user lines the flush goes into
            // `events`, which is enough because parseUserText reads nothing strictly.
            flushPendingCommand(out);
            parseAssistant(map, events);
        } else if (type == u"user") {
            parseUser(map, events, userMessages);
        } else if (type == u"attachment") {
            parseAttachment(map, events);
        } else if (type == u"ai-title") {
            if (auto title = nonEmptyTextOf(field(map, u"title")))
                events.emplace_back(CliTitleEvent{*title});
        }
    } catch (const UnexpectedShape&) {
        out.emplace_back(CliRawEvent{lineText(), true});
        return;
    }
    // Reached only when the line was read to its end, so a reader never gets half of a line's
    // events.
    for (CliTranscriptEvent& event : events)
        out.push_back(std::move(event));
}

void CliTranscriptParser::flushPendingCommand(std::vector<CliTranscriptEvent>& out)
{
    // The exchange empties the slot while reading it, so a command is reported once. Its output
    // stays unset, which tells it apart from a command that printed nothing.
    if (m_pendingCommand)
        out.emplace_back(*std::exchange(m_pendingCommand, std::nullopt));
}

void CliTranscriptParser::parseAssistant(const ValueMap& line, std::vector<CliTranscriptEvent>& out)
{
    const ValueMap* message = mapOf(field(line, u"message"));
    if (!message)
        return;
    const ValueList* content = listOf(field(*message, u"content"));
    if (!content)
        return;
    const std::optional<QString> model = textOf(field(*message, u"model"));
    // Messages under this model name give no text, thinking or tool events. They count only when
    // flagged as an API error, and then just the first text that is not blank becomes the error.
    if (model == u"<synthetic>") {
        if (strictBool(line, u"isApiErrorMessage")) {
            for (const Value& block : *content) {
                const ValueMap* map = mapOf(block);
                if (!map || textOr(field(*map, u"type"), QString()) != u"text")
                    continue;
                const QString text = strictText(*map, u"text").value_or(QString()).trimmed();
                if (!text.isEmpty()) {
                    out.emplace_back(CliErrorEvent{text});
                    break;
                }
            }
        }
    } else {
        for (const Value& block : *content) {
            const ValueMap* map = mapOf(block);
            if (!map)
                continue;
            const QString type = textOr(field(*map, u"type"), QString());
            if (type == u"text") {
                const QString text = strictText(*map, u"text").value_or(QString());
                // Tested without trimming, because a piece of only spaces or line breaks is part
                // of the answer's layout.
                if (!text.isEmpty())
                    out.emplace_back(CliTextDeltaEvent{text});
            } else if (type == u"thinking") {
                const QString thinking = strictText(*map, u"thinking").value_or(QString());
                if (!thinking.isEmpty()) {
                    // A thinking block arrives whole, so its start event is followed at once by a
                    // single delta holding all of it.
                    out.emplace_back(CliThinkingStartEvent{});
                    out.emplace_back(CliThinkingDeltaEvent{thinking});
                }
            } else if (type == u"tool_use") {
                const QString id = strictText(*map, u"id").value_or(QString());
                const QString name = strictText(*map, u"name").value_or(QString());
                // Only tool calls are checked against earlier lines; text and thinking blocks are
                // passed on each time they appear. A call without an id cannot be recognised
                // again, so it is neither remembered nor skipped.
                if (!id.isEmpty() && m_seenToolUseIds.contains(id))
                    continue;
                if (!id.isEmpty())
                    m_seenToolUseIds.insert(id);
                const Value input = field(*map, u"input");
                // Leaving plan mode becomes an event of its own instead of a tool call. If the
                // input holds no readable plan, the event is still sent, with an empty plan.
                if (name == u"ExitPlanMode") {
                    const ValueMap* inputMap = mapOf(input);
                    const QString plan =
                        inputMap ? textOr(field(*inputMap, u"plan"), QString()) : QString();
                    out.emplace_back(CliPlanExitedEvent{plan, id});
                } else {
                    out.emplace_back(CliToolUseEvent{id, name, input});
                }
            }
        }
    }
    // Read after the content so that the usage event closes the message's events. It also runs for
    // synthetic messages. A stop reason that is not a text rejects the whole line, including the
    // blocks read above.
    const std::optional<QString> stopReason = strictText(*message, u"stop_reason");
    if (stopReason && endsTurn(*stopReason)) {
        const Value usage = field(*message, u"usage");
        out.emplace_back(CliUsageEvent{usage.isMap() ? usage : Value(), *stopReason, model});
    }
}

void CliTranscriptParser::parseUser(const ValueMap& line, std::vector<CliTranscriptEvent>& out,
                                    UserMessages userMessages)
{
    const ValueMap* message = mapOf(field(line, u"message"));
    if (!message)
        return;
    const Value content = field(*message, u"content");
    // Only content written as a plain string is searched for slash commands and task
    // notifications. A list of blocks leaves a waiting command waiting.
    if (content.isString()) {
        parseUserText(content.toString(), out, userMessages);
        return;
    }
    const ValueList* blocks = listOf(content);
    if (!blocks)
        return;
    bool holdsToolResults = false;
    for (const Value& block : *blocks) {
        const ValueMap* map = mapOf(block);
        if (!map || textOr(field(*map, u"type"), QString()) != u"tool_result")
            continue;
        holdsToolResults = true;
        ToolResultContent result = readToolResultContent(field(*map, u"content"));
        // The finished event goes out before the tool result that reported it, and the text has to
        // be checked before it is moved into that result below.
        if (auto finished = finishedTaskOutput(result.text))
            out.emplace_back(*finished);
        out.emplace_back(CliToolResultEvent{strictText(*map, u"tool_use_id").value_or(QString()),
                                            std::move(result.text), strictBool(*map, u"is_error"),
                                            std::move(result.imageData),
                                            std::move(result.imageMediaType)});
    }
    // Text blocks next to a tool result are not taken as the person's message, even in replay.
    if (holdsToolResults || userMessages == UserMessages::Skip)
        return;
    QStringList texts;
    for (const Value& block : *blocks) {
        const ValueMap* map = mapOf(block);
        if (map && textOr(field(*map, u"type"), QString()) == u"text") {
            if (auto text = nonEmptyTextOf(field(*map, u"text")))
                texts << *text;
        }
    }
    const QString joined = texts.join(u'\n');
    if (!joined.isEmpty())
        out.emplace_back(CliUserMessageEvent{CliPromptBuilder::stripAppendedContext(joined)});
}

void CliTranscriptParser::parseUserText(const QString& text, std::vector<CliTranscriptEvent>& out,
                                        UserMessages userMessages)
{
    LocalCommandRecord record = readLocalCommandRecord(text);
    switch (record.kind) {
    case LocalCommandRecord::Kind::Caveat:
        // A caveat gives no event and leaves a waiting command in place, so its output can still
        // be matched.
        return;
    case LocalCommandRecord::Kind::Output:
        // Output joins the command seen before it: "/compact" followed by the output "Done" gives
        // one event holding both. Output with no command waiting is dropped.
        if (m_pendingCommand) {
            CliLocalCommandEvent command = *std::exchange(m_pendingCommand, std::nullopt);
            command.output = record.output;
            out.emplace_back(std::move(command));
        }
        return;
    case LocalCommandRecord::Kind::Command:
        // At most one command waits. An earlier one that never got output is reported first, or
        // the assignment below would overwrite it.
        flushPendingCommand(out);
        m_pendingCommand = CliLocalCommandEvent{record.name, record.arguments, std::nullopt};
        return;
    case LocalCommandRecord::Kind::None:
        break;
    }
    flushPendingCommand(out);
    // Counted after the flush, so a flushed command is not mistaken for a notification. If the
    // notifications add nothing, the text is the person's own and is reported in replay.
    const std::size_t before = out.size();
    appendTaskNotifications(text, out);
    if (out.size() == before && userMessages == UserMessages::Report)
        out.emplace_back(CliUserMessageEvent{CliPromptBuilder::stripAppendedContext(text)});
}

void CliTranscriptParser::parseAttachment(const ValueMap& line,
                                          std::vector<CliTranscriptEvent>& out)
{
    const ValueMap* attachment = mapOf(field(line, u"attachment"));
    if (!attachment)
        return;
    const QString type = textOr(field(*attachment, u"type"), QString());
    if (type == u"mcp_instructions_delta") {
        if (const ValueList* names = listOf(field(*attachment, u"addedNames"))) {
            for (const Value& name : *names) {
                // Names are only ever added, each once, in the order announced. The snapshot below
                // is sent even if no name was new.
                if (name.isString() && !m_mcpServers.contains(name.toString()))
                    m_mcpServers << name.toString();
            }
        }
        out.emplace_back(statusSnapshot());
    } else if (type == u"skill_listing") {
        const std::optional<QString> content = textOf(field(*attachment, u"content"));
        if (!content)
            return;
        QStringList skills;
        for (const QString& raw : content->split(u'\n')) {
            const QString line = raw.trimmed();
            // Only lines that begin with a dash and a space name a skill; headings and
            // continuation lines are passed over.
            if (!line.startsWith(u"- "))
                continue;
            // The name ends at the first colon: "- pdf: Reads files" gives "pdf". Without a colon
            // the whole rest of the line is the name.
            const QString name = line.mid(2).section(u':', 0, 0).trimmed();
            if (!name.isEmpty())
                skills << name;
        }
        // A listing replaces the earlier skills, while server names add up. A listing without
        // entries therefore clears the list.
        m_skills = skills;
        out.emplace_back(statusSnapshot());
    } else if (type == u"queued_command") {
        // A queued prompt matters only for the task notifications in it; other prompts give no
        // event, in replay too.
        if (auto prompt = textOf(field(*attachment, u"prompt")))
            appendTaskNotifications(*prompt, out);
    }
}

// Holds the full state so far, not just what the last attachment changed, so a receiver can
// replace what it had. The parser stores only names for servers, so each is given the same state.
CliSessionStatusEvent CliTranscriptParser::statusSnapshot() const
{
    CliSessionStatusEvent status{QStringLiteral("attachment"), m_skills, {}};
    for (const QString& name : m_mcpServers)
        status.mcpServers.push_back({name, QStringLiteral("connected")});
    return status;
}

std::vector<CliTranscriptEvent> parseSidechannelJsonlForReplay(QStringView text)
{
    CliTranscriptParser parser;
    std::vector<CliTranscriptEvent> events;
    qsizetype start = 0;
    const qsizetype size = text.size();
    // With `<=` a text that ends in a line break gives one last empty line, which is skipped
    // below. The loop still ends, because start then moves past size.
    while (start <= size) {
        qsizetype end = start;
        while (end < size && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        const QStringView line = text.mid(start, end - start).trimmed();
        if (!line.isEmpty())
            parser.parseLine(line, events, UserMessages::Report);
        // Takes "\r\n" as one line end. In "a\r\nb" the first line ends at 1, end moves on to 2
        // and the next line starts at 3.
        if (end < size && text[end] == u'\r' && end + 1 < size && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    // A command at the very end of the transcript has no later line to flush it.
    parser.flushPendingCommand(events);
    return events;
}

} // namespace quorl
