#include "web_render/asset_url.h"

#include "assets/asset_ref.h"
#include "web_render/element_read.h"
#include "web_render/web_asset_hooks.h"

#include <QHash>

namespace quorl {

std::optional<QString> quorlAssetUrl(const std::optional<QString>& reference)
{
    const QuorlAssetRef parsed = QuorlAssetRef::parse(reference);
    if (const auto* project = parsed.as<QuorlProjectAsset>()) {
        if (const WebAssetHooks::AssetNotice& notice = WebAssetHooks::current().onAssetUrl)
            notice(project->path);
        return project->url();
    }
    if (const auto* network = parsed.as<QuorlNetworkAsset>())
        return network->uri.toString(QUrl::FullyEncoded);
    if (const auto* inlineData = parsed.as<QuorlInlineAsset>())
        return inlineData->uri.toString(QUrl::FullyEncoded);
    return std::nullopt;
}

std::optional<QString> quorlAlignmentToCss(const std::optional<QString>& name)
{
    static const QHash<QString, QString> positions = {
        {QStringLiteral("topLeft"), QStringLiteral("left top")},
        {QStringLiteral("topStart"), QStringLiteral("left top")},
        {QStringLiteral("topCenter"), QStringLiteral("center top")},
        {QStringLiteral("topRight"), QStringLiteral("right top")},
        {QStringLiteral("topEnd"), QStringLiteral("right top")},
        {QStringLiteral("centerLeft"), QStringLiteral("left center")},
        {QStringLiteral("centerStart"), QStringLiteral("left center")},
        {QStringLiteral("center"), QStringLiteral("center")},
        {QStringLiteral("centerRight"), QStringLiteral("right center")},
        {QStringLiteral("centerEnd"), QStringLiteral("right center")},
        {QStringLiteral("bottomLeft"), QStringLiteral("left bottom")},
        {QStringLiteral("bottomStart"), QStringLiteral("left bottom")},
        {QStringLiteral("bottomCenter"), QStringLiteral("center bottom")},
        {QStringLiteral("bottomRight"), QStringLiteral("right bottom")},
        {QStringLiteral("bottomEnd"), QStringLiteral("right bottom")},
    };
    if (!name)
        return std::nullopt;
    const auto found = positions.find(*name);
    if (found == positions.end())
        return std::nullopt;
    return *found;
}

std::optional<QString> quorlImageSource(const QuorlElement& element)
{
    if (std::optional<QString> source = ElementRead::strAt(element, QStringLiteral("src")))
        return source;
    if (std::optional<QString> source = ElementRead::strAt(element, QStringLiteral("url")))
        return source;
    return ElementRead::strAt(element, 0);
}

} // namespace quorl
