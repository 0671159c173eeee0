#include "toolkit/widgets/focus_traversal.h"

#include "toolkit/rendering/pipeline_owner.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/focus_views.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <unordered_map>

namespace tk {

FocusTraversalPolicy::~FocusTraversalPolicy() = default;

namespace {

TextDirection directionOf(const FocusNode& node)
{
    if (Element* context = node.context()) {
        if (const auto* d = context->find<Directionality>())
            return d->textDirection();
    }
    return TextDirection::ltr;
}

bool verticallyOverlap(const Rect& a, const Rect& b)
{
    return a.top < b.bottom && b.top < a.bottom;
}

// The nodes' boxes in root coordinates for one sort. Siblings share their parent's transform to
// the root, which is worked out once, so each box costs one step instead of a walk to the root.
class RootRects {
public:
    Rect of(const FocusNode& node)
    {
        Element* context = node.context();
        auto* box = context ? dynamic_cast<RenderBox*>(context->renderObject()) : nullptr;
        if (!box || !box->hasSize() || !box->attached())
            return {};
        const Rect local = Rect::fromOffsetAndSize({}, box->size());
        const RenderObject* parent = box->parent();
        if (!parent)
            return local;
        Matrix4 transform = toRoot(*parent);
        parent->applyChildPaintTransform(*box, transform);
        return transform.transformRect(local);
    }

private:
    const Matrix4& toRoot(const RenderObject& object)
    {
        if (const auto it = m_toRoot.find(&object); it != m_toRoot.end())
            return it->second;
        Matrix4 transform;
        if (const RenderObject* parent = object.parent()) {
            transform = toRoot(*parent);
            parent->applyChildPaintTransform(object, transform);
        }
        return m_toRoot.emplace(&object, transform).first->second;
    }

    std::unordered_map<const RenderObject*, Matrix4> m_toRoot;
};

} // namespace

// Reading order: rows from the top. A row is the top-most remaining node and every node whose box
// starts above that node's bottom edge; each row is visited in the reading direction of its first
// node. Sorting first keeps this O(n log n), so Tab stays quick on pages with thousands of nodes.
std::vector<FocusNode*> ReadingOrderTraversalPolicy::sort(std::vector<FocusNode*> nodes) const
{
    const std::size_t n = nodes.size();
    std::vector<Rect> rects;
    rects.reserve(n);
    RootRects root;
    for (FocusNode* node : nodes)
        rects.push_back(root.of(*node));
    // Indices are sorted, not the nodes with their boxes: four bytes move instead of forty.
    std::vector<std::uint32_t> byTop(n);
    std::iota(byTop.begin(), byTop.end(), 0u);
    std::stable_sort(byTop.begin(), byTop.end(), [&rects](std::uint32_t a, std::uint32_t b) {
        return rects[a].top < rects[b].top;
    });
    std::vector<FocusNode*> sorted;
    sorted.reserve(n);
    std::size_t rowStart = 0;
    while (rowStart < n) {
        const Rect band = rects[byTop[rowStart]];
        std::size_t rowEnd = rowStart + 1;
        while (rowEnd < n && verticallyOverlap(rects[byTop[rowEnd]], band))
            ++rowEnd;
        const bool rtl = directionOf(*nodes[byTop[rowStart]]) == TextDirection::rtl;
        std::stable_sort(
            byTop.begin() + std::ptrdiff_t(rowStart), byTop.begin() + std::ptrdiff_t(rowEnd),
            [&rects, rtl](std::uint32_t a, std::uint32_t b) {
                return rtl ? rects[a].right > rects[b].right : rects[a].left < rects[b].left;
            });
        for (std::size_t i = rowStart; i < rowEnd; ++i)
            sorted.push_back(nodes[byTop[i]]);
        rowStart = rowEnd;
    }
    return sorted;
}

// Widget order: the order in which the nodes' views appear in the tree.
std::vector<FocusNode*> WidgetOrderTraversalPolicy::sort(std::vector<FocusNode*> nodes) const
{
    std::unordered_map<const Element*, std::size_t> index;
    Element* root = nullptr;
    for (FocusNode* node : nodes) {
        for (Element* e = node->context(); e; e = e->parent())
            root = e;
        if (root)
            break;
    }
    if (root) {
        std::size_t next = 0;
        std::function<void(Element&)> visit = [&](Element& e) {
            index[&e] = next++;
            e.visitChildren(visit);
        };
        visit(*root);
    }
    auto position = [&](const FocusNode* node) {
        auto it = index.find(node->context());
        return it == index.end() ? std::size_t(-1) : it->second;
    };
    std::stable_sort(nodes.begin(), nodes.end(), [&](const FocusNode* a, const FocusNode* b) {
        return position(a) < position(b);
    });
    return nodes;
}

OrderedTraversalPolicy::OrderedTraversalPolicy(
    std::shared_ptr<const FocusTraversalPolicy> secondary)
    : m_secondary(secondary ? std::move(secondary)
                            : std::make_shared<ReadingOrderTraversalPolicy>())
{}

std::vector<FocusNode*> OrderedTraversalPolicy::sort(std::vector<FocusNode*> nodes) const
{
    const std::vector<FocusNode*> secondary = m_secondary->sort(std::move(nodes));
    std::vector<std::pair<double, FocusNode*>> ordered;
    std::vector<FocusNode*> unordered;
    for (FocusNode* node : secondary) {
        const FocusTraversalOrder* order =
            node->context() ? node->context()->find<FocusTraversalOrder>() : nullptr;
        if (order)
            ordered.emplace_back(order->order(), node);
        else
            unordered.push_back(node);
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<FocusNode*> out;
    for (const auto& [order, node] : ordered)
        out.push_back(node);
    out.insert(out.end(), unordered.begin(), unordered.end());
    return out;
}

namespace {

const FocusTraversalPolicy& defaultPolicy()
{
    static const ReadingOrderTraversalPolicy policy;
    return policy;
}

bool isGroup(const FocusNode& node)
{
    return node.traversalPolicy() != nullptr;
}

// The members directly in `root`'s group: nodes, nested groups and nested scopes (as units).
void collectMembers(const FocusNode& root, std::vector<FocusNode*>& members)
{
    for (FocusNode* child : root.children()) {
        if (isGroup(*child) || child->isScope()) {
            members.push_back(child);
            continue;
        }
        members.push_back(child);
        collectMembers(*child, members);
    }
}

// The traversable nodes of a group (or scope) in the group's order.
void appendInOrder(const FocusNode& root, const FocusTraversalPolicy& policy,
                   std::vector<FocusNode*>& out)
{
    std::vector<FocusNode*> members;
    collectMembers(root, members);
    // Plain nodes (and scopes) that traversal may not land on drop out; groups are expanded.
    std::erase_if(members, [](const FocusNode* n) { return !isGroup(*n) && !n->isTraversable(); });
    for (FocusNode* member : policy.sort(std::move(members))) {
        if (isGroup(*member)) {
            if (member->descendantsAreTraversable() && member->descendantsAreFocusable())
                appendInOrder(*member, *member->traversalPolicy(), out);
        } else {
            out.push_back(member);
        }
    }
}

const FocusTraversalPolicy& policyAround(const FocusNode& node)
{
    for (const FocusNode* a = &node; a; a = a->parent()) {
        if (a->traversalPolicy())
            return *a->traversalPolicy();
    }
    return defaultPolicy();
}

} // namespace

std::vector<FocusNode*> traversalOrder(const FocusScopeNode& scope)
{
    FocusManager* manager = scope.manager();
    const PipelineOwner* pipeline = manager ? &Binding::current().pipelineOwner() : nullptr;
    if (manager && pipeline) {
        const FocusManager::TraversalCache& cached = manager->traversalCache();
        if (cached.scope == &scope &&
            cached.structureGeneration == manager->structureGeneration() &&
            cached.layoutEpoch == pipeline->layoutEpoch())
            return cached.order;
    }
    std::vector<FocusNode*> out;
    appendInOrder(scope, policyAround(scope), out);
    if (manager && pipeline) {
        manager->traversalCache() = {.scope = &scope,
                                     .structureGeneration = manager->structureGeneration(),
                                     .layoutEpoch = pipeline->layoutEpoch(),
                                     .order = out};
    }
    return out;
}

namespace {

// Where focus goes when traversal reaches `unit`: a scope that has had focus gets it back (it
// restores its focused child); one that has not hands it to its first node (its last going
// backwards), so one Tab never stops on an invisible scope.
FocusNode& landingNode(FocusNode& unit, TraversalDirection direction)
{
    if (!unit.isScope())
        return unit;
    auto& scope = static_cast<FocusScopeNode&>(unit);
    if (scope.focusedChild())
        return scope;
    const std::vector<FocusNode*> order = traversalOrder(scope);
    if (order.empty())
        return scope;
    return landingNode(direction == TraversalDirection::next ? *order.front() : *order.back(),
                       direction);
}

} // namespace

FocusNode* firstTraversableNode(const FocusScopeNode& scope)
{
    const std::vector<FocusNode*> order = traversalOrder(scope);
    return order.empty() ? nullptr : &landingNode(*order.front(), TraversalDirection::next);
}

bool moveFocus(FocusNode& from, TraversalDirection direction)
{
    FocusManager* manager = from.manager();
    if (!manager)
        return false;
    // Focus on a scope itself (the root, or a page or dialog that has just opened): traversal
    // enters it. An empty scope keeps the focus, so Tab never leaves an open dialog for the page
    // below it.
    if (from.isScope()) {
        // A control that had the focus here went away: go on from where it was.
        if (FocusNode* neighbour = manager->neighbourOfRemoved(
                static_cast<FocusScopeNode&>(from), direction == TraversalDirection::next)) {
            landingNode(*neighbour, direction).requestFocus();
            return true;
        }
        const std::vector<FocusNode*> inside = traversalOrder(static_cast<FocusScopeNode&>(from));
        if (inside.empty())
            return false;
        FocusNode& target = landingNode(
            direction == TraversalDirection::next ? *inside.front() : *inside.back(), direction);
        target.requestFocus();
        return true;
    }
    const FocusScopeNode* scope = from.enclosingScope();
    if (!scope)
        scope = &manager->rootScope();
    const std::vector<FocusNode*> order = traversalOrder(*scope);
    if (order.empty())
        return false;
    // The unit of the scope that holds `from` (a node below a nested scope counts as that scope).
    const FocusNode* current = &from;
    while (current && current->parent() && current->parent() != scope &&
           std::find(order.begin(), order.end(), current) == order.end())
        current = current->parent();
    const auto it = std::find(order.begin(), order.end(), current);
    FocusNode* target = nullptr;
    if (it == order.end()) {
        target = direction == TraversalDirection::next ? order.front() : order.back();
    } else {
        const std::size_t i = std::size_t(it - order.begin());
        const std::size_t n = order.size();
        target = order[direction == TraversalDirection::next ? (i + 1) % n : (i + n - 1) % n];
    }
    if (target == &from)
        return false;
    landingNode(*target, direction).requestFocus();
    return true;
}

// FocusTraversalGroup

namespace {

class FocusTraversalGroupState final : public State<FocusTraversalGroup> {
public:
    void initState() override
    {
        m_node = std::make_shared<FocusNode>(FocusNode::Options{
            .debugLabel = u"traversal group"_qs, .skipTraversal = true, .canRequestFocus = false});
        configure();
    }
    void didUpdateView(const View&) override { configure(); }
    ViewPtr build(BuildContext&) override
    {
        return make<Focus>({.child = view().props().child, .focusNode = m_node});
    }

private:
    void configure()
    {
        const auto& p = view().props();
        m_node->setTraversalPolicy(p.policy ? p.policy
                                            : std::make_shared<ReadingOrderTraversalPolicy>());
        m_node->setDescendantsAreFocusable(p.descendantsAreFocusable);
        m_node->setDescendantsAreTraversable(p.descendantsAreTraversable);
    }

    FocusNodePtr m_node;
};

} // namespace

std::unique_ptr<StateBase> FocusTraversalGroup::createState() const
{
    return std::make_unique<FocusTraversalGroupState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::FocusTraversalGroup)
TK_DEFINE_VIEW_FACTORY(tk::FocusTraversalOrder)
