#pragma once

// Picking elements on the rendered screen and finding the selection again after a re-render.
// Everything works over the ordered screen nodes of the current frame (screen_facts.h): a pick
// list is the picked node's position followed by its pickable ancestors, nearest first; a
// selection path is the list of sibling indices from the top of the nodes down to the selected
// element, which survives re-renders that rebuild the render tree.
//
// Pure functions; engine thread only (they read live render objects through the nodes).

#include "render/inspector/screen_facts.h"

#include "toolkit/foundation/geometry.h"

#include <QSet>

#include <memory>
#include <optional>
#include <vector>

namespace tk {
class HitTestTarget;
class RenderBox;
} // namespace tk

namespace quorl {

// Clicks within this distance of the last one walk outwards to the enclosing element.
inline constexpr double kSamePickDistance = 6.0;
// Components smaller than this are picked within a square of this size around them.
inline constexpr double kMinimumPickSize = 12.0;

// The positions of the picked node and its pickable ancestors for a point in root coordinates,
// given the render objects on the hit-test path at that point.
[[nodiscard]] std::vector<int> pickScreenNodes(const std::vector<ScreenNode>& nodes,
                                               tk::Offset point,
                                               const QSet<const tk::HitTestTarget*>& hit);
// Hit-tests the root at a point in its coordinates and picks among the nodes; empty when the
// root has not been laid out.
[[nodiscard]] std::vector<int> pickAt(const std::vector<ScreenNode>& nodes, tk::RenderBox& root,
                                      tk::Offset point);
// The positions of node n's ancestors, nearest first.
[[nodiscard]] std::vector<int> ancestorsOf(const std::vector<ScreenNode>& nodes, int n);
[[nodiscard]] bool isAncestor(const std::vector<ScreenNode>& nodes, int a, int b);
// The pick area of a node: its painted bounds or rectangle, widened to 12 by 12 at least.
[[nodiscard]] std::optional<tk::Rect> pickAreaOf(const ScreenNode& node);

// "e<position>" for a position; the position of an id that is exactly that text, else none.
[[nodiscard]] QString nodeIdOf(int position);
[[nodiscard]] std::optional<int> nodePositionOf(const std::vector<ScreenNode>& nodes,
                                                const QString& id);

[[nodiscard]] bool samePickPoint(std::optional<tk::Offset> previous, tk::Offset point);
[[nodiscard]] int drillIndex(int count, int previousIndex, bool samePoint);
// A host point in the guest window's logical pixels, in content-root pixels.
[[nodiscard]] tk::Offset hostPointInGuest(tk::Offset point, tk::Size content, tk::Size window);

// ---- Selection path

struct OrderedElement {
    int depth = 0;
    std::shared_ptr<QuorlElement> element;
};
[[nodiscard]] std::vector<OrderedElement> orderedElementsOf(const std::vector<ScreenNode>& nodes);

// The sibling indices down to the last record of the element; none when it is not there.
[[nodiscard]] std::optional<std::vector<int>> tagPathTo(const std::vector<OrderedElement>& ordered,
                                                        const QuorlElement& target);

struct PathDescent {
    std::shared_ptr<QuorlElement> element;
    int steps = 0;
};
[[nodiscard]] PathDescent descendTagPath(const std::vector<OrderedElement>& ordered,
                                         const std::vector<int>& path);

// The element a stored path leads to after a re-render: the same element when name and source
// position still match, the deepest survivor of a shortened path, else the parent.
[[nodiscard]] std::shared_ptr<QuorlElement>
reanchorTarget(const std::vector<OrderedElement>& ordered, const std::vector<int>& path,
               const std::optional<QString>& name, const std::optional<QString>& sourcePath,
               std::optional<std::int64_t> startOffset);

} // namespace quorl
