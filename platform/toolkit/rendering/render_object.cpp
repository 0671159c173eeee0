#include "toolkit/rendering/render_object.h"

#include "toolkit/foundation/counters.h"
#include "toolkit/painting/picture_layer.h"
#include "toolkit/rendering/pipeline_owner.h"

namespace tk {

ParentData::~ParentData() = default;

RenderObject::RenderObject() = default;

RenderObject::~RenderObject()
{
    // A node destroyed while still attached (its owner outlives it) must not stay queued.
    if (m_owner)
        m_owner->forget(*this);
}

void RenderObject::visitChildren(const std::function<void(RenderObject&)>&) const {}

void RenderObject::applyChildPaintTransform(const RenderObject&, Matrix4&) const {}

void RenderObject::attach(PipelineOwner& owner)
{
    m_owner = &owner;
    if (m_needsLayout && m_relayoutBoundary == this)
        owner.addNodeNeedingLayout(*this);
    if (m_needsPaint && isRepaintBoundary() && m_layer)
        owner.addNodeNeedingPaint(*this);
    visitChildren([&owner](RenderObject& child) { child.attach(owner); });
}

void RenderObject::detach()
{
    if (m_owner)
        m_owner->forget(*this);
    m_owner = nullptr;
    visitChildren([](RenderObject& child) { child.detach(); });
}

void RenderObject::setupParentData(RenderObject& child)
{
    if (!child.m_parentData)
        child.m_parentData = std::make_unique<ParentData>();
}

void RenderObject::setParentData(RenderObject& child, std::unique_ptr<ParentData> data)
{
    child.m_parentData = std::move(data);
}

void RenderObject::adoptChild(RenderObject& child)
{
    setupParentData(child);
    child.m_parent = this;
    child.m_depth = m_depth + 1;
    child.redepthChildren();
    if (m_owner)
        child.attach(*m_owner);
    markNeedsLayout();
}

void RenderObject::dropChild(RenderObject& child)
{
    child.m_parent = nullptr;
    // Its boundary pointed into this tree; it computes a new one when laid out again.
    child.m_relayoutBoundary = nullptr;
    if (child.attached())
        child.detach();
    markNeedsLayout();
}

void RenderObject::redepthChildren()
{
    visitChildren([this](RenderObject& child) {
        child.m_depth = m_depth + 1;
        child.redepthChildren();
    });
}

void RenderObject::markParentNeedsLayout()
{
    m_needsLayout = true;
    if (m_parent)
        m_parent->markNeedsLayout();
}

void RenderObject::markNeedsLayout()
{
    // Intrinsic sizes, dry layouts and baselines read by the parent are stale now, so the parent
    // lays out again even when this node is a relayout boundary.
    const bool parentReadCaches = clearLayoutCaches();
    if (m_needsLayout && !parentReadCaches)
        return;
    if (m_parent && (m_relayoutBoundary != this || parentReadCaches)) {
        markParentNeedsLayout();
        return;
    }
    m_needsLayout = true;
    if (m_owner) {
        m_owner->addNodeNeedingLayout(*this);
        m_owner->requestVisualUpdate();
    }
}

void RenderObject::scheduleInitialLayout()
{
    m_relayoutBoundary = this;
    m_needsLayout = true;
    if (m_owner) {
        m_owner->addNodeNeedingLayout(*this);
        m_owner->requestVisualUpdate();
    }
}

void RenderObject::layoutWithoutResize()
{
    ++workCounters().nodesLaidOut;
    relayoutWithStoredConstraints();
    endLayout();
}

void RenderObject::beginLayout(bool parentUsesSize, bool constraintsAreTight, bool sizedByParent)
{
    const bool ownBoundary = !parentUsesSize || sizedByParent || constraintsAreTight || !m_parent;
    m_relayoutBoundary = ownBoundary ? this : m_parent->m_relayoutBoundary;
}

void RenderObject::endLayout()
{
    m_needsLayout = false;
    m_layoutFailed = false;
    m_layoutFailureReported = false;
    // Painting depends on layout; the flag may still be set from before, so force the walk up.
    m_needsPaint = false;
    markNeedsPaint();
}

void RenderObject::markNeedsPaint()
{
    if (m_needsPaint)
        return;
    m_needsPaint = true;
    if (isRepaintBoundary()) {
        if (m_owner) {
            m_owner->addNodeNeedingPaint(*this);
            m_owner->requestVisualUpdate();
        }
    } else if (m_parent) {
        m_parent->markNeedsPaint();
    }
}

std::shared_ptr<PictureLayer>& RenderObject::ensureLayer()
{
    if (!m_layer)
        m_layer = std::make_shared<PictureLayer>();
    return m_layer;
}

} // namespace tk
