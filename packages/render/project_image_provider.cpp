#include "render/project_image_provider.h"

#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/host_interfaces.h"
#include "render/runtime_scope.h"

#include "fs/files.h"
#include "fs/path_guard.h"

#include "toolkit/images/image_cache.h"
#include "toolkit/images/project_images.h"

#include <cmath>

namespace quorl {

namespace {

// Reads through the scope's loader when it can read bytes; otherwise from the project folder.
Task<std::optional<QByteArray>> readProjectBytes(QString root, QString path, QString scopeId)
{
    if (auto loader =
            std::dynamic_pointer_cast<QuorlBytesLoaderInterface>(quorlDataLoaderFor(scopeId))) {
        auto loading = loader->loadBytes(path);
        std::optional<QByteArray> bytes = co_await std::move(loading);
        co_return bytes;
    }
    if (root.isEmpty())
        co_return std::nullopt;
    const Result<QString> inside = resolveInside(root, path);
    if (!inside)
        co_return std::nullopt;
    Result<QByteArray> bytes = readFileBytes(*inside, kQuorlProjectImageMaxBytes);
    if (!bytes)
        co_return std::nullopt;
    co_return std::move(*bytes);
}

} // namespace

tk::ImageProviderPtr QuorlProjectImageProvider::current(const QString& path,
                                                        std::optional<int> cacheHeight,
                                                        std::optional<int> cacheWidth, double scale,
                                                        const QString& scopeId)
{
    tk::ImageProviderOptions options;
    options.scale = scale;
    options.target = tk::TargetSize{cacheWidth, cacheHeight};
    return tk::ProjectImages::current().provider(path, options, scopeId);
}

std::optional<int> QuorlProjectImageProvider::decodeTarget(std::optional<double> length)
{
    return tk::ProjectImages::decodeTarget(length);
}

void QuorlProjectImageProvider::installFileLoader(const QString& projectRoot)
{
    tk::ImageCache& cache = tk::ImageCache::current();
    tk::ImageServices services = cache.services();
    services.projectBytes = [projectRoot](QString path, QString scopeId) {
        return readProjectBytes(projectRoot, std::move(path), std::move(scopeId));
    };
    cache.setServices(std::move(services));
    tk::ProjectImages::current().setMissingFileHook([](const QString& path) {
        if (const auto& hook = QuorlRegister::hooks().onAssetMissing)
            hook(path);
    });
}

} // namespace quorl
