/*
 * Supplies project SVG files to the toolkit's image cache as providers identified by path, scope
 * and generation. current() makes a provider and records it per engine; loadBytes later fetches
 * the file through prepareMessage and turns the result into SVG text with provideSvg.
 * evictProjectSvgPictures uses the record to drop those pictures from the cache, so providers made
 * without current() are not reached by it.
 */
#include "render/components/project_svg_loader.h"

#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/project_image_provider.h"

#include "engine/engine_context.h"

#include "toolkit/images/image_cache.h"
#include "toolkit/images/project_images.h"

#include <vector>

namespace quorl {

namespace {

// The SVG sources handed to the image cache since the last eviction, per engine.
struct IssuedSvgPictures {
    std::vector<tk::ImageProviderPtr> providers;
};

const QByteArray kEmptySvg =
    QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1 1\"></svg>");

} // namespace

QuorlProjectSvgLoader::QuorlProjectSvgLoader(QString path, QString scopeId, int generation,
                                             tk::ImageProviderOptions options)
    : tk::ImageProvider(std::move(options))
    , m_path(std::move(path))
    , m_scopeId(std::move(scopeId))
    , m_generation(generation)
{}

tk::ImageProviderPtr QuorlProjectSvgLoader::current(const QString& path, const QString& scopeId,
                                                    tk::ImageProviderOptions options)
{
    // The generation is fixed when the provider is made. Once the project's images report a new
    // one for this path and scope, the next provider compares unequal to the old.
    auto made = std::make_shared<const QuorlProjectSvgLoader>(
        path, scopeId, tk::ProjectImages::current().generationOf(path, scopeId),
        std::move(options));
    auto& issued = EngineContext::require().slot<IssuedSvgPictures>().providers;
    bool known = false;
    // Compares by value, so asking for the same picture again and again adds one entry to the
    // list, not one per call.
    for (const tk::ImageProviderPtr& existing : issued)
        known = known || existing->equals(*made);
    if (!known)
        issued.push_back(made);
    return made;
}

Task<std::optional<QByteArray>> QuorlProjectSvgLoader::prepareMessage() const
{
    const QString path = m_path;
    auto loading = QuorlProjectImageProvider::loadProjectBytes(path, m_scopeId);
    std::optional<QByteArray> bytes = co_await std::move(loading);
    // An empty file counts as missing: it is reported and gives nullopt as well.
    if (bytes && !bytes->isEmpty())
        co_return bytes;
    // Not de-duplicated: every load of a missing SVG is reported.
    if (const auto& hook = QuorlRegister::hooks().onAssetMissing)
        hook(path);
    co_return std::nullopt;
}

QByteArray QuorlProjectSvgLoader::provideSvg(const std::optional<QByteArray>& message)
{
    // A missing file still yields a valid, blank picture, so the load succeeds and only the hook
    // tells of the problem.
    if (!message)
        return kEmptySvg;
    // Malformed UTF-8 is replaced, so the renderer sees well-formed text.
    return QString::fromUtf8(*message).toUtf8();
}

QString QuorlProjectSvgLoader::describe() const
{
    return QStringLiteral("QuorlProjectSvgLoader(\"%1\", scope: %2)").arg(m_path, m_scopeId);
}

Task<Result<QByteArray>> QuorlProjectSvgLoader::loadBytes(tk::ImageServices) const
{
    auto preparing = prepareMessage();
    const std::optional<QByteArray> message = co_await std::move(preparing);
    co_return provideSvg(message);
}

bool QuorlProjectSvgLoader::sameSource(const tk::ImageProvider& other) const
{
    // The cast is unchecked, so the other provider must already be known to be of this class.
    const auto& that = static_cast<const QuorlProjectSvgLoader&>(other);
    return m_path == that.m_path && m_scopeId == that.m_scopeId &&
           m_generation == that.m_generation;
}

std::size_t QuorlProjectSvgLoader::sourceHash() const
{
    // Built from the same three fields that sameSource compares; a field added to one belongs in
    // the other, or equal providers could hash differently.
    return qHash(m_path) ^ (qHash(m_scopeId) << 1) ^ (std::size_t(m_generation) << 9);
}

void evictProjectSvgPictures()
{
    auto& issued = EngineContext::require().slot<IssuedSvgPictures>().providers;
    tk::ImageCache& cache = tk::ImageCache::current();
    for (const tk::ImageProviderPtr& provider : issued)
        cache.evict(*provider);
    // Cleared only after the loop, which needs the providers as keys for the cache. Later calls of
    // current() start a new list.
    issued.clear();
}

} // namespace quorl
