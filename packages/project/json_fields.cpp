/*
 * Supplies the errors, strict field reads and value builders that the JSON readers and writers
 * share. The strict reads leave the lookup to value_fields and only turn its mismatch into a
 * "project.type" error that names the file and the key. The value builders return a fresh outer
 * map or list each time.
 */
#include "project/json_fields.h"

namespace quorl::json_fields {

tl::unexpected<Error> formatError(QString message)
{
    return fail(QStringLiteral("project.format"), std::move(message));
}

tl::unexpected<Error> typeError(QString message)
{
    return fail(QStringLiteral("project.type"), std::move(message));
}

Error typeMismatch(QStringView owner, QStringView key, QStringView expected,
                   const value_fields::FieldMismatch& wrong)
{
    return Error(QStringLiteral("project.type"),
                 owner + QStringLiteral(": \"") + key + QStringLiteral("\" must be ") + expected +
                     QStringLiteral(", got ") + typeDisplayName(wrong.found) + u'.');
}

Result<std::optional<QString>> textOrAbsent(const ValueMap& map, QStringView key, QStringView owner)
{
    return value_fields::optionalText(map, key).map_error(
        [&](const value_fields::FieldMismatch& wrong) {
            return typeMismatch(owner, key, u"a string", wrong);
        });
}

// The caller gets a borrowed pointer and must keep the map alive, with this key unchanged, while
// using it. Null stands for an absent list, which differs from an empty one.
Result<const ValueList*> listOrAbsent(const ValueMap& map, QStringView key, QStringView owner)
{
    TRY_ASSIGN(list, value_fields::optionalList(map, key).map_error(
                         [&](const value_fields::FieldMismatch& wrong) {
                             return typeMismatch(owner, key, u"a list", wrong);
                         }));
    // The map holds the list, so its items outlive this reference.
    return list ? static_cast<const ValueList*>(list->get()) : nullptr;
}

Value objectValue(ValueMap map)
{
    return Value(std::make_shared<ValueMap>(std::move(map)));
}

Value textListValue(const QStringList& texts)
{
    ValueList items;
    items.reserve(std::size_t(texts.size()));
    for (const QString& text : texts)
        items.emplace_back(text);
    return Value::list(std::move(items));
}

Value copiedObjectValue(const ValueMap& map)
{
    ValueMap copy;
    // Only the first nested level is copied: in {"a": {"b": {"c": 1}}} the map under "a" is new,
    // while the one under "b" is still shared.
    for (const auto& [key, value] : map)
        copy.insert(key, value.isMap() ? objectValue(*value.toMap()) : value);
    return objectValue(std::move(copy));
}

} // namespace quorl::json_fields
