/*
 * Ties the link views to the render objects that do the work: each view creates its own kind, and
 * a later view writes its props into the existing object.
 */
#include "toolkit/widgets/layer_link_views.h"

namespace tk {

std::unique_ptr<RenderObject>
CompositedTransformTarget::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderLeaderLayer>(*this, context);
}

void CompositedTransformTarget::updateRenderObject(BuildContext&, RenderObject& object) const
{
    renderObjectAs<RenderLeaderLayer>(object).setLink(m_props.link);
}

std::unique_ptr<RenderObject>
CompositedTransformFollower::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderFollowerLayer>(*this, context);
}

void CompositedTransformFollower::updateRenderObject(BuildContext&, RenderObject& object) const
{
    // A prop missing from this list would keep its old value when the view changes. The child is
    // not here because the base class gets it through child().
    auto& box = renderObjectAs<RenderFollowerLayer>(object);
    box.setLink(m_props.link);
    box.setShowWhenUnlinked(m_props.showWhenUnlinked);
    box.setOffset(m_props.offset);
    box.setTargetAnchor(m_props.targetAnchor);
    box.setFollowerAnchor(m_props.followerAnchor);
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::CompositedTransformTarget)
TK_DEFINE_VIEW_FACTORY(tk::CompositedTransformFollower)
