#pragma once

// The element of the views that build their child during layout (LayoutBuilder,
// SliverLayoutBuilder): its render object calls back with the constraints it was given, the
// element builds the child in a build scope there and then, and the render object lays it out in
// the same pass. A builder that throws shows the error view in the child's place.
//
// `Traits` names the render object (`Host`, with setLayoutCallback, markNeedsBuild, child and
// setChild), the child's render type (`Child`), the constraints, the view (with builder()) and
// `failureView`, which fits an error view where the child belongs.

#include "toolkit/foundation/issues.h"
#include "toolkit/widgets/build_owner.h"
#include "toolkit/widgets/error_view.h"
#include "toolkit/widgets/render_object_view.h"

namespace tk {

template <class Traits> class LayoutCallbackElement final : public RenderObjectElement {
public:
    using RenderObjectElement::RenderObjectElement;

    void mount(Element* parent, Slot slot) override
    {
        RenderObjectElement::mount(parent, slot);
        host().setLayoutCallback([this](const typename Traits::Constraints& c) { buildFor(c); });
    }
    void update(ViewPtr newView) override
    {
        RenderObjectElement::update(std::move(newView));
        host().markNeedsBuild();
    }
    void unmount() override
    {
        host().setLayoutCallback({});
        RenderObjectElement::unmount();
    }
    void visitChildren(const std::function<void(Element&)>& visitor) const override
    {
        if (m_child)
            visitor(*m_child);
    }
    std::unique_ptr<Element> forgetChild(Element& child) override
    {
        if (m_child.get() != &child)
            return nullptr;
        host().markNeedsBuild();
        return std::move(m_child);
    }
    void insertRenderObjectChild(RenderObject& child, Slot) override
    {
        if (auto* typed = dynamic_cast<typename Traits::Child*>(&child))
            host().setChild(typed);
        else
            reportIssue(IssueKind::Layout, describe() + u" built a " + child.typeName() +
                                               u" where it cannot hold one; it is not shown");
    }
    void moveRenderObjectChild(RenderObject&, Slot, Slot) override {}
    void removeRenderObjectChild(RenderObject& child, Slot) override
    {
        if (host().child() == &child)
            host().setChild(nullptr);
    }

protected:
    // A dependency changed: build again at the next layout, not now.
    void performRebuild() override
    {
        host().markNeedsBuild();
        RenderObjectElement::performRebuild();
    }

private:
    typename Traits::Host& host() const
    {
        return static_cast<typename Traits::Host&>(*renderObject());
    }

    void buildFor(const typename Traits::Constraints& constraints)
    {
        if (!owner())
            return;
        owner()->buildScope(this, [&] {
            const auto& builder = static_cast<const typename Traits::View&>(view()).builder();
            ViewPtr built;
            try {
                built = builder ? builder(*this, constraints) : nullptr;
            } catch (...) {
                const std::exception_ptr error = std::current_exception();
                const QString message = exceptionMessage(error);
                reportIssue(IssueKind::Build, describe() + u" threw while building: " + message);
                built =
                    Traits::failureView(buildErrorView(BuildError{message, error, {describe()}}));
            }
            updateChild(m_child, built, Slot{});
        });
    }

    std::unique_ptr<Element> m_child;
};

} // namespace tk
