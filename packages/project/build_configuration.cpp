/*
 * Turns one configuration object into a record and back, and derives typed values from its
 * free-form settings. A missing name or target fails the read; the fields read after them do not.
 * Writing leaves out what is absent, empty or the default kind, so reading and writing again can
 * shorten an object. The derived values are worked out from the settings on each call, so a copy
 * with new settings answers with the new values at once.
 */
#include "project/build_configuration.h"

#include "base/value_fields.h"
#include "project/json_fields.h"

#include <QUrl>

namespace quorl {

namespace {

using namespace json_fields;
using namespace value_fields;

PageTable readPages(const Value& value)
{
    PageTable pages;
    const ValueMap* object = mapOf(value);
    if (!object)
        return pages;
    for (const auto& [key, path] : *object) {
        const std::optional<QString> pageKey = nonEmptyTextOf(key);
        const std::optional<QString> pagePath = nonEmptyTextOf(path);
        // A page needs both halves: an entry with an empty or non-text path is dropped without an
        // error, and the other entries are still kept.
        if (pageKey && pagePath)
            pages.emplace_back(*pageKey, *pagePath);
    }
    return pages;
}

ValueMap readSettings(const Value& value)
{
    const ValueMap* object = mapOf(value);
    return object ? *object : ValueMap();
}

std::optional<FrameSize> readFrame(const Value& value)
{
    // Items after the second are ignored, so [1920, 1080, 60] reads as 1920 by 1080.
    if (!value.isList() || value.toList()->size() < 2)
        return std::nullopt;
    const Value& width = (*value.toList())[0];
    const Value& height = (*value.toList())[1];
    // Written as "not above 0" and not as "at most 0", so that NaN is turned down as well.
    if (!width.isNumber() || !height.isNumber() || !(width.toNumber() > 0) ||
        !(height.toNumber() > 0))
        return std::nullopt;
    return FrameSize{width.toNumber(), height.toNumber()};
}

} // namespace

Result<BuildConfiguration> BuildConfiguration::fromJson(const ValueMap& map)
{
    BuildConfiguration configuration;
    // The name is read first because the error about a missing target quotes it.
    const std::optional<QString> name = nonEmptyTextOf(field(map, u"name"));
    if (!name)
        return formatError(QStringLiteral("Configuration is missing a non-empty \"name\"."));
    const std::optional<QString> target = nonEmptyTextOf(field(map, u"target"));
    if (!target)
        return formatError(QStringLiteral("Configuration \"") + *name +
                           QStringLiteral("\" is missing a non-empty \"target\"."));
    configuration.name = *name;
    configuration.target = *target;
    // The text is not checked against the known kinds: an unfamiliar one is kept and written back,
    // and only an absent, empty or non-text kind becomes "app".
    configuration.kind = nonEmptyTextOf(field(map, u"kind")).value_or(QStringLiteral("app"));
    configuration.artifact = nonEmptyTextOf(field(map, u"artifact"));
    configuration.entry = nonEmptyTextOf(field(map, u"entry"));
    configuration.theme = ProjectTheme::fromJson(field(map, u"theme"));
    configuration.locales = ProjectLocales::fromJson(field(map, u"locales"));
    configuration.plugins = nonEmptyTextsOf(field(map, u"plugins"));
    configuration.permissions = nonEmptyTextsOf(field(map, u"permissions"));
    configuration.pages = readPages(field(map, u"pages"));
    configuration.settings = readSettings(field(map, u"settings"));
    return configuration;
}

Value BuildConfiguration::toJson() const
{
    ValueMap object;
    object.insert(QStringLiteral("name"), name);
    object.insert(QStringLiteral("target"), target);
    // Nothing is lost by leaving out "app", since fromJson puts it back when the key is absent.
    if (kind != u"app")
        object.insert(QStringLiteral("kind"), kind);
    if (artifact)
        object.insert(QStringLiteral("artifact"), *artifact);
    if (entry)
        object.insert(QStringLiteral("entry"), *entry);
    if (theme)
        object.insert(QStringLiteral("theme"), theme->toJson());
    if (locales)
        object.insert(QStringLiteral("locales"), locales->toJson());
    if (!plugins.isEmpty())
        object.insert(QStringLiteral("plugins"), textListValue(plugins));
    if (!permissions.isEmpty())
        object.insert(QStringLiteral("permissions"), textListValue(permissions));
    if (!pages.empty()) {
        ValueMap table;
        for (const auto& [key, path] : pages)
            table.insert(key, path);
        object.insert(QStringLiteral("pages"), objectValue(std::move(table)));
    }
    if (!settings.empty())
        object.insert(QStringLiteral("settings"), copiedObjectValue(settings));
    return objectValue(std::move(object));
}

BuildConfiguration BuildConfiguration::copyWith(Changes changes) const
{
    BuildConfiguration copy = *this;
    // An unset change keeps the field. A set one is taken as it is, so an empty settings map
    // replaces the old settings.
    if (changes.name)
        copy.name = std::move(*changes.name);
    if (changes.locales)
        copy.locales = std::move(*changes.locales);
    if (changes.settings)
        copy.settings = std::move(*changes.settings);
    return copy;
}

std::optional<QString> BuildConfiguration::displayName() const
{
    // An empty or non-text "displayName" counts as absent and lets "appName" answer.
    if (std::optional<QString> display = nonEmptyTextOf(field(settings, u"displayName")))
        return display;
    return nonEmptyTextOf(field(settings, u"appName"));
}

std::optional<QString> BuildConfiguration::siteOrigin() const
{
    const std::optional<QString> origin = nonEmptyTextOf(field(settings, u"origin"));
    if (!origin)
        return std::nullopt;
    const QUrl url(*origin, QUrl::StrictMode);
    // A bare host name parses as a relative path without a scheme, so it gives nothing.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    QString result = origin->trimmed();
    // Only one slash goes: a text ending in two still ends in one. A path after the host stays.
    if (result.endsWith(u'/'))
        result.chop(1);
    return result;
}

std::optional<FrameSize> BuildConfiguration::frameSize() const
{
    // The second key also answers when the first is present but unusable: "frameSize" [0, 1080]
    // with "size" [1280, 720] gives 1280 by 720.
    if (std::optional<FrameSize> frame = readFrame(field(settings, u"frameSize")))
        return frame;
    return readFrame(field(settings, u"size"));
}

std::optional<double> BuildConfiguration::fps() const
{
    const Value value = field(settings, u"fps");
    if (!value.isNumber() || !(value.toNumber() > 0))
        return std::nullopt;
    return value.toNumber();
}

QString BuildConfiguration::toString() const
{
    return QStringLiteral("BuildConfiguration(") + name + QStringLiteral(" → ") + target +
           QStringLiteral(" [") + kind + QStringLiteral("])");
}

} // namespace quorl
