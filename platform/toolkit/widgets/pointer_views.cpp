#include "toolkit/widgets/pointer_views.h"

#include "toolkit/rendering/pointer_boxes.h"
#include "toolkit/widgets/binding.h"

namespace tk {

std::unique_ptr<RenderObject> MouseRegion::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderMouseRegion>(*this, context);
}

void MouseRegion::updateRenderObject(BuildContext&, RenderObject& object) const
{
    auto& region = renderObjectAs<RenderMouseRegion>(object);
    region.setCallbacks({m_props.onEnter, m_props.onHover, m_props.onExit});
    region.setCursor(m_props.cursor);
    region.setOpaque(m_props.opaque);
    region.setHitTestBehavior(m_props.hitTestBehavior);
}

std::unique_ptr<RenderObject> AbsorbPointer::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderAbsorbPointer>(*this, context);
}

void AbsorbPointer::updateRenderObject(BuildContext&, RenderObject& object) const
{
    renderObjectAs<RenderAbsorbPointer>(object).setAbsorbing(m_props.absorbing);
}

std::unique_ptr<RenderObject> IgnorePointer::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderIgnorePointer>(*this, context);
}

void IgnorePointer::updateRenderObject(BuildContext&, RenderObject& object) const
{
    renderObjectAs<RenderIgnorePointer>(object).setIgnoring(m_props.ignoring);
}

std::unique_ptr<RenderObject> TapRegion::createRenderObject(BuildContext& context) const
{
    auto region = std::make_unique<RenderTapRegion>(context.binding().tapRegions());
    updateRenderObject(context, *region);
    return region;
}

void TapRegion::updateRenderObject(BuildContext&, RenderObject& object) const
{
    auto& region = renderObjectAs<RenderTapRegion>(object);
    region.setEnabled(m_props.enabled);
    region.setGroupId(m_props.groupId);
    region.setCallbacks({m_props.onTapOutside, m_props.onTapInside});
}

ViewPtr textFieldTapRegion(ViewPtr child, std::function<void(const PointerEvent&)> onTapOutside)
{
    return make<TapRegion>({.onTapOutside = std::move(onTapOutside),
                            .groupId = kEditableTextTapGroup,
                            .child = std::move(child)});
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::MouseRegion)
TK_DEFINE_VIEW_FACTORY(tk::AbsorbPointer)
TK_DEFINE_VIEW_FACTORY(tk::IgnorePointer)
TK_DEFINE_VIEW_FACTORY(tk::TapRegion)
