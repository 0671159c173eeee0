/*
 * Declares two single-child views that are paired by holding the same link object, not by their
 * place in the tree. Each is an immutable bundle of props: the base class reads the child, and the
 * create and update methods carry the rest to a render object.
 */
#pragma once

// The views of layer links: CompositedTransformTarget makes its child the leader of a link, and
// CompositedTransformFollower paints its child at that leader (see rendering/layer_link_boxes.h).

#include "toolkit/rendering/layer_link_boxes.h"
#include "toolkit/widgets/render_object_view.h"

namespace tk {

class CompositedTransformTarget final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        // Null unless the caller sets it; a follower finds this target through the same link.
        LayerLinkPtr link{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(CompositedTransformTarget)
    TK_VIEW_FACTORY(CompositedTransformTarget)
    explicit CompositedTransformTarget(Props props)
        : SingleChildRenderObjectView(props.key)
        , m_props(std::move(props))
    {}
    const ViewPtr& child() const override { return m_props.child; }
    std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
    void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override;

private:
    // Initialised after the base class, which has by then read props.key, so the constructor can
    // move the whole struct in here.
    Props m_props;
};

// Unlike the target, it also carries placement settings, which can change from one view to the
// next without a new link.
class CompositedTransformFollower final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        LayerLinkPtr link{};
        bool showWhenUnlinked = true;
        Offset offset{};
        // Both anchors default to the same corner and the offset to zero.
        Alignment targetAnchor = Alignment::topLeft();
        Alignment followerAnchor = Alignment::topLeft();
        ViewPtr child{};
    };
    TK_VIEW_CLASS(CompositedTransformFollower)
    TK_VIEW_FACTORY(CompositedTransformFollower)
    explicit CompositedTransformFollower(Props props)
        : SingleChildRenderObjectView(props.key)
        , m_props(std::move(props))
    {}
    const ViewPtr& child() const override { return m_props.child; }
    std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
    void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override;

private:
    Props m_props;
};

} // namespace tk
