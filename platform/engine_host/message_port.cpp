/*
 * Owns the receiving half of a port: a core shared with the port's addresses, to which
 * PortAddress::send() delivers through this engine's mailbox. A message goes to the handler if
 * there is one and otherwise waits in the core until setHandler() drains the queue. Addresses hold
 * the core themselves and may outlive the port, which is why close() marks the core instead of
 * relying on its destruction.
 */
#include "engine_host/message_port.h"

#include "engine_host/port_core.h"
#include "engine_host/port_registry.h"

#include "engine/engine_context.h"

namespace quorl {

MessagePort::MessagePort()
{
    EngineContext& engine = EngineContext::require();
    m_core = std::make_shared<port_detail::PortCore>(port_detail::PortCore::Kind::Message,
                                                     engine.id(), engine.mailbox());
}

MessagePort::~MessagePort()
{
    close();
}

void MessagePort::setHandler(std::function<void(const Value& message)> handler)
{
    m_core->handler = std::move(handler);
    // Delivered one at a time, checking again after each: the handler may close the port or
    // replace itself.
    while (m_core->handler && !m_core->closed && !m_core->waiting.empty()) {
        Value message = std::move(m_core->waiting.front());
        m_core->waiting.pop_front();
        // Called through a copy, since a handler that calls setHandler() or close() overwrites the
        // stored function while it is still running.
        auto current = m_core->handler;
        current(message);
    }
}

void MessagePort::close()
{
    {
        std::lock_guard lock(m_core->mutex);
        if (m_core->closed)
            return;
        m_core->closed = true;
    }
    // No lock is needed for these two: they are used on the engine's thread alone, while `closed`
    // is also read by senders on other threads.
    m_core->handler = nullptr;
    m_core->waiting.clear();
    PortRegistry::removePort(address());
}

bool MessagePort::isClosed() const
{
    std::lock_guard lock(m_core->mutex);
    return m_core->closed;
}

} // namespace quorl
