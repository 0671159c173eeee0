/*
 * Feeds hit tests and pointer events to a mouse region's callbacks. Hovers arrive through
 * handleEvent() as the event is dispatched, while enters and exits come through the tracker's
 * annotation interface; a callback that was not set is skipped.
 */
#include "toolkit/rendering/mouse_region_box.h"

namespace tk {

bool RenderMouseRegion::hitTest(BoxHitTestResult& result, Offset position)
{
    return hitTestWithBehavior(*this, effectiveBehavior(), result, position,
                               [&](Offset p) { return hitTestChildren(result, p); });
}

void RenderMouseRegion::handleEvent(const PointerEvent& event, const HitTestEntry&)
{
    // Hovers only: a pointer moving with a button held is dragging, not hovering.
    if (event.kind == PointerEventKind::hover && m_callbacks.onHover)
        m_callbacks.onHover(event);
}

void RenderMouseRegion::onMouseEnter(const PointerEvent& event)
{
    if (m_callbacks.onEnter)
        m_callbacks.onEnter(event);
}

void RenderMouseRegion::onMouseExit(const PointerEvent& event)
{
    if (m_callbacks.onExit)
        m_callbacks.onExit(event);
}

} // namespace tk
