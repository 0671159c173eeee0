#pragma once

// The shared state of one port, behind its addresses and its receive side. Internal to the port
// implementation.

#include "engine_host/port_address.h"

#include "base/value.h"

#include "engine/engine_context.h"

#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace quorl {

class EngineMailbox;

namespace port_detail {

struct PortCore {
    enum class Kind { Message, Control };

    PortCore(Kind kind, EngineId owner, std::shared_ptr<EngineMailbox> mailbox)
        : kind(kind)
        , owner(owner)
        , mailbox(std::move(mailbox))
    {}

    const Kind kind;
    const EngineId owner;
    const std::shared_ptr<EngineMailbox> mailbox;

    // Any thread, under the mutex.
    mutable std::mutex mutex;
    bool closed = false;
    // Control ports: who hears of the engine's end, and what each receives then.
    std::vector<std::pair<PortAddress, Value>> exitListeners;

    // The owner's thread only: where messages go, and those that came before a handler.
    std::function<void(const Value&)> handler;
    std::deque<Value> waiting;
};

} // namespace port_detail
} // namespace quorl
