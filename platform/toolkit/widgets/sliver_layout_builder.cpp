#include "toolkit/widgets/sliver_layout_builder.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/rendering/sliver_adapters.h"
#include "toolkit/widgets/build_owner.h"
#include "toolkit/widgets/error_view.h"
#include "toolkit/widgets/sliver_views.h"

namespace tk {

namespace {

class SliverLayoutBuilderElement final : public RenderObjectElement {
public:
    using RenderObjectElement::RenderObjectElement;

    void mount(Element* parent, Slot slot) override
    {
        RenderObjectElement::mount(parent, slot);
        sliver().setLayoutCallback([this](const SliverConstraints& c) { buildFor(c); });
    }
    void update(ViewPtr newView) override
    {
        RenderObjectElement::update(std::move(newView));
        sliver().markNeedsBuild();
    }
    void unmount() override
    {
        sliver().setLayoutCallback({});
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
        sliver().markNeedsBuild();
        return std::move(m_child);
    }
    void insertRenderObjectChild(RenderObject& child, Slot) override
    {
        if (auto* s = dynamic_cast<RenderSliver*>(&child))
            sliver().setChild(s);
        else
            reportIssue(IssueKind::Layout, describe() + u" built a " + child.typeName() +
                                               u" where a sliver belongs; it is not shown");
    }
    void moveRenderObjectChild(RenderObject&, Slot, Slot) override {}
    void removeRenderObjectChild(RenderObject& child, Slot) override
    {
        if (sliver().child() == &child)
            sliver().setChild(nullptr);
    }

protected:
    void performRebuild() override
    {
        sliver().markNeedsBuild();
        RenderObjectElement::performRebuild();
    }

private:
    RenderSliverLayoutBuilder& sliver() const
    {
        return static_cast<RenderSliverLayoutBuilder&>(*renderObject());
    }

    void buildFor(const SliverConstraints& constraints)
    {
        if (!owner())
            return;
        owner()->buildScope(this, [&] {
            const auto& builder = static_cast<const SliverLayoutBuilder&>(view()).builder();
            ViewPtr built;
            try {
                built = builder ? builder(*this, constraints) : nullptr;
            } catch (...) {
                const std::exception_ptr error = std::current_exception();
                const QString message = exceptionMessage(error);
                reportIssue(IssueKind::Build, describe() + u" threw while building: " + message);
                built = make<SliverToBoxAdapter>(
                    {.child = buildErrorView(BuildError{message, error, {describe()}})});
            }
            updateChild(m_child, built, Slot{});
        });
    }

    std::unique_ptr<Element> m_child;
};

} // namespace

std::unique_ptr<Element> SliverLayoutBuilder::createElement() const
{
    return std::make_unique<SliverLayoutBuilderElement>(shared_from_this());
}

std::unique_ptr<RenderObject> SliverLayoutBuilder::createRenderObject(BuildContext&) const
{
    return std::make_unique<RenderSliverLayoutBuilder>();
}

} // namespace tk
