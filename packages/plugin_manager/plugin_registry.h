#pragma once

// The ordered list of an engine's plug-ins, in registration order. Nothing stops the same plug-in
// from being added twice; removing takes out the first occurrence. Engine thread only.

#include "plugin_manager/plugin_interfaces.h"

#include <memory>
#include <vector>

namespace quorl {

class PluginRegistry {
public:
    using PluginRef = std::shared_ptr<PluginManagerInterface>;

    void registerPlugin(PluginRef plugin) { m_plugins.push_back(std::move(plugin)); }
    // Removes the first occurrence of `plugin`; nothing when it is absent.
    void unregisterPlugin(const PluginManagerInterface* plugin);

    // The first registered plug-in that is a T, or null.
    template <class T = PluginManagerInterface> [[nodiscard]] std::shared_ptr<T> getFirst() const
    {
        for (const PluginRef& plugin : m_plugins) {
            if (auto typed = std::dynamic_pointer_cast<T>(plugin))
                return typed;
        }
        return nullptr;
    }

    // A new list of the registered plug-ins; later changes do not affect it.
    [[nodiscard]] std::vector<PluginRef> getAll() const { return m_plugins; }

    // A new list of every registered plug-in that is a T, in registration order.
    template <class T> [[nodiscard]] std::vector<std::shared_ptr<T>> getAllType() const
    {
        std::vector<std::shared_ptr<T>> typed;
        for (const PluginRef& plugin : m_plugins) {
            if (auto match = std::dynamic_pointer_cast<T>(plugin))
                typed.push_back(std::move(match));
        }
        return typed;
    }

private:
    std::vector<PluginRef> m_plugins;
};

} // namespace quorl
