#pragma once

// Views that configure a render object: leaf (no children), single child and multiple children.
// The element creates the render object when mounted, updates it from each new view, inserts it
// into the nearest ancestor's render object, and owns it until unmounted.
//
// Multi-child reconciliation: children match from both ends while canUpdate holds; in the
// middle, keyed old children match new views by key and unkeyed old ones are dropped, so
// same-type unkeyed siblings keep their state by position and keyed reorders keep state. Equal
// sibling keys are reported as "Duplicate keys found"; a later duplicate matches as unkeyed.

#include "toolkit/widgets/element.h"

#include <vector>

namespace tk {

class RenderObjectView : public View {
public:
    using View::View;
    virtual std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const = 0;
    // Copies this view's configuration into a render object made by an earlier view of the same
    // class (setters mark layout or paint only when a value changed).
    virtual void updateRenderObject(BuildContext& context, RenderObject& renderObject) const
    {
        (void)context;
        (void)renderObject;
    }
};

class RenderObjectElement : public Element, public RenderObjectHost {
public:
    using Element::Element;
    ~RenderObjectElement() override;

    void mount(Element* parent, Slot slot) override;
    void update(ViewPtr newView) override;
    RenderObject* renderObject() const override { return m_renderObject.get(); }
    void attachRenderObject(Slot slot) override;
    void detachRenderObject() override;
    RenderObjectHost* asRenderObjectHost() override { return this; }

protected:
    void performRebuild() override;
    void updateSlot(Slot slot) override;
    const RenderObjectView& renderObjectView() const
    {
        return static_cast<const RenderObjectView&>(view());
    }

private:
    void describeRenderObject();

    std::unique_ptr<RenderObject> m_renderObject;
};

// The render object a view made, as its concrete class (views know which class they make).
template <class R> R& renderObjectAs(RenderObject& object)
{
    return static_cast<R&>(object);
}

// A new render object of class R, configured by the view's own updateRenderObject, so that creating
// and updating never disagree.
template <class R, class V>
std::unique_ptr<RenderObject> createConfigured(const V& view, BuildContext& context)
{
    auto object = std::make_unique<R>();
    view.updateRenderObject(context, *object);
    return object;
}

class LeafRenderObjectView : public RenderObjectView {
public:
    using RenderObjectView::RenderObjectView;
    std::unique_ptr<Element> createElement() const override;
};

class SingleChildRenderObjectView : public RenderObjectView {
public:
    using RenderObjectView::RenderObjectView;
    virtual const ViewPtr& child() const = 0;
    std::unique_ptr<Element> createElement() const override;
};

class MultiChildRenderObjectView : public RenderObjectView {
public:
    using RenderObjectView::RenderObjectView;
    virtual const std::vector<ViewPtr>& children() const = 0;
    std::unique_ptr<Element> createElement() const override;
};

// Declares the parts every multi-child view has: its properties, class identity, children and
// render-object hooks.
#define TK_MULTI_CHILD_VIEW(Name)                                                                  \
    TK_VIEW_CLASS(Name)                                                                            \
    TK_VIEW_FACTORY(Name)                                                                          \
    explicit Name(Props props)                                                                     \
        : MultiChildRenderObjectView(props.key)                                                    \
        , m_props(std::move(props))                                                                \
    {}                                                                                             \
    const Props& props() const                                                                     \
    {                                                                                              \
        return m_props;                                                                            \
    }                                                                                              \
    const std::vector<ViewPtr>& children() const override                                          \
    {                                                                                              \
        return m_props.children;                                                                   \
    }                                                                                              \
    std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;        \
    void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override;     \
                                                                                                   \
private:                                                                                           \
    Props m_props;                                                                                 \
                                                                                                   \
public:

// The element of single-child render-object views; its render object must be a RenderProxyBox.
class SingleChildRenderObjectElement : public RenderObjectElement {
public:
    using RenderObjectElement::RenderObjectElement;
    void mount(Element* parent, Slot slot) override;
    void update(ViewPtr newView) override;
    void visitChildren(const std::function<void(Element&)>& visitor) const override;
    std::unique_ptr<Element> forgetChild(Element& child) override;

    void insertRenderObjectChild(RenderObject& child, Slot slot) override;
    void moveRenderObjectChild(RenderObject& child, Slot oldSlot, Slot newSlot) override;
    void removeRenderObjectChild(RenderObject& child, Slot slot) override;

protected:
    void updateChildFromView();
    std::unique_ptr<Element> m_child;
};

} // namespace tk
