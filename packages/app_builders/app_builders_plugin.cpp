/*
 * Keeps one plug-in instance per engine context and registers it at most once.
 */
#include "app_builders/app_builders_plugin.h"

#include "app_builders/app_router.h"

#include "engine/engine_context.h"
#include "plugin_manager/plugin_manager.h"

namespace quorl {

namespace {

// Lives in the engine context, so both the instance and the flag belong to one engine.
struct AppBuildersPluginSlot {
    std::shared_ptr<QuorlAppBuildersPlugin> plugin = std::make_shared<QuorlAppBuildersPlugin>();
    bool registered = false;
};

} // namespace

std::shared_ptr<QuorlAppBuildersPlugin> QuorlAppBuildersPlugin::instance()
{
    return EngineContext::require().slot<AppBuildersPluginSlot>().plugin;
}

void QuorlAppBuildersPlugin::registerWith()
{
    AppBuildersPluginSlot& slot = EngineContext::require().slot<AppBuildersPluginSlot>();
    if (slot.registered)
        return;
    // Set before the call, so a nested `registerWith` returns at once.
    slot.registered = true;
    PluginManager::instance().registerPlugin(slot.plugin);
}

Result<void> QuorlAppBuildersPlugin::registerQuorlBuilders()
{
    registerAppBuilders();
    return {};
}

} // namespace quorl
