#include "toolkit/widgets/focus_manager.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/gestures/pointer_event.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/focus_traversal.h"

#include "engine/microtask_queue.h"

#include <algorithm>
#include <set>

namespace tk {

namespace {

// The node and its ancestors, nearest first.
std::vector<FocusNode*> pathOf(FocusNode* node)
{
    std::vector<FocusNode*> path;
    for (FocusNode* n = node; n; n = n->parent())
        path.push_back(n);
    return path;
}

bool holds(const std::vector<FocusNode*>& nodes, const FocusNode* node)
{
    return std::find(nodes.begin(), nodes.end(), node) != nodes.end();
}

// A node to call later: kept alive while it is called when something shares it.
struct HeldNode {
    explicit HeldNode(FocusNode* node)
        : raw(node)
        , weak(node->weak_from_this())
        , shared(!weak.expired())
    {}
    // Null when the node was shared and is gone.
    std::shared_ptr<FocusNode> lock(FocusNode*& out) const
    {
        auto strong = weak.lock();
        out = shared ? strong.get() : raw;
        return strong;
    }
    FocusNode* raw;
    std::weak_ptr<FocusNode> weak;
    bool shared;
};

} // namespace

// FocusNode

FocusNode::FocusNode()
    : FocusNode(Options{})
{}

FocusNode::FocusNode(Options options)
    : m_options(std::move(options))
{}

FocusNode::~FocusNode()
{
    detach();
    // Children that are still linked (a detached subtree) are left without a parent.
    for (FocusNode* child : m_children)
        child->m_parent = nullptr;
}

bool FocusNode::canRequestFocus() const
{
    if (!m_options.canRequestFocus)
        return false;
    for (const FocusNode* a = m_parent; a; a = a->m_parent) {
        if (!a->m_options.descendantsAreFocusable)
            return false;
    }
    return true;
}

void FocusNode::setCanRequestFocus(bool value)
{
    if (m_options.canRequestFocus == value)
        return;
    m_options.canRequestFocus = value;
    if (m_manager)
        m_manager->noteStructureChanged();
    if (!value && hasPrimaryFocus())
        unfocus();
}

void FocusNode::setSkipTraversal(bool value)
{
    if (m_options.skipTraversal == value)
        return;
    m_options.skipTraversal = value;
    if (m_manager)
        m_manager->noteStructureChanged();
}

void FocusNode::setDescendantsAreTraversable(bool value)
{
    if (m_options.descendantsAreTraversable == value)
        return;
    m_options.descendantsAreTraversable = value;
    if (m_manager)
        m_manager->noteStructureChanged();
}

void FocusNode::setDescendantsAreFocusable(bool value)
{
    if (m_options.descendantsAreFocusable == value)
        return;
    m_options.descendantsAreFocusable = value;
    if (m_manager)
        m_manager->noteStructureChanged();
    if (!value && hasFocus() && !hasPrimaryFocus())
        unfocus();
}

bool FocusNode::isTraversable() const
{
    if (!canRequestFocus() || m_options.skipTraversal)
        return false;
    for (const FocusNode* a = m_parent; a; a = a->m_parent) {
        if (!a->m_options.descendantsAreTraversable)
            return false;
    }
    return true;
}

std::vector<FocusNode*> FocusNode::descendants() const
{
    std::vector<FocusNode*> out;
    for (FocusNode* child : m_children) {
        out.push_back(child);
        const std::vector<FocusNode*> below = child->descendants();
        out.insert(out.end(), below.begin(), below.end());
    }
    return out;
}

bool FocusNode::isDescendantOf(const FocusNode& ancestor) const
{
    for (const FocusNode* a = m_parent; a; a = a->m_parent) {
        if (a == &ancestor)
            return true;
    }
    return false;
}

FocusScopeNode* FocusNode::enclosingScope() const
{
    for (FocusNode* a = m_parent; a; a = a->m_parent) {
        if (a->isScope())
            return static_cast<FocusScopeNode*>(a);
    }
    return nullptr;
}

void FocusNode::setTraversalPolicy(std::shared_ptr<const FocusTraversalPolicy> policy)
{
    if (m_policy == policy)
        return;
    m_policy = std::move(policy);
    if (m_manager)
        m_manager->noteStructureChanged();
}

Rect FocusNode::rect() const
{
    if (!m_context)
        return {};
    auto* box = dynamic_cast<RenderBox*>(m_context->renderObject());
    if (!box || !box->hasSize() || !box->attached())
        return {};
    return box->transformToRoot().transformRect(Rect::fromOffsetAndSize({}, box->size()));
}

bool FocusNode::hasPrimaryFocus() const
{
    return m_manager && m_manager->m_primaryFocus == this;
}

bool FocusNode::hasFocus() const
{
    if (!m_manager || !m_manager->m_primaryFocus)
        return false;
    const FocusNode* primary = m_manager->m_primaryFocus;
    return primary == this || primary->isDescendantOf(*this);
}

bool FocusNode::awaitsFocus() const
{
    const FocusNode* marked = m_manager ? m_manager->m_markedForFocus : nullptr;
    return marked && (marked == this || marked->isDescendantOf(*this));
}

void FocusNode::requestFocus()
{
    if (!m_manager) {
        reportIssue(IssueKind::Lifecycle,
                    u"requestFocus on the focus node \"" + m_options.debugLabel +
                        u"\", which is not in the focus tree (its view is not shown); ignored");
        return;
    }
    if (!canRequestFocus())
        return;
    m_manager->markNextFocus(*this);
}

void FocusNode::unfocus()
{
    if (!m_manager)
        return;
    if (!hasFocus() && !awaitsFocus())
        return;
    FocusScopeNode* scope = isScope() && !m_parent ? nullptr : enclosingScope();
    if (!scope)
        scope = &m_manager->rootScope();
    if (scope == this)
        return;
    // The scope forgets its children, so focus stays on the scope itself.
    scope->clearHistory();
    m_manager->markNextFocus(*scope);
}

bool FocusNode::nextFocus()
{
    return moveFocus(*this, TraversalDirection::next);
}

bool FocusNode::previousFocus()
{
    return moveFocus(*this, TraversalDirection::previous);
}

void FocusNode::attach(FocusManager& manager, FocusNode& parent, Element& context)
{
    m_context = &context;
    if (m_parent == &parent && m_manager == &manager)
        return;
    if (&parent == this || parent.isDescendantOf(*this)) {
        reportIssue(IssueKind::Lifecycle, u"The focus node \"" + m_options.debugLabel +
                                              u"\" cannot be placed under itself; ignored");
        return;
    }
    if (m_parent) {
        // The scopes it leaves forget it, so none keeps it once it is gone.
        if (m_manager)
            m_manager->forgetInScopesAbove(*this);
        m_parent->removeChild(*this);
    }
    m_parent = &parent;
    parent.m_children.push_back(this);
    setManagerRecursively(&manager);
    manager.noteStructureChanged();
}

void FocusNode::detach()
{
    if (m_manager) {
        m_manager->nodeDetached(*this);
        m_manager->noteStructureChanged();
    }
    if (m_parent)
        m_parent->removeChild(*this);
    m_parent = nullptr;
    m_context = nullptr;
    setManagerRecursively(nullptr);
}

void FocusNode::removeChild(FocusNode& child)
{
    std::erase(m_children, &child);
}

void FocusNode::setManagerRecursively(FocusManager* manager)
{
    m_manager = manager;
    for (FocusNode* child : m_children)
        child->setManagerRecursively(manager);
}

// FocusScopeNode

FocusNode* FocusScopeNode::focusedChild() const
{
    for (auto it = m_history.rbegin(); it != m_history.rend(); ++it) {
        FocusNode* node = *it;
        if (node->attached() && node->isDescendantOf(*this) && node->canRequestFocus())
            return node;
    }
    return nullptr;
}

FocusNode& FocusScopeNode::focusTarget()
{
    FocusNode* child = focusedChild();
    return child ? child->focusTarget() : *this;
}

void FocusScopeNode::autofocus(FocusNode& node)
{
    if (focusedChild())
        return;
    // Where the focus is, or is about to be: a node marked this frame has not yet been applied.
    const FocusManager* focus = manager();
    const FocusNode* current =
        focus ? (focus->m_markedForFocus ? focus->m_markedForFocus : focus->m_primaryFocus)
              : nullptr;
    const bool onTheFocusPath = !current || current == this || isDescendantOf(*current) ||
                                current->isDescendantOf(*this);
    if (onTheFocusPath) {
        node.requestFocus();
        return;
    }
    // A scope away from the focus (a page under an open dialog, whose document came late) keeps
    // the node for when the focus comes back to it, rather than taking the keys from where the
    // person is typing. Scopes above that remember a child of their own keep it.
    FocusNode* child = &node;
    for (FocusNode* n = node.parent(); n; n = n->parent()) {
        if (!n->isScope())
            continue;
        auto* scope = static_cast<FocusScopeNode*>(n);
        if (scope != this && scope->focusedChild())
            break;
        scope->rememberFocusedChild(*child);
        child = scope;
    }
}

void FocusScopeNode::rememberFocusedChild(FocusNode& child)
{
    std::erase(m_history, &child);
    m_history.push_back(&child);
}

// FocusManager

FocusManager::FocusManager()
    : m_rootScope(std::make_shared<FocusScopeNode>(FocusNode::Options{.debugLabel = u"root"_qs}))
{
    m_rootScope->m_manager = this;
    m_primaryFocus = m_rootScope.get();
}

FocusManager::~FocusManager()
{
    m_lifetime.end();
    // Nodes that outlive the manager (shared elsewhere) must not reach it.
    for (FocusNode* node : m_rootScope->descendants()) {
        node->m_manager = nullptr;
        node->m_parent = nullptr;
        node->m_context = nullptr;
        node->m_children.clear();
    }
    m_rootScope->m_children.clear();
    m_rootScope->m_manager = nullptr;
}

void FocusManager::markNextFocus(FocusNode& node)
{
    m_markedForFocus = &node;
    // Focus asked for by name: Tab goes on from there, not from a control that went away.
    m_removedAt = {};
    // Scopes learn at once which child is to have focus, so a second autofocus in the same scope
    // sees that the first took it.
    FocusNode* child = &node;
    for (FocusNode* n = node.parent(); n; n = n->parent()) {
        if (n->isScope()) {
            static_cast<FocusScopeNode*>(n)->rememberFocusedChild(*child);
            child = n;
        }
    }
    scheduleFocusChange();
}

void FocusManager::scheduleFocusChange()
{
    if (m_changeScheduled)
        return;
    m_changeScheduled = true;
    quorl::scheduleMicrotask(m_lifetime.bind([this] { applyFocusChange(); }));
}

void FocusManager::applyFocusChange()
{
    m_changeScheduled = false;
    FocusNode* marked = std::exchange(m_markedForFocus, nullptr);
    if (!marked)
        marked = m_primaryFocus ? nullptr : m_rootScope.get();
    if (!marked || !marked->attached())
        return;
    FocusNode* previous = m_primaryFocus;
    // Focus that fell back from a removed control rests on the scope itself; otherwise the scope
    // restores what it had focused.
    const bool restsOnScope = m_removedAt.scope.lock().get() == marked;
    FocusNode* next = restsOnScope ? marked : &marked->focusTarget();
    if (next == previous)
        return;
    // Without a previous primary node (it was removed), the ancestors it left behind lost focus.
    std::vector<FocusNode*> oldPath = pathOf(previous);
    std::vector<std::shared_ptr<FocusNode>> keepLost;
    for (const std::weak_ptr<FocusNode>& weak : std::exchange(m_lostFocus, {})) {
        if (auto node = weak.lock(); node && !holds(oldPath, node.get())) {
            oldPath.push_back(node.get());
            keepLost.push_back(std::move(node));
        }
    }
    const std::vector<FocusNode*> newPath = pathOf(next);
    m_primaryFocus = next;
    noteNeighbours(*next);

    std::vector<HeldNode> changed;
    for (FocusNode* node : oldPath) {
        if (!holds(newPath, node) || node == previous)
            changed.emplace_back(node);
    }
    for (FocusNode* node : newPath) {
        if (!holds(oldPath, node) || node == next)
            changed.emplace_back(node);
    }
    for (const HeldNode& held : changed) {
        FocusNode* node = nullptr;
        const auto keep = held.lock(node);
        if (!node || !node->attached())
            continue;
        guarded(QStringLiteral("a focus listener"), [&] { node->notifyListeners(); });
    }
}

std::vector<FocusNode*> FocusManager::forgetInScopesAbove(FocusNode& node)
{
    // Only the scopes above the node can remember it or a node below it (a scope remembers its
    // own descendants); the scopes below it go with it.
    std::vector<FocusNode*> gone = node.descendants();
    gone.push_back(&node);
    for (FocusNode* n = node.parent(); n; n = n->parent()) {
        if (n->isScope()) {
            for (FocusNode* g : gone)
                static_cast<FocusScopeNode*>(n)->forget(*g);
        }
    }
    return gone;
}

void FocusManager::nodeDetached(FocusNode& node)
{
    const std::vector<FocusNode*> gone = forgetInScopesAbove(node);
    if (m_markedForFocus && holds(gone, m_markedForFocus))
        m_markedForFocus = nullptr;
    if (m_primaryFocus && holds(gone, m_primaryFocus)) {
        // Focus falls back to the enclosing scope, which restores its previous child, if any; a
        // control that went away leaves it on the scope, and Tab goes on from where it was.
        FocusScopeNode* scope = node.enclosingScope();
        FocusNode* fallback = scope ? static_cast<FocusNode*>(scope) : m_rootScope.get();
        const bool known = m_neighbours.of == m_primaryFocus &&
                           m_neighbours.scope.lock().get() == fallback;
        if (!node.isScope() && known && !m_markedForFocus)
            m_removedAt = m_neighbours;
        m_primaryFocus = nullptr;
        if (!m_markedForFocus)
            m_markedForFocus = fallback;
        // The ancestors that stay lose focus; they are told when the change applies.
        for (FocusNode* n : pathOf(node.parent()))
            m_lostFocus.push_back(n->weak_from_this());
        scheduleFocusChange();
    }
}

KeyEventResult FocusManager::handleKeyEvent(const KeyEvent& event)
{
    if (!m_primaryFocus)
        return KeyEventResult::ignored;
    std::vector<HeldNode> chain;
    for (FocusNode* node : pathOf(m_primaryFocus))
        chain.emplace_back(node);
    // The path's handlers first, from the primary focus up; then the handlers that wait for
    // every ancestor, in the same order.
    for (const bool afterAncestors : {false, true}) {
        for (const HeldNode& held : chain) {
            FocusNode* node = nullptr;
            const auto keep = held.lock(node);
            if (!node)
                continue;
            const FocusNode::KeyHandler handler =
                afterAncestors ? node->onKeyEventAfterAncestors() : node->onKeyEvent();
            if (!handler)
                continue;
            KeyEventResult result = KeyEventResult::ignored;
            guarded(QStringLiteral("a key handler"), [&] { result = handler(*node, event); });
            if (result != KeyEventResult::ignored)
                return result;
        }
    }
    return KeyEventResult::ignored;
}

quorl::Subscription FocusManager::addHighlightModeListener(std::function<void()> listener)
{
    return m_highlightModeListeners.addListener(std::move(listener));
}

void FocusManager::setHighlightMode(FocusHighlightMode mode)
{
    if (m_highlightMode == mode)
        return;
    m_highlightMode = mode;
    guarded(QStringLiteral("a highlight mode listener"),
            [&] { m_highlightModeListeners.notifyListeners(); });
}

void FocusManager::notePointerDown(PointerDeviceKind kind)
{
    const bool touchLike = kind == PointerDeviceKind::touch || kind == PointerDeviceKind::stylus;
    setHighlightMode(touchLike ? FocusHighlightMode::touch : FocusHighlightMode::traditional);
}

void FocusManager::noteKeyEvent()
{
    setHighlightMode(FocusHighlightMode::traditional);
}

void FocusManager::requestAutofocus(FocusNode& node)
{
    m_autofocus.push_back(node.weak_from_this());
}

bool FocusManager::hasPendingAutofocus(const FocusNode& scope) const
{
    return std::any_of(m_autofocus.begin(), m_autofocus.end(), [&](const auto& weak) {
        const std::shared_ptr<FocusNode> node = weak.lock();
        return node && node->attached() && node->isDescendantOf(scope);
    });
}

void FocusManager::applyAutofocus()
{
    const std::vector<std::weak_ptr<FocusNode>> pending = std::exchange(m_autofocus, {});
    for (const std::weak_ptr<FocusNode>& weak : pending) {
        const std::shared_ptr<FocusNode> node = weak.lock();
        if (!node || !node->attached())
            continue;
        FocusScopeNode* scope = node->enclosingScope();
        (scope ? *scope : rootScope()).autofocus(*node);
    }
    applyFirstNodeFocus();
}

void FocusManager::focusFirstNodeOnceShown(FocusScopeNode& scope)
{
    m_waitingForFirstNode = scope.weak_from_this();
}

void FocusManager::noteNeighbours(FocusNode& primary)
{
    m_neighbours = {};
    if (primary.isScope())
        return;
    FocusScopeNode* scope = primary.enclosingScope();
    if (!scope)
        scope = m_rootScope.get();
    const std::vector<FocusNode*> order = traversalOrder(*scope);
    const auto at = std::find(order.begin(), order.end(), &primary);
    if (at == order.end())
        return;
    // Tab wraps around; a few on each side suffice, since a removal takes its neighbours with it
    // only in small numbers.
    constexpr std::size_t kept = 32;
    const std::size_t n = order.size();
    const std::size_t i = std::size_t(at - order.begin());
    m_neighbours.of = &primary;
    m_neighbours.scope = scope->weak_from_this();
    for (std::size_t step = 1; step < n && m_neighbours.after.size() < kept; ++step) {
        m_neighbours.after.push_back(order[(i + step) % n]->weak_from_this());
        m_neighbours.before.push_back(order[(i + n - step) % n]->weak_from_this());
    }
}

FocusNode* FocusManager::neighbourOfRemoved(const FocusScopeNode& scope, bool forward) const
{
    if (m_removedAt.scope.lock().get() != &scope || m_primaryFocus != &scope)
        return nullptr;
    for (const std::weak_ptr<FocusNode>& weak : forward ? m_removedAt.after : m_removedAt.before) {
        const std::shared_ptr<FocusNode> node = weak.lock();
        if (node && node->attached() && node->isDescendantOf(scope) && node->isTraversable())
            return node.get();
    }
    return nullptr;
}

void FocusManager::applyFirstNodeFocus()
{
    const std::shared_ptr<FocusNode> scope = m_waitingForFirstNode.lock();
    if (!scope)
        return;
    const bool stillFocused = m_markedForFocus ? m_markedForFocus == scope.get()
                                               : m_primaryFocus == scope.get();
    if (!scope->attached() || !stillFocused || hasPendingAutofocus(*scope)) {
        m_waitingForFirstNode.reset();
        return;
    }
    if (FocusNode* first = firstTraversableNode(static_cast<const FocusScopeNode&>(*scope))) {
        m_waitingForFirstNode.reset();
        first->requestFocus();
    }
}

} // namespace tk
