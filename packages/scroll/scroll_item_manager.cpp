/*
 * Does the geometry and focus arithmetic of a list or grid laid out in lines along the scroll
 * axis. Item sizes, measured or estimated, give a length per line, and running sums of those
 * lengths answer where a line starts and which lines are in view. The sums are refreshed lazily: a
 * change marks the first stale line, and readers bring the sums up to date before using them. A
 * new configuration, viewport or item count rebuilds the line table. The targeting and navigation
 * methods return an offset or index and leave applying it to the caller.
 */
#include "scroll/scroll_item_manager.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace quorl {

namespace {

int lineOf(int index, int count)
{
    return index / count; // truncates toward zero: index -1 lies on line 0
}

} // namespace

// The focus is derived from m_itemCount, so that member must be declared, and thus initialised,
// first. With 10 items an initial index of 12 becomes 9; with none the focus is -1.
ScrollItemManager::ScrollItemManager(ScrollConfigRef config, int initialIndex, int itemCount)
    : m_config(std::move(config))
    , m_itemCount(std::clamp(itemCount, 0, kMaxItemCount))
    , m_focusedIndex(m_itemCount == 0 ? -1 : std::clamp(initialIndex, 0, m_itemCount - 1))
{
    rebuildAll();
}

// Measured sizes survive the change: they are stored as full sizes, so the rebuild can read them
// along a new axis.
void ScrollItemManager::setConfig(ScrollConfigRef config)
{
    m_config = std::move(config);
    rebuildAll();
}

// Applies a new item count and returns the matching state. The offset is clamped last because its
// limit depends on the rebuilt line table. A focus of -1 left by an empty list becomes 0 once
// items arrive.
ScrollState ScrollItemManager::update(int itemCount, double offset)
{
    m_itemCount = std::clamp(itemCount, 0, kMaxItemCount);
    m_lastWindowOffset.reset();
    m_scrollDirection = 0;
    if (m_itemCount == 0) {
        m_focusedIndex = -1;
        m_measured.clear();
        rebuildAll();
        return ScrollState::emptyList(m_viewport);
    }
    m_focusedIndex = std::clamp(m_focusedIndex, 0, m_itemCount - 1);
    // Sizes of removed indices are dropped, so an item that later takes such an index starts from
    // the estimate.
    std::erase_if(m_measured, [this](const auto& entry) { return entry.first >= m_itemCount; });
    rebuildAll();
    const double clamped = clampOffset(offset);
    return {m_focusedIndex, computeActiveWindow(clamped), m_viewport, clamped, totalContentSize()};
}

void ScrollItemManager::updateViewport(tk::Size size)
{
    m_viewport = size;
    m_lastWindowOffset.reset();
    m_scrollDirection = 0;
    rebuildAll();
}

ScrollState ScrollItemManager::buildState(double offset) const
{
    if (m_itemCount == 0)
        return ScrollState::emptyList(m_viewport);
    // The window memory is not part of a state's identity: a copy answers without touching ours.
    ScrollItemManager& self = const_cast<ScrollItemManager&>(*this);
    return {m_focusedIndex, self.computeActiveWindow(offset), m_viewport, offset,
            totalContentSize()};
}

std::optional<tk::Size> ScrollItemManager::measuredSize(int index) const
{
    const auto found = m_measured.find(index);
    if (found == m_measured.end())
        return std::nullopt;
    return found->second;
}

// Stores a measurement and returns how far it pushed the focused line along the scroll axis;
// adding that to the offset keeps the focus visually still. A line above the focus growing from
// 100 to 140 returns 40. Changes on or after the focused line return 0, as does an index out of
// range.
double ScrollItemManager::reportMeasuredSize(int index, tk::Size size)
{
    if (index < 0 || index >= m_itemCount)
        return 0;
    // The old length must be read before the map is written, as itemMain looks there first.
    const double old = itemMain(index);
    const int line = lineOf(index, m_count);
    const double lineBefore = m_lineSizes[std::size_t(line)];
    m_measured[index] = size;
    const double lineAfter = computeLineSize(line);
    // A line is as long as its longest item, so an item going from 100 to 110 beside one of 120
    // changes nothing. Otherwise just this line is updated, and the sums from it onward become
    // stale.
    if (lineAfter != lineBefore) {
        m_lineSizes[std::size_t(line)] = lineAfter;
        markLineStale(line);
    }
    if (std::abs(itemMain(index) - old) < 0.5)
        return 0;
    const int focusLine = lineOf(m_focusedIndex, m_count);
    if (focusLine < line)
        return 0;
    const double lineDelta = lineAfter - lineBefore;
    return std::abs(lineDelta) >= 0.5 && line != focusLine ? lineDelta : 0;
}

double ScrollItemManager::paddedMain() const
{
    return config().mainOf(m_viewport) - config().paddingMainStart() - config().paddingMainEnd();
}

double ScrollItemManager::paddedCross() const
{
    return config().crossOf(m_viewport) - config().paddingCrossStart() - config().paddingCrossEnd();
}

int ScrollItemManager::crossAxisCount() const
{
    const double crossAvailable = paddedCross();
    // Written as a negation so that NaN, as well as zero or less, takes this branch.
    if (!(crossAvailable > 0))
        return 1;
    if (const auto* maxExtent = std::get_if<MaxExtentDelegate>(&config().gridDelegate)) {
        const double extent = maxExtent->maxCrossAxisExtent;
        if (!std::isfinite(extent) || extent <= 0)
            return 1;
        // Rounding up keeps items at or below the maximum: 1000 / 300 gives 4 columns of 250
        // without spacing. The cap is applied before the conversion to int, which a huge quotient
        // would overflow.
        const double count = std::ceil(crossAvailable / extent);
        return count > 0 ? int(std::min<double>(count, kMaxScrollCrossAxisCount)) : 1;
    }
    if (const auto* fixed = std::get_if<FixedCountDelegate>(&config().gridDelegate))
        return std::clamp(fixed->crossAxisCount, 1, kMaxScrollCrossAxisCount);
    return 1;
}

double ScrollItemManager::itemCrossExtent() const
{
    const double crossAvailable = paddedCross();
    if (!(crossAvailable > 0))
        return config().crossOf(config().estimatedItemSize);
    const int count = crossAxisCount();
    // The gaps lie between columns, one fewer than the columns: 4 columns in 1000 with a gap of 20
    // are (1000 - 60) / 4 = 235 wide.
    if (count > 1)
        return (crossAvailable - config().crossSpacing * (count - 1)) / count;
    return crossAvailable;
}

int ScrollItemManager::lineCount() const
{
    // Rounds up so a partly filled last line counts: 10 items in lines of 4 make 3 lines. The
    // division relies on m_count being at least 1, which crossAxisCount guarantees.
    return m_itemCount == 0 ? 0 : (m_itemCount + m_count - 1) / m_count;
}

double ScrollItemManager::itemMain(int index) const
{
    const auto found = m_measured.find(index);
    return found == m_measured.end() ? config().mainOf(config().estimatedItemSize)
                                     : config().mainOf(found->second);
}

double ScrollItemManager::computeLineSize(int line) const
{
    double longest = 0;
    const int end = std::min(line * m_count + m_count, m_itemCount);
    for (int i = line * m_count; i < end; ++i)
        longest = std::max(longest, itemMain(i));
    // A line whose items all measure 0 falls back to the estimate rather than collapsing.
    return longest > 0 ? longest : config().mainOf(config().estimatedItemSize);
}

void ScrollItemManager::rebuildAll()
{
    // The count comes first, because lineCount and lineOf both divide by it.
    m_count = crossAxisCount();
    const int lines = lineCount();
    // Each line starts at the estimate and just those holding a measured item are recomputed, so
    // unmeasured items need no lookup.
    m_lineSizes.assign(std::size_t(lines), config().mainOf(config().estimatedItemSize));
    if (!m_measured.empty()) {
        for (const auto& [index, size] : m_measured) {
            const int line = lineOf(index, m_count);
            if (line < lines)
                m_lineSizes[std::size_t(line)] = computeLineSize(line);
        }
    }
    m_lineEnds.resize(std::size_t(lines));
    m_staleFrom = 0;
}

void ScrollItemManager::markLineStale(int line)
{
    // The minimum keeps the earliest stale line, so several changes before the next read cost one
    // pass.
    m_staleFrom = std::min(m_staleFrom, line);
}

// Brings m_lineEnds up to date. Entry l sums the line lengths through l, each with its trailing
// gap and without padding: lengths 100 and 50 with spacing 10 give 110 and 170. It resumes from
// the last valid sum, and INT_MAX marks that nothing is stale.
void ScrollItemManager::ensureLineStarts() const
{
    const int lines = lineCount();
    if (m_staleFrom >= lines)
        return;
    const double spacing = config().spacing;
    double sum = m_staleFrom > 0 ? m_lineEnds[std::size_t(m_staleFrom - 1)] : 0;
    for (int line = m_staleFrom; line < lines; ++line) {
        sum += m_lineSizes[std::size_t(line)] + spacing;
        m_lineEnds[std::size_t(line)] = sum;
    }
    m_staleFrom = INT_MAX;
}

double ScrollItemManager::lineStart(int line) const
{
    if (m_itemCount == 0 || line <= 0)
        return config().paddingMainStart();
    ensureLineStarts();
    // A line past the end gets the position just after the last line and its gap, instead of
    // reading beyond the sums.
    const int bounded = std::min(line, lineCount());
    return config().paddingMainStart() + m_lineEnds[std::size_t(bounded - 1)];
}

double ScrollItemManager::lineSize(int line) const
{
    if (line < 0 || line >= lineCount())
        return config().mainOf(config().estimatedItemSize);
    return m_lineSizes[std::size_t(line)];
}

double ScrollItemManager::totalContentSize() const
{
    const int lines = lineCount();
    if (lines == 0)
        return 0;
    ensureLineStarts();
    // The last sum includes a gap that nothing follows, so it is taken off: with padding 20 at
    // both ends, 40 + 170 - 10 = 200.
    return config().paddingMainStart() + config().paddingMainEnd() +
           m_lineEnds[std::size_t(lines - 1)] - config().spacing;
}

double ScrollItemManager::maxOffset() const
{
    return std::max(0.0, totalContentSize() - config().mainOf(m_viewport));
}

double ScrollItemManager::clampOffset(double offset) const
{
    return config().clampEdges ? std::clamp(offset, 0.0, maxOffset()) : offset;
}

// Gives the item's rectangle in viewport coordinates, so it can lie outside the view. Items take
// the full length of their line, whatever their own measurement. An invalid index gives an empty
// rectangle.
tk::Rect ScrollItemManager::computeItemRect(int index, double offset) const
{
    if (index < 0 || index >= m_itemCount)
        return {};
    const int line = lineOf(index, m_count);
    const int column = index % m_count;
    const double mainStart = lineStart(line) - offset;
    const double mainLength = lineSize(line);
    const double extent = itemCrossExtent();
    const double crossSpacing = config().crossSpacing;
    // Right to left, columns are counted from the far edge. In an unpadded 1000 with extent 235
    // and gap 20, column 0 starts at 765 and column 1 at 510.
    const double crossStart = config().textDirection == tk::TextDirection::ltr
                                  ? config().paddingCrossStart() + column * (extent + crossSpacing)
                                  : config().crossOf(m_viewport) - config().paddingCrossEnd() -
                                        (column + 1) * extent - column * crossSpacing;
    if (config().isVertical())
        return tk::Rect::fromLTWH(crossStart, mainStart, extent, mainLength);
    return tk::Rect::fromLTWH(mainStart, crossStart, mainLength, extent);
}

int ScrollItemManager::firstLineEndingAtOrAfter(double position) const
{
    const int lines = lineCount();
    if (lines == 0)
        return 0;
    ensureLineStarts();
    // end(l) = PMS + lineEnds[l] - SP
    const double wanted = position - config().paddingMainStart() + config().spacing;
    const auto begin = m_lineEnds.begin();
    return int(std::lower_bound(begin, begin + lines, wanted) - begin);
}

int ScrollItemManager::lastLineStartingAtOrBefore(double position) const
{
    const int lines = lineCount();
    const double relative = position - config().paddingMainStart();
    if (lines == 0 || relative < 0)
        return -1;
    ensureLineStarts();
    // start(l + 1) = PMS + lineEnds[l]; line 0 starts at PMS.
    const auto begin = m_lineEnds.begin();
    return int(std::upper_bound(begin, begin + (lines - 1), relative) - begin);
}

// Returns the items to build for an offset, extended by the cache on the side of travel. It
// remembers the offset, so calls must follow the order of scrolling. The first call after a reset
// has no direction and adds no cache; an unchanged offset keeps the previous direction. Going from
// 0 to 50 with a cache of 100 builds 100 further at the end and nothing extra before.
IndexRange ScrollItemManager::computeActiveWindow(double offset)
{
    if (m_itemCount == 0)
        return IndexRange::empty();
    if (config().shrinkWrap.value_or(false))
        return {0, std::min(m_itemCount, kMaxShrinkWrapItems) - 1};
    const double cache = config().effectiveCacheExtent();
    double before = 0;
    double after = 0;
    if (!m_lastWindowOffset) {
        m_scrollDirection = 0;
    } else if (offset > *m_lastWindowOffset) {
        m_scrollDirection = 1;
    } else if (offset < *m_lastWindowOffset) {
        m_scrollDirection = -1;
    }
    if (m_lastWindowOffset) {
        after = m_scrollDirection > 0 ? cache : 0;
        before = m_scrollDirection < 0 ? cache : 0;
    }
    m_lastWindowOffset = offset;

    // The lines in view plus the cache. The focused line is not spanned to: when it lies outside,
    // the render object builds it on its own, so a move across the list never builds every line
    // between the view and the focus.
    const int lines = lineCount();
    int first = firstLineEndingAtOrAfter(offset - before);
    int last = lastLineStartingAtOrBefore(offset + config().mainOf(m_viewport) + after);
    // No line is in reach when the offset is past the content or the view falls within a gap. The
    // focused line is used then, so a list with items never yields an empty window.
    if (first >= lines || last < 0 || first > last) {
        const int focusLine = lineOf(std::max(m_focusedIndex, 0), m_count);
        first = last = std::clamp(focusLine, 0, lines - 1);
    }
    return {m_count * first, std::min(m_count * last + m_count - 1, m_itemCount - 1)};
}

// Finds the offset that brings an item's line into view. With ensureVisible a line already in view
// keeps the current offset, and otherwise the nearer edge is aligned: a line from 550 to 650 in an
// unpadded view of 600 at offset 0 gives 50. The center behaviour puts a line of 100 starting at
// 1000 at offset 750 in that view.
double ScrollItemManager::computeTargetOffset(int index, double currentOffset) const
{
    if (m_itemCount == 0 || index < 0)
        return 0;
    const int line = lineOf(std::min(index, m_itemCount - 1), m_count);
    const double start = lineStart(line);
    const double length = lineSize(line);
    const double mainStartPadding = config().paddingMainStart();
    const double viewportMain = config().mainOf(m_viewport);
    if (config().defaultBehavior == QuorlScrollBehavior::ensureVisible) {
        const double end = start + length;
        const double paddedEnd = viewportMain - config().paddingMainEnd();
        const bool startVisible = start - currentOffset >= mainStartPadding;
        if (startVisible && end - currentOffset <= paddedEnd)
            return currentOffset;
        if (startVisible)
            return clampOffset(end - paddedEnd);
        return clampOffset(start - mainStartPadding);
    }
    return clampOffset(start - mainStartPadding - (paddedMain() - length) / 2);
}

double ScrollItemManager::computeEdgeAlignedOffset(int index, bool alignStart,
                                                   double currentOffset) const
{
    if (m_itemCount == 0 || index < 0)
        return 0;
    const int line = lineOf(std::min(index, m_itemCount - 1), m_count);
    const double start = lineStart(line);
    const double shown = start - currentOffset;
    const double viewportMain = config().mainOf(m_viewport);
    // The line's start alone decides whether to stay; its end may lie outside the view.
    if (shown >= config().paddingMainStart() && shown <= viewportMain - config().paddingMainEnd())
        return currentOffset;
    if (alignStart)
        return clampOffset(start - config().paddingMainStart());
    return clampOffset(start + lineSize(line) - viewportMain + config().paddingMainEnd());
}

double ScrollItemManager::computeOffsetToCenterPointInItem(int index, double point) const
{
    if (m_itemCount == 0 || index < 0)
        return 0;
    const int line = lineOf(std::min(index, m_itemCount - 1), m_count);
    // The point is measured from the line's start and lands at the middle of the whole viewport,
    // padding included: start 1000, point 30 and a viewport of 600 give 730.
    return clampOffset(lineStart(line) + point - config().mainOf(m_viewport) / 2);
}

// Translates the key into a move along or across the lines, then into an index. No value means
// there is nothing in that direction, as moves don't wrap.
std::optional<int> ScrollItemManager::navigate(ScrollDirectionKey direction) const
{
    if (m_itemCount == 0 || m_focusedIndex < 0)
        return std::nullopt;
    enum class Move { mainForward, mainBackward, crossForward, crossBackward };
    const bool rtl = config().textDirection == tk::TextDirection::rtl;
    Move move;
    if (config().isVertical()) {
        switch (direction) {
        case ScrollDirectionKey::down:
            move = Move::mainForward;
            break;
        case ScrollDirectionKey::up:
            move = Move::mainBackward;
            break;
        case ScrollDirectionKey::right:
            move = rtl ? Move::crossBackward : Move::crossForward;
            break;
        case ScrollDirectionKey::left:
        default:
            move = rtl ? Move::crossForward : Move::crossBackward;
            break;
        }
    } else {
        switch (direction) {
        case ScrollDirectionKey::right:
            move = rtl ? Move::mainBackward : Move::mainForward;
            break;
        case ScrollDirectionKey::left:
            move = rtl ? Move::mainForward : Move::mainBackward;
            break;
        case ScrollDirectionKey::down:
            move = Move::crossForward;
            break;
        case ScrollDirectionKey::up:
        default:
            move = Move::crossBackward;
            break;
        }
    }
    const int count = m_count;
    const int line = m_focusedIndex / count;
    const int column = m_focusedIndex % count;
    switch (move) {
    case Move::mainForward:
        if (line + 1 < lineCount())
            return std::min(column + count * (line + 1), m_itemCount - 1);
        return std::nullopt;
    case Move::mainBackward:
        if (line >= 1)
            return column + count * (line - 1);
        return std::nullopt;
    case Move::crossForward:
        if (count > 1 && column + 1 < count && count * line + column + 1 < m_itemCount)
            return count * line + column + 1;
        return std::nullopt;
    case Move::crossBackward:
        if (count > 1 && column >= 1)
            return count * line + column - 1;
        return std::nullopt;
    }
    return std::nullopt;
}

// Counts the lines beside the focused one that fit in the padded viewport, each with its gap.
// Lines of 100 with spacing 10 in 600 give 5, as six would need 660. At least 1 is returned, so a
// page still moves when a single line is longer than the view.
int ScrollItemManager::linesPerPage(bool forward) const
{
    if (m_itemCount == 0)
        return 1;
    ensureLineStarts();
    const int lines = lineCount();
    const int line = std::max(m_focusedIndex, 0) / m_count;
    const double budget = paddedMain();
    // Sums of (S + SP) over a run of lines are differences of the prefix sums.
    auto endBefore = [this](int l) { return l > 0 ? m_lineEnds[std::size_t(l - 1)] : 0.0; };
    int counted = 0;
    if (forward) {
        // The largest j with sum over (line, j] <= budget.
        const double base = m_lineEnds[std::size_t(line)];
        const auto begin = m_lineEnds.begin();
        const auto found = std::upper_bound(begin + line + 1, begin + lines, base + budget);
        counted = int(found - (begin + line + 1));
    } else {
        // The smallest j with sum over [j, line) <= budget.
        const double top = endBefore(line);
        // Bisection works because the run from mid to the focused line only shrinks as mid grows;
        // low ends as the earliest line that still fits.
        int low = 0;
        int high = line;
        while (low < high) {
            const int mid = low + (high - low) / 2;
            if (top - endBefore(mid) <= budget)
                high = mid;
            else
                low = mid + 1;
        }
        counted = line - low;
    }
    return std::max(counted, 1);
}

int ScrollItemManager::pageForward() const
{
    if (m_itemCount == 0 || m_focusedIndex < 0)
        return std::max(m_focusedIndex, 0);
    const int line = m_focusedIndex / m_count;
    const int column = m_focusedIndex % m_count;
    // The page stops at the last line and keeps the column, which the next step limits to the last
    // item if that line is short.
    const int target = std::min(line + linesPerPage(true), lineCount() - 1);
    return std::min(column + m_count * target, m_itemCount - 1);
}

int ScrollItemManager::pageBackward() const
{
    if (m_itemCount == 0 || m_focusedIndex < 0)
        return std::max(m_focusedIndex, 0);
    const int line = m_focusedIndex / m_count;
    const int column = m_focusedIndex % m_count;
    return column + m_count * std::max(line - linesPerPage(false), 0);
}

// Maps a cursor position in the viewport to the item with the nearest line centre, then to a
// column. An empty list returns the focus unchanged.
int ScrollItemManager::nearestIndexAtCursor(double offset, double cursorMain,
                                            double cursorCross) const
{
    if (m_itemCount == 0)
        return m_focusedIndex;
    const double target = offset + cursorMain;
    const int lines = lineCount();
    auto centre = [this](int line) { return lineStart(line) + lineSize(line) / 2; };
    // Line centres grow with the line: the nearest is the first at or after the target or the one
    // before it, the earlier on a tie.
    int low = 0;
    int high = lines;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (centre(mid) < target)
            low = mid + 1;
        else
            high = mid;
    }
    int best = std::min(low, lines - 1);
    // With centres at 50 and 160, a target of 105 is 55 from both and picks the earlier. A target
    // beyond the last centre leaves low equal to lines, which must be tested before centre(low) is
    // compared.
    if (low > 0 &&
        (low == lines || std::abs(centre(low - 1) - target) <= std::abs(centre(low) - target)))
        best = low - 1;

    const double extent = itemCrossExtent();
    const double pitch = extent + config().crossSpacing;
    int column = 0;
    if (pitch > 0) {
        const double within = cursorCross - config().paddingCrossStart();
        const double position = config().textDirection == tk::TextDirection::ltr
                                    ? within / pitch
                                    : (paddedCross() - within) / pitch;
        // A gap belongs to the column before it. Clamping ahead of the conversion sends a cursor
        // in the padding to the closest column.
        column = int(std::clamp(std::floor(position), 0.0, double(m_count - 1)));
    }
    // A cursor over an empty cell of a short last line gets the last item.
    return std::clamp(column + m_count * best, 0, m_itemCount - 1);
}

} // namespace quorl
