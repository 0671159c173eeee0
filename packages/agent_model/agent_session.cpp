/*
 * Turns a session description into JSON and back, and makes changed copies of it. Reading first
 * checks that the value is a map, then takes each key through helpers that tell a missing value
 * from one of the wrong type. Dates go through one more step, from text to time. Failures found
 * here share the kind "session.meta" and name the key concerned where there is one. The result is
 * filled in after the reads have succeeded, so a caller gets a complete record or an error.
 */
#include "agent_model/agent_session.h"

#include "agent_model/agent_time.h"

#include "base/value_fields.h"
#include "base/value_map.h"

namespace quorl {

namespace {

// Returns the bare unexpected value rather than a Result, so functions with different Result types
// can all return it directly.
tl::unexpected<Error> invalid(const QString& message)
{
    return fail(QStringLiteral("session.meta"), message);
}

// A strict optional field, with the mismatch turned into the session's own error.
template <class T>
Result<std::optional<T>> optionalField(value_fields::FieldRead<T> read, const QString& key,
                                       const QString& expected)
{
    // Rewrites the error alone: a value that was read, or an empty optional for a missing key,
    // passes through unchanged. Callers therefore still have to decide what absence means.
    return read.map_error([&](const value_fields::FieldMismatch& wrong) {
        return Error(QStringLiteral("session.meta"), u"A session's \"" + key + u"\" must be " +
                                                         expected + u", not " +
                                                         typeDisplayName(wrong.found));
    });
}

Result<QString> requiredText(const ValueMap& map, const QString& key)
{
    // A wrong type fails here with the "must be" message, while a missing key gets past and fails
    // below with "has no". An empty text counts as present.
    TRY_ASSIGN(text, optionalField(value_fields::optionalText(map, key), key, u"a text"_qs));
    if (!text)
        return invalid(u"A session has no \"" + key + u"\"");
    return *text;
}

Result<QDateTime> requiredDate(const ValueMap& map, const QString& key)
{
    TRY_ASSIGN(text, requiredText(map, key));
    // Being text is not enough: "2026-13-01T00:00" gets this far and is refused because there is
    // no month 13.
    std::optional<QDateTime> date = parseIsoDateTime(text);
    if (!date)
        return invalid(u"A session's \"" + key + u"\" is not a date: " + text);
    return *date;
}

} // namespace

// Starts from a full copy and overwrites the fields whose change is present. Presence decides, not
// the value, so a given false, 0 or empty title still replaces the old one.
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
    // The reference points into json, so the inserts below fill the value that is returned. The
    // dereference relies on json having just been made as a map.
    ValueMap& map = *json.toMap();
    map.insert(Value(QStringLiteral("id")), Value(id));
    map.insert(Value(QStringLiteral("title")), Value(title));
    map.insert(Value(QStringLiteral("titleOverridden")), Value(titleOverridden));
    map.insert(Value(QStringLiteral("createdAt")), Value(formatIsoDateTime(createdAt)));
    map.insert(Value(QStringLiteral("updatedAt")), Value(formatIsoDateTime(updatedAt)));
    map.insert(Value(QStringLiteral("archived")), Value(archived));
    map.insert(Value(QStringLiteral("messageCount")), Value(messageCount));
    // An absent preview leaves the key out instead of writing a null, and fromJson turns the
    // missing key back into an absent preview.
    if (lastPreview)
        map.insert(Value(QStringLiteral("lastPreview")), Value(*lastPreview));
    return json;
}

Result<SessionMeta> SessionMeta::fromJson(const Value& json)
{
    const ValueMap* map = value_fields::mapOf(json);
    if (!map)
        return invalid(QStringLiteral("A session must be a JSON object"));
    SessionMeta meta;
    TRY_ASSIGN(id, requiredText(*map, QStringLiteral("id")));
    TRY_ASSIGN(title, requiredText(*map, QStringLiteral("title")));
    TRY_ASSIGN(createdAt, requiredDate(*map, QStringLiteral("createdAt")));
    TRY_ASSIGN(updatedAt, requiredDate(*map, QStringLiteral("updatedAt")));
    TRY_ASSIGN(titleOverridden, optionalField(value_fields::optionalBool(*map, u"titleOverridden"),
                                              u"titleOverridden"_qs, u"a boolean"_qs));
    TRY_ASSIGN(archived, optionalField(value_fields::optionalBool(*map, u"archived"),
                                       u"archived"_qs, u"a boolean"_qs));
    TRY_ASSIGN(messageCount, optionalField(value_fields::optionalInt(*map, u"messageCount"),
                                           u"messageCount"_qs, u"an integer"_qs));
    TRY_ASSIGN(lastPreview, optionalField(value_fields::optionalText(*map, u"lastPreview"),
                                          u"lastPreview"_qs, u"a text"_qs));
    meta.id = id;
    meta.title = title;
    meta.createdAt = createdAt;
    meta.updatedAt = updatedAt;
    // A record holding just the four required keys reads as not overridden, not archived, with 0
    // messages and no preview.
    meta.titleOverridden = titleOverridden.value_or(false);
    meta.archived = archived.value_or(false);
    meta.messageCount = messageCount.value_or(0);
    meta.lastPreview = lastPreview;
    return meta;
}

} // namespace quorl
