#pragma once

// Routes a pointer's events to the recognisers that track it. A recogniser adds a route for a
// pointer when it starts tracking it (on the down) and removes it when done; global routes hear
// every pointer. Each route has the transform from root to its owner's coordinates, so events
// arrive with their local position.
//
// Routes may be added or removed while an event is routed: a route removed meanwhile is not
// called, one added meanwhile waits for the next event. Owned by the GestureBinding; engine
// thread only.

#include "toolkit/foundation/matrix4.h"
#include "toolkit/gestures/pointer_event.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tk {

class PointerRouter {
public:
    using Route = std::function<void(const PointerEvent&)>;

    PointerRouter();
    ~PointerRouter();
    PointerRouter(const PointerRouter&) = delete;
    PointerRouter& operator=(const PointerRouter&) = delete;

    // `owner` identifies the route for removal; one route per owner and pointer.
    void addRoute(int pointer, const void* owner, Route route, const Matrix4& transform = {});
    void removeRoute(int pointer, const void* owner);
    void addGlobalRoute(const void* owner, Route route, const Matrix4& transform = {});
    void removeGlobalRoute(const void* owner);
    // Removes every route of the owner (its destructor calls this).
    void removeAllRoutes(const void* owner);

    // Calls the pointer's routes in the order added, then the global routes. Handlers that throw
    // are reported.
    void route(const PointerEvent& event);
    bool hasRoutes(int pointer) const;

private:
    struct Entry {
        const void* owner;
        std::shared_ptr<Route> route;
        Matrix4 transform;
    };
    static void call(const Entry& entry, const PointerEvent& event);
    static bool contains(const std::vector<Entry>& entries, const Entry& entry);

    std::map<int, std::vector<Entry>> m_routes;
    std::vector<Entry> m_globalRoutes;
};

} // namespace tk
