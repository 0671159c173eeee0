#include "toolkit/widgets/paint_effect_views.h"

#include "toolkit/rendering/transform_box.h"
#include "toolkit/widgets/directionality.h"

namespace tk {

// Transform

std::unique_ptr<RenderObject> Transform::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderTransform>(*this, context);
}

void Transform::updateRenderObject(BuildContext& context, RenderObject& object) const
{
    auto& box = renderObjectAs<RenderTransform>(object);
    box.setTransform(m_props.transform);
    box.setOrigin(m_props.origin);
    box.setAlignment(m_props.alignment);
    if (m_props.alignment && m_props.alignment->start != 0)
        box.setTextDirection(Directionality::of(context));
    box.setTransformHitTests(m_props.transformHitTests);
    box.setFilterQuality(m_props.filterQuality);
}

// BackfaceCulled

std::unique_ptr<RenderObject> BackfaceCulled::createRenderObject(BuildContext&) const
{
    return std::make_unique<RenderBackfaceCulled>();
}

void BackfaceCulled::updateRenderObject(BuildContext&, RenderObject&) const {}

// ColorFiltered, ImageFiltered, BackdropFilter

std::unique_ptr<RenderObject> ColorFiltered::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderColorFiltered>(*this, context);
}

void ColorFiltered::updateRenderObject(BuildContext&, RenderObject& object) const
{
    renderObjectAs<RenderColorFiltered>(object).setColorFilter(m_props.colorFilter);
}

std::unique_ptr<RenderObject> ImageFiltered::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderImageFiltered>(*this, context);
}

void ImageFiltered::updateRenderObject(BuildContext&, RenderObject& object) const
{
    auto& box = renderObjectAs<RenderImageFiltered>(object);
    box.setImageFilter(m_props.imageFilter);
    box.setEnabled(m_props.enabled);
}

std::unique_ptr<RenderObject> BackdropFilter::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderBackdropFilter>(*this, context);
}

void BackdropFilter::updateRenderObject(BuildContext&, RenderObject& object) const
{
    auto& box = renderObjectAs<RenderBackdropFilter>(object);
    box.setFilter(m_props.filter);
    box.setBlendMode(m_props.blendMode);
    box.setEnabled(m_props.enabled);
}

// ShaderMask

std::unique_ptr<RenderObject> ShaderMask::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderShaderMask>(*this, context);
}

void ShaderMask::updateRenderObject(BuildContext& context, RenderObject& object) const
{
    auto& box = renderObjectAs<RenderShaderMask>(object);
    box.setTextDirection(Directionality::of(context));
    box.setGradient(m_props.gradient);
    box.setBlendMode(m_props.blendMode);
}

// ClipPath, ClipOval

std::unique_ptr<RenderObject> ClipPath::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderClipPath>(*this, context);
}

void ClipPath::updateRenderObject(BuildContext& context, RenderObject& object) const
{
    auto& box = renderObjectAs<RenderClipPath>(object);
    box.setTextDirection(Directionality::of(context));
    box.setShape(m_props.shape);
    if (m_props.clipper)
        box.setClipper(m_props.clipper);
    box.setClipBehavior(m_props.clipBehavior);
}

std::unique_ptr<RenderObject> ClipOval::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderClipOval>(*this, context);
}

void ClipOval::updateRenderObject(BuildContext&, RenderObject& object) const
{
    renderObjectAs<RenderClipOval>(object).setClipBehavior(m_props.clipBehavior);
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Transform)
TK_DEFINE_VIEW_FACTORY(tk::BackfaceCulled)
TK_DEFINE_VIEW_FACTORY(tk::ColorFiltered)
TK_DEFINE_VIEW_FACTORY(tk::ImageFiltered)
TK_DEFINE_VIEW_FACTORY(tk::BackdropFilter)
TK_DEFINE_VIEW_FACTORY(tk::ShaderMask)
TK_DEFINE_VIEW_FACTORY(tk::ClipPath)
TK_DEFINE_VIEW_FACTORY(tk::ClipOval)
