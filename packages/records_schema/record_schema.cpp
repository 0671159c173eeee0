/*
 * Turns schema markup into collections of field rules and migrations, and applies those to
 * records. parse() mounts the whole element tree, walks it for collections and gathers the rules
 * below each named one, dropping entries it cannot use. Field rules and migrations are applied by
 * separate calls: a collection's apply() runs just the field rules, and its sorted migrations are
 * left for the caller to run through QuorlMigration::apply(). Both work on copies, so the stored
 * record is not changed in place.
 */
#include "records_schema/record_schema.h"

#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/coercion.h"
#include "element_parser/functions/builtin_functions.h"
#include "element_parser/functions/local_calendar.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"

#include "base/value_text.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

// ---- Reading the document

// "version" and "to": an integer, any number (truncated) or a text holding a decimal integer.
std::optional<std::int64_t> schemaInteger(const Value& value)
{
    if (value.isInt())
        return value.toInt();
    if (value.isDouble())
        return truncateToInt64(value.toDouble());
    // Text must hold a whole number: " 2 " gives 2 and "2.5" gives nothing, while the number 2.5
    // is cut to 2. Digits beyond the 64-bit range also give nothing, because toLongLong then
    // clears ok.
    if (value.isString()) {
        static const QRegularExpression decimal(QStringLiteral("^[+-]?\\d+$"));
        const QString text = value.toString().trimmed();
        if (!decimal.match(text).hasMatch())
            return std::nullopt;
        bool ok = false;
        const qlonglong parsed = text.toLongLong(&ok);
        if (ok)
            return parsed;
    }
    return std::nullopt;
}

// The first positional value when it is a non-empty text.
std::optional<QString> elementLabel(const QuorlElement& element)
{
    const ValueList& positional = element.positionalParams();
    if (positional.empty() || !positional.front().isString() ||
        positional.front().toString().isEmpty())
        return std::nullopt;
    return positional.front().toString();
}

// A missing parameter and an explicit null both give nothing; a value of another kind is turned
// into text rather than refused.
std::optional<QString> textParam(const QuorlElement& element, const QString& name)
{
    const Value value = element.params().value(Value(name));
    if (value.isNull())
        return std::nullopt;
    return valueToText(value);
}

// Mounts an element before its children and stops at the first failure, which makes parse() answer
// the empty schema.
Result<void> mountAll(QuorlElement& element)
{
    if (auto mounted = element.setMountedToWidgetTree(); !mounted)
        return mounted;
    for (const QuorlElementRef& child : element.childElements()) {
        if (auto mounted = mountAll(*child); !mounted)
            return mounted;
    }
    return {};
}

// The first positional value of the first "Each" below the migration, depth first.
std::shared_ptr<QuorlCallbackVariable> eachCallback(const QuorlElement& migration)
{
    for (const QuorlElementRef& child : migration.childElements()) {
        if (child->name() == u"Each") {
            const ValueList& positional = child->positionalParams();
            return positional.empty() ? nullptr
                                      : positional.front().hostAs<QuorlCallbackVariable>();
        }
        if (auto found = eachCallback(*child))
            return found;
    }
    return nullptr;
}

QuorlFieldSchema readField(const QuorlElement& element, QString name)
{
    QuorlFieldSchema field;
    field.name = std::move(name);
    field.type = textParam(element, QStringLiteral("type"));
    field.defaultValue = element.params().value(Value(QStringLiteral("default")));
    field.from = textParam(element, QStringLiteral("from"));
    return field;
}

// A "Collection" nested in another counts as a wrapper here, so its fields and migrations join the
// outer collection. parse() does not walk into a collection itself, so the inner one gets no entry
// of its own.
void collectRules(const QuorlElement& element, QuorlCollectionSchema& collection)
{
    for (const QuorlElementRef& child : element.childElements()) {
        if (child->name() == u"Field") {
            if (std::optional<QString> name = elementLabel(*child))
                collection.fields.push_back(readField(*child, *name));
        } else if (child->name() == u"Migration") {
            const auto to = schemaInteger(child->params().value(Value(QStringLiteral("to"))));
            if (to)
                collection.migrations.push_back({*to, eachCallback(*child)});
        } else {
            collectRules(*child, collection);
        }
    }
}

// ---- Coercions

Value coerceNumber(const Value& value)
{
    // NaN and the infinities become null, which the field rules take as a sign to leave the stored
    // value alone.
    if (value.isNumber())
        return std::isfinite(value.toNumber()) ? value : Value();
    return QuorlCoercion::toNumOrNull(value);
}

Value coerceDate(const Value& value)
{
    if (value.isNumber())
        return std::isfinite(value.toNumber()) ? value : Value();
    if (!value.isString())
        return {};
    // The number conversion goes first, so text it accepts is stored as that number and does not
    // reach the ISO date parser.
    if (Value number = QuorlCoercion::toNumOrNull(value); !number.isNull())
        return number;
    if (std::optional<std::int64_t> millis = parseIsoDate(value.toString().trimmed()))
        return *millis;
    return {};
}

MapRef copyWithTextKeys(const ValueMap& map)
{
    auto copy = std::make_shared<ValueMap>();
    copy->reserve(map.size());
    // Keys such as 1 and "1" fall together into one entry, so the copy can be smaller than the
    // input.
    for (const auto& [key, item] : map)
        copy->insert(key.isString() ? key : Value(valueToText(key)), item);
    return copy;
}

} // namespace

// ---- QuorlFieldSchema

Value QuorlFieldSchema::coerce(const Value& value) const
{
    if (!type)
        return value;
    if (*type == u"number")
        return coerceNumber(value);
    if (*type == u"string" || *type == u"markdown")
        return QuorlCoercion::toStringOrNull(value);
    if (*type == u"bool")
        return QuorlCoercion::toBoolOrNull(value);
    if (*type == u"date")
        return coerceDate(value);
    return value;
}

// ---- QuorlMigration

MapRef QuorlMigration::apply(const MapRef& record, const ErrorSink& onError) const
{
    if (!callback)
        return record;
    // Binds just the callback's first parameter; a callback without parameters runs without seeing
    // the record.
    auto arguments = std::make_shared<ValueMap>();
    // The callback gets its own copy, so a callback that changes the map in place and then
    // fails leaves the stored record as it was.
    if (!callback->argumentNames().isEmpty())
        arguments->insert(Value(callback->argumentNames().front()),
                          Value(std::make_shared<ValueMap>(*record)));
    Result<Value> result = callback->call(arguments);
    if (!result) {
        if (onError)
            onError(result.error().message);
        return record;
    }
    if (!result->isMap()) {
        if (onError)
            onError(QStringLiteral("Migration to:%1 returned %2, not a record")
                        .arg(to)
                        .arg(typeDisplayName(*result)));
        return record;
    }
    return copyWithTextKeys(*result->toMap());
}

// ---- QuorlCollectionSchema

MapRef QuorlCollectionSchema::apply(const MapRef& record) const
{
    MapRef copy;
    // Makes the copy at the first change and hands out the same one afterwards, so an untouched
    // record costs no copy and later rules see what earlier ones did.
    auto working = [&]() -> ValueMap& {
        if (!copy)
            copy = std::make_shared<ValueMap>(*record);
        return *copy;
    };
    for (const QuorlFieldSchema& field : fields) {
        const ValueMap& current = copy ? *copy : *record;
        const Value key(field.name);
        const Value value = current.value(key);
        // With Field "done" from:"finished", {finished: true} becomes {done: true}. A null under
        // the current name also gives way to the former value, but the default is filled in only
        // when the key is absent, so a stored null with no former value stays null.
        if (value.isNull()) {
            const Value former = field.from ? current.value(Value(*field.from)) : Value();
            if (!former.isNull()) {
                ValueMap& target = working();
                target.insert(key, former);
                target.remove(Value(*field.from));
            } else if (!field.defaultValue.isNull() && !current.contains(key)) {
                working().insert(key, field.defaultValue);
            }
            continue;
        }
        const Value coerced = field.coerce(value);
        // Skipping equal results lets a record that already has the right types come back as the
        // same pointer.
        if (coerced.isNull() || coerced == value)
            continue;
        working().insert(key, coerced);
    }
    return copy ? copy : record;
}

// ---- QuorlRecordSchema

const std::shared_ptr<const QuorlRecordSchema>& QuorlRecordSchema::empty()
{
    static const std::shared_ptr<const QuorlRecordSchema> emptySchema =
        std::make_shared<const QuorlRecordSchema>();
    return emptySchema;
}

std::shared_ptr<const QuorlRecordSchema> QuorlRecordSchema::parse(const QString& text)
{
    registerBuiltinExpressionFunctions();
    std::shared_ptr<QuorlRootElement> document = QuorlElementParser::fromString(text);
    if (!document || !mountAll(*document))
        return empty();

    auto schema = std::make_shared<QuorlRecordSchema>();
    schema->m_document = document;
    // A std::function lets the lambda call itself; it holds references to locals of parse(), so it
    // must not outlive this call.
    std::function<void(const QuorlElement&)> walk = [&](const QuorlElement& element) {
        for (const QuorlElementRef& child : element.childElements()) {
            if (child->name() != u"Collection") {
                walk(*child);
                continue;
            }
            std::optional<QString> name = elementLabel(*child);
            // A nameless collection is passed over with everything below it, including named
            // collections nested inside.
            if (!name)
                continue;
            QuorlCollectionSchema collection;
            collection.name = *name;
            collection.version =
                schemaInteger(child->params().value(Value(QStringLiteral("version")))).value_or(1);
            collectRules(*child, collection);
            // The sort is stable, so migrations with the same target keep their document order:
            // targets 3, 2, 2 become 2, 2, 3 with the two 2s as written.
            std::stable_sort(
                collection.migrations.begin(), collection.migrations.end(),
                [](const QuorlMigration& a, const QuorlMigration& b) { return a.to < b.to; });
            schema->addCollection(std::move(collection));
        }
    };
    walk(*document);
    if (schema->isEmpty())
        return empty();
    return schema;
}

void QuorlRecordSchema::addCollection(QuorlCollectionSchema collection)
{
    const auto found = m_indexByName.constFind(collection.name);
    if (found != m_indexByName.constEnd()) {
        // The later declaration replaces the whole collection in its old slot; the fields of the
        // two are not merged.
        m_collections[*found] = std::move(collection);
        return;
    }
    // The index is recorded before the push, while size() is still the slot the new collection
    // will fill.
    m_indexByName.insert(collection.name, m_collections.size());
    m_collections.push_back(std::move(collection));
}

// The pointer leads into the schema's own vector, so a caller must keep the schema alive while
// using it.
const QuorlCollectionSchema* QuorlRecordSchema::collection(const QString& name) const
{
    const auto found = m_indexByName.constFind(name);
    return found == m_indexByName.constEnd() ? nullptr : &m_collections[*found];
}

MapRef QuorlRecordSchema::apply(const QString& collection, const MapRef& record) const
{
    const QuorlCollectionSchema* schema = this->collection(collection);
    return schema ? schema->apply(record) : record;
}

} // namespace quorl
