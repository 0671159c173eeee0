#pragma once

// SliverLayoutBuilder: builds its child sliver during layout from the sliver constraints the
// viewport gives (scroll offset, cross-axis extent, viewport extent...). The builder runs when
// the constraints differ from the last build's or the view changed, before the child is laid
// out in the same pass.

#include "toolkit/rendering/sliver.h"
#include "toolkit/widgets/render_object_view.h"

namespace tk {

class SliverLayoutBuilder final : public RenderObjectView {
public:
    using BuilderFn = std::function<ViewPtr(BuildContext&, const SliverConstraints&)>;
    struct Props {
        KeyPtr key{};
        BuilderFn builder{};
    };
    TK_VIEW_CLASS(SliverLayoutBuilder)
    TK_VIEW_FACTORY(SliverLayoutBuilder)
    explicit SliverLayoutBuilder(Props props)
        : RenderObjectView(props.key)
        , m_props(std::move(props))
    {}
    const BuilderFn& builder() const { return m_props.builder; }
    bool isSliver() const override { return true; }
    std::unique_ptr<Element> createElement() const override;
    std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace tk
