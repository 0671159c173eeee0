/*
 * Takes a plug-in out of the list by pointer identity, closing the gap so the others keep their
 * order.
 */
#include "plugin_manager/plugin_registry.h"

#include <algorithm>

namespace quorl {

void PluginRegistry::unregisterPlugin(const PluginManagerInterface* plugin)
{
    auto it = std::find_if(m_plugins.begin(), m_plugins.end(),
                           [&](const PluginRef& registered) { return registered.get() == plugin; });
    if (it != m_plugins.end())
        m_plugins.erase(it);
}

} // namespace quorl
