/*
 * Runs a scroll position from input and from requests made elsewhere in the tree. ScrollableState
 * owns the position: initState() creates it and attaches the view's controller, build() hands it
 * to the viewport and wires drags, wheel signals and keys to it, and dispose() detaches the
 * controller again. Movement and metrics changes come back through the state, which sends them up
 * the tree as notifications. ensureVisible() and scrollPrimaryByKey() work from outside by walking
 * elements to find the states to move. Controllers belong to someone else and may die first, so
 * each use after attaching checks a lifetime watch.
 */
#include "toolkit/widgets/scrollable.h"

#include "toolkit/animation/curves.h"
#include "toolkit/animation/interval.h"
#include "toolkit/gestures/drag.h"
#include "toolkit/gestures/gesture_binding.h"
#include "toolkit/rendering/render_viewport.h"
#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/gesture_detector.h"

#include <cmath>

namespace tk {

// Compares the address of the class object, so it matches exactly Scrollable. The casts to
// StatefulElement and ScrollableState elsewhere in this code rely on that.
bool isScrollableElement(const Element& element)
{
    return &element.view().viewClass() == &Scrollable::kViewClass;
}

std::unique_ptr<StateBase> Scrollable::createState() const
{
    return std::make_unique<ScrollableState>();
}

ScrollPosition* Scrollable::positionOf(BuildContext& context)
{
    auto* state = context.findAncestorState<ScrollableState>();
    return state ? &state->position() : nullptr;
}

namespace {

// The viewport a scrollable built: the first viewport render object below its element.
RenderViewport* viewportBelow(const Element& element)
{
    RenderViewport* found = nullptr;
    // Depth first, children in order, stopping at the first hit. The search does not go below a
    // viewport it finds, so an outer viewport wins over those nested in it.
    std::function<void(Element&)> visit = [&](Element& e) {
        if (found)
            return;
        if (auto* viewport = dynamic_cast<RenderViewport*>(e.renderObject())) {
            found = viewport;
            return;
        }
        e.visitChildren(visit);
    };
    element.visitChildren(visit);
    return found;
}

// The element of the nearest scrollable state above `element` (exclusive).
Element* scrollableAbove(const Element& element)
{
    // Starts at the parent, which lets ensureVisible() pass a scrollable back in and get the next
    // one out instead of the same one.
    for (Element* e = element.parent(); e; e = e->parent()) {
        if (isScrollableElement(*e))
            return e;
    }
    return nullptr;
}

} // namespace

void Scrollable::ensureVisible(BuildContext& context, double alignment,
                               ScrollPositionAlignmentPolicy policy, Duration duration,
                               CurvePtr curve, std::optional<Rect> rect)
{
    auto* element = dynamic_cast<Element*>(&context);
    // A context that has left the tree has nothing to show, so the call does nothing.
    if (!element || !element->mounted())
        return;
    RenderObject* target = element->findRenderObject();
    if (!curve)
        curve = curveRef(Curves::ease);
    // Each scrollable around the target, innermost first, reveals the part that holds it.
    for (Element* scrollable = scrollableAbove(*element); scrollable && target;
         scrollable = scrollableAbove(*scrollable)) {
        auto& state = static_cast<StatefulElement&>(*scrollable).state();
        auto& scrollableState = static_cast<ScrollableState&>(state);
        RenderViewport* viewport = viewportBelow(*scrollable);
        // Without a laid-out viewport there is no offset to compute. The walk ends here, and
        // scrollables further out are not moved either.
        if (!viewport || !viewport->hasSize())
            break;
        ScrollPosition& position = scrollableState.position();
        // Stays empty when this scrollable needs no move; the walk still goes on to the next one
        // out.
        std::optional<double> targetPixels;
        if (policy == ScrollPositionAlignmentPolicy::explicitAlignment) {
            if (const auto revealed = viewport->offsetToReveal(*target, alignment, rect))
                targetPixels = revealed->offset;
        } else {
            // The two offsets bound the range in which the target shows: at alignment 1 its end
            // meets the viewport's end, at 0 its start meets the viewport's start.
            const auto atStart = viewport->offsetToReveal(*target, 0, rect);
            const auto atEnd = viewport->offsetToReveal(*target, 1, rect);
            if (atStart && atEnd) {
                // Each policy moves in one direction only. With atEnd 700, keepVisibleAtEnd takes
                // a position of 500 forward to 700 and leaves 800 alone; with atStart 900,
                // keepVisibleAtStart takes 950 back to 900 and leaves 800 alone.
                if (policy == ScrollPositionAlignmentPolicy::keepVisibleAtEnd &&
                    position.pixels() < atEnd->offset)
                    targetPixels = atEnd->offset;
                else if (policy == ScrollPositionAlignmentPolicy::keepVisibleAtStart &&
                         position.pixels() > atStart->offset)
                    targetPixels = atStart->offset;
            }
        }
        if (targetPixels) {
            // A target near the end of the content may not reach its alignment: a reveal offset of
            // 1150 with a maximum extent of 1000 stops at 1000.
            const double clamped =
                std::clamp(*targetPixels, position.minScrollExtent(), position.maxScrollExtent());
            if (clamped != position.pixels())
                position.animateTo(clamped, duration, curve);
        }
        // From here outwards the thing to reveal is this viewport, because the original target's
        // place inside it depends on the inner scroll offset.
        target = viewport;
        // Outer scrollables reveal the whole inner viewport.
        rect.reset();
    }
}

// ScrollableState

ScrollableState::ScrollableState() = default;
ScrollableState::~ScrollableState() = default;

// Absent physics become default-constructed ones here, so the position is given a concrete value
// both at creation and on each view update.
ScrollPhysics ScrollableState::effectivePhysics() const
{
    return scrollable().props().physics.value_or(ScrollPhysics());
}

void ScrollableState::initState()
{
    const Scrollable::Props& p = scrollable().props();
    // The position is made once and kept for the life of the state, which is why the scroll offset
    // survives rebuilds of the view.
    m_position = std::make_unique<ScrollPosition>(
        *this, effectivePhysics(), p.controller ? p.controller->initialScrollOffset() : 0);
    if (p.controller) {
        ScrollController* controller = p.controller;
        // The position keeps this callback and may outlive the controller, so the callback carries
        // its own lifetime watch and answers 0 once the controller is gone.
        m_position->setInitialPixels([controller, life = controller->lifetime()](double viewport) {
            return life.alive() ? controller->initialPixelsFor(viewport) : 0.0;
        });
        attachController(p.controller);
    }
}

void ScrollableState::didUpdateView(const View&)
{
    m_position->setPhysics(effectivePhysics());
    ScrollController* controller = scrollable().props().controller;
    // Compared with what is attached rather than with the old view's property, so the test holds
    // however the current attachment came about.
    if (controller != m_attachedController) {
        // The old controller lets go before the new one attaches, so the position is not held by
        // both. With no new controller the position carries on alone at its present offset.
        detachController();
        if (controller)
            attachController(controller);
    }
}

void ScrollableState::attachController(ScrollController* controller)
{
    controller->attach(*m_position);
    m_attachedController = controller;
    // Taken together with the pointer: the raw pointer may be followed only while this watch is
    // alive, as detachController() checks.
    m_attachedControllerLife = controller->lifetime();
}

void ScrollableState::detachController()
{
    if (m_attachedController && m_attachedControllerLife.alive())
        m_attachedController->detach(*m_position);
    // Cleared whether or not the controller was still alive, so a second call finds nothing to do
    // and a dead pointer is not kept.
    m_attachedController = nullptr;
    m_attachedControllerLife = {};
}

void ScrollableState::dispose()
{
    // Detached before the position goes idle, so the controller no longer holds it by then. The
    // position object itself lasts until the state is destroyed.
    detachController();
    m_position->goIdle();
}

AxisDirection ScrollableState::axisDirection() const
{
    // The position can ask through ScrollContext when the state is not mounted; it then gets a
    // plain default instead of a read of the view.
    return mounted() ? scrollable().props().axisDirection : AxisDirection::down;
}

void ScrollableState::dispatchNotification(const ScrollNotification& notification)
{
    if (!mounted())
        return;
    // Works on a copy because the argument is const. The copy is stamped with this position and an
    // anchor, by which a receiver can tell whether the state behind the pointer is still mounted.
    ScrollNotification sent = notification;
    sent.position = m_position.get();
    sent.positionAnchor = anchor();
    sent.dispatch(context());
}

void ScrollableState::metricsChanged()
{
    // Told after the frame: listeners may rebuild, which they may not during layout.
    if (m_metricsNotificationPending || !mounted())
        return;
    // Several changes before the callback runs share one notification. The metrics are read when
    // it is sent, so it carries the latest values.
    m_metricsNotificationPending = true;
    postFrame([this] {
        // Cleared before dispatching, so a change that a listener causes can book a notification
        // of its own.
        m_metricsNotificationPending = false;
        ScrollMetricsNotification notification;
        notification.metrics = m_position->metrics();
        notification.dispatch(context());
    });
}

// Example: in a view running down, a finger moving up 30 pixels gives -30, which becomes +30 and
// shows later content; in a view running up the same move stays -30. Fling velocities go through
// here too, so they keep the sign of the drag.
double ScrollableState::toScrollDelta(double primaryDelta) const
{
    // Content follows the finger: dragging towards the axis direction scrolls back.
    return axisDirectionIsReversed(scrollable().props().axisDirection) ? primaryDelta
                                                                       : -primaryDelta;
}

double ScrollableState::scrollDeltaFor(Offset delta, int modifiers) const
{
    const AxisDirection direction = scrollable().props().axisDirection;
    double amount = 0;
    if (axisOf(direction) == Axis::horizontal) {
        // A plain wheel has only a vertical delta; with Shift it scrolls sideways.
        amount = delta.dx != 0 ? delta.dx : ((modifiers & kShiftModifier) ? delta.dy : 0);
    } else {
        amount = (modifiers & kShiftModifier) && delta.dy == 0 ? 0 : delta.dy;
    }
    // Wheel deltas already point the way the view should move, so the sign flips for reversed
    // directions, the opposite of toScrollDelta(). A delta of 40 down the screen is +40 in a view
    // running down and -40 in one running up.
    return axisDirectionIsReversed(direction) ? -amount : amount;
}

void ScrollableState::handlePointerSignal(const PointerEvent& event)
{
    if (event.kind != PointerEventKind::scroll)
        return;
    const double delta = scrollDeltaFor(event.scrollDelta, event.modifiers);
    // Returning without registering leaves the signal to other handlers. The finite check keeps
    // NaN and infinity out of the clamp and the position.
    if (delta == 0 || !std::isfinite(delta) ||
        !m_position->physics().shouldAcceptUserOffset(m_position->metrics()))
        return;
    // Used just to see whether there is room to move. The handler passes on the unclamped delta,
    // and physics that bounce register even at the end.
    const double target = std::clamp(m_position->pixels() + delta, m_position->minScrollExtent(),
                                     m_position->maxScrollExtent());
    // A scrollable at its end lets the signal go to the one around it.
    if (target == m_position->pixels() && !m_position->physics().bounces())
        return;
    // Scrolling waits until the resolver calls the handler, which is how nested scrollables avoid
    // all moving for one signal. The raw position pointer is used only after the anchor confirms
    // that the state is still mounted.
    ScrollPosition* position = m_position.get();
    context().binding().gestures().signalResolver().registerHandler(
        event, [position, delta, anchor = anchor()](const PointerEvent&) {
            if (anchor.mounted())
                position->pointerScroll(delta);
        });
}

namespace {

enum class KeyScroll { none, lineBack, lineForward, pageBack, pageForward, start, end };

// What a key asks of a scrollable along `axis`. Arrows and pages take no modifiers; Home and End
// also scroll with Ctrl, as in a document.
KeyScroll keyScrollFor(const KeyEvent& event, Axis axis)
{
    if (event.kind == KeyEventKind::up)
        return KeyScroll::none;
    // Keeps the four modifiers that matter here; other bits in the event's modifiers do not stop a
    // key from scrolling.
    const int held =
        event.modifiers & (kControlModifier | kShiftModifier | kAltModifier | kMetaModifier);
    const std::uint64_t key = event.logical;
    // Tested before the general modifier check, since Ctrl is allowed for these two keys.
    // Ctrl+Shift+Home fails here and then falls out as none below.
    if ((key == LogicalKeyboardKey::home || key == LogicalKeyboardKey::end) &&
        (held == 0 || held == kControlModifier))
        return key == LogicalKeyboardKey::home ? KeyScroll::start : KeyScroll::end;
    if (held != 0)
        return KeyScroll::none;
    // An arrow across the axis yields none, so a vertical list ignores Left and Right and they
    // stay free for something around it. Page keys work on both axes.
    const bool vertical = axis == Axis::vertical;
    if (key == LogicalKeyboardKey::pageDown)
        return KeyScroll::pageForward;
    if (key == LogicalKeyboardKey::pageUp)
        return KeyScroll::pageBack;
    if (key == (vertical ? LogicalKeyboardKey::arrowDown : LogicalKeyboardKey::arrowRight))
        return KeyScroll::lineForward;
    if (key == (vertical ? LogicalKeyboardKey::arrowUp : LogicalKeyboardKey::arrowLeft))
        return KeyScroll::lineBack;
    return KeyScroll::none;
}

} // namespace

bool ScrollableState::handleKey(const KeyEvent& event)
{
    const double viewport = m_position->viewportDimension();
    constexpr double kLineStep = 50;
    double target = m_position->pixels();
    switch (keyScrollFor(event, axisOf(scrollable().props().axisDirection))) {
    case KeyScroll::none:
        return false;
    case KeyScroll::pageForward:
        // Moves less than a full viewport to keep some context in sight: with a viewport of 600 a
        // page is 480, and 120 of the old content remains.
        target += viewport * 0.8;
        break;
    case KeyScroll::pageBack:
        target -= viewport * 0.8;
        break;
    case KeyScroll::start:
        target = m_position->minScrollExtent();
        break;
    case KeyScroll::end:
        target = m_position->maxScrollExtent();
        break;
    case KeyScroll::lineForward:
        target += kLineStep;
        break;
    case KeyScroll::lineBack:
        target -= kLineStep;
        break;
    }
    // A step past an end stops at it: at 30, a line back asks for -20 and gets 0 when the minimum
    // extent is 0.
    target = std::clamp(target, m_position->minScrollExtent(), m_position->maxScrollExtent());
    if (target != m_position->pixels())
        m_position->animateTo(target, Duration::fromMilliseconds(100), curveRef(Curves::easeInOut));
    // Also true when the view is already at that end and nothing moves. build() reports the key as
    // handled then, so holding Page Down in an inner list does not start moving the page around
    // it.
    return true;
}

bool scrollPrimaryByKey(Binding& binding, const KeyEvent& event)
{
    // Most keys scroll nothing: they cost no walk of the tree.
    if (keyScrollFor(event, Axis::vertical) == KeyScroll::none &&
        keyScrollFor(event, Axis::horizontal) == KeyScroll::none)
        return false;
    const FocusNode* focus = binding.focusManager().primaryFocus();
    // Starts from the scope rather than the focused node, so that a scrollable beside the focused
    // view, not just one below it, can be found.
    if (focus && !focus->isScope())
        focus = focus->enclosingScope();
    // Falls back to the root element when nothing has the focus or the scope has no context.
    Element* scope = focus && focus->context() ? focus->context() : binding.rootElement();
    if (!scope)
        return false;
    // The outermost scrollable first (the page's), in tree order.
    ScrollableState* found = nullptr;
    // Visits a parent before its children and stops at the first match. A scrollable that does not
    // qualify is still searched inside: for Arrow Down, a horizontal pager is passed over and the
    // vertical list in it is taken.
    std::function<void(Element&)> visit = [&](Element& element) {
        if (found)
            return;
        if (isScrollableElement(element)) {
            auto* state =
                static_cast<ScrollableState*>(&static_cast<StatefulElement&>(element).state());
            const ScrollPosition& position = state->position();
            // The dimensions are checked first because the extents mean something only after
            // layout. Content that fits leaves both extents equal, and such a scrollable is
            // skipped.
            const bool canScroll =
                position.hasContentDimensions() &&
                position.maxScrollExtent() > position.minScrollExtent() &&
                keyScrollFor(event, axisOf(state->axisDirection())) != KeyScroll::none;
            if (canScroll) {
                found = state;
                return;
            }
        }
        element.visitChildren(visit);
    };
    visit(*scope);
    // The key runs through the same handleKey() as for a focused scrollable, so step sizes and
    // clamping are identical.
    return found && found->scrollsByKey(event);
}

ViewPtr ScrollableState::build(BuildContext& context)
{
    const Scrollable::Props& p = scrollable().props();
    // The position is passed as the viewport's offset, which ties layout to scrolling. Without a
    // builder the scrollable has no content but keeps its input handling.
    ViewPtr viewport = p.viewportBuilder ? p.viewportBuilder(context, *m_position) : nullptr;
    ScrollPosition* position = m_position.get();
    const bool dismissOnDrag =
        p.keyboardDismissBehavior == ScrollViewKeyboardDismissBehavior::onDrag;
    Binding* bindingPtr = &context.binding();
    DragGestureRecognizer::Callbacks drag;
    // The focus is looked up when the drag starts, not at build time, so whatever holds it by then
    // is what loses it.
    drag.onStart = [position, dismissOnDrag, bindingPtr](const DragStartDetails&) {
        if (dismissOnDrag) {
            if (FocusNode* focused = bindingPtr->focusManager().primaryFocus())
                focused->unfocus();
        }
        position->dragStart();
    };
    // Physics are asked at each update, since content dimensions can change during a drag. A
    // missing primary delta counts as no movement.
    drag.onUpdate = [this, position](const DragUpdateDetails& details) {
        if (position->physics().shouldAcceptUserOffset(position->metrics()))
            position->dragUpdate(toScrollDelta(details.primaryDelta.value_or(0)));
    };
    drag.onEnd = [this, position](const DragEndDetails& details) {
        position->dragEnd(toScrollDelta(details.primaryVelocity.value_or(0)));
    };
    // A cancelled drag settles with zero velocity, so it does not fling but the position is not
    // left in its dragging state.
    drag.onCancel = [position] { position->goBallistic(0); };
    const DragAxis axis =
        axisOf(p.axisDirection) == Axis::vertical ? DragAxis::vertical : DragAxis::horizontal;
    // The first function makes a recognizer fixed to one axis, the second gives it the callbacks
    // of this build. The type name differs by axis, which keeps vertical and horizontal
    // recognizers apart.
    GestureFactory dragFactory{
        axis == DragAxis::vertical ? u"verticalDrag"_qs : u"horizontalDrag"_qs,
        [axis](GestureBinding& b) -> std::unique_ptr<GestureRecognizer> {
            auto recognizer = std::make_unique<DragGestureRecognizer>(b, axis);
            // A mouse drag selects on the desktop; it does not scroll.
            recognizer->setSupportedDevices(
                {PointerDeviceKind::touch, PointerDeviceKind::stylus, PointerDeviceKind::trackpad});
            return recognizer;
        },
        [drag](GestureRecognizer& r) {
            static_cast<DragGestureRecognizer&>(r).setCallbacks(drag);
        }};
    std::vector<GestureFactory> gestures;
    // Physics that never scroll leave the list empty, yet the detector below is built all the
    // same. The tree keeps its shape, and the viewport its place, when the physics change.
    if (!p.physics || !p.physics->neverScrolls())
        gestures.push_back(std::move(dragFactory));

    // Wheel signals bypass the drag recognizer and reach handlePointerSignal(), which does its own
    // physics check.
    PointerCallbacks callbacks;
    callbacks.onPointerSignal = [this](const PointerEvent& event) { handlePointerSignal(event); };
    // Opaque hit testing on both layers lets a drag or wheel signal count over empty space between
    // or after the items too.
    ViewPtr listener =
        make<Listener>({.callbacks = std::move(callbacks),
                        .behavior = HitTestBehavior::opaque,
                        .child = make<RawGestureDetector>({.gestures = std::move(gestures),
                                                           .behavior = HitTestBehavior::opaque,
                                                           .child = std::move(viewport)})});
    // Focus is outermost, so keys left unhandled by a focused view inside arrive here, and an
    // ignored key travels on outwards. Tab traversal skips this node, so the scrollable adds no
    // stop of its own.
    return make<Focus>({.child = std::move(listener),
                        .onKeyEvent =
                            [this](FocusNode&, const KeyEvent& event) {
                                return handleKey(event) ? KeyEventResult::handled
                                                        : KeyEventResult::ignored;
                            },
                        .skipTraversal = true,
                        .debugLabel = u"Scrollable"_qs});
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Scrollable)
