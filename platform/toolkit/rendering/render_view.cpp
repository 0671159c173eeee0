/*
 * Sizes the whole tree to the configured logical size, queues the first frame's layout and paint,
 * and hands out the recorded root picture.
 */
#include "toolkit/rendering/render_view.h"

#include "toolkit/painting/canvas.h"
#include "toolkit/painting/display_list.h"
#include "toolkit/painting/picture_layer.h"
#include "toolkit/rendering/pipeline_owner.h"

namespace tk {

void RenderView::setConfiguration(const ViewConfiguration& configuration)
{
    if (m_configuration == configuration)
        return;
    m_configuration = configuration;
    markNeedsLayout();
}

void RenderView::prepareInitialFrame()
{
    scheduleInitialLayout();
    if (owner()) {
        // Queued directly: m_needsPaint starts out true, so markNeedsPaint() would return before
        // adding the node.
        owner()->addNodeNeedingPaint(*this);
        owner()->requestVisualUpdate();
    }
}

void RenderView::performLayout()
{
    const Size size = m_configuration.logicalSize;
    if (child())
        child()->layout(BoxConstraints::tight(size));
    setSize(size);
}

bool RenderView::hitTest(BoxHitTestResult& result, Offset position)
{
    if (child())
        child()->hitTest(result, position);
    // Added after the child's own entries, and even when the child is missed.
    result.add(*this);
    return true;
}

std::shared_ptr<const DisplayList> RenderView::scene() const
{
    if (!layer() || !layer()->picture())
        return nullptr;
    return layer()->picture();
}

} // namespace tk
