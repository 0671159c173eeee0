#pragma once

// Views that put focus nodes into the focus tree.
//
// Focus shows a node (its own, or one handed in) under the nearest Focus above it, with its key
// handler and flags, and tells onFocusChange when the node gains or loses focus. FocusScope does
// the same with a scope node. Focus::of finds the nearest node above a context.

#include "toolkit/widgets/component.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/inherited.h"

#include <optional>

namespace tk {

// Makes the nearest focus node known to the views below (internal to Focus and FocusScope).
class FocusMarker final : public InheritedView {
public:
    FocusMarker(FocusNode& node, ViewPtr child)
        : InheritedView(nullptr, std::move(child))
        , m_node(&node)
    {}
    TK_VIEW_CLASS(FocusMarker)
    FocusNode& node() const { return *m_node; }
    bool updateShouldNotify(const InheritedView& old) const override
    {
        return static_cast<const FocusMarker&>(old).m_node != m_node;
    }

private:
    FocusNode* m_node;
};

class Focus final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        ViewPtr child{};
        // A node owned elsewhere; without one the view makes its own.
        FocusNodePtr focusNode{};
        bool autofocus = false;
        std::function<void(bool hasFocus)> onFocusChange{};
        FocusNode::KeyHandler onKeyEvent{};
        // See FocusNode::Options.
        FocusNode::KeyHandler onKeyEventAfterAncestors{};
        // Unset: the node keeps its own setting.
        std::optional<bool> canRequestFocus{};
        std::optional<bool> skipTraversal{};
        std::optional<bool> descendantsAreFocusable{};
        std::optional<bool> descendantsAreTraversable{};
        QString debugLabel{};
    };
    TK_VIEW_CLASS(Focus)
    TK_VIEW_FACTORY(Focus)
    explicit Focus(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

    // The nearest focus node above `context`, or null.
    static FocusNode* maybeOf(const BuildContext& context);

private:
    Props m_props;
};

class FocusScope final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        ViewPtr child{};
        FocusScopeNodePtr node{};
        bool autofocus = false;
        std::function<void(bool hasFocus)> onFocusChange{};
        FocusNode::KeyHandler onKeyEvent{};
        std::optional<bool> canRequestFocus{};
        std::optional<bool> skipTraversal{};
        QString debugLabel{};
    };
    TK_VIEW_CLASS(FocusScope)
    TK_VIEW_FACTORY(FocusScope)
    explicit FocusScope(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

    // The nearest scope above `context` (the root scope when none is).
    static FocusScopeNode* of(const BuildContext& context);

private:
    Props m_props;
};

} // namespace tk
