#pragma once

// Inherited views make data available to their whole subtree. A descendant finds the nearest one
// of a class in O(1) (each element shares an immutable map from class to the nearest inherited
// element, extended copy-on-write where an inherited view sits), with or without a dependency.
// When a new inherited view arrives and updateShouldNotify(old) holds, only the dependents whose
// aspects changed (updateShouldNotifyDependent) are told and rebuilt in this frame.
//
// ProxyView is the base of views that wrap one child without building anything themselves.

#include "toolkit/widgets/component.h"

#include <unordered_map>

namespace tk {

class ProxyView : public View {
public:
    ProxyView(KeyPtr key, ViewPtr child)
        : View(std::move(key))
        , m_child(std::move(child))
    {}
    const ViewPtr& child() const { return m_child; }

private:
    ViewPtr m_child;
};

class ProxyElement : public ComponentElement {
public:
    using ComponentElement::ComponentElement;
    void update(ViewPtr newView) override;

protected:
    ViewPtr build() override { return static_cast<const ProxyView&>(view()).child(); }
    // Called with the previous view before the child is updated.
    virtual void updated(const ProxyView& oldView) { (void)oldView; }
};

class InheritedView : public ProxyView {
public:
    using ProxyView::ProxyView;
    std::unique_ptr<Element> createElement() const override;
    // Whether dependents must rebuild now that this view replaces `oldView`.
    virtual bool updateShouldNotify(const InheritedView& oldView) const = 0;
    // For dependents that read only some aspects: whether those changed. Called only when
    // updateShouldNotify() holds.
    virtual bool updateShouldNotifyDependent(const InheritedView& oldView, Aspects aspects) const
    {
        (void)oldView;
        (void)aspects;
        return true;
    }
};

class InheritedElement final : public ProxyElement {
public:
    using ProxyElement::ProxyElement;

    void addDependent(Element& dependent, Aspects aspects);
    void removeDependent(Element& dependent);
    std::size_t dependentCount() const { return m_dependents.size(); }
    void unmount() override;

protected:
    void updateInheritance() override;
    void updated(const ProxyView& oldView) override;

private:
    // Aspects a dependent reads; 0 = all.
    std::unordered_map<Element*, Aspects> m_dependents;
};

} // namespace tk
