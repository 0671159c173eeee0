/*
 * Turns the props of the viewport and the slivers into render objects and keeps those objects in
 * step when the props change. Most views here come as a pair of methods: one creates the render
 * object, the other pushes the current props into it through setters and relies on the object
 * being of the type its partner made. The setters are written only in the update methods; the
 * create methods hand the view to createConfigured or, where there is nothing to push, construct
 * the object directly. SliverSafeArea and SliverVisibility instead compose other views from this
 * file in build.
 */
#include "toolkit/widgets/sliver_views.h"

#include "toolkit/rendering/sliver_adapters.h"
#include "toolkit/rendering/sliver_headers.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/media_query.h"

namespace tk {

// Viewport

std::unique_ptr<RenderObject> Viewport::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderViewport>(*this, context);
}

void Viewport::updateRenderObject(BuildContext&, RenderObject& object) const
{
    auto& viewport = renderObjectAs<RenderViewport>(object);
    viewport.setAxisDirection(m_props.axisDirection);
    // The cross direction follows from the main axis alone: a vertical axis such as down gives
    // right, a horizontal one gives down. The text direction is not consulted.
    viewport.setCrossAxisDirection(axisOf(m_props.axisDirection) == Axis::vertical
                                       ? AxisDirection::right
                                       : AxisDirection::down);
    viewport.setOffset(m_props.offset);
    viewport.setShrinkWrap(m_props.shrinkWrap);
    viewport.setCacheExtent(m_props.cacheExtent);
    viewport.setClipBehavior(m_props.clipBehavior);
}

// Single-child slivers

std::unique_ptr<RenderObject> SliverToBoxAdapter::createRenderObject(BuildContext&) const
{
    return std::make_unique<RenderSliverToBoxAdapter>();
}

// The props are just a key and a child, so there is no setting to carry over to the render object.
void SliverToBoxAdapter::updateRenderObject(BuildContext&, RenderObject&) const {}

std::unique_ptr<RenderObject> SliverPadding::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderSliverPadding>(*this, context);
}

void SliverPadding::updateRenderObject(BuildContext& context, RenderObject& object) const
{
    auto& sliver = renderObjectAs<RenderSliverPadding>(object);
    sliver.setPadding(m_props.padding);
    // Only insets given as start and end need a text direction to become left and right. For plain
    // insets the lookup is skipped, and a direction set earlier stays in the object.
    if (m_props.padding.isDirectional())
        sliver.setTextDirection(Directionality::of(context));
}

ViewPtr SliverSafeArea::build(BuildContext& context) const
{
    const EdgeInsets window = MediaQuery::paddingOf(context);
    const EdgeInsets& m = m_props.minimum;
    // Each side takes the larger of the two insets, not their sum: a window inset of 24 with a
    // minimum of 16 gives 24, and with a minimum of 30 gives 30. A side that is switched off
    // counts the window as 0 but still gets its minimum, here 16.
    const EdgeInsets padding =
        EdgeInsets::only(std::max(m_props.left ? window.left : 0.0, m.left),
                         std::max(m_props.top ? window.top : 0.0, m.top),
                         std::max(m_props.right ? window.right : 0.0, m.right),
                         std::max(m_props.bottom ? window.bottom : 0.0, m.bottom));
    return make<SliverPadding>({.padding = padding, .child = m_props.child});
}

std::unique_ptr<RenderObject> SliverFillRemaining::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderSliverFillRemaining>(*this, context);
}

void SliverFillRemaining::updateRenderObject(BuildContext&, RenderObject& object) const
{
    auto& sliver = renderObjectAs<RenderSliverFillRemaining>(object);
    sliver.setHasScrollBody(m_props.hasScrollBody);
    sliver.setFillOverscroll(m_props.fillOverscroll);
}

std::unique_ptr<RenderObject> SliverOpacity::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderSliverOpacity>(*this, context);
}

void SliverOpacity::updateRenderObject(BuildContext&, RenderObject& object) const
{
    renderObjectAs<RenderSliverOpacity>(object).setOpacity(m_props.opacity);
}

std::unique_ptr<RenderObject> SliverOffstage::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderSliverOffstage>(*this, context);
}

void SliverOffstage::updateRenderObject(BuildContext&, RenderObject& object) const
{
    renderObjectAs<RenderSliverOffstage>(object).setOffstage(m_props.offstage);
}

std::unique_ptr<RenderObject> SliverIgnorePointer::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderSliverIgnorePointer>(*this, context);
}

void SliverIgnorePointer::updateRenderObject(BuildContext&, RenderObject& object) const
{
    renderObjectAs<RenderSliverIgnorePointer>(object).setIgnoring(m_props.ignoring);
}

// The order of the tests decides: visible wins over everything, and maintainSize is looked at
// before maintainState, so with both set the sliver keeps its room instead of going offstage.
// maintainInteractivity is read only in the maintainSize branch and has no effect without it.
ViewPtr SliverVisibility::build(BuildContext&) const
{
    if (m_props.visible)
        return m_props.child;
    if (m_props.maintainSize) {
        // Keeps its room; not painted, and not hit unless asked.
        return make<SliverIgnorePointer>(
            {.ignoring = !m_props.maintainInteractivity,
             .child = make<SliverOpacity>({.opacity = 0, .child = m_props.child})});
    }
    if (m_props.maintainState)
        return make<SliverOffstage>({.offstage = true, .child = m_props.child});
    // The result must still be a sliver, so an empty adapter stands in for the child, which is
    // left out of the tree.
    return make<SliverToBoxAdapter>({});
}

std::unique_ptr<RenderObject>
SliverCrossAxisConstrained::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderSliverCrossAxisConstrained>(*this, context);
}

void SliverCrossAxisConstrained::updateRenderObject(BuildContext&, RenderObject& object) const
{
    auto& sliver = renderObjectAs<RenderSliverCrossAxisConstrained>(object);
    sliver.setMaxExtent(m_props.maxCrossAxisExtent);
    sliver.setAlignment(m_props.alignment);
}

std::unique_ptr<RenderObject>
SliverPersistentHeader::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderSliverPersistentHeader>(*this, context);
}

void SliverPersistentHeader::updateRenderObject(BuildContext&, RenderObject& object) const
{
    auto& header = renderObjectAs<RenderSliverPersistentHeader>(object);
    // Without a minimum both extents are the same, 56 and 56 by default, which leaves the header
    // no range to shrink through. A minimum above the maximum is passed on as it is, not cut here.
    header.setExtents(m_props.minExtent.value_or(m_props.maxExtent), m_props.maxExtent);
    header.setPinned(m_props.pinned);
    header.setFloating(m_props.floating);
}

std::unique_ptr<RenderObject> PinnedHeaderSliver::createRenderObject(BuildContext&) const
{
    return std::make_unique<RenderSliverPinnedHeader>();
}

void PinnedHeaderSliver::updateRenderObject(BuildContext&, RenderObject&) const {}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::SliverSafeArea)
TK_DEFINE_VIEW_FACTORY(tk::SliverVisibility)
TK_DEFINE_VIEW_FACTORY(tk::Viewport)
TK_DEFINE_VIEW_FACTORY(tk::SliverToBoxAdapter)
TK_DEFINE_VIEW_FACTORY(tk::SliverPadding)
TK_DEFINE_VIEW_FACTORY(tk::SliverFillRemaining)
TK_DEFINE_VIEW_FACTORY(tk::SliverOpacity)
TK_DEFINE_VIEW_FACTORY(tk::SliverOffstage)
TK_DEFINE_VIEW_FACTORY(tk::SliverIgnorePointer)
TK_DEFINE_VIEW_FACTORY(tk::SliverCrossAxisConstrained)
TK_DEFINE_VIEW_FACTORY(tk::SliverPersistentHeader)
TK_DEFINE_VIEW_FACTORY(tk::PinnedHeaderSliver)
