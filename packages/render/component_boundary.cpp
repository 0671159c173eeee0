/*
 * Runs a component's layout and painting through an error boundary and decides when a latched
 * error may be dropped. A new build resets the latch and asks for layout, and layout latches a
 * build error again before the component is tried. Painting records whether it caused the error
 * itself, because only such an error is cleared by a later paint request.
 */
#include "render/component_boundary.h"

#include "render/render_error_boundary.h"

#include "toolkit/rendering/painting_context.h"

namespace quorl {

RenderQuorlComponentBoundary::RenderQuorlComponentBoundary()
    : m_boundary(std::make_unique<QuorlRenderErrorBoundary>())
{}

RenderQuorlComponentBoundary::~RenderQuorlComponentBoundary() = default;

void RenderQuorlComponentBoundary::setComponent(const QString& name, const void* build,
                                                std::optional<Value> buildError)
{
    m_name = name;
    // The build pointer is compared and not dereferenced. An update with the same build and error
    // keeps the latch, so a failed component is not retried on every update; only the name is
    // refreshed.
    if (build == m_build && buildError == m_buildError)
        return;
    m_build = build;
    m_buildError = std::move(buildError);
    m_paintFailed = false;
    m_boundary->clearRenderError();
    markNeedsLayout();
}

void RenderQuorlComponentBoundary::performLayout()
{
    if (m_buildError)
        m_boundary->latchRenderError(*m_buildError, m_name);
    setSize(m_boundary->layoutGuarded(constraints(), m_name, [this] {
        tk::RenderBox* component = child();
        if (!component)
            return constraints().smallest();
        // The box takes the component's size as its own, so it must be laid out again when that
        // size changes.
        component->layout(constraints(), tk::ParentUsesSize::Yes);
        return component->size();
    }));
}

void RenderQuorlComponentBoundary::paint(tk::PaintingContext& context, tk::Offset offset)
{
    tk::RenderBox* component = child();
    // The component asked for a paint after its painting failed: it may paint now.
    if (m_paintFailed && component && component->needsPaint()) {
        m_paintFailed = false;
        m_boundary->clearRenderError();
    }
    // Compared with the state after painting, this tells a new paint failure from an error already
    // latched by the build or layout, which a paint request must not clear.
    const bool latchedBefore = m_boundary->hasRenderError();
    m_boundary->paintGuarded(context, offset, size(), m_name, [&] {
        if (component)
            context.paintChild(*component, offset);
    });
    if (!latchedBefore && m_boundary->hasRenderError())
        m_paintFailed = true;
}

// A layout request from the component reaches the box here: the component may have been
// corrected, so it is tried again. A failed build stays latched until the component is rebuilt.
bool RenderQuorlComponentBoundary::clearLayoutCaches()
{
    if (!m_buildError) {
        m_paintFailed = false;
        m_boundary->clearRenderError();
    }
    return RenderProxyBox::clearLayoutCaches();
}

std::unique_ptr<tk::RenderObject>
QuorlComponentBoundary::createRenderObject(tk::BuildContext& context) const
{
    return tk::createConfigured<RenderQuorlComponentBoundary>(*this, context);
}

void QuorlComponentBoundary::updateRenderObject(tk::BuildContext&,
                                                tk::RenderObject& renderObject) const
{
    tk::renderObjectAs<RenderQuorlComponentBoundary>(renderObject)
        .setComponent(m_props.component, m_props.build.get(), m_props.buildError);
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlComponentBoundary)
