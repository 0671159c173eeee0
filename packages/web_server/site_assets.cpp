// The members of ProjectSite that serve project files as they are: assets under a site path and
// the root icons.

#include "web_server/project_site.h"

#include "assets/asset_ref.h"
#include "async/file_tasks.h"
#include "web_server/site_head.h"

#include <QFileInfo>

namespace quorl {

std::optional<QString> ProjectSite::assetFile(const QString& sitePath) const
{
    const QuorlAssetRef reference = QuorlAssetRef::parse(sitePath);
    const QuorlProjectAsset* asset = reference.as<QuorlProjectAsset>();
    if (!asset)
        return std::nullopt;
    return m_projectDir + u'/' + asset->path;
}

Task<std::optional<QByteArray>> ProjectSite::readAsset(QString sitePath)
{
    // A plain project path first, then the real file: a link inside the project that leads out
    // of it is refused as well.
    const QuorlAssetRef reference = QuorlAssetRef::parse(sitePath);
    const QuorlProjectAsset* asset = reference.as<QuorlProjectAsset>();
    const std::optional<QString> file = asset ? insideProject(asset->path) : std::nullopt;
    if (!file || !QFileInfo(*file).isFile())
        co_return std::nullopt;
    auto read = readFileBytesAsync(*file);
    Result<QByteArray> bytes = co_await std::move(read);
    if (!bytes)
        co_return std::nullopt;
    co_return std::move(*bytes);
}

std::optional<QString> ProjectSite::rootIcon(const QString& name)
{
    if (!iconFiles().contains(name))
        return std::nullopt;
    return insideProject(QLatin1String(kFaviconFolder) + u'/' + name);
}

} // namespace quorl
