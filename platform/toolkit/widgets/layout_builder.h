#pragma once

// LayoutBuilder: builds its child during layout, from the constraints its parent gives. The
// builder runs when the constraints differ from the last build's or when the view (or something
// it depends on) changed, before the child is laid out in the same pass; values written by the
// builder are therefore seen by views built below it in that frame.

#include "toolkit/foundation/box_constraints.h"
#include "toolkit/widgets/render_object_view.h"

#include <functional>

namespace tk {

class LayoutBuilder final : public RenderObjectView {
public:
    using BuilderFn = std::function<ViewPtr(BuildContext&, const BoxConstraints&)>;
    struct Props {
        KeyPtr key{};
        BuilderFn builder{};
    };
    TK_VIEW_CLASS(LayoutBuilder)
    TK_VIEW_FACTORY(LayoutBuilder)
    explicit LayoutBuilder(Props props)
        : RenderObjectView(props.key)
        , m_props(std::move(props))
    {}

    const BuilderFn& builder() const { return m_props.builder; }
    std::unique_ptr<Element> createElement() const override;
    std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace tk
