/*
 * Derives a Play-ready build from the project's own list of configurations. storeConfigurationFor
 * takes its source from storeCandidateOf, then renames the copy against the same list and switches
 * its artifact. The list itself is only read, so the new configuration exists nowhere but in the
 * result.
 */
#include "editor_core/store_configuration.h"

#include <algorithm>

namespace quorl {

namespace {

bool isAndroid(const BuildConfiguration& configuration)
{
    return configuration.target == u"android";
}

bool nameTaken(const std::vector<BuildConfiguration>& configurations, const QString& name)
{
    return std::any_of(configurations.begin(), configurations.end(),
                       [&](const BuildConfiguration& c) { return c.name == name; });
}

} // namespace

std::optional<BuildConfiguration>
storeCandidateOf(const std::vector<BuildConfiguration>& configurations)
{
    // Needs a full pass of its own: an "aab" build may stand after the first "apk" one.
    for (const BuildConfiguration& configuration : configurations)
        if (isAndroid(configuration) && configuration.artifact == u"aab")
            return std::nullopt;
    for (const BuildConfiguration& configuration : configurations)
        if (isAndroid(configuration) && configuration.artifact.value_or(u"apk"_qs) == u"apk")
            return configuration;
    return std::nullopt;
}

std::optional<BuildConfiguration>
storeConfigurationFor(const std::vector<BuildConfiguration>& configurations)
{
    std::optional<BuildConfiguration> copy = storeCandidateOf(configurations);
    if (!copy)
        return std::nullopt;
    const QString base = copy->name + u"_store"_qs;
    QString name = base;
    // With "app_store" and "app_store2" taken, "app" gives "app_store3".
    for (int suffix = 2; nameTaken(configurations, name); ++suffix)
        name = base + QString::number(suffix);
    copy->name = name;
    copy->artifact = u"aab"_qs;
    return copy;
}

} // namespace quorl
