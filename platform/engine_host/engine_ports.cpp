/*
 * Keeps one port core of kind Control per engine, whose list of exit listeners is worked off when
 * the engine's EngineControl is destroyed. Other threads add to and erase from that list under the
 * core's mutex. The destructor sets `closed` and takes the list under the same mutex, so a
 * registration either lands in the list before it is taken or sees `closed` and is answered
 * directly.
 */
#include "engine_host/engine_ports.h"

#include "engine_host/port_core.h"
#include "engine_host/port_registry.h"

#include "engine/engine_context.h"

namespace quorl {

// Reaches the core of an address, for the control port's bookkeeping.
struct PortAccess {
    static const std::shared_ptr<port_detail::PortCore>& core(const PortAddress& address)
    {
        return address.m_core;
    }
    static PortAddress make(std::shared_ptr<port_detail::PortCore> core)
    {
        return PortAddress(std::move(core));
    }
};

EngineControl::EngineControl()
{
    EngineContext& engine = EngineContext::require();
    m_address = PortAccess::make(std::make_shared<port_detail::PortCore>(
        port_detail::PortCore::Kind::Control, engine.id(), engine.mailbox()));
}

EngineControl::~EngineControl()
{
    const auto& core = PortAccess::core(m_address);
    std::vector<std::pair<PortAddress, Value>> listeners;
    {
        // The lock covers just the flag and the swap. The sends further down run after it is
        // released, so no listener's core gets locked while this one is held.
        std::lock_guard lock(core->mutex);
        core->closed = true;
        listeners.swap(core->exitListeners);
    }
    // Names of ports that outlived their objects would otherwise point at a dead engine.
    PortRegistry::removeEngine(core->owner);
    // send() fails for a listener that is no port or is itself a control port; the result is
    // dropped so that the remaining listeners still get their notice.
    for (const auto& [listener, response] : listeners)
        (void)listener.send(response);
}

PortAddress controlPort()
{
    return EngineContext::require().slot<EngineControl>().address();
}

Result<void> addExitListener(const PortAddress& control, const PortAddress& listener,
                             const Value& response)
{
    if (!control.isControlPort())
        return fail(QStringLiteral("port.invalid"),
                    QStringLiteral("Exit listeners are added to an engine's control port"));
    // Copied before the lock is taken: a response that cannot be sent fails here and leaves
    // nothing registered.
    TRY_ASSIGN(copied, copyForTransfer(response));
    const auto& core = PortAccess::core(control);
    {
        std::lock_guard lock(core->mutex);
        if (!core->closed) {
            core->exitListeners.emplace_back(listener, std::move(copied));
            return {};
        }
    }
    // The engine has ended already: the notice goes out now instead of never.
    return listener.send(copied);
}

void removeExitListener(const PortAddress& control, const PortAddress& listener)
{
    if (!control.isControlPort())
        return;
    const auto& core = PortAccess::core(control);
    std::lock_guard lock(core->mutex);
    // Addresses are equal when they share a core, so a listener added twice, which would get two
    // notices, is gone after one call.
    std::erase_if(core->exitListeners, [&](const auto& entry) { return entry.first == listener; });
}

} // namespace quorl
