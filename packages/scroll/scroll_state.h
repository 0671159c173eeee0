#pragma once

// What one scroll view shows, as values: the items that exist as children (IndexRange), the
// snapshot handed to the render object (ScrollState), and the live offset the view shares with its
// scroll animator (ScrollStateHolder).

#include "toolkit/foundation/geometry.h"

#include <QString>

#include <cstddef>

namespace quorl {

// Two inclusive bounds; empty when last < first. The canonical empty range is (0, -1).
struct IndexRange {
    int first = 0;
    int last = -1;

    static constexpr IndexRange empty() { return {0, -1}; }
    constexpr bool isEmpty() const { return last < first; }
    constexpr bool contains(int index) const { return index >= first && index <= last; }
    constexpr int length() const { return isEmpty() ? 0 : last - first + 1; }

    friend constexpr bool operator==(IndexRange, IndexRange) = default;
};

// "IndexRange(3..9)", or "IndexRange.empty".
[[nodiscard]] QString toString(IndexRange range);
[[nodiscard]] std::size_t qHash(IndexRange range, std::size_t seed = 0);

struct ScrollState {
    int focusedIndex = -1;
    IndexRange activeWindow{};
    tk::Size viewportSize{};
    double offset = 0;
    double totalContentSize = 0;

    // The state of an empty list.
    static ScrollState emptyList(tk::Size viewport)
    {
        return {-1, IndexRange::empty(), viewport, 0, 0};
    }

    // Field by field; doubles by value, so a NaN is never equal.
    friend bool operator==(const ScrollState&, const ScrollState&) = default;
};

[[nodiscard]] QString toString(const ScrollState& state);
[[nodiscard]] std::size_t qHash(const ScrollState& state, std::size_t seed = 0);

// The live offset, written by the animator after every change and read by the view.
struct ScrollStateHolder {
    double offset = 0;
    double maxOffset = 0;
    bool clampEdges = false;
};

} // namespace quorl
