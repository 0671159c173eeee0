/*
 * Three views share one render object class, RenderSemanticsAnnotations, and differ only in the
 * config they hand to its setConfig. Each update passes a whole config, so a field not named in
 * the braces takes its default there.
 */
#include "toolkit/widgets/semantics_views.h"

namespace tk {

std::unique_ptr<RenderObject> Semantics::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderSemanticsAnnotations>(*this, context);
}

void Semantics::updateRenderObject(BuildContext&, RenderObject& object) const
{
    renderObjectAs<RenderSemanticsAnnotations>(object).setConfig(
        {.properties = m_props.properties,
         .container = m_props.container,
         .excludeDescendants = m_props.excludeSemantics});
}

std::unique_ptr<RenderObject> MergeSemantics::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderSemanticsAnnotations>(*this, context);
}

void MergeSemantics::updateRenderObject(BuildContext&, RenderObject& object) const
{
    // The container flag is fixed to true and is no prop of this view: the merged descendants need
    // a node of this view's own to go into.
    renderObjectAs<RenderSemanticsAnnotations>(object).setConfig(
        {.properties = m_props.properties, .container = true, .mergeDescendants = true});
}

std::unique_ptr<RenderObject> ExcludeSemantics::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderSemanticsAnnotations>(*this, context);
}

void ExcludeSemantics::updateRenderObject(BuildContext&, RenderObject& object) const
{
    // Passing false turns the flag off but leaves the render object in place.
    renderObjectAs<RenderSemanticsAnnotations>(object).setConfig({.excluding = m_props.excluding});
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Semantics)
TK_DEFINE_VIEW_FACTORY(tk::MergeSemantics)
TK_DEFINE_VIEW_FACTORY(tk::ExcludeSemantics)
