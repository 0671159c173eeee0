#pragma once

// The plug-in manager of one engine. Plug-ins register with it when the engine starts, before the
// entry point runs (in the fixed order the engine host's plug-in list gives); the start-up chain
// then initialises them in registration order (initializeAll) and later asks the element-builder
// plug-ins to add their builders (registerQuorlBuilders).
//
// One per engine (PluginManager::instance()); nothing of it is shared between engines. It does
// not own the plug-ins' lifetimes beyond holding a reference: plug-ins live until the engine
// ends. Engine thread only.

#include "plugin_manager/plugin_registry.h"

#include "async/task.h"

namespace quorl {

class PluginManager {
public:
    // The current engine's manager, made with an empty registry on first use.
    [[nodiscard]] static PluginManager& instance();

    void registerPlugin(PluginRegistry::PluginRef plugin)
    {
        m_registry.registerPlugin(std::move(plugin));
    }
    void unregisterPlugin(const PluginManagerInterface* plugin)
    {
        m_registry.unregisterPlugin(plugin);
    }
    template <class T = PluginManagerInterface> [[nodiscard]] std::shared_ptr<T> getFirst() const
    {
        return m_registry.getFirst<T>();
    }
    template <class T> [[nodiscard]] std::vector<std::shared_ptr<T>> getAllType() const
    {
        return m_registry.getAllType<T>();
    }
    [[nodiscard]] std::vector<PluginRegistry::PluginRef> getAll() const
    {
        return m_registry.getAll();
    }

    // Initialises every plug-in registered now, strictly one after another, in registration
    // order; in the preview guest the agent back-ends are skipped. A plug-in whose initialize()
    // fails (or throws) is reported on two "[plugin_manager]" lines and unregistered; the others
    // go on. Marks the start-up trace with "plugin " + the type name of each one that succeeded.
    [[nodiscard]] Task<> initializeAll();

    // Asks every QuorlInterface plug-in, in registration order, to add its element builders;
    // marks "builders " + its type name. One that fails is reported and stays registered.
    void registerQuorlBuilders();

    // The system facts of the first InfoInterface plug-in; an error when there is none or it
    // has not gathered them yet (a start-up order mistake).
    [[nodiscard]] Result<SystemInfo> getInfo() const;

private:
    PluginRegistry m_registry;
};

} // namespace quorl
