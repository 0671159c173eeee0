/*
 * Reads and writes the JSON window argument that ties a window to a project, and derives the
 * interface project's settings from its manifest. Input that cannot be read becomes none or a
 * default instead of an error, so callers can fall through to the launch arguments or "/main".
 */
#include "shell/window_project.h"

#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "editor_core/launch_arguments.h"
#include "project/project_manifest.h"

namespace quorl {

std::optional<QString> projectPathFromArguments(const QString& windowArgument)
{
    const auto json = decodeJson(windowArgument);
    const ValueMap* map = json ? value_fields::mapOf(*json) : nullptr;
    if (!map)
        return std::nullopt;
    return value_fields::nonEmptyTextOf(value_fields::field(*map, u"projectPath"));
}

std::optional<OpenProject> resolveWindowProjectPath(const std::optional<QString>& windowArgument,
                                                    const QStringList& arguments)
{
    const std::optional<QString> fromWindow =
        windowArgument ? projectPathFromArguments(*windowArgument) : std::nullopt;
    // The launch arguments come first in this call, although a path from the window wins over
    // them.
    return pickWindowProjectPath(arguments, fromWindow);
}

QString windowArgumentFor(const QString& projectPath)
{
    ValueMap map;
    map.insert(QStringLiteral("projectPath"), projectPath);
    // If encoding fails the result is the empty text, which reads back as a window without a
    // project.
    return encodeJson(Value(std::make_shared<ValueMap>(std::move(map)))).value_or(QString());
}

RuntimeProjectConfig
RuntimeProjectConfig::fromManifest(const std::optional<ProjectManifest>& manifest)
{
    RuntimeProjectConfig config;
    if (!manifest)
        return config;
    config.designWidth = manifest->designWidth;
    const QString entry = manifest->entry.value_or(QString());
    // Only the part after the last slash names the view: "quorl/home.quorl" gives "home.quorl",
    // then "home" once the six characters of the suffix are cut, and finally "/home".
    QString last = entry.section(u'/', -1);
    if (last.endsWith(QStringLiteral(".quorl")))
        last.chop(6);
    // An entry that is empty, ends in a slash or is just the suffix leaves no name, so the default
    // view stays.
    if (!last.isEmpty())
        config.entryView = u'/' + last;
    return config;
}

std::optional<ProjectManifest>
RuntimeProjectConfig::manifestFromText(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const auto json = decodeJson(*text);
    const ValueMap* map = json ? value_fields::mapOf(*json) : nullptr;
    if (!map)
        return std::nullopt;
    auto manifest = ProjectManifest::fromJson(*map);
    if (!manifest)
        return std::nullopt;
    return *manifest;
}

} // namespace quorl
