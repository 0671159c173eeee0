#pragma once

namespace tk {

// Where a text field places its text vertically inside its box: y from -1 (top) to 1 (bottom).
struct TextAlignVertical {
    double y = 0;

    static constexpr TextAlignVertical top() { return {-1}; }
    static constexpr TextAlignVertical center() { return {0}; }
    static constexpr TextAlignVertical bottom() { return {1}; }

    friend constexpr bool operator==(TextAlignVertical, TextAlignVertical) = default;
};

} // namespace tk
