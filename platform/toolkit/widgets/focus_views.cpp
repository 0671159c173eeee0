#include "toolkit/widgets/focus_views.h"

#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/element.h"

namespace tk {

namespace {

// What Focus and FocusScope share: attaching the node while shown, flags from the view, and
// telling onFocusChange.
struct FocusConfig {
    bool autofocus = false;
    std::function<void(bool)> onFocusChange;
    FocusNode::KeyHandler onKeyEvent;
    FocusNode::KeyHandler onKeyEventAfterAncestors;
    std::optional<bool> canRequestFocus;
    std::optional<bool> skipTraversal;
    std::optional<bool> descendantsAreFocusable;
    std::optional<bool> descendantsAreTraversable;
    QString debugLabel;
};

void configure(FocusNode& node, const FocusConfig& config)
{
    if (config.onKeyEvent)
        node.setOnKeyEvent(config.onKeyEvent);
    if (config.onKeyEventAfterAncestors)
        node.setOnKeyEventAfterAncestors(config.onKeyEventAfterAncestors);
    if (config.canRequestFocus)
        node.setCanRequestFocus(*config.canRequestFocus);
    if (config.skipTraversal)
        node.setSkipTraversal(*config.skipTraversal);
    if (config.descendantsAreFocusable)
        node.setDescendantsAreFocusable(*config.descendantsAreFocusable);
    if (config.descendantsAreTraversable)
        node.setDescendantsAreTraversable(*config.descendantsAreTraversable);
    if (!config.debugLabel.isEmpty())
        node.setDebugLabel(config.debugLabel);
}

class FocusStateBase : public StateBase {
protected:
    // The node to show: the one handed in, or one of our own.
    virtual FocusNodePtr givenNode() const = 0;
    virtual FocusNodePtr makeNode() const = 0;
    virtual FocusConfig config() const = 0;
    virtual ViewPtr child() const = 0;

    void initState() override
    {
        takeNode();
        if (config().autofocus)
            context().binding().focusManager().requestAutofocus(*m_node);
    }
    void didUpdateView(const View&) override
    {
        const FocusNodePtr given = givenNode();
        if ((given && given != m_node) || (!given && !m_ownsNode)) {
            detachOwnNode();
            takeNode();
        } else {
            configure(*m_node, config());
        }
    }
    void dispose() override
    {
        m_subscription.cancel();
        detachOwnNode();
    }
    ViewPtr build(BuildContext& context) override
    {
        FocusManager& manager = context.binding().focusManager();
        FocusNode* parent = Focus::maybeOf(context);
        auto& element = static_cast<Element&>(context);
        m_node->attach(manager, parent ? *parent : manager.rootScope(), element);
        m_attachedBy = &element;
        return std::make_shared<FocusMarker>(*m_node, child());
    }

private:
    // A node handed in may already be shown by another view: a view that moved in the tree
    // (a row that gained a decoration around it) is built anew, and the new view attaches the
    // node before the old one goes at the end of the frame. Only the view that shows the node
    // takes it out of the focus tree, so the node keeps its place and its focus.
    void detachOwnNode()
    {
        if (m_node && m_node->context() == m_attachedBy)
            m_node->detach();
        m_attachedBy = nullptr;
    }

    void takeNode()
    {
        FocusNodePtr given = givenNode();
        m_ownsNode = !given;
        m_node = given ? std::move(given) : makeNode();
        configure(*m_node, config());
        m_hadFocus = m_node->hasFocus();
        m_subscription = m_node->addListener([this] { focusChanged(); });
    }
    void focusChanged()
    {
        const bool hasFocus = m_node->hasFocus();
        if (hasFocus == m_hadFocus)
            return;
        m_hadFocus = hasFocus;
        if (const auto callback = config().onFocusChange)
            callback(hasFocus);
    }

    FocusNodePtr m_node;
    // The element that attached the node last, to tell whether it is still ours to detach.
    const Element* m_attachedBy = nullptr;
    bool m_ownsNode = false;
    bool m_hadFocus = false;
    quorl::Subscription m_subscription;
};

class FocusState final : public FocusStateBase {
    const Focus::Props& props() const { return static_cast<const Focus&>(viewBase()).props(); }
    FocusNodePtr givenNode() const override { return props().focusNode; }
    FocusNodePtr makeNode() const override { return std::make_shared<FocusNode>(); }
    FocusConfig config() const override
    {
        const Focus::Props& p = props();
        return {p.autofocus,
                p.onFocusChange,
                p.onKeyEvent,
                p.onKeyEventAfterAncestors,
                p.canRequestFocus,
                p.skipTraversal,
                p.descendantsAreFocusable,
                p.descendantsAreTraversable,
                p.debugLabel};
    }
    ViewPtr child() const override { return props().child; }
};

class FocusScopeState final : public FocusStateBase {
    const FocusScope::Props& props() const
    {
        return static_cast<const FocusScope&>(viewBase()).props();
    }
    FocusNodePtr givenNode() const override { return props().node; }
    FocusNodePtr makeNode() const override { return std::make_shared<FocusScopeNode>(); }
    FocusConfig config() const override
    {
        const FocusScope::Props& p = props();
        return {p.autofocus,       p.onFocusChange, p.onKeyEvent, {}, p.canRequestFocus,
                p.skipTraversal, {},              {},           p.debugLabel};
    }
    ViewPtr child() const override { return props().child; }
};

} // namespace

std::unique_ptr<StateBase> Focus::createState() const
{
    return std::make_unique<FocusState>();
}

FocusNode* Focus::maybeOf(const BuildContext& context)
{
    const FocusMarker* marker = context.find<FocusMarker>();
    return marker ? &marker->node() : nullptr;
}

std::unique_ptr<StateBase> FocusScope::createState() const
{
    return std::make_unique<FocusScopeState>();
}

FocusScopeNode* FocusScope::of(const BuildContext& context)
{
    FocusNode* node = Focus::maybeOf(context);
    for (FocusNode* n = node; n; n = n->parent()) {
        if (n->isScope())
            return static_cast<FocusScopeNode*>(n);
    }
    return &context.binding().focusManager().rootScope();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Focus)
TK_DEFINE_VIEW_FACTORY(tk::FocusScope)
