#pragma once

// Keeps the render tree's dirty lists and flushes them once per frame: layout of dirty relayout
// boundaries (shallowest first), then paint of dirty repaint boundaries (deepest first). A
// boundary whose picture grew beyond its bounds before has the boundary above it painted again
// in the same flush, since that one recorded the bounds with its draw of the layer.
//
// A layout or paint failure (an exception from a render object) stops at the boundary being
// flushed: it is reported once per boundary until that boundary succeeds again, the boundary
// shows a faint placeholder, and the failed layout is retried in later frames (without asking
// for frames by itself), so a fix anywhere below it is picked up.
//
// Owned by the Binding; used on the engine's thread only.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace tk {

class RenderObject;

class PipelineOwner {
public:
    // `onNeedVisualUpdate` asks the scheduler for a frame.
    explicit PipelineOwner(std::function<void()> onNeedVisualUpdate = {});
    ~PipelineOwner();
    PipelineOwner(const PipelineOwner&) = delete;
    PipelineOwner& operator=(const PipelineOwner&) = delete;

    RenderObject* rootNode() const { return m_root; }
    // Attaches the root (and its subtree) to this owner; null detaches the current root.
    void setRootNode(RenderObject* root);

    void requestVisualUpdate();
    void addNodeNeedingLayout(RenderObject& node);
    void addNodeNeedingPaint(RenderObject& node);
    // Drops every reference to a node that is being detached or destroyed.
    void forget(RenderObject& node);

    // A node whose paint depends on where other nodes were laid out (a layer-link follower on
    // its leader): `check` runs at the start of every paint flush, after layout, so that the node
    // can mark itself for paint in the same frame. One check per node; forget() removes it too.
    void addPaintCheck(RenderObject& node, std::function<void()> check);
    void removePaintCheck(RenderObject& node);

    void flushLayout();
    void flushPaint();

    bool doingLayout() const { return m_doingLayout; }
    // Changes whenever a layout flush lays out anything: what was computed from where boxes are
    // (a focus traversal order) stays valid while it is the same.
    std::uint64_t layoutEpoch() const { return m_layoutEpoch; }
    bool doingPaint() const { return m_doingPaint; }
    bool hasDirtyNodes() const { return !m_layoutQueue.empty() || !m_paintQueue.empty(); }

private:
    void layoutBoundary(RenderObject& node, std::vector<RenderObject*>& failed);
    // Paints a dirty repaint boundary on its own; returns the boundary above it when that one
    // must paint again because it drew this one's layer with bounds the new picture exceeds.
    RenderObject* repaintAlone(RenderObject& boundary);

    std::function<void()> m_onNeedVisualUpdate;
    RenderObject* m_root = nullptr;
    std::vector<RenderObject*> m_layoutQueue;
    std::vector<RenderObject*> m_paintQueue;
    std::vector<std::pair<RenderObject*, std::function<void()>>> m_paintChecks;
    bool m_doingLayout = false;
    std::uint64_t m_layoutEpoch = 0;
    bool m_doingPaint = false;
};

} // namespace tk
