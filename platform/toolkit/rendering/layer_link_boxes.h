#pragma once

// Layer links tie a follower to a leader elsewhere in the tree: the follower paints (and takes
// pointers for) its child where the leader is, through whatever transforms lie above either,
// so a panel in the overlay can hang under a button in the page.
//
// The leader registers itself on its link while attached. The follower computes its child's
// transform when it paints, from both boxes' transforms to the root. Before each paint, after
// layout, the follower compares the leader's place with the one it painted at and asks for paint
// when the leader has moved, so it follows in the same frame whichever of the two paints first.
//
// Links are shared by the two views that use them (usually made and kept by one state).

#include "toolkit/foundation/alignment.h"
#include "toolkit/rendering/single_child_box.h"

#include <memory>
#include <optional>
#include <vector>

namespace tk {

class RenderLeaderLayer;
class RenderFollowerLayer;

class LayerLink {
public:
    // The leader's box while it is attached and laid out.
    bool leaderConnected() const;
    std::optional<Size> leaderSize() const;
    // The leader's box's transform to the root.
    std::optional<Matrix4> leaderTransform() const;

private:
    friend class RenderLeaderLayer;
    friend class RenderFollowerLayer;
    RenderLeaderLayer* m_leader = nullptr;
    std::vector<RenderFollowerLayer*> m_followers;
};

using LayerLinkPtr = std::shared_ptr<LayerLink>;

class RenderLeaderLayer final : public RenderProxyBox {
public:
    ~RenderLeaderLayer() override;
    void setLink(LayerLinkPtr link);
    QString typeName() const override { return QStringLiteral("RenderLeaderLayer"); }
    void attach(PipelineOwner& owner) override;
    void detach() override;
    void paint(PaintingContext& context, Offset offset) override;

private:
    void connect();
    void disconnect();

    LayerLinkPtr m_link;
};

class RenderFollowerLayer final : public RenderProxyBox {
public:
    ~RenderFollowerLayer() override;
    void setLink(LayerLinkPtr link);
    // Without a leader: paint the child where the follower is (true), or hide it.
    void setShowWhenUnlinked(bool show);
    void setOffset(Offset offset);
    // The point of the leader and the point of the follower that are put together.
    void setTargetAnchor(Alignment anchor);
    void setFollowerAnchor(Alignment anchor);

    // From this box's coordinates to where its child is painted; none while unlinked.
    std::optional<Matrix4> followerTransform() const;

    QString typeName() const override { return QStringLiteral("RenderFollowerLayer"); }
    void attach(PipelineOwner& owner) override;
    void detach() override;
    void paint(PaintingContext& context, Offset offset) override;
    bool hitTest(BoxHitTestResult& result, Offset position) override;
    bool hitsOutsideSize() const override { return true; }
    void applyPaintTransform(const RenderBox& child, Matrix4& transform) const override;

protected:
    bool hitTestChildren(BoxHitTestResult& result, Offset position) override;

private:
    friend class RenderLeaderLayer;
    void connect();
    void disconnect();
    void leaderPainted(const Matrix4& leaderTransform);
    void checkLeaderMoved();

    LayerLinkPtr m_link;
    bool m_showWhenUnlinked = true;
    Offset m_offset;
    Alignment m_targetAnchor = Alignment::topLeft();
    Alignment m_followerAnchor = Alignment::topLeft();
    std::optional<Matrix4> m_paintedLeaderTransform;
};

} // namespace tk
