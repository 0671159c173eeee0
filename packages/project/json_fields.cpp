#include "project/json_fields.h"

#include <cmath>

namespace quorl::json_fields {

tl::unexpected<Error> formatError(QString message)
{
    return fail(QStringLiteral("project.format"), std::move(message));
}

tl::unexpected<Error> typeError(QString message)
{
    return fail(QStringLiteral("project.type"), std::move(message));
}

Value field(const ValueMap& map, QStringView key)
{
    return map.value(Value(key.toString()));
}

const ValueMap* asObject(const Value& value)
{
    return value.isMap() ? value.toMap().get() : nullptr;
}

std::optional<QString> text(const Value& value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QString> nonEmptyText(const Value& value)
{
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

Result<std::optional<QString>> textOrAbsent(const ValueMap& map, QStringView key, QStringView owner)
{
    const Value value = field(map, key);
    if (value.isNull())
        return std::optional<QString>();
    if (value.isString())
        return std::optional<QString>(value.toString());
    return typeError(owner.toString() + QStringLiteral(": \"") + key.toString() +
                     QStringLiteral("\" must be a string, got ") + typeDisplayName(value) + u'.');
}

QStringList nonEmptyTexts(const Value& value)
{
    QStringList texts;
    if (!value.isList())
        return texts;
    for (const Value& item : *value.toList()) {
        if (std::optional<QString> itemText = nonEmptyText(item))
            texts << *itemText;
    }
    return texts;
}

std::optional<std::int64_t> truncatedInteger(const Value& value)
{
    if (value.isInt())
        return value.toInt();
    if (!value.isDouble())
        return std::nullopt;
    const double truncated = std::trunc(value.toDouble());
    // 2^63 is exactly representable; everything below it in magnitude converts exactly.
    if (!std::isfinite(truncated) || truncated >= 9223372036854775808.0 ||
        truncated < -9223372036854775808.0)
        return std::nullopt;
    return std::int64_t(truncated);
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
    for (const auto& [key, value] : map)
        copy.insert(key, value.isMap() ? objectValue(*value.toMap()) : value);
    return objectValue(std::move(copy));
}

} // namespace quorl::json_fields
