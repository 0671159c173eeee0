#include "toolkit/rendering/pipeline_owner.h"

#include "toolkit/foundation/counters.h"
#include "toolkit/foundation/issues.h"
#include "toolkit/painting/display_list.h"
#include "toolkit/painting/picture_layer.h"
#include "toolkit/rendering/painting_context.h"
#include "toolkit/rendering/render_object.h"

#include <algorithm>
#include <optional>

namespace tk {

namespace {

bool covers(const Rect& outer, const Rect& inner)
{
    return inner.isEmpty() || (outer.left <= inner.left && outer.top <= inner.top &&
                               inner.right <= outer.right && inner.bottom <= outer.bottom);
}

} // namespace

PipelineOwner::PipelineOwner(std::function<void()> onNeedVisualUpdate)
    : m_onNeedVisualUpdate(std::move(onNeedVisualUpdate))
{}

PipelineOwner::~PipelineOwner()
{
    if (m_root && m_root->attached())
        m_root->detach();
}

void PipelineOwner::setRootNode(RenderObject* root)
{
    if (m_root == root)
        return;
    if (m_root && m_root->attached())
        m_root->detach();
    m_root = root;
    if (m_root)
        m_root->attach(*this);
}

void PipelineOwner::requestVisualUpdate()
{
    if (m_onNeedVisualUpdate)
        m_onNeedVisualUpdate();
}

void PipelineOwner::addNodeNeedingLayout(RenderObject& node)
{
    if (std::find(m_layoutQueue.begin(), m_layoutQueue.end(), &node) == m_layoutQueue.end())
        m_layoutQueue.push_back(&node);
}

void PipelineOwner::addNodeNeedingPaint(RenderObject& node)
{
    if (std::find(m_paintQueue.begin(), m_paintQueue.end(), &node) == m_paintQueue.end())
        m_paintQueue.push_back(&node);
}

void PipelineOwner::forget(RenderObject& node)
{
    std::erase(m_layoutQueue, &node);
    std::erase(m_paintQueue, &node);
    removePaintCheck(node);
}

void PipelineOwner::addPaintCheck(RenderObject& node, std::function<void()> check)
{
    removePaintCheck(node);
    m_paintChecks.emplace_back(&node, std::move(check));
}

void PipelineOwner::removePaintCheck(RenderObject& node)
{
    std::erase_if(m_paintChecks, [&node](const auto& entry) { return entry.first == &node; });
}

void PipelineOwner::flushLayout()
{
    m_doingLayout = true;
    std::vector<RenderObject*> failed;
    if (!m_layoutQueue.empty())
        ++m_layoutEpoch;
    while (!m_layoutQueue.empty()) {
        std::vector<RenderObject*> dirty = std::move(m_layoutQueue);
        m_layoutQueue.clear();
        std::sort(dirty.begin(), dirty.end(), [](const RenderObject* a, const RenderObject* b) {
            return a->depth() < b->depth();
        });
        for (RenderObject* node : dirty) {
            // A node laid out by an ancestor meanwhile, or removed, is skipped. The queue only
            // holds attached nodes: detaching removes them.
            if (node->needsLayout() && node->owner() == this)
                layoutBoundary(*node, failed);
        }
    }
    // Failed boundaries wait for the next frame; they do not ask for one.
    m_layoutQueue = std::move(failed);
    m_doingLayout = false;
}

void PipelineOwner::layoutBoundary(RenderObject& node, std::vector<RenderObject*>& failed)
{
    try {
        node.layoutWithoutResize();
        return;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!node.m_layoutFailureReported) {
            node.m_layoutFailureReported = true;
            reportIssue(IssueKind::Layout,
                        node.typeName() + u" failed to lay out: " + exceptionMessage(error));
        }
    }
    node.m_layoutFailed = true;
    node.useFailureSize();
    node.m_needsPaint = false;
    node.markNeedsPaint();
    failed.push_back(&node);
}

void PipelineOwner::flushPaint()
{
    // A check may mark its node (and so its repaint boundary) for this flush.
    const auto checks = m_paintChecks;
    for (const auto& [node, check] : checks) {
        if (node->owner() == this)
            check();
    }
    m_doingPaint = true;
    std::vector<RenderObject*> dirty = std::move(m_paintQueue);
    m_paintQueue.clear();
    // Rounds: the boundaries whose draws of repainted layers became stale are painted again in
    // the next round. They lie above the ones that sent them, so the rounds end at the root.
    while (!dirty.empty()) {
        std::sort(dirty.begin(), dirty.end(), [](const RenderObject* a, const RenderObject* b) {
            return a->depth() > b->depth();
        });
        std::vector<RenderObject*> stale;
        for (RenderObject* node : dirty) {
            if (!node->needsPaint() || node->owner() != this)
                continue;
            if (RenderObject* outer = repaintAlone(*node);
                outer && std::find(stale.begin(), stale.end(), outer) == stale.end())
                stale.push_back(outer);
        }
        dirty = std::move(stale);
    }
    m_doingPaint = false;
    // A boundary marked while it or a node inside it painted (an image that arrived from the
    // cache as it was asked for), and not painted again since, waits for the next frame, which
    // nothing else may ask for. Unasked, it would keep its mark, and every later mark would stop
    // at it without asking for a frame either.
    if (std::ranges::any_of(m_paintQueue,
                            [](const RenderObject* node) { return node->needsPaint(); }))
        requestVisualUpdate();
}

RenderObject* PipelineOwner::repaintAlone(RenderObject& boundary)
{
    const DisplayList* before = boundary.layer() ? boundary.layer()->picture().get() : nullptr;
    const std::optional<Rect> boundsBefore =
        before ? std::optional<Rect>(before->bounds()) : std::nullopt;
    PaintingContext::repaintBoundary(boundary);
    // The boundary that drew this one's layer recorded bounds with the draw (the picture's, and
    // some room around them), and the rasteriser leaves out what lies outside them: when the new
    // picture reaches beyond them (a list that was empty, or gained rows), that boundary must
    // record its draw again. Without a picture before, no boundary drew this one yet.
    if (!boundsBefore)
        return nullptr;
    const Rect recorded = boundary.layer()->drawnBounds().value_or(*boundsBefore);
    if (covers(recorded, boundary.layer()->picture()->bounds()))
        return nullptr;
    for (RenderObject* above = boundary.parent(); above; above = above->parent()) {
        if (above->isRepaintBoundary()) {
            above->m_needsPaint = true;
            return above;
        }
    }
    return nullptr;
}

} // namespace tk
