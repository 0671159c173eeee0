#pragma once

// The base of the render tree: nodes that lay out and paint. Render objects are owned by the
// elements that create them (unique_ptr); the render tree's parent and child links are raw
// pointers, valid while both ends are attached. A destructor never touches its parent or
// children, so a removed subtree can be destroyed in any order.
//
// Layout and paint are lazy: setters mark the node dirty (markNeedsLayout, markNeedsPaint) and
// the PipelineOwner lays out and repaints dirty nodes once per frame. markNeedsLayout walks up to
// the node's relayout boundary; markNeedsPaint walks up to the nearest repaint boundary.
//
// Used on the engine's thread only.

#include "toolkit/foundation/geometry.h"
#include "toolkit/gestures/hit_test.h"

#include <QString>

#include <functional>
#include <memory>

namespace tk {

class Matrix4;
class RenderBox;
class PipelineOwner;
class PaintingContext;
class PictureLayer;

// What a parent stores on each child (its offset, flex factor...). Each parent kind defines its
// own subclass and installs it through setupParentData().
class ParentData {
public:
    virtual ~ParentData();
};

// The kind of a render object, as the inspector and layout dumps name it.
enum class RenderKind {
    box,
    proxy,
    shifted,
    clip,
    opacity,
    effect,
    view,
    layoutBuilder,
    custom,
    flex,
    stack,
    wrap,
    paragraph
};

class RenderObject : public HitTestTarget {
public:
    RenderObject();
    ~RenderObject() override;

    // Tree
    RenderObject* parent() const { return m_parent; }
    int depth() const { return m_depth; }
    PipelineOwner* owner() const { return m_owner; }
    bool attached() const { return m_owner != nullptr; }
    ParentData* parentData() const { return m_parentData.get(); }
    virtual void visitChildren(const std::function<void(RenderObject&)>& visitor) const;

    // This object as a box, or null: one virtual call where the walks over every object of a
    // tree (paint transforms, hit tests, the inspector) would otherwise pay a dynamic_cast.
    virtual const RenderBox* asRenderBox() const { return nullptr; }

    // How a child's coordinates map to this object's (nothing by default).
    virtual void applyChildPaintTransform(const RenderObject& child, Matrix4& transform) const;

    virtual void attach(PipelineOwner& owner);
    virtual void detach();

    // Layout
    bool needsLayout() const { return m_needsLayout; }
    bool isRelayoutBoundary() const { return m_relayoutBoundary == this; }
    void markNeedsLayout();
    // Lays out this node again with its last constraints (the pipeline owner's entry point for
    // relayout boundaries).
    void layoutWithoutResize();
    // Lays out the root of a tree for the first time.
    void scheduleInitialLayout();

    // Paint
    bool needsPaint() const { return m_needsPaint; }
    void markNeedsPaint();
    virtual bool isRepaintBoundary() const { return false; }
    // The picture of a repaint boundary (null for other nodes).
    const std::shared_ptr<PictureLayer>& layer() const { return m_layer; }
    // Paints this node at `offset` in the context's coordinates.
    virtual void paint(PaintingContext& context, Offset offset) = 0;

    // Hit testing: events reach a render object through its hit-test entry.
    void handleEvent(const PointerEvent&, const HitTestEntry&) override {}

    // Description
    virtual RenderKind kind() const { return RenderKind::box; }
    // The class name, for dumps and issue messages ("RenderPadding").
    virtual QString typeName() const = 0;
    // The view that configured this object and its key, set by the owning element, for dumps.
    const QString& creatorView() const { return m_creatorView; }
    const QString& creatorKey() const { return m_creatorKey; }
    void setCreator(QString view, QString key)
    {
        m_creatorView = std::move(view);
        m_creatorKey = std::move(key);
    }

    // Frame bookkeeping, used by PipelineOwner and PaintingContext.
    void setNeedsPaintCleared() { m_needsPaint = false; }
    bool layoutFailed() const { return m_layoutFailed; }
    std::shared_ptr<PictureLayer>& ensureLayer();
    // The size painted for a failure placeholder: a box's size, else nothing.
    virtual Rect paintBounds() const { return {}; }

protected:
    // Children
    void adoptChild(RenderObject& child);
    void dropChild(RenderObject& child);
    virtual void setupParentData(RenderObject& child);
    void setParentData(RenderObject& child, std::unique_ptr<ParentData> data);

    // Subclasses: compute layout from the stored constraints.
    virtual void performLayout() = 0;
    // Subclasses (RenderBox): clear what speculative layout queries cached. Returns whether
    // anything was cached, in which case the parent read it and must lay out again too.
    virtual bool clearLayoutCaches() { return false; }
    // Subclasses: lay out with stored constraints, keeping the same boundary (layoutWithoutResize).
    virtual void relayoutWithStoredConstraints() { performLayout(); }
    // After a failed layout: take a size that lets the parent go on (RenderBox: the placeholder
    // size of the constraints).
    virtual void useFailureSize() {}
    // Called by the concrete layout() once constraints are stored; decides the boundary.
    void beginLayout(bool parentUsesSize, bool constraintsAreTight, bool sizedByParent);
    void endLayout();

private:
    friend class PipelineOwner;
    void redepthChildren();
    void markParentNeedsLayout();

    RenderObject* m_parent = nullptr;
    PipelineOwner* m_owner = nullptr;
    RenderObject* m_relayoutBoundary = nullptr;
    std::unique_ptr<ParentData> m_parentData;
    std::shared_ptr<PictureLayer> m_layer;
    QString m_creatorView;
    QString m_creatorKey;
    int m_depth = 0;
    bool m_needsLayout = true;
    bool m_needsPaint = true;
    bool m_layoutFailed = false;
    bool m_layoutFailureReported = false;
};

} // namespace tk
