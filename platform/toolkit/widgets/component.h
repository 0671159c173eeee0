#pragma once

// Views that build other views: StatelessView (a pure build function) and StatefulView, whose
// element keeps a State across rebuilds.
//
// State lifecycle: initState (once, after mount) -> didChangeDependencies -> build; on a new view
// of the same class and key: didUpdateView(old) -> build; when an inherited view it depends on
// changes: didChangeDependencies -> build; on removal: deactivate, then at the end of the frame
// dispose. Every callback is guarded: an initState or build that throws makes the element show
// the Binding's error view (the old child is replaced by the ordinary update rules, so the tree
// stays consistent); a throwing dispose is reported and teardown goes on.

#include "async/lifetime.h"
#include "toolkit/widgets/element.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace tk {

class StatefulElement;

// A view whose element builds a child view; the base of stateless, stateful and proxy elements.
class ComponentElement : public Element {
public:
    using Element::Element;

    void mount(Element* parent, Slot slot) override;
    void update(ViewPtr newView) override;
    void visitChildren(const std::function<void(Element&)>& visitor) const override;
    std::unique_ptr<Element> forgetChild(Element& child) override;
    Element* child() const { return m_child.get(); }
    // Its child's, found without visiting (focus traversal asks for thousands at a time).
    RenderObject* renderObject() const override
    {
        return m_child ? m_child->renderObject() : nullptr;
    }

protected:
    // The view to show; may throw.
    virtual ViewPtr build() = 0;
    void performRebuild() override;
    // Before the first build (stateful elements create their state here).
    virtual void firstBuild() { rebuild(); }

    std::unique_ptr<Element> m_child;
};

class StatelessView : public View {
public:
    using View::View;
    virtual ViewPtr build(BuildContext& context) const = 0;
    std::unique_ptr<Element> createElement() const override;
};

// A token that tells asynchronous code (coroutines, stream listeners) whether its state is still
// mounted, without keeping the state alive.
class StateAnchor {
public:
    StateAnchor() = default;
    explicit StateAnchor(quorl::LifetimeWatch mount)
        : m_mount(std::move(mount))
    {}
    bool mounted() const { return m_mount.alive(); }
    // Ends at unmount: coroutines of the state await through it (guarded awaits).
    const quorl::LifetimeWatch& mount() const { return m_mount; }

private:
    quorl::LifetimeWatch m_mount;
};

class StateBase {
public:
    StateBase();
    virtual ~StateBase();
    StateBase(const StateBase&) = delete;
    StateBase& operator=(const StateBase&) = delete;

    virtual void initState() {}
    virtual void didChangeDependencies() {}
    virtual void didUpdateView(const View& oldView) { (void)oldView; }
    virtual void deactivate() {}
    virtual void activate() {}
    virtual void dispose() {}
    virtual ViewPtr build(BuildContext& context) = 0;

    // Runs `change` and rebuilds. After dispose it is a reported no-op.
    void setState(const std::function<void()>& change = {});
    bool mounted() const { return m_element && m_mount; }
    // The element's context; only valid while mounted.
    BuildContext& context() const;
    // Runs `fn` after the current (or next) frame, unless the state is unmounted by then.
    void postFrame(std::function<void()> fn);
    StateAnchor anchor() const { return m_mount ? StateAnchor(m_mount->watch()) : StateAnchor(); }

protected:
    const View& viewBase() const;

private:
    friend class StatefulElement;
    StatefulElement* m_element = nullptr;
    // From the first build to unmount.
    std::optional<quorl::LifetimeToken> m_mount;
};

template <class V> class State : public StateBase {
protected:
    const V& view() const { return static_cast<const V&>(viewBase()); }
};

class StatefulView : public View {
public:
    using View::View;
    virtual std::unique_ptr<StateBase> createState() const = 0;
    std::unique_ptr<Element> createElement() const override;
};

class StatefulElement final : public ComponentElement {
public:
    explicit StatefulElement(ViewPtr view);
    ~StatefulElement() override;

    StateBase& state() const { return *m_state; }
    void update(ViewPtr newView) override;
    void activate() override;
    void deactivate() override;
    void unmount() override;
    void didChangeDependencies() override;

protected:
    ViewPtr build() override;
    void firstBuild() override;
    void performRebuild() override;
    StateBase* stateOrNull() const override { return m_state.get(); }

private:
    std::unique_ptr<StateBase> m_state;
    std::exception_ptr m_initError;
    bool m_dependenciesChanged = false;
};

// A view that calls a function to build its child, giving it a context at its own place.
class Builder final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        std::function<ViewPtr(BuildContext&)> builder{};
    };
    TK_VIEW_CLASS(Builder)
    TK_VIEW_FACTORY(Builder)
    explicit Builder(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace tk
