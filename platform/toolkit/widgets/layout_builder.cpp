#include "toolkit/widgets/layout_builder.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/rendering/layout_builder_box.h"
#include "toolkit/widgets/build_owner.h"
#include "toolkit/widgets/error_view.h"

namespace tk {

namespace {

class LayoutBuilderElement final : public RenderObjectElement {
public:
    using RenderObjectElement::RenderObjectElement;

    void mount(Element* parent, Slot slot) override
    {
        RenderObjectElement::mount(parent, slot);
        box().setLayoutCallback([this](const BoxConstraints& c) { buildFor(c); });
    }
    void update(ViewPtr newView) override
    {
        RenderObjectElement::update(std::move(newView));
        box().markNeedsBuild();
    }
    void unmount() override
    {
        box().setLayoutCallback({});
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
        box().markNeedsBuild();
        return std::move(m_child);
    }

    void insertRenderObjectChild(RenderObject& child, Slot) override
    {
        if (auto* b = dynamic_cast<RenderBox*>(&child))
            box().setChild(b);
    }
    void moveRenderObjectChild(RenderObject&, Slot, Slot) override {}
    void removeRenderObjectChild(RenderObject& child, Slot) override
    {
        if (box().child() == &child)
            box().setChild(nullptr);
    }

protected:
    // A dependency changed: build again at the next layout, not now.
    void performRebuild() override
    {
        box().markNeedsBuild();
        RenderObjectElement::performRebuild();
    }

private:
    RenderLayoutBuilderBox& box() const
    {
        return static_cast<RenderLayoutBuilderBox&>(*renderObject());
    }

    void buildFor(const BoxConstraints& constraints)
    {
        if (!owner())
            return;
        owner()->buildScope(this, [&] {
            const auto& builder = static_cast<const LayoutBuilder&>(view()).builder();
            ViewPtr built;
            std::exception_ptr error;
            try {
                built = builder ? builder(*this, constraints) : nullptr;
            } catch (...) {
                error = std::current_exception();
            }
            if (error) {
                const QString message = exceptionMessage(error);
                reportIssue(IssueKind::Build, describe() + u" threw while building: " + message);
                built = buildErrorView(BuildError{message, error, {describe()}});
            }
            updateChild(m_child, built, Slot{});
        });
    }

    std::unique_ptr<Element> m_child;
};

} // namespace

std::unique_ptr<Element> LayoutBuilder::createElement() const
{
    return std::make_unique<LayoutBuilderElement>(shared_from_this());
}

std::unique_ptr<RenderObject> LayoutBuilder::createRenderObject(BuildContext&) const
{
    return std::make_unique<RenderLayoutBuilderBox>();
}

} // namespace tk
