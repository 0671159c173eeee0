/*
 * Runs the layout callback at the start of a layout pass, then sizes the box around the child
 * present afterwards. A pending rebuild or constraints other than those last built for make the
 * callback run; dry layout and intrinsic queries never run it.
 */
#include "toolkit/rendering/layout_builder_box.h"

#include "toolkit/foundation/issues.h"

namespace tk {

void RenderLayoutBuilderBox::markNeedsBuild()
{
    m_needsBuild = true;
    markNeedsLayout();
}

void RenderLayoutBuilderBox::performLayout()
{
    if (m_callback && (m_needsBuild || m_builtFor != constraints())) {
        // Both records are updated before the call, so a markNeedsBuild() made inside the callback
        // stays set for the next layout instead of being wiped.
        m_needsBuild = false;
        m_builtFor = constraints();
        m_callback(constraints());
    }
    // Asked only now, because the callback may have added, replaced or removed the child.
    if (child()) {
        child()->layout(constraints(), ParentUsesSize::Yes);
        setSize(constraints().constrain(child()->size()));
    } else {
        setSize(constraints().smallest());
    }
}

Size RenderLayoutBuilderBox::computeDryLayout(const BoxConstraints& constraints)
{
    // The child for other constraints is not built; the smallest size is the honest answer.
    return constraints.smallest();
}

double RenderLayoutBuilderBox::unsupportedIntrinsic()
{
    if (!m_intrinsicsReported) {
        m_intrinsicsReported = true;
        reportIssue(IssueKind::Layout,
                    typeName() + u" does not support returning intrinsic dimensions; using 0");
    }
    return 0;
}

double RenderLayoutBuilderBox::computeMinIntrinsicWidth(double)
{
    return unsupportedIntrinsic();
}

double RenderLayoutBuilderBox::computeMaxIntrinsicWidth(double)
{
    return unsupportedIntrinsic();
}

double RenderLayoutBuilderBox::computeMinIntrinsicHeight(double)
{
    return unsupportedIntrinsic();
}

double RenderLayoutBuilderBox::computeMaxIntrinsicHeight(double)
{
    return unsupportedIntrinsic();
}

} // namespace tk
