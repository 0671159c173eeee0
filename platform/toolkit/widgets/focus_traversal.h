#pragma once

// Moving focus with Tab and Shift+Tab: the order in which a scope's nodes are visited.
//
// Within the nearest scope, the traversable nodes are sorted by the policy of the traversal group
// they belong to (a FocusTraversalGroup view; reading order when there is none). A nested group is
// sorted as one unit (by its own box) among its siblings and then expanded in its own policy's
// order; a nested scope is one node (focusing it restores what had focus in it). Traversal wraps
// around at the ends.
//
// Policies: reading order (rows from the top; within a row of overlapping boxes, in the reading
// direction), widget order (the order of the views in the tree), and ordered (by the numbers of
// FocusTraversalOrder views, ties and unnumbered nodes after them in a secondary policy's order).

#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/inherited.h"

#include <memory>
#include <vector>

namespace tk {

enum class TraversalDirection { next, previous };

class FocusTraversalPolicy {
public:
    virtual ~FocusTraversalPolicy();
    // The nodes in traversal order.
    [[nodiscard]] virtual std::vector<FocusNode*> sort(std::vector<FocusNode*> nodes) const = 0;
};

class ReadingOrderTraversalPolicy final : public FocusTraversalPolicy {
public:
    std::vector<FocusNode*> sort(std::vector<FocusNode*> nodes) const override;
};

class WidgetOrderTraversalPolicy final : public FocusTraversalPolicy {
public:
    std::vector<FocusNode*> sort(std::vector<FocusNode*> nodes) const override;
};

class OrderedTraversalPolicy final : public FocusTraversalPolicy {
public:
    explicit OrderedTraversalPolicy(std::shared_ptr<const FocusTraversalPolicy> secondary = {});
    std::vector<FocusNode*> sort(std::vector<FocusNode*> nodes) const override;

private:
    std::shared_ptr<const FocusTraversalPolicy> m_secondary;
};

// The traversable nodes of the scope around `node` (or of `node` when it is a scope without a
// parent) in traversal order.
[[nodiscard]] std::vector<FocusNode*> traversalOrder(const FocusScopeNode& scope);
// The node Tab would land on first inside `scope` (entering nested scopes), or null when it holds
// none.
[[nodiscard]] FocusNode* firstTraversableNode(const FocusScopeNode& scope);
// Moves focus from `from` (usually the primary node) in a direction; false when there is nowhere
// to go. From a scope that has the focus itself, Tab goes to its first node and Shift+Tab to its
// last; a scope reached by traversal restores its focused child or enters the same way.
bool moveFocus(FocusNode& from, TraversalDirection direction);

// Sorts the traversable nodes below it by a policy of its own.
class FocusTraversalGroup final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        std::shared_ptr<const FocusTraversalPolicy> policy{};
        bool descendantsAreFocusable = true;
        bool descendantsAreTraversable = true;
        ViewPtr child{};
    };
    TK_VIEW_CLASS(FocusTraversalGroup)
    TK_VIEW_FACTORY(FocusTraversalGroup)
    explicit FocusTraversalGroup(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

// Gives the focusable views below it a number for the ordered policy.
class FocusTraversalOrder final : public InheritedView {
public:
    struct Props {
        KeyPtr key{};
        double order = 0.0;
        ViewPtr child{};
    };
    TK_VIEW_CLASS(FocusTraversalOrder)
    TK_VIEW_FACTORY(FocusTraversalOrder)
    explicit FocusTraversalOrder(Props props)
        : InheritedView(props.key, props.child)
        , m_order(props.order)
    {}
    double order() const { return m_order; }
    bool updateShouldNotify(const InheritedView& old) const override
    {
        return static_cast<const FocusTraversalOrder&>(old).m_order != m_order;
    }

private:
    double m_order;
};

} // namespace tk
