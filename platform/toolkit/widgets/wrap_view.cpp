/*
 * Turns a Wrap view's properties into the configuration of its RenderWrap, through one helper that
 * creation and update share.
 */
#include "toolkit/widgets/wrap_view.h"

#include "toolkit/widgets/directionality.h"

namespace tk {

namespace {

RenderWrap::Config wrapConfig(BuildContext& context, const Wrap::Props& p)
{
    // An explicit textDirection wins, and Directionality is asked only when it is absent.
    return {.direction = p.direction,
            .alignment = p.alignment,
            .spacing = p.spacing,
            .runAlignment = p.runAlignment,
            .runSpacing = p.runSpacing,
            .crossAxisAlignment = p.crossAxisAlignment,
            .textDirection = p.textDirection ? *p.textDirection : Directionality::of(context),
            .verticalDirection = p.verticalDirection,
            .clipBehavior = p.clipBehavior};
}

} // namespace

std::unique_ptr<RenderObject> Wrap::createRenderObject(BuildContext& context) const
{
    auto wrap = std::make_unique<RenderWrap>();
    wrap->setConfig(wrapConfig(context, m_props));
    return wrap;
}

void Wrap::updateRenderObject(BuildContext& context, RenderObject& renderObject) const
{
    // Passes the full configuration, not just what changed, so a property back at its default is
    // passed on too.
    renderObjectAs<RenderWrap>(renderObject).setConfig(wrapConfig(context, m_props));
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Wrap)
