/*
 * Turns the scroll state, the configuration and the measured item sizes into child boxes and their
 * offsets. A layout pass sizes the view, derives the cross-axis metrics, reports the viewport, has
 * the child manager build the window, measures the items, and last sizes the children that must
 * fit a cell and places them all. Measurements go into m_mainCache; m_lineLengths holds one length
 * per line, and m_lineEnds holds running sums that lineStart refreshes on demand. A change of
 * offset within the same window skips this and goes straight to placeChildren.
 */
#include "scroll/render_quorl_scroll.h"

#include "toolkit/rendering/painting_context.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace quorl {

namespace {

// Items that are shorter than their estimate make the layout build further lines in the same
// pass; this bounds the work of one pass when items measure next to nothing.
constexpr int kMaxFillForwardItems = 2000;

} // namespace

// operator< compares these numbers before the indices, so m_children runs from the bottom layer to
// the top one and paint can walk it as it stands.
int ScrollSlotKey::layer() const
{
    switch (kind) {
    case ScrollSlotType::underlay:
        return 0;
    case ScrollSlotType::selector:
        return 1;
    case ScrollSlotType::item:
        return 2;
    case ScrollSlotType::separator:
        break;
    }
    return 3;
}

QuorlScrollChildManager::~QuorlScrollChildManager() = default;

RenderQuorlScroll::RenderQuorlScroll(ScrollConfigRef config)
    : m_config(std::move(config))
{}

RenderQuorlScroll::~RenderQuorlScroll() = default;

void RenderQuorlScroll::setConfig(ScrollConfigRef config)
{
    if (config == m_config)
        return;
    m_config = std::move(config);
    if (hasSize())
        recomputeMetrics();
    // Needed even when recomputeMetrics kept the line count per row: the estimated item size may
    // differ, and the running sums contain the old spacing.
    rebuildLines();
    markNeedsLayout();
}

void RenderQuorlScroll::setItemCount(int count)
{
    if (count == m_itemCount)
        return;
    m_itemCount = std::max(count, 0);
    rebuildLines();
    markNeedsLayout();
}

void RenderQuorlScroll::setScrollState(const ScrollState& state)
{
    if (state == m_state)
        return;
    // Both comparisons need the old state, so they come before the assignment.
    const bool windowChanged = state.activeWindow != m_state.activeWindow;
    const bool focusChanged = state.focusedIndex != m_state.focusedIndex;
    m_state = state;
    if (m_inLayout)
        return; // the viewport report of this very layout: it reads the new state next
    // A selector takes the new cell's size; a focused item outside the window is built on its
    // own. Otherwise a focus move only repaints.
    const bool selector = m_manager && m_manager->hasBuilder(ScrollSlotType::selector);
    if (windowChanged ||
        (focusChanged && (selector || !state.activeWindow.contains(state.focusedIndex)))) {
        markNeedsLayout();
        return;
    }
    // A plain change of offset ends here: the children stay the same and get new places, since
    // cellRect subtracts m_state.offset.
    placeChildren();
    markNeedsPaint();
}

// While an offset is set, placeOf uses it in place of the focused cell; nullopt hands the selector
// back to that cell. The size of the selector is not touched, it comes from the last layout.
void RenderQuorlScroll::setSelectorPaintOffset(std::optional<tk::Offset> offset)
{
    if (offset == m_selectorOffset)
        return;
    m_selectorOffset = offset;
    placeChildren();
    markNeedsPaint();
}

void RenderQuorlScroll::setupParentData(tk::RenderObject& child)
{
    // Existing slot data is kept, so its key survives a second call.
    if (!dynamic_cast<ScrollSlotParentData*>(child.parentData()))
        setParentData(child, std::make_unique<ScrollSlotParentData>());
}

const ScrollSlotParentData* RenderQuorlScroll::slotDataOf(const tk::RenderObject& child)
{
    return dynamic_cast<const ScrollSlotParentData*>(child.parentData());
}

void RenderQuorlScroll::insertChild(tk::RenderBox& child, ScrollSlotKey key)
{
    // A slot holds one box, so a different box under the same key is dropped first; overwriting
    // the entry would leave the old one adopted but unreachable.
    if (auto found = m_children.find(key); found != m_children.end() && found->second != &child)
        removeChild(*found->second);
    // A dormant box is still adopted, so waking it only takes it out of the set.
    if (m_dormant.erase(&child) == 0)
        adoptChild(child);
    m_children[key] = &child;
    static_cast<ScrollSlotParentData*>(child.parentData())->key = key;
    // During layout the box is built by buildWindow or fillForward, and the same pass lays it out
    // afterwards.
    if (!m_inLayout)
        markNeedsLayout();
}

void RenderQuorlScroll::removeChild(tk::RenderBox& child)
{
    // Checked before the key lookup, because a dormant box keeps its old key and another box may
    // hold that slot by now.
    if (m_dormant.erase(&child) > 0) {
        dropChild(child);
        return;
    }
    const auto* data = slotDataOf(child);
    if (!data)
        return;
    const auto found = m_children.find(data->key);
    // The pointer is compared too, so a box whose slot was taken over cannot evict its successor.
    if (found == m_children.end() || found->second != &child)
        return;
    m_children.erase(found);
    dropChild(child);
    if (!m_inLayout)
        markNeedsLayout();
}

// Moves an active box from the map to the dormant set without dropChild, so insertChild can later
// put it back without adopting it again. A box that is not the current holder of its slot is left
// alone.
void RenderQuorlScroll::makeDormant(tk::RenderBox& child)
{
    const auto* data = slotDataOf(child);
    if (!data)
        return;
    const auto found = m_children.find(data->key);
    if (found == m_children.end() || found->second != &child)
        return;
    m_children.erase(found);
    m_dormant.insert(&child);
}

void RenderQuorlScroll::visitChildren(const std::function<void(tk::RenderObject&)>& visitor) const
{
    for (const auto& [key, child] : m_children)
        visitor(*child);
    // Dormant boxes are still adopted children, so tree walks have to reach them.
    for (tk::RenderBox* child : m_dormant)
        visitor(*child);
}

// Splits the cross axis into columns. With 620 available, a maximum extent of 200 and a cross
// spacing of 12, the count is ceil(3.1) = 4 and each column gets (620 - 36) / 4 = 146. The spacing
// plays no part in choosing the count, it only narrows the columns.
RenderQuorlScroll::Metrics RenderQuorlScroll::computeMetrics(tk::Size size) const
{
    Metrics metrics;
    metrics.crossAvailable = std::max(0.0, config().crossOf(size) - config().paddingCrossStart() -
                                               config().paddingCrossEnd());
    const double available = metrics.crossAvailable;
    bool grid = false;
    if (const auto* maxExtent = std::get_if<MaxExtentDelegate>(&config().gridDelegate)) {
        grid = true;
        const double extent = maxExtent->maxCrossAxisExtent;
        // An infinite, zero or negative maximum cannot be divided by, so the count stays at its
        // default of 1.
        if (std::isfinite(extent) && extent > 0)
            metrics.count = int(
                std::clamp(std::ceil(available / extent), 1.0, double(kMaxScrollCrossAxisCount)));
    } else if (const auto* fixed = std::get_if<FixedCountDelegate>(&config().gridDelegate)) {
        grid = true;
        metrics.count = std::clamp(fixed->crossAxisCount, 1, kMaxScrollCrossAxisCount);
    }
    metrics.extent = grid && metrics.count > 1
                         ? (available - config().crossSpacing * (metrics.count - 1)) / metrics.count
                         : available;
    return metrics;
}

void RenderQuorlScroll::recomputeMetrics()
{
    const Metrics metrics = computeMetrics(size());
    const bool countChanged = metrics.count != m_metrics.count;
    m_metrics = metrics;
    // Another count groups the indices into other lines. The cached item sizes are per index and
    // stay.
    if (countChanged)
        rebuildLines();
}

double RenderQuorlScroll::estimateMain() const
{
    return config().mainOf(config().estimatedItemSize);
}

void RenderQuorlScroll::rebuildLines()
{
    const int count = m_metrics.count;
    // Rounds up, so 10 items in 4 columns make (10 + 3) / 4 = 3 lines.
    const int lines = m_itemCount == 0 ? 0 : (m_itemCount + count - 1) / count;
    m_lineLengths.assign(std::size_t(lines), estimateMain());
    // Lines start out at the estimate, and only those with a measured index are worked out. Cached
    // indices past the last line are skipped but stay cached, so they count again if the list
    // grows back.
    for (const auto& [index, main] : m_mainCache) {
        const int line = index / count;
        if (line < lines)
            m_lineLengths[std::size_t(line)] = lineLength(line);
    }
    m_lineEnds.resize(std::size_t(lines));
    // The resized sums hold no valid values yet; 0 makes lineStart add them all up before it reads
    // one.
    m_staleFrom = 0;
}

double RenderQuorlScroll::lineLength(int line) const
{
    // Every index of the line counts, also those beyond the item count: a short last line is at
    // least as long as the estimate, as is any line with an index not laid out yet.
    const double estimate = estimateMain();
    double longest = 0;
    for (int i = line * m_metrics.count; i < line * m_metrics.count + m_metrics.count; ++i) {
        const auto found = m_mainCache.find(i);
        longest = std::max(longest, found == m_mainCache.end() ? estimate : found->second);
    }
    // A line whose items all measured zero falls back to the estimate, so no line collapses to
    // nothing unless the estimate itself is zero.
    return longest > 0 ? longest : estimate;
}

void RenderQuorlScroll::cacheMainSize(int index, double main)
{
    // Written as a negation so that NaN is turned away along with negative sizes.
    if (!(main >= 0))
        return;
    auto [entry, inserted] = m_mainCache.try_emplace(index, main);
    if (!inserted) {
        if (main <= entry->second)
            return;
        entry->second = main;
    }
    m_maxCachedIndex = std::max(m_maxCachedIndex, index);
    const int line = index / m_metrics.count;
    if (line < int(m_lineLengths.size())) {
        const double length = lineLength(line);
        // An item that grows without becoming the longest of its line leaves the sums valid.
        // Otherwise they are stale from this line on, and the lowest such line wins.
        if (length != m_lineLengths[std::size_t(line)]) {
            m_lineLengths[std::size_t(line)] = length;
            m_staleFrom = std::min(m_staleFrom, line);
        }
    }
}

double RenderQuorlScroll::lineStart(int line) const
{
    const double start = config().paddingMainStart();
    if (line <= 0)
        return start;
    const int lines = int(m_lineLengths.size());
    if (m_staleFrom < lines) {
        // Summing resumes from the last valid entry, so growth near the end of a long list costs
        // little.
        double sum = m_staleFrom > 0 ? m_lineEnds[std::size_t(m_staleFrom - 1)] : 0;
        for (int l = m_staleFrom; l < lines; ++l) {
            sum += m_lineLengths[std::size_t(l)] + config().spacing;
            m_lineEnds[std::size_t(l)] = sum;
        }
        // INT_MAX means that no line is stale; cacheMainSize lowers it again through std::min.
        m_staleFrom = INT_MAX;
    }
    if (line <= lines)
        return start + m_lineEnds[std::size_t(line - 1)];
    // Lines beyond the known ones are assumed to have the estimated length.
    const double known = lines > 0 ? m_lineEnds[std::size_t(lines - 1)] : 0;
    return start + known + (line - lines) * (estimateMain() + config().spacing);
}

double RenderQuorlScroll::contentLength(int items) const
{
    if (items <= 0 || m_metrics.count <= 0)
        return 0;
    const int lines = (items + m_metrics.count - 1) / m_metrics.count;
    // lineStart of the line after the last includes a trailing spacing, which is taken off again.
    // Lengths 50, 70 and 60 with spacing 10 and padding 8 at both ends give 218 + 8 - 10 = 216.
    return lineStart(lines) + config().paddingMainEnd() - config().spacing;
}

// The offset is subtracted, so a cell scrolled past the start has a negative main position. An
// index past the last line still gets a cell, made from estimates.
tk::Rect RenderQuorlScroll::cellRect(int index) const
{
    if (index < 0 || m_metrics.count <= 0 || m_metrics.extent <= 0)
        return {};
    const int line = index / m_metrics.count;
    const int column = index % m_metrics.count;
    const double mainStart = lineStart(line) - m_state.offset;
    const double mainLength =
        line < int(m_lineLengths.size()) ? m_lineLengths[std::size_t(line)] : lineLength(line);
    const double extent = m_metrics.extent;
    const double spacing = config().crossSpacing;
    // Right to left counts columns from the far edge. With padding 10, 400 available, extent 120
    // and spacing 20, column 0 starts at 410 - 120 = 290 and column 2 at 410 - 360 - 40 = 10.
    const double crossStart = config().textDirection == tk::TextDirection::ltr
                                  ? config().paddingCrossStart() + column * (extent + spacing)
                                  : config().paddingCrossStart() + m_metrics.crossAvailable -
                                        (column + 1) * extent - column * spacing;
    if (config().isVertical())
        return tk::Rect::fromLTWH(crossStart, mainStart, extent, mainLength);
    return tk::Rect::fromLTWH(mainStart, crossStart, mainLength, extent);
}

// Fixes the cross size to the column and leaves the main size free up to that of the view. It
// reads size(), so performLayout has to call setSize first; a main size of 0, as when
// shrink-wrapping without a bound, means no limit.
tk::BoxConstraints RenderQuorlScroll::itemConstraints() const
{
    const double cross = std::max(0.0, m_metrics.extent);
    const double ownMain = config().mainOf(size());
    const double maxMain = ownMain > 0 ? ownMain : tk::kInfinity;
    if (config().isVertical())
        return tk::BoxConstraints{cross, cross, 0, maxMain};
    return tk::BoxConstraints{0, maxMain, cross, cross};
}

// Reports each size once in a row. The size is stored before the call, and without a callback it
// is not stored, so a callback set later still gets it at the next layout.
void RenderQuorlScroll::reportViewport(tk::Size size)
{
    if (m_reportedViewport == size || !m_viewportChanged)
        return;
    m_reportedViewport = size;
    m_viewportChanged(size);
}

void RenderQuorlScroll::buildWindow(IndexRange window)
{
    const int focused = m_state.focusedIndex;
    // Collected first, because removing a child changes m_children while it would be iterated.
    std::vector<tk::RenderBox*> garbage;
    for (const auto& [key, child] : m_children) {
        // The selector has the fixed index 0 and follows the focus, so the window says nothing
        // about it.
        if (key.kind == ScrollSlotType::selector)
            continue;
        if (!window.contains(key.index) && key.index != focused)
            garbage.push_back(child);
    }
    for (tk::RenderBox* child : garbage) {
        // Copied before the removal, which may destroy the child together with its parent data.
        const ScrollSlotKey key = slotDataOf(*child)->key;
        m_manager->removeChild(*child);
        // A manager that kept the link without keeping the child alive: it goes anyway.
        if (const auto left = m_children.find(key);
            left != m_children.end() && left->second == child)
            removeChild(*child);
    }
    if (window.isEmpty())
        return;
    // The focused item is built also when it lies outside the window (a move across the list).
    const bool focusOutside = focused >= 0 && focused < m_itemCount && !window.contains(focused);
    // Visits indices in ascending order: with a window of 10 to 20 and the focus on 3, it goes 3,
    // 10, 11 and so on up to 20.
    auto forEachIndex = [&](const std::function<void(int)>& visit) {
        if (focusOutside && focused < window.first)
            visit(focused);
        for (int i = window.first; i <= window.last; ++i)
            visit(i);
        if (focusOutside && focused > window.last)
            visit(focused);
    };
    if (m_manager->hasBuilder(ScrollSlotType::underlay))
        forEachIndex([this](int i) { ensure({ScrollSlotType::underlay, i}); });
    // The key stays the same when the focus moves, so one selector child is reused.
    if (m_manager->hasBuilder(ScrollSlotType::selector) && focused >= 0)
        ensure({ScrollSlotType::selector, 0});
    forEachIndex([this](int i) { ensure({ScrollSlotType::item, i}); });
    if (m_manager->hasBuilder(ScrollSlotType::separator))
        forEachIndex([this](int i) { ensure({ScrollSlotType::separator, i}); });
}

tk::RenderBox* RenderQuorlScroll::ensure(ScrollSlotKey key)
{
    if (const auto found = m_children.find(key); found != m_children.end())
        return found->second;
    return m_manager->createChild(key);
}

void RenderQuorlScroll::layoutItem(tk::RenderBox& item, int index)
{
    item.layout(itemConstraints(), tk::ParentUsesSize::Yes);
    // The cache may keep an older, larger size, whereas the callback below gets the size just
    // measured.
    cacheMainSize(index, config().mainOf(item.size()));
    if (m_itemMeasured)
        m_itemMeasured(index, item.size());
}

void RenderQuorlScroll::fillForward(IndexRange window)
{
    const int count = m_metrics.count;
    const int lines = int(m_lineLengths.size());
    const double viewEnd = m_state.offset + config().mainOf(size());
    int line = window.last / count;
    int built = 0;
    auto lineEnd = [this](int l) { return lineStart(l) + m_lineLengths[std::size_t(l)]; };
    // The limit is tested once per line, so a line that was begun is completed.
    while (line < lines - 1 && lineEnd(line) < viewEnd && built < kMaxFillForwardItems) {
        ++line;
        const int end = std::min(line * count + count, m_itemCount);
        for (int i = line * count; i < end; ++i, ++built) {
            if (m_manager->hasBuilder(ScrollSlotType::underlay))
                ensure({ScrollSlotType::underlay, i});
            const bool existed = m_children.contains({ScrollSlotType::item, i});
            tk::RenderBox* item = ensure({ScrollSlotType::item, i});
            // An item that existed before, such as a focused one outside the window, was already
            // measured by performLayout.
            if (item && !existed)
                layoutItem(*item, i);
            if (m_manager->hasBuilder(ScrollSlotType::separator))
                ensure({ScrollSlotType::separator, i});
        }
    }
}

void RenderQuorlScroll::performLayout()
{
    ++m_layoutCount;
    m_inLayout = true;
    // Clears the flag on every way out, including the early return; left set, it would make later
    // state changes skip their layout request.
    struct LayoutEnd {
        bool& flag;
        ~LayoutEnd() { flag = false; }
    } layoutEnd{m_inLayout};
    const ScrollConfig& cfg = config();
    const bool shrink = cfg.shrinkWrap.value_or(false);
    const tk::BoxConstraints& c = constraints();
    const bool vertical = cfg.isVertical();
    const double maxCross = vertical ? c.maxWidth : c.maxHeight;
    const double minCross = vertical ? c.minWidth : c.minHeight;
    const double maxMain = vertical ? c.maxHeight : c.maxWidth;
    const double minMain = vertical ? c.minHeight : c.minWidth;
    const double paddingAcross = cfg.paddingCrossStart() + cfg.paddingCrossEnd();
    const double cross =
        std::isfinite(maxCross)
            ? maxCross
            : (shrink ? cfg.crossOf(cfg.estimatedItemSize) + paddingAcross : minCross);
    const double main = std::isfinite(maxMain) ? maxMain : (shrink ? 0 : minMain);
    setSize(vertical ? tk::Size{cross, main} : tk::Size{main, cross});
    recomputeMetrics();
    // When shrink-wrapping, the main size may still be 0 here, so a positive cross size is enough
    // to report.
    if (shrink ? cross > 0 : (size().width > 0 && size().height > 0))
        reportViewport(size());

    // Read after the report, because its callback may set a new state with another window.
    const IndexRange window = m_state.activeWindow;
    if (m_manager)
        m_manager->runBuild([&] { buildWindow(window); });
    // Without cross room the children are laid out at zero size and not measured, so no such size
    // reaches the cache.
    if (!(cross > 0)) {
        for (const auto& [key, child] : m_children)
            child->layout(tk::BoxConstraints::tight(tk::Size::zero()));
        return;
    }
    const tk::BoxConstraints items = itemConstraints();
    // Copies: the callbacks may not change the list, but the loop must not depend on it.
    const std::vector<std::pair<ScrollSlotKey, tk::RenderBox*>> laidOut(m_children.begin(),
                                                                        m_children.end());
    for (const auto& [key, child] : laidOut) {
        if (key.kind == ScrollSlotType::underlay)
            child->layout(items, tk::ParentUsesSize::Yes);
        else if (key.kind == ScrollSlotType::item)
            layoutItem(*child, key.index);
    }
    if (shrink) {
        // The content is measured up to the highest index seen so far, capped because the cache
        // may remember a longer list.
        const int laidOutCount = std::min(m_maxCachedIndex + 1, m_itemCount);
        const double length = contentLength(laidOutCount);
        const double upper = std::isfinite(maxMain) ? maxMain : length;
        // std::clamp needs its upper bound not to lie below the lower one, hence the inner max.
        // Between 100 and 300, a length of 450 becomes 300 and one of 60 becomes 100.
        const double shrunk = std::clamp(length, minMain, std::max(minMain, upper));
        setSize(vertical ? tk::Size{cross, shrunk} : tk::Size{shrunk, cross});
        if (size().width > 0 && size().height > 0)
            reportViewport(size());
    } else if (!window.isEmpty() && m_manager) {
        m_manager->runBuild([&] { fillForward(window); });
    }
    // Runs after the last measurement, since any item can still lengthen its line. Underlay and
    // selector are forced to the full cell, which may be longer than the item in it; a separator
    // keeps its own size and adds nothing to the line.
    for (const auto& [key, child] : m_children) {
        if (key.kind == ScrollSlotType::underlay) {
            const tk::Rect cell = cellRect(key.index);
            child->layout(tk::BoxConstraints::tight(
                {std::max(0.0, cell.width()), std::max(0.0, cell.height())}));
        } else if (key.kind == ScrollSlotType::separator) {
            child->layout(items, tk::ParentUsesSize::Yes);
        } else if (key.kind == ScrollSlotType::selector) {
            const tk::Rect cell = cellRect(m_state.focusedIndex);
            child->layout(tk::BoxConstraints::tight(
                {std::max(0.0, cell.width()), std::max(0.0, cell.height())}));
        }
    }
    placeChildren();
}

tk::Offset RenderQuorlScroll::placeOf(ScrollSlotKey key) const
{
    if (key.kind == ScrollSlotType::selector) {
        if (m_selectorOffset)
            return *m_selectorOffset;
        const tk::Rect cell = cellRect(m_state.focusedIndex);
        return {cell.left, cell.top};
    }
    const tk::Rect cell = cellRect(key.index);
    // A separator begins at the end edge of its cell, so it extends into the spacing that follows.
    if (key.kind == ScrollSlotType::separator)
        return config().isVertical() ? tk::Offset{cell.left, cell.bottom}
                                     : tk::Offset{cell.right, cell.top};
    return {cell.left, cell.top};
}

void RenderQuorlScroll::placeChildren()
{
    // The setters call this too, possibly before the first layout, when there is no size to place
    // against.
    if (!hasSize() || !(size().width > 0 && size().height > 0))
        return;
    m_metrics = computeMetrics(size());
    for (const auto& [key, child] : m_children)
        boxParentData(*child).offset = placeOf(key);
}

void RenderQuorlScroll::paint(tk::PaintingContext& context, tk::Offset offset)
{
    ++m_paintCount;
    auto paintLayers = [this](tk::PaintingContext& inner, tk::Offset origin) {
        for (const auto& [key, child] : m_children) {
            // A child inserted since the last layout has no size yet and is passed over.
            if (child->hasSize())
                inner.paintChild(*child, origin + boxParentData(*child).offset);
        }
    };
    if (config().clipBehavior == tk::Clip::none) {
        paintLayers(context, offset);
        return;
    }
    context.pushClipRect(offset, tk::Rect::fromOffsetAndSize({}, size()), config().clipBehavior,
                         paintLayers);
}

bool RenderQuorlScroll::hitTestChildren(tk::BoxHitTestResult& result, tk::Offset position)
{
    // Walks from the highest index down and stops at the first hit. Underlays, the selector and
    // separators do not take hits.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        if (it->first.kind != ScrollSlotType::item)
            continue;
        tk::RenderBox& child = *it->second;
        if (result.addWithPaintOffset(boxParentData(child).offset, position,
                                      [&child](tk::BoxHitTestResult& inner, tk::Offset local) {
                                          return child.hitTest(inner, local);
                                      }))
            return true;
    }
    return false;
}

} // namespace quorl
