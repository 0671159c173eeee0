/*
 * Reduces the navigation state around the preview to one bool and tells its listeners when that
 * changes. syncTo() collects the enclosing routes and subscribes to them; their notifications and
 * the navigation tick lead to recompute(), which takes a fresh record of every watched route and
 * passes them to previewCoveredByRoutes(). A yes books another look after the next frame, and so
 * on until the answer is no. The routes are raw pointers that nothing here owns, so syncTo() has
 * to run again when they change.
 */
#include "preview/preview_route_cover.h"

#include "app_builders/app_navigation.h"

#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"

#include <algorithm>

namespace quorl {

namespace {

// The route right above `route` in its navigator's stack, when it animates.
const tk::TransitionRoute* routeAbove(const tk::ModalRoute& route)
{
    const tk::NavigatorState* navigator = route.navigator();
    if (!navigator)
        return nullptr;
    const std::vector<tk::RoutePtr>& stack = navigator->routes();
    const auto at = std::find_if(stack.begin(), stack.end(),
                                 [&route](const tk::RoutePtr& r) { return r.get() == &route; });
    if (at == stack.end() || at + 1 == stack.end())
        return nullptr;
    // Null as well when the route above is no TransitionRoute; its record then shows no covering
    // and no motion, and isCurrent() alone has to report it.
    return dynamic_cast<const tk::TransitionRoute*>((at + 1)->get());
}

} // namespace

std::vector<tk::ModalRoute*> enclosingModalRoutes(tk::BuildContext& context)
{
    std::vector<tk::ModalRoute*> routes;
    tk::BuildContext* at = &context;
    while (tk::ModalRoute* route = tk::ModalRoute::of(*at)) {
        // Without this check, a navigator whose context led back to a route already collected
        // would keep the loop running for ever.
        if (std::find(routes.begin(), routes.end(), route) != routes.end())
            break;
        routes.push_back(route);
        tk::NavigatorState* navigator = route->navigator();
        if (!navigator)
            break;
        at = &navigator->context();
    }
    return routes;
}

bool previewCoveredByRoutes(const std::vector<RouteCoverRecord>& records, bool leaving)
{
    if (leaving)
        return true;
    // One record is enough, so a dialog on an outer navigator counts even when the inner route is
    // on top. A route just pushed, its animation still at 0, gives covering 0, but current is
    // already false. No records and nothing leaving give no.
    return std::any_of(records.begin(), records.end(), [](const RouteCoverRecord& record) {
        return !record.current || record.covering > 0 || record.moving;
    });
}

RouteCoverRecord routeCoverRecordOf(const tk::ModalRoute& route)
{
    RouteCoverRecord record;
    record.current = route.isCurrent();
    const tk::TransitionRoute* above = routeAbove(route);
    if (above && above->animation())
        record.covering = above->animation()->value();
    // Its own entrance or exit, or else the route above coming or going.
    const tk::AnimationPtr& own = route.animation();
    record.moving = (own && own->isRunning()) ||
                    (above && above->animation() && above->animation()->isRunning());
    return record;
}

PreviewRouteCover::PreviewRouteCover()
    : ValueNotifier<bool>(false)
{
    m_tick = AppNavigation::current().appNavigationTick->addListener([this] { recompute(); });
}

PreviewRouteCover::~PreviewRouteCover()
{
    dispose();
}

void PreviewRouteCover::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_tick.cancel();
    unwatchAnimations();
    m_routes.clear();
    // A booked post-frame callback holds a raw this and no handle to cancel it is kept; the ended
    // token makes it return early.
    m_lifetime.end();
}

void PreviewRouteCover::syncTo(tk::BuildContext& context)
{
    if (m_disposed)
        return;
    std::vector<tk::ModalRoute*> routes = enclosingModalRoutes(context);
    if (routes == m_routes)
        return;
    unwatchAnimations();
    watch(routes);
    // recompute() reads m_routes, so the new list has to be in place before it runs.
    m_routes = std::move(routes);
    recompute();
}

void PreviewRouteCover::watch(const std::vector<tk::ModalRoute*>& routes)
{
    std::vector<tk::NavigatorState*> navigators;
    for (tk::ModalRoute* route : routes) {
        if (const tk::AnimationPtr& animation = route->animation()) {
            m_listening.push_back(animation->addListener([this] { recompute(); }));
            m_listening.push_back(
                animation->addStatusListener([this](tk::AnimationStatus) { recompute(); }));
        }
        // A route pushed over the panel's route, or leaving it, changes the stack first.
        tk::NavigatorState* navigator = route->navigator();
        if (navigator &&
            std::find(navigators.begin(), navigators.end(), navigator) == navigators.end()) {
            navigators.push_back(navigator);
            m_listening.push_back(navigator->changes().addListener([this] { recompute(); }));
        }
    }
}

// Drops the navigator subscriptions too, but leaves m_tick, which lasts until dispose().
void PreviewRouteCover::unwatchAnimations()
{
    for (Subscription& subscription : m_listening)
        subscription.cancel();
    m_listening.clear();
}

void PreviewRouteCover::recompute()
{
    if (m_disposed)
        return;
    std::vector<RouteCoverRecord> records;
    bool leaving = false;
    for (const tk::ModalRoute* route : m_routes) {
        records.push_back(routeCoverRecordOf(*route));
        if (const tk::NavigatorState* navigator = route->navigator())
            leaving = leaving || !navigator->leaving().empty();
    }
    setValue(previewCoveredByRoutes(records, leaving));
    if (value())
        recheckNextFrame();
}

void PreviewRouteCover::recheckNextFrame()
{
    if (m_recheckScheduled)
        return;
    m_recheckScheduled = true;
    // After whichever frame comes next; asks for none, so an open dialog costs no frames. The
    // transitions that end a cover are seen anyway: the watched routes' animations and the
    // navigators' stacks (a leaving route finalised) tell when they change.
    tk::Binding::current().scheduler().addPostFrameCallback(
        [this, watch = m_lifetime.watch()](Duration) {
            if (!watch.alive())
                return;
            // Cleared before recompute(), which may book the next look; with the flag still set
            // that booking would be refused and the checks would end after one frame.
            m_recheckScheduled = false;
            if (!m_routes.empty() && value())
                recompute();
        });
}

} // namespace quorl
