/*
 * Drives a route's entrance and exit with one animation controller, and builds a modal route as
 * two overlay entries: a barrier and, after it, the page in its own focus scope. install() must
 * come first, since it creates the controller that didPush() runs forward, didAdd() sets to its
 * end and didPop() reverses; the dismissed status after a pop finalises the route. Pop scopes find
 * their route through an inherited view and register with it, and popDisposition() consults them.
 * Taps, the dismiss action and delayed focus work check the route's lifetime before they touch it.
 */
#include "toolkit/widgets/routes.h"

#include "toolkit/animation/curves.h"
#include "toolkit/animation/interval.h"
#include "toolkit/foundation/issues.h"
#include "toolkit/widgets/actions.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/focus_traversal.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/inherited.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/transitions.h"

#include <algorithm>

namespace tk {

namespace {

// Tells the views of a modal route's page which route they are in.
class RouteScopeView final : public InheritedView {
public:
    RouteScopeView(ModalRoute* route, ViewPtr child)
        : InheritedView(nullptr, std::move(child))
        , m_route(route)
    {}
    TK_VIEW_CLASS(RouteScopeView)
    ModalRoute* route() const { return m_route; }
    // A page rebuilt for the same route leaves its dependents alone; they hear of a change only
    // when the scope carries another route.
    bool updateShouldNotify(const InheritedView& oldView) const override
    {
        return static_cast<const RouteScopeView&>(oldView).m_route != m_route;
    }

private:
    ModalRoute* m_route;
};

// Without a curve the given animation drives the opacity directly, so the fade is linear in the
// controller's value.
ViewPtr fadeIn(const AnimationPtr& animation, ViewPtr child, CurvePtr curve = {})
{
    AnimationPtr opacity =
        curve ? std::make_shared<CurvedAnimation>(animation, std::move(curve)) : animation;
    return make<FadeTransition>({.opacity = std::move(opacity), .child = std::move(child)});
}

} // namespace

// Registers itself with the enclosing route by raw pointer, so it has to take itself off that
// route's list before it goes or moves to another route.
class PopScopeState final : public State<PopScope> {
public:
    bool canPop() const { return view().props().canPop; }
    void popInvoked(bool didPop)
    {
        if (const auto& callback = view().props().onPopInvoked)
            guarded(QStringLiteral("a pop scope's handler"), [&] { callback(didPop); });
    }

    // ModalRoute::of() makes this state a dependent of the route scope, which is what brings it
    // back here when the route changes. Outside a modal route the result is null and nothing is
    // registered.
    void didChangeDependencies() override
    {
        ModalRoute* route = ModalRoute::of(context());
        // An equal address is not enough: a new route may occupy the memory of a destroyed one,
        // and this scope would then be missing from its list. The watch tells the two apart.
        if (route == m_route && m_routeAlive.alive())
            return;
        // Must run before m_route is overwritten, because it finds the list to leave through the
        // old pointer.
        leave();
        m_route = route;
        if (route) {
            m_routeAlive = route->lifetime().watch();
            route->m_popScopes.push_back(this);
        }
    }
    void dispose() override { leave(); }
    ViewPtr build(BuildContext&) override { return view().props().child; }

private:
    // The route can be destroyed before this state, so its list is touched only while the watch
    // says it lives. Clearing m_route makes a second call harmless.
    void leave()
    {
        if (m_route && m_routeAlive.alive())
            std::erase(m_route->m_popScopes, this);
        m_route = nullptr;
    }

    ModalRoute* m_route = nullptr;
    quorl::LifetimeWatch m_routeAlive;
};

// TransitionRoute

TransitionRoute::TransitionRoute(RouteSettings settings, TransitionOptions options)
    : Route(std::move(settings))
    , m_options(options)
{}

TransitionRoute::~TransitionRoute() = default;

// Needs a navigator already set, as it is dereferenced for the controller. The status listener
// captures this, so dispose() has to cancel it.
void TransitionRoute::install()
{
    m_controller = std::make_shared<AnimationController>(
        *navigator(),
        AnimationController::Options{.duration = m_options.transitionDuration,
                                     .reverseDuration = m_options.reverseTransitionDuration});
    m_animationView = m_controller;
    m_status = m_controller->addStatusListener([this](AnimationStatus s) { onStatus(s); });
    Route::install();
}

void TransitionRoute::didPush()
{
    m_controller->forward();
}

void TransitionRoute::didAdd()
{
    m_controller->setValue(1.0);
    // setValue from the start reports no change of status when already there.
    onStatus(m_controller->status());
}

// The result is delivered before the exit animation, so whoever awaits it does not wait for the
// animation. m_popping is set before reverse() so that a dismissed status reported during that
// call still finalises the route.
bool TransitionRoute::didPop(const quorl::Value& result)
{
    complete(result);
    m_popping = true;
    m_controller->reverse();
    return true;
}

void TransitionRoute::dispose()
{
    // Cancelled before the controller stops, so that stopping cannot call back into onStatus().
    // The controller is null if install() never ran.
    m_status.cancel();
    if (m_controller)
        m_controller->stop();
    Route::dispose();
}

void TransitionRoute::onStatus(AnimationStatus status)
{
    // The page hides what lies below only while it is fully in.
    if (!overlayEntries().empty())
        overlayEntries().back()->setOpaque(m_options.opaque &&
                                           status == AnimationStatus::completed);
    // Dismissed alone does not mean the route is leaving, so the flag from didPop() is required
    // too. Waiting for this status keeps the page up until its exit has played.
    if (status == AnimationStatus::dismissed && m_popping)
        finalizeRoute();
}

// ModalRoute

ModalRoute::ModalRoute(RouteSettings settings, TransitionOptions transition, ModalOptions modal)
    : TransitionRoute(std::move(settings), transition)
    , m_modal(std::move(modal))
    , m_focusScope(std::make_shared<FocusScopeNode>(
          FocusNode::Options{.debugLabel = QStringLiteral("route")}))
{}

ModalRoute::~ModalRoute() = default;

ModalRoute* ModalRoute::of(BuildContext& context)
{
    const auto* scope = context.dependOn<RouteScopeView>();
    return scope ? scope->route() : nullptr;
}

std::vector<OverlayEntryPtr> ModalRoute::createOverlayEntries()
{
    // The order matters: onStatus() sets the opacity flag on the last entry, which has to be the
    // page, not the barrier.
    auto barrier = std::make_shared<OverlayEntry>(
        OverlayEntry::Options{.builder = [this](BuildContext& c) { return buildBarrier(c); }});
    auto page = std::make_shared<OverlayEntry>(
        OverlayEntry::Options{.builder = [this](BuildContext& c) { return buildModalPage(c); },
                              .maintainState = transitionOptions().maintainState});
    return {barrier, page};
}

ViewPtr ModalRoute::buildBarrier(BuildContext&)
{
    const quorl::LifetimeWatch alive = lifetime().watch();
    const AnimationPtr progress = animation();
    // Only the barrier is rebuilt as the animation ticks; the page is a separate entry.
    return make<AnimatedBuilder>(
        {.animation = progress, .builder = [this, alive, progress](BuildContext&, const ViewPtr&) {
             // The barrier fades with the route: an alpha of 138 at progress 0.5 becomes 69. With
             // no colour set it stays empty, and ModalBarrier paints transparent.
             std::optional<Color> color = m_modal.barrierColor;
             if (color)
                 color = color->withAlpha(int(std::lround(color->alpha() * progress->value())));
             // A leaving route's barrier lets pointers through to the route below.
             const bool leaving = !isActive();
             return make<IgnorePointer>(
                 {.ignoring = leaving,
                  .child = make<ModalBarrier>({.color = color,
                                               .dismissible = m_modal.barrierDismissible,
                                               .onDismiss = [this, alive] {
                                                   if (alive.alive() && navigator())
                                                       navigator()->maybePop();
                                               }})});
         }});
}

// The context passed to buildPage() and buildTransitions() lies above the route scope made here,
// so ModalRoute::of() finds this route only from views built inside the page.
ViewPtr ModalRoute::buildModalPage(BuildContext& context)
{
    ViewPtr page = buildPage(context, animation());
    const quorl::LifetimeWatch alive = lifetime().watch();
    // The second function enables the action only while this route is current and its barrier
    // dismissible, so the dismiss intent follows the same setting as a tap on the barrier.
    auto dismiss = std::make_shared<CallbackAction>(
        [this, alive](const Intent&) -> std::optional<quorl::Value> {
            if (alive.alive() && navigator())
                navigator()->maybePop();
            return std::nullopt;
        },
        [this, alive] { return alive.alive() && isCurrent() && m_modal.barrierDismissible; });
    return std::make_shared<const RouteScopeView>(
        this,
        make<Actions>({.actions = {{std::type_index(typeid(DismissIntent)), std::move(dismiss)}},
                       .child = make<FocusScope>(
                           {.child = buildTransitions(context, animation(), std::move(page)),
                            .node = m_focusScope})}));
}

void ModalRoute::didPush()
{
    TransitionRoute::didPush();
    focusPage(PageFocus::firstNode);
}

void ModalRoute::didAdd()
{
    TransitionRoute::didAdd();
    focusPage(PageFocus::scope);
}

void ModalRoute::didPopNext()
{
    // The scope gives the focus back to the node that had it before the route above opened.
    focusPage(PageFocus::scope);
}

// Waits for the next frame because the page's focus nodes exist only once it is built. By then the
// route may be gone, or another may be on top, and either case leaves the focus alone.
void ModalRoute::focusPage(PageFocus focus)
{
    if (!navigator())
        return;
    const quorl::LifetimeWatch alive = lifetime().watch();
    navigator()->postFrame([this, alive, focus] {
        if (!alive.alive() || !isCurrent())
            return;
        // Null while the scope is not attached to a focus tree, in which case there is nothing to
        // focus.
        FocusManager* manager = m_focusScope->manager();
        if (!manager)
            return;
        // An autofocus node of the page, applied right after this, wins over the first node;
        // so does a node that had the focus in this page before.
        const bool chooseFirst = focus == PageFocus::firstNode && !m_focusScope->focusedChild() &&
                                 !manager->hasPendingAutofocus(*m_focusScope);
        FocusNode* first = chooseFirst ? firstTraversableNode(*m_focusScope) : nullptr;
        (first ? *first : static_cast<FocusNode&>(*m_focusScope)).requestFocus();
        // The scope holds the focus in the meantime, for instance when a dialog shows its first
        // focusable view only after loading.
        if (chooseFirst && !first && m_modal.focusesLateFirstNode)
            manager->focusFirstNodeOnceShown(*m_focusScope);
    });
}

RoutePopDisposition ModalRoute::popDisposition() const
{
    // One scope that refuses is enough to block. With no scopes registered the base class decides.
    const bool blocked = std::any_of(m_popScopes.begin(), m_popScopes.end(),
                                     [](const PopScopeState* s) { return !s->canPop(); });
    if (blocked)
        return RoutePopDisposition::doNotPop;
    return TransitionRoute::popDisposition();
}

void ModalRoute::onPopInvoked(bool didPop)
{
    const std::vector<PopScopeState*> scopes = m_popScopes;
    for (PopScopeState* scope : scopes)
        scope->popInvoked(didPop);
}

// PageRoute and PopupRoute

PageRoute::PageRoute(Options options)
    : ModalRoute(options.settings,
                 {.transitionDuration = options.transitionDuration,
                  .reverseTransitionDuration = options.reverseTransitionDuration,
                  .opaque = options.opaque,
                  .maintainState = options.maintainState},
                 {})
    , m_options(std::move(options))
{}

// A route without a builder shows an empty box instead of calling an empty function.
ViewPtr PageRoute::buildPage(BuildContext& context, const AnimationPtr& animation)
{
    return m_options.builder ? m_options.builder(context, animation) : SizedBox::shrink();
}

ViewPtr PageRoute::buildTransitions(BuildContext& context, const AnimationPtr& animation,
                                    ViewPtr child)
{
    // A custom builder replaces the default fade entirely; the two are not combined.
    if (m_options.transitionsBuilder)
        return m_options.transitionsBuilder(context, animation, std::move(child));
    return fadeIn(animation, std::move(child));
}

PopupRoute::PopupRoute(Options options)
    : ModalRoute(options.settings,
                 {.transitionDuration = options.transitionDuration,
                  .opaque = false,
                  .maintainState = true},
                 {.barrierColor = options.barrierColor,
                  .barrierDismissible = options.barrierDismissible,
                  .barrierLabel = options.barrierLabel,
                  .focusesLateFirstNode = true})
    , m_options(std::move(options))
{}

ViewPtr PopupRoute::buildPage(BuildContext& context, const AnimationPtr& animation)
{
    return m_options.builder ? m_options.builder(context, animation) : SizedBox::shrink();
}

ViewPtr PopupRoute::buildTransitions(BuildContext& context, const AnimationPtr& animation,
                                     ViewPtr child)
{
    if (m_options.transitionsBuilder)
        return m_options.transitionsBuilder(context, animation, std::move(child));
    return fadeIn(animation, std::move(child), curveRef(Curves::easeOut));
}

// The dialog's builder takes no animation, so it is wrapped to fit the page builder's signature.
// Duration and transition are left at the popup's defaults: 150 ms and an eased fade.
RoutePtr makeDialogRoute(std::function<ViewPtr(BuildContext&)> builder, DialogOptions options)
{
    return std::make_shared<PopupRoute>(PopupRoute::Options{
        .builder =
            [builder = std::move(builder)](BuildContext& context, const AnimationPtr&) {
                return builder ? builder(context) : SizedBox::shrink();
            },
        .settings = options.settings,
        .barrierColor = options.barrierColor,
        .barrierDismissible = options.barrierDismissible,
        .barrierLabel = options.barrierLabel});
}

RouteFuture showDialog(BuildContext& context, std::function<ViewPtr(BuildContext&)> builder,
                       DialogOptions options)
{
    NavigatorState* navigator = Navigator::maybeOf(context, options.useRootNavigator);
    if (!navigator) {
        // With no navigator the caller gets a future that is already done, so waiting on it cannot
        // hang; the builder is never called.
        auto done = std::make_shared<RouteResultState>();
        done->done = true;
        return RouteFuture(done);
    }
    return navigator->push(makeDialogRoute(std::move(builder), std::move(options)));
}

// ModalBarrier

ViewPtr ModalBarrier::build(BuildContext&) const
{
    // The coloured box is hit everywhere, so nothing below receives the pointer.
    ViewPtr surface = make<ConstrainedBox>(
        {.constraints = BoxConstraints::expand(),
         .child = make<ColoredBox>({.color = m_props.color.value_or(Color::transparent())})});
    // A barrier that cannot be dismissed still blocks the pointer; it only lacks the tap handler.
    if (!m_props.dismissible)
        return surface;
    // Copied so that the tap handler holds its own callback and does not depend on this view
    // staying alive.
    const auto onDismiss = m_props.onDismiss;
    return make<GestureDetector>(
        {.child = std::move(surface), .behavior = HitTestBehavior::opaque, .onTap = [onDismiss] {
             if (onDismiss)
                 onDismiss();
         }});
}

// PopScope

std::unique_ptr<StateBase> PopScope::createState() const
{
    return std::make_unique<PopScopeState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::ModalBarrier)
TK_DEFINE_VIEW_FACTORY(tk::PopScope)
