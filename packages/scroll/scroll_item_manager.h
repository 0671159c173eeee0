#pragma once

// The geometry and index bookkeeping of one focus-driven scroll view: where each line starts and
// how long it is, the content length, item rectangles, which items must exist as children, which
// offset presents an item, and which index lies a step, a page or under the pointer away. It holds
// no views and draws nothing.
//
// Line starts are kept as prefix sums over the line lengths. A measurement marks the sums stale
// from its line on; the next question rebuilds them from there, so a pass that measures many items
// rebuilds once, and every position, window and target costs O(log n).

#include "scroll/scroll_config.h"
#include "scroll/scroll_state.h"

#include <optional>
#include <unordered_map>
#include <vector>

namespace quorl {

enum class ScrollDirectionKey { up, down, left, right };

class ScrollItemManager {
public:
    // The bounds of the item count: larger counts are clamped with a warning by the view.
    static constexpr int kMaxItemCount = 1000000;
    // A shrink-wrapped view builds every item, up to this many.
    static constexpr int kMaxShrinkWrapItems = 10000;

    ScrollItemManager(ScrollConfigRef config, int initialIndex, int itemCount);

    const ScrollConfig& config() const { return *m_config; }
    const ScrollConfigRef& configRef() const { return m_config; }
    void setConfig(ScrollConfigRef config);

    int itemCount() const { return m_itemCount; }
    tk::Size viewportSize() const { return m_viewport; }
    int focusedIndex() const { return m_focusedIndex; }
    void setFocusedIndex(int index) { m_focusedIndex = index; }
    int scrollDirection() const { return m_scrollDirection; }

    ScrollState update(int itemCount, double offset);
    void updateViewport(tk::Size size);
    ScrollState buildState(double offset) const;

    // Stores a measured size; returns the offset correction for a change above the focused line.
    double reportMeasuredSize(int index, tk::Size size);
    std::optional<tk::Size> measuredSize(int index) const;

    int crossAxisCount() const;
    double itemCrossExtent() const;
    int lineCount() const;
    double lineStart(int line) const;
    double lineSize(int line) const;
    double totalContentSize() const;
    double maxOffset() const;
    double clampOffset(double offset) const;

    tk::Rect computeItemRect(int index, double offset) const;
    IndexRange computeActiveWindow(double offset);
    double computeTargetOffset(int index, double currentOffset) const;
    double computeEdgeAlignedOffset(int index, bool alignStart, double currentOffset) const;
    double computeOffsetToCenterPointInItem(int index, double point) const;
    std::optional<int> navigate(ScrollDirectionKey direction) const;
    int linesPerPage(bool forward = true) const;
    int pageForward() const;
    int pageBackward() const;
    int nearestIndexAtCursor(double offset, double cursorMain, double cursorCross) const;

    // The first line whose end lies at or after `position`, and the last whose start lies at or
    // before it (content coordinates); both clamped to the lines.
    int firstLineEndingAtOrAfter(double position) const;
    int lastLineStartingAtOrBefore(double position) const;

private:
    double paddedMain() const;
    double paddedCross() const;
    double itemMain(int index) const;
    double computeLineSize(int line) const;
    void rebuildAll();
    void ensureLineStarts() const;
    void markLineStale(int line);

    ScrollConfigRef m_config;
    int m_itemCount = 0;
    tk::Size m_viewport{};
    int m_focusedIndex = -1;
    std::unordered_map<int, tk::Size> m_measured;
    std::optional<double> m_lastWindowOffset{};
    int m_scrollDirection = 0;

    int m_count = 1; // items per line, kept with the line table
    std::vector<double> m_lineSizes;
    // m_lineEnds[l] = sum over k <= l of (S(k) + SP): the start of line l + 1 less PMS.
    mutable std::vector<double> m_lineEnds;
    mutable int m_staleFrom = 0;
};

} // namespace quorl
