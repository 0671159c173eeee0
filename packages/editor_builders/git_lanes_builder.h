#pragma once

// "GitLanes": paints the graph cell of one commit row from the row's layout (git_graph_layout.h):
// the lines entering from above, the lines leaving or crossing the row (straight, or curved where
// they change lane), the commit's dot and, when "hollow", a ring around it. The element has no
// child and no size of its own: the screen that places it sizes it.
//
// Parameters: "colors" (palette; entries that do not parse as colours are dropped; an empty
// palette paints in 0xFF8B8B9E), "lane" (0), "edges" (maps with numeric "from" and "to",
// truncated), "incoming" (numbers, truncated), "columns" (1; only decides repaints), "mainLane"
// (-1), "mainColor", "dotColor", "laneWidth" (14), "dotRadius" (4), "stroke" (1.5), "hollow"
// (false). Lanes are not limited: a lane beyond the cell paints outside it and is clipped away by
// the screen.
//
// Engine thread only.

#include "render/builder_kinds.h"

#include "toolkit/foundation/color.h"
#include "toolkit/foundation/geometry.h"

#include <optional>
#include <utility>
#include <vector>

namespace tk {
class Canvas;
}

namespace quorl {

[[nodiscard]] QuorlElementBuilderRef makeGitLanesBuilder();

// What one cell paints, and the test for whether a new one must repaint.
struct LanesPainter {
    int lane = 0;
    std::vector<std::pair<int, int>> edges;
    std::vector<int> incoming;
    int columns = 1;
    // Never empty.
    std::vector<tk::Color> colors{tk::Color(0xFF8B8B9E)};
    int mainLane = -1;
    std::optional<tk::Color> mainColor;
    std::optional<tk::Color> dotColor;
    double laneWidth = 14.0;
    double dotRadius = 4.0;
    double stroke = 1.5;
    bool hollow = false;

    void paint(tk::Canvas& canvas, tk::Size size) const;
    [[nodiscard]] bool shouldRepaint(const LanesPainter& old) const;
    // The colour of a lane's lines, and of its dot unless "dotColor" is given.
    [[nodiscard]] tk::Color colorOf(int lane) const;
};

} // namespace quorl
