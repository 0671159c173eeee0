/*
 * Overrides hit testing so a box can absorb or ignore pointers, and falls back to the proxy box's
 * test otherwise.
 */
#include "toolkit/rendering/pointer_boxes.h"

namespace tk {

bool RenderAbsorbPointer::hitTest(BoxHitTestResult& result, Offset position)
{
    // Returning true without calling result.add() claims the hit while neither this box nor its
    // subtree gets an entry.
    if (m_absorbing)
        return hasSize() && size().contains(position);
    return RenderProxyBox::hitTest(result, position);
}

bool RenderIgnorePointer::hitTest(BoxHitTestResult& result, Offset position)
{
    return !m_ignoring && RenderProxyBox::hitTest(result, position);
}

} // namespace tk
