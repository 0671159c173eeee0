/*
 * Maps a kind string to the factory that builds its preview back-end, in one registry for the
 * whole process. A kind must be registered before create is called for it, otherwise create
 * answers null.
 */
#include "preview/backend_registry.h"

#include "preview/web_backend.h"

namespace quorl {

BackendRegistry& BackendRegistry::instance()
{
    static BackendRegistry registry;
    return registry;
}

void BackendRegistry::registerFactory(const QString& kind, Factory factory)
{
    m_factories[kind] = std::move(factory);
}

bool BackendRegistry::isRegistered(const QString& kind) const
{
    return m_factories.count(kind) != 0;
}

std::unique_ptr<LivePreviewBackend> BackendRegistry::create(const QString& kind,
                                                            const BackendBuildContext& context) const
{
    const auto found = m_factories.find(kind);
    if (found == m_factories.end())
        return nullptr;
    return found->second(context);
}

void registerBuiltInPreviewBackends()
{
    BackendRegistry& registry = BackendRegistry::instance();
    if (registry.isRegistered(QStringLiteral("website")))
        return;
    registry.registerFactory(QStringLiteral("website"), [](const BackendBuildContext& context)
                                 -> std::unique_ptr<LivePreviewBackend> {
        // Without a server the factory itself answers null, which the caller of create sees just
        // like an unregistered kind; isRegistered tells the two apart.
        if (!context.server)
            return nullptr;
        return std::make_unique<WebBackend>(context);
    });
}

} // namespace quorl
