/*
 * Keeps an inspector registry informed of which box shows which element, and outlines the elements
 * the registry picks. The view passes its props to the box through configure; attach registers the
 * box, while detach, a changed configuration and the destructor withdraw it. A flag in the box
 * keeps the two calls paired on all these paths. The element is held weakly, so painting and
 * registering lock it first and skip one that is gone.
 */
#include "render/inspector_tag.h"

#include "element_parser/markup/element.h"

#include "toolkit/painting/canvas.h"
#include "toolkit/rendering/painting_context.h"

namespace quorl {

namespace {

constexpr double kOutlineWidth = 2.0;

} // namespace

QuorlInspectorRegistry::~QuorlInspectorRegistry() = default;

bool QuorlInspectorRegistry::shouldHighlight(const QuorlElement&) const
{
    return false;
}

std::uint32_t QuorlInspectorRegistry::highlightColorFor(const QuorlElement&) const
{
    // A registry that overrides only shouldHighlight strokes with this 0, whose alpha is zero.
    return 0;
}

bool QuorlInspectorTag::sameKindAs(const tk::View& other) const
{
    const QuorlElementRef mine = m_props.element.lock();
    const QuorlElementRef theirs =
        static_cast<const QuorlInspectorTag&>(other).m_props.element.lock();
    // When either element is gone the names can't be compared, and the tags count as the same
    // kind.
    return !mine || !theirs || mine->name() == theirs->name();
}

std::unique_ptr<tk::RenderObject>
QuorlInspectorTag::createRenderObject(tk::BuildContext& context) const
{
    return tk::createConfigured<RenderQuorlInspectorTag>(*this, context);
}

void QuorlInspectorTag::updateRenderObject(tk::BuildContext&, tk::RenderObject& object) const
{
    tk::renderObjectAs<RenderQuorlInspectorTag>(object).configure(m_props.element, m_props.registry,
                                                                  m_props.nonVisual);
}

RenderQuorlInspectorTag::~RenderQuorlInspectorTag()
{
    unregisterNow();
}

void RenderQuorlInspectorTag::configure(std::weak_ptr<QuorlElement> element,
                                        std::shared_ptr<QuorlInspectorRegistry> registry,
                                        bool nonVisual)
{
    // Testing owner_before in both directions compares ownership without locking, so it also works
    // for expired pointers.
    const bool same = m_registry == registry && m_nonVisual == nonVisual &&
                      !m_element.owner_before(element) && !element.owner_before(m_element);
    if (same)
        return;
    // Must precede the assignments: after them the old registry would keep the box, and the new
    // one would be asked to drop a box it never got.
    unregisterNow();
    m_element = std::move(element);
    m_registry = std::move(registry);
    m_nonVisual = nonVisual;
    // A detached box is left for attach to register.
    if (attached())
        registerNow();
    markNeedsPaint();
}

void RenderQuorlInspectorTag::attach(tk::PipelineOwner& owner)
{
    tk::RenderProxyBox::attach(owner);
    registerNow();
}

void RenderQuorlInspectorTag::detach()
{
    // Done while the box is still attached, mirroring attach, which registers only after the base
    // class has finished.
    unregisterNow();
    tk::RenderProxyBox::detach();
}

void RenderQuorlInspectorTag::paint(tk::PaintingContext& context, tk::Offset offset)
{
    tk::RenderProxyBox::paint(context, offset);
    const std::shared_ptr<QuorlElement> element = m_element.lock();
    if (!m_registry || !element || !m_registry->shouldHighlight(*element))
        return;
    tk::Paint outline;
    outline.style = tk::PaintStyle::stroke;
    outline.strokeWidth = kOutlineWidth;
    outline.color = tk::Color(m_registry->highlightColorFor(*element));
    context.canvas().drawRect(tk::Rect::fromOffsetAndSize(offset, size()), outline);
}

bool RenderQuorlInspectorTag::hitTest(tk::BoxHitTestResult& result, tk::Offset position)
{
    if (!hasSize())
        return false;
    return tk::RenderProxyBox::hitTest(result, position);
}

void RenderQuorlInspectorTag::registerNow()
{
    std::shared_ptr<QuorlElement> element = m_element.lock();
    if (!m_registry || !element || m_registered)
        return;
    m_registry->registerBox(element, *this, m_nonVisual);
    m_registered = true;
}

void RenderQuorlInspectorTag::unregisterNow()
{
    if (!m_registered)
        return;
    // Cleared before the call, so that a nested call coming from the registry ends at the check
    // above. Only the box is passed, so this works even after the element has gone.
    m_registered = false;
    if (m_registry)
        m_registry->unregisterBox(*this);
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlInspectorTag)
