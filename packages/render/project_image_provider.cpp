/*
 * Joins the toolkit's project images to the renderer's data loaders. Sources, decode sizes,
 * evictions and the revision are forwarded to the engine's ProjectImages, while the bytes come
 * from loadProjectBytes, which install hands to the engine's image cache. For that reason install
 * has to run on an engine before its cache needs project files. Both evictions also drop the SVG
 * pictures, which are evicted by a separate call.
 */
#include "render/project_image_provider.h"

#include "render/components/project_svg_loader.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/host_interfaces.h"
#include "render/runtime_scope.h"

#include "engine/engine_context.h"

#include "toolkit/images/image_cache.h"
#include "toolkit/images/project_images.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/localizations.h"

namespace quorl {

QuorlRemoteFetchInterface::~QuorlRemoteFetchInterface() = default;

namespace {

// The interface language: that of the platform's locale.
QString interfaceLanguage()
{
    // Without a binding there is no platform locale to read, so the wording falls back to English.
    if (auto* binding = EngineContext::require().findSlot<tk::Binding>())
        return tk::Locale::fromTag(binding->platformSettings().locale).languageCode;
    return QStringLiteral("en");
}

} // namespace

tk::ImageProviderPtr QuorlProjectImageProvider::current(const QString& path,
                                                        std::optional<int> cacheHeight,
                                                        std::optional<int> cacheWidth, double scale,
                                                        const QString& scopeId)
{
    tk::ImageProviderOptions options;
    options.scale = scale;
    // Width goes first here, while the parameters take height first; both have the same type, so a
    // swap would still compile.
    options.target = tk::TargetSize{cacheWidth, cacheHeight};
    return tk::ProjectImages::current().provider(path, options, scopeId);
}

std::optional<int> QuorlProjectImageProvider::decodeTarget(std::optional<double> length)
{
    return tk::ProjectImages::decodeTarget(length);
}

Task<std::optional<QByteArray>> QuorlProjectImageProvider::loadProjectBytes(QString path,
                                                                            QString scopeId)
{
    // The local shared pointer keeps the loader alive across both awaits. A null loader makes both
    // casts null, and the result is none.
    const std::shared_ptr<QuorlDataLoaderInterface> loader = quorlDataLoaderFor(scopeId);
    std::optional<QByteArray> bytes;
    if (auto bytesLoader = std::dynamic_pointer_cast<QuorlBytesLoaderInterface>(loader)) {
        auto loading = bytesLoader->loadBytes(path);
        bytes = co_await std::move(loading);
    }
    // Empty bytes count as missing, so a zero-length local file still leads to the remote fetch.
    if (!bytes || bytes->isEmpty()) {
        if (auto remote = std::dynamic_pointer_cast<QuorlRemoteFetchInterface>(loader)) {
            auto fetching = remote->fetchRemote(path);
            bytes = co_await std::move(fetching);
        }
    }
    // The limit covers both sources and is inclusive: 67108864 bytes pass, 67108865 give none. An
    // oversized local file is not empty, so it does not trigger the remote fetch.
    if (!bytes || bytes->isEmpty() || bytes->size() > kQuorlProjectImageMaxBytes)
        co_return std::nullopt;
    co_return bytes;
}

void QuorlProjectImageProvider::install()
{
    tk::ImageCache& cache = tk::ImageCache::current();
    // Edits a copy and sets it back, so the cache's other services stay as they were.
    tk::ImageServices services = cache.services();
    services.projectBytes = [](QString path, QString scopeId) {
        return loadProjectBytes(std::move(path), std::move(scopeId));
    };
    cache.setServices(std::move(services));
    tk::ProjectImages& images = tk::ProjectImages::current();
    images.setMissingFileHook([](const QString& path) {
        // Looked up at each report, so a hook set after install is still heard.
        if (const auto& hook = QuorlRegister::hooks().onAssetMissing)
            hook(path);
    });
    images.setMissingMessage([](const QString& path) -> QString {
        const QString language = interfaceLanguage();
        return missingFileMessage(path, language) + u'\n' + projectPathLine(path, language);
    });
}

void QuorlProjectImageProvider::evictPath(const QString& path)
{
    evictProjectSvgPictures();
    tk::ProjectImages::current().evictPath(path);
}

void QuorlProjectImageProvider::evictAll()
{
    evictProjectSvgPictures();
    tk::ProjectImages::current().evictAll();
}

int QuorlProjectImageProvider::revision()
{
    return tk::ProjectImages::current().revision();
}

QString QuorlProjectImageProvider::missingFileMessage(const QString& path,
                                                      const QString& languageCode)
{
    // The match is exact; any other code gets the English text.
    if (languageCode == u"ru")
        return QStringLiteral("В проекте нет файла \"%1\"").arg(path);
    return QStringLiteral("The project has no file \"%1\"").arg(path);
}

QString QuorlProjectImageProvider::projectPathLine(const QString& path, const QString& languageCode)
{
    if (languageCode == u"ru")
        return QStringLiteral("Путь в проекте: ") + path;
    return QStringLiteral("Path in the project: ") + path;
}

} // namespace quorl
