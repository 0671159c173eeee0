#pragma once

// The receive side of a message port, owned by one engine:
//
//   MessagePort replies;                                   // in the current engine
//   replies.setHandler([](const Value& message) { ... });  // on this engine's thread
//   other.send(Value::list({QStringLiteral("attach"), replies.address().toValue()}));
//
// Messages arrive one per call, in the order each sender sent them; those that arrive before a
// handler is set wait for it. Closing the port (or destroying it, or the end of its engine) drops
// every later message and removes the names the port was registered under (port_registry.h).
//
// Created, used and destroyed on its engine's thread.

#include "engine_host/port_address.h"

#include <functional>

namespace quorl {

class MessagePort {
public:
    MessagePort();
    ~MessagePort();
    MessagePort(const MessagePort&) = delete;
    MessagePort& operator=(const MessagePort&) = delete;

    PortAddress address() const { return PortAddress(m_core); }

    // Where messages go from now on; the messages that waited for a handler come first.
    void setHandler(std::function<void(const Value& message)> handler);
    void close();
    bool isClosed() const;

private:
    std::shared_ptr<port_detail::PortCore> m_core;
};

} // namespace quorl
