/*
 * Recognises a double tap by following a down until its up and then waiting for a second one.
 * addAllowedPointer hands a down to trackTap, whose route feeds handleEvent; an up then goes to
 * registerFirstTap or registerSecondTap. m_trackers holds the taps still down, m_firstTap the
 * finished one that waits for its partner with its arena held. Failures run through reject and
 * reset, which call each other, and reset releases the held arena.
 */
#include "toolkit/gestures/double_tap.h"

#include "toolkit/gestures/gesture_binding.h"
#include "toolkit/gestures/gesture_metrics.h"

namespace tk {

DoubleTapGestureRecognizer::DoubleTapGestureRecognizer(GestureBinding& binding, Callbacks callbacks)
    : GestureRecognizer(binding)
    , m_callbacks(std::move(callbacks))
{}

DoubleTapGestureRecognizer::~DoubleTapGestureRecognizer()
{
    // A held arena must not wait for this recogniser any more.
    binding().arena().removeEverywhere(*this);
    // The release may run a postponed sweep, so this recogniser has to be out of the arena by then
    // or it could be chosen as winner.
    if (m_firstTap)
        binding().arena().release(m_firstTap->pointer);
}

bool DoubleTapGestureRecognizer::isPointerAllowed(const PointerEvent& down) const
{
    if (!GestureRecognizer::isPointerAllowed(down))
        return false;
    if (m_firstTap)
        return down.buttons == m_firstTap->buttons;
    return down.buttons == kPrimaryButton &&
           (m_callbacks.onDoubleTapDown || m_callbacks.onDoubleTap ||
            m_callbacks.onDoubleTapCancel);
}

void DoubleTapGestureRecognizer::addAllowedPointer(const PointerEvent& down,
                                                   const Matrix4& transform)
{
    if (m_firstTap) {
        // A distant down is not tracked and leaves the first tap waiting for its timeout.
        if ((down.position - m_firstTap->initialPosition).distance() >
            GestureMetrics::doubleTapSlop)
            return; // too far from the first tap to be its second
        // The minimum time runs from the first tap's down, not from its up.
        if (!m_firstTap->minTimeElapsed || down.buttons != m_firstTap->buttons) {
            // Too soon: a bounce. This down starts a new first tap.
            reset();
            trackTap(down, transform);
            return;
        }
        if (m_callbacks.onDoubleTapDown) {
            const TapDownDetails details{down.position, transform.transformPoint(down.position),
                                         down.deviceKind};
            invokeCallback("onDoubleTapDown", [&] { m_callbacks.onDoubleTapDown(details); });
        }
    }
    trackTap(down, transform);
}

void DoubleTapGestureRecognizer::trackTap(const PointerEvent& down, const Matrix4& transform)
{
    // Once a second down is tracked the timeout no longer applies, so its up may come later.
    m_doubleTapTimer.cancel();
    auto tracker = std::make_shared<Tracker>();
    tracker->pointer = down.pointer;
    tracker->buttons = down.buttons;
    tracker->initialPosition = down.position;
    tracker->entry = binding().arena().add(down.pointer, *this);
    // The timer is stored in the tracker, so a strong pointer in the closure could keep the
    // tracker alive through itself.
    std::weak_ptr<Tracker> weak = tracker;
    tracker->minTime = quorl::Timer::singleShot(GestureMetrics::doubleTapMinTime, [weak] {
        if (TrackerPtr t = weak.lock())
            t->minTimeElapsed = true;
    });
    m_trackers[down.pointer] = tracker;
    binding().router().addRoute(
        down.pointer, routeOwner(), [this](const PointerEvent& event) { handleEvent(event); },
        transform);
}

void DoubleTapGestureRecognizer::handleEvent(const PointerEvent& event)
{
    auto it = m_trackers.find(event.pointer);
    if (it == m_trackers.end())
        return;
    // A copy, since the handlers below erase the map entry.
    const TrackerPtr tracker = it->second;
    switch (event.kind) {
    case PointerEventKind::up:
        if (!m_firstTap)
            registerFirstTap(tracker);
        else
            registerSecondTap(tracker);
        break;
    case PointerEventKind::move:
        if ((event.position - tracker->initialPosition).distance() >
            GestureMetrics::doubleTapTouchSlop)
            reject(tracker);
        break;
    case PointerEventKind::cancel:
        reject(tracker);
        break;
    default:
        break;
    }
}

void DoubleTapGestureRecognizer::rejectGesture(int pointer)
{
    TrackerPtr tracker;
    if (auto it = m_trackers.find(pointer); it != m_trackers.end())
        tracker = it->second;
    else if (m_firstTap && m_firstTap->pointer == pointer)
        tracker = m_firstTap;
    if (tracker)
        reject(tracker);
}

void DoubleTapGestureRecognizer::reject(const TrackerPtr& tracker)
{
    // Out of the map first, because resolving can call rejectGesture for the same pointer.
    m_trackers.erase(tracker->pointer);
    tracker->entry.resolve(GestureDisposition::rejected);
    freeze(tracker);
    // When the second tap fails and no other is down, onDoubleTapCancel is sent once: checkCancel
    // runs here, and the reset that follows finds m_trackers empty and does not repeat it.
    if (m_firstTap) {
        if (tracker == m_firstTap)
            reset();
        else
            checkCancel();
        if (m_trackers.empty())
            reset();
    }
}

void DoubleTapGestureRecognizer::reset()
{
    m_doubleTapTimer.cancel();
    if (m_firstTap) {
        if (!m_trackers.empty())
            checkCancel();
        // Set to null before reject, which would otherwise see the first tap and call reset again
        // without end. The release follows the rejection, so a postponed sweep can pass the tap to
        // another member.
        const TrackerPtr first = std::exchange(m_firstTap, nullptr);
        reject(first);
        binding().arena().release(first->pointer);
    }
    clearTrackers();
}

void DoubleTapGestureRecognizer::registerFirstTap(const TrackerPtr& tracker)
{
    m_doubleTapTimer =
        quorl::Timer::singleShot(GestureMetrics::doubleTapTimeout, [this] { reset(); });
    // This must come before the arena is swept for this up; afterwards hold would find no arena.
    binding().arena().hold(tracker->pointer);
    freeze(tracker);
    m_trackers.erase(tracker->pointer);
    clearTrackers();
    // Set last: while it is null, clearTrackers rejects the other taps without a cancel callback
    // or a reset.
    m_firstTap = tracker;
}

void DoubleTapGestureRecognizer::registerSecondTap(const TrackerPtr& tracker)
{
    const TrackerPtr first = m_firstTap;
    first->entry.resolve(GestureDisposition::accepted);
    tracker->entry.resolve(GestureDisposition::accepted);
    freeze(tracker);
    // Left in the map, this tap would look unfinished to reset, which would report a cancel.
    m_trackers.erase(tracker->pointer);
    invokeCallback("onDoubleTap", m_callbacks.onDoubleTap);
    reset();
}

void DoubleTapGestureRecognizer::clearTrackers()
{
    // A copy, because reject erases from m_trackers during the loop.
    const std::map<int, TrackerPtr> trackers = m_trackers;
    for (const auto& [pointer, tracker] : trackers)
        reject(tracker);
}

void DoubleTapGestureRecognizer::freeze(const TrackerPtr& tracker)
{
    binding().router().removeRoute(tracker->pointer, routeOwner());
}

void DoubleTapGestureRecognizer::checkCancel()
{
    invokeCallback("onDoubleTapCancel", m_callbacks.onDoubleTapCancel);
}

} // namespace tk
