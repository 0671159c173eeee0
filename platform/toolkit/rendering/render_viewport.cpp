/*
 * Lays out a run of slivers against a scroll offset, then paints, hit-tests and locates them. An
 * offset change marks layout dirty; performLayout() picks a fixed-size or a shrink-wrapped pass,
 * and both repeat layoutChildSequence() until the offset accepts the result or the cycle limit is
 * reached. That walk stores a layoutOffset on each child, which is then turned into the
 * paintOffset that painting, hit testing and offsetToReveal() share, so those three need a
 * finished layout.
 */
#include "toolkit/rendering/render_viewport.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/foundation/safe_clamp.h"
#include "toolkit/rendering/painting_context.h"
#include "toolkit/rendering/sliver_adapters.h"

#include <algorithm>
#include <cmath>

namespace tk {

namespace {

// The main-axis room a shrink-wrapping viewport lays out when nothing bounds it: enough for any
// screen, and a limit on the work an endless list can cause.
constexpr double kUnboundedShrinkWrapBudget = 100000;

// The cast is unchecked: it relies on setupParentData() having installed this type when the
// viewport adopted the child.
SliverPhysicalParentData& sliverData(const RenderSliver& child)
{
    return *static_cast<SliverPhysicalParentData*>(child.parentData());
}

} // namespace

ViewportOffset::~ViewportOffset() = default;

RenderViewport::RenderViewport() = default;
RenderViewport::~RenderViewport() = default;

void RenderViewport::setAxisDirection(AxisDirection direction)
{
    if (m_axisDirection == direction)
        return;
    m_axisDirection = direction;
    markNeedsLayout();
}

void RenderViewport::setCrossAxisDirection(AxisDirection direction)
{
    if (m_crossAxisDirection == direction)
        return;
    m_crossAxisDirection = direction;
    markNeedsLayout();
}

// The offset is a plain pointer that this class does not delete. While detached, only the pointer
// is stored, and attach() subscribes later.
void RenderViewport::setOffset(ViewportOffset* offset)
{
    if (m_offset == offset)
        return;
    m_offset = offset;
    if (attached())
        listenToOffset();
    markNeedsLayout();
}

void RenderViewport::listenToOffset()
{
    // Cancelled first, so that switching offsets or attaching again leaves at most one listener,
    // and a null offset leaves none.
    m_offsetSubscription.cancel();
    if (m_offset)
        m_offsetSubscription = m_offset->addListener([this] { markNeedsLayout(); });
}

void RenderViewport::attach(PipelineOwner& owner)
{
    RenderBox::attach(owner);
    listenToOffset();
}

void RenderViewport::detach()
{
    m_offsetSubscription.cancel();
    RenderBox::detach();
}

void RenderViewport::setShrinkWrap(bool shrinkWrap)
{
    if (m_shrinkWrap == shrinkWrap)
        return;
    m_shrinkWrap = shrinkWrap;
    markNeedsLayout();
}

void RenderViewport::setCacheExtent(double extent)
{
    // Bad extents are replaced before the comparison. NaN never equals itself, so comparing it raw
    // would mark layout dirty on every call.
    if (!std::isfinite(extent) || extent < 0)
        extent = kDefaultCacheExtent;
    if (m_cacheExtent == extent)
        return;
    m_cacheExtent = extent;
    markNeedsLayout();
}

void RenderViewport::setClipBehavior(Clip clip)
{
    if (m_clip == clip)
        return;
    m_clip = clip;
    markNeedsPaint();
}

// Children

void RenderViewport::setupParentData(RenderObject& child)
{
    if (!dynamic_cast<SliverPhysicalParentData*>(child.parentData()))
        setParentData(child, std::make_unique<SliverPhysicalParentData>());
}

void RenderViewport::insertChild(RenderSliver& child, std::size_t index)
{
    index = std::min(index, m_children.size());
    m_children.insert(m_children.begin() + std::ptrdiff_t(index), &child);
    adoptChild(child);
}

void RenderViewport::removeChild(RenderSliver& child)
{
    const auto it = std::find(m_children.begin(), m_children.end(), &child);
    // A sliver that is not in the list is left alone, because dropChild() would clear its parent
    // link even if it had another parent.
    if (it == m_children.end())
        return;
    m_children.erase(it);
    dropChild(child);
}

// Only reorders: nothing is adopted or dropped here, so the new order must hold exactly the
// current children.
void RenderViewport::setChildOrder(const std::vector<RenderSliver*>& order)
{
    if (order == m_children)
        return;
    m_children = order;
    markNeedsLayout();
}

void RenderViewport::visitChildren(const std::function<void(RenderObject&)>& visitor) const
{
    for (RenderSliver* child : m_children)
        visitor(*child);
}

// Intrinsics: along its axis a viewport's size depends on how far it scrolled, so it has none;
// across it, boxes shown whole have theirs, while lazy slivers have no size before layout.

void RenderViewport::throwIntrinsics() const
{
    throw LayoutError("RenderViewport does not support returning intrinsic dimensions: a "
                      "scrolling view cannot be measured before layout; give it a fixed size "
                      "instead of putting it in an intrinsic-size box");
}

// Returns the largest cross extent among the children, or nullopt as soon as one is not a box
// adapter, bare or inside a single padding. When scrolling vertically, a box 200 wide with insets
// of 16 on each side counts as 232. No children gives 0.
std::optional<double> RenderViewport::boxesCrossExtent(bool maximum)
{
    const bool vertical = axis() == Axis::vertical;
    double widest = 0;
    for (RenderSliver* sliver : m_children) {
        double insets = 0;
        if (auto* padding = dynamic_cast<RenderSliverPadding*>(sliver)) {
            const EdgeInsets e = padding->paddingToApply();
            insets = vertical ? e.horizontal() : e.vertical();
            sliver = padding->child();
        }
        // A padding without a child leaves sliver null here, which also ends in nullopt. An
        // adapter without a box still counts its insets.
        auto* adapter = dynamic_cast<RenderSliverToBoxAdapter*>(sliver);
        if (!adapter)
            return std::nullopt;
        double extent = 0;
        if (RenderBox* box = adapter->child()) {
            if (vertical)
                extent =
                    maximum ? box->maxIntrinsicWidth(kInfinity) : box->minIntrinsicWidth(kInfinity);
            else
                extent = maximum ? box->maxIntrinsicHeight(kInfinity)
                                 : box->minIntrinsicHeight(kInfinity);
        }
        widest = std::max(widest, extent + insets);
    }
    return widest;
}

double RenderViewport::crossAxisIntrinsic(bool maximum)
{
    const std::optional<double> extent = boxesCrossExtent(maximum);
    if (!extent)
        throwIntrinsics();
    return *extent;
}

// Width is the cross extent only when scrolling vertically; otherwise the call throws. The height
// argument is ignored, since boxes are measured with infinite room along the scroll axis.
double RenderViewport::computeMinIntrinsicWidth(double)
{
    if (axis() != Axis::vertical)
        throwIntrinsics();
    return crossAxisIntrinsic(false);
}
double RenderViewport::computeMaxIntrinsicWidth(double)
{
    if (axis() != Axis::vertical)
        throwIntrinsics();
    return crossAxisIntrinsic(true);
}
double RenderViewport::computeMinIntrinsicHeight(double)
{
    if (axis() != Axis::horizontal)
        throwIntrinsics();
    return crossAxisIntrinsic(false);
}
double RenderViewport::computeMaxIntrinsicHeight(double)
{
    if (axis() != Axis::horizontal)
        throwIntrinsics();
    return crossAxisIntrinsic(true);
}
Size RenderViewport::computeDryLayout(const BoxConstraints&)
{
    throwIntrinsics();
}

// Layout

void RenderViewport::performLayout()
{
    const BoxConstraints& c = constraints();
    const bool vertical = axis() == Axis::vertical;
    const double maxMain = vertical ? c.maxHeight : c.maxWidth;
    const double maxCross = vertical ? c.maxWidth : c.maxHeight;
    const double minCross = vertical ? c.minWidth : c.minHeight;
    double crossAxisExtent = maxCross;
    if (!std::isfinite(maxCross)) {
        // Unbounded across (a horizontal scroll view in a Column): boxes shown whole give their
        // own extent; lazy slivers cannot before they are laid out, so the view takes its
        // minimum, which is said once.
        const std::optional<double> boxes = boxesCrossExtent(true);
        crossAxisExtent = boxes ? std::max(minCross, *boxes) : minCross;
        if (!boxes && !m_unboundedCrossReported) {
            m_unboundedCrossReported = true;
            reportIssue(IssueKind::Layout,
                        QStringLiteral("A scrolling list was given unbounded %1 (a %2 list inside "
                                       "a %3?) and cannot measure its items; it is %4 px %1. "
                                       "Give it a %1")
                            .arg(vertical ? u"width" : u"height",
                                 vertical ? u"vertical" : u"horizontal",
                                 vertical ? u"Row" : u"Column", QString::number(minCross)));
        }
    }
    if (!m_shrinkWrap && !std::isfinite(maxMain) && !m_unboundedReported) {
        m_unboundedReported = true;
        reportIssue(IssueKind::Layout,
                    QStringLiteral("A scrolling view was given unbounded %1 (a list inside a "
                                   "%2?); it is laid out shrink-wrapped to its content")
                        .arg(vertical ? u"height" : u"width", vertical ? u"Column" : u"Row"));
    }
    // Without an offset, a local fixed one is used, so both layout paths can call m_offset without
    // null checks. It is recognised by its address below and the member goes back to null.
    FixedViewportOffset zero;
    if (!m_offset)
        m_offset = &zero;
    if (m_shrinkWrap || !std::isfinite(maxMain))
        layoutShrinkWrapped(maxMain, crossAxisExtent);
    else
        layoutNormally(maxMain, crossAxisExtent);
    if (m_offset == &zero)
        m_offset = nullptr;
    // Done once the size is set: for up and left, the paint offset is measured from the far edge
    // and needs the final size().
    for (RenderSliver* child : m_children)
        sliverData(*child).paintOffset = paintOffsetOf(*child);
}

// Takes the full main extent as its size, then repeats the child walk until the offset accepts the
// content range. Take an extent of 600, a cache of 250 and pixels at 100: centerOffset is -100, so
// the first sliver starts at layout offset 0 with scroll offset 100. remainingCache is 1100 - 150
// = 950 and the cache origin is -100, which covers scroll positions 0 to 950.
void RenderViewport::layoutNormally(double mainAxisExtent, double crossAxisExtent)
{
    const bool vertical = axis() == Axis::vertical;
    setSize(vertical ? Size{crossAxisExtent, mainAxisExtent}
                     : Size{mainAxisExtent, crossAxisExtent});
    int cycle = 0;
    for (; cycle < kMaxLayoutCycles; ++cycle) {
        m_offset->applyViewportDimension(mainAxisExtent);
        double pixels = m_offset->pixels();
        if (!std::isfinite(pixels)) {
            m_offset->correctBy(-pixels);
            pixels = 0;
        }
        // Reset on each pass, since layoutChildSequence() adds to these and a repeated pass would
        // count slivers twice.
        m_maxScrollExtent = 0;
        m_hasVisualOverflow = false;
        const double centerOffset = -pixels;
        const double remainingPaint = safeClamp(mainAxisExtent - centerOffset, 0, mainAxisExtent);
        const double fullCache = mainAxisExtent + 2 * m_cacheExtent;
        const double remainingCache =
            safeClamp(fullCache - (centerOffset + m_cacheExtent), 0, fullCache);
        // Pulled past the start, with pixels at -50 and an extent of 600, this passes scroll
        // offset 0, overlap -50, layout offset 50 and 550 left to paint. A centerOffset beyond the
        // extent stays unclamped, so the content keeps its true distance.
        const double correction = layoutChildSequence(
            std::max(0.0, -centerOffset), std::min(0.0, -centerOffset),
            centerOffset >= mainAxisExtent ? centerOffset
                                           : safeClamp(centerOffset, 0, mainAxisExtent),
            remainingPaint, mainAxisExtent, crossAxisExtent, remainingCache,
            safeClamp(centerOffset, -m_cacheExtent, 0));
        if (correction != 0) {
            m_offset->correctBy(correction);
            continue;
        }
        // With 1000 of content in an extent of 600 the range is 0 to 400; with 300 it is 0 to 0. A
        // false return starts another pass, which reads pixels() again.
        if (m_offset->applyContentDimensions(0, std::max(0.0, m_maxScrollExtent - mainAxisExtent)))
            break;
    }
    if (cycle == kMaxLayoutCycles && !m_cyclesReported) {
        m_cyclesReported = true;
        reportIssue(IssueKind::Layout,
                    QStringLiteral("A scrolling view did not settle after %1 layout passes; its "
                                   "slivers keep correcting the scroll offset")
                        .arg(kMaxLayoutCycles));
    }
}

// Lays the children out with all the room allowed, then takes the size they need, which is why
// setSize() comes last. With a maximum of 500 and no minimum, content of 350 gives an extent of
// 350 and nothing to scroll; content of 800 gives 500 and a range of 0 to 300.
void RenderViewport::layoutShrinkWrapped(double maxMainAxisExtent, double crossAxisExtent)
{
    const BoxConstraints& c = constraints();
    const bool vertical = axis() == Axis::vertical;
    const double budget =
        std::isfinite(maxMainAxisExtent) ? maxMainAxisExtent : kUnboundedShrinkWrapBudget;
    double mainExtent = 0;
    int cycle = 0;
    for (; cycle < kMaxLayoutCycles; ++cycle) {
        double pixels = m_offset->pixels();
        if (!std::isfinite(pixels)) {
            m_offset->correctBy(-pixels);
            pixels = 0;
        }
        m_maxScrollExtent = 0;
        m_shrinkWrapExtent = 0;
        m_hasVisualOverflow = false;
        // The full cache extent is passed as the origin, and layoutChildSequence() trims it to
        // what lies behind the scroll offset. At pixels 0 that leaves the budget plus one cache
        // extent for the first sliver.
        const double correction =
            layoutChildSequence(std::max(0.0, pixels), std::min(0.0, pixels), 0, budget, budget,
                                crossAxisExtent, budget + 2 * m_cacheExtent, -m_cacheExtent);
        if (correction != 0) {
            m_offset->correctBy(correction);
            continue;
        }
        const double minMain = vertical ? c.minHeight : c.minWidth;
        mainExtent = safeClamp(m_shrinkWrapExtent, minMain, budget);
        // Both calls are made before either result is tested, so a rejected dimension does not
        // skip the content range.
        const bool dimensionAccepted = m_offset->applyViewportDimension(mainExtent);
        const bool contentAccepted =
            m_offset->applyContentDimensions(0, std::max(0.0, m_maxScrollExtent - mainExtent));
        if (dimensionAccepted && contentAccepted)
            break;
    }
    if (cycle == kMaxLayoutCycles && !m_cyclesReported) {
        m_cyclesReported = true;
        reportIssue(IssueKind::Layout,
                    QStringLiteral("A scrolling view did not settle after %1 layout passes")
                        .arg(kMaxLayoutCycles));
    }
    setSize(vertical ? Size{crossAxisExtent, mainExtent} : Size{mainExtent, crossAxisExtent});
}

// Lays out the slivers in order, giving each what its predecessors left over. scrollOffset falls
// by each scroll extent: from 500, a first sliver 300 long leaves 200 for the second. Returns 0
// when done, or the first nonzero correction; later slivers are then not laid out in this pass and
// the caller must start again.
double RenderViewport::layoutChildSequence(double scrollOffset, double overlap, double layoutOffset,
                                           double remainingPaintExtent, double mainAxisExtent,
                                           double crossAxisExtent, double remainingCacheExtent,
                                           double cacheOrigin)
{
    const double initialLayoutOffset = layoutOffset;
    // The furthest painted edge so far. Its lead over layoutOffset is the next sliver's overlap:
    // how much of its start an earlier sliver already covers.
    double maxPaintOffset = layoutOffset + overlap;
    double precedingScrollExtent = 0;
    const ScrollDirection userDirection = m_offset->userScrollDirection();
    for (RenderSliver* child : m_children) {
        const double sliverScrollOffset = scrollOffset <= 0 ? 0 : scrollOffset;
        // The cache area cannot start ahead of the sliver itself. With a cache origin of -250 and
        // a scroll offset of 100, the origin becomes -100 and the correction -150, which also
        // comes off the remaining cache extent.
        const double correctedCacheOrigin = std::max(cacheOrigin, -sliverScrollOffset);
        const double cacheExtentCorrection = cacheOrigin - correctedCacheOrigin;
        SliverConstraints sc;
        sc.axisDirection = m_axisDirection;
        sc.growthDirection = GrowthDirection::forward;
        sc.userScrollDirection = userDirection;
        sc.scrollOffset = sliverScrollOffset;
        sc.precedingScrollExtent = precedingScrollExtent;
        sc.overlap = maxPaintOffset - layoutOffset;
        sc.remainingPaintExtent =
            std::max(0.0, remainingPaintExtent - layoutOffset + initialLayoutOffset);
        sc.crossAxisExtent = crossAxisExtent;
        sc.crossAxisDirection = m_crossAxisDirection;
        sc.viewportMainAxisExtent = mainAxisExtent;
        sc.remainingCacheExtent = std::max(0.0, remainingCacheExtent + cacheExtentCorrection);
        sc.cacheOrigin = correctedCacheOrigin;
        child->layout(sc, ParentUsesSize::Yes);
        const SliverGeometry& g = child->geometry();
        if (g.scrollOffsetCorrection && *g.scrollOffsetCorrection != 0)
            return *g.scrollOffsetCorrection;
        const double effectiveLayoutOffset = layoutOffset + g.paintOrigin;
        // layoutOffset grows by layout extents, not scroll extents, so an unseen sliver past the
        // visible part gets its distance in scroll terms instead. At pixels 100 after 1000 of
        // content, scrollOffset is -900 and the stored offset 900, which offsetToReveal() turns
        // back into 1000.
        sliverData(*child).layoutOffset = g.visible() || scrollOffset > 0
                                              ? effectiveLayoutOffset
                                              : -scrollOffset + initialLayoutOffset;
        maxPaintOffset = std::max(effectiveLayoutOffset + g.paintExtent, maxPaintOffset);
        scrollOffset -= g.scrollExtent;
        precedingScrollExtent += g.scrollExtent;
        layoutOffset += g.layoutExtent();
        // A sliver that cached nothing leaves both values alone. Otherwise the origin moves
        // towards 0: from -250, a cache extent of 50 leaves -200 for the next sliver.
        if (g.cacheExtent() != 0) {
            remainingCacheExtent -= g.cacheExtent() - cacheExtentCorrection;
            cacheOrigin = std::min(correctedCacheOrigin + g.cacheExtent(), 0.0);
        }
        // Two separate totals: scroll extents give the scroll range, maximum paint extents the
        // shrink-wrapped size.
        m_maxScrollExtent += g.scrollExtent;
        m_shrinkWrapExtent += g.maxPaintExtent;
        if (g.hasVisualOverflow)
            m_hasVisualOverflow = true;
    }
    return 0;
}

// Turns a distance from the leading edge into an offset from the top left. For up, a sliver at
// layout offset 0 that paints 100 in a height of 600 goes to 600 - 0 - 100 = 500.
Offset RenderViewport::paintOffsetOf(const RenderSliver& child) const
{
    const double layoutOffset = sliverData(child).layoutOffset;
    const double paintExtent = child.geometry().paintExtent;
    switch (m_axisDirection) {
    case AxisDirection::down:
        return {0, layoutOffset};
    case AxisDirection::up:
        return {0, size().height - layoutOffset - paintExtent};
    case AxisDirection::right:
        return {layoutOffset, 0};
    case AxisDirection::left:
        return {size().width - layoutOffset - paintExtent, 0};
    }
    return {};
}

// Computes the scroll offset that places the target at the given alignment, 0 being the leading
// edge and 1 the trailing one. In an extent of 600 at pixels 200, a target 100 long and now 700
// down has a leading edge of 900: alignment 0 gives 900, 0.5 gives 650 and 1 gives 400. The result
// is not clamped to the scroll range.
std::optional<RenderViewport::RevealedOffset>
RenderViewport::offsetToReveal(const RenderObject& target, double alignment,
                               std::optional<Rect> rect) const
{
    // The target's rectangle in this viewport's coordinates, through every parent's transform.
    std::vector<const RenderObject*> chain;
    const RenderObject* node = &target;
    for (; node && node != this; node = node->parent())
        chain.push_back(node);
    // The walk ends on null when the target is not below this viewport; the chain is empty when
    // the target is the viewport itself.
    if (node != this || chain.empty())
        return std::nullopt;
    const RenderSliver* sliver = dynamic_cast<const RenderSliver*>(chain.back());
    if (!sliver)
        return std::nullopt;
    Matrix4 transform;
    const RenderObject* parentNode = this;
    // Runs from the viewport's own child down to the target, since each parent maps only its
    // direct child.
    for (std::size_t i = chain.size(); i-- > 0;) {
        parentNode->applyChildPaintTransform(*chain[i], transform);
        parentNode = chain[i];
    }
    Rect local = rect.value_or(target.paintBounds());
    const Rect inViewport = Rect::fromPoints(transform.transformPoint(local.topLeft()),
                                             transform.transformPoint(local.bottomRight()));
    const bool vertical = axis() == Axis::vertical;
    const double viewportExtent = vertical ? size().height : size().width;
    const double targetExtent = vertical ? inViewport.height() : inViewport.width();
    // The target's leading edge in scroll coordinates: where it is now plus how far we scrolled.
    double leading = 0;
    switch (m_axisDirection) {
    case AxisDirection::down:
        leading = inViewport.top;
        break;
    case AxisDirection::up:
        leading = size().height - inViewport.bottom;
        break;
    case AxisDirection::right:
        leading = inViewport.left;
        break;
    case AxisDirection::left:
        leading = size().width - inViewport.right;
        break;
    }
    const double pixels = m_offset ? m_offset->pixels() : 0;
    const double offset = pixels + leading - alignment * (viewportExtent - targetExtent);
    return RevealedOffset{offset, inViewport};
}

// Paint and hit testing

void RenderViewport::paint(PaintingContext& context, Offset offset)
{
    auto paintContents = [this](PaintingContext& ctx, Offset origin) {
        // Later slivers first, so earlier ones (pinned headers) paint over what scrolls under.
        for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
            RenderSliver* child = *it;
            if (child->hasGeometry() && child->geometry().visible())
                ctx.paintChild(*child, origin + sliverData(*child).paintOffset);
        }
    };
    // The overflow flag comes from the last layout; when nothing overflows, the clip is skipped
    // whatever its setting.
    if (m_hasVisualOverflow && m_clip != Clip::none)
        context.pushClipRect(offset, Rect::fromOffsetAndSize({}, size()), m_clip, paintContents);
    else
        paintContents(context, offset);
}

// Goes forwards, the opposite of paint(), so the sliver painted on top is asked first and the
// first hit ends the search.
bool RenderViewport::hitTestChildren(BoxHitTestResult& result, Offset position)
{
    const bool vertical = axis() == Axis::vertical;
    for (RenderSliver* child : m_children) {
        if (!child->hasGeometry() || !child->geometry().visible())
            continue;
        const Offset origin = sliverData(*child).paintOffset;
        const bool hit =
            result.addWithPaintOffset(origin, position, [&](BoxHitTestResult& r, Offset local) {
                const double paintExtent = child->geometry().paintExtent;
                double main = vertical ? local.dy : local.dx;
                const double cross = vertical ? local.dx : local.dy;
                // Slivers count from their leading edge, which reversed directions put at the
                // bottom or right. A point 30 from the top of a sliver painting 100 becomes 70.
                if (axisDirectionIsReversed(m_axisDirection))
                    main = paintExtent - main;
                return child->hitTest(r, main, cross);
            });
        if (hit)
            return true;
    }
    return false;
}

// Uses the same paintOffset as paint(), so mapped coordinates agree with what is drawn. A child
// without sliver parent data leaves the transform unchanged.
void RenderViewport::applyChildPaintTransform(const RenderObject& child, Matrix4& transform) const
{
    if (const auto* data = dynamic_cast<const SliverPhysicalParentData*>(child.parentData()))
        transform.translate(data->paintOffset.dx, data->paintOffset.dy);
}

void RenderViewport::applyPaintTransform(const RenderBox& child, Matrix4& transform) const
{
    applyChildPaintTransform(child, transform);
}

} // namespace tk
