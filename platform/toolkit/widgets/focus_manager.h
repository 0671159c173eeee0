#pragma once

// Keyboard focus: a tree of focus nodes beside the element tree, the one node with primary focus,
// and the order in which keys look for a handler.
//
// A FocusNode is attached to the tree by the Focus view that shows it (its context) and detached
// when that view goes away. A FocusScopeNode groups nodes and remembers which of them had focus
// last, so focusing the scope again restores it. Exactly one node has primary focus (the root
// scope when nothing else has); hasFocus() holds for it and all its ancestors.
//
// Focus changes requested with requestFocus()/unfocus() take effect in a microtask (so a build or
// a handler may request focus without rebuilding the tree under itself); listeners of every node
// whose hasFocus or hasPrimaryFocus changed are then notified. A key goes to the primary node's
// handler first, then to its ancestors', until one handles it or asks to skip the rest.
//
// The highlight mode says whether focus should be drawn: traditional after keys and mouse input,
// touch after touch input. The FocusManager is owned by the Binding; nodes are shared by whoever
// made them (Focus views, or states that pass a node to a Focus view). Engine thread only.

#include "toolkit/foundation/geometry.h"
#include "toolkit/services/key_event.h"

#include "async/lifetime.h"
#include "async/notifier.h"
#include "async/subscription.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tk {

class Element;
class FocusManager;
class FocusScopeNode;
class FocusTraversalPolicy;
enum class PointerDeviceKind;

enum class KeyEventResult {
    handled,
    // Not this handler's; the next one may take it.
    ignored,
    // Not handled, and no later handler may see it (the key goes on to text input).
    skipRemainingHandlers
};

enum class FocusHighlightMode { touch, traditional };

class FocusNode : public quorl::ChangeNotifier, public std::enable_shared_from_this<FocusNode> {
public:
    using KeyHandler = std::function<KeyEventResult(FocusNode&, const KeyEvent&)>;

    struct Options {
        QString debugLabel{};
        KeyHandler onKeyEvent{};
        // Runs only when no node of the focus path took the key with its onKeyEvent: a text
        // field's handling of what the platform's text input would take (Enter), so that the
        // field's ancestors decide first.
        KeyHandler onKeyEventAfterAncestors{};
        bool skipTraversal = false;
        bool canRequestFocus = true;
        bool descendantsAreFocusable = true;
        bool descendantsAreTraversable = true;
    };

    FocusNode();
    explicit FocusNode(Options options);
    ~FocusNode() override;

    // Configuration
    const QString& debugLabel() const { return m_options.debugLabel; }
    void setDebugLabel(QString label) { m_options.debugLabel = std::move(label); }
    const KeyHandler& onKeyEvent() const { return m_options.onKeyEvent; }
    void setOnKeyEvent(KeyHandler handler) { m_options.onKeyEvent = std::move(handler); }
    const KeyHandler& onKeyEventAfterAncestors() const
    {
        return m_options.onKeyEventAfterAncestors;
    }
    void setOnKeyEventAfterAncestors(KeyHandler handler)
    {
        m_options.onKeyEventAfterAncestors = std::move(handler);
    }
    // Whether this node may take focus: its own flag, and no ancestor forbids its descendants.
    bool canRequestFocus() const;
    // Turning it off takes the focus away from a node that has it.
    void setCanRequestFocus(bool value);
    bool skipTraversal() const { return m_options.skipTraversal; }
    void setSkipTraversal(bool value);
    bool descendantsAreFocusable() const { return m_options.descendantsAreFocusable; }
    void setDescendantsAreFocusable(bool value);
    bool descendantsAreTraversable() const { return m_options.descendantsAreTraversable; }
    void setDescendantsAreTraversable(bool value);
    // Whether traversal (Tab) may land here: focusable, not skipped, and every ancestor lets its
    // descendants be traversed.
    bool isTraversable() const;

    // Tree
    FocusNode* parent() const { return m_parent; }
    const std::vector<FocusNode*>& children() const { return m_children; }
    // Every node below, depth first in child order.
    std::vector<FocusNode*> descendants() const;
    bool isDescendantOf(const FocusNode& ancestor) const;
    // The nearest scope above this node (not the node itself).
    FocusScopeNode* enclosingScope() const;
    bool attached() const { return m_manager != nullptr; }
    FocusManager* manager() const { return m_manager; }
    // The element of the view that shows the node (null when detached).
    Element* context() const { return m_context; }
    virtual bool isScope() const { return false; }
    // The traversal policy of a traversal group node (null for other nodes).
    const std::shared_ptr<const FocusTraversalPolicy>& traversalPolicy() const { return m_policy; }
    void setTraversalPolicy(std::shared_ptr<const FocusTraversalPolicy> policy);
    // The node's box in root coordinates (empty without a laid-out box).
    Rect rect() const;

    // Focus
    bool hasPrimaryFocus() const;
    // This node or one below it has primary focus.
    bool hasFocus() const;
    // This node or one below it is to take primary focus when the pending focus change applies
    // (it was asked for during this frame).
    bool awaitsFocus() const;
    // Asks for primary focus; a node that is not attached or may not take focus is reported and
    // left alone.
    void requestFocus();
    // Gives the focus up to the enclosing scope.
    void unfocus();
    // Moves focus to the next or previous node in traversal order; false when there is none.
    bool nextFocus();
    bool previousFocus();

    // Attachment, by the view that shows the node: under `parent` (a node attached to `manager`).
    void attach(FocusManager& manager, FocusNode& parent, Element& context);
    void detach();

    // What primary focus goes to when this node is asked for it (a scope: its focused child).
    virtual FocusNode& focusTarget() { return *this; }

private:
    friend class FocusManager;
    void removeChild(FocusNode& child);
    void setManagerRecursively(FocusManager* manager);

    Options m_options;
    FocusNode* m_parent = nullptr;
    std::vector<FocusNode*> m_children;
    FocusManager* m_manager = nullptr;
    Element* m_context = nullptr;
    std::shared_ptr<const FocusTraversalPolicy> m_policy;
};

using FocusNodePtr = std::shared_ptr<FocusNode>;

class FocusScopeNode : public FocusNode {
public:
    using FocusNode::FocusNode;

    bool isScope() const override { return true; }
    // The descendant that had focus last and still may (a node or a nested scope), or null.
    FocusNode* focusedChild() const;
    // Focuses `node` unless something in this scope has had focus; a scope away from the focus
    // (under a dialog) only remembers it, for when the focus comes back.
    void autofocus(FocusNode& node);

    FocusNode& focusTarget() override;

private:
    friend class FocusManager;
    friend class FocusNode;
    void rememberFocusedChild(FocusNode& child);
    void forget(FocusNode& node) { std::erase(m_history, &node); }
    void clearHistory() { m_history.clear(); }

    std::vector<FocusNode*> m_history;
};

using FocusScopeNodePtr = std::shared_ptr<FocusScopeNode>;

class FocusManager {
public:
    FocusManager();
    ~FocusManager();
    FocusManager(const FocusManager&) = delete;
    FocusManager& operator=(const FocusManager&) = delete;

    FocusScopeNode& rootScope() const { return *m_rootScope; }
    // The node with primary focus (the root scope when no other has).
    FocusNode* primaryFocus() const { return m_primaryFocus; }

    // Keys: the primary node, then its ancestors. `event` carries the modifiers held now.
    KeyEventResult handleKeyEvent(const KeyEvent& event);

    // Highlight mode
    FocusHighlightMode highlightMode() const { return m_highlightMode; }
    [[nodiscard]] quorl::Subscription addHighlightModeListener(std::function<void()> listener);
    // The kind of the last input decides the mode.
    void notePointerDown(PointerDeviceKind kind);
    void noteKeyEvent();

    // Autofocus: applied after the frame in which the node appeared, unless its scope already
    // had a focused child by then.
    void requestAutofocus(FocusNode& node);
    void applyAutofocus();
    // Whether a node below `scope` waits for its autofocus.
    [[nodiscard]] bool hasPendingAutofocus(const FocusNode& scope) const;
    // A scope that has the focus but nothing to give it to yet (a dialog whose controls come with
    // a document that loads later): after a frame in which its first traversable node has come,
    // that node takes the focus, unless the focus moved meanwhile or a node of the scope asks for
    // autofocus. So a dialog's first control has the focus however long its content takes.
    void focusFirstNodeOnceShown(FocusScopeNode& scope);

    // Applies pending focus changes now (normally a microtask does).
    void applyFocusChange();

    // Where Tab (`forward`) or Shift+Tab goes from `scope` holding the focus itself because its
    // focused control went away: the nearest neighbour of that control that is still there, or
    // null.
    [[nodiscard]] FocusNode* neighbourOfRemoved(const FocusScopeNode& scope, bool forward) const;

    // Changes whenever a node is attached, detached or moved, or a flag or policy that decides
    // traversal changes.
    std::uint64_t structureGeneration() const { return m_structureGeneration; }
    // The traversal order of one scope, kept while neither the focus tree nor the layout changed
    // (focus_traversal.cpp fills it): Tab after Tab on a large page costs a lookup.
    struct TraversalCache {
        const FocusScopeNode* scope = nullptr;
        std::uint64_t structureGeneration = 0;
        std::uint64_t layoutEpoch = 0;
        std::vector<FocusNode*> order;
    };
    TraversalCache& traversalCache() { return m_traversalCache; }
    void noteStructureChanged() { ++m_structureGeneration; }

private:
    friend class FocusNode;
    friend class FocusScopeNode;
    void markNextFocus(FocusNode& node);
    void nodeDetached(FocusNode& node);
    // The scopes above `node` forget it and the nodes below it; returns those nodes and it.
    std::vector<FocusNode*> forgetInScopesAbove(FocusNode& node);
    void scheduleFocusChange();
    void setHighlightMode(FocusHighlightMode mode);
    void applyFirstNodeFocus();
    // Keeps where Tab and Shift+Tab would go from `primary`.
    void noteNeighbours(FocusNode& primary);

    // The nodes Tab would reach after the primary node and those Shift+Tab would reach before it,
    // each nearest first, taken when it got the focus. When a control with the focus goes away
    // (a Save that hides its row, an Undo that removes its line), the focus rests on its scope
    // (keys reach no control) and the next Tab or Shift+Tab goes on from where the control was,
    // as in a browser, instead of from whatever the scope had focused before. A scope that goes
    // away (a dialog closing) still gives the focus back to what had it.
    struct Neighbours {
        // Compared by address only: the node may be in its destructor when it goes away.
        const FocusNode* of = nullptr;
        std::weak_ptr<FocusNode> scope;
        std::vector<std::weak_ptr<FocusNode>> after;
        std::vector<std::weak_ptr<FocusNode>> before;
    };
    FocusScopeNodePtr m_rootScope;
    FocusNode* m_primaryFocus = nullptr;
    FocusNode* m_markedForFocus = nullptr;
    bool m_changeScheduled = false;
    FocusHighlightMode m_highlightMode = FocusHighlightMode::traditional;
    quorl::ChangeNotifier m_highlightModeListeners;
    std::vector<std::weak_ptr<FocusNode>> m_autofocus;
    std::weak_ptr<FocusNode> m_waitingForFirstNode;
    std::vector<std::weak_ptr<FocusNode>> m_lostFocus;
    std::uint64_t m_structureGeneration = 0;
    TraversalCache m_traversalCache;
    Neighbours m_neighbours;
    // Set when the primary node went away: its neighbours, until the focus moves again.
    Neighbours m_removedAt;
    // Ends first in the destructor, so a scheduled focus change does nothing.
    quorl::LifetimeToken m_lifetime;
};

} // namespace tk
