#include "pane_focus_ring.h"

#include "toolkit/widgets/editable_text_client.h"
#include "toolkit/widgets/focus_traversal.h"
#include "toolkit/widgets/focus_views.h"

namespace quorl {

const tk::FocusNodePtr& PaneFocusRing::nodeFor(const QString& name)
{
    tk::FocusNodePtr& node = m_nodes[name];
    if (!node) {
        node = std::make_shared<tk::FocusNode>(
            tk::FocusNode::Options{.debugLabel = u"pane "_qs + name, .skipTraversal = true});
        m_listening.push_back(node->addListener([this, name] { noteFocusChange(name); }));
        // Tab orders each pane's controls among themselves. Sorted together, the window's rows
        // would mix: a tall view of one pane (the code editor's text) makes one row of every
        // control beside it, and a pane's controls would then go by their left edges alone.
        node->setTraversalPolicy(std::make_shared<tk::ReadingOrderTraversalPolicy>());
    }
    return node;
}

void PaneFocusRing::noteFocusChange(const QString& name)
{
    const tk::FocusNodePtr& node = m_nodes.at(name);
    if (!node->hasFocus() || name == m_lastEntered)
        return;
    // An outer pane hears of the focus too when it comes to a pane nested in it.
    if (const auto last = m_nodes.find(m_lastEntered); last != m_nodes.end() &&
                                                       last->second->hasFocus() &&
                                                       !node->isDescendantOf(*last->second))
        return;
    m_lastEntered = name;
}

tk::ViewPtr PaneFocusRing::wrap(const QString& name, tk::ViewPtr child)
{
    // Tab walks a pane in the order of its views, as one unit among the panes: in the window's
    // reading order a tall pane would share its rows with its neighbours' controls.
    return tk::make<tk::FocusTraversalGroup>(
        {.policy = std::make_shared<tk::WidgetOrderTraversalPolicy>(),
         .child = tk::make<tk::Focus>({.child = std::move(child), .focusNode = nodeFor(name)})});
}

int PaneFocusRing::focusedIndex(const std::vector<Stop>& shown) const
{
    int found = -1;
    for (int i = 0; i < int(shown.size()); ++i) {
        const auto node = m_nodes.find(shown[std::size_t(i)].name);
        if (node == m_nodes.end() || !node->second->hasFocus())
            continue;
        // Where panes nest, the inner one is where the focus is.
        if (found < 0 || node->second->isDescendantOf(*m_nodes.at(shown[std::size_t(found)].name)))
            found = i;
    }
    return found;
}

std::optional<int> PaneFocusRing::move(const std::vector<Stop>& shown, int step)
{
    const int count = int(shown.size());
    if (count == 0 || step == 0)
        return std::nullopt;
    const int current = focusedIndex(shown);
    if (current >= 0) {
        const tk::FocusNodePtr& pane = nodeFor(shown[std::size_t(current)].name);
        if (tk::FocusManager* manager = pane->manager(); manager && manager->primaryFocus())
            m_left[shown[std::size_t(current)].name] = manager->primaryFocus()->weak_from_this();
    }
    const int start = current >= 0 ? current : startWithoutFocus(shown, step);
    for (int tried = 1; tried <= count; ++tried) {
        const int index = ((start + step * tried) % count + count) % count;
        if (index == current)
            break;
        if (enter(shown[std::size_t(index)]))
            return index;
    }
    return std::nullopt;
}

int PaneFocusRing::startWithoutFocus(const std::vector<Stop>& shown, int step) const
{
    for (int i = 0; i < int(shown.size()); ++i) {
        if (shown[std::size_t(i)].name == m_lastEntered)
            return i;
    }
    return step > 0 ? -1 : int(shown.size());
}

bool PaneFocusRing::enter(const Stop& stop)
{
    const tk::FocusNodePtr& pane = nodeFor(stop.name);
    if (!pane->attached())
        return false;
    if (const auto left = m_left.find(stop.name); left != m_left.end()) {
        const tk::FocusNodePtr before = left->second.lock();
        // Only while Tab could still reach it: the code editor's text, once its last tab has
        // closed, stands behind the welcome page's controls and takes no key.
        if (before && before.get() != pane.get() && before->attached() &&
            before->isDescendantOf(*pane) && before->isTraversable()) {
            before->requestFocus();
            return true;
        }
    }
    if (stop.enter && stop.enter())
        return true;
    const std::vector<tk::FocusNode*> ordered = traversableInOrder(pane);
    if (ordered.empty())
        return false;
    ordered.front()->requestFocus();
    return true;
}

bool PaneFocusRing::focusFirstTextInput(const QString& name)
{
    const tk::FocusNodePtr& pane = nodeFor(name);
    if (!pane->attached())
        return false;
    for (tk::FocusNode* node : traversableInOrder(pane)) {
        if (tk::editableTextOf(*node)) {
            node->requestFocus();
            return true;
        }
    }
    return false;
}

std::vector<tk::FocusNode*> PaneFocusRing::traversableInOrder(const tk::FocusNodePtr& pane) const
{
    // The pane's views in their order, which is not the order in which their focus nodes were
    // attached (a view built again attaches its node again).
    std::vector<tk::FocusNode*> candidates;
    for (tk::FocusNode* node : pane->descendants())
        if (node->isTraversable() && !inInnerPane(*node, pane))
            candidates.push_back(node);
    return tk::WidgetOrderTraversalPolicy().sort(std::move(candidates));
}

bool PaneFocusRing::inInnerPane(const tk::FocusNode& node, const tk::FocusNodePtr& pane) const
{
    for (const auto& [name, inner] : m_nodes)
        if (inner != pane && inner->attached() && inner->isDescendantOf(*pane) &&
            node.isDescendantOf(*inner))
            return true;
    return false;
}

} // namespace quorl
