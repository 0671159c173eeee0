#include "toolkit/widgets/focus_traversal.h"

#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/focus_views.h"

#include <algorithm>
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

} // namespace

// Reading order: pick the top-most remaining node; among the nodes in its row (boxes that overlap
// it vertically) take the first in the reading direction; repeat.
std::vector<FocusNode*> ReadingOrderTraversalPolicy::sort(std::vector<FocusNode*> nodes) const
{
    std::vector<std::pair<FocusNode*, Rect>> remaining;
    for (FocusNode* node : nodes)
        remaining.emplace_back(node, node->rect());
    std::vector<FocusNode*> sorted;
    while (!remaining.empty()) {
        auto top =
            std::min_element(remaining.begin(), remaining.end(), [](const auto& a, const auto& b) {
                return a.second.top < b.second.top;
            });
        const Rect band = top->second;
        const bool rtl = directionOf(*top->first) == TextDirection::rtl;
        auto pick = top;
        for (auto it = remaining.begin(); it != remaining.end(); ++it) {
            if (!verticallyOverlap(it->second, band) && it != top)
                continue;
            const bool before =
                rtl ? it->second.right > pick->second.right : it->second.left < pick->second.left;
            if (before)
                pick = it;
        }
        sorted.push_back(pick->first);
        remaining.erase(pick);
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
    std::vector<FocusNode*> out;
    appendInOrder(scope, policyAround(scope), out);
    return out;
}

bool moveFocus(FocusNode& from, TraversalDirection direction)
{
    FocusManager* manager = from.manager();
    if (!manager)
        return false;
    const FocusScopeNode* scope = from.isScope() && !from.parent()
                                      ? static_cast<FocusScopeNode*>(&from)
                                      : from.enclosingScope();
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
    target->requestFocus();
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
