/*
 * Lets single boxes and single slivers take part in sliver layout. The box adapters measure or
 * stretch their child, derive the geometry from its extent and place it by the scroll offset. The
 * padding sliver shrinks the constraints for its child sliver and then adds the insets back to the
 * child's geometry, and the cross-axis limit is expressed as such insets. The proxy slivers hand
 * constraints down and geometry up, and change only when the child is built, painted or shown.
 * Adapters and padding keep the child's paint offset in its parent data, so layout must run before
 * painting and hit testing.
 */
#include "toolkit/rendering/sliver_adapters.h"

#include "toolkit/foundation/safe_clamp.h"
#include "toolkit/rendering/painting_context.h"

#include <cmath>

namespace tk {

namespace {

SliverPhysicalParentData& physicalData(const RenderObject& child)
{
    // An unchecked cast: it relies on setupParentData() having given the child this type of data.
    return *static_cast<SliverPhysicalParentData*>(child.parentData());
}

void ensurePhysicalData(RenderObject& child,
                        const std::function<void(RenderObject&, std::unique_ptr<ParentData>)>& set)
{
    // Data of the right type is kept; missing data or another type is replaced. The caller passes
    // the setter in, as setParentData() is a member that this free function can't call by itself.
    if (!dynamic_cast<SliverPhysicalParentData*>(child.parentData()))
        set(child, std::make_unique<SliverPhysicalParentData>());
}

} // namespace

// RenderSliverSingleBoxAdapter

void RenderSliverSingleBoxAdapter::setChild(RenderBox* child)
{
    if (m_child == child)
        return;
    if (m_child)
        dropChild(*m_child);
    m_child = child;
    if (m_child)
        adoptChild(*m_child);
}

void RenderSliverSingleBoxAdapter::setupParentData(RenderObject& child)
{
    ensurePhysicalData(child, [this](RenderObject& c, std::unique_ptr<ParentData> d) {
        setParentData(c, std::move(d));
    });
}

void RenderSliverSingleBoxAdapter::visitChildren(
    const std::function<void(RenderObject&)>& visitor) const
{
    if (m_child)
        visitor(*m_child);
}

void RenderSliverSingleBoxAdapter::placeChild()
{
    // The child starts scrollOffset before the visible edge: scrolled by 120, a downward child is
    // painted at y -120. Upwards, a child of 320 with 200 painted lands at 200 + 120 - 320 = 0.
    // The child's size and this sliver's geometry must both be set before this runs.
    if (m_child)
        physicalData(*m_child).paintOffset =
            paintOffsetFor(-constraints().scrollOffset, boxExtent(*m_child));
}

double RenderSliverSingleBoxAdapter::childMainAxisPosition(const RenderObject&) const
{
    return -constraints().scrollOffset;
}

void RenderSliverSingleBoxAdapter::paint(PaintingContext& context, Offset offset)
{
    if (m_child && geometry().visible())
        context.paintChild(*m_child, offset + physicalData(*m_child).paintOffset);
}

bool RenderSliverSingleBoxAdapter::hitTestChildren(BoxHitTestResult& result,
                                                   double mainAxisPosition,
                                                   double crossAxisPosition)
{
    // A child that has not been laid out has no size to test against.
    if (!m_child || !m_child->hasSize())
        return false;
    return hitTestBoxChild(result, *m_child, physicalData(*m_child).paintOffset, mainAxisPosition,
                           crossAxisPosition);
}

// RenderSliverToBoxAdapter

void RenderSliverToBoxAdapter::performLayout()
{
    RenderBox* box = child();
    if (!box) {
        setGeometry({});
        return;
    }
    const SliverConstraints& c = constraints();
    // The main axis is unbounded here, so the child picks its own extent.
    box->layout(c.asBoxConstraints(), ParentUsesSize::Yes);
    const double extent = boxExtent(*box);
    const double painted = calculatePaintOffset(0, extent);
    SliverGeometry g;
    // The scroll extent is the child's whole length and the paint extent only its visible part: a
    // child of 500 scrolled by 100 with 300 remaining scrolls 500 and paints 300.
    g.scrollExtent = extent;
    g.paintExtent = painted;
    g.cacheExtentValue = calculateCacheOffset(0, extent);
    g.maxPaintExtent = extent;
    g.hitTestExtentValue = painted;
    // Some of the child lies outside the painted region if it is longer than the room left or
    // already partly scrolled away.
    g.hasVisualOverflow = extent > c.remainingPaintExtent || c.scrollOffset > 0;
    setGeometry(g);
    // Must follow setGeometry(), since reversed directions place the child from the new paint
    // extent.
    placeChild();
}

// RenderSliverFillRemaining

void RenderSliverFillRemaining::setHasScrollBody(bool value)
{
    if (m_hasScrollBody == value)
        return;
    m_hasScrollBody = value;
    markNeedsLayout();
}

void RenderSliverFillRemaining::setFillOverscroll(bool value)
{
    if (m_fillOverscroll == value)
        return;
    m_fillOverscroll = value;
    markNeedsLayout();
}

double RenderSliverFillRemaining::childIntrinsicExtent() const
{
    RenderBox* box = child();
    if (!box)
        return 0;
    // Asks for the child's preferred extent at the full cross extent. It reads the constraints, so
    // it has meaning only once layout has begun.
    const SliverConstraints& c = constraints();
    return c.axis() == Axis::vertical ? box->maxIntrinsicHeight(c.crossAxisExtent)
                                      : box->maxIntrinsicWidth(c.crossAxisExtent);
}

// Chooses one of three ways to size the child. m_hasScrollBody is tested first, so
// m_fillOverscroll has no effect while it is set. Without a child the sliver still takes up the
// space.
void RenderSliverFillRemaining::performLayout()
{
    const SliverConstraints& c = constraints();
    RenderBox* box = child();
    SliverGeometry g;
    if (m_hasScrollBody) {
        // The child is a scroll view of its own: it gets exactly the room that is left.
        const double extent = c.remainingPaintExtent - std::min(c.overlap, 0.0);
        // A negative overlap enlarges the extent: 600 remaining with an overlap of -50 gives the
        // child exactly 650, of which at most 600 counts as painted.
        if (box)
            box->layout(c.asBoxConstraints(extent, extent), ParentUsesSize::Yes);
        const double painted = calculatePaintOffset(0, extent);
        g.scrollExtent = c.viewportMainAxisExtent;
        g.paintExtent = painted;
        g.maxPaintExtent = painted;
        g.cacheExtentValue = calculateCacheOffset(0, c.viewportMainAxisExtent);
        g.hasVisualOverflow = extent > c.remainingPaintExtent || c.scrollOffset > 0;
    } else if (!m_fillOverscroll) {
        // What the earlier slivers leave of the viewport, or 0 if they already fill it: 600 - 450
        // = 150.
        double extent = std::max(0.0, c.viewportMainAxisExtent - c.precedingScrollExtent);
        if (box) {
            // A child that prefers more than the space left gets its preferred extent, so with 150
            // left and a preference of 200 it is laid out at 200 and the viewport can scroll to
            // the rest.
            extent = std::max(extent, childIntrinsicExtent());
            box->layout(c.asBoxConstraints(extent, extent), ParentUsesSize::Yes);
        }
        const double painted = calculatePaintOffset(0, extent);
        g.scrollExtent = extent;
        g.paintExtent = painted;
        g.maxPaintExtent = painted;
        g.cacheExtentValue = calculateCacheOffset(0, extent);
        g.hasVisualOverflow = extent > c.remainingPaintExtent || c.scrollOffset > 0;
    } else {
        // The scroll extent is what is left; the paint extent also covers an overscroll.
        const double extent = std::max(0.0, c.viewportMainAxisExtent - c.precedingScrollExtent);
        // A negative overlap adds room here too: 150 remaining with an overlap of -30 allows the
        // child up to 180.
        double maxExtent = c.remainingPaintExtent - std::min(c.overlap, 0.0);
        if (box) {
            const double minExtent = std::max(extent, childIntrinsicExtent());
            // Keeps the maximum from falling below the minimum when the child prefers more than
            // the room left.
            maxExtent = std::max(minExtent, maxExtent);
            box->layout(c.asBoxConstraints(minExtent, maxExtent), ParentUsesSize::Yes);
            // From here on maxExtent is the extent the child chose within the limits; without a
            // child it stays the full room.
            maxExtent = boxExtent(*box);
        }
        g.scrollExtent = extent;
        g.paintExtent = std::min(maxExtent, c.remainingPaintExtent);
        g.maxPaintExtent = maxExtent;
        g.cacheExtentValue = calculateCacheOffset(0, extent);
        g.hasVisualOverflow = extent > c.remainingPaintExtent || c.scrollOffset > 0;
    }
    setGeometry(g);
    placeChild();
}

// RenderSliverPadding

void RenderSliverPadding::setChild(RenderSliver* child)
{
    if (m_child == child)
        return;
    if (m_child)
        dropChild(*m_child);
    m_child = child;
    if (m_child)
        adoptChild(*m_child);
}

void RenderSliverPadding::setPadding(const EdgeInsetsGeometry& padding)
{
    if (m_padding == padding)
        return;
    m_padding = padding;
    markNeedsLayout();
}

void RenderSliverPadding::setTextDirection(TextDirection direction)
{
    if (m_textDirection == direction)
        return;
    m_textDirection = direction;
    markNeedsLayout();
}

EdgeInsets RenderSliverPadding::resolvePadding() const
{
    return m_padding.resolve(m_textDirection);
}

void RenderSliverPadding::setupParentData(RenderObject& child)
{
    ensurePhysicalData(child, [this](RenderObject& c, std::unique_ptr<ParentData> d) {
        setParentData(c, std::move(d));
    });
}

void RenderSliverPadding::visitChildren(const std::function<void(RenderObject&)>& visitor) const
{
    if (m_child)
        visitor(*m_child);
}

double RenderSliverPadding::beforePadding() const
{
    // The inset at the edge where scrolling begins. For a sliver running up that is the bottom
    // one, and for one running left the right one.
    switch (constraints().appliedDirection()) {
    case AxisDirection::down:
        return m_resolved.top;
    case AxisDirection::up:
        return m_resolved.bottom;
    case AxisDirection::right:
        return m_resolved.left;
    case AxisDirection::left:
        return m_resolved.right;
    }
    return 0;
}

double RenderSliverPadding::afterPadding() const
{
    switch (constraints().appliedDirection()) {
    case AxisDirection::down:
        return m_resolved.bottom;
    case AxisDirection::up:
        return m_resolved.top;
    case AxisDirection::right:
        return m_resolved.right;
    case AxisDirection::left:
        return m_resolved.left;
    }
    return 0;
}

double RenderSliverPadding::crossAxisStartPadding() const
{
    // Taken from the physical left or top edge; the growth direction doesn't matter across the
    // axis.
    return constraints().axis() == Axis::vertical ? m_resolved.left : m_resolved.top;
}

void RenderSliverPadding::performLayout()
{
    const SliverConstraints& c = constraints();
    // Kept in a member because beforePadding(), afterPadding() and crossAxisStartPadding() read
    // it, also after layout, when child positions are asked for.
    m_resolved = resolvePadding();
    // Insets that are negative, NaN or infinite count as 0, so that the sums below stay finite.
    auto sane = [](double v) { return std::isfinite(v) && v > 0 ? v : 0.0; };
    m_resolved = EdgeInsets::only(sane(m_resolved.left), sane(m_resolved.top),
                                  sane(m_resolved.right), sane(m_resolved.bottom));
    const double before = beforePadding();
    const double after = afterPadding();
    const double mainPadding = before + after;
    const double crossPadding = c.axis() == Axis::vertical ? m_resolved.left + m_resolved.right
                                                           : m_resolved.top + m_resolved.bottom;
    if (!m_child) {
        SliverGeometry g;
        g.scrollExtent = mainPadding;
        g.paintExtent = std::min(mainPadding, c.remainingPaintExtent);
        g.maxPaintExtent = mainPadding;
        setGeometry(g);
        return;
    }
    // Only the part of the leading padding that is still visible: padding of 20 scrolled by 5
    // gives 15, and scrolled by 50 gives 0.
    const double beforePaint = calculatePaintOffset(0, before);
    double overlap = c.overlap;
    // The visible padding absorbs a positive overlap first: 30 over 15 of padding leaves 15 for
    // the child. A negative overlap is passed on unchanged.
    if (overlap > 0)
        overlap = std::max(0.0, c.overlap - beforePaint);
    // Restates the constraints from the child's own start. With 20 of leading padding,
    // scrollOffset 5 and 300 remaining, the child sees scrollOffset 0 and 285 remaining; at
    // scrollOffset 50 it sees 30 and the full 300. The limits at 0 hold while the padding itself
    // is still scrolling past.
    SliverConstraints cc = c;
    cc.scrollOffset = std::max(0.0, c.scrollOffset - before);
    cc.cacheOrigin = std::min(0.0, c.cacheOrigin + before);
    cc.overlap = overlap;
    cc.remainingPaintExtent = c.remainingPaintExtent - beforePaint;
    cc.remainingCacheExtent = c.remainingCacheExtent - calculateCacheOffset(0, before);
    cc.crossAxisExtent = std::max(0.0, c.crossAxisExtent - crossPadding);
    cc.precedingScrollExtent = before + c.precedingScrollExtent;
    m_child->layout(cc, ParentUsesSize::Yes);
    const SliverGeometry& cg = m_child->geometry();
    // The child's other numbers don't count when it asks for a correction. The request goes up
    // alone, as the viewport will lay out again from the corrected offset.
    if (cg.scrollOffsetCorrection) {
        SliverGeometry g;
        g.scrollOffsetCorrection = cg.scrollOffsetCorrection;
        setGeometry(g);
        return;
    }
    const double beforeCache = calculateCacheOffset(0, before);
    // The trailing padding begins after the leading padding and the child's whole scroll extent:
    // with 20 before, a child of 100 and 10 after, it covers 120 to 130.
    const double afterPaint =
        calculatePaintOffset(before + cg.scrollExtent, mainPadding + cg.scrollExtent);
    const double afterCache =
        calculateCacheOffset(before + cg.scrollExtent, mainPadding + cg.scrollExtent);
    const double paddingPaint = beforePaint + afterPaint;
    // The trailing padding follows the child's layout extent, so a child that paints further can
    // cover it. With 20 before, 10 after, a child painting 80 and a layout extent of 50, this is
    // 20 + max(80, 60) = 100.
    const double paintExtent =
        std::min(beforePaint + std::max(cg.paintExtent, cg.layoutExtent() + afterPaint),
                 c.remainingPaintExtent);
    SliverGeometry g;
    g.paintOrigin = cg.paintOrigin;
    g.scrollExtent = mainPadding + cg.scrollExtent;
    g.paintExtent = paintExtent;
    // In the same example the next sliver starts at 30 + 50 = 80, though painting reaches 100. The
    // limit keeps the layout extent within the paint extent.
    g.layoutExtentValue = std::min(paddingPaint + cg.layoutExtent(), paintExtent);
    g.cacheExtentValue =
        std::min(beforeCache + afterCache + cg.cacheExtent(), c.remainingCacheExtent);
    g.maxPaintExtent = mainPadding + cg.maxPaintExtent;
    // Takes the larger reach, so the visible padding and a child that answers hits beyond its
    // paint extent are both covered.
    g.hitTestExtentValue =
        std::max(paddingPaint + cg.paintExtent, beforePaint + cg.hitTestExtent());
    g.hasVisualOverflow = cg.hasVisualOverflow;
    setGeometry(g);

    Offset paintOffset;
    const double cross = crossAxisStartPadding();
    // Paint offsets count from the physical top left. Running down or right, the child is moved by
    // the visible leading padding. Running up or left, the top or left inset comes after the
    // content, so its visible part is measured beyond the child's scroll extent: bottom 20, a
    // child of 100 and top 10, unscrolled with enough room, put the child 10 from the top.
    switch (c.appliedDirection()) {
    case AxisDirection::down:
        paintOffset = {cross, calculatePaintOffset(0, m_resolved.top)};
        break;
    case AxisDirection::up:
        paintOffset = {cross,
                       calculatePaintOffset(m_resolved.bottom + cg.scrollExtent,
                                            m_resolved.bottom + cg.scrollExtent + m_resolved.top)};
        break;
    case AxisDirection::right:
        paintOffset = {calculatePaintOffset(0, m_resolved.left), cross};
        break;
    case AxisDirection::left:
        paintOffset = {calculatePaintOffset(m_resolved.right + cg.scrollExtent,
                                            m_resolved.right + cg.scrollExtent + m_resolved.left),
                       cross};
        break;
    }
    physicalData(*m_child).paintOffset = paintOffset;
}

double RenderSliverPadding::childMainAxisPosition(const RenderObject&) const
{
    // Shrinks to 0 as the padding scrolls out of view, unlike childScrollOffset(), which returns
    // the full inset whatever the scroll position.
    return calculatePaintOffset(0, beforePadding());
}

double RenderSliverPadding::childCrossAxisPosition(const RenderObject&) const
{
    return crossAxisStartPadding();
}

double RenderSliverPadding::childScrollOffset(const RenderObject&) const
{
    return beforePadding();
}

void RenderSliverPadding::paint(PaintingContext& context, Offset offset)
{
    if (m_child && m_child->geometry().visible())
        context.paintChild(*m_child, offset + physicalData(*m_child).paintOffset);
}

bool RenderSliverPadding::hitTestChildren(BoxHitTestResult& result, double mainAxisPosition,
                                          double crossAxisPosition)
{
    if (!m_child || !m_child->geometry().visible())
        return false;
    const Offset paintOffset = physicalData(*m_child).paintOffset;
    // Two conversions are needed: the result gets the physical paint offset for its transform,
    // while the child sliver gets positions along the axes. With 20 of visible leading padding,
    // main position 35 becomes 15. The pop has to run on a miss as well, or later tests would keep
    // this offset.
    result.pushOffset(paintOffset);
    const bool hit = m_child->hitTest(result, mainAxisPosition - childMainAxisPosition(*m_child),
                                      crossAxisPosition - childCrossAxisPosition(*m_child));
    result.popTransform();
    return hit;
}

// RenderSliverCrossAxisConstrained

void RenderSliverCrossAxisConstrained::setMaxExtent(double maxExtent)
{
    // NaN must not be stored: it never equals itself, so every later call would mark a new layout.
    // Infinity is accepted and means no limit.
    if (std::isnan(maxExtent) || maxExtent < 0)
        maxExtent = 0;
    if (m_maxExtent == maxExtent)
        return;
    m_maxExtent = maxExtent;
    markNeedsLayout();
}

void RenderSliverCrossAxisConstrained::setAlignment(double alignment)
{
    // Clamped before the comparison, so that 3 after 1 counts as no change.
    alignment = safeClamp(alignment, -1, 1);
    if (m_alignment == alignment)
        return;
    m_alignment = alignment;
    markNeedsLayout();
}

EdgeInsets RenderSliverCrossAxisConstrained::resolvePadding() const
{
    const SliverConstraints& c = constraints();
    // Splits the space beyond the limit into insets on both sides. With 800 across and a limit of
    // 600, 200 is spare: alignment -1 gives 0 and 200, 0 gives 100 and 100, 1 gives 200 and 0. The
    // leading share is always left or top, whatever the text direction.
    const double spare = std::max(0.0, c.crossAxisExtent - m_maxExtent);
    const double leading = (m_alignment + 1) * spare / 2;
    const double trailing = spare - leading;
    if (c.axis() == Axis::vertical)
        return EdgeInsets::only(leading, 0, trailing, 0);
    return EdgeInsets::only(0, leading, 0, trailing);
}

// RenderProxySliver

void RenderProxySliver::setChild(RenderSliver* child)
{
    if (m_child == child)
        return;
    if (m_child)
        dropChild(*m_child);
    m_child = child;
    if (m_child)
        adoptChild(*m_child);
}

void RenderProxySliver::setupParentData(RenderObject& child)
{
    ensurePhysicalData(child, [this](RenderObject& c, std::unique_ptr<ParentData> d) {
        setParentData(c, std::move(d));
    });
}

void RenderProxySliver::visitChildren(const std::function<void(RenderObject&)>& visitor) const
{
    if (m_child)
        visitor(*m_child);
}

void RenderProxySliver::performLayout()
{
    if (!m_child) {
        setGeometry({});
        return;
    }
    m_child->layout(constraints(), ParentUsesSize::Yes);
    // The whole geometry is taken over, so a scroll offset correction from the child reaches the
    // viewport too.
    setGeometry(m_child->geometry());
}

void RenderProxySliver::paint(PaintingContext& context, Offset offset)
{
    if (m_child && m_child->geometry().visible())
        context.paintChild(*m_child, offset);
}

bool RenderProxySliver::hitTestChildren(BoxHitTestResult& result, double mainAxisPosition,
                                        double crossAxisPosition)
{
    // The position needs no conversion, as the child is painted at this sliver's own offset.
    return m_child && m_child->geometry().visible() &&
           m_child->hitTest(result, mainAxisPosition, crossAxisPosition);
}

// RenderSliverLayoutBuilder

void RenderSliverLayoutBuilder::markNeedsBuild()
{
    m_needsBuild = true;
    // The flag is read only in performLayout(), so a layout has to be requested along with it.
    markNeedsLayout();
}

void RenderSliverLayoutBuilder::performLayout()
{
    // The callback runs on request or when any constraint differs from the last build; the scroll
    // offset is one of them, so scrolling can trigger it. Without a callback this is a plain proxy
    // and the request stays pending.
    if (m_callback && (m_needsBuild || m_builtFor != constraints())) {
        // Cleared before the callback, so that a markNeedsBuild() made while it runs isn't lost.
        m_needsBuild = false;
        m_builtFor = constraints();
        m_callback(constraints());
    }
    // Comes after the callback, so a child that the callback sets is laid out in the same pass.
    RenderProxySliver::performLayout();
}

// RenderSliverOpacity

void RenderSliverOpacity::setOpacity(double opacity)
{
    opacity = safeClamp(opacity, 0, 1);
    if (m_opacity == opacity)
        return;
    m_opacity = opacity;
    // Opacity doesn't affect the geometry, so a repaint is enough.
    markNeedsPaint();
}

void RenderSliverOpacity::paint(PaintingContext& context, Offset offset)
{
    // Rounded to the nearest step: 0.5 gives 128, and 0.001 gives 0, in which case the child isn't
    // painted at all.
    const int alpha = int(std::lround(m_opacity * 255));
    if (alpha == 0 || !child())
        return;
    context.pushOpacity(offset, alpha, [this](PaintingContext& ctx, Offset o) {
        RenderProxySliver::paint(ctx, o);
    });
}

// RenderSliverOffstage

void RenderSliverOffstage::setOffstage(bool offstage)
{
    if (m_offstage == offstage)
        return;
    m_offstage = offstage;
    // Needs a layout and not just a repaint, because the geometry changes between zero and the
    // child's own.
    markNeedsLayout();
}

void RenderSliverOffstage::performLayout()
{
    // The child is laid out even while offstage, so its layout stays current; the zero geometry
    // set afterwards makes it take no room.
    RenderProxySliver::performLayout();
    if (m_offstage)
        setGeometry({});
}

void RenderSliverOffstage::paint(PaintingContext& context, Offset offset)
{
    // The flag must be checked here: the proxy looks at the child's geometry, which is still
    // visible, and not at this sliver's zero one.
    if (!m_offstage)
        RenderProxySliver::paint(context, offset);
}

bool RenderSliverOffstage::hitTestChildren(BoxHitTestResult& result, double mainAxisPosition,
                                           double crossAxisPosition)
{
    // Guarded for the same reason as paint(): the child's own geometry would still accept hits.
    return !m_offstage &&
           RenderProxySliver::hitTestChildren(result, mainAxisPosition, crossAxisPosition);
}

} // namespace tk
