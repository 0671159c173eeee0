/*
 * Lays out, paints and hit-tests several child slivers as one sliver, either one after another
 * along the scroll axis or side by side across it. Each layout derives constraints for a child,
 * lays it out, records its position in its parent data and folds its geometry into that of the
 * group. The recorded positions become paint offsets only at the end, once they are final and the
 * group's geometry is set; painting and hit testing then read them. A scroll offset correction
 * from a child ends the pass early and becomes the group's whole result.
 */
#include "toolkit/rendering/sliver_groups.h"

#include "toolkit/rendering/painting_context.h"
#include "toolkit/rendering/sliver_adapters.h"

#include <algorithm>

namespace tk {

// RenderSliverGroup

SliverGroupParentData& RenderSliverGroup::groupData(const RenderObject& child)
{
    // The cast is unchecked and relies on setupParentData, so this may be called only for children
    // of a group.
    return *static_cast<SliverGroupParentData*>(child.parentData());
}

void RenderSliverGroup::setupParentData(RenderObject& child)
{
    // Data already of this type is kept, along with any flex set on it; missing data or data of
    // another type is replaced.
    if (!dynamic_cast<SliverGroupParentData*>(child.parentData()))
        setParentData(child, std::make_unique<SliverGroupParentData>());
}

void RenderSliverGroup::insertChild(RenderSliver& child, std::size_t index)
{
    // An index past the end appends: with 3 children, index 7 becomes 3.
    index = std::min(index, m_children.size());
    m_children.insert(m_children.begin() + std::ptrdiff_t(index), &child);
    adoptChild(child);
}

void RenderSliverGroup::removeChild(RenderSliver& child)
{
    const auto it = std::find(m_children.begin(), m_children.end(), &child);
    // A sliver that is not in the list is left alone, so dropChild runs only for linked children.
    if (it == m_children.end())
        return;
    m_children.erase(it);
    dropChild(child);
}

void RenderSliverGroup::setChildOrder(const std::vector<RenderSliver*>& order)
{
    if (order == m_children)
        return;
    // Nothing is adopted or dropped here, so the new list must hold exactly the children already
    // linked.
    m_children = order;
    markNeedsLayout();
}

void RenderSliverGroup::visitChildren(const std::function<void(RenderObject&)>& visitor) const
{
    for (RenderSliver* child : m_children)
        visitor(*child);
}

double RenderSliverGroup::childMainAxisPosition(const RenderObject& child) const
{
    return groupData(child).mainAxisPosition;
}

double RenderSliverGroup::childCrossAxisPosition(const RenderObject& child) const
{
    return groupData(child).crossAxisPosition;
}

void RenderSliverGroup::placeChildren()
{
    for (RenderSliver* child : m_children) {
        SliverGroupParentData& data = groupData(*child);
        data.paintOffset = paintOffsetFor(data.mainAxisPosition, child->geometry().paintExtent,
                                          data.crossAxisPosition);
    }
}

void RenderSliverGroup::paint(PaintingContext& context, Offset offset)
{
    for (RenderSliver* child : m_children) {
        // A layout cut short by a scroll correction can leave later children without geometry, so
        // that is checked before it is read.
        if (child->hasGeometry() && child->geometry().visible())
            context.paintChild(*child, offset + groupData(*child).paintOffset);
    }
}

bool RenderSliverGroup::hitTestChildren(BoxHitTestResult& result, double mainAxisPosition,
                                        double crossAxisPosition)
{
    // The child painted last is on top.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        RenderSliver& child = **it;
        if (!child.hasGeometry() || !child.geometry().visible())
            continue;
        result.pushOffset(groupData(child).paintOffset);
        // The child gets the position relative to its own start: 100 in the group is 20 for a
        // child at 80. The result is stored so that the pushed offset is popped on a hit as well
        // as on a miss.
        const bool hit = child.hitTest(result, mainAxisPosition - childMainAxisPosition(child),
                                       crossAxisPosition - childCrossAxisPosition(child));
        result.popTransform();
        if (hit)
            return true;
    }
    return false;
}

// RenderSliverMainAxisGroup

double RenderSliverMainAxisGroup::childScrollOffset(const RenderObject& child) const
{
    // Sum of the scroll extents of the children before this one; unlike the main-axis position, it
    // ignores scrolling and pinning.
    return groupData(child).layoutOffset;
}

void RenderSliverMainAxisGroup::performLayout()
{
    const SliverConstraints& c = constraints();
    double scrollExtent = 0;
    double maxPaintExtent = 0;
    double obstruction = 0;
    bool overflow = false;
    for (RenderSliver* child : children()) {
        const double beforePaint = calculatePaintOffset(0, scrollExtent);
        SliverConstraints cc = c;
        // Each child sees only the scrolling past its own start. With the group scrolled by 150
        // and a first child 100 long, the first gets 150, the second 50, and a child starting at
        // 300 gets 0.
        cc.scrollOffset = std::max(0.0, c.scrollOffset - scrollExtent);
        cc.cacheOrigin = std::min(0.0, c.cacheOrigin + scrollExtent);
        cc.overlap = std::max(0.0, c.overlap - beforePaint);
        cc.remainingPaintExtent = std::max(0.0, c.remainingPaintExtent - beforePaint);
        cc.remainingCacheExtent =
            std::max(0.0, c.remainingCacheExtent - calculateCacheOffset(0, scrollExtent));
        cc.precedingScrollExtent = c.precedingScrollExtent + scrollExtent;
        child->layout(cc, ParentUsesSize::Yes);
        const SliverGeometry& g = child->geometry();
        // The children after this one are not laid out in this pass, and placeChildren is skipped.
        if (g.scrollOffsetCorrection) {
            SliverGeometry correction;
            correction.scrollOffsetCorrection = g.scrollOffsetCorrection;
            setGeometry(correction);
            return;
        }
        SliverGroupParentData& data = groupData(*child);
        data.layoutOffset = scrollExtent;
        data.mainAxisPosition = beforePaint + g.paintOrigin;
        data.crossAxisPosition = 0;
        scrollExtent += g.scrollExtent;
        maxPaintExtent += g.maxPaintExtent;
        obstruction += g.maxScrollObstructionExtent;
        overflow = overflow || g.hasVisualOverflow;
    }
    // A child that paints past its own scroll extent (a pinned header) stays inside the group:
    // as the group's end scrolls in, it is pushed out with it.
    const double groupEnd = scrollExtent - c.scrollOffset;
    // This needs a second loop because the group's end is known only once all scroll extents are
    // summed. With a total of 500 scrolled by 470 the end is at 30, so a header painting 50 at
    // position 0 moves to -20.
    double paintEnd = 0;
    for (RenderSliver* child : children()) {
        SliverGroupParentData& data = groupData(*child);
        const double paintExtent = child->geometry().paintExtent;
        if (data.mainAxisPosition + paintExtent > groupEnd)
            data.mainAxisPosition = groupEnd - paintExtent;
        paintEnd = std::max(paintEnd, data.mainAxisPosition + paintExtent);
    }
    const double layoutExtent = calculatePaintOffset(0, scrollExtent);
    SliverGeometry g;
    g.scrollExtent = scrollExtent;
    // A pinned child can paint beyond the room the group takes in layout, so the larger end
    // counts. The upper bound is kept from going negative because std::clamp needs ordered bounds.
    g.paintExtent =
        std::clamp(std::max(layoutExtent, paintEnd), 0.0, std::max(0.0, c.remainingPaintExtent));
    g.layoutExtentValue = std::min(layoutExtent, g.paintExtent);
    g.cacheExtentValue = calculateCacheOffset(0, scrollExtent);
    g.maxPaintExtent = maxPaintExtent;
    g.maxScrollObstructionExtent = obstruction;
    g.hasVisualOverflow =
        overflow || c.scrollOffset > 0 || scrollExtent > c.scrollOffset + c.remainingPaintExtent;
    setGeometry(g);
    placeChildren();
}

// RenderSliverCrossAxisGroup

std::vector<double> RenderSliverCrossAxisGroup::childCrossAxisExtents() const
{
    return m_extents;
}

void RenderSliverCrossAxisGroup::performLayout()
{
    const SliverConstraints& c = constraints();
    const std::vector<RenderSliver*>& kids = children();
    m_extents.assign(kids.size(), 0);

    // Columns of a fixed maximum take their room first, in order; the flexible ones share the
    // rest by their flex.
    double remaining = std::max(0.0, c.crossAxisExtent);
    int totalFlex = 0;
    std::vector<int> flexes(kids.size(), 0);
    for (std::size_t i = 0; i < kids.size(); ++i) {
        const SliverGroupParentData& data = groupData(*kids[i]);
        const auto* constrained = dynamic_cast<const RenderSliverCrossAxisConstrained*>(kids[i]);
        // A flex set on the child wins over its maximum. An infinite maximum takes all that
        // remains, leaving 0 for the columns after it.
        if (!data.crossAxisFlex && constrained) {
            m_extents[i] = std::min(constrained->maxExtent(), remaining);
            remaining -= m_extents[i];
        } else {
            // Flex is at least 1, so a 0 in flexes marks a fixed column and the division below
            // never has a zero total.
            flexes[i] = std::max(1, data.crossAxisFlex.value_or(1));
            totalFlex += flexes[i];
        }
    }
    // In a width of 500, a column with maximum 200 leaves 300; flexes 1 and 2 then get 100 and
    // 200.
    for (std::size_t i = 0; i < kids.size(); ++i) {
        if (flexes[i] > 0)
            m_extents[i] = remaining * flexes[i] / totalFlex;
    }

    const bool reversed = axisDirectionIsReversed(c.crossAxisDirection);
    double crossStart = 0;
    SliverGeometry g;
    for (std::size_t i = 0; i < kids.size(); ++i) {
        RenderSliver& child = *kids[i];
        // Only the cross-axis extent differs between columns; the shared scroll offset makes them
        // scroll together.
        SliverConstraints cc = c;
        cc.crossAxisExtent = m_extents[i];
        child.layout(cc, ParentUsesSize::Yes);
        const SliverGeometry& cg = child.geometry();
        if (cg.scrollOffsetCorrection) {
            SliverGeometry correction;
            correction.scrollOffsetCorrection = cg.scrollOffsetCorrection;
            setGeometry(correction);
            return;
        }
        SliverGroupParentData& data = groupData(child);
        data.layoutOffset = 0;
        data.mainAxisPosition = cg.paintOrigin;
        // Reversed, the first column sits at the far end: 200 wide in 500, it starts at 300
        // instead of 0.
        data.crossAxisPosition =
            reversed ? c.crossAxisExtent - crossStart - m_extents[i] : crossStart;
        crossStart += m_extents[i];

        // The longest column decides: scroll extents of 300 and 900 make the group 900 long.
        g.scrollExtent = std::max(g.scrollExtent, cg.scrollExtent);
        g.paintExtent = std::max(g.paintExtent, cg.paintExtent);
        g.layoutExtentValue = std::max(g.layoutExtentValue.value_or(0), cg.layoutExtent());
        g.cacheExtentValue = std::max(g.cacheExtentValue.value_or(0), cg.cacheExtent());
        g.hitTestExtentValue = std::max(g.hitTestExtentValue.value_or(0), cg.hitTestExtent());
        g.maxPaintExtent = std::max(g.maxPaintExtent, cg.maxPaintExtent);
        g.maxScrollObstructionExtent =
            std::max(g.maxScrollObstructionExtent, cg.maxScrollObstructionExtent);
        g.hasVisualOverflow = g.hasVisualOverflow || cg.hasVisualOverflow;
    }
    g.paintExtent = std::min(g.paintExtent, std::max(0.0, c.remainingPaintExtent));
    // Runs after the paint extent is capped, so that the layout extent cannot exceed it; with no
    // children it is set to 0.
    g.layoutExtentValue = std::min(g.layoutExtentValue.value_or(0), g.paintExtent);
    setGeometry(g);
    placeChildren();
}

} // namespace tk
