/*
 * Turns small declarative views into render objects that tint, clip, fade, hide, isolate repaints
 * or listen for pointers. Each render view follows one pattern: createRenderObject makes the box,
 * and updateRenderObject later writes the view's current props into that same box through its
 * setters. The views hold no state of their own here, so what must outlast a rebuild lives in the
 * render object or in the child's state. Visibility and Placeholder make no render object; their
 * build methods compose other views instead.
 */
#include "toolkit/widgets/effect_views.h"

#include "toolkit/rendering/effect_boxes.h"

namespace tk {

namespace {

// The painting part of Placeholder.
class PlaceholderPaint final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        // Placeholder::build passes both colour and stroke width, so these defaults apply only to
        // a PlaceholderPaint made without them.
        Color color{};
        double strokeWidth = 2.0;
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(PlaceholderPaint)
};

TK_DEFINE_VIEW_FACTORY(PlaceholderPaint)

std::unique_ptr<RenderObject> PlaceholderPaint::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderPlaceholder>(*this, context);
}

void PlaceholderPaint::updateRenderObject(BuildContext&, RenderObject& object) const
{
    // The object must be the kind createRenderObject made. No earlier props arrive here to compare
    // with, so both values are written on every update; a new painting prop needs its own setter
    // call here.
    auto& box = renderObjectAs<RenderPlaceholder>(object);
    box.setColor(m_props.color);
    box.setStrokeWidth(m_props.strokeWidth);
}

} // namespace

std::unique_ptr<RenderObject> ColoredBox::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderColoredBox>(*this, context);
}

void ColoredBox::updateRenderObject(BuildContext&, RenderObject& object) const
{
    renderObjectAs<RenderColoredBox>(object).setColor(m_props.color);
}

std::unique_ptr<RenderObject> ClipRect::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderClipRect>(*this, context);
}

void ClipRect::updateRenderObject(BuildContext&, RenderObject& object) const
{
    renderObjectAs<RenderClipRect>(object).setClipBehavior(m_props.clipBehavior);
}

std::unique_ptr<RenderObject> ClipRRect::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderClipRRect>(*this, context);
}

void ClipRRect::updateRenderObject(BuildContext&, RenderObject& object) const
{
    auto& box = renderObjectAs<RenderClipRRect>(object);
    box.setBorderRadius(m_props.borderRadius);
    box.setClipBehavior(m_props.clipBehavior);
}

std::unique_ptr<RenderObject> Opacity::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderOpacity>(*this, context);
}

void Opacity::updateRenderObject(BuildContext&, RenderObject& object) const
{
    renderObjectAs<RenderOpacity>(object).setOpacity(m_props.opacity);
}

std::unique_ptr<RenderObject> Offstage::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderOffstage>(*this, context);
}

void Offstage::updateRenderObject(BuildContext&, RenderObject& object) const
{
    renderObjectAs<RenderOffstage>(object).setOffstage(m_props.offstage);
}

std::unique_ptr<RenderObject> RepaintBoundary::createRenderObject(BuildContext&) const
{
    // There are no props to apply, so the box is made directly, without createConfigured.
    return std::make_unique<RenderRepaintBoundary>();
}

void RepaintBoundary::updateRenderObject(BuildContext&, RenderObject&) const {}

std::unique_ptr<RenderObject> Listener::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderPointerListener>(*this, context);
}

void Listener::updateRenderObject(BuildContext&, RenderObject& object) const
{
    auto& box = renderObjectAs<RenderPointerListener>(object);
    // The callbacks go over as one set, empty ones included, rather than being merged here with
    // those of the previous view.
    box.setCallbacks(m_props.callbacks);
    box.setBehavior(m_props.behavior);
}

ViewPtr Visibility::build(BuildContext&) const
{
    // With maintainState the child always sits under the Offstage, so showing and hiding it
    // never changes the tree's shape (and so keeps its state).
    if (m_props.maintainState)
        return make<Offstage>({.offstage = !m_props.visible, .child = m_props.child});
    // Without maintainState a hidden child is left out of the returned tree altogether, so hiding
    // it changes the tree's shape.
    if (m_props.visible)
        return m_props.child;
    // The replacement counts only on this path: with maintainState true and visible false, the
    // Offstage above is returned and the replacement is ignored. With none given, an empty box
    // stands in, so a hidden view never builds to null.
    return m_props.replacement ? m_props.replacement : SizedBox::shrink();
}

ViewPtr Placeholder::build(BuildContext&) const
{
    // The fallback sizes go to the LimitedBox alone; PlaceholderPaint inside it knows only colour,
    // stroke and child.
    return make<LimitedBox>({.maxWidth = m_props.fallbackWidth,
                             .maxHeight = m_props.fallbackHeight,
                             .child = make<PlaceholderPaint>({.color = m_props.color,
                                                              .strokeWidth = m_props.strokeWidth,
                                                              .child = m_props.child})});
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Visibility)
TK_DEFINE_VIEW_FACTORY(tk::Placeholder)
TK_DEFINE_VIEW_FACTORY(tk::ColoredBox)
TK_DEFINE_VIEW_FACTORY(tk::ClipRect)
TK_DEFINE_VIEW_FACTORY(tk::ClipRRect)
TK_DEFINE_VIEW_FACTORY(tk::Opacity)
TK_DEFINE_VIEW_FACTORY(tk::Offstage)
TK_DEFINE_VIEW_FACTORY(tk::RepaintBoundary)
TK_DEFINE_VIEW_FACTORY(tk::Listener)
