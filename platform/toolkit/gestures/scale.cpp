/*
 * Turns the events of all tracked pointers into one focal point, span and angle, and reports them
 * as start, update and end callbacks. For each event, handleEvent() first updates the stored
 * contacts, then update() derives the current values, reconfigure() makes them the new reference
 * if pointers came or went, and advance() moves the phase on and reports. Ratios and angles are
 * taken between the current and the initial members, so the order of these steps matters. When a
 * pointer joins or leaves a running gesture, that phase ends and a later event starts another
 * without having to pass the slop again.
 */
#include "toolkit/gestures/scale.h"

#include "toolkit/gestures/gesture_metrics.h"

#include <algorithm>
#include <cmath>

namespace tk {

namespace {

// A pinch this far from its start (5 %) counts as scaling.
constexpr double kPinchScaleThreshold = 1.05;

} // namespace

ScaleGestureRecognizer::ScaleGestureRecognizer(GestureBinding& binding, Callbacks callbacks)
    : OneSequenceGestureRecognizer(binding)
    , m_callbacks(std::move(callbacks))
{}

bool ScaleGestureRecognizer::isPointerAllowed(const PointerEvent& down) const
{
    const bool wanted = m_callbacks.onStart || m_callbacks.onUpdate || m_callbacks.onEnd;
    // The buttons must equal the primary button exactly, so a down with a second button held is
    // refused.
    return wanted && down.buttons == kPrimaryButton &&
           OneSequenceGestureRecognizer::isPointerAllowed(down);
}

void ScaleGestureRecognizer::addAllowedPointer(const PointerEvent& down, const Matrix4& transform)
{
    startTrackingPointer(down.pointer, transform);
    m_velocity[down.pointer] = VelocityTracker();
    // Stored here already, which is why the down case in handleEvent() has no contact to record.
    m_contacts[down.pointer] = {down.position, transform.transformPoint(down.position)};
    m_order.push_back(down.pointer);
    // Only the first pointer resets the references; a pointer that joins later is handled by
    // reconfigure() when its down event arrives.
    if (m_state == Phase::ready) {
        m_state = Phase::possible;
        m_kind = down.deviceKind;
        m_initialSpan = m_currentSpan = 0;
        m_initialHorizontalSpan = m_currentHorizontalSpan = 0;
        m_initialVerticalSpan = m_currentVerticalSpan = 0;
        m_hasAngle = false;
    }
}

void ScaleGestureRecognizer::addPointerPanZoom(const PointerEvent& start, const Matrix4& transform)
{
    if (!(m_callbacks.onStart || m_callbacks.onUpdate || m_callbacks.onEnd))
        return;
    startTrackingPointer(start.pointer, transform);
    // Unlike a touch, the gesture gets no position here: the panZoomStart event fills the pan-zoom
    // maps.
    m_velocity[start.pointer] = VelocityTracker();
    if (m_state == Phase::ready) {
        m_state = Phase::possible;
        m_kind = PointerDeviceKind::trackpad;
        m_initialSpan = m_currentSpan = 0;
        m_hasAngle = false;
    }
}

int ScaleGestureRecognizer::pointerCount() const
{
    return int(m_contacts.size() + m_panZoomNow.size());
}

void ScaleGestureRecognizer::handleEvent(const PointerEvent& event)
{
    bool changedConfiguration = false;
    bool shouldStartIfAccepted = false;
    m_lastEventTime = event.timeStamp;
    // Synthesized events still move the contacts below, but are kept out of the velocity samples.
    if (auto it = m_velocity.find(event.pointer); it != m_velocity.end() && !event.synthesized) {
        if (event.kind == PointerEventKind::move)
            it->second.addPosition(event.timeStamp, event.localPosition);
        else if (event.kind == PointerEventKind::panZoomUpdate)
            it->second.addPosition(event.timeStamp, event.pan);
    }
    switch (event.kind) {
    case PointerEventKind::down:
        changedConfiguration = true;
        shouldStartIfAccepted = true;
        break;
    case PointerEventKind::move:
        m_contacts[event.pointer] = {event.position, event.localPosition};
        shouldStartIfAccepted = true;
        break;
    case PointerEventKind::up:
    case PointerEventKind::cancel:
        m_contacts.erase(event.pointer);
        // m_order is kept beside m_contacts because the map sorts by pointer id, while the
        // rotation needs the order of the downs.
        std::erase(m_order, event.pointer);
        changedConfiguration = true;
        break;
    case PointerEventKind::panZoomStart:
        m_panZoomStart[event.pointer] = {event.position, event.localPosition};
        m_panZoomNow[event.pointer] = {event.position, event.localPosition};
        m_panZoomScale[event.pointer] = 1.0;
        changedConfiguration = true;
        shouldStartIfAccepted = true;
        break;
    case PointerEventKind::panZoomUpdate: {
        const Contact start = m_panZoomStart[event.pointer];
        m_panZoomNow[event.pointer] = {start.global + event.pan, start.local + event.pan};
        // A scale of zero or less is replaced by 1, which keeps the product of the pinches
        // positive; advance() divides by it.
        m_panZoomScale[event.pointer] = event.scale > 0 ? event.scale : 1.0;
        shouldStartIfAccepted = true;
        break;
    }
    case PointerEventKind::panZoomEnd:
        m_panZoomStart.erase(event.pointer);
        m_panZoomNow.erase(event.pointer);
        m_panZoomScale.erase(event.pointer);
        changedConfiguration = true;
        break;
    default:
        break;
    }
    update();
    // When reconfigure() has just ended a phase it returns false, and advance() is skipped so that
    // the same event does not start the next one.
    if (!changedConfiguration || reconfigure(event.pointer))
        advance(shouldStartIfAccepted, event.deviceKind);
    // Must come last: dropping the last pointer clears the contacts and velocities and returns to
    // ready, while reconfigure() still needs them to report the end.
    stopTrackingIfPointerNoLongerDown(event);
}

void ScaleGestureRecognizer::update()
{
    m_lastFocal = m_focal;
    const int count = pointerCount();
    Offset sum, localSum;
    for (const auto& [pointer, contact] : m_contacts) {
        sum = sum + contact.global;
        localSum = localSum + contact.local;
    }
    for (const auto& [pointer, contact] : m_panZoomNow) {
        sum = sum + contact.global;
        localSum = localSum + contact.local;
    }
    // With no pointers left the previous focal point is kept, which also avoids dividing by zero.
    if (count > 0) {
        m_focal = sum / count;
        m_localFocal = localSum / count;
    }
    double span = 0, horizontal = 0, vertical = 0;
    for (const auto& [pointer, contact] : m_contacts) {
        // The span is the mean distance of the contacts from the focal point. Contacts at (0, 0)
        // and (100, 0) give a focal point of (50, 0) and a span of 50; moving the second to (200,
        // 0) gives 100, so the scale is 2.
        span += (m_focal - contact.global).distance();
        horizontal += std::abs(m_focal.dx - contact.global.dx);
        vertical += std::abs(m_focal.dy - contact.global.dy);
    }
    // At least 1, because a trackpad gesture alone has no contacts; its spans are then 0.
    const double contacts = double(std::max<std::size_t>(1, m_contacts.size()));
    m_currentSpan = span / contacts;
    m_currentHorizontalSpan = horizontal / contacts;
    m_currentVerticalSpan = vertical / contacts;
    if (m_order.size() >= 2) {
        const Offset a = m_contacts[m_order[0]].global;
        const Offset b = m_contacts[m_order[1]].global;
        m_currentAngle = std::atan2(b.dy - a.dy, b.dx - a.dx);
        // The first angle of a pair becomes the reference, so rotation starts from 0. Falling
        // below two contacts clears the flag, and the next pair starts afresh.
        if (!m_hasAngle) {
            m_initialAngle = m_currentAngle;
            m_hasAngle = true;
        }
    } else {
        m_hasAngle = false;
    }
}

double ScaleGestureRecognizer::scaleFactor() const
{
    // A single contact has a span of 0, so the ratio falls back to 1 instead of dividing by zero.
    // Trackpad pinches multiply the result: a span ratio of 2 with a pinch of 1.5 gives 3.
    double scale = m_initialSpan > 0 ? m_currentSpan / m_initialSpan : 1.0;
    for (const auto& [pointer, pinch] : m_panZoomScale)
        scale *= pinch;
    return scale;
}

double ScaleGestureRecognizer::horizontalScale() const
{
    double scale =
        m_initialHorizontalSpan > 0 ? m_currentHorizontalSpan / m_initialHorizontalSpan : 1.0;
    for (const auto& [pointer, pinch] : m_panZoomScale)
        scale *= pinch;
    return scale;
}

double ScaleGestureRecognizer::verticalScale() const
{
    double scale = m_initialVerticalSpan > 0 ? m_currentVerticalSpan / m_initialVerticalSpan : 1.0;
    for (const auto& [pointer, pinch] : m_panZoomScale)
        scale *= pinch;
    return scale;
}

double ScaleGestureRecognizer::rotation() const
{
    return m_hasAngle ? m_currentAngle - m_initialAngle : 0.0;
}

bool ScaleGestureRecognizer::reconfigure(int pointer)
{
    // The current values become the reference, so a pointer that comes or goes causes no jump: the
    // span ratio is 1 again right after it.
    m_initialFocal = m_focal;
    m_initialSpan = m_currentSpan;
    m_initialHorizontalSpan = m_currentHorizontalSpan;
    m_initialVerticalSpan = m_currentVerticalSpan;
    // Needed when one of three contacts lifts: the first two in m_order may then be a different
    // pair, whose line has another angle.
    m_initialAngle = m_currentAngle;
    for (auto& [p, start] : m_panZoomStart)
        start = m_panZoomNow[p];
    if (m_state != Phase::started)
        return true;
    // A running gesture ends its phase whenever pointers come or go; the next movement starts a
    // new one from the new configuration.
    ScaleEndDetails details;
    details.pointerCount = pointerCount();
    // The tracker outlives its contact, which handleEvent() has already erased on an up, so the
    // pointer that left can still supply the fling velocity.
    if (auto it = m_velocity.find(pointer); it != m_velocity.end()) {
        const std::optional<VelocityEstimate> estimate =
            it->second.velocityEstimateAt(m_lastEventTime);
        // Both speed and distance must pass their limits; otherwise the end is reported with the
        // default velocity.
        if (estimate && estimate->pixelsPerSecond.distance() > GestureMetrics::minFlingVelocity &&
            estimate->offset.distance() > GestureMetrics::hitSlop(m_kind)) {
            Offset velocity = estimate->pixelsPerSecond;
            const double speed = velocity.distance();
            if (speed > GestureMetrics::maxFlingVelocity)
                velocity = velocity * (GestureMetrics::maxFlingVelocity / speed);
            details.velocity = velocity;
        }
    }
    if (m_callbacks.onEnd)
        invokeCallback("onEnd", [&] { m_callbacks.onEnd(details); });
    // Accepted means that the arena was won earlier but no phase is running. No other place sets
    // it.
    m_state = Phase::accepted;
    return false;
}

void ScaleGestureRecognizer::advance(bool shouldStartIfAccepted, PointerDeviceKind kind)
{
    if (m_state == Phase::ready)
        m_state = Phase::possible;
    if (m_state == Phase::possible) {
        const double spanDelta = std::abs(m_currentSpan - m_initialSpan);
        const double focalDelta = (m_focal - m_initialFocal).distance();
        double pinch = 1.0;
        for (const auto& [pointer, scale] : m_panZoomScale)
            pinch *= scale;
        // Taking the larger of the pinch and its inverse treats both directions alike: 1.06
        // passes, and so does 0.95, whose inverse is about 1.053, while 0.96 gives about 1.042 and
        // does not.
        const bool pinched = std::max(pinch, 1.0 / pinch) > kPinchScaleThreshold;
        if (spanDelta > GestureMetrics::scaleSlopFor(kind) ||
            focalDelta > GestureMetrics::panSlopFor(kind) || pinched)
            resolve(GestureDisposition::accepted);
    } else if (m_state == Phase::accepted || m_state == Phase::started) {
        // Claims the arenas of pointers that joined after the win. resolve() empties its entries,
        // so repeating this on later events costs nothing.
        resolve(GestureDisposition::accepted);
    }
    // Reached after reconfigure() has ended a phase. An up passes false, so lifting a further
    // pointer does not start a new phase; a move or a new down does.
    if (m_state == Phase::accepted && shouldStartIfAccepted) {
        m_state = Phase::started;
        dispatchOnStartIfNeeded();
    }
    if (m_state == Phase::started && m_callbacks.onUpdate) {
        ScaleUpdateDetails details;
        details.focalPoint = m_focal;
        details.localFocalPoint = m_localFocal;
        details.scale = scaleFactor();
        details.horizontalScale = horizontalScale();
        details.verticalScale = verticalScale();
        details.rotation = rotation();
        details.focalPointDelta = m_focal - m_lastFocal;
        details.pointerCount = pointerCount();
        invokeCallback("onUpdate", [&] { m_callbacks.onUpdate(details); });
    }
}

void ScaleGestureRecognizer::dispatchOnStartIfNeeded()
{
    if (!m_callbacks.onStart)
        return;
    const ScaleStartDetails details{m_focal, m_localFocal, pointerCount()};
    invokeCallback("onStart", [&] { m_callbacks.onStart(details); });
}

void ScaleGestureRecognizer::acceptGesture(int)
{
    if (m_state == Phase::possible) {
        // Set before onStart runs, so a further acceptGesture() for another pointer does not
        // report a second start.
        m_state = Phase::started;
        dispatchOnStartIfNeeded();
        m_initialFocal = m_focal;
        // The reference moves to the point of winning, so the span change that was spent on
        // passing the slop is not reported: a span that grew from 50 to 60 counts as scale 1 here.
        m_initialSpan = m_currentSpan;
        m_initialHorizontalSpan = m_currentHorizontalSpan;
        m_initialVerticalSpan = m_currentVerticalSpan;
    }
}

void ScaleGestureRecognizer::rejectGesture(int pointer)
{
    // Removes only the lost pointer; the others stay tracked. Its data goes before
    // stopTrackingPointer(), which may reset the whole recogniser.
    m_contacts.erase(pointer);
    std::erase(m_order, pointer);
    m_panZoomStart.erase(pointer);
    m_panZoomNow.erase(pointer);
    m_panZoomScale.erase(pointer);
    stopTrackingPointer(pointer);
}

void ScaleGestureRecognizer::didStopTrackingLastPointer(int)
{
    // The pointers are gone without a win, so the remaining arena entries are given up. The
    // rejectGesture() calls this may cause find the pointers no longer tracked and do not re-enter
    // this method.
    if (m_state == Phase::possible)
        resolve(GestureDisposition::rejected);
    m_state = Phase::ready;
    m_contacts.clear();
    m_order.clear();
    m_panZoomStart.clear();
    m_panZoomNow.clear();
    m_panZoomScale.clear();
    m_velocity.clear();
}

} // namespace tk
