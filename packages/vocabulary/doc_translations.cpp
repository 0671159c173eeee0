/*
 * Turns the JSON text of the documentation translations into a lookup table, and single entries to
 * and from JSON values. parseDocTranslations is lenient about the outer shape of the document but
 * hands each object in the list to DocTranslation::fromJson, which is strict about the kinds of
 * the fields. One malformed entry therefore fails the whole parse, while an entry that merely
 * lacks a text is left out of the table.
 */
#include "vocabulary/doc_translations.h"

#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "base/value_text.h"

namespace quorl {

namespace {

tl::unexpected<Error> entryError(QString message)
{
    return fail(QString(doc_translation_errors::kFormat), std::move(message));
}

// Absent or null gives none; a text gives the text; anything else fails.
Result<std::optional<QString>> optionalText(const ValueMap& entry, QStringView key)
{
    return value_fields::optionalText(entry, key)
        .map_error([key](const value_fields::FieldMismatch& wrong) {
            // map_error wants the bare error and wraps it again itself, so .value() takes it out
            // of the tl::unexpected.
            return entryError(QStringLiteral("translation entry: \"") + key +
                              QStringLiteral("\" must be a text, got ") +
                              typeDisplayName(wrong.found))
                .value();
        });
}

} // namespace

Result<DocTranslation> DocTranslation::fromJson(const Value& object)
{
    DocTranslation translation;
    if (!object.isMap())
        return entryError(QStringLiteral("translation entry: expected an object, got ") +
                          typeDisplayName(object));
    const ValueMap& entry = *object.toMap();

    TRY_ASSIGN(en, optionalText(entry, u"en"));
    translation.en = en.value_or(QString());
    TRY_ASSIGN(ru, optionalText(entry, QStringLiteral("ru")));
    translation.ru = std::move(ru);

    // An absent key reads as null here, so both cases leave the list empty.
    const Value where = entry.value(Value(u"where"_qs));
    if (!where.isNull()) {
        if (!where.isList()) {
            return entryError(QStringLiteral("translation entry: \"where\" must be a list, got ") +
                              typeDisplayName(where));
        }
        for (const Value& place : *where.toList())
            translation.where.append(place.isString() ? place.toString() : valueToText(place));
    }
    return translation;
}

Value DocTranslation::toJson() const
{
    Value object = Value::map();
    // A reference into the map that `object` holds: the inserts below fill the returned value.
    ValueMap& entry = *object.toMap();
    entry.insert(Value(u"en"_qs), Value(en));
    // Null rather than a left-out key; fromJson reads it back as none.
    entry.insert(Value(u"ru"_qs), ru ? Value(*ru) : Value());
    ValueList places;
    places.reserve(std::size_t(where.size()));
    for (const QString& place : where)
        places.emplace_back(place);
    entry.insert(Value(u"where"_qs), Value::list(std::move(places)));
    return object;
}

Result<QHash<QString, QString>> parseDocTranslations(QStringView text)
{
    TRY_ASSIGN(document, decodeJson(text));
    QHash<QString, QString> table;
    if (!document.isMap())
        return table;
    const Value entries = document.toMap()->value(Value(u"entries"_qs));
    if (!entries.isList())
        return table;
    for (const Value& item : *entries.toList()) {
        if (!item.isMap())
            continue;
        TRY_ASSIGN(translation, DocTranslation::fromJson(item));
        // {"en": "a", "ru": ""} adds nothing.
        if (!translation.en.isEmpty() && translation.ru && !translation.ru->isEmpty())
            table.insert(translation.en, *translation.ru);
    }
    return table;
}

} // namespace quorl
