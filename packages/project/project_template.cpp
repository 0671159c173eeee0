#include "project/project_template.h"

#include "project/json_fields.h"

namespace quorl {

using namespace json_fields;

Result<ProjectTemplate> ProjectTemplate::fromJson(const ValueMap& map)
{
    const std::optional<QString> id = nonEmptyText(field(map, u"id"));
    if (!id)
        return formatError(QStringLiteral("template.json: \"id\" must be a non-empty string."));
    ProjectTemplate description;
    description.id = *id;
    description.name = nonEmptyText(field(map, u"name")).value_or(*id);
    description.description = text(field(map, u"description")).value_or(QString());
    const Value tags = field(map, u"tags");
    if (tags.isList()) {
        for (const Value& tag : *tags.toList()) {
            if (tag.isString())
                description.tags << tag.toString();
        }
    }
    description.icon = nonEmptyText(field(map, u"icon"));
    description.group = nonEmptyText(field(map, u"group"));
    const Value order = field(map, u"order");
    description.order = order.isInt() ? order.toInt() : 0;
    description.level = nonEmptyText(field(map, u"level"));
    return description;
}

Value ProjectTemplate::toJson() const
{
    ValueMap object;
    object.insert(QStringLiteral("id"), id);
    object.insert(QStringLiteral("name"), name);
    if (!description.isEmpty())
        object.insert(QStringLiteral("description"), description);
    if (!tags.isEmpty()) {
        ValueList items;
        for (const QString& tag : tags)
            items.emplace_back(tag);
        object.insert(QStringLiteral("tags"), Value::list(std::move(items)));
    }
    if (icon)
        object.insert(QStringLiteral("icon"), *icon);
    if (group)
        object.insert(QStringLiteral("group"), *group);
    if (order != 0)
        object.insert(QStringLiteral("order"), order);
    if (level)
        object.insert(QStringLiteral("level"), *level);
    return objectValue(std::move(object));
}

} // namespace quorl
