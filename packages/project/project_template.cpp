/*
 * Turns the decoded object of a template description into a typed value and back. Only the
 * identifier can fail the read; the other fields fall back to a default or to nothing. Writing
 * leaves out fields that are at their default, which reading then restores.
 */
#include "project/project_template.h"

#include "base/value_fields.h"
#include "project/json_fields.h"

namespace quorl {

using namespace json_fields;
using namespace value_fields;

Result<ProjectTemplate> ProjectTemplate::fromJson(const ValueMap& map)
{
    const std::optional<QString> id = nonEmptyTextOf(field(map, u"id"));
    // This comes first because the identifier is also the fallback for the name below.
    if (!id)
        return formatError(QStringLiteral("template.json: \"id\" must be a non-empty string."));
    ProjectTemplate description;
    description.id = *id;
    description.name = nonEmptyTextOf(field(map, u"name")).value_or(*id);
    description.description = textOf(field(map, u"description")).value_or(QString());
    const Value tags = field(map, u"tags");
    // Tags that are not a list are ignored as a whole, and in a list only the non-text items are
    // skipped: ["web", 3] gives "web". Empty texts and duplicates are kept.
    if (tags.isList()) {
        for (const Value& tag : *tags.toList()) {
            if (tag.isString())
                description.tags << tag.toString();
        }
    }
    description.icon = nonEmptyTextOf(field(map, u"icon"));
    description.group = nonEmptyTextOf(field(map, u"group"));
    const Value order = field(map, u"order");
    // Only a true integer counts; 2.5 gives 0 and is not rounded.
    description.order = order.isInt() ? order.toInt() : 0;
    description.level = nonEmptyTextOf(field(map, u"level"));
    return description;
}

Value ProjectTemplate::toJson() const
{
    ValueMap object;
    object.insert(QStringLiteral("id"), id);
    // The name is written even when reading took it from the identifier, so a saved description
    // may have a key that its source lacked.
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
    // Reading gives 0 for a missing order, so leaving 0 out loses nothing. A negative order is
    // written.
    if (order != 0)
        object.insert(QStringLiteral("order"), order);
    if (level)
        object.insert(QStringLiteral("level"), *level);
    return objectValue(std::move(object));
}

} // namespace quorl
