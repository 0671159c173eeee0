/*
 * Replaces relative time texts in fixture data with milliseconds, working on copies so the source
 * values stay as they were. Both public functions lead into one recursive walk, which hands each
 * text it meets to a parser; a text the parser does not recognise is kept. The moment is passed
 * down unchanged, so all times in a record are relative to the same instant.
 */
#include "render/data/record_fixtures.h"

#include "element_parser/functions/local_calendar.h"

#include "base/value_text.h"

#include <QRegularExpression>

#include <optional>

namespace quorl {

namespace {

// Fixtures nest no deeper than JSON is read; anything deeper is kept as it is.
constexpr int kMaxFixtureDepth = 512;

std::int64_t localMidnightPlusDays(std::int64_t nowMillis, std::int64_t days)
{
    // If the moment has no local date, it is returned unchanged in place of a midnight.
    const Result<LocalDateTime> local = localDateTimeOf(nowMillis);
    if (!local)
        return nowMillis;
    // The day may fall outside its month: "yesterday" on 1 March asks for day 0. timestampOfLocal
    // is relied on to carry that into the neighbouring month.
    return timestampOfLocal(local->year, local->month, int(local->day + days), 0, 0, 0);
}

std::optional<std::int64_t> relativeMillis(const QString& raw, std::int64_t nowMillis)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QString lower = text.toLower();
    if (lower == u"today")
        return localMidnightPlusDays(nowMillis, 0);
    if (lower == u"yesterday")
        return localMidnightPlusDays(nowMillis, -1);
    if (lower == u"tomorrow")
        return localMidnightPlusDays(nowMillis, 1);
    if (lower == u"now")
        return nowMillis;

    static const QRegularExpression offset(QStringLiteral("^([+-]?\\d+)\\s*([dwh])$"));
    // Matched against the text in its own case, not the lowered copy, so the unit stays
    // case-sensitive.
    const QRegularExpressionMatch match = offset.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    // A number too long for 64 bits clears ok. The bound below also protects the arithmetic:
    // 10,000,000 weeks are 70,000,000 days, which still fits the int used for the day.
    const qlonglong amount = match.captured(1).toLongLong(&ok);
    // Offsets beyond about 27,000 years are no dates; they stay texts.
    if (!ok || amount > 10000000 || amount < -10000000)
        return std::nullopt;
    const QChar unit = match.captured(2).front();
    if (unit == u'h')
        return nowMillis + amount * 3600000;
    // For "-2w" the amount is -2 and the shift -14 days.
    return localMidnightPlusDays(nowMillis, unit == u'w' ? amount * 7 : amount);
}

Value materialize(const Value& value, std::int64_t nowMillis, int depth)
{
    // Texts come before the depth check, so one sitting right at the limit is still replaced; a
    // list or map there is returned as it is.
    if (value.isString()) {
        if (std::optional<std::int64_t> millis = relativeMillis(value.toString(), nowMillis))
            return Value(*millis);
        return value;
    }
    if (depth >= kMaxFixtureDepth)
        return value;
    if (value.isList()) {
        ValueList items;
        items.reserve(value.toList()->size());
        for (const Value& item : *value.toList())
            items.push_back(materialize(item, nowMillis, depth + 1));
        return Value::list(std::move(items));
    }
    if (value.isMap()) {
        auto map = std::make_shared<ValueMap>();
        map->reserve(value.toMap()->size());
        for (const auto& [key, item] : *value.toMap())
            map->insert(key.isString() ? key : Value(valueToText(key)),
                        materialize(item, nowMillis, depth + 1));
        return Value(map);
    }
    return value;
}

} // namespace

Value materializeRelativeValue(const Value& value, std::int64_t nowMillis)
{
    return materialize(value, nowMillis, 0);
}

MapRef materializeFixtureRecord(const ValueMap& record, std::int64_t nowMillis)
{
    auto map = std::make_shared<ValueMap>();
    map->reserve(record.size());
    // The items start at depth 1 because the record itself is level 0, the same count
    // materialize() would give for this map.
    for (const auto& [key, item] : record)
        map->insert(key.isString() ? key : Value(valueToText(key)),
                    materialize(item, nowMillis, 1));
    return map;
}

} // namespace quorl
