/*
 * Reads and writes the content-update settings. Reading drops each unusable field on its own and
 * reports no error; when no field is left, the result is nothing rather than an empty record.
 */
#include "project/project_update_settings.h"

#include "base/value_fields.h"
#include "project/json_fields.h"

namespace quorl {

namespace {

using namespace json_fields;
using namespace value_fields;

// A number truncated towards zero, kept only when it is at least 1.
std::optional<std::int64_t> positiveInteger(const Value& value)
{
    // The limit applies after truncation: 1.9 gives 1, while 0.5 becomes 0 and so counts as
    // absent.
    const std::optional<std::int64_t> number = truncatedInteger(value);
    if (!number || *number < 1)
        return std::nullopt;
    return number;
}

} // namespace

std::optional<ProjectUpdateSettings> ProjectUpdateSettings::fromJson(const Value& value)
{
    const ValueMap* object = mapOf(value);
    if (!object)
        return std::nullopt;
    // The values are matched to the members by position. The last two have the same type, so
    // swapping them here or in the struct would still compile and mix up minutes and milliseconds.
    ProjectUpdateSettings settings{textOf(field(*object, u"policy")),
                                   positiveInteger(field(*object, u"intervalMinutes")),
                                   positiveInteger(field(*object, u"applyWindowMs"))};
    // An empty policy text still counts as present, so it is enough to yield settings.
    if (!settings.policy && !settings.intervalMinutes && !settings.applyWindowMs)
        return std::nullopt;
    return settings;
}

Value ProjectUpdateSettings::toJson() const
{
    ValueMap object;
    if (policy)
        object.insert(QStringLiteral("policy"), *policy);
    if (intervalMinutes)
        object.insert(QStringLiteral("intervalMinutes"), *intervalMinutes);
    if (applyWindowMs)
        object.insert(QStringLiteral("applyWindowMs"), *applyWindowMs);
    return objectValue(std::move(object));
}

} // namespace quorl
