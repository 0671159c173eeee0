/*
 * Sizes and places the single box child of headers that hold or regain a place at a viewport's
 * leading edge. The setters store a changed value and ask for layout; performLayout then lays out
 * the child, reports a SliverGeometry and places the child by it. Two offsets run through the
 * persistent header: the real scroll offset decides how much room it takes from the slivers after
 * it, while the effective one, which a floating header carries from layout to layout, decides how
 * much of it shows.
 */
#include "toolkit/rendering/sliver_headers.h"

#include "toolkit/foundation/safe_clamp.h"

#include <cmath>

namespace tk {

void RenderSliverPersistentHeader::setExtents(double minExtent, double maxExtent)
{
    auto sane = [](double v) { return std::isfinite(v) && v > 0 ? v : 0.0; };
    // The maximum is cleaned first because it caps the minimum: (80, 50) is stored as 50 and 50.
    // An infinite extent becomes 0 too.
    maxExtent = sane(maxExtent);
    minExtent = std::min(sane(minExtent), maxExtent);
    if (m_minExtent == minExtent && m_maxExtent == maxExtent)
        return;
    m_minExtent = minExtent;
    m_maxExtent = maxExtent;
    markNeedsLayout();
}

void RenderSliverPersistentHeader::setPinned(bool pinned)
{
    if (m_pinned == pinned)
        return;
    m_pinned = pinned;
    markNeedsLayout();
}

void RenderSliverPersistentHeader::setFloating(bool floating)
{
    if (m_floating == floating)
        return;
    m_floating = floating;
    markNeedsLayout();
}

void RenderSliverPersistentHeader::setFloatingHiddenExtent(double extent)
{
    if (!m_floating || !std::isfinite(extent) || extent == m_effectiveScrollOffset)
        return;
    m_effectiveScrollOffset = std::max(0.0, extent);
    markNeedsLayout();
}

double RenderSliverPersistentHeader::effectiveScrollOffset()
{
    const SliverConstraints& c = constraints();
    if (!m_floating) {
        m_lastScrollOffset = c.scrollOffset;
        return c.scrollOffset;
    }
    // Without an earlier layout, or while fully hidden and not moving back, the header just
    // follows the scroll offset.
    if (m_lastScrollOffset &&
        (c.scrollOffset < *m_lastScrollOffset || m_effectiveScrollOffset < m_maxExtent)) {
        double delta = *m_lastScrollOffset - c.scrollOffset;
        // Moving on towards the end hides it at the scroll speed; moving back shows it. A wheel
        // step has ended (the direction is idle again) by the time the header lays out, so a
        // move back without a direction counts as one too.
        const bool movingBack = c.userScrollDirection == ScrollDirection::forward ||
                                (c.userScrollDirection == ScrollDirection::idle && delta > 0);
        // Capping at the maximum makes the header reappear at once. With maximum 100, going from
        // offset 500 to 480 cuts the effective offset to 100, then to 80, so 20 shows.
        if (movingBack)
            m_effectiveScrollOffset = std::min(m_effectiveScrollOffset, m_maxExtent);
        else if (delta > 0)
            delta = 0;
        m_effectiveScrollOffset = safeClamp(m_effectiveScrollOffset - delta, 0, c.scrollOffset);
    } else {
        m_effectiveScrollOffset = c.scrollOffset;
    }
    m_lastScrollOffset = c.scrollOffset;
    return m_effectiveScrollOffset;
}

void RenderSliverPersistentHeader::performLayout()
{
    const SliverConstraints& c = constraints();
    const double scrollOffset = effectiveScrollOffset();
    m_childExtent = std::max(m_minExtent, m_maxExtent - scrollOffset);
    if (!m_pinned && !m_floating)
        m_childExtent = std::max(m_minExtent, m_maxExtent - c.scrollOffset);
    if (RenderBox* box = child())
        box->layout(c.asBoxConstraints(m_childExtent, m_childExtent), ParentUsesSize::Yes);

    SliverGeometry g;
    g.scrollExtent = m_maxExtent;
    g.maxPaintExtent = m_maxExtent;
    g.hasVisualOverflow = true;
    double childPosition = 0;
    if (m_pinned) {
        // Stays at the leading edge, over what earlier pinned slivers left (the overlap).
        const double remaining = std::max(0.0, c.remainingPaintExtent - c.overlap);
        // Uses the real offset, so a pinned header that grows back covers the following slivers
        // instead of pushing them. With extents 40 to 100 at offset 200, it paints 40 but takes no
        // layout room.
        const double layoutExtent = safeClamp(m_maxExtent - c.scrollOffset, 0, remaining);
        g.paintOrigin = c.overlap;
        g.paintExtent = std::min(m_childExtent, remaining);
        g.layoutExtentValue = layoutExtent;
        g.maxScrollObstructionExtent = m_minExtent;
        g.cacheExtentValue = layoutExtent > 0 ? -c.cacheOrigin + layoutExtent : layoutExtent;
    } else {
        // With maximum 100, minimum 40 and effective offset 80, 20 is painted of a child 40 long,
        // so the child is placed at -20.
        const double paintExtent = m_maxExtent - scrollOffset;
        const double layoutExtent = m_maxExtent - c.scrollOffset;
        g.paintOrigin = std::min(c.overlap, 0.0);
        g.paintExtent = safeClamp(paintExtent, 0, c.remainingPaintExtent);
        g.layoutExtentValue = safeClamp(layoutExtent, 0, g.paintExtent);
        // A header shorter than its child slides out with its bottom part showing.
        childPosition = std::min(0.0, paintExtent - m_childExtent);
    }
    // The geometry must be set before paintOffsetFor is asked for the child's place.
    setGeometry(g);
    if (RenderBox* box = child())
        static_cast<SliverPhysicalParentData*>(box->parentData())->paintOffset =
            paintOffsetFor(childPosition, m_childExtent);
}

void RenderSliverPinnedHeader::performLayout()
{
    const SliverConstraints& c = constraints();
    RenderBox* box = child();
    double extent = 0;
    if (box) {
        box->layout(c.asBoxConstraints(), ParentUsesSize::Yes);
        extent = boxExtent(*box);
    }
    const double remaining = std::max(0.0, c.remainingPaintExtent - c.overlap);
    SliverGeometry g;
    g.scrollExtent = extent;
    g.paintOrigin = c.overlap;
    g.paintExtent = std::min(extent, remaining);
    // The layout extent shrinks with scrolling while the paint extent stays: a child of 50 at
    // offset 20, given enough room, paints 50 but takes up 30, so what follows slides beneath it.
    g.layoutExtentValue = safeClamp(extent - c.scrollOffset, 0, g.paintExtent);
    g.maxPaintExtent = extent;
    g.maxScrollObstructionExtent = extent;
    g.hasVisualOverflow = true;
    setGeometry(g);
    if (box)
        static_cast<SliverPhysicalParentData*>(box->parentData())->paintOffset =
            paintOffsetFor(0, extent);
}

} // namespace tk
