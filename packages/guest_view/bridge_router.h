#pragma once

// Routes the guest engine plug-in's calls into the program to the engine or bridge they name:
// "guestEvent" to the bridge of its handle, "guestLost" to that bridge too, "surfaceChanged" to
// the engine.
//
// A guest starts on a thread of its own as soon as the plug-in has made it, so its first calls
// ("ready" above all) can come before the program has read the answer to "createEngine" and
// made the guest's bridge. Calls for a handle without a bridge are kept (a few handles, a few
// calls each) and reach the bridge registered under it after the code that made the bridge has
// subscribed, in the order they came.
//
// One per engine (an engine-context slot, made before the first guest is), installed as the
// handler of the engine's "guest_view" channel. Engine thread only.

#include "async/lifetime.h"
#include "base/value.h"

#include <QString>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace quorl {

class GuestViewBridge;
class GuestViewEngine;

class BridgeRouter {
public:
    BridgeRouter();
    ~BridgeRouter();
    BridgeRouter(const BridgeRouter&) = delete;
    BridgeRouter& operator=(const BridgeRouter&) = delete;

    // The current engine's router; made (and installed) on first use.
    [[nodiscard]] static BridgeRouter& current();

    // How many handles without a bridge keep their calls, and how many calls each keeps.
    static constexpr std::size_t kEarlyHandles = 8;
    static constexpr std::size_t kEarlyCallsPerHandle = 64;

    // Registering again under a handle replaces the entry. Calls kept for the handle follow in
    // a microtask.
    void registerBridge(std::int64_t handle, GuestViewBridge* bridge);
    void registerEngine(GuestViewEngine* engine);
    void unregisterBridge(std::int64_t handle);
    void unregisterEngine(std::int64_t handle);

    // A call of the plug-in (also for tests).
    void handle(const QString& method, const Value& arguments);

private:
    using Call = std::pair<QString, Value>;

    void route(std::int64_t handle, const QString& method, const ValueMap& fields);
    void keepEarly(std::int64_t handle, const QString& method, const Value& arguments);
    void deliverEarly(std::int64_t handle);

    std::map<std::int64_t, GuestViewBridge*> m_bridges;
    std::map<std::int64_t, GuestViewEngine*> m_engines;
    // Calls for handles not routed yet, in the order the handles were first seen (the oldest is
    // forgotten first); a few entries, searched in order.
    struct EarlyCalls {
        std::int64_t handle;
        std::vector<Call> calls;
    };
    std::vector<EarlyCalls>::iterator earlyCallsOf(std::int64_t handle);
    std::vector<EarlyCalls> m_early;
    LifetimeToken m_lifetime;
};

} // namespace quorl
