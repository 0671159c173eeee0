/*
 * Reads a project's default locale from either of two JSON shapes and writes it back in one of
 * them.
 */
#include "project/project_locales.h"

#include "base/value_fields.h"
#include "project/json_fields.h"

namespace quorl {

using namespace value_fields;

std::optional<ProjectLocales> ProjectLocales::fromJson(const Value& value)
{
    // Plain text is accepted as well as an object, but toJson() writes only the object: "en" comes
    // back as {"default": "en"}. An empty code yields nothing in either shape.
    if (const std::optional<QString> code = nonEmptyTextOf(value))
        return ProjectLocales{*code};
    if (const ValueMap* object = mapOf(value)) {
        if (const std::optional<QString> code = nonEmptyTextOf(field(*object, u"default")))
            return ProjectLocales{*code};
    }
    return std::nullopt;
}

Value ProjectLocales::toJson() const
{
    ValueMap object;
    object.insert(QStringLiteral("default"), defaultLocale);
    return json_fields::objectValue(std::move(object));
}

QString ProjectLocales::toString() const
{
    return QStringLiteral("ProjectLocales(default: ") + defaultLocale + u')';
}

} // namespace quorl
