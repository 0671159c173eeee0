/*
 * Keeps a stack of routes and shows their overlay entries, and delivers each route's result to
 * whoever waits for it. A pushed route joins m_history, creates its entries and has them inserted
 * into the Overlay. A popped one moves to m_leaving until it is finalised, which takes out its
 * entries and detaches it from the navigator. Results travel through a state shared by the route
 * and its RouteFuture, and reach listeners and coroutines in microtasks, after the current
 * operation.
 */
#include "toolkit/widgets/navigator.h"

#include "toolkit/widgets/global_key_lookup.h"
#include "toolkit/widgets/hero.h"

#include "engine/microtask_queue.h"

#include <algorithm>

namespace tk {

// RouteFuture

RouteFuture::~RouteFuture()
{
    // A coroutine destroyed while waiting takes its future with it; clearing the handle keeps
    // complete from resuming a dead frame. The comparison leaves another future's waiter alone.
    if (m_state && m_handle && m_state->waiter == m_handle)
        m_state->waiter = {};
}

void RouteFuture::whenCompleted(std::function<void(const quorl::Value&)> listener)
{
    if (!m_state)
        return;
    if (!m_state->done) {
        // There is one listener slot, so a second call before completion replaces the first
        // listener.
        m_state->listener = std::move(listener);
        return;
    }
    // Even with the result already there the listener runs later, so callers see the same order in
    // both cases.
    quorl::scheduleMicrotask(
        [listener = std::move(listener), value = m_state->value] { listener(value); });
}

quorl::Task<quorl::Value> routeResult(RouteFuture future)
{
    RouteFuture pending = std::move(future);
    quorl::Value result = co_await std::move(pending);
    co_return result;
}

// Route

Route::Route(RouteSettings settings)
    : m_settings(std::move(settings))
{}

Route::~Route() = default;

// Looks only in the history: a route in m_leaving still has its navigator but is no longer active.
bool Route::isActive() const
{
    if (!m_navigator)
        return false;
    const auto& history = m_navigator->routes();
    return std::any_of(history.begin(), history.end(),
                       [this](const RoutePtr& r) { return r.get() == this; });
}

bool Route::isCurrent() const
{
    return m_navigator && !m_navigator->routes().empty() &&
           m_navigator->routes().back().get() == this;
}

bool Route::isFirst() const
{
    return m_navigator && !m_navigator->routes().empty() &&
           m_navigator->routes().front().get() == this;
}

void Route::install()
{
    m_entries = createOverlayEntries();
}

// Finishes at once: by the time this returns, the route has been finalised and its entries are
// gone. True tells NavigatorState::pop that the route agreed to leave.
bool Route::didPop(const quorl::Value& result)
{
    complete(result);
    finalizeRoute();
    return true;
}

RoutePopDisposition Route::popDisposition() const
{
    // The bottom route bubbles, which makes maybePop return false and leaves the request to the
    // caller.
    return isFirst() ? RoutePopDisposition::bubble : RoutePopDisposition::pop;
}

void Route::dispose()
{
    for (const OverlayEntryPtr& entry : m_entries)
        entry->remove();
    m_entries.clear();
}

void Route::complete(const quorl::Value& result)
{
    // The first result wins; a later call, such as the empty one when the navigator is disposed,
    // changes nothing.
    if (m_result->done)
        return;
    m_result->done = true;
    m_result->value = result;
    if (m_result->listener) {
        quorl::scheduleMicrotask([listener = std::exchange(m_result->listener, {}), result] {
            listener(result);
        });
    }
    if (!m_result->waiter)
        return;
    // The awaiting code goes on after the navigator finished this operation.
    quorl::scheduleMicrotask([state = m_result] {
        // The handle is read only when the microtask runs, so a future destroyed in between has
        // already cleared it. The captured state outlives the route if need be.
        if (std::coroutine_handle<> waiting = std::exchange(state->waiter, {}))
            waiting.resume();
    });
}

void Route::finalizeRoute()
{
    // After finalisation m_navigator is null, so a repeated call does nothing.
    if (m_navigator)
        m_navigator->finalize(*this);
}

// Navigator

std::unique_ptr<StateBase> Navigator::createState() const
{
    return std::make_unique<NavigatorState>();
}

NavigatorState* Navigator::maybeOf(BuildContext& context, bool root)
{
    NavigatorState* found = context.findAncestorState<NavigatorState>();
    // With root set, climbs from navigator to navigator until none is above; otherwise the nearest
    // one is the answer.
    while (root && found) {
        NavigatorState* above = found->context().findAncestorState<NavigatorState>();
        if (!above)
            break;
        found = above;
    }
    return found;
}

NavigatorState::NavigatorState()
    : m_overlayKey(globalKey(QStringLiteral("navigator overlay")))
    , m_heroes(std::make_unique<HeroController>(*this))
{}

NavigatorState::~NavigatorState() = default;

OverlayState* NavigatorState::overlay() const
{
    return currentStateOf<OverlayState>(m_overlayKey);
}

void NavigatorState::initState()
{
    for (const RoutePtr& route : view().props().initialRoutes) {
        if (!route)
            continue;
        route->m_navigator = this;
        m_history.push_back(route);
        route->install();
        // The Overlay isn't built yet, so the entries are collected here and build hands them
        // over.
        m_initialEntries.insert(m_initialEntries.end(), route->m_entries.begin(),
                                route->m_entries.end());
        route->didAdd();
    }
}

void NavigatorState::dispose()
{
    std::vector<RoutePtr> all = m_history;
    all.insert(all.end(), m_leaving.begin(), m_leaving.end());
    // The lists are emptied before the routes are told, so a route asking isActive meanwhile gets
    // false.
    m_history.clear();
    m_leaving.clear();
    for (const RoutePtr& route : all) {
        // Completing with an empty value releases code that still awaits a route.
        route->complete({});
        route->dispose();
        route->m_navigator = nullptr;
    }
}

ViewPtr NavigatorState::build(BuildContext&)
{
    return make<Overlay>({.key = m_overlayKey, .initialEntries = m_initialEntries});
}

void NavigatorState::insertEntries(Route& route, const Route* above)
{
    OverlayState* target = overlay();
    if (!target) {
        m_initialEntries.insert(m_initialEntries.end(), route.m_entries.begin(),
                                route.m_entries.end());
        return;
    }
    // The anchor is the last entry of the route to go above; it is empty for a plain push.
    const OverlayEntryPtr anchor =
        above && !above->m_entries.empty() ? above->m_entries.back() : OverlayEntryPtr();
    target->insertAll(route.m_entries, {}, anchor);
}

void NavigatorState::removeEntries(Route& route)
{
    for (const OverlayEntryPtr& entry : route.m_entries) {
        entry->remove();
        // Also dropped from the initial entries, or a later build would still list them.
        std::erase(m_initialEntries, entry);
    }
}

RouteFuture NavigatorState::push(RoutePtr route)
{
    // A null route or one that already belongs to a navigator is refused, and the future returned
    // has no state.
    if (!route || route->m_navigator)
        return RouteFuture(nullptr);
    RoutePtr previous = m_history.empty() ? nullptr : m_history.back();
    route->m_navigator = this;
    m_history.push_back(route);
    // install creates the entries that insertEntries reads, so it comes first.
    route->install();
    insertEntries(*route, nullptr);
    route->didPush();
    m_heroes->didPush(*route, previous.get());
    m_changes.notifyListeners();
    return route->popped();
}

void NavigatorState::pop(const quorl::Value& result)
{
    // The last route stays: with one or none in the history nothing happens.
    if (m_history.size() < 2)
        return;
    RoutePtr route = m_history.back();
    // Out of the stack first: the route may finish (and be finalised) inside didPop.
    m_history.pop_back();
    m_leaving.push_back(route);
    if (!route->didPop(result)) {
        // The route refused: it goes back on top, and neither the heroes nor the change listeners
        // are told.
        std::erase(m_leaving, route);
        m_history.push_back(route);
        return;
    }
    m_history.back()->didPopNext();
    m_heroes->didPop(*route, m_history.back().get());
    m_changes.notifyListeners();
}

bool NavigatorState::maybePop(const quorl::Value& result)
{
    if (m_history.empty())
        return false;
    RoutePtr top = m_history.back();
    switch (top->popDisposition()) {
    case RoutePopDisposition::bubble:
        return false;
    case RoutePopDisposition::doNotPop:
        top->onPopInvoked(false);
        // True means the request was dealt with, although nothing was popped.
        return true;
    case RoutePopDisposition::pop:
        pop(result);
        // A route that refused inside pop is back in the history and still active, so it is told
        // false.
        top->onPopInvoked(!top->isActive());
        return true;
    }
    return false;
}

RouteFuture NavigatorState::pushReplacement(RoutePtr route, const quorl::Value& result)
{
    // Taken before the push, since afterwards the back of the history is the new route. With [A,
    // B] and C, the history goes through [A, B, C] to [A, C].
    RoutePtr old = m_history.empty() ? nullptr : m_history.back();
    RouteFuture pushed = push(std::move(route));
    if (old) {
        std::erase(m_history, old);
        old->complete(result);
        finalize(*old);
    }
    return pushed;
}

void NavigatorState::replace(const RoutePtr& oldRoute, RoutePtr newRoute)
{
    auto it = std::find(m_history.begin(), m_history.end(), oldRoute);
    if (it == m_history.end() || !newRoute || newRoute->m_navigator)
        return;
    newRoute->m_navigator = this;
    *it = newRoute;
    newRoute->install();
    // The old route's entries must still be in the overlay here, as they mark the place for the
    // new ones; it is finalised only afterwards. Replacing B by D in [A, B, C] gives [A, D, C].
    insertEntries(*newRoute, oldRoute.get());
    newRoute->didAdd();
    oldRoute->complete({});
    finalize(*oldRoute);
}

void NavigatorState::removeRoute(const RoutePtr& route)
{
    auto it = std::find(m_history.begin(), m_history.end(), route);
    if (it == m_history.end())
        return;
    m_history.erase(it);
    route->complete({});
    finalize(*route);
}

void NavigatorState::popUntil(const std::function<bool(const Route&)>& predicate)
{
    while (m_history.size() > 1 && !predicate(*m_history.back())) {
        // An unchanged size after pop shows a refusal; without this check the loop would never
        // end.
        const std::size_t before = m_history.size();
        pop();
        if (m_history.size() == before)
            break; // the route refused
    }
}

void NavigatorState::finalize(Route& route)
{
    // Kept alive until the end of this call, whichever list held it.
    RoutePtr keep;
    for (auto* list : {&m_leaving, &m_history}) {
        auto it = std::find_if(list->begin(), list->end(),
                               [&route](const RoutePtr& r) { return r.get() == &route; });
        if (it != list->end()) {
            keep = *it;
            list->erase(it);
        }
    }
    // Must precede dispose, which clears the route's entry list that removeEntries walks.
    removeEntries(route);
    route.dispose();
    route.m_navigator = nullptr;
    // When didPop finalises at once, listeners are notified here and again at the end of pop.
    m_changes.notifyListeners();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Navigator)
