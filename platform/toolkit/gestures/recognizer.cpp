/*
 * Connects a recogniser to the router, which brings it events, and to the arena, which decides
 * whether it wins. An allowed down leads to startTrackingPointer(), which registers with both;
 * from then on the router calls handleEvent() until stopTrackingPointer() removes the route.
 * Tracking and arena entries are separate state: resolving an entry does not itself stop the
 * events, and ending the tracking does not itself resolve the entry. Subclasses therefore handle
 * both, and reset themselves in didStopTrackingLastPointer().
 */
#include "toolkit/gestures/recognizer.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/gestures/gesture_binding.h"

namespace tk {

// GestureRecognizer

GestureRecognizer::GestureRecognizer(GestureBinding& binding)
    : m_binding(&binding)
{}

GestureRecognizer::~GestureRecognizer()
{
    // Uses the binding, so that must still be alive here. Subclass parts are already destroyed at
    // this point, so no subclass override can run from this destructor.
    m_binding->router().removeAllRoutes(routeOwner());
    m_binding->arena().removeEverywhere(*this);
}

void GestureRecognizer::addPointer(const PointerEvent& down, const Matrix4& transform)
{
    if (isPointerAllowed(down))
        addAllowedPointer(down, transform);
    else
        handleNonAllowedPointer(down);
}

bool GestureRecognizer::isPointerAllowed(const PointerEvent& down) const
{
    return m_supportedDevices.empty() || m_supportedDevices.contains(down.deviceKind);
}

void GestureRecognizer::invokeCallback(const char* name,
                                       const std::function<void()>& callback) const
{
    if (!callback)
        return;
    // The label joins both names, for example "scale onUpdate". An empty callback has returned
    // above, so handlers may be left unset.
    guarded(debugName() + u' ' + QString::fromLatin1(name), callback);
}

// OneSequenceGestureRecognizer

void OneSequenceGestureRecognizer::addAllowedPointer(const PointerEvent& down,
                                                     const Matrix4& transform)
{
    startTrackingPointer(down.pointer, transform);
}

void OneSequenceGestureRecognizer::resolve(GestureDisposition disposition)
{
    // The map is emptied before any entry is resolved, since resolving can call back into this
    // recogniser and change m_entries. It also makes a repeated resolve() do nothing until a new
    // pointer is tracked.
    const std::map<int, GestureArenaEntry> entries = std::exchange(m_entries, {});
    for (const auto& [pointer, entry] : entries)
        entry.resolve(disposition);
}

void OneSequenceGestureRecognizer::resolvePointer(int pointer, GestureDisposition disposition)
{
    auto it = m_entries.find(pointer);
    if (it == m_entries.end())
        return;
    // Copied out and erased first, for the same reason as in resolve(): the iterator must not be
    // in use when the arena calls back.
    const GestureArenaEntry entry = it->second;
    m_entries.erase(it);
    entry.resolve(disposition);
}

void OneSequenceGestureRecognizer::startTrackingPointer(int pointer, const Matrix4& transform)
{
    binding().router().addRoute(
        pointer, routeOwner(), [this](const PointerEvent& event) { handleEvent(event); },
        transform);
    m_trackedPointers.insert(pointer);
    m_entries[pointer] = binding().arena().add(pointer, *this);
}

void OneSequenceGestureRecognizer::stopTrackingPointer(int pointer)
{
    // Makes repeated and nested calls harmless, for example when a subclass stops tracking from
    // rejectGesture() while the last pointer is already being dropped.
    if (!m_trackedPointers.contains(pointer))
        return;
    binding().router().removeRoute(pointer, routeOwner());
    // Erased before the hook runs, so the hook sees an empty set and is called once each time the
    // set becomes empty.
    m_trackedPointers.erase(pointer);
    if (m_trackedPointers.empty())
        didStopTrackingLastPointer(pointer);
}

void OneSequenceGestureRecognizer::stopTrackingIfPointerNoLongerDown(const PointerEvent& event)
{
    if (endsSequence(event.kind))
        stopTrackingPointer(event.pointer);
}

// PrimaryPointerGestureRecognizer

PrimaryPointerGestureRecognizer::PrimaryPointerGestureRecognizer(GestureBinding& binding,
                                                                 Tolerances tolerances)
    : OneSequenceGestureRecognizer(binding)
    , m_tolerances(tolerances)
{}

void PrimaryPointerGestureRecognizer::addAllowedPointer(const PointerEvent& down,
                                                        const Matrix4& transform)
{
    // Later pointers are tracked and join their arenas too, but only the one that arrives in the
    // ready state becomes primary and sets the initial positions.
    startTrackingPointer(down.pointer, transform);
    if (m_state != GestureRecognizerState::ready)
        return;
    m_state = GestureRecognizerState::possible;
    m_primaryPointer = down.pointer;
    m_initialGlobal = down.position;
    m_initialLocal = transform.transformPoint(down.position);
    m_gestureAccepted = false;
    if (m_tolerances.deadline)
        m_timer = quorl::Timer::singleShot(*m_tolerances.deadline, [this] {
            guarded(debugName() + u" deadline", [this] { didExceedDeadline(); });
        });
}

void PrimaryPointerGestureRecognizer::handleEvent(const PointerEvent& event)
{
    if (m_state == GestureRecognizerState::possible && event.pointer == m_primaryPointer) {
        // Measured in root coordinates, so a scaled view does not change the tolerance. With a
        // slop of 10 and a down at (100, 100), a move to (106, 108) is exactly 10 away and passes;
        // (107, 108) is about 10.6 away and rejects.
        const double distance = (event.position - m_initialGlobal).distance();
        const bool pastPreAccept = !m_gestureAccepted && m_tolerances.preAcceptSlop &&
                                   distance > *m_tolerances.preAcceptSlop;
        const bool pastPostAccept = m_gestureAccepted && m_tolerances.postAcceptSlop &&
                                    distance > *m_tolerances.postAcceptSlop;
        if (event.kind == PointerEventKind::move && (pastPreAccept || pastPostAccept)) {
            resolve(GestureDisposition::rejected);
            // resolve() only settles the arena entries; the route has to be removed separately.
            stopTrackingPointer(m_primaryPointer);
        } else {
            handlePrimaryPointer(event);
        }
    }
    stopTrackingIfPointerNoLongerDown(event);
}

void PrimaryPointerGestureRecognizer::acceptGesture(int pointer)
{
    if (pointer == m_primaryPointer) {
        stopTimer();
        // The state stays possible, so events still reach handlePrimaryPointer(); the flag only
        // switches from the pre-accept to the post-accept slop.
        m_gestureAccepted = true;
    }
}

void PrimaryPointerGestureRecognizer::rejectGesture(int pointer)
{
    if (pointer == m_primaryPointer && m_state == GestureRecognizerState::possible) {
        stopTimer();
        // Defunct ignores further events of the primary pointer, and a new down cannot become
        // primary until all tracked pointers are gone.
        m_state = GestureRecognizerState::defunct;
    }
}

void PrimaryPointerGestureRecognizer::didStopTrackingLastPointer(int)
{
    stopTimer();
    m_state = GestureRecognizerState::ready;
}

} // namespace tk
