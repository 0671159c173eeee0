/*
 * Makes a follower's child appear at a leader's position by way of a shared LayerLink. The link
 * holds raw pointers to both sides, so each render object registers when attached and unregisters
 * on detach, on a link change and on destruction. followerTransform() is the single source of the
 * child's placement for painting, hit testing and coordinate mapping. Each follower remembers the
 * leader transform it last painted with, and both the check before painting and the leader's own
 * paint compare against it to decide whether to repaint.
 */
#include "toolkit/rendering/layer_link_boxes.h"

#include "toolkit/rendering/painting_context.h"
#include "toolkit/rendering/pipeline_owner.h"

#include <algorithm>

namespace tk {

// LayerLink

bool LayerLink::leaderConnected() const
{
    // A leader that is attached but not yet laid out counts as not connected, because its size
    // cannot be used yet.
    return m_leader && m_leader->hasSize();
}

std::optional<Size> LayerLink::leaderSize() const
{
    if (!leaderConnected())
        return std::nullopt;
    return m_leader->size();
}

std::optional<Matrix4> LayerLink::leaderTransform() const
{
    if (!leaderConnected())
        return std::nullopt;
    return m_leader->transformToRoot();
}

// RenderLeaderLayer

RenderLeaderLayer::~RenderLeaderLayer()
{
    // The link can outlive this object, since it is shared, and would otherwise keep a dangling
    // pointer.
    disconnect();
}

void RenderLeaderLayer::setLink(LayerLinkPtr link)
{
    if (link == m_link)
        return;
    // Must run before m_link changes, because it unregisters from the old link. While detached,
    // the new link is only stored, and attach() connects to it later.
    disconnect();
    m_link = std::move(link);
    if (owner())
        connect();
    markNeedsPaint();
}

void RenderLeaderLayer::attach(PipelineOwner& owner)
{
    RenderProxyBox::attach(owner);
    connect();
}

void RenderLeaderLayer::detach()
{
    disconnect();
    RenderProxyBox::detach();
}

void RenderLeaderLayer::connect()
{
    if (!m_link)
        return;
    // A second leader on one link takes over; the first stops leading.
    m_link->m_leader = this;
    // Followers may have painted unlinked or at a former leader, so they are asked to paint again.
    for (RenderFollowerLayer* follower : m_link->m_followers)
        follower->markNeedsPaint();
}

void RenderLeaderLayer::disconnect()
{
    // A leader that was displaced by another on the same link must not clear its successor's
    // registration.
    if (!m_link || m_link->m_leader != this)
        return;
    m_link->m_leader = nullptr;
    for (RenderFollowerLayer* follower : m_link->m_followers)
        follower->markNeedsPaint();
}

void RenderLeaderLayer::paint(PaintingContext& context, Offset offset)
{
    RenderProxyBox::paint(context, offset);
    if (!m_link || m_link->m_leader != this)
        return;
    const Matrix4 transform = transformToRoot();
    // Iterates over a copy, so the loop does not depend on the link's list staying unchanged while
    // followers react.
    const std::vector<RenderFollowerLayer*> followers = m_link->m_followers;
    for (RenderFollowerLayer* follower : followers)
        follower->leaderPainted(transform);
}

// RenderFollowerLayer

RenderFollowerLayer::~RenderFollowerLayer()
{
    disconnect();
}

void RenderFollowerLayer::setLink(LayerLinkPtr link)
{
    if (link == m_link)
        return;
    disconnect();
    m_link = std::move(link);
    if (owner())
        connect();
    markNeedsPaint();
}

void RenderFollowerLayer::setShowWhenUnlinked(bool show)
{
    if (show == m_showWhenUnlinked)
        return;
    m_showWhenUnlinked = show;
    markNeedsPaint();
}

void RenderFollowerLayer::setOffset(Offset offset)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    markNeedsPaint();
}

void RenderFollowerLayer::setTargetAnchor(Alignment anchor)
{
    if (anchor == m_targetAnchor)
        return;
    m_targetAnchor = anchor;
    markNeedsPaint();
}

void RenderFollowerLayer::setFollowerAnchor(Alignment anchor)
{
    if (anchor == m_followerAnchor)
        return;
    m_followerAnchor = anchor;
    markNeedsPaint();
}

void RenderFollowerLayer::attach(PipelineOwner& owner)
{
    RenderProxyBox::attach(owner);
    connect();
    // Painted before its leader (in a boundary that is not repainted otherwise), the follower
    // would only hear of the leader's move when the leader paints, a frame late; the leader's
    // place is known once layout is done, so the follower compares it before painting starts.
    owner.addPaintCheck(*this, [this] { checkLeaderMoved(); });
}

void RenderFollowerLayer::detach()
{
    // The check captures this, so it has to go before the follower leaves the pipeline; it is done
    // while owner() still gives the pipeline it was added to.
    if (PipelineOwner* pipeline = owner())
        pipeline->removePaintCheck(*this);
    disconnect();
    RenderProxyBox::detach();
}

void RenderFollowerLayer::checkLeaderMoved()
{
    // A follower already due for paint will read the new leader transform anyway.
    if (!m_link || needsPaint())
        return;
    const std::optional<Matrix4> leader = m_link->leaderTransform();
    // Comparing presence first catches a leader that appeared or vanished, and makes the second
    // test sound: if leader has a value there, the painted transform has one too.
    if (leader.has_value() != m_paintedLeaderTransform.has_value() ||
        (leader && !(*leader == *m_paintedLeaderTransform)))
        markNeedsPaint();
}

void RenderFollowerLayer::connect()
{
    // Keeps a follower in the list at most once, so connecting again is harmless.
    if (m_link && std::find(m_link->m_followers.begin(), m_link->m_followers.end(), this) ==
                      m_link->m_followers.end())
        m_link->m_followers.push_back(this);
}

void RenderFollowerLayer::disconnect()
{
    if (m_link)
        std::erase(m_link->m_followers, this);
}

void RenderFollowerLayer::leaderPainted(const Matrix4& leaderTransform)
{
    if (!m_paintedLeaderTransform || !(*m_paintedLeaderTransform == leaderTransform))
        markNeedsPaint();
}

// Goes from the leader's coordinates to the root and back down into this box's, then lines up the
// anchors. It is empty without a connected leader, and also when this box's transform has no
// inverse, such as under a scale of zero.
std::optional<Matrix4> RenderFollowerLayer::followerTransform() const
{
    if (!m_link)
        return std::nullopt;
    const std::optional<Matrix4> leader = m_link->leaderTransform();
    const std::optional<Size> leaderSize = m_link->leaderSize();
    if (!leader || !leaderSize)
        return std::nullopt;
    const std::optional<Matrix4> rootToFollower = transformToRoot().inverted();
    if (!rootToFollower)
        return std::nullopt;
    const Offset target = m_targetAnchor.alongSize(*leaderSize);
    const Offset own = m_followerAnchor.alongSize(size());
    Matrix4 m = *rootToFollower * *leader;
    // For a leader of 100 by 40 with a bottom-left target, a top-left follower anchor and an
    // offset of (0, 4), the child moves by (0, 44) in the leader's coordinates and hangs just
    // below it.
    m.translate(target.dx - own.dx + m_offset.dx, target.dy - own.dy + m_offset.dy);
    return m;
}

void RenderFollowerLayer::paint(PaintingContext& context, Offset offset)
{
    RenderBox* c = child();
    if (!c)
        return;
    const std::optional<Matrix4> m = followerTransform();
    // Recorded even when no transform results, so the later comparisons run against the leader
    // state this paint saw.
    m_paintedLeaderTransform = m_link ? m_link->leaderTransform() : std::nullopt;
    if (!m) {
        if (m_showWhenUnlinked)
            context.paintChild(*c, offset + m_offset);
        return;
    }
    // A plain shift can be added to the paint offset; only scaling, rotation and the like need a
    // pushed transform.
    if (const std::optional<Offset> translation = m->asTranslation()) {
        context.paintChild(*c, offset + *translation);
        return;
    }
    context.pushTransform(offset, *m,
                          [c](PaintingContext& inner, Offset o) { inner.paintChild(*c, o); });
}

bool RenderFollowerLayer::hitTest(BoxHitTestResult& result, Offset position)
{
    // The child is painted at the leader, not within this box.
    return hitTestChildren(result, position);
}

bool RenderFollowerLayer::hitTestChildren(BoxHitTestResult& result, Offset position)
{
    RenderBox* c = child();
    if (!c)
        return false;
    // Follows the same cases as paint(), so a child hidden for lack of a leader takes no pointers
    // and a visible one is hit where it was drawn.
    const std::optional<Matrix4> m = followerTransform();
    if (!m) {
        if (!m_showWhenUnlinked)
            return false;
        return result.addWithPaintOffset(
            m_offset, position, [c](BoxHitTestResult& r, Offset p) { return c->hitTest(r, p); });
    }
    return result.addWithPaintTransform(
        *m, position, [c](BoxHitTestResult& r, Offset p) { return c->hitTest(r, p); });
}

void RenderFollowerLayer::applyPaintTransform(const RenderBox& child, Matrix4& transform) const
{
    RenderProxyBox::applyPaintTransform(child, transform);
    if (const std::optional<Matrix4> m = followerTransform())
        transform.multiply(*m);
    else
        transform.translate(m_offset.dx, m_offset.dy);
}

} // namespace tk
