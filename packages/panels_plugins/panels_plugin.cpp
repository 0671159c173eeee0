/*
 * Keeps one plug-in object and one registered flag in a slot of the current engine context, so
 * each engine has its own pair.
 */
#include "panels_plugins/panels_plugin.h"

#include "panels_plugins/panel_layout.h"

#include "engine/engine_context.h"
#include "plugin_manager/plugin_manager.h"

namespace quorl {

namespace {

struct PanelsPluginSlot {
    std::shared_ptr<PanelsPlugin> plugin = std::make_shared<PanelsPlugin>();
    bool registered = false;
};

} // namespace

std::shared_ptr<PanelsPlugin> PanelsPlugin::instance()
{
    return EngineContext::require().slot<PanelsPluginSlot>().plugin;
}

void PanelsPlugin::registerWith()
{
    PanelsPluginSlot& slot = EngineContext::require().slot<PanelsPluginSlot>();
    if (slot.registered)
        return;
    // Set before the manager is called, so a second call for this engine returns above.
    slot.registered = true;
    PluginManager::instance().registerPlugin(slot.plugin);
}

Result<void> PanelsPlugin::registerQuorlBuilders()
{
    registerPanelLayoutBuilder();
    return {};
}

} // namespace quorl
