/*
 * Translates between JSON text lines and the message values of the engine protocol. Incoming bytes
 * pass through NdjsonLineSplitter, which holds back an unfinished line until later bytes or finish
 * complete it; parseSidecarMessage then turns one line into a hello, an event or a response.
 * encodeSidecarRequest covers the opposite direction. The read helpers separate an absent field,
 * which keeps its default, from one of the wrong type, which rejects the whole line.
 */
#include "git/sidecar_message.h"

#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"

namespace quorl {

namespace {

using namespace value_fields;

// An optional integer field: absent or null gives nothing; a number is truncated; any other type
// makes the line unreadable.
bool readId(const ValueMap& map, QStringView key, std::optional<std::int64_t>& into)
{
    const Value value = field(map, key);
    if (value.isNull())
        return true;
    auto number = truncatedInteger(value);
    if (!number)
        return false;
    into = *number;
    return true;
}

// Absent or null succeeds and leaves `into` as it was, so the caller's default survives; any other
// type than a string fails.
bool readText(const ValueMap& map, QStringView key, QString& into)
{
    const Value value = field(map, key);
    if (value.isNull())
        return true;
    if (!value.isString())
        return false;
    into = value.toString();
    return true;
}

std::optional<SidecarMessage> readHello(const ValueMap& map)
{
    SidecarHello hello;
    const Value protocol = field(map, u"protocol");
    if (!protocol.isNull()) {
        auto number = truncatedInteger(protocol);
        if (!number)
            return std::nullopt;
        hello.protocol = *number;
    }
    if (!readText(map, u"engine", hello.engine) || !readText(map, u"libgit2", hello.libgit2))
        return std::nullopt;
    // The features and pid fields are checked for their type only; their values are not passed on
    // in SidecarHello.
    const Value features = field(map, u"features");
    if (!features.isNull() && !features.isList())
        return std::nullopt;
    const Value pid = field(map, u"pid");
    if (!pid.isNull() && !pid.isNumber())
        return std::nullopt;
    return hello;
}

// More lenient than the other readers: a map always yields an error, with wrongly typed members
// replaced by an empty message, an empty detail map or no code. Anything but a map means there is
// no error.
std::optional<GitError> readError(const Value& value)
{
    if (!value.isMap())
        return std::nullopt;
    const ValueMap& map = *value.toMap();
    const Value code = field(map, u"code");
    const Value message = field(map, u"message");
    const Value detail = field(map, u"detail");
    return GitError(
        gitErrorCodeFromWire(code.isString() ? std::optional(code.toString()) : std::nullopt),
        message.isString() ? message.toString() : QString(),
        detail.isMap() ? detail : Value::map());
}

} // namespace

std::optional<SidecarMessage> parseSidecarMessage(QStringView line)
{
    auto decoded = decodeJson(line);
    if (!decoded || !decoded->isMap())
        return std::nullopt;
    const ValueMap& map = *decoded->toMap();
    const Value event = field(map, u"event");
    // The event field is tested before "ok", so a line with a string event is never read as a
    // response, even if it has both.
    if (event.isString()) {
        if (event.toString() == u"hello")
            return readHello(map);
        SidecarEvent result;
        result.event = event.toString();
        if (!readId(map, u"id", result.id))
            return std::nullopt;
        const Value data = field(map, u"data");
        if (!data.isNull() && !data.isMap())
            return std::nullopt;
        if (data.isMap())
            result.data = data;
        return result;
    }
    // The key's presence is what marks a response. A line with "ok": null therefore still parses,
    // and counts as not ok below.
    if (!map.contains(u"ok"_qs))
        return std::nullopt;
    SidecarResponse response;
    if (!readId(map, u"id", response.id))
        return std::nullopt;
    const Value ok = field(map, u"ok");
    response.ok = ok.isBool() && ok.toBool();
    response.result = field(map, u"result");
    response.error = readError(field(map, u"error"));
    return response;
}

QString encodeSidecarRequest(const Value& args, std::int64_t id, const QString& op,
                             const std::optional<QString>& repo)
{
    Value line = Value::map();
    ValueMap& map = *line.toMap();
    map.insert(u"id"_qs, id);
    map.insert(u"op"_qs, op);
    if (repo)
        map.insert(u"repo"_qs, *repo);
    // Arguments that are not a map are sent as an empty object, so the field is present in each
    // request.
    map.insert(u"args"_qs, args.isMap() ? args : Value::map());
    // A failed encoding comes back as an empty string, the only sign of it the caller gets.
    return encodeJson(line).value_or(QString());
}

QStringList NdjsonLineSplitter::push(QByteArrayView bytes)
{
    QStringList lines;
    m_pending.append(bytes.data(), bytes.size());
    take(lines);
    // Measured after the complete lines are taken out, so the limit applies to the unfinished
    // remainder. The flag stays set once raised, and the discarded bytes cannot be recovered.
    if (m_pending.size() > m_maxLineBytes) {
        m_overflowed = true;
        m_pending.clear();
    }
    return lines;
}

QStringList NdjsonLineSplitter::finish()
{
    QStringList lines;
    const QString last = QString::fromUtf8(m_pending);
    m_pending.clear();
    if (!last.trimmed().isEmpty())
        lines.append(last);
    return lines;
}

void NdjsonLineSplitter::take(QStringList& into)
{
    // For "a\r\nb" the '\r' at 1 yields "a" and moves start to 2; the '\n' at 2 yields an empty
    // line, which is dropped, and moves start to 3. "b" stays pending.
    qsizetype start = 0;
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        const char c = m_pending[i];
        if (c != '\n' && c != '\r')
            continue;
        // Decoding waits until the line is complete, so a UTF-8 character split between two pushes
        // is joined first. Its bytes can never be mistaken for a line break.
        const QString line = QString::fromUtf8(m_pending.constData() + start, i - start);
        if (!line.trimmed().isEmpty())
            into.append(line);
        start = i + 1;
    }
    m_pending.remove(0, start);
}

} // namespace quorl
