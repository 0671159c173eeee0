/*
 * Keeps one list of entries per pointer id and one global list, and hands an event to both in
 * turn. Each entry holds its callable in a shared pointer, whose address serves as the entry's
 * identity while route() walks a copy of the list. A per-pointer list is erased from the map once
 * removal empties it, so hasRoutes() needs only a key lookup.
 */
#include "toolkit/gestures/pointer_router.h"

#include "toolkit/foundation/issues.h"

#include <algorithm>

namespace tk {

PointerRouter::PointerRouter() = default;
PointerRouter::~PointerRouter() = default;

void PointerRouter::addRoute(int pointer, const void* owner, Route route, const Matrix4& transform)
{
    std::vector<Entry>& entries = m_routes[pointer];
    // Adding again for the same owner replaces its entry and moves it to the end: with owners A,
    // B, a second add for A gives B, A.
    std::erase_if(entries, [owner](const Entry& e) { return e.owner == owner; });
    entries.push_back({owner, std::make_shared<Route>(std::move(route)), transform});
}

void PointerRouter::removeRoute(int pointer, const void* owner)
{
    auto it = m_routes.find(pointer);
    if (it == m_routes.end())
        return;
    std::erase_if(it->second, [owner](const Entry& e) { return e.owner == owner; });
    if (it->second.empty())
        m_routes.erase(it);
}

void PointerRouter::addGlobalRoute(const void* owner, Route route, const Matrix4& transform)
{
    removeGlobalRoute(owner);
    m_globalRoutes.push_back({owner, std::make_shared<Route>(std::move(route)), transform});
}

void PointerRouter::removeGlobalRoute(const void* owner)
{
    std::erase_if(m_globalRoutes, [owner](const Entry& e) { return e.owner == owner; });
}

void PointerRouter::removeAllRoutes(const void* owner)
{
    for (auto it = m_routes.begin(); it != m_routes.end();) {
        std::erase_if(it->second, [owner](const Entry& e) { return e.owner == owner; });
        // Erasing a map node invalidates its iterator, so the loop goes on from the one that erase
        // returns.
        it = it->second.empty() ? m_routes.erase(it) : std::next(it);
    }
    removeGlobalRoute(owner);
}

bool PointerRouter::hasRoutes(int pointer) const
{
    return m_routes.contains(pointer);
}

bool PointerRouter::contains(const std::vector<Entry>& entries, const Entry& entry)
{
    // Compares the callable's address, not the owner: an owner that replaced its route during the
    // event has a new address, so its old entry no longer matches.
    return std::any_of(entries.begin(), entries.end(),
                       [&](const Entry& e) { return e.route == entry.route; });
}

void PointerRouter::call(const Entry& entry, const PointerEvent& event)
{
    PointerEvent local = event;
    local.localPosition = entry.transform.transformPoint(event.position);
    guarded(QStringLiteral("a pointer route"), [&] { (*entry.route)(local); });
}

void PointerRouter::route(const PointerEvent& event)
{
    // Copies: a route may add or remove routes; removed ones are skipped.
    if (auto it = m_routes.find(event.pointer); it != m_routes.end()) {
        const std::vector<Entry> entries = it->second;
        for (const Entry& entry : entries) {
            // Looked up afresh for each entry, because the previous handler may have erased the
            // pointer's whole list from the map.
            auto current = m_routes.find(event.pointer);
            if (current != m_routes.end() && contains(current->second, entry))
                call(entry, event);
        }
    }
    const std::vector<Entry> globals = m_globalRoutes;
    for (const Entry& entry : globals) {
        if (contains(m_globalRoutes, entry))
            call(entry, event);
    }
}

} // namespace tk
