#include "project/project_locales.h"

#include "project/json_fields.h"

namespace quorl {

std::optional<ProjectLocales> ProjectLocales::fromJson(const Value& value)
{
    if (const std::optional<QString> code = json_fields::nonEmptyText(value))
        return ProjectLocales{*code};
    if (const ValueMap* object = json_fields::asObject(value)) {
        if (const std::optional<QString> code =
                json_fields::nonEmptyText(json_fields::field(*object, u"default")))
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
