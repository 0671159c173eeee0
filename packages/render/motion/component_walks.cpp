/*
 * Lays out, paints and searches a finished component tree by recursion. Layout has to come before
 * painting, because it leaves on the nodes the insets and the child offsets and sizes that
 * painting reads. The body of a *Repeat is the exception: one set of components serves all
 * iterations, so painting selects an iteration, publishes its clock values and lays the body out
 * again each time. Bridged views are not drawn here but passed by index to the current
 * QuorlBridgeHost.
 */
#include "render/motion/component_walks.h"

#include "toolkit/painting/canvas.h"

#include <algorithm>

namespace quorl {

namespace {

// ---- Layout

tk::Size smallestOf(const tk::BoxConstraints& c)
{
    return c.constrain(tk::Size{0, 0});
}

// Fills the room only if both axes are bounded. A width of at most 300 with an unbounded height
// and zero minimums gives 0 by 0, not 300 by 0.
tk::Size biggestOrSmallest(const tk::BoxConstraints& c)
{
    if (c.hasBoundedWidth() && c.hasBoundedHeight())
        return {c.maxWidth, c.maxHeight};
    return smallestOf(c);
}

// Keeps the constraints valid when the insets exceed the room: no side goes below zero and no
// maximum below its minimum. For a width of 0 to 100 and insets of 30 and 80, the maximum would be
// -10 and becomes 0.
tk::BoxConstraints deflate(const tk::BoxConstraints& c, const QuorlEdgeInsets& insets)
{
    const double minW = std::max(0.0, c.minWidth - (insets.left + insets.right));
    const double minH = std::max(0.0, c.minHeight - (insets.top + insets.bottom));
    return {minW, std::max(minW, c.maxWidth - (insets.left + insets.right)), minH,
            std::max(minH, c.maxHeight - (insets.top + insets.bottom))};
}

// Works in two passes: under loose constraints the children are measured to find the group's size,
// then each is laid out again at exactly the frame's size. The second pass must come last, as it
// leaves the values used for painting.
tk::Size layoutGroup(QuorlComponent& group, const tk::BoxConstraints& c)
{
    tk::Size size;
    if (c.isTight()) {
        size = {c.maxWidth, c.maxHeight};
    } else {
        double width = 0;
        double height = 0;
        for (const QuorlComponentRef& child : group.children()) {
            const tk::Size measured =
                layoutQuorlComponent(*child, tk::BoxConstraints{0, c.maxWidth, 0, c.maxHeight});
            width = std::max(width, measured.width);
            height = std::max(height, measured.height);
        }
        // A bounded axis takes all the room and an unbounded one the largest child. With a width
        // of at most 400, an unbounded height and children 50 and 80 high, the group is 400 by 80.
        size = c.constrain(tk::Size{c.hasBoundedWidth() ? c.maxWidth : width,
                                    c.hasBoundedHeight() ? c.maxHeight : height});
    }
    // The frame may differ from the group's own size and is centred in it: a frame of 200 by 100
    // in 400 by 300 starts at 100, 100.
    const tk::Size frame = group.frameWithin(size).value_or(size);
    const tk::Offset offset{(size.width - frame.width) / 2, (size.height - frame.height) / 2};
    // Both lists run parallel to the children, so they are emptied first; otherwise entries of an
    // earlier layout would shift the indexes.
    group.childOffsets.clear();
    group.childSizes.clear();
    for (const QuorlComponentRef& child : group.children()) {
        layoutQuorlComponent(*child, tk::BoxConstraints::tight(frame));
        group.childOffsets.push_back(offset);
        group.childSizes.push_back(frame);
    }
    return size;
}

// A repeat under tight constraints takes them without laying its body out; otherwise its first
// iteration is measured under loose constraints.
tk::Size layoutRepeat(QuorlRepeat& repeat, const tk::BoxConstraints& c)
{
    // Resolved ahead of the early return, so the repeat's data is refreshed even when its body is
    // not measured.
    const int count = repeat.resolveRepeatData();
    if (c.isTight())
        return {c.maxWidth, c.maxHeight};
    double width = 0;
    double height = 0;
    // With no iterations the measured size stays 0 by 0, and an unbounded axis ends at its
    // minimum.
    if (count >= 1) {
        repeat.setRepeatIteration(0);
        for (const QuorlComponentRef& body : repeat.templates()) {
            const tk::Size measured =
                layoutQuorlComponent(*body, tk::BoxConstraints{0, c.maxWidth, 0, c.maxHeight});
            width = std::max(width, measured.width);
            height = std::max(height, measured.height);
        }
    }
    return c.constrain(tk::Size{c.hasBoundedWidth() ? c.maxWidth : width,
                                c.hasBoundedHeight() ? c.maxHeight : height});
}

// ---- Depth

// The children of a node and, for a *Repeat, its templates.
std::vector<QuorlComponent*> nodesBelow(const QuorlComponent& node)
{
    // The pointers are borrowed from the node and hold only while it keeps its children and
    // templates.
    std::vector<QuorlComponent*> below;
    for (const QuorlComponentRef& child : node.children())
        below.push_back(child.get());
    if (const auto* repeat = dynamic_cast<const QuorlRepeat*>(&node))
        for (const QuorlComponentRef& body : repeat->templates())
            below.push_back(body.get());
    return below;
}

// Asks whether a depth is declared anywhere below, whatever its value; one declaration is enough
// to make a layering group sort its children.
bool subtreeDeclaresDepth(const QuorlComponent& node)
{
    if (node.declaresDepth())
        return true;
    return std::ranges::any_of(nodesBelow(node), [](const QuorlComponent* child) {
        return subtreeDeclaresDepth(*child);
    });
}

// Tracks and the other components that follow a clock publish the values of the iteration that
// is about to be laid out and painted.
void republishClockNodes(QuorlComponent& node)
{
    // Animated components that do not follow a clock are left alone.
    if (node.isAnimated() && node.followsClock())
        node.publishResting();
    for (QuorlComponent* below : nodesBelow(node))
        republishClockNodes(*below);
}

// The depth a child takes among its siblings: its own, else (unless it is a group that orders
// its own children) the first found below it. A *Layer out of its time has none.
std::optional<double> depthOf(const QuorlComponent& node)
{
    // A caller that gets no depth counts it as 0, so such a child is painted after a sibling at -1
    // and before one at 2.
    if (!node.isLive() || !subtreeDeclaresDepth(node))
        return std::nullopt;
    if (std::optional<double> own = node.depth())
        return own;
    if (node.isLayering() || dynamic_cast<const QuorlRepeat*>(&node))
        return std::nullopt;
    for (const QuorlComponentRef& child : node.children())
        if (std::optional<double> d = depthOf(*child))
            return d;
    return std::nullopt;
}

// One child to paint: its index, and for a *Repeat child one of its iterations.
struct PaintRecord {
    std::size_t index = 0;
    // Set only when a repeat is sorted by depth. Otherwise the repeat has one record, and painting
    // it runs through all its iterations in turn.
    std::optional<int> iteration{};
};

// The paint order of a group: document order, or by depth (ascending, equal depths in creation
// order) when it is a layering group and something below it declares depth. A *Repeat child
// takes part once per iteration, with the depth its body has in that iteration.
std::vector<PaintRecord> paintOrder(const QuorlComponent& group)
{
    const std::vector<QuorlComponentRef>& children = group.children();
    std::vector<PaintRecord> records;
    const bool byDepth = group.isLayering() && subtreeDeclaresDepth(group);
    std::vector<double> keys;
    for (std::size_t i = 0; i < children.size(); ++i) {
        auto* repeat = dynamic_cast<QuorlRepeat*>(children[i].get());
        if (!repeat || !byDepth) {
            records.push_back({i, std::nullopt});
            keys.push_back(byDepth ? depthOf(*children[i]).value_or(0) : 0);
            continue;
        }
        const int count = repeat->resolveRepeatData();
        for (int j = 0; j < count; ++j) {
            // The depth is read after the iteration is selected and its clock values published,
            // since it can differ between iterations. The first body with a depth gives the key.
            // The loop leaves the repeat at its last iteration, so painting must select the
            // iteration again.
            repeat->setRepeatIteration(j);
            std::optional<double> key;
            for (const QuorlComponentRef& body : repeat->templates()) {
                republishClockNodes(*body);
                if (!key)
                    key = depthOf(*body);
            }
            records.push_back({i, j});
            keys.push_back(key.value_or(0));
        }
    }
    if (!byDepth)
        return records;
    std::vector<std::size_t> order(records.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts indexes so that keys and records stay parallel. Keys 2, 0, 2, -1 give the order 3, 1,
    // 0, 2: the sort is stable, so the first of the two equal keys stays in front.
    std::stable_sort(order.begin(), order.end(),
                     [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<PaintRecord> sorted;
    sorted.reserve(order.size());
    for (const std::size_t i : order)
        sorted.push_back(records[i]);
    return sorted;
}

} // namespace

// Appends to the list, a parent before what is below it. A repeat's templates appear once each,
// not once per iteration, and the pointers are good only as long as the tree lives.
void collectAnimated(QuorlComponent& node, std::vector<QuorlComponent*>& out)
{
    if (node.isAnimated())
        out.push_back(&node);
    for (QuorlComponent* below : nodesBelow(node))
        collectAnimated(*below, out);
}

// Walks like collectAnimated, templates included, with the same borrowed pointers.
void collectAwaitingFrames(QuorlComponent& node, std::vector<QuorlComponent*>& out)
{
    if (node.awaitsFrame())
        out.push_back(&node);
    for (QuorlComponent* below : nodesBelow(node))
        collectAwaitingFrames(*below, out);
}

// The nodes below are looked up after dispose() has run on their parent, so dispose() must leave
// children and templates in place.
void disposeQuorlComponents(QuorlComponent& node)
{
    node.dispose();
    for (QuorlComponent* below : nodesBelow(node))
        disposeQuorlComponents(*below);
}

// The reactive values the tree's parameters read: a change lays the tree out and paints it
// again, since components read their parameters live.
void collectParamSources(const QuorlComponent& node,
                         std::vector<std::shared_ptr<QuorlListenable>>& out)
{
    // Params can be null, as in a stack put in to hold several children. The search keeps a source
    // that many components read down to one entry, also across calls that share the list.
    if (node.params())
        for (const std::shared_ptr<QuorlListenable>& source : node.params()->listenables())
            if (std::ranges::find(out, source) == out.end())
                out.push_back(source);
    for (const QuorlComponent* below : nodesBelow(node))
        collectParamSources(*below, out);
}


// Depth first in document order, so an outer scene is found before one inside it. It follows
// children only, not templates: a scene in a *Repeat body does not count.
std::optional<double> firstSceneSecondsIn(const QuorlComponent& node)
{
    if (const auto* scene = dynamic_cast<const QuorlScene*>(&node))
        return scene->seconds();
    for (const QuorlComponentRef& child : node.children())
        if (std::optional<double> seconds = firstSceneSecondsIn(*child))
            return seconds;
    return std::nullopt;
}

// Sizes a node by its kind and stores the result in laidSize. It may run several times on one
// node, and the last call is the one that counts for painting.
tk::Size layoutQuorlComponent(QuorlComponent& node, const tk::BoxConstraints& c)
{
    tk::Size size;
    switch (node.kind()) {
    case QuorlComponent::Kind::multi:
        if (auto* repeat = dynamic_cast<QuorlRepeat*>(&node))
            size = layoutRepeat(*repeat, c);
        else
            size = layoutGroup(node, c);
        break;
    case QuorlComponent::Kind::effect:
        // An effect takes exactly its child's size and adds no insets.
        size = node.firstChild() ? layoutQuorlComponent(*node.firstChild(), c) : smallestOf(c);
        node.laidInsets = {};
        break;
    case QuorlComponent::Kind::leaf:
    case QuorlComponent::Kind::single: {
        if (const auto* bridge = dynamic_cast<const QuorlToolkitBridgeComponent*>(&node)) {
            // Without a current host, or when the host gives no size, the view takes the smallest
            // size allowed.
            QuorlBridgeHost* host = QuorlBridgeHost::current();
            const std::optional<tk::Size> laid =
                host ? host->layoutBridge(bridge->index(), c) : std::nullopt;
            size = laid.value_or(smallestOf(c));
            break;
        }
        QuorlEdgeInsets insets;
        std::optional<tk::Size> own;
        if (node.hasLayout()) {
            auto [delta, ownSize] = node.layout(c);
            insets = delta.value_or(QuorlEdgeInsets{});
            own = ownSize;
        }
        node.laidInsets = insets;
        // The node's own size counts only when no child is laid out. With a child, the size is the
        // child's plus the insets: insets of 10 and 10 around a width of 50 give 70.
        if (QuorlComponent* child = node.firstChild(); child && node.kind() != QuorlComponent::Kind::leaf) {
            const tk::Size inner = layoutQuorlComponent(*child, deflate(c, insets));
            size = {inner.width + insets.left + insets.right,
                    inner.height + insets.top + insets.bottom};
        } else {
            size = own.value_or(biggestOrSmallest(c));
        }
        break;
    }
    }
    node.laidSize = size;
    return size;
}

namespace {

// The steps cannot be reordered: select the iteration, publish, lay out, paint. Iterations share
// their components, so one must be painted before the next is selected. All of them get the same
// offset and size, so any difference in place has to come from the body's own values.
void paintRepeatIteration(tk::Canvas& canvas, QuorlRepeat& repeat, int iteration,
                          tk::Offset offset, tk::Size size)
{
    repeat.setRepeatIteration(iteration);
    for (const QuorlComponentRef& body : repeat.templates()) {
        republishClockNodes(*body);
        layoutQuorlComponent(*body, tk::BoxConstraints::tight(size));
        paintQuorlComponent(canvas, *body, offset, size);
    }
}

} // namespace

void paintQuorlComponent(tk::Canvas& canvas, QuorlComponent& node, tk::Offset offset,
                         tk::Size size)
{
    if (const auto* bridge = dynamic_cast<const QuorlToolkitBridgeComponent*>(&node)) {
        if (QuorlBridgeHost* host = QuorlBridgeHost::current())
            host->paintBridge(bridge->index(), offset);
        return;
    }
    // Handled before the general multi branch, because the templates are not children and
    // layoutRepeat records no offsets for them.
    if (auto* repeat = dynamic_cast<QuorlRepeat*>(&node)) {
        const int count = repeat->resolveRepeatData();
        for (int i = 0; i < count; ++i)
            paintRepeatIteration(canvas, *repeat, i, offset, size);
        return;
    }
    // Skips the node and everything below it.
    if (!node.isLive())
        return;
    if (node.kind() == QuorlComponent::Kind::effect) {
        // The child is painted from a callback, so the effect controls what happens on the canvas
        // around it.
        node.paintBracketed(canvas, offset, size, [&] {
            if (QuorlComponent* child = node.firstChild())
                paintQuorlComponent(canvas, *child, offset, size);
        });
        return;
    }
    // The node paints itself first, so its children come out on top. Its position is passed as
    // insets, with the two other sides zero.
    if (node.paints())
        node.paint(canvas, QuorlEdgeInsets{offset.dx, 0, offset.dy, 0}, size);
    if (node.kind() == QuorlComponent::Kind::multi) {
        for (const PaintRecord& record : paintOrder(node)) {
            const std::size_t i = record.index;
            // A child without an offset from the last layout is skipped, as it has no place to be
            // painted at.
            if (i >= node.childOffsets.size())
                continue;
            const tk::Offset at{offset.dx + node.childOffsets[i].dx,
                                offset.dy + node.childOffsets[i].dy};
            QuorlComponent& child = *node.children()[i];
            // The cast holds because paintOrder sets an iteration only on children it has found to
            // be a QuorlRepeat.
            if (record.iteration)
                paintRepeatIteration(canvas, static_cast<QuorlRepeat&>(child), *record.iteration,
                                     at, node.childSizes[i]);
            else
                paintQuorlComponent(canvas, child, at, node.childSizes[i]);
        }
        return;
    }
    if (node.kind() == QuorlComponent::Kind::single) {
        if (QuorlComponent* child = node.firstChild()) {
            // Uses the insets kept by the last layout, and the inner size stops at zero: a width
            // of 15 with insets of 10 and 10 leaves 0, not -5.
            const QuorlEdgeInsets& insets = node.laidInsets;
            paintQuorlComponent(canvas, *child,
                                {offset.dx + insets.left, offset.dy + insets.top},
                                {std::max(0.0, size.width - insets.left - insets.right),
                                 std::max(0.0, size.height - insets.top - insets.bottom)});
        }
    }
}

} // namespace quorl
