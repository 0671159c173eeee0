/*
 * Connects the single-child layout views to their render boxes. The create hooks make the box for
 * a view, and the update hooks copy the view's current properties into an existing box through its
 * setters, so the box carries the state while the views stay constant. Views whose layout can
 * depend on reading direction also fetch it from Directionality::of, but just when the property in
 * hand is directional. The static SizedBox helpers are shorthands that build an ordinary SizedBox
 * with preset sides.
 */
#include "toolkit/widgets/layout_views.h"

#include "toolkit/rendering/shifted_boxes.h"
#include "toolkit/widgets/directionality.h"

namespace tk {

// Padding

std::unique_ptr<RenderObject> Padding::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderPadding>(*this, context);
}

void Padding::updateRenderObject(BuildContext& context, RenderObject& object) const
{
    // The object has to be the kind of box that createRenderObject made for this view, since the
    // reference is used as a RenderPadding without a further check here. The other update hooks
    // rest on the same pairing.
    auto& box = renderObjectAs<RenderPadding>(object);
    box.setPadding(m_props.padding);
    // Padding given as plain left and right sides needs no reading direction, so the ambient
    // lookup is skipped for it. After a change from directional to plain padding, the box keeps
    // the direction it was last given.
    if (m_props.padding.isDirectional())
        box.setTextDirection(Directionality::of(context));
}

// Align, Center

std::unique_ptr<RenderObject> Align::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderPositionedBox>(*this, context);
}

void Align::updateRenderObject(BuildContext& context, RenderObject& object) const
{
    auto& box = renderObjectAs<RenderPositionedBox>(object);
    box.setAlignment(m_props.alignment);
    // The start component is the part of an alignment that depends on reading direction. When it
    // is 0 the direction cannot move the child, so the lookup and the dependency on Directionality
    // are left out. The same test guards the other aligned boxes below.
    if (m_props.alignment.start != 0)
        box.setTextDirection(Directionality::of(context));
    box.setWidthFactor(m_props.widthFactor);
    box.setHeightFactor(m_props.heightFactor);
}

std::unique_ptr<RenderObject> Center::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderPositionedBox>(*this, context);
}

// Center shares RenderPositionedBox with Align but sets neither alignment nor text direction, so
// it relies on the alignment the box starts with. A change to that starting value would move the
// child of each Center.
void Center::updateRenderObject(BuildContext&, RenderObject& object) const
{
    auto& box = renderObjectAs<RenderPositionedBox>(object);
    box.setWidthFactor(m_props.widthFactor);
    box.setHeightFactor(m_props.heightFactor);
}

// ConstrainedBox, SizedBox

std::unique_ptr<RenderObject> ConstrainedBox::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderConstrainedBox>(*this, context);
}

void ConstrainedBox::updateRenderObject(BuildContext&, RenderObject& object) const
{
    renderObjectAs<RenderConstrainedBox>(object).setAdditionalConstraints(m_props.constraints);
}

std::unique_ptr<RenderObject> SizedBox::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderConstrainedBox>(*this, context);
}

// A SizedBox has no render class of its own: its two optional sides become constraints for the box
// that ConstrainedBox uses. With width 100 and no height, tightFor receives 100 and an empty
// optional, so just the width is fixed.
void SizedBox::updateRenderObject(BuildContext&, RenderObject& object) const
{
    renderObjectAs<RenderConstrainedBox>(object).setAdditionalConstraints(
        BoxConstraints::tightFor(m_props.width, m_props.height));
}

// Infinity on both sides asks for more than a bounded parent can give, which is how the box ends
// up filling it. An empty optional would not do here, because it leaves the side to the child.
ViewPtr SizedBox::expand(ViewPtr child, KeyPtr key)
{
    return make<SizedBox>({.key = std::move(key),
                           .width = kInfinity,
                           .height = kInfinity,
                           .child = std::move(child)});
}

ViewPtr SizedBox::shrink(ViewPtr child, KeyPtr key)
{
    return make<SizedBox>(
        {.key = std::move(key), .width = 0.0, .height = 0.0, .child = std::move(child)});
}

// The one optional goes to both sides, so without a dimension neither side is fixed and the child
// decides.
ViewPtr SizedBox::square(std::optional<double> dimension, ViewPtr child, KeyPtr key)
{
    return make<SizedBox>({.key = std::move(key),
                           .width = dimension,
                           .height = dimension,
                           .child = std::move(child)});
}

// LimitedBox, FractionallySizedBox, AspectRatio

std::unique_ptr<RenderObject> LimitedBox::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderLimitedBox>(*this, context);
}

void LimitedBox::updateRenderObject(BuildContext&, RenderObject& object) const
{
    auto& box = renderObjectAs<RenderLimitedBox>(object);
    box.setMaxWidth(m_props.maxWidth);
    box.setMaxHeight(m_props.maxHeight);
}

std::unique_ptr<RenderObject> FractionallySizedBox::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderFractionallySizedOverflowBox>(*this, context);
}

void FractionallySizedBox::updateRenderObject(BuildContext& context, RenderObject& object) const
{
    auto& box = renderObjectAs<RenderFractionallySizedOverflowBox>(object);
    box.setAlignment(m_props.alignment);
    if (m_props.alignment.start != 0)
        box.setTextDirection(Directionality::of(context));
    box.setWidthFactor(m_props.widthFactor);
    box.setHeightFactor(m_props.heightFactor);
}

std::unique_ptr<RenderObject> AspectRatio::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderAspectRatio>(*this, context);
}

void AspectRatio::updateRenderObject(BuildContext&, RenderObject& object) const
{
    renderObjectAs<RenderAspectRatio>(object).setAspectRatio(m_props.aspectRatio);
}

// FittedBox, UnconstrainedBox, OverflowBox

std::unique_ptr<RenderObject> FittedBox::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderFittedBox>(*this, context);
}

void FittedBox::updateRenderObject(BuildContext& context, RenderObject& object) const
{
    auto& box = renderObjectAs<RenderFittedBox>(object);
    box.setFit(m_props.fit);
    box.setAlignment(m_props.alignment);
    if (m_props.alignment.start != 0)
        box.setTextDirection(Directionality::of(context));
    box.setClipBehavior(m_props.clipBehavior);
}

std::unique_ptr<RenderObject> UnconstrainedBox::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderConstraintsTransformBox>(*this, context);
}

void UnconstrainedBox::updateRenderObject(BuildContext& context, RenderObject& object) const
{
    auto& box = renderObjectAs<RenderConstraintsTransformBox>(object);
    box.setAlignment(m_props.alignment);
    if (m_props.alignment.start != 0)
        box.setTextDirection(Directionality::of(context));
    box.setConstrainedAxis(m_props.constrainedAxis);
    box.setClipBehavior(m_props.clipBehavior);
}

std::unique_ptr<RenderObject> OverflowBox::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderConstrainedOverflowBox>(*this, context);
}

void OverflowBox::updateRenderObject(BuildContext& context, RenderObject& object) const
{
    auto& box = renderObjectAs<RenderConstrainedOverflowBox>(object);
    box.setAlignment(m_props.alignment);
    if (m_props.alignment.start != 0)
        box.setTextDirection(Directionality::of(context));
    // The four bounds go over in one call, so the box never sees a new minimum next to an old
    // maximum.
    box.setOverrides(m_props.minWidth, m_props.maxWidth, m_props.minHeight, m_props.maxHeight);
}

// IntrinsicWidth, IntrinsicHeight, Baseline, CustomSingleChildLayout

std::unique_ptr<RenderObject> IntrinsicWidth::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderIntrinsicWidth>(*this, context);
}

void IntrinsicWidth::updateRenderObject(BuildContext&, RenderObject& object) const
{
    auto& box = renderObjectAs<RenderIntrinsicWidth>(object);
    box.setStepWidth(m_props.stepWidth);
    box.setStepHeight(m_props.stepHeight);
}

// With no properties beyond key and child there is nothing to configure, so the box is made
// directly and the update hook stays empty. A property added to this view needs both hooks
// changed.
std::unique_ptr<RenderObject> IntrinsicHeight::createRenderObject(BuildContext&) const
{
    return std::make_unique<RenderIntrinsicHeight>();
}

void IntrinsicHeight::updateRenderObject(BuildContext&, RenderObject&) const {}

std::unique_ptr<RenderObject> Baseline::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderBaselineBox>(*this, context);
}

void Baseline::updateRenderObject(BuildContext&, RenderObject& object) const
{
    auto& box = renderObjectAs<RenderBaselineBox>(object);
    box.setBaseline(m_props.baseline);
    box.setBaselineType(m_props.baselineType);
}

// Shows the create pattern in full: make an empty box, then run the view's own update hook on it,
// so that a new box and an updated one are set up by the same code.
std::unique_ptr<RenderObject>
CustomSingleChildLayout::createRenderObject(BuildContext& context) const
{
    auto box = std::make_unique<RenderCustomSingleChildLayoutBox>();
    updateRenderObject(context, *box);
    return box;
}

void CustomSingleChildLayout::updateRenderObject(BuildContext&, RenderObject& object) const
{
    renderObjectAs<RenderCustomSingleChildLayoutBox>(object).setDelegate(m_props.delegate);
}

// Directionality

TextDirection Directionality::of(BuildContext& context)
{
    // Goes through dependOn, so the calling view is tied to the nearest Directionality and not
    // merely reading it once. That is why callers ask just when direction matters to them.
    const Directionality* d = context.dependOn<Directionality>();
    // Without a Directionality above the caller the text direction is left to right, so callers
    // need no null check.
    return d ? d->textDirection() : TextDirection::ltr;
}

} // namespace tk

// There is one line for each view class in layout_views.h, and a class added there gets its line
// here too. The names are qualified because these lines stand outside namespace tk.
TK_DEFINE_VIEW_FACTORY(tk::Padding)
TK_DEFINE_VIEW_FACTORY(tk::Align)
TK_DEFINE_VIEW_FACTORY(tk::Center)
TK_DEFINE_VIEW_FACTORY(tk::ConstrainedBox)
TK_DEFINE_VIEW_FACTORY(tk::SizedBox)
TK_DEFINE_VIEW_FACTORY(tk::LimitedBox)
TK_DEFINE_VIEW_FACTORY(tk::FractionallySizedBox)
TK_DEFINE_VIEW_FACTORY(tk::AspectRatio)
TK_DEFINE_VIEW_FACTORY(tk::FittedBox)
TK_DEFINE_VIEW_FACTORY(tk::UnconstrainedBox)
TK_DEFINE_VIEW_FACTORY(tk::OverflowBox)
TK_DEFINE_VIEW_FACTORY(tk::IntrinsicWidth)
TK_DEFINE_VIEW_FACTORY(tk::IntrinsicHeight)
TK_DEFINE_VIEW_FACTORY(tk::Baseline)
TK_DEFINE_VIEW_FACTORY(tk::CustomSingleChildLayout)
