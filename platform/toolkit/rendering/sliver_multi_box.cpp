/*
 * Builds, lays out, places, paints and hit-tests box children that are kept in a map by index.
 * performLayout runs a subclass's layoutChildren inside the manager's scope; that method picks an
 * index range, gets boxes through obtainChild, writes their layout offsets, hands the range to
 * collectGarbage and sets the geometry. placeChildren then turns layout offsets into paint
 * offsets. The recorded range, m_first to m_last, together with the keptAlive flag, tells painting
 * and hit testing which children count, so a layoutChildren has to record it on each way out.
 */
#include "toolkit/rendering/sliver_multi_box.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/rendering/painting_context.h"

#include <cmath>
#include <limits>

namespace tk {

namespace {

// Absorbs rounding when offsets are divided into indices: 0.3 / 0.1 comes out just below 3 in
// doubles, and without this margin its floor would be 2.
constexpr double kPrecision = 1e-9;

// Indices are ints; a range computed from offsets may exceed them.
int clampedIndex(double value)
{
    // Written as a negation so that NaN ends up as 0 too.
    if (!(value > 0))
        return 0;
    // Converting a double beyond the int range is undefined in C++, so the limit is tested before
    // the cast.
    return value >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                            : int(value);
}

} // namespace

SliverChildManager::~SliverChildManager() = default;

// RenderSliverMultiBoxAdaptor

void RenderSliverMultiBoxAdaptor::setupParentData(RenderObject& child)
{
    // Data of the right type is left in place, which keeps the offsets and flags already stored in
    // it. dataOf casts without a check and relies on this type.
    if (!dynamic_cast<SliverMultiBoxParentData*>(child.parentData()))
        setParentData(child, std::make_unique<SliverMultiBoxParentData>());
}

void RenderSliverMultiBoxAdaptor::insertChild(RenderBox& child, int index)
{
    // An index holds one box: a different box already there is unlinked first, while inserting the
    // same box again leaves it in place.
    if (auto it = m_children.find(index); it != m_children.end() && it->second != &child)
        removeChild(*it->second);
    m_children[index] = &child;
    adoptChild(child);
    // Written after adoption, since dataOf needs the child to carry this sliver's kind of parent
    // data.
    dataOf(child).index = index;
}

void RenderSliverMultiBoxAdaptor::removeChild(RenderBox& child)
{
    // Searches by box rather than by the stored index, so a box that is not in the map is simply
    // ignored. The return matters: the iterator is no longer valid after the erase.
    for (auto it = m_children.begin(); it != m_children.end(); ++it) {
        if (it->second == &child) {
            m_children.erase(it);
            dropChild(child);
            return;
        }
    }
}

void RenderSliverMultiBoxAdaptor::visitChildren(
    const std::function<void(RenderObject&)>& visitor) const
{
    // Goes in index order and includes children kept alive out of range, which painting and hit
    // testing skip.
    for (const auto& [index, child] : m_children)
        visitor(*child);
}

std::optional<int> RenderSliverMultiBoxAdaptor::childCount() const
{
    // No manager means no children, which differs from an empty optional: that stands for a list
    // without a known end.
    if (!m_manager)
        return 0;
    std::optional<int> count = m_manager->childCount();
    if (count && *count < 0)
        count = 0;
    return count;
}

RenderBox* RenderSliverMultiBoxAdaptor::obtainChild(int index)
{
    if (index < 0)
        return nullptr;
    // The count is checked before the map, so a child still linked beyond a reduced count is not
    // handed out again.
    if (const std::optional<int> count = childCount(); count && index >= *count)
        return nullptr;
    if (auto it = m_children.find(index); it != m_children.end()) {
        // A child coming back into range takes part in layout, painting and hit testing again;
        // left set, the flag would keep it invisible.
        dataOf(*it->second).keptAlive = false;
        return it->second;
    }
    if (!m_manager)
        return nullptr;
    RenderBox* child = m_manager->createChild(index);
    if (child)
        dataOf(*child).keptAlive = false;
    return child;
}

void RenderSliverMultiBoxAdaptor::collectGarbage(int first, int last)
{
    // Recorded before anything is dropped. The pair (0, -1) is the empty range, which drops or
    // keeps alive every child.
    m_first = first;
    m_last = last;
    // Indices are gathered first because removal erases from m_children, which would invalidate
    // the iterator of the loop above.
    std::vector<int> drop;
    for (const auto& [index, child] : m_children) {
        if (index >= first && index <= last)
            continue;
        if (m_manager && m_manager->keepAlive(index))
            dataOf(*child).keptAlive = true;
        else
            drop.push_back(index);
    }
    for (int index : drop) {
        if (m_manager)
            m_manager->removeChild(index);
        // A manager that did not remove it: the link goes anyway.
        if (auto it = m_children.find(index); it != m_children.end())
            removeChild(*it->second);
    }
}

void RenderSliverMultiBoxAdaptor::setEmptyGeometry()
{
    SliverGeometry g;
    setGeometry(g);
}

void RenderSliverMultiBoxAdaptor::performLayout()
{
    if (m_manager)
        m_manager->runLayout([this] { layoutChildren(); });
    else
        layoutChildren();
    // Runs after layoutChildren because paintOffsetFor works from the geometry set there.
    placeChildren();
}

void RenderSliverMultiBoxAdaptor::placeChildren()
{
    const double scrollOffset = constraints().scrollOffset;
    // Starts at the first index in range; with the empty range (0, -1) the loop ends at once.
    for (auto it = m_children.lower_bound(m_first); it != m_children.end() && it->first <= m_last;
         ++it) {
        RenderBox& child = *it->second;
        SliverMultiBoxParentData& data = dataOf(child);
        if (data.keptAlive || !child.hasSize())
            continue;
        // A child at layout offset 300 under scroll offset 250 lies 50 past the visible start; one
        // at 200 lies at -50, partly or wholly scrolled out.
        data.offset = paintOffsetFor(data.layoutOffset - scrollOffset, boxExtent(child),
                                     data.crossAxisOffset);
    }
}

double RenderSliverMultiBoxAdaptor::childMainAxisPosition(const RenderObject& child) const
{
    return dataOf(static_cast<const RenderBox&>(child)).layoutOffset - constraints().scrollOffset;
}

double RenderSliverMultiBoxAdaptor::childCrossAxisPosition(const RenderObject& child) const
{
    return dataOf(static_cast<const RenderBox&>(child)).crossAxisOffset;
}

double RenderSliverMultiBoxAdaptor::childScrollOffset(const RenderObject& child) const
{
    return dataOf(static_cast<const RenderBox&>(child)).layoutOffset;
}

void RenderSliverMultiBoxAdaptor::paint(PaintingContext& context, Offset offset)
{
    for (auto it = m_children.lower_bound(m_first); it != m_children.end() && it->first <= m_last;
         ++it) {
        RenderBox& child = *it->second;
        const SliverMultiBoxParentData& data = dataOf(child);
        if (data.keptAlive || !child.hasSize())
            continue;
        // Both edges are exclusive: a child of extent 50 at -50 ends exactly at the visible start
        // and is skipped, as is one that starts exactly at the paint extent.
        const double delta = data.layoutOffset - constraints().scrollOffset;
        // Children in the cache area are laid out but not painted.
        if (delta + boxExtent(child) <= 0 || delta >= geometry().paintExtent)
            continue;
        context.paintChild(child, offset + data.offset);
    }
}

bool RenderSliverMultiBoxAdaptor::hitTestChildren(BoxHitTestResult& result, double mainAxisPosition,
                                                  double crossAxisPosition)
{
    // The child painted last (the highest index) first.
    auto end = m_children.upper_bound(m_last);
    // A reverse iterator refers to the element before its base, so starting from
    // upper_bound(m_last) the first child looked at is the highest index not above m_last.
    for (auto it = std::make_reverse_iterator(end); it != m_children.rend(); ++it) {
        if (it->first < m_first)
            break;
        RenderBox& child = *it->second;
        const SliverMultiBoxParentData& data = dataOf(child);
        if (data.keptAlive || !child.hasSize())
            continue;
        if (hitTestBoxChild(result, child, data.offset, mainAxisPosition, crossAxisPosition))
            return true;
    }
    return false;
}

// RenderSliverList

namespace {

// The largest index a restart may estimate, so that the next index still fits an int.
constexpr int kMaxStartIndex = std::numeric_limits<int>::max() - 1;

} // namespace

bool RenderSliverList::reachesInto(const RenderBox& child, double from, double to) const
{
    // Touching an edge does not count: a child from 100 to 150 does not reach into a range that
    // starts at 150.
    const double start = dataOf(child).layoutOffset;
    const double extent = child.hasSize() ? boxExtent(child) : 0;
    return start < to && start + extent > from;
}

double RenderSliverList::averageLiveExtent() const
{
    double total = 0;
    int n = 0;
    for (const auto& [index, child] : children()) {
        // Kept-alive children were not part of the last range, so their old sizes stay out of the
        // mean.
        if (dataOf(*child).keptAlive || !child->hasSize())
            continue;
        total += boxExtent(*child);
        ++n;
    }
    return n > 0 ? total / n : 0;
}

void RenderSliverList::layoutChildren()
{
    // Works outwards from one anchor child whose offset is trusted: first backwards to the start
    // of the cache area, then a correction if the offsets turn out not to begin at 0, then
    // forwards to the end of the cache area. Children before the cache area are trimmed last.
    // Extents are known only after a child's layout, so offsets follow from its neighbours.
    const SliverConstraints& c = constraints();
    const double scrollOffset = c.scrollOffset + c.cacheOrigin;
    const double targetEnd = scrollOffset + c.remainingCacheExtent;
    const BoxConstraints childConstraints = c.asBoxConstraints();
    const std::optional<int> count = childCount();

    // The anchor: the first live child that reaches into the visible area, whose offset stays.
    RenderBox* anchor = nullptr;
    // If no live child ends past the scroll offset, the loop runs out and leaves the last live one
    // as anchor; the check below then decides whether it is near enough.
    for (const auto& [index, child] : children()) {
        const SliverMultiBoxParentData& data = dataOf(*child);
        if (data.keptAlive)
            continue;
        anchor = child;
        const double oldExtent = child->hasSize() ? boxExtent(*child) : 0;
        if (data.layoutOffset + oldExtent > c.scrollOffset)
            break;
    }
    // After a jump no live child may reach the cache area: walking from them would build every
    // child on the way. Start again where the children's average extent puts the offset; the
    // correction below fixes the estimate once the first child comes in.
    int startIndex = 0;
    double startOffset = 0;
    if (anchor && !reachesInto(*anchor, scrollOffset, targetEnd)) {
        // Has to be taken before collectGarbage drops the children it measures.
        const double average = averageLiveExtent();
        if (average > 0 && c.scrollOffset > 0) {
            // With an average of 50 and scroll offset 10000 the restart is at index 200, offset
            // 10000. If there are just 100 children, it is index 99 at 4950.
            startIndex =
                int(std::min(std::floor(c.scrollOffset / average), double(kMaxStartIndex)));
            if (count)
                startIndex = std::clamp(startIndex, 0, std::max(0, *count - 1));
            startOffset = double(startIndex) * average;
        }
        anchor = nullptr;
        // Old children other than the one at the start index leave or are kept alive, so their
        // outdated offsets do not mix with the new estimate.
        collectGarbage(startIndex, startIndex);
    }
    if (!anchor) {
        anchor = obtainChild(startIndex);
        // No child at the start index: the range is emptied and empty geometry set, so nothing
        // from an earlier layout is painted.
        if (!anchor) {
            collectGarbage(0, -1);
            setEmptyGeometry();
            return;
        }
        dataOf(*anchor).layoutOffset = startOffset;
    }
    // Laid out again even when it already existed, as its constraints or content may have changed.
    // Its offset stays, so a changed extent moves the children after it.
    anchor->layout(childConstraints, ParentUsesSize::Yes);
    const int anchorIndex = dataOf(*anchor).index;
    const double anchorOffset = dataOf(*anchor).layoutOffset;

    // Backwards to the start of the cache area.
    int earliestIndex = anchorIndex;
    double earliestOffset = anchorOffset;
    // At the very start every earlier child belongs in the cache area too.
    while (earliestIndex > 0 &&
           (earliestOffset > scrollOffset + kPrecision || scrollOffset < kPrecision)) {
        RenderBox* child = obtainChild(earliestIndex - 1);
        if (!child)
            break;
        child->layout(childConstraints, ParentUsesSize::Yes);
        // The earlier child is placed to end where the later one starts: with the later one at 300
        // and an extent of 80, it goes to 220. This is why its layout must come first.
        earliestOffset -= boxExtent(*child);
        --earliestIndex;
        dataOf(*child).layoutOffset = earliestOffset;
    }
    // The first child must start at 0 and none before 0: a wrong estimate (children above
    // changed extent) shifts every offset and the viewport's offset by the same amount, so what
    // is visible stays where it is.
    if ((earliestIndex == 0 && std::abs(earliestOffset) > kPrecision) ||
        earliestOffset < -kPrecision) {
        // If the first child comes out at 30, the shift is -30: it moves to 0 and the viewport's
        // offset drops by 30 too. If an earliest child lands at -40, the shift is 40.
        const double shift = -earliestOffset;
        for (const auto& [index, child] : children())
            dataOf(*child).layoutOffset += shift;
        // Keeps what was just built, up to the highest index held, so a following layout can start
        // from these children.
        collectGarbage(earliestIndex, children().rbegin()->first);
        SliverGeometry g;
        // Geometry with a correction carries no extents; the return skips the rest because the
        // scroll offset used so far is about to change.
        g.scrollOffsetCorrection = shift;
        setGeometry(g);
        return;
    }

    // Forwards to the end of the cache area.
    int lastIndex = anchorIndex;
    // Starts from the anchor's fresh extent. Children already present get new offsets as well, so
    // changed extents leave no gaps or overlaps.
    double end = anchorOffset + boxExtent(*anchor);
    bool reachedEnd = false;
    while (end < targetEnd) {
        if (count && lastIndex + 1 >= *count) {
            reachedEnd = true;
            break;
        }
        RenderBox* child = obtainChild(lastIndex + 1);
        if (!child) {
            reachedEnd = true;
            break;
        }
        child->layout(childConstraints, ParentUsesSize::Yes);
        dataOf(*child).layoutOffset = end;
        end += boxExtent(*child);
        ++lastIndex;
    }
    // Covers the case where the last child filled the cache area exactly or beyond, so the loop
    // stopped before it could notice the end.
    if (count && lastIndex + 1 >= *count)
        reachedEnd = true;

    // Children wholly before the cache area are dropped too.
    while (earliestIndex < lastIndex) {
        // The lookup cannot miss: the indices from earliestIndex to lastIndex were all obtained in
        // this layout. Stopping below lastIndex keeps at least one child.
        const auto it = children().find(earliestIndex);
        const double childEnd = dataOf(*it->second).layoutOffset + boxExtent(*it->second);
        if (childEnd > scrollOffset)
            break;
        ++earliestIndex;
    }
    const double leading = dataOf(*children().at(earliestIndex)).layoutOffset;
    collectGarbage(earliestIndex, lastIndex);

    double estimatedMax = end;
    if (!reachedEnd) {
        if (count) {
            // Children not yet built are assumed to have the mean extent of those in range. Ten
            // children filling 0 to 500 out of 100 give 500 + 50 * 90 = 5000. The estimate changes
            // as other children come into range.
            const double average = (end - leading) / double(lastIndex - earliestIndex + 1);
            estimatedMax = end + average * double(*count - 1 - lastIndex);
        } else {
            estimatedMax = kInfinity;
        }
    }
    SliverGeometry g;
    g.scrollExtent = estimatedMax;
    g.paintExtent = calculatePaintOffset(leading, end);
    g.cacheExtentValue = calculateCacheOffset(leading, end);
    g.maxPaintExtent = estimatedMax;
    g.hasVisualOverflow = end > c.scrollOffset + c.remainingPaintExtent || c.scrollOffset > 0;
    setGeometry(g);
}

// RenderSliverFixedExtentList

void RenderSliverFixedExtentList::setItemExtent(double extent)
{
    // The negated test catches NaN, and an infinite extent counts as none too.
    if (!(extent > 0) || !std::isfinite(extent))
        extent = 0;
    if (m_itemExtent == extent)
        return;
    m_itemExtent = extent;
    markNeedsLayout();
}

void RenderSliverFixedExtentList::setViewportFraction(std::optional<double> fraction)
{
    // An unusable fraction becomes a full viewport, not nothing; an empty optional turns the
    // fraction off.
    if (fraction && !(*fraction > 0 && std::isfinite(*fraction)))
        fraction = 1.0;
    if (m_viewportFraction == fraction)
        return;
    m_viewportFraction = fraction;
    markNeedsLayout();
}

void RenderSliverFixedExtentList::layoutChildren()
{
    const SliverConstraints& c = constraints();
    const std::optional<int> count = childCount();
    // Recomputed at each layout so that items follow a resized viewport. The result is stored in
    // m_itemExtent, so itemExtent() reports it.
    if (m_viewportFraction)
        m_itemExtent = std::max(0.0, c.viewportMainAxisExtent * *m_viewportFraction);
    if (m_itemExtent <= 0 || (count && *count == 0)) {
        collectGarbage(0, -1);
        setEmptyGeometry();
        return;
    }
    const double scrollOffset = c.scrollOffset + c.cacheOrigin;
    const double targetEnd = scrollOffset + c.remainingCacheExtent;
    // With extent 50 and a cache area from 120 to 400, first is 2 (it covers 100 to 150) and last
    // is 8 - 1 = 7, which ends exactly at 400. An end that is not finite gives no last index, so
    // only the first item is laid out.
    int first = clampedIndex(std::floor(scrollOffset / m_itemExtent + kPrecision));
    int last = std::isfinite(targetEnd)
                   ? clampedIndex(std::ceil(targetEnd / m_itemExtent - kPrecision)) - 1
                   : first;
    // The count is at least 1 here, so an offset beyond the end falls back to the last item
    // instead of a negative index.
    if (count) {
        first = std::min(first, *count - 1);
        last = std::min(last, *count - 1);
    }
    last = std::max(last, first);
    const BoxConstraints childConstraints = c.asBoxConstraints(m_itemExtent, m_itemExtent);
    bool reachedEnd = count && last == *count - 1;
    // If not even the first child can be had, this leaves an empty range, and trailing comes out
    // equal to leading.
    int laidOut = first - 1;
    for (int index = first; index <= last; ++index) {
        RenderBox* child = obtainChild(index);
        if (!child) {
            reachedEnd = true;
            break;
        }
        child->layout(childConstraints, ParentUsesSize::Yes);
        // Multiplied from the index rather than summed, so rounding errors do not add up over a
        // long list.
        dataOf(*child).layoutOffset = double(index) * m_itemExtent;
        laidOut = index;
    }
    collectGarbage(first, laidOut);
    const double leading = double(first) * m_itemExtent;
    const double trailing = double(laidOut + 1) * m_itemExtent;
    // A manager that returns no child ends the list there, even if its count promised more;
    // otherwise the count gives the exact extent, and without one it is unbounded.
    double maxExtent = kInfinity;
    if (reachedEnd)
        maxExtent = trailing;
    else if (count)
        maxExtent = double(*count) * m_itemExtent;
    SliverGeometry g;
    g.scrollExtent = maxExtent;
    g.paintExtent = calculatePaintOffset(leading, trailing);
    g.cacheExtentValue = calculateCacheOffset(leading, trailing);
    g.maxPaintExtent = maxExtent;
    g.hasVisualOverflow = trailing > c.scrollOffset + c.remainingPaintExtent || c.scrollOffset > 0;
    setGeometry(g);
}

// Grids

SliverGridGeometry SliverGridDelegate::layout(double crossAxisExtent) const
{
    auto sane = [](double v) { return std::isfinite(v) && v > 0 ? v : 0.0; };
    const double mainSpacing = sane(mainAxisSpacing);
    const double crossSpacing = sane(crossAxisSpacing);
    int count = std::max(1, crossAxisCount);
    // The fewest columns that keep cells within the maximum: 500 across with maximum 150 and
    // spacing 10 gives ceil(500 / 160) = 4 columns. Three gaps leave 470, so a cell is 117.5 wide.
    // Adding the spacing to the divisor alone is enough because the last column has no gap after
    // it.
    if (kind == Kind::maxCrossAxisExtent) {
        const double maxExtent = sane(maxCrossAxisExtent);
        count = maxExtent > 0
                    ? std::max(1, int(std::ceil(crossAxisExtent / (maxExtent + crossSpacing))))
                    : 1;
    }
    const double usable = std::max(0.0, crossAxisExtent - crossSpacing * (count - 1));
    const double childCross = usable / count;
    const double ratio =
        childAspectRatio > 0 && std::isfinite(childAspectRatio) ? childAspectRatio : 1.0;
    // The ratio is cross extent over main extent: a cell 100 across with ratio 2 is 50 long. A
    // given extent of 0 is accepted; a negative or NaN one falls back to the ratio.
    const double childMain =
        mainAxisExtent && *mainAxisExtent >= 0 ? *mainAxisExtent : childCross / ratio;
    SliverGridGeometry g;
    g.crossAxisCount = count;
    g.childCrossAxisExtent = childCross;
    g.childMainAxisExtent = childMain;
    g.crossAxisStride = childCross + crossSpacing;
    g.mainAxisStride = childMain + mainSpacing;
    g.mainAxisSpacing = mainSpacing;
    return g;
}

void RenderSliverGrid::setDelegate(const SliverGridDelegate& delegate)
{
    if (m_delegate == delegate)
        return;
    m_delegate = delegate;
    markNeedsLayout();
}

void RenderSliverGrid::layoutChildren()
{
    const SliverConstraints& c = constraints();
    const std::optional<int> count = childCount();
    const SliverGridGeometry grid = m_delegate.layout(c.crossAxisExtent);
    // The stride divides the offsets below, so zero or NaN must leave here.
    if ((count && *count == 0) || !(grid.mainAxisStride > 0)) {
        collectGarbage(0, -1);
        setEmptyGeometry();
        return;
    }
    const double scrollOffset = c.scrollOffset + c.cacheOrigin;
    const double targetEnd = scrollOffset + c.remainingCacheExtent;
    const int columns = grid.crossAxisCount;
    // With stride 110, three columns and a cache area from 250 to 700, the rows are 2 to 6 and the
    // indices 6 to 20.
    const int firstRow = clampedIndex(std::floor(scrollOffset / grid.mainAxisStride + kPrecision));
    const int lastRow = std::max(
        firstRow, clampedIndex(std::ceil(targetEnd / grid.mainAxisStride - kPrecision)) - 1);
    const auto cappedIndex = [](long long v) {
        return int(std::min<long long>(v, std::numeric_limits<int>::max()));
    };
    // The product is formed in long long because rows times columns can exceed an int even when
    // both factors fit.
    int first = cappedIndex((long long)firstRow * columns);
    int last = cappedIndex((long long)(lastRow + 1) * columns - 1);
    if (count) {
        first = std::min(first, *count - 1);
        last = std::min(last, *count - 1);
    }
    // tightFor takes width before height, so the cell's extents swap places when the grid scrolls
    // horizontally.
    const BoxConstraints childConstraints =
        c.axis() == Axis::vertical
            ? BoxConstraints::tightFor(grid.childCrossAxisExtent, grid.childMainAxisExtent)
            : BoxConstraints::tightFor(grid.childMainAxisExtent, grid.childCrossAxisExtent);
    bool reachedEnd = count && last == *count - 1;
    int laidOut = first - 1;
    for (int index = first; index <= last; ++index) {
        RenderBox* child = obtainChild(index);
        if (!child) {
            reachedEnd = true;
            break;
        }
        child->layout(childConstraints, ParentUsesSize::Yes);
        SliverMultiBoxParentData& data = dataOf(*child);
        // Cells fill a row before the next begins: with three columns, index 7 is in row 2, column
        // 1.
        data.layoutOffset = double(index / columns) * grid.mainAxisStride;
        data.crossAxisOffset = double(index % columns) * grid.crossAxisStride;
        laidOut = index;
    }
    collectGarbage(first, laidOut);
    const double leading = double(first / columns) * grid.mainAxisStride;
    // Rounds up to whole rows and leaves out the spacing after the last one: 7 children in three
    // columns make 3 rows, which at stride 110 and spacing 10 is 320.
    auto extentOfRows = [&](long long children) {
        const long long rows = (children + columns - 1) / columns;
        return std::max(0.0, double(rows) * grid.mainAxisStride - grid.mainAxisSpacing);
    };
    // With nothing laid out, trailing equals leading, so the grid reports no painted extent rather
    // than a negative one.
    const double trailing = laidOut >= first ? extentOfRows((long long)laidOut + 1) : leading;
    double maxExtent = kInfinity;
    if (reachedEnd)
        maxExtent = trailing;
    else if (count)
        maxExtent = extentOfRows(*count);
    SliverGeometry g;
    g.scrollExtent = maxExtent;
    g.paintExtent = calculatePaintOffset(leading, trailing);
    g.cacheExtentValue = calculateCacheOffset(leading, trailing);
    g.maxPaintExtent = maxExtent;
    g.hasVisualOverflow = trailing > c.scrollOffset + c.remainingPaintExtent || c.scrollOffset > 0;
    setGeometry(g);
}

} // namespace tk
