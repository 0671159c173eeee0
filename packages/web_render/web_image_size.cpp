/*
 * Turns an image source into a pixel size through a chain of steps, parse, notify, read and probe,
 * where the first step that yields nothing ends the search with none.
 */
#include "web_render/web_image_size.h"

#include "assets/asset_ref.h"
#include "web_render/web_asset_hooks.h"

namespace quorl {

std::optional<QuorlImageSize> webImageSize(const std::optional<QString>& source)
{
    if (!source)
        return std::nullopt;
    const QuorlAssetRef reference = QuorlAssetRef::parse(source);
    const QuorlProjectAsset* asset = reference.as<QuorlProjectAsset>();
    if (!asset)
        return std::nullopt;
    const WebAssetHooks& hooks = WebAssetHooks::current();
    // The notice comes before the reader check, so the path is reported even when no reader is
    // set.
    if (hooks.onAssetProbe)
        hooks.onAssetProbe(asset->path);
    if (!hooks.readAssetHead)
        return std::nullopt;
    const std::optional<QByteArray> head = hooks.readAssetHead(asset->path);
    if (!head)
        return std::nullopt;
    const std::optional<QuorlImageProbe> probe = probeImage(*head);
    return probe ? probe->size() : std::nullopt;
}

} // namespace quorl
