/*
 * Keeps one scrollable's pixels and runs the motions that change them. A motion opens with begin,
 * which reports a start when the position was idle, and closes with goIdle, which reports the end;
 * drags, jumps, wheel steps, animations and ballistic runs all go through this pair. User drags
 * and simulations move through setPixels, where physics may refuse a part, while jumps, wheel
 * steps and animations use forcePixels, which asks nobody. Layout corrections write the pixels
 * directly and notify no listener. One ticker drives both timed activities.
 */
#include "toolkit/widgets/scroll_position.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/widgets/element.h"

#include <cmath>

namespace tk {

bool isScrollableElement(const Element& element);

// Counts scrollables as the notification climbs; depth is mutable because the visit is const.
void ScrollNotification::visitAncestor(const Element& ancestor) const
{
    if (isScrollableElement(ancestor))
        ++depth;
}

void ScrollMetricsNotification::visitAncestor(const Element& ancestor) const
{
    if (isScrollableElement(ancestor))
        ++depth;
}

ScrollContext::~ScrollContext() = default;

ScrollPosition::ScrollPosition(ScrollContext& context, ScrollPhysics physics, double initialPixels)
    : m_context(context)
    , m_physics(physics)
    , m_pixels(std::isfinite(initialPixels) ? initialPixels : 0)
{}

ScrollPosition::~ScrollPosition() = default;

ScrollMetrics ScrollPosition::metrics() const
{
    return ScrollMetrics{m_minScrollExtent, m_maxScrollExtent, m_pixels, m_viewportDimension,
                         m_context.axisDirection()};
}

// The viewport's side

bool ScrollPosition::applyViewportDimension(double viewportDimension)
{
    // The flag makes the first report count even when the extent is 0, which equals the field's
    // default.
    if (m_viewportDimension != viewportDimension || !m_hasViewportDimension) {
        // Runs before the new extent is stored, so metrics() read from inside this call still
        // gives the old one.
        m_context.metricsChanged();
        const bool first = !m_hasViewportDimension;
        m_viewportDimension = viewportDimension;
        m_hasViewportDimension = true;
        if (first && m_initialPixels) {
            const double initial = m_initialPixels(viewportDimension);
            // Dropped after its one use, so later viewport changes never move the position back to
            // its starting place.
            m_initialPixels = nullptr;
            if (std::isfinite(initial) && initial != m_pixels) {
                m_pixels = initial;
                // False tells the viewport that the offset changed during layout and that it must
                // lay out again.
                return false;
            }
        }
    }
    return true;
}

bool ScrollPosition::applyContentDimensions(double minScrollExtent, double maxScrollExtent)
{
    // These repairs guarantee that the minimum is not above the maximum, which the std::clamp
    // calls here and in the physics require. A range reported as 0 to -50 becomes 0 to 0.
    if (std::isnan(minScrollExtent))
        minScrollExtent = 0;
    if (std::isnan(maxScrollExtent) || maxScrollExtent < minScrollExtent)
        maxScrollExtent = minScrollExtent;
    if (!m_hasContentDimensions || minScrollExtent != m_minScrollExtent ||
        maxScrollExtent != m_maxScrollExtent)
        m_context.metricsChanged();
    m_minScrollExtent = minScrollExtent;
    m_maxScrollExtent = maxScrollExtent;
    m_hasContentDimensions = true;
    // Content that shrank under a resting position: the position moves into range at once (the
    // viewport lays out again), rather than animating from inside a layout.
    if (m_activity == ScrollActivity::idle &&
        (m_pixels < m_minScrollExtent || m_pixels > m_maxScrollExtent)) {
        // With pixels at 900 and a new maximum of 600, the position becomes 600. During a drag,
        // simulation or animation the pixels are left alone, as the running motion still decides
        // them.
        m_pixels = std::clamp(m_pixels, m_minScrollExtent, m_maxScrollExtent);
        return false;
    }
    return true;
}

void ScrollPosition::correctBy(double correction)
{
    // One infinite or NaN correction would spoil every later offset, so it is dropped.
    if (std::isfinite(correction))
        m_pixels += correction;
}

// Moving by code

void ScrollPosition::forcePixels(double value)
{
    // The value is taken as given: no physics, no clamping to the range, no check that it is
    // finite. Callers see to that.
    if (value == m_pixels)
        return;
    const double delta = value - m_pixels;
    m_pixels = value;
    notifyListeners();
    notify(ScrollNotification::Kind::update, delta);
}

double ScrollPosition::setPixels(double value)
{
    if (!std::isfinite(value) || value == m_pixels)
        return 0;
    const double overscroll = m_physics.applyBoundaryConditions(metrics(), value);
    const double oldPixels = m_pixels;
    // From 990 with a maximum of 1000, a value of 1030 has 30 refused: pixels become 1000, an
    // update of 10 is sent, then an overscroll of 30. At the end already, only the overscroll is
    // sent.
    m_pixels = value - overscroll;
    if (m_pixels != oldPixels) {
        notifyListeners();
        notify(ScrollNotification::Kind::update, m_pixels - oldPixels);
    }
    if (overscroll != 0)
        notify(ScrollNotification::Kind::overscroll, 0, overscroll);
    return overscroll;
}

void ScrollPosition::jumpTo(double value)
{
    if (!std::isfinite(value))
        return;
    // Comes before the equality test, so a jump to the present place still stops a running motion.
    goIdle();
    if (value == m_pixels)
        return;
    // Opening and closing a motion around the move gives listeners the full start, update and end.
    // A target outside the range is not corrected here; the next applyContentDimensions does that,
    // since the position is idle by then.
    begin(ScrollActivity::drag);
    forcePixels(value);
    goIdle();
}

void ScrollPosition::animateTo(double value, Duration duration, CurvePtr curve,
                               std::function<void()> onDone)
{
    if (!std::isfinite(value)) {
        if (onDone)
            onDone();
        return;
    }
    // Nothing to animate, so the move is made at once and onDone still runs, as it does for a
    // target that is not finite.
    if (duration.microseconds <= 0 || value == m_pixels) {
        jumpTo(value);
        if (onDone)
            onDone();
        return;
    }
    // Must come before the new callback is stored: it ends a running animation and calls whatever
    // m_onAnimationDone holds, which has to be the old one.
    goIdle();
    begin(ScrollActivity::animate);
    m_animateFrom = m_pixels;
    m_animateTo = value;
    m_animateDuration = duration;
    m_animateCurve = std::move(curve);
    m_onAnimationDone = std::move(onDone);
    startTicker();
}

// Moving by the user

void ScrollPosition::pointerScroll(double delta)
{
    if (!std::isfinite(delta) || delta == 0 || !m_physics.shouldAcceptUserOffset(metrics()))
        return;
    goIdle();
    m_userDirection = delta > 0 ? ScrollDirection::reverse : ScrollDirection::forward;
    double target = m_pixels + delta;
    if (m_physics.bounces()) {
        // Past an end the wheel pulls with resistance, and the position springs back.
        const double edge = target < m_minScrollExtent ? m_minScrollExtent : m_maxScrollExtent;
        if (target < m_minScrollExtent || target > m_maxScrollExtent) {
            target = edge + m_physics.applyPhysicsToUserOffset(metrics(), target - edge);
        }
    } else {
        target = std::clamp(target, m_minScrollExtent, m_maxScrollExtent);
    }
    // A wheel turn against a clamped end moves nothing and reports nothing. The direction is reset
    // by hand because the activity is already idle, and goIdle would return without touching it.
    if (target == m_pixels) {
        m_userDirection = ScrollDirection::idle;
        return;
    }
    begin(ScrollActivity::drag);
    forcePixels(target);
    if (m_physics.pages()) {
        // A wheel or touchpad step turns the page its way: the position settles on the next
        // page edge in that direction, as after a slow fling (steps that come while it moves
        // there keep that edge until it is passed).
        constexpr double kPageStepVelocity = 2 * ScrollPhysics::kMinFlingVelocity;
        // The step velocity is 100, above the fling minimum of 50, so physics adds its half page.
        // With pages of 400, a step of 30 from 0 gives 0.075 + 0.5, which rounds to page 1.
        // Another 30 at 200 gives 0.575 + 0.5, still page 1.
        goBallistic(delta > 0 ? kPageStepVelocity : -kPageStepVelocity);
    } else if (m_physics.bounces() &&
               (m_pixels < m_minScrollExtent || m_pixels > m_maxScrollExtent)) {
        goBallistic(0);
    } else {
        goIdle();
    }
}

void ScrollPosition::dragStart()
{
    // Catches a running motion and reports its end first; from a position that is not idle, begin
    // would send no start.
    goIdle();
    begin(ScrollActivity::drag);
}

void ScrollPosition::dragUpdate(double delta)
{
    // Once a jump or an animation has taken over, the remaining updates of that drag do nothing,
    // and dragEnd is ignored likewise.
    if (m_activity != ScrollActivity::drag || !std::isfinite(delta) || delta == 0)
        return;
    m_userDirection = delta > 0 ? ScrollDirection::reverse : ScrollDirection::forward;
    setPixels(m_pixels + m_physics.applyPhysicsToUserOffset(metrics(), delta));
}

void ScrollPosition::dragEnd(double velocity)
{
    if (m_activity != ScrollActivity::drag)
        return;
    goBallistic(std::isfinite(velocity) ? velocity : 0);
}

void ScrollPosition::goBallistic(double velocity)
{
    // Before the first layout there is no range to settle in, so a release simply ends the motion.
    std::unique_ptr<Simulation> simulation =
        m_hasContentDimensions ? m_physics.createBallisticSimulation(metrics(), velocity) : nullptr;
    if (!simulation) {
        goIdle();
        return;
    }
    if (m_ticker)
        m_ticker->stop();
    // After a drag the activity just changes to ballistic, so drag and fling count as one motion
    // with one start and one end. Only a call from idle has to open a motion.
    if (m_activity == ScrollActivity::idle)
        begin(ScrollActivity::ballistic);
    m_activity = ScrollActivity::ballistic;
    m_simulation = std::move(simulation);
    startTicker();
}

void ScrollPosition::goIdle()
{
    if (m_activity == ScrollActivity::idle)
        return;
    // Read now because the activity is overwritten below, and only an interrupted or finished
    // animation has a callback to run.
    const bool wasAnimating = m_activity == ScrollActivity::animate;
    // Stopped, not destroyed: this may run inside the ticker's own callback.
    if (m_ticker)
        m_ticker->stop();
    m_simulation.reset();
    // Set before the end is sent, so that the notification does not say dragging and a goIdle
    // called by a listener returns at once.
    m_activity = ScrollActivity::idle;
    m_userDirection = ScrollDirection::idle;
    notify(ScrollNotification::Kind::end);
    if (wasAnimating)
        finishAnimation();
    m_isScrolling.setValue(false);
}

void ScrollPosition::finishAnimation()
{
    if (auto done = std::move(m_onAnimationDone)) {
        // The callback is moved out and the member emptied before the call, so the callback can
        // start another animation with its own onDone. Clearing is explicit because a moved-from
        // std::function has no specified content.
        m_onAnimationDone = nullptr;
        done();
    }
}

// Internals

void ScrollPosition::begin(ScrollActivity activity)
{
    const bool wasIdle = m_activity == ScrollActivity::idle;
    // Set before notifying, since notify derives its dragging flag from the current activity.
    m_activity = activity;
    if (wasIdle) {
        notify(ScrollNotification::Kind::start);
        m_isScrolling.setValue(true);
    }
}

void ScrollPosition::notify(ScrollNotification::Kind kind, double delta, double overscroll)
{
    ScrollNotification notification;
    notification.kind = kind;
    notification.metrics = metrics();
    notification.scrollDelta = delta;
    notification.overscroll = overscroll;
    notification.dragging = m_activity == ScrollActivity::drag;
    m_context.dispatchNotification(notification);
}

void ScrollPosition::startTicker()
{
    if (!m_ticker)
        m_ticker =
            m_context.tickerProvider().createTicker([this](Duration elapsed) { tick(elapsed); });
    // tick takes the elapsed time as the age of the present motion, so a ticker left running by an
    // earlier one must be restarted.
    m_ticker->stop();
    m_ticker->start();
}

void ScrollPosition::tick(Duration elapsed)
{
    const double seconds = double(elapsed.microseconds) / 1e6;
    if (m_activity == ScrollActivity::ballistic && m_simulation) {
        const bool done = m_simulation->isDone(seconds);
        double x = m_simulation->x(seconds);
        // A spring that arrived lands exactly on its end (a page, an edge).
        if (const auto* spring = dynamic_cast<const SpringSimulation*>(m_simulation.get());
            spring && done)
            x = spring->end();
        // Everything needed from the simulation is read before this call, because a listener may
        // stop the motion and thereby destroy it.
        const double overscroll = setPixels(x);
        // A refused part means the motion ran into an end, so it stops there instead of pushing on
        // every frame.
        if (done || overscroll != 0)
            goIdle();
        return;
    }
    if (m_activity == ScrollActivity::animate) {
        const double total = double(m_animateDuration.microseconds) / 1e6;
        // Capped at 1, so a late frame still lands on the end of the curve. After 50 ms of 200 ms,
        // t is 0.25; if the curve leaves that unchanged, going from 100 to 300 gives 150.
        const double t = total > 0 ? std::min(1.0, seconds / total) : 1.0;
        const double eased = applyCurve(m_animateCurve, t);
        forcePixels(m_animateFrom + (m_animateTo - m_animateFrom) * eased);
        if (t >= 1)
            goIdle();
    }
}

} // namespace tk
