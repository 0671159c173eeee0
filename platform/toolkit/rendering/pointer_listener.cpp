/*
 * Adds a box to the hit-test result according to its behaviour, then passes each delivered event
 * to the callback for its kind. The outcome of the hit test decides whether the listener has an
 * entry at all.
 */
#include "toolkit/rendering/pointer_listener.h"

namespace tk {

bool hitTestWithBehavior(RenderProxyBox& box, HitTestBehavior behavior, BoxHitTestResult& result,
                         Offset position, const std::function<bool(Offset)>& hitTestChildren)
{
    if (!box.hasSize() || !box.size().contains(position))
        return false;
    // The children are tested first even for an opaque box, so their entries come before the box's
    // own.
    const bool hit = hitTestChildren(position) || behavior == HitTestBehavior::opaque;
    if (hit || behavior == HitTestBehavior::translucent)
        result.add(box);
    // When no child is hit, opaque adds the box and returns true, translucent adds it but returns
    // false so that the search goes on behind it, and deferToChild adds nothing and returns false.
    return hit;
}

bool RenderPointerListener::hitTest(BoxHitTestResult& result, Offset position)
{
    return hitTestWithBehavior(*this, m_behavior, result, position,
                               [&](Offset p) { return hitTestChildren(result, p); });
}

void RenderPointerListener::handleEvent(const PointerEvent& event, const HitTestEntry&)
{
    // Stays null for remove, which has no callback. The target is tested too, since calling an
    // empty std::function throws.
    const std::function<void(const PointerEvent&)>* callback = nullptr;
    switch (event.kind) {
    case PointerEventKind::down:
        callback = &m_callbacks.onPointerDown;
        break;
    case PointerEventKind::move:
        callback = &m_callbacks.onPointerMove;
        break;
    case PointerEventKind::up:
        callback = &m_callbacks.onPointerUp;
        break;
    case PointerEventKind::cancel:
        callback = &m_callbacks.onPointerCancel;
        break;
    case PointerEventKind::hover:
        callback = &m_callbacks.onPointerHover;
        break;
    case PointerEventKind::scroll:
        callback = &m_callbacks.onPointerSignal;
        break;
    case PointerEventKind::panZoomStart:
        callback = &m_callbacks.onPointerPanZoomStart;
        break;
    case PointerEventKind::panZoomUpdate:
        callback = &m_callbacks.onPointerPanZoomUpdate;
        break;
    case PointerEventKind::panZoomEnd:
        callback = &m_callbacks.onPointerPanZoomEnd;
        break;
    case PointerEventKind::remove:
        break;
    }
    if (callback && *callback)
        (*callback)(event);
}

} // namespace tk
