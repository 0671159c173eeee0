#include "render/inspector_tag.h"

namespace quorl {

QuorlInspectorRegistry::~QuorlInspectorRegistry() = default;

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
    const bool same = m_registry == registry && m_nonVisual == nonVisual &&
                      !m_element.owner_before(element) && !element.owner_before(m_element);
    if (same)
        return;
    unregisterNow();
    m_element = std::move(element);
    m_registry = std::move(registry);
    m_nonVisual = nonVisual;
    if (attached())
        registerNow();
}

void RenderQuorlInspectorTag::attach(tk::PipelineOwner& owner)
{
    tk::RenderProxyBox::attach(owner);
    registerNow();
}

void RenderQuorlInspectorTag::detach()
{
    unregisterNow();
    tk::RenderProxyBox::detach();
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
    m_registered = false;
    if (m_registry)
        m_registry->unregisterBox(*this);
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlInspectorTag)
