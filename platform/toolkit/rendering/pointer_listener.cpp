#include "toolkit/rendering/pointer_listener.h"

namespace tk {

bool RenderPointerListener::hitTest(BoxHitTestResult& result, Offset position)
{
    if (!hasSize() || !size().contains(position))
        return false;
    const bool hit = hitTestChildren(result, position) || hitTestSelf(position);
    if (hit || m_behavior == HitTestBehavior::translucent)
        result.add(*this);
    return hit;
}

void RenderPointerListener::handleEvent(const PointerEvent& event, const HitTestEntry&)
{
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
    }
    if (callback && *callback)
        (*callback)(event);
}

} // namespace tk
