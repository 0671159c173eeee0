#pragma once

// Routes the guest engine plug-in's calls into the program to the engine or bridge they name:
// "guestEvent" to the bridge of its handle, "guestLost" to that bridge too, "surfaceChanged" to
// the engine. Calls for handles nobody registered are dropped.
//
// One per engine (an engine-context slot, made when the first bridge is), installed as the
// handler of the engine's "guest_view" channel. Engine thread only.

#include "base/value.h"

#include <QString>

#include <cstdint>
#include <map>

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

    // Registering again under a handle replaces the entry.
    void registerBridge(std::int64_t handle, GuestViewBridge* bridge);
    void registerEngine(GuestViewEngine* engine);
    void unregisterBridge(std::int64_t handle);
    void unregisterEngine(std::int64_t handle);

    // A call of the plug-in (also for tests).
    void handle(const QString& method, const Value& arguments);

private:
    std::map<std::int64_t, GuestViewBridge*> m_bridges;
    std::map<std::int64_t, GuestViewEngine*> m_engines;
};

} // namespace quorl
