/*
 * Converts a theme choice between its two written forms, one text for both modes or an object with
 * a side for each, and the pair of optional paths.
 */
#include "project/project_theme.h"

#include "base/value_fields.h"
#include "project/json_fields.h"

namespace quorl {

using namespace value_fields;

std::optional<ProjectTheme> ProjectTheme::fromJson(const Value& value)
{
    // The single text fills both sides, and that equality is what lets toJson return to the short
    // form.
    if (const std::optional<QString> path = nonEmptyTextOf(value))
        return ProjectTheme{*path, *path};
    const ValueMap* object = mapOf(value);
    if (!object)
        return std::nullopt;
    ProjectTheme theme{nonEmptyTextOf(field(*object, u"light")),
                       nonEmptyTextOf(field(*object, u"dark"))};
    if (!theme.light && !theme.dark)
        return std::nullopt;
    return theme;
}

Value ProjectTheme::toJson() const
{
    // The presence test is needed: two absent sides also compare equal, and there would be no text
    // to return. An object that names the same file twice is therefore saved as a single text.
    if (light && light == dark)
        return *light;
    ValueMap object;
    if (light)
        object.insert(QStringLiteral("light"), *light);
    if (dark)
        object.insert(QStringLiteral("dark"), *dark);
    return json_fields::objectValue(std::move(object));
}

QString ProjectTheme::toString() const
{
    return QStringLiteral("ProjectTheme(light: ") + light.value_or(QStringLiteral("null")) +
           QStringLiteral(", dark: ") + dark.value_or(QStringLiteral("null")) + u')';
}

} // namespace quorl
