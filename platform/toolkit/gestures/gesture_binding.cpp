/*
 * Turns raw pointer events into ordered calls on the hit-tested targets, the router and the arena.
 * handlePointerEvent checks an event, finds or looks up its path and updates the two maps before
 * it hands over to dispatch, so handlers already see the new state. Both maps gain an entry when a
 * sequence starts and lose it when the sequence ends. cancelSequence ends one early by sending a
 * made-up cancel along the remembered path.
 */
#include "toolkit/gestures/gesture_binding.h"

#include "toolkit/foundation/issues.h"

namespace tk {

GestureBinding::GestureBinding() = default;
GestureBinding::~GestureBinding() = default;

bool GestureBinding::isWellFormed(const PointerEvent& event)
{
    return event.position.isFinite() && event.delta.isFinite() && event.scrollDelta.isFinite() &&
           event.pan.isFinite() && std::isfinite(event.scale);
}

void GestureBinding::dispatch(const PointerEvent& event, const std::vector<HitTestEntry>& path)
{
    // Targets come first so that a recogniser they start on a down can still join the arena before
    // it closes. On an up, the tracking recognisers likewise see the event before the sweep forces
    // a decision.
    dispatchToPath(event, path);
    m_router.route(event);
    switch (event.kind) {
    case PointerEventKind::down:
    case PointerEventKind::panZoomStart:
        m_arena.close(event.pointer);
        break;
    case PointerEventKind::up:
    case PointerEventKind::panZoomEnd:
        m_arena.sweep(event.pointer);
        break;
    case PointerEventKind::cancel:
        // Recognisers give up on a cancel; whatever is left undecided loses.
        m_arena.cancel(event.pointer);
        break;
    case PointerEventKind::scroll:
        m_signals.resolve(event);
        break;
    case PointerEventKind::move:
    case PointerEventKind::hover:
    case PointerEventKind::remove:
    case PointerEventKind::panZoomUpdate:
        break;
    }
}

void GestureBinding::cancelSequence(int pointer, const PointerEvent& cause)
{
    auto it = m_paths.find(pointer);
    if (it == m_paths.end())
        return;
    // The path and its map entry are taken out before dispatching, so a handler that leads back
    // here for the same pointer finds nothing left to cancel.
    const std::vector<HitTestEntry> path = std::move(it->second);
    m_paths.erase(it);
    // With a down at (10, 10) and a last move to (40, 10), the cancel lies at (40, 10), wherever
    // the event that caused it was.
    PointerEvent cancel = m_lastEvents.contains(pointer) ? m_lastEvents[pointer] : cause;
    m_lastEvents.erase(pointer);
    cancel.kind = PointerEventKind::cancel;
    cancel.buttons = 0;
    cancel.delta = {};
    dispatch(cancel, path);
}

bool GestureBinding::handlePointerEvent(const PointerEvent& event, const HitTester& hitTester)
{
    if (!isWellFormed(event)) {
        reportIssue(IssueKind::Callback, u"A " + pointerEventKindName(event.kind) +
                                             u" event of pointer " +
                                             QString::number(event.pointer) +
                                             u" has a position that is not a number; ignored");
        return false;
    }
    std::vector<HitTestEntry> path;
    switch (event.kind) {
    case PointerEventKind::down:
    case PointerEventKind::panZoomStart:
        if (m_paths.contains(event.pointer))
            cancelSequence(event.pointer, event);
        m_arena.discardClosed(event.pointer);
        path = hitTester(event.position);
        // Later events reuse this path instead of hit testing again, so a drag that leaves a
        // target still reaches it.
        m_paths[event.pointer] = path;
        m_lastEvents[event.pointer] = event;
        break;
    case PointerEventKind::move:
    case PointerEventKind::panZoomUpdate: {
        auto it = m_paths.find(event.pointer);
        if (it == m_paths.end())
            return false; // not down: nothing tracks it
        // A copy, because a handler may end this sequence and erase the map entry during the
        // dispatch.
        path = it->second;
        m_lastEvents[event.pointer] = event;
        break;
    }
    case PointerEventKind::up:
    case PointerEventKind::cancel:
    case PointerEventKind::panZoomEnd: {
        auto it = m_paths.find(event.pointer);
        if (it == m_paths.end())
            return false; // an up without a down
        path = std::move(it->second);
        m_paths.erase(it);
        m_lastEvents.erase(event.pointer);
        break;
    }
    case PointerEventKind::remove:
        // The device left while a button was down: its sequence ends as cancelled.
        cancelSequence(event.pointer, event);
        // Accepted even when the pointer was not down and nothing was cancelled.
        return true;
    case PointerEventKind::hover:
    case PointerEventKind::scroll:
        path = hitTester(event.position);
        break;
    }
    dispatch(event, path);
    return true;
}

} // namespace tk
