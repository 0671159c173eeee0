/*
 * Turns pointer moves into drag callbacks, along one axis or freely. A first down takes the state
 * from ready to possible and records the origin; handleEvent gathers movement until it passes the
 * slop and then claims the gesture, and acceptGesture starts the drag. From then on moves go to
 * onUpdate. When the last pointer stops being tracked, didStopTrackingLastPointer reports the end
 * or the cancel and returns the state to ready. Positions, pending movement and state are shared
 * by all pointers of the drag.
 */
#include "toolkit/gestures/drag.h"

#include "toolkit/gestures/gesture_metrics.h"

#include <cmath>

namespace tk {

DragGestureRecognizer::DragGestureRecognizer(GestureBinding& binding, DragAxis axis,
                                             Callbacks callbacks)
    : OneSequenceGestureRecognizer(binding)
    , m_axis(axis)
    , m_callbacks(std::move(callbacks))
{}

QString DragGestureRecognizer::debugName() const
{
    switch (m_axis) {
    case DragAxis::free:
        return QStringLiteral("pan");
    case DragAxis::horizontal:
        return QStringLiteral("horizontal drag");
    case DragAxis::vertical:
        return QStringLiteral("vertical drag");
    }
    return {};
}

bool DragGestureRecognizer::isPointerAllowed(const PointerEvent& down) const
{
    const Callbacks& c = m_callbacks;
    // Without a callback it refuses the pointer, so it takes no gesture from others.
    const bool wanted = c.onDown || c.onStart || c.onUpdate || c.onEnd || c.onCancel;
    if (!wanted || !OneSequenceGestureRecognizer::isPointerAllowed(down))
        return false;
    // One gesture at a time follows the buttons it started with.
    if (m_state != GestureRecognizerState::ready && down.buttons != m_initialButtons)
        return false;
    return down.buttons == kPrimaryButton;
}

// Keeps the part of a move that counts: (3, 4) becomes (3, 0) for a horizontal drag, (0, 4) for a
// vertical one and stays whole for a free one.
Offset DragGestureRecognizer::along(Offset delta) const
{
    switch (m_axis) {
    case DragAxis::horizontal:
        return {delta.dx, 0};
    case DragAxis::vertical:
        return {0, delta.dy};
    case DragAxis::free:
        break;
    }
    return delta;
}

std::optional<double> DragGestureRecognizer::primaryValue(Offset delta) const
{
    switch (m_axis) {
    case DragAxis::horizontal:
        return delta.dx;
    case DragAxis::vertical:
        return delta.dy;
    case DragAxis::free:
        break;
    }
    return std::nullopt;
}

bool DragGestureRecognizer::hasSufficientDistanceToAccept(PointerDeviceKind kind) const
{
    if (m_axis == DragAxis::free)
        return std::abs(m_globalDistanceMoved) > GestureMetrics::panSlopFor(kind);
    return std::abs(m_globalDistanceMoved) > GestureMetrics::hitSlop(kind);
}

// Both speed and distance have to pass their minimum, so a quick twitch over a short way is no
// fling. On a fixed axis, movement across it does not count.
bool DragGestureRecognizer::isFling(const VelocityEstimate& estimate, PointerDeviceKind kind) const
{
    const double minVelocity = GestureMetrics::minFlingVelocity;
    const double minDistance = GestureMetrics::hitSlop(kind);
    switch (m_axis) {
    case DragAxis::horizontal:
        return std::abs(estimate.pixelsPerSecond.dx) > minVelocity &&
               std::abs(estimate.offset.dx) > minDistance;
    case DragAxis::vertical:
        return std::abs(estimate.pixelsPerSecond.dy) > minVelocity &&
               std::abs(estimate.offset.dy) > minDistance;
    case DragAxis::free:
        break;
    }
    return estimate.pixelsPerSecond.distance() > minVelocity &&
           estimate.offset.distance() > minDistance;
}

void DragGestureRecognizer::addAllowedPointer(const PointerEvent& down, const Matrix4& transform)
{
    startTrackingPointer(down.pointer, transform);
    m_trackers[down.pointer] = VelocityTracker();
    // Further pointers join the gesture without moving its origin or sending onDown again.
    if (m_state == GestureRecognizerState::ready) {
        m_state = GestureRecognizerState::possible;
        m_initialGlobal = down.position;
        m_initialLocal = transform.transformPoint(down.position);
        m_lastGlobal = m_initialGlobal;
        m_lastLocal = m_initialLocal;
        m_pendingGlobal = {};
        m_pendingLocal = {};
        m_globalDistanceMoved = 0;
        // Gives onStart a time even if the win comes before any move.
        m_lastPendingTime = down.timeStamp;
        m_initialButtons = down.buttons;
        m_kind = down.deviceKind;
        if (m_callbacks.onDown) {
            const DragDownDetails details{m_initialGlobal, m_initialLocal};
            invokeCallback("onDown", [&] { m_callbacks.onDown(details); });
        }
    } else if (m_state == GestureRecognizerState::accepted) {
        // The drag is already running, so the new pointer is claimed at once; acceptGesture
        // returns early and onStart is not repeated.
        resolve(GestureDisposition::accepted);
    }
}

void DragGestureRecognizer::handleEvent(const PointerEvent& event)
{
    m_lastEventTime = event.timeStamp;
    // Synthesized moves still move the drag but add no sample to the velocity.
    if (!event.synthesized &&
        (event.kind == PointerEventKind::down || event.kind == PointerEventKind::move)) {
        if (auto it = m_trackers.find(event.pointer); it != m_trackers.end())
            it->second.addPosition(event.timeStamp, event.localPosition);
    }
    if (event.kind == PointerEventKind::move) {
        if (event.buttons != m_initialButtons) {
            giveUpPointer(event.pointer);
            return;
        }
        const Offset globalDelta = event.position - m_lastGlobal;
        const Offset localDelta = event.localPosition - m_lastLocal;
        m_lastGlobal = event.position;
        m_lastLocal = event.localPosition;
        if (m_state == GestureRecognizerState::accepted) {
            const Offset delta = along(localDelta);
            if (m_callbacks.onUpdate) {
                const DragUpdateDetails details{delta, primaryValue(localDelta), event.position,
                                                event.localPosition, event.timeStamp};
                invokeCallback("onUpdate", [&] { m_callbacks.onUpdate(details); });
            }
        } else {
            // Gathered on both axes, even for a one-axis drag, so that the start position is where
            // the pointer really is.
            m_pendingGlobal = m_pendingGlobal + globalDelta;
            m_pendingLocal = m_pendingLocal + localDelta;
            m_lastPendingTime = event.timeStamp;
            const Offset moved = along(globalDelta);
            // On a fixed axis the other part is zero, so the sum is the signed move: 10 right then
            // 4 left gives 6. A free drag adds lengths, so the same moves give 14.
            m_globalDistanceMoved +=
                m_axis == DragAxis::free ? moved.distance() : moved.dx + moved.dy;
            if (hasSufficientDistanceToAccept(event.deviceKind)) {
                // Noted so that giveUpPointer can tell this pointer from one that has not won.
                m_acceptedActivePointers.insert(event.pointer);
                resolve(GestureDisposition::accepted);
            }
        }
    }
    if (endsSequence(event.kind))
        giveUpPointer(event.pointer);
}

void DragGestureRecognizer::acceptGesture(int pointer)
{
    // The arenas of several pointers can each call this; the first call starts the drag.
    if (m_state == GestureRecognizerState::accepted)
        return;
    m_state = GestureRecognizerState::accepted;
    // The drag starts where it was accepted: the slop already moved is not reported again.
    const Offset startGlobal = m_initialGlobal + m_pendingGlobal;
    // Down at (100, 50) and moved by (20, 3) while undecided, the drag starts at (120, 53). A win
    // without any move starts it at the down position.
    const Offset startLocal = m_initialLocal + m_pendingLocal;
    m_pendingGlobal = {};
    m_pendingLocal = {};
    (void)pointer;
    if (m_callbacks.onStart) {
        const DragStartDetails details{startGlobal, startLocal, m_lastPendingTime, m_kind};
        invokeCallback("onStart", [&] { m_callbacks.onStart(details); });
    }
}

void DragGestureRecognizer::rejectGesture(int pointer)
{
    giveUpPointer(pointer);
}

void DragGestureRecognizer::giveUpPointer(int pointer)
{
    stopTrackingPointer(pointer);
    // A pointer that won is not rejected after the fact.
    if (m_acceptedActivePointers.erase(pointer) == 0)
        resolvePointer(pointer, GestureDisposition::rejected);
}

void DragGestureRecognizer::didStopTrackingLastPointer(int pointer)
{
    // A gesture not yet accepted ends in onCancel; an accepted one ends in onEnd, whatever made
    // the pointer stop.
    switch (m_state) {
    case GestureRecognizerState::ready:
    case GestureRecognizerState::defunct:
        break;
    case GestureRecognizerState::possible:
        resolve(GestureDisposition::rejected);
        invokeCallback("onCancel", m_callbacks.onCancel);
        break;
    case GestureRecognizerState::accepted:
        checkEnd(pointer);
        break;
    }
    // Cleared after checkEnd, which reads the velocity samples.
    m_trackers.clear();
    m_acceptedActivePointers.clear();
    m_state = GestureRecognizerState::ready;
}

void DragGestureRecognizer::checkEnd(int pointer)
{
    if (!m_callbacks.onEnd)
        return;
    DragEndDetails details;
    details.globalPosition = m_lastGlobal;
    details.localPosition = m_lastLocal;
    // Without a fling the value is 0 on a fixed axis; a free drag has no main axis and gives none.
    details.primaryVelocity = primaryValue({});
    auto it = m_trackers.find(pointer);
    if (it != m_trackers.end()) {
        const std::optional<VelocityEstimate> estimate =
            it->second.velocityEstimateAt(m_lastEventTime);
        if (estimate && isFling(*estimate, m_kind)) {
            Offset velocity = along(estimate->pixelsPerSecond);
            const double speed = velocity.distance();
            // Scaling both parts by one factor keeps the direction: if the limit were 8000, (6000,
            // 8000) with speed 10000 would become (4800, 6400).
            if (speed > GestureMetrics::maxFlingVelocity)
                velocity = velocity * (GestureMetrics::maxFlingVelocity / speed);
            details.velocity = velocity;
            details.primaryVelocity = primaryValue(velocity);
        }
    }
    invokeCallback("onEnd", [&] { m_callbacks.onEnd(details); });
}

} // namespace tk
