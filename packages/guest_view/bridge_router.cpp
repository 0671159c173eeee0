/*
 * Sends incoming plug-in calls to the bridge or engine registered under the integer handle in
 * their arguments. A call whose handle has no bridge, or whose earlier calls still wait, is
 * queued; registering the bridge schedules a microtask that replays the queue in order through the
 * same routing step as live calls. Bridges and engines are held as raw pointers, so they have to
 * be unregistered before they die. Calls without a usable handle, and methods the routing does not
 * know, are dropped silently.
 */
#include "guest_view/bridge_router.h"

#include "guest_view/guest_view_bridge.h"
#include "guest_view/guest_view_channel.h"
#include "guest_view/guest_view_engine.h"

#include "base/value_fields.h"
#include "base/value_map.h"
#include "engine/engine_context.h"
#include "engine/microtask_queue.h"

#include <algorithm>

namespace quorl {

namespace {

std::optional<std::int64_t> handleOf(const ValueMap& map)
{
    const Value value = value_fields::field(map, u"engineHandle");
    if (value.isInt())
        return value.toInt();
    return std::nullopt;
}

} // namespace

BridgeRouter::BridgeRouter()
{
    GuestViewChannel::current().setHandler(
        [this](const QString& method, const Value& arguments) { handle(method, arguments); });
}

BridgeRouter::~BridgeRouter()
{
    // The handler captures this router, so it is cleared here; the engine context or the channel
    // may already be gone.
    if (EngineContext* engine = EngineContext::current())
        if (GuestViewChannel* channel = engine->findSlot<GuestViewChannel>())
            channel->setHandler({});
}

BridgeRouter& BridgeRouter::current()
{
    return EngineContext::require().slot<BridgeRouter>();
}

void BridgeRouter::registerBridge(std::int64_t handle, GuestViewBridge* bridge)
{
    m_bridges[handle] = bridge;
    // Whoever made the bridge subscribes to it before the microtask runs.
    if (earlyCallsOf(handle) != m_early.end())
        scheduleMicrotask(m_lifetime.bind([this, handle] { deliverEarly(handle); }));
}

void BridgeRouter::registerEngine(GuestViewEngine* engine)
{
    m_engines[engine->handle()] = engine;
}

void BridgeRouter::unregisterBridge(std::int64_t handle)
{
    m_bridges.erase(handle);
}

void BridgeRouter::unregisterEngine(std::int64_t handle)
{
    m_engines.erase(handle);
}

void BridgeRouter::handle(const QString& method, const Value& arguments)
{
    const ValueMap* fields = value_fields::mapOf(arguments);
    if (!fields)
        return;
    const std::optional<std::int64_t> handle = handleOf(*fields);
    if (!handle)
        return;
    // Calls kept for a handle go first; later ones wait behind them.
    if (!m_bridges.contains(*handle) || earlyCallsOf(*handle) != m_early.end()) {
        keepEarly(*handle, method, arguments);
        return;
    }
    route(*handle, method, *fields);
}

std::vector<BridgeRouter::EarlyCalls>::iterator BridgeRouter::earlyCallsOf(std::int64_t handle)
{
    return std::find_if(m_early.begin(), m_early.end(),
                        [handle](const EarlyCalls& early) { return early.handle == handle; });
}

void BridgeRouter::keepEarly(std::int64_t handle, const QString& method, const Value& arguments)
{
    auto kept = earlyCallsOf(handle);
    if (kept == m_early.end()) {
        // With kEarlyHandles (8) handles waiting, a ninth pushes out the one seen first, together
        // with its calls.
        if (m_early.size() == kEarlyHandles)
            m_early.erase(m_early.begin());
        kept = m_early.insert(m_early.end(), EarlyCalls{handle, {}});
    }
    // Past 64 calls the newest is dropped, so the first ones, such as "ready", survive.
    if (kept->calls.size() < kEarlyCallsPerHandle)
        kept->calls.emplace_back(method, arguments);
}

void BridgeRouter::deliverEarly(std::int64_t handle)
{
    const auto kept = earlyCallsOf(handle);
    if (kept == m_early.end())
        return;
    // Taken out before any call is routed, because a listener may cause changes to m_early that
    // would invalidate the iterator.
    const std::vector<Call> calls = std::move(kept->calls);
    m_early.erase(kept);
    for (const auto& [method, arguments] : calls) {
        // A listener may end the bridge part-way through.
        if (!m_bridges.contains(handle))
            return;
        // The dereference holds because handle() keeps only arguments it has read as a map.
        route(handle, method, *value_fields::mapOf(arguments));
    }
}

void BridgeRouter::route(std::int64_t handle, const QString& method, const ValueMap& fields)
{
    // Comes before the bridge lookup because it concerns the engine alone; without nativeChild, or
    // with no such engine, nothing happens.
    if (method == u"surfaceChanged") {
        const bool nativeChild =
            value_fields::boolOf(value_fields::field(fields, u"nativeChild")).value_or(false);
        auto engine = m_engines.find(handle);
        if (nativeChild && engine != m_engines.end())
            engine->second->fallBackToWindow();
        return;
    }
    auto bridge = m_bridges.find(handle);
    if (bridge == m_bridges.end())
        return;
    if (method == u"guestEvent") {
        const std::optional<QString> name =
            value_fields::textOf(value_fields::field(fields, u"method"));
        if (!name)
            return;
        // A copy: the bridge and its listeners may keep it.
        const ValueMap* data = value_fields::mapOf(value_fields::field(fields, u"data"));
        auto copy = data ? std::make_shared<ValueMap>(*data) : std::make_shared<ValueMap>();
        // A listener may unregister the bridge during this call, so the iterator must not be used
        // after it.
        bridge->second->onEvent(*name, Value(std::move(copy)));
    } else if (method == u"guestLost") {
        bridge->second->onGuestLost(
            value_fields::textOr(value_fields::field(fields, u"reason"), QString()));
    }
}

} // namespace quorl
