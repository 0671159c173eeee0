/*
 * Keeps each chat session as a file of JSON lines that is only appended to after it is created: a
 * meta record first, then messages, with a further meta record for each new title. Loading reads
 * the records back in two forms, the history in the model's message types and the list of messages
 * for the chat view, while peeking gathers just enough for a row in the session list. The free
 * functions below name the session files, remember which session is active, list the sessions and
 * move their files. The folder layout and the id format tie these parts together.
 */
#include "agent_api/session_log.h"

#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "fs/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <QSet>

namespace quorl {

using namespace value_fields;

namespace {

// A session that has grown past this is not read back into a conversation.
constexpr qint64 kMaxSessionBytes = qint64(512) << 20;
// Counted in UTF-16 units and without the ellipsis, so a shortened preview is 81 units long.
constexpr qsizetype kPreviewLength = 80;
// Whatever follows this marker in a user message is hidden from the chat view and the preview, but
// stays in the history rebuilt for the model.
const QString kContextMarker = u"⟦editor-context⟧"_qs;

Value sessionRecord(std::initializer_list<std::pair<QString, Value>> members)
{
    Value map = Value::map();
    for (const auto& [key, value] : members)
        map.toMap()->insert(Value(key), value);
    return map;
}

// The value must already hold a map, since the result of toMap() is used unchecked.
void putMember(Value& map, const QString& key, Value value)
{
    map.toMap()->insert(Value(key), std::move(value));
}

// A missing update time is left out, while a missing title is written as null; readMeta() takes
// both fields as optional.
Value metaRecord(const SessionLogMeta& meta)
{
    Value out = sessionRecord({{u"v"_qs, Value(1)},
                        {u"type"_qs, Value(u"meta"_qs)},
                        {u"id"_qs, Value(meta.id)},
                        {u"model"_qs, Value(meta.model)},
                        {u"created"_qs, Value(meta.created)}});
    if (meta.updated)
        putMember(out, u"updated"_qs, Value(*meta.updated));
    putMember(out, u"title"_qs, meta.title ? Value(*meta.title) : Value());
    return out;
}

// The version, the type and then the role are put in first, in that order. SessionLog::peek()
// recognises message lines by exactly this opening, so a change to the order or to these values
// must be made there too.
Value messageRecord(const ApiChatMessage& message, const QStringList& attachments)
{
    Value out = sessionRecord({{u"v"_qs, Value(1)}, {u"type"_qs, Value(u"msg"_qs)}});
    std::visit(
        [&](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, SystemMessage>) {
                putMember(out, u"role"_qs, Value(u"system"_qs));
                putMember(out, u"content"_qs, Value(m.content));
            } else if constexpr (std::is_same_v<T, UserMessage>) {
                putMember(out, u"role"_qs, Value(u"user"_qs));
                putMember(out, u"content"_qs, Value(m.content));
                // Attachments are stored for user messages only; for the other roles the argument
                // has no effect.
                if (!attachments.isEmpty()) {
                    ValueList paths;
                    for (const QString& path : attachments)
                        paths.push_back(Value(path));
                    putMember(out, u"attachments"_qs, Value::list(std::move(paths)));
                }
            } else if constexpr (std::is_same_v<T, AssistantMessage>) {
                putMember(out, u"role"_qs, Value(u"assistant"_qs));
                // Absent content is left out instead of being written as an empty string, so that
                // loading can tell the two apart.
                if (m.content)
                    putMember(out, u"content"_qs, Value(*m.content));
                if (m.reasoning)
                    putMember(out, u"reasoning"_qs, Value(*m.reasoning));
                if (!m.toolCalls.empty()) {
                    ValueList calls;
                    for (const ApiToolCall& call : m.toolCalls)
                        calls.push_back(sessionRecord({{u"id"_qs, Value(call.id)},
                                                {u"name"_qs, Value(call.name)},
                                                {u"args"_qs, Value(call.arguments)}}));
                    putMember(out, u"toolCalls"_qs, Value::list(std::move(calls)));
                }
            } else {
                // The last branch takes whatever is not matched above, so a new message type needs
                // its own branch before it.
                putMember(out, u"role"_qs, Value(u"tool"_qs));
                putMember(out, u"toolCallId"_qs, Value(m.toolCallId));
                putMember(out, u"content"_qs, Value(m.content));
            }
        },
        message);
    return out;
}

std::optional<QString> optionalText(const ValueMap& map, QStringView key)
{
    return textOf(field(map, key));
}

// Missing text fields become empty strings, so an incomplete meta record still gives a usable
// value.
SessionLogMeta readMeta(const ValueMap& map)
{
    SessionLogMeta meta;
    meta.id = textOr(field(map, u"id"), {});
    meta.model = textOr(field(map, u"model"), {});
    meta.created = textOr(field(map, u"created"), {});
    meta.updated = optionalText(map, u"updated");
    meta.title = optionalText(map, u"title");
    return meta;
}

// Turns one stored record back into a message for the model. An unknown role gives nothing and the
// caller skips the record; missing content counts as empty for the system, user and tool roles.
std::optional<ApiChatMessage> recordToMessage(const ValueMap& map)
{
    const QString role = textOr(field(map, u"role"), {});
    const QString content = textOr(field(map, u"content"), {});
    if (role == u"system")
        return SystemMessage{content};
    if (role == u"user")
        return UserMessage{content};
    if (role == u"tool")
        return ToolMessage{textOr(field(map, u"toolCallId"), {}), content};
    if (role != u"assistant")
        return std::nullopt;
    AssistantMessage assistant;
    assistant.content = optionalText(map, u"content");
    assistant.reasoning = optionalText(map, u"reasoning");
    if (const ValueList* calls = listOf(field(map, u"toolCalls"))) {
        for (const Value& call : *calls) {
            const ValueMap* entry = mapOf(call);
            if (!entry)
                continue;
            // A call stored without arguments gets an empty JSON object, so that the text is still
            // valid JSON.
            assistant.toolCalls.push_back(ApiToolCall{textOr(field(*entry, u"id"), {}),
                                                      textOr(field(*entry, u"name"), {}),
                                                      textOr(field(*entry, u"args"), u"{}"_qs)});
        }
    }
    // An assistant turn needs a tool call or some visible text to enter the history; reasoning
    // alone, or content of spaces only, does not keep it.
    if (assistant.toolCalls.empty() &&
        (!assistant.content || assistant.content->trimmed().isEmpty()))
        return std::nullopt;
    return assistant;
}

// The chat view needs a map as tool input, so blank text, broken JSON and JSON of another kind,
// such as "[1]", all become an empty map.
Value decodedArguments(const QString& text)
{
    if (text.trimmed().isEmpty())
        return Value::map();
    const Result<Value> decoded = decodeJson(text);
    return decoded && decoded->isMap() ? *decoded : Value::map();
}

QString withoutTrailingSpace(QString text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

// Rebuilds the chat view in one pass over the message records. User and assistant records each
// become a message, a tool record is folded into the call it answers, and system records are left
// out. Every message carries the load time, because the records hold no time of their own.
AgentMessageList buildUiMessages(const std::vector<MapRef>& records, const QDateTime& loadedAt)
{
    std::vector<AgentChatMessage> out;
    // The assistant message that tool results may still attach to. It is an index and not a
    // pointer, because the vector may move its elements as it grows.
    std::optional<std::size_t> current;
    QSet<QString> seenCalls;
    int n = 0;
    // Messages are copied from these, so that the clock is read once and not per message.
    AgentChatMessage userPrototype(QString(), AgentMessageRole::user, QString());
    userPrototype.timestamp = loadedAt;
    AgentChatMessage agentPrototype(QString(), AgentMessageRole::agent, QString());
    agentPrototype.timestamp = loadedAt;
    for (const MapRef& map : records) {
        const QString role = textOr(field(*map, u"role"), {});
        if (role == u"user") {
            QString text = textOr(field(*map, u"content"), {});
            if (const qsizetype marker = text.indexOf(kContextMarker); marker >= 0)
                text.truncate(marker);
            AgentChatMessage message = userPrototype;
            // User and assistant messages share one counter, so the ids run r0, r1, r2 in display
            // order; tool records take no number.
            message.id = u"r"_qs + QString::number(n++);
            message.text = withoutTrailingSpace(text);
            for (const QString& path : nonEmptyTextsOf(field(*map, u"attachments")))
                message.attachments.push_back(AttachmentRef{path, std::nullopt});
            out.push_back(std::move(message));
            // A user message closes the assistant turn, so a tool result that comes after it is
            // not attached to anything.
            current.reset();
        } else if (role == u"assistant") {
            const QString id = u"r"_qs + QString::number(n++);
            const QString content = textOr(field(*map, u"content"), {});
            AgentChatMessage message = agentPrototype;
            message.id = id;
            message.text = content;
            if (const std::optional<QString> reasoning = optionalText(*map, u"reasoning")) {
                message.thinkingText = *reasoning;
                // The suffixes "-t" and "-x" give the thinking block and the text block of one
                // message different ids.
                if (!reasoning->isEmpty())
                    message.blocks.push_back(AgentThinkingBlock{id + u"-t"_qs, *reasoning, false});
            }
            if (const ValueList* calls = listOf(field(*map, u"toolCalls"))) {
                for (const Value& call : *calls) {
                    const ValueMap* entry = mapOf(call);
                    if (!entry)
                        continue;
                    const QString callId = textOr(field(*entry, u"id"), {});
                    AgentToolUseBlock block;
                    block.id = u"tool-"_qs + callId;
                    block.toolUseId = callId;
                    block.name = textOr(field(*entry, u"name"), {});
                    block.input = decodedArguments(textOr(field(*entry, u"args"), {}));
                    block.status = AgentToolStatus::success;
                    message.blocks.push_back(std::move(block));
                    seenCalls.insert(callId);
                }
            }
            // Text goes after the thinking and the tool calls, whatever the order was while the
            // answer was streaming, because the record does not keep that order.
            if (!content.isEmpty())
                message.blocks.push_back(AgentTextBlock{id + u"-x"_qs, content, false});
            out.push_back(std::move(message));
            current = out.size() - 1;
        } else if (role == u"tool") {
            const QString callId = textOr(field(*map, u"toolCallId"), {});
            // A result with no open assistant message, or for a call not met so far, is dropped.
            // The set covers the whole log, while the search below looks only at the current
            // message.
            if (!current || !seenCalls.contains(callId))
                continue;
            for (AgentMessageBlock& block : out[*current].blocks) {
                auto* use = std::get_if<AgentToolUseBlock>(&block);
                if (!use || use->toolUseId != callId)
                    continue;
                *use = use->copyWith(AgentToolStatus::success,
                                     AgentToolResultBlock{u"res-"_qs + callId,
                                                          textOr(field(*map, u"content"), {}),
                                                          false, std::nullopt});
            }
        }
    }
    // pushBack() returns the new list, so the result has to be assigned back on each round.
    AgentMessageList list;
    for (AgentChatMessage& message : out)
        list = list.pushBack(std::move(message));
    return list;
}

// Calls `visit` with each line of the file that decodes to a JSON object.
template <class Visit> void forEachRecord(const QByteArray& bytes, Visit visit)
{
    // Splits on newlines without copying: each line is a view into the bytes and is valid only
    // while they live. A last line without a newline is visited too, and trimming removes the
    // carriage return of a CRLF ending.
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        const QByteArrayView line = QByteArrayView(bytes).sliced(start, end - start).trimmed();
        start = end + 1;
        if (line.isEmpty())
            continue;
        // The line is handed on undecoded, so that a caller can join lines or count them without
        // the cost of parsing.
        visit(line);
    }
}

std::optional<MapRef> decodeRecord(QByteArrayView line)
{
    const Result<Value> decoded = decodeJsonUtf8(line);
    if (!decoded || !decoded->isMap())
        return std::nullopt;
    return decoded->toMap();
}

// The person's own words: the editor context sent after the marker is not part of them.
QString cutPreview(QString text)
{
    if (const qsizetype marker = text.indexOf(kContextMarker); marker >= 0)
        text = withoutTrailingSpace(text.left(marker));
    return text.size() > kPreviewLength ? text.left(kPreviewLength) + u"…"_qs : text;
}

} // namespace

// ---- SessionLog

Result<SessionLog> SessionLog::create(QString file, QString id, QString model, QString created)
{
    // Writes the meta record as the only line of the file, making the folder first. An error from
    // any step is returned and no log comes back.
    SessionLog log;
    log.m_file = std::move(file);
    log.m_meta.id = std::move(id);
    log.m_meta.model = std::move(model);
    log.m_meta.created = std::move(created);
    if (!QDir().mkpath(QFileInfo(log.m_file).absolutePath()))
        return tl::unexpected(
            Error(u"fs.write"_qs, u"Cannot create the sessions folder of "_qs + log.m_file));
    TRY_ASSIGN(line, encodeJsonUtf8(metaRecord(log.m_meta)));
    TRY(writeFileAtomically(log.m_file, line + '\n'));
    return log;
}

// The records of a whole file. A file whose every line is JSON (the usual case) is decoded in
// one go as a list of them; otherwise line by line, skipping what does not decode.
std::vector<MapRef> decodeRecords(const QByteArray& bytes)
{
    // Two lines {"a":1} and {"b":2} become [{"a":1},{"b":2}] and are parsed together. The extra
    // two bytes are for the brackets; the commas take the place of the newlines.
    std::vector<MapRef> records;
    QByteArray list;
    list.reserve(bytes.size() + 2);
    list += '[';
    forEachRecord(bytes, [&](QByteArrayView line) {
        // A size above 1 means that something already follows the opening bracket, so a comma is
        // due.
        if (list.size() > 1)
            list += ',';
        list += line;
    });
    list += ']';
    if (const Result<Value> all = decodeJsonUtf8(list); all && all->isList()) {
        for (const Value& item : *all->toList()) {
            // A line may be valid JSON without being an object, such as a bare number; it is no
            // record.
            if (item.isMap())
                records.push_back(item.toMap());
        }
        return records;
    }
    // One damaged line makes the joined list unreadable, so the lines are decoded one by one here
    // and only the damaged ones are lost.
    forEachRecord(bytes, [&](QByteArrayView line) {
        if (std::optional<MapRef> map = decodeRecord(line))
            records.push_back(std::move(*map));
    });
    return records;
}

// Gives nothing when the file is missing, too large or unreadable. Damaged lines and unknown
// record types are skipped instead, so that the rest of the conversation can still be opened.
std::optional<SessionLog> SessionLog::load(const QString& file, const QDateTime& loadedAt)
{
    if (!QFileInfo(file).isFile())
        return std::nullopt;
    const Result<QByteArray> bytes = readFileBytes(file, kMaxSessionBytes);
    if (!bytes)
        return std::nullopt;
    SessionLog log;
    log.m_file = file;
    bool haveMeta = false;
    std::vector<MapRef> messages;
    for (const MapRef& record : decodeRecords(*bytes)) {
        const std::optional<MapRef> map = record;
        const QString type = textOr(field(**map, u"type"), {});
        if (type == u"meta") {
            // Each meta record replaces the one before, so the last in the file holds the current
            // title.
            log.m_meta = readMeta(**map);
            haveMeta = true;
        } else if (type == u"msg") {
            messages.push_back(*map);
        }
    }
    // Without a meta record the id is taken from the file name: "ds_abc.jsonl" gives "ds_abc", as
    // the suffix is 6 characters long. The other fields stay at their defaults.
    if (!haveMeta) {
        log.m_meta = SessionLogMeta();
        log.m_meta.id = QFileInfo(file).fileName();
        if (log.m_meta.id.endsWith(u".jsonl"_qs))
            log.m_meta.id.chop(6);
    }
    // The history and the chat view are built separately from the same records, and their lengths
    // may differ: tool results are messages of their own only in the history.
    for (const MapRef& map : messages) {
        if (std::optional<ApiChatMessage> message = recordToMessage(*map))
            log.m_history.push_back(std::move(*message));
    }
    log.m_uiMessages = buildUiMessages(messages, loadedAt);
    return log;
}

// Unlike load(), this gives nothing for a file without a meta record, so such a file does not
// appear in the session list.
std::optional<SessionLog::Summary> SessionLog::peek(const QString& file)
{
    if (!QFileInfo(file).isFile())
        return std::nullopt;
    const Result<QByteArray> bytes = readFileBytes(file, kMaxSessionBytes);
    if (!bytes)
        return std::nullopt;
    // The log writes its message records with this opening; those are counted without decoding
    // once the preview is known, which keeps the list of a folder of long sessions quick.
    static const QByteArray written = QByteArrayLiteral(R"({"v":1,"type":"msg","role":")");
    static const QByteArray writtenUser = written + "user\"";
    Summary summary;
    bool haveMeta = false;
    forEachRecord(*bytes, [&](QByteArrayView line) {
        // The shortcut starts only when the preview is known, since until then a line may hold it.
        // After meta, user, assistant and tool lines, the first two are decoded, the other two are
        // counted by their opening, and the count is 3. A line cut off before its closing brace
        // goes to the decoder, which rejects it.
        if (summary.preview && line.startsWith(written) && !line.startsWith(writtenUser) &&
            line.endsWith('}')) {
            ++summary.messageCount;
            return;
        }
        const std::optional<MapRef> map = decodeRecord(line);
        if (!map)
            return;
        const QString type = textOr(field(**map, u"type"), {});
        if (type == u"meta") {
            summary.meta = readMeta(**map);
            haveMeta = true;
        } else if (type == u"msg") {
            ++summary.messageCount;
            // Only the first user message sets the preview; later ones are just counted.
            if (!summary.preview && textOr(field(**map, u"role"), {}) == u"user")
                summary.preview = cutPreview(textOr(field(**map, u"content"), {}));
        }
    });
    if (!haveMeta)
        return std::nullopt;
    return summary;
}

// The message enters the history before it is written, and a failed write does not take it out
// again; the caller learns of the failure from the result. The list for the chat view is not
// touched here.
Result<void> SessionLog::appendMessage(const ApiChatMessage& message,
                                       const QStringList& attachments)
{
    m_history.push_back(message);
    return appendRecord(messageRecord(message, attachments));
}

// Appends a full meta record instead of rewriting the file; readers let the last one win, so the
// older title simply loses its effect.
Result<void> SessionLog::setTitle(const QString& title)
{
    m_meta.title = title;
    return appendRecord(metaRecord(m_meta));
}

Result<void> SessionLog::appendRecord(const Value& value)
{
    TRY_ASSIGN(line, encodeJsonUtf8(value));
    // The newline ends the record, and the readers split the file on it.
    line += '\n';
    QFile out(m_file);
    // Append mode opens with O_APPEND: each record lands whole at the end of the file.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append))
        return tl::unexpected(
            Error(u"fs.write"_qs, u"Cannot open "_qs + m_file + u": "_qs + out.errorString()));
    // The flush pushes buffered bytes out now, so that a write error is reported here and not lost
    // when the file closes.
    if (out.write(line) != line.size() || !out.flush())
        return tl::unexpected(
            Error(u"fs.write"_qs, u"Cannot append to "_qs + m_file + u": "_qs + out.errorString()));
    return {};
}

// ---- Paths and ids

QString newSessionId()
{
    // The last number given out in this process. It only grows, so the ids stay distinct even when
    // the clock is set back.
    static std::int64_t last = 0;
    std::int64_t micros = QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() * 1000;
    // Two ids made within one millisecond stay apart.
    if (micros <= last)
        micros = last + 1;
    last = micros;
    // Base 36 uses digits and lower-case letters, at most 13 for a 64-bit number, which fits the
    // form that isSessionId() accepts.
    return u"ds_"_qs + QString::number(micros, 36);
}

// The form allows no slash and no dot, so an accepted id cannot name another folder or add a
// suffix of its own.
bool isSessionId(const QString& id)
{
    static const QRegularExpression form(u"^ds_[0-9a-z]{1,20}$"_qs);
    return form.match(id).hasMatch();
}

QString sessionsFolder(const QString& base)
{
    return base + u"/.quorl/deepseek/sessions"_qs;
}

QString sessionFile(const QString& base, const QString& id)
{
    return sessionsFolder(base) + u'/' + id + u".jsonl"_qs;
}

// Gives nothing when the file is missing, unreadable, larger than 4096 bytes or holds something
// other than an id. It does not check that the session's own file still exists.
std::optional<QString> readActiveSession(const QString& base)
{
    const QString path = sessionsFolder(base) + u"/active"_qs;
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const Result<QString> text = readTextFile(path, 4096);
    if (!text)
        return std::nullopt;
    const QString id = text->trimmed();
    if (id.isEmpty() || !isSessionId(id))
        return std::nullopt;
    return id;
}

// No id means that no session is active, which is stored as the absence of the file.
void writeActiveSession(const QString& base, const std::optional<QString>& id)
{
    const QString path = sessionsFolder(base) + u"/active"_qs;
    if (!id) {
        QFile::remove(path);
        return;
    }
    QDir().mkpath(sessionsFolder(base));
    (void)writeTextFileAtomically(path, *id);
}

std::vector<AgentChatSession> listSessionRows(const QString& base)
{
    const QString folder = sessionsFolder(base);
    if (!QFileInfo(folder).isDir())
        return {};
    struct Row {
        AgentChatSession session;
        qint64 modified = 0;
    };
    // Keeps the file time as a plain number beside each row, for the sort below.
    std::vector<Row> rows;
    const QFileInfoList files =
        QDir(folder).entryInfoList({u"*.jsonl"_qs}, QDir::Files, QDir::NoSort);
    for (const QFileInfo& file : files) {
        // "ds_a.b.jsonl" has the base name "ds_a.b", which the dot rules out.
        if (!isSessionId(file.completeBaseName()))
            continue;
        const std::optional<SessionLog::Summary> summary = SessionLog::peek(file.filePath());
        if (!summary)
            continue;
        Row row;
        row.session.id = summary->meta.id;
        row.session.title = summary->meta.title && !summary->meta.title->isEmpty()
                                ? *summary->meta.title
                                : u"DeepSeek session"_qs;
        row.session.updatedAt = file.lastModified();
        row.session.archived = false;
        row.session.lastPreview = summary->preview;
        row.session.resumable = true;
        row.modified = file.lastModified().toMSecsSinceEpoch();
        rows.push_back(std::move(row));
    }
    // Newest first; rows with the same time stay in the order the folder gave them.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.modified > b.modified; });
    std::vector<AgentChatSession> sessions;
    sessions.reserve(rows.size());
    for (Row& row : rows)
        sessions.push_back(std::move(row.session));
    return sessions;
}

// The two file operations are passed as functions, so that a caller can put others in their place.
// Both Qt calls return false when the target already exists, so nothing is overwritten.
SessionFileMover defaultSessionFileMover()
{
    return {[](const QString& from, const QString& to) { return QFile::rename(from, to); },
            [](const QString& from, const QString& to) { return QFile::copy(from, to); }};
}

// Copying is tried only when renaming fails, and the source is removed only after the copy has
// succeeded, so on an error the session is still at its old path.
Result<void> moveSessionFile(const QString& from, const QString& to,
                             const SessionFileMover& mover)
{
    if (mover.rename(from, to))
        return {};
    if (!mover.copy(from, to))
        return tl::unexpected(
            Error(u"fs.write"_qs, u"cannot rename or copy "_qs + from + u" to "_qs + to));
    QFile::remove(from);
    return {};
}

} // namespace quorl
