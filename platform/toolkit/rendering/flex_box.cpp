/*
 * Lays out, measures and paints children in one row or column. Real layout and dry layout share
 * computeSizes, which takes the child-measuring step as a callback: it sizes inflexible children
 * first, then splits what is left among flexible ones. performLayout then compares the box's final
 * length with the children's total, keeps any shortfall in m_overflow for reporting and for
 * clipping in paint, and turns any surplus into gaps. Intrinsic size queries take a separate path,
 * which asks children for their intrinsic sizes and never lays them out.
 */
#include "toolkit/rendering/flex_box.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/rendering/painting_context.h"

#include <algorithm>
#include <cmath>

namespace tk {

namespace {

// Overflows smaller than this are rounding noise of fractional layouts, not a document's fault.
constexpr double kOverflowTolerance = 1e-6;

// Inverse of mainSize() and crossSize(): turns a main and cross pair back into width and height.
Size axisSize(Axis direction, double main, double cross)
{
    return direction == Axis::horizontal ? Size{main, cross} : Size{cross, main};
}

} // namespace

// Result of computeSizes. mainSize and crossSize have been through the incoming constraints, while
// allocated has not, so the difference between mainSize and allocated shows free space or
// overflow.
struct RenderFlex::Sizes {
    double mainSize = 0;
    double crossSize = 0;
    // The children's main extents plus the spacing between them.
    double allocated = 0;
    // The largest distance from a baseline-aligned child's cross start to its baseline.
    double maxAscent = 0;
};

// Null when the child has no parent data or data of another type; callers that may meet such a
// child treat it as not flexible.
FlexParentData* flexParentData(const RenderObject& child)
{
    return dynamic_cast<FlexParentData*>(child.parentData());
}

void RenderFlex::setConfig(const Config& config)
{
    if (config == m_config)
        return;
    m_config = config;
    markNeedsLayout();
}

// Existing flex data is kept, so factors already set on the child survive; other parent data is
// replaced.
void RenderFlex::setupParentData(RenderObject& child)
{
    if (!dynamic_cast<FlexParentData*>(child.parentData()))
        setParentData(child, std::make_unique<FlexParentData>());
}

double RenderFlex::mainSize(Size s) const
{
    return m_config.direction == Axis::horizontal ? s.width : s.height;
}

double RenderFlex::crossSize(Size s) const
{
    return m_config.direction == Axis::horizontal ? s.height : s.width;
}

double RenderFlex::spacing() const
{
    // NaN fails the comparison, so it ends up as 0 together with negative and infinite values, and
    // the sums built on this stay finite.
    return m_config.spacing > 0 && std::isfinite(m_config.spacing) ? m_config.spacing : 0;
}

// The flex factor that layout uses: negative factors and missing parent data count as 0, and so
// does any factor on an unbounded main axis, where there is no finite space to share. The flag
// limits the report to one per render object, although this runs up to twice per child in a pass.
int RenderFlex::effectiveFlex(const RenderBox& child, bool mainAxisBounded)
{
    const FlexParentData* data = flexParentData(child);
    const int flex = data ? std::max(0, data->flex) : 0;
    if (flex > 0 && !mainAxisBounded) {
        if (!m_unboundedFlexReported) {
            m_unboundedFlexReported = true;
            reportIssue(IssueKind::Layout,
                        typeName() + u" has children with a flex factor but its " +
                            (m_config.direction == Axis::horizontal ? u"width"_qs : u"height"_qs) +
                            u" is unbounded; they are laid out as if they had none. Give the " +
                            u"flex a bounded size, or remove Expanded and Flexible inside it");
        }
        return 0;
    }
    return flex;
}

// Measures the children through layoutChild and derives the box's size, without placing anything.
// Inflexible children must go first because the flexible shares depend on what they leave.
// withBaselines may be true only when layoutChild really lays the children out, since the baseline
// step reads their actual size.
RenderFlex::Sizes RenderFlex::computeSizes(const BoxConstraints& constraints,
                                           const ChildLayouter& layoutChild, bool withBaselines)
{
    const bool horizontal = m_config.direction == Axis::horizontal;
    const double maxMain = horizontal ? constraints.maxWidth : constraints.maxHeight;
    const double maxCross = horizontal ? constraints.maxHeight : constraints.maxWidth;
    const bool canFlex = maxMain < kInfinity;
    const bool stretch = m_config.crossAxisAlignment == CrossAxisAlignment::stretch;
    // Stretching to an unbounded cross axis is impossible; such children stay loose.
    const double minCross = stretch && maxCross < kInfinity ? maxCross : 0;
    // Swaps the pairs for a column, so the code below can think in main and cross extents only.
    // With stretch on a bounded cross axis minCross equals maxCross, which forces the child's
    // thickness.
    auto childConstraints = [&](double minMain, double maxMainExtent) {
        return horizontal ? BoxConstraints{minMain, maxMainExtent, minCross, maxCross}
                          : BoxConstraints{minCross, maxCross, minMain, maxMainExtent};
    };

    Sizes sizes;
    const std::vector<RenderBox*>& kids = children();
    int totalFlex = 0;
    double allocated = 0;
    for (RenderBox* child : kids) {
        const int flex = effectiveFlex(*child, canFlex);
        if (flex > 0) {
            totalFlex += flex;
            continue;
        }
        const Size s = layoutChild(*child, childConstraints(0, kInfinity));
        allocated += mainSize(s);
        sizes.crossSize = std::max(sizes.crossSize, crossSize(s));
    }
    // The max keeps the unsigned subtraction from wrapping when there are no children. Three
    // children with a spacing of 8 give 16.
    const double spacingTotal = spacing() * double(std::max<std::size_t>(1, kids.size()) - 1);
    if (totalFlex > 0) {
        // With maxMain 300, one inflexible child of 100 and a spacing total of 16, 184 is free;
        // factors 1 and 3 then get 46 and 138. If the inflexible children already fill the axis,
        // the clamp gives flexible ones a share of 0 instead of a negative extent.
        const double freeSpace = std::max(0.0, maxMain - allocated - spacingTotal);
        const double spacePerFlex = freeSpace / totalFlex;
        for (RenderBox* child : kids) {
            const int flex = effectiveFlex(*child, canFlex);
            if (flex <= 0)
                continue;
            const double maxExtent = spacePerFlex * flex;
            // A factor above 0 can only have come from flex parent data, so the pointer is not
            // null here.
            const bool tight = flexParentData(*child)->fit == FlexFit::tight;
            const Size s = layoutChild(*child, childConstraints(tight ? maxExtent : 0, maxExtent));
            // Adds what the child took, not its share. What a loose child leaves is not offered to
            // its siblings; it becomes free space for the main-axis alignment.
            allocated += mainSize(s);
            sizes.crossSize = std::max(sizes.crossSize, crossSize(s));
        }
    }
    sizes.allocated = allocated + spacingTotal;

    // Aligning baselines can need more room than the thickest child. Heights 30 and 40 with
    // ascents 20 and 12 give a maxAscent of 20 and a maxDescent of 28, so the row needs 48.
    // Children without a baseline count only by their height, already included above.
    if (withBaselines && horizontal &&
        m_config.crossAxisAlignment == CrossAxisAlignment::baseline) {
        const TextBaseline type = m_config.textBaseline.value_or(TextBaseline::alphabetic);
        double maxDescent = 0;
        for (RenderBox* child : kids) {
            if (const std::optional<double> ascent = child->distanceToBaseline(type)) {
                sizes.maxAscent = std::max(sizes.maxAscent, *ascent);
                maxDescent = std::max(maxDescent, child->size().height - *ascent);
            }
        }
        sizes.crossSize = std::max(sizes.crossSize, sizes.maxAscent + maxDescent);
    }

    // Filling the axis needs a finite maximum, so MainAxisSize::max on an unbounded axis falls
    // back to the children's total.
    const double idealMain =
        m_config.mainAxisSize == MainAxisSize::max && canFlex ? maxMain : sizes.allocated;
    // The constraints have the last word: they may cut the box below allocated, which is how an
    // overflow arises, or stretch it beyond.
    const Size constrained =
        constraints.constrain(axisSize(m_config.direction, idealMain, sizes.crossSize));
    sizes.mainSize = mainSize(constrained);
    sizes.crossSize = crossSize(constrained);
    return sizes;
}

// Sizes the box, then walks the children in order and gives each an offset. The size has to be set
// first, because the free space and the flipped positions are measured from the final extents.
void RenderFlex::performLayout()
{
    const Sizes sizes = computeSizes(
        constraints(),
        [](RenderBox& child, const BoxConstraints& c) {
            // The parent depends on the child's size here, so the child is laid out with
            // ParentUsesSize::Yes.
            child.layout(c, ParentUsesSize::Yes);
            return child.size();
        },
        true);
    setSize(axisSize(m_config.direction, sizes.mainSize, sizes.crossSize));
    const double actualMain = mainSize(size());
    const double actualCross = crossSize(size());
    // A box of 200 with 230 allocated gives -30: the overflow is 30 and no space remains to
    // distribute. With 260 allocated to a box of 320, the overflow is 0 and 60 remains.
    const double delta = actualMain - sizes.allocated;
    m_overflow = std::max(0.0, -delta);
    reportOverflow();

    const std::vector<RenderBox*>& kids = children();
    const double remaining = std::max(0.0, delta);
    const double count = double(kids.size());
    double leading = 0;
    double between = 0;
    // With 60 remaining and three children, spaceBetween puts 30 between neighbours, spaceAround
    // 20 with 10 at each end, and spaceEvenly 15 everywhere. The count checks avoid dividing by
    // zero; a lone child under spaceBetween stays at the start.
    switch (m_config.mainAxisAlignment) {
    case MainAxisAlignment::start:
        break;
    case MainAxisAlignment::end:
        leading = remaining;
        break;
    case MainAxisAlignment::center:
        leading = remaining / 2;
        break;
    case MainAxisAlignment::spaceBetween:
        between = count > 1 ? remaining / (count - 1) : 0;
        break;
    case MainAxisAlignment::spaceAround:
        between = count > 0 ? remaining / count : 0;
        leading = between / 2;
        break;
    case MainAxisAlignment::spaceEvenly:
        between = count > 0 ? remaining / (count + 1) : 0;
        leading = between;
        break;
    }
    // Configured spacing comes on top of the distributed gap, because allocated already includes
    // it and remaining therefore does not.
    between += spacing();

    const bool horizontal = m_config.direction == Axis::horizontal;
    const bool flipMain = horizontal ? m_config.textDirection == TextDirection::rtl
                                     : m_config.verticalDirection == VerticalDirection::up;
    const bool flipCross = horizontal ? m_config.verticalDirection == VerticalDirection::up
                                      : m_config.textDirection == TextDirection::rtl;
    const TextBaseline baselineType = m_config.textBaseline.value_or(TextBaseline::alphabetic);
    // When flipped, childMain tracks the right or bottom edge of the next child instead of its
    // left or top one. In a 300 wide rtl row with a gap of 10, a first child of 50 lands at 250
    // and the next one's right edge is 240.
    double childMain = flipMain ? actualMain - leading : leading;
    for (RenderBox* child : kids) {
        const double childCross = crossSize(child->size());
        double cross = 0;
        switch (m_config.crossAxisAlignment) {
        case CrossAxisAlignment::start:
        case CrossAxisAlignment::end:
            // Start without a flip and end with a flip both mean offset 0; the other two
            // combinations push the child to the far edge.
            cross = (m_config.crossAxisAlignment == CrossAxisAlignment::start) != flipCross
                        ? 0
                        : actualCross - childCross;
            break;
        case CrossAxisAlignment::center:
            cross = (actualCross - childCross) / 2;
            break;
        // A stretched child fills the cross axis, so 0 is its place; on an unbounded cross axis,
        // where it stayed loose, it also sits at 0.
        case CrossAxisAlignment::stretch:
            break;
        case CrossAxisAlignment::baseline:
            // Pushes each child down until its baseline meets the deepest one: ascents 20 and 12
            // give offsets 0 and 8. Children without a baseline, and children of a column, stay at
            // 0.
            if (horizontal) {
                if (const std::optional<double> ascent = child->distanceToBaseline(baselineType))
                    cross = sizes.maxAscent - *ascent;
            }
            break;
        }
        const double childMainSize = mainSize(child->size());
        if (flipMain)
            childMain -= childMainSize;
        setChildOffset(*child, horizontal ? Offset{childMain, cross} : Offset{cross, childMain});
        childMain = flipMain ? childMain - between : childMain + childMainSize + between;
    }
}

// Reports the first layout of an overflowing stretch only. A layout that fits clears the flag, so
// a later overflow is reported again.
void RenderFlex::reportOverflow()
{
    if (m_overflow <= kOverflowTolerance) {
        m_overflowReported = false;
        return;
    }
    if (m_overflowReported)
        return;
    m_overflowReported = true;
    const QString edge = m_config.direction == Axis::horizontal ? u"right"_qs : u"bottom"_qs;
    reportIssue(IssueKind::Layout, typeName() + u" overflowed by " +
                                       QString::number(m_overflow, 'f', 1) + u" pixels on the " +
                                       edge + u". Make the content smaller or let it wrap or " +
                                       u"scroll");
}

Size RenderFlex::computeDryLayout(const BoxConstraints& constraints)
{
    const Sizes sizes = computeSizes(
        constraints, [](RenderBox& child, const BoxConstraints& c) { return child.dryLayout(c); },
        false);
    return axisSize(m_config.direction, sizes.mainSize, sizes.crossSize);
}

// Computes an intrinsic size along sizingDirection, given the extent on the other axis; childSize
// asks a child the matching question. Whether sizingDirection is the main axis decides between
// summing children and taking the largest.
double RenderFlex::intrinsicSize(Axis sizingDirection, double extent,
                                 const std::function<double(RenderBox&, double)>& childSize)
{
    const std::vector<RenderBox*>& kids = children();
    const double spacingTotal = spacing() * double(std::max<std::size_t>(1, kids.size()) - 1);
    // Reads the factor directly instead of through effectiveFlex, so an intrinsic query never
    // raises the unbounded-flex report.
    auto flexOf = [](const RenderBox& child) {
        const FlexParentData* data = flexParentData(child);
        return data ? std::max(0, data->flex) : 0;
    };
    int totalFlex = 0;
    if (sizingDirection == m_config.direction) {
        // Along the main axis: inflexible children add up; flexible ones need as much per flex
        // unit as the most demanding of them.
        double inflexible = 0;
        double maxFlexFraction = 0;
        for (RenderBox* child : kids) {
            const int flex = flexOf(*child);
            totalFlex += flex;
            if (flex > 0)
                maxFlexFraction = std::max(maxFlexFraction, childSize(*child, extent) / flex);
            else
                inflexible += childSize(*child, extent);
        }
        // Flexible children wanting 50 at factor 1 and 60 at factor 2 need 50 and 30 per unit. The
        // larger wins, so they take 50 * 3 = 150 together and neither falls short.
        return maxFlexFraction * totalFlex + inflexible + spacingTotal;
    }
    // Across: `extent` is the main-axis room; flexible children get their share of what the
    // others leave.
    const bool horizontal = m_config.direction == Axis::horizontal;
    double inflexibleSpace = spacingTotal;
    double maxCross = 0;
    for (RenderBox* child : kids) {
        const int flex = flexOf(*child);
        totalFlex += flex;
        if (flex > 0)
            continue;
        // Inflexible children get unbounded main-axis room in layout, so their main extent is
        // estimated with their maximum intrinsic size; the cross size is then asked for at that
        // extent.
        const double main =
            horizontal ? child->maxIntrinsicWidth(kInfinity) : child->maxIntrinsicHeight(kInfinity);
        inflexibleSpace += main;
        maxCross = std::max(maxCross, childSize(*child, main));
    }
    if (totalFlex > 0) {
        // With an extent of 200, 80 of it taken and factors 1 and 2, a unit is 40 and the children
        // are asked at 40 and 80. The clamp keeps the share from going negative when the others
        // need more than extent.
        const double spacePerFlex = std::max(0.0, (extent - inflexibleSpace) / totalFlex);
        for (RenderBox* child : kids) {
            const int flex = flexOf(*child);
            if (flex > 0)
                maxCross = std::max(maxCross, childSize(*child, spacePerFlex * flex));
        }
    }
    return maxCross;
}

// In a row this is a main-axis query that adds children up; in a column it is a cross-axis query
// that takes the widest child. The three methods below follow the same pattern.
double RenderFlex::computeMinIntrinsicWidth(double height)
{
    return intrinsicSize(Axis::horizontal, height,
                         [](RenderBox& c, double e) { return c.minIntrinsicWidth(e); });
}

double RenderFlex::computeMaxIntrinsicWidth(double height)
{
    return intrinsicSize(Axis::horizontal, height,
                         [](RenderBox& c, double e) { return c.maxIntrinsicWidth(e); });
}

double RenderFlex::computeMinIntrinsicHeight(double width)
{
    return intrinsicSize(Axis::vertical, width,
                         [](RenderBox& c, double e) { return c.minIntrinsicHeight(e); });
}

double RenderFlex::computeMaxIntrinsicHeight(double width)
{
    return intrinsicSize(Axis::vertical, width,
                         [](RenderBox& c, double e) { return c.maxIntrinsicHeight(e); });
}

std::optional<double> RenderFlex::computeDistanceToActualBaseline(TextBaseline baseline)
{
    if (m_config.direction == Axis::vertical)
        return ContainerRenderBox::computeDistanceToActualBaseline(baseline);
    // A row's baseline is the highest of its children's.
    std::optional<double> highest;
    for (RenderBox* child : children()) {
        if (const std::optional<double> d = child->distanceToBaseline(baseline)) {
            // The child reports its baseline from its own top, so its offset is added before
            // comparing; the smallest y is the highest. The result is empty if no child has a
            // baseline.
            const double y = *d + childOffset(*child).dy;
            highest = highest ? std::min(*highest, y) : y;
        }
    }
    return highest;
}

// Relies on m_overflow from the last layout. The clip is pushed only when children really stick
// out on the main axis, so a box that fits paints without one.
void RenderFlex::paint(PaintingContext& context, Offset offset)
{
    if (m_overflow > kOverflowTolerance && m_config.clipBehavior != Clip::none) {
        context.pushClipRect(
            offset, Rect::fromOffsetAndSize({}, size()), m_config.clipBehavior,
            [this](PaintingContext& c, Offset o) { ContainerRenderBox::paint(c, o); });
        return;
    }
    ContainerRenderBox::paint(context, offset);
}

} // namespace tk
