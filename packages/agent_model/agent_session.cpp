#include "agent_model/agent_session.h"

#include "agent_model/agent_time.h"

#include "base/value_map.h"

namespace quorl {

namespace {

tl::unexpected<Error> invalid(const QString& message)
{
    return fail(QStringLiteral("session.meta"), message);
}

Result<QString> requiredText(const ValueMap& map, const QString& key)
{
    const Value value = map.value(Value(key));
    if (!value.isString())
        return invalid(u"A session's \"" + key + u"\" must be a text");
    return value.toString();
}

Result<QDateTime> requiredDate(const ValueMap& map, const QString& key)
{
    TRY_ASSIGN(text, requiredText(map, key));
    std::optional<QDateTime> date = parseIsoDateTime(text);
    if (!date)
        return invalid(u"A session's \"" + key + u"\" is not a date: " + text);
    return *date;
}

Result<bool> optionalBool(const ValueMap& map, const QString& key)
{
    const Value value = map.value(Value(key));
    if (value.isNull())
        return false;
    if (!value.isBool())
        return invalid(u"A session's \"" + key + u"\" must be a boolean");
    return value.toBool();
}

} // namespace

SessionMeta SessionMeta::copyWith(const SessionMetaChanges& changes) const
{
    SessionMeta copy = *this;
    if (changes.title)
        copy.title = *changes.title;
    if (changes.titleOverridden)
        copy.titleOverridden = *changes.titleOverridden;
    if (changes.updatedAt)
        copy.updatedAt = *changes.updatedAt;
    if (changes.archived)
        copy.archived = *changes.archived;
    if (changes.messageCount)
        copy.messageCount = *changes.messageCount;
    if (changes.lastPreview)
        copy.lastPreview = *changes.lastPreview;
    return copy;
}

Value SessionMeta::toJson() const
{
    Value json = Value::map();
    ValueMap& map = *json.toMap();
    map.insert(Value(QStringLiteral("id")), Value(id));
    map.insert(Value(QStringLiteral("title")), Value(title));
    map.insert(Value(QStringLiteral("titleOverridden")), Value(titleOverridden));
    map.insert(Value(QStringLiteral("createdAt")), Value(formatIsoDateTime(createdAt)));
    map.insert(Value(QStringLiteral("updatedAt")), Value(formatIsoDateTime(updatedAt)));
    map.insert(Value(QStringLiteral("archived")), Value(archived));
    map.insert(Value(QStringLiteral("messageCount")), Value(messageCount));
    if (lastPreview)
        map.insert(Value(QStringLiteral("lastPreview")), Value(*lastPreview));
    return json;
}

Result<SessionMeta> SessionMeta::fromJson(const Value& json)
{
    if (!json.isMap())
        return invalid(QStringLiteral("A session must be a JSON object"));
    const ValueMap& map = *json.toMap();
    SessionMeta meta;
    TRY_ASSIGN(id, requiredText(map, QStringLiteral("id")));
    TRY_ASSIGN(title, requiredText(map, QStringLiteral("title")));
    TRY_ASSIGN(createdAt, requiredDate(map, QStringLiteral("createdAt")));
    TRY_ASSIGN(updatedAt, requiredDate(map, QStringLiteral("updatedAt")));
    TRY_ASSIGN(titleOverridden, optionalBool(map, QStringLiteral("titleOverridden")));
    TRY_ASSIGN(archived, optionalBool(map, QStringLiteral("archived")));
    meta.id = id;
    meta.title = title;
    meta.createdAt = createdAt;
    meta.updatedAt = updatedAt;
    meta.titleOverridden = titleOverridden;
    meta.archived = archived;
    const Value count = map.value(Value(QStringLiteral("messageCount")));
    if (!count.isNull() && !count.isInt())
        return invalid(QStringLiteral("A session's \"messageCount\" must be an integer"));
    meta.messageCount = count.isInt() ? count.toInt() : 0;
    const Value preview = map.value(Value(QStringLiteral("lastPreview")));
    if (!preview.isNull() && !preview.isString())
        return invalid(QStringLiteral("A session's \"lastPreview\" must be a text"));
    if (preview.isString())
        meta.lastPreview = preview.toString();
    return meta;
}

} // namespace quorl
