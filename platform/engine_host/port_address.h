#pragma once

// The send side of a message port: an address that any engine may hold, copy, put into messages
// and send to. Messages sent to one address arrive at its port in the order sent, each as a
// separate call on the owning engine's thread; a closed port (or one whose engine ended) drops
// them.
//
// A message is copied for the receiver: lists and maps are rebuilt, texts are shared (Qt's
// implicit sharing is thread-safe), byte payloads and port addresses are handed over as they are
// (both are immutable). Anything else a Value may hold (host objects of other kinds) cannot
// cross engines: send() answers an error of kind "port.unsendable" and sends nothing.
//
// Besides ordinary ports every engine has a control port (controlPort() in engine_ports.h): its
// address receives no messages; other engines use it to be told when the engine ends.
//
// Copyable and thread-safe.

#include "base/result.h"

#include "engine/engine_context.h"

#include <memory>

namespace quorl {

namespace port_detail {
struct PortCore;
} // namespace port_detail

class PortAddress {
public:
    // No port: isValid() is false and sending fails.
    PortAddress() = default;

    bool isValid() const { return bool(m_core); }
    bool isControlPort() const;
    // Whether the port was closed (its engine may have ended); messages to it are dropped.
    bool isClosed() const;
    // The engine that owns the port.
    EngineId ownerEngine() const;

    // Sends a copy of `message`; dropped silently when the port is closed.
    [[nodiscard]] Result<void> send(const Value& message) const;

    // The address as a Value, to put into messages; fromValue() reads it back.
    [[nodiscard]] Value toValue() const;
    [[nodiscard]] static std::optional<PortAddress> fromValue(const Value& value);

    friend bool operator==(const PortAddress& a, const PortAddress& b)
    {
        return a.m_core == b.m_core;
    }
    std::size_t hash() const { return std::hash<const void*>()(m_core.get()); }

private:
    friend class MessagePort;
    friend struct PortAccess;
    explicit PortAddress(std::shared_ptr<port_detail::PortCore> core)
        : m_core(std::move(core))
    {}

    std::shared_ptr<port_detail::PortCore> m_core;
};

// A copy of `message` that shares nothing mutable with it, so that another engine may own it.
// Fails with "port.unsendable" for host objects other than byte payloads and port addresses, and
// for nesting deeper than 512 levels (a list that contains itself included).
[[nodiscard]] Result<Value> copyForTransfer(const Value& message);

} // namespace quorl
