/*
 * Builds media sources, keeps an engine's plug-ins in one list and readies them one after another.
 * Start-up code adds plug-ins to the registry held by the current engine's manager; initialize
 * then awaits each in turn and takes the failing ones out, so later lookups find only what is
 * left.
 */
#include "media_plugin/media_engine.h"

#include "engine/engine_context.h"

#include <algorithm>

namespace quorl {

MediaSource MediaSource::network(QString uri) { return {std::move(uri), MediaSourceType::network}; }
MediaSource MediaSource::stream(QString uri) { return {std::move(uri), MediaSourceType::stream}; }
MediaSource MediaSource::file(QString uri) { return {std::move(uri), MediaSourceType::file}; }

QString MediaSource::toString() const
{
    // Indexed by the enum's value, so the names must stay in the order of MediaSourceType: stream
    // is 1 and picks the second.
    static const QString names[] = {u"network"_qs, u"stream"_qs, u"file"_qs};
    return u"MediaSource(type: "_qs + names[int(type)] + u", uri: "_qs + uri + u')';
}

MediaEnginePlugin::~MediaEnginePlugin() = default;

Task<Result<void>> MediaEnginePlugin::initialize() { co_return Result<void>{}; }

void MediaEngineRegistry::add(std::shared_ptr<MediaEnginePlugin> plugin)
{
    m_plugins.push_back(std::move(plugin));
}

void MediaEngineRegistry::remove(const std::shared_ptr<MediaEnginePlugin>& plugin)
{
    std::erase(m_plugins, plugin);
}

std::vector<std::shared_ptr<MediaEnginePlugin>> MediaEngineRegistry::getAll() const
{
    return m_plugins;
}

MediaEngineManager& MediaEngine::manager()
{
    return EngineContext::require().slot<MediaEngineManager>();
}

Task<> MediaEngine::initialize()
{
    MediaEngineRegistry& registry = manager().registry();
    // getAll() hands over a copy, so remove() can erase from the registry's own vector without
    // upsetting this loop. A plug-in added during an await is not readied by this pass.
    for (const std::shared_ptr<MediaEnginePlugin>& plugin : registry.getAll()) {
        auto initializing = plugin->initialize();
        const Result<void> ready = co_await std::move(initializing);
        if (!ready)
            registry.remove(plugin);
    }
}

} // namespace quorl
