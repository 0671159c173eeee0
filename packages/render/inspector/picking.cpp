/*
 * Finds the nodes under a point and finds an element again in a changed tree. Both work on flat
 * lists in which a parent precedes its children and depth alone gives the structure. pickAt()
 * collects the toolkit's hit targets, and pickScreenNodes() combines them with the areas of
 * untagged leaves into a list from the innermost node outwards, which drillIndex() steps through.
 * tagPathTo() records an element as sibling indexes from the top, and reanchorTarget() follows
 * such a path in another list, falling back to an ancestor.
 */
#include "render/inspector/picking.h"

#include "render/inspector_tag.h"

#include "element_parser/markup/element.h"

#include "toolkit/rendering/render_box.h"

#include <cmath>

namespace quorl {

namespace {

bool tagIsHit(const ScreenNode& node, const QSet<const tk::HitTestTarget*>& hit)
{
    return node.tag && hit.contains(static_cast<const tk::HitTestTarget*>(node.tag));
}

bool isLeaf(const std::vector<ScreenNode>& nodes, int n)
{
    // A node has children only when the next record is deeper: with depths 0, 1, 1 the last two
    // are leaves.
    return n + 1 >= static_cast<int>(nodes.size()) || nodes[n + 1].depth <= nodes[n].depth;
}

std::optional<int> taggedAncestor(const std::vector<ScreenNode>& nodes, int n)
{
    // Ancestors come innermost first, so the first tagged one is the nearest.
    for (int ancestor : ancestorsOf(nodes, n))
        if (nodes[ancestor].tag)
            return ancestor;
    return std::nullopt;
}

bool inArea(const tk::Rect& area, tk::Offset point)
{
    // Left and top edges belong to the area, right and bottom do not, so areas that share an edge
    // never both contain a point on it.
    return area.left <= point.dx && point.dx < area.right && area.top <= point.dy &&
           point.dy < area.bottom;
}

// The parent of every record (-1 at the top level) by the depth stack.
std::vector<int> parentsOf(const std::vector<OrderedElement>& ordered)
{
    std::vector<int> parents(ordered.size(), -1);
    // Slot d holds the latest record at depth d. Depths 0, 1, 2, 1 give parents -1, 0, 1, 0.
    std::vector<int> stack;
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        const int depth = std::max(0, ordered[i].depth);
        // A record that skips a level, such as depth 2 straight after depth 0, finds no slot and
        // keeps -1.
        if (depth > 0 && static_cast<int>(stack.size()) >= depth)
            parents[i] = stack[depth - 1];
        if (static_cast<int>(stack.size()) > depth)
            stack.resize(depth);
        stack.push_back(static_cast<int>(i));
    }
    return parents;
}

} // namespace

std::vector<int> ancestorsOf(const std::vector<ScreenNode>& nodes, int n)
{
    std::vector<int> ancestors;
    if (n < 0 || n >= static_cast<int>(nodes.size()))
        return ancestors;
    // Walks back and takes each record shallower than the last one taken. With depths 0, 1, 1, 2,
    // node 3 yields 2, then 0.
    int depth = nodes[n].depth;
    for (int position = n - 1; position >= 0 && depth > 0; --position) {
        if (nodes[position].depth < depth) {
            ancestors.push_back(position);
            depth = nodes[position].depth;
        }
    }
    return ancestors;
}

bool isAncestor(const std::vector<ScreenNode>& nodes, int a, int b)
{
    for (int ancestor : ancestorsOf(nodes, b))
        if (ancestor == a)
            return true;
    return false;
}

std::optional<tk::Rect> pickAreaOf(const ScreenNode& node)
{
    std::optional<tk::Rect> area = node.paintedBounds ? node.paintedBounds : node.rect;
    if (!area)
        return std::nullopt;
    // Thin areas grow evenly around their centre: a width 4 short of the minimum gains 2 on each
    // side.
    if (area->width() < kMinimumPickSize) {
        const double grow = (kMinimumPickSize - area->width()) / 2;
        area->left -= grow;
        area->right += grow;
    }
    if (area->height() < kMinimumPickSize) {
        const double grow = (kMinimumPickSize - area->height()) / 2;
        area->top -= grow;
        area->bottom += grow;
    }
    return area;
}

std::vector<int> pickScreenNodes(const std::vector<ScreenNode>& nodes, tk::Offset point,
                                 const QSet<const tk::HitTestTarget*>& hit)
{
    const int count = static_cast<int>(nodes.size());
    std::optional<int> picked;
    // The deepest hit tag wins, and at equal depth the later one.
    for (int n = 0; n < count; ++n)
        if (tagIsHit(nodes[n], hit) && (!picked || nodes[n].depth >= nodes[*picked].depth))
            picked = n;

    // Untagged nodes never appear in the hit set, so their areas are tested instead, from the last
    // leaf backwards.
    std::optional<int> component;
    for (int n = count - 1; n >= 0 && !component; --n) {
        const ScreenNode& node = nodes[n];
        if (node.tag || node.nonVisual || !isLeaf(nodes, n) || !(node.opacity > 0) ||
            node.outOfTime || node.offstage || !node.rect)
            continue;
        const std::optional<tk::Rect> area = pickAreaOf(node);
        if (!area || !inArea(*area, point))
            continue;
        const std::optional<int> tagged = taggedAncestor(nodes, n);
        // The area alone is not enough: the nearest tagged ancestor must be hit too or, where
        // there is none, at least something must be.
        if (tagged ? tagIsHit(nodes[*tagged], hit) : !hit.isEmpty())
            component = n;
    }
    // The leaf replaces a picked tag only from inside it, so it cannot displace a tag in another
    // branch.
    if (component && (!picked || isAncestor(nodes, *picked, *component)))
        picked = component;
    if (!picked)
        return {};

    std::vector<int> result{*picked};
    for (int ancestor : ancestorsOf(nodes, *picked)) {
        const ScreenNode& node = nodes[ancestor];
        // Tagged ancestors that the hit test missed are left out, as are untagged ones without a
        // rectangle.
        if ((!node.tag && node.rect) || tagIsHit(node, hit))
            result.push_back(ancestor);
    }
    return result;
}

std::vector<int> pickAt(const std::vector<ScreenNode>& nodes, tk::RenderBox& root, tk::Offset point)
{
    if (!root.hasSize() || !std::isfinite(point.dx) || !std::isfinite(point.dy))
        return {};
    tk::BoxHitTestResult result;
    // The same point is later compared with the node areas, so those must be in the root's
    // coordinates.
    root.hitTest(result, point);
    QSet<const tk::HitTestTarget*> hit;
    for (const tk::HitTestEntry& entry : result.path())
        hit.insert(entry.target);
    return pickScreenNodes(nodes, point, hit);
}

QString nodeIdOf(int position)
{
    return u'e' + QString::number(position);
}

std::optional<int> nodePositionOf(const std::vector<ScreenNode>& nodes, const QString& id)
{
    // Only the exact text of a position names it: "e01", "E0" and "e-1" name nothing.
    if (!id.startsWith(u'e') || id.size() < 2)
        return std::nullopt;
    bool ok = false;
    const int position = id.mid(1).toInt(&ok);
    // toInt() also accepts texts such as "+1", so the id is written again and compared.
    if (!ok || position < 0 || position >= static_cast<int>(nodes.size()) ||
        nodeIdOf(position) != id)
        return std::nullopt;
    return position;
}

bool samePickPoint(std::optional<tk::Offset> previous, tk::Offset point)
{
    if (!previous)
        return false;
    return std::hypot(previous->dx - point.dx, previous->dy - point.dy) <= kSamePickDistance;
}

int drillIndex(int count, int previousIndex, bool samePoint)
{
    if (!samePoint || count <= 0)
        return 0;
    // With three candidates, repeated picks go 0, 1, 2 and then stay at 2. The clamp also covers a
    // list that has become shorter.
    return std::clamp(previousIndex + 1, 0, count - 1);
}

tk::Offset hostPointInGuest(tk::Offset point, tk::Size content, tk::Size window)
{
    // Written as negated comparisons so that NaN sizes also return the point unchanged.
    if (!(content.width > 0) || !(content.height > 0) || !(window.width > 0) ||
        !(window.height > 0))
        return point;
    // With content 400 by 800 in a window of 200 by 400, the point (50, 100) becomes (100, 200).
    return {point.dx * content.width / window.width, point.dy * content.height / window.height};
}

// ---- Selection path

std::vector<OrderedElement> orderedElementsOf(const std::vector<ScreenNode>& nodes)
{
    std::vector<OrderedElement> ordered;
    ordered.reserve(nodes.size());
    for (const ScreenNode& node : nodes)
        ordered.push_back({node.depth, node.element});
    return ordered;
}

std::optional<std::vector<int>> tagPathTo(const std::vector<OrderedElement>& ordered,
                                          const QuorlElement& target)
{
    const std::vector<int> parents = parentsOf(ordered);
    std::vector<int> siblingIndex(ordered.size(), 0);
    QHash<int, int> childrenSeen;
    std::optional<int> found;
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        // Counts earlier records with the same parent; top-level records share the key -1. Depths
        // 0, 1, 1, 2 give indexes 0, 0, 1, 0, so the path to the last record is 0, 1, 0.
        siblingIndex[i] = childrenSeen[parents[i]]++;
        if (ordered[i].element.get() == &target)
            found = static_cast<int>(i);
    }
    if (!found)
        return std::nullopt;
    std::vector<int> path;
    for (int position = *found; position >= 0; position = parents[position])
        path.push_back(siblingIndex[position]);
    std::reverse(path.begin(), path.end());
    return path;
}

PathDescent descendTagPath(const std::vector<OrderedElement>& ordered, const std::vector<int>& path)
{
    if (path.empty() || ordered.empty())
        return {};
    const std::vector<int> parents = parentsOf(ordered);
    QHash<int, std::vector<int>> groups;
    for (std::size_t i = 0; i < ordered.size(); ++i)
        groups[parents[i]].push_back(static_cast<int>(i));
    // -1 stands for the level above the top records, matching their parent value.
    int current = -1;
    int steps = 0;
    for (int index : path) {
        const std::vector<int> group = groups.value(current);
        // A childless node has an empty group, so the descent stops there and reports the last
        // element reached with the steps taken.
        if (index < 0 || index >= static_cast<int>(group.size()))
            break;
        current = group[index];
        ++steps;
    }
    if (current < 0)
        return {nullptr, steps};
    return {ordered[current].element, steps};
}

std::shared_ptr<QuorlElement> reanchorTarget(const std::vector<OrderedElement>& ordered,
                                             const std::vector<int>& path,
                                             const std::optional<QString>& name,
                                             const std::optional<QString>& sourcePath,
                                             std::optional<std::int64_t> startOffset)
{
    const PathDescent reached = descendTagPath(ordered, path);
    if (!reached.element)
        return nullptr;
    // A path that breaks off yields the deepest element still reached, without comparing name or
    // place.
    if (reached.steps < static_cast<int>(path.size()))
        return reached.element;
    const QuorlElement& element = *reached.element;
    // Two unnamed elements match, but a named one never matches an unnamed one.
    const bool sameName = element.hasName() ? name && element.name() == *name : !name;
    // The place counts only when both source path and offset are given.
    const bool samePlace =
        !sourcePath || !startOffset ||
        (element.sourcePath() == *sourcePath && element.sourceOffset() == *startOffset);
    if (sameName && samePlace)
        return reached.element;
    // Another element now sits at the full path, so its parent is taken; a path of one step has no
    // parent to offer.
    if (path.size() > 1)
        return descendTagPath(ordered, std::vector<int>(path.begin(), path.end() - 1)).element;
    return nullptr;
}

} // namespace quorl
