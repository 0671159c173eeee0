#pragma once

// The select layer over the guest's page. While select mode is on it takes every pointer, so a
// click picks the element under it instead of pressing it; while it is off, pointers pass to the
// page. It asks for the mode when it is hit-tested, not when it was built: the host sends
// "setSelectMode" and then the click, and a click handled before the next frame (a busy machine
// draws it late) must already be a pick.

#include "toolkit/widgets/layout_views.h"

#include <functional>

namespace quorl {

class PreviewPickLayer final : public tk::SingleChildRenderObjectView {
public:
    struct Props {
        tk::KeyPtr key{};
        // Whether select mode is on now.
        std::function<bool()> active{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(PreviewPickLayer)
    TK_VIEW_FACTORY(PreviewPickLayer)
    explicit PreviewPickLayer(Props props)
        : tk::SingleChildRenderObjectView(props.key)
        , m_props(std::move(props))
    {}
    const tk::ViewPtr& child() const override { return m_props.child; }
    std::unique_ptr<tk::RenderObject> createRenderObject(tk::BuildContext& context) const override;
    void updateRenderObject(tk::BuildContext& context,
                            tk::RenderObject& renderObject) const override;

private:
    Props m_props;
};

} // namespace quorl
