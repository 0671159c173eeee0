/*
 * Flies a shared element from one page to another during a route change. Each HeroState lists
 * itself in the m_heroes of its ModalRoute; on a push or pop, HeroController pairs the heroes of
 * the two routes by tag and measures both in the overlay's coordinates. It then hides the pair and
 * inserts an overlay entry that shows the destination's child moving between the two rectangles.
 * The route's own animation drives the movement, and when it ends the flight is landed: the entry
 * goes and the heroes reappear.
 */
#include "toolkit/widgets/hero.h"

#include "toolkit/animation/curves.h"
#include "toolkit/animation/interval.h"
#include "toolkit/animation/lerp.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/transitions.h"

#include "engine/microtask_queue.h"

#include <algorithm>

namespace tk {

class HeroState final : public State<Hero> {
public:
    const QString& tag() const { return view().props().tag; }
    ViewPtr child() const
    {
        return view().props().child ? view().props().child : SizedBox::shrink();
    }

    void setHidden(bool hidden)
    {
        // An unmounted state must not be rebuilt, and an unchanged flag needs no rebuild.
        if (hidden == m_hidden || !mounted())
            return;
        m_hidden = hidden;
        setState();
    }

    // The hero's rectangle in the coordinates of `ancestor`, once laid out.
    std::optional<Rect> rectIn(const RenderBox& ancestor) const
    {
        if (!mounted())
            return std::nullopt;
        auto* box = dynamic_cast<RenderBox*>(context().findRenderObject());
        if (!box || !box->hasSize())
            return std::nullopt;
        const std::optional<Matrix4> rootToAncestor = ancestor.transformToRoot().inverted();
        if (!rootToAncestor)
            return std::nullopt;
        // Applied right to left: the hero's box to root, then root to ancestor. A hero at root
        // (40, 100) in an ancestor at root (0, 20), both unscaled, gets its top left at (40, 80).
        return (*rootToAncestor * box->transformToRoot())
            .transformRect(Rect::fromOffsetAndSize({}, box->size()));
    }

    void didChangeDependencies() override
    {
        ModalRoute* route = ModalRoute::of(context());
        // An equal address is not enough: a new route may occupy the memory of a destroyed one, so
        // the watch must also say that the known route lives.
        if (route == m_route && m_routeAlive.alive())
            return;
        leave();
        m_route = route;
        if (route) {
            m_routeAlive = route->lifetime().watch();
            route->m_heroes.push_back(this);
        }
    }
    void dispose() override { leave(); }
    ViewPtr build(BuildContext&) override
    {
        // Hidden heroes keep their room: the flight lands there.
        return make<Opacity>({.opacity = m_hidden ? 0.0 : 1.0, .child = child()});
    }

private:
    // Takes this hero off its route's list, touching the route only while it lives, as the state
    // may outlast it. m_route is cleared, so a repeated call does nothing.
    void leave()
    {
        if (m_route && m_routeAlive.alive())
            std::erase(m_route->m_heroes, this);
        m_route = nullptr;
    }

    // Not owned; dereference only while m_routeAlive says the route exists.
    ModalRoute* m_route = nullptr;
    quorl::LifetimeWatch m_routeAlive;
    bool m_hidden = false;
};

std::unique_ptr<StateBase> Hero::createState() const
{
    return std::make_unique<HeroState>();
}

// HeroController

struct HeroController::Flight {
    OverlayEntryPtr entry;
    quorl::Subscription status;
    // The two heroes, while they are mounted.
    std::vector<std::pair<HeroState*, StateAnchor>> heroes;

    // Ends the flight. The status subscription goes first so that no further end is reported, then
    // the overlay entry, then the heroes are shown again. The entry and the hero list are left
    // empty, so a second call has nothing to remove or show.
    void land()
    {
        status.cancel();
        if (entry)
            entry->remove();
        entry.reset();
        for (auto& [hero, anchor] : heroes) {
            // The anchor tells whether the state is still mounted; the raw hero pointer may be
            // used only after that check.
            if (anchor.mounted())
                hero->setHidden(false);
        }
        heroes.clear();
    }
};

HeroController::HeroController(NavigatorState& navigator)
    : m_navigator(navigator)
{}

HeroController::~HeroController()
{
    // Without this, entries would remain in the overlay and the heroes would stay hidden once the
    // controller is gone.
    for (const auto& flight : m_flights)
        flight->land();
}

void HeroController::didPush(Route& to, Route* from)
{
    auto* toRoute = dynamic_cast<ModalRoute*>(&to);
    auto* fromRoute = dynamic_cast<ModalRoute*>(from);
    // from may be null, and the cast then gives null as well, so a route pushed with nothing
    // before it starts no flight.
    if (!toRoute || !fromRoute)
        return;
    // The new page is laid out after this frame; the flight starts then.
    const quorl::LifetimeWatch toAlive = toRoute->lifetime().watch();
    const quorl::LifetimeWatch fromAlive = fromRoute->lifetime().watch();
    // Either route may be destroyed before the callback runs, so the raw pointers are used only if
    // both watches still hold.
    m_navigator.postFrame([this, toRoute, fromRoute, toAlive, fromAlive] {
        if (toAlive.alive() && fromAlive.alive())
            startFlights(*fromRoute, *toRoute, /*push=*/true);
    });
}

void HeroController::didPop(Route& from, Route* to)
{
    auto* fromRoute = dynamic_cast<ModalRoute*>(&from);
    auto* toRoute = dynamic_cast<ModalRoute*>(to);
    // Starts at once, from the layout as it stands; a hero that has no size yet is simply left
    // out.
    if (fromRoute && toRoute)
        startFlights(*fromRoute, *toRoute, /*push=*/false);
}

void HeroController::startFlights(ModalRoute& fromRoute, ModalRoute& toRoute, bool push)
{
    OverlayState* overlay = m_navigator.overlay();
    auto* overlayBox =
        overlay ? dynamic_cast<RenderBox*>(overlay->context().findRenderObject()) : nullptr;
    // The overlay's box is the common frame for both rectangles and for the entry drawn in it;
    // without it no flight starts and the heroes stay visible.
    if (!overlayBox)
        return;
    // A push follows the new route in; a pop follows the popped route out (from 1 to 0).
    const AnimationPtr driver = push ? toRoute.animation() : fromRoute.animation();
    // Nothing left to follow (a transition of zero length has already ended).
    if (!driver ||
        driver->status() == (push ? AnimationStatus::completed : AnimationStatus::dismissed))
        return;
    const AnimationPtr progress =
        std::make_shared<CurvedAnimation>(driver, curveRef(Curves::fastOutSlowIn));
    std::vector<QString> flown;
    for (HeroState* destination : toRoute.m_heroes) {
        const QString tag = destination->tag();
        // One flight per tag: if the destination page repeats a tag, the first hero that could be
        // paired and measured wins.
        if (std::find(flown.begin(), flown.end(), tag) != flown.end())
            continue;
        auto source = std::find_if(fromRoute.m_heroes.begin(), fromRoute.m_heroes.end(),
                                   [&tag](HeroState* h) { return h->tag() == tag; });
        if (source == fromRoute.m_heroes.end())
            continue;
        const std::optional<Rect> fromRect = (*source)->rectIn(*overlayBox);
        const std::optional<Rect> toRect = destination->rectIn(*overlayBox);
        // Checked before anything is hidden, so a hero that cannot be measured stays visible.
        if (!fromRect || !toRect)
            continue;
        flown.push_back(tag);
        // The rectangle at the driver's 0 and at its 1.
        const Rect atStart = push ? *fromRect : *toRect;
        // The ends are swapped for a pop because its driver runs from 1 to 0. Popping from left
        // 200 to left 40 gives atStart 40 and atEnd 200, so the flight begins at 200 and finishes
        // at 40.
        const Rect atEnd = push ? *toRect : *fromRect;
        const ViewPtr shuttle = destination->child();

        auto flight = std::make_shared<Flight>();
        flight->heroes = {{*source, (*source)->anchor()}, {destination, destination->anchor()}};
        flight->entry = std::make_shared<OverlayEntry>(
            OverlayEntry::Options{.builder = [progress, atStart, atEnd, shuttle](BuildContext&) {
                // Positioned needs a Stack around it. The shuttle is passed as the builder's
                // child, so each tick makes a new Positioned around the same view.
                return make<Stack>(
                    {.children = {make<AnimatedBuilder>(
                         {.animation = progress,
                          .builder =
                              [progress, atStart, atEnd](BuildContext&, const ViewPtr& child) {
                                  // With left edges 40 and 200, a curved value of 0.25 gives 80.
                                  const Rect r = lerp(atStart, atEnd, progress->value());
                                  return make<Positioned>({.left = r.left,
                                                           .top = r.top,
                                                           .width = r.width(),
                                                           .height = r.height(),
                                                           .child = child});
                              },
                          .child = shuttle})}});
            }});
        // The flight holds the subscription to this listener, so the listener must not in turn
        // keep the flight alive.
        std::weak_ptr<Flight> weak = flight;
        flight->status = driver->addStatusListener([this, weak](AnimationStatus status) {
            // Either end lands the flight, since a transition that is reversed midway finishes at
            // the opposite one.
            if (status != AnimationStatus::completed && status != AnimationStatus::dismissed)
                return;
            // Landed: leave the animation's callbacks before taking the flight apart.
            quorl::scheduleMicrotask([this, weak] {
                // The locked pointer keeps the flight alive while it lands and is erased from the
                // list; if it is already gone, there is nothing to do.
                if (auto f = weak.lock()) {
                    f->land();
                    std::erase(m_flights, f);
                }
            });
        });
        (*source)->setHidden(true);
        destination->setHidden(true);
        overlay->insert(flight->entry);
        // The list holds the owning reference. Without it the weak pointer would expire after this
        // pass, and the end of the animation would find no flight to land.
        m_flights.push_back(flight);
    }
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Hero)
