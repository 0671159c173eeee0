/*
 * A render box that leaves measuring and placing its children to a delegate, which sees them only
 * by id. LayoutId writes the id into the child's parent data; performLayout() then indexes the
 * children by id and calls the delegate, with the box itself as the delegate's context.
 * layoutChild() marks what has been laid out, and painting and hit testing consult those marks, so
 * they depend on the last layout.
 */
#include "toolkit/widgets/custom_multi_child_layout.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/rendering/painting_context.h"
#include "toolkit/widgets/layout_views.h"

namespace tk {

namespace {

MultiChildLayoutParentData& layoutData(const RenderBox& child)
{
    return static_cast<MultiChildLayoutParentData&>(*child.parentData());
}

} // namespace

Size MultiChildLayoutDelegate::getSize(const BoxConstraints& constraints) const
{
    return constraints.constrain(constraints.biggest());
}

void RenderCustomMultiChildLayoutBox::setDelegate(MultiChildLayoutDelegatePtr delegate)
{
    if (delegate == m_delegate)
        return;
    // The order of the tests matters: shouldRelayout() is reached only with two delegates of the
    // same class, so an implementation may downcast `old`. The new delegate is stored even when no
    // layout follows.
    const bool relayout = !m_delegate || !delegate || typeid(*delegate) != typeid(*m_delegate) ||
                          delegate->shouldRelayout(*m_delegate);
    m_delegate = std::move(delegate);
    if (relayout)
        markNeedsLayout();
}

void RenderCustomMultiChildLayoutBox::setupParentData(RenderObject& child)
{
    // Data of the right type is kept, so an id already written to it survives.
    if (!dynamic_cast<MultiChildLayoutParentData*>(child.parentData()))
        setParentData(child, std::make_unique<MultiChildLayoutParentData>());
}

Size RenderCustomMultiChildLayoutBox::computeDryLayout(const BoxConstraints& constraints)
{
    return m_delegate ? m_delegate->getSize(constraints) : constraints.smallest();
}

void RenderCustomMultiChildLayoutBox::performLayout()
{
    const Size size = computeDryLayout(constraints());
    setSize(size);
    m_byId.clear();
    m_placed.clear();
    bool unnamed = false;
    for (RenderBox* child : children()) {
        const std::optional<int> id = layoutData(*child).id;
        // The first child with an id wins: if two carry id 3, emplace() ignores the second, which
        // stays unplaced and is reported.
        if (id)
            m_byId.emplace(*id, child);
        else
            unnamed = true;
        m_placed[child] = false;
    }
    if (m_delegate)
        m_delegate->performLayout(*this, this->size());
    bool unplaced = unnamed;
    for (const auto& [child, placed] : m_placed)
        unplaced = unplaced || !placed;
    if (unplaced && !m_unplacedReported) {
        m_unplacedReported = true;
        reportIssue(IssueKind::Layout,
                    u"A child of a custom multi-child layout has no id or was not laid out by "
                    u"its delegate; it is not shown"_qs);
    }
}

bool RenderCustomMultiChildLayoutBox::hasChild(int id) const
{
    return m_byId.contains(id);
}

Size RenderCustomMultiChildLayoutBox::layoutChild(int id, const BoxConstraints& constraints)
{
    const auto it = m_byId.find(id);
    if (it == m_byId.end())
        return {};
    it->second->layout(constraints, ParentUsesSize::Yes);
    // Being laid out is what counts as placed; positionChild() does not change the mark.
    m_placed[it->second] = true;
    return it->second->size();
}

void RenderCustomMultiChildLayoutBox::positionChild(int id, Offset offset)
{
    const auto it = m_byId.find(id);
    if (it != m_byId.end())
        setChildOffset(*it->second, offset);
}

bool RenderCustomMultiChildLayoutBox::isPlaced(const RenderBox& child) const
{
    // A child added since the last layout has no entry yet and counts as not placed.
    const auto it = m_placed.find(&child);
    return it != m_placed.end() && it->second;
}

void RenderCustomMultiChildLayoutBox::paint(PaintingContext& context, Offset offset)
{
    for (RenderBox* child : children()) {
        // An unplaced child was not laid out in this pass, so it is skipped. With the box at (100,
        // 50) and the child at (10, 20), the child paints at (110, 70).
        if (isPlaced(*child))
            context.paintChild(*child, offset + childOffset(*child));
    }
}

bool RenderCustomMultiChildLayoutBox::hitTestChildren(BoxHitTestResult& result, Offset position)
{
    const auto& all = children();
    // Backwards, so that where children overlap the one painted last, on top, is asked first.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        RenderBox* child = *it;
        if (!isPlaced(*child))
            continue;
        const bool hit = result.addWithPaintOffset(
            childOffset(*child), position,
            [child](BoxHitTestResult& r, Offset p) { return child->hitTest(r, p); });
        if (hit)
            return true;
    }
    return false;
}

std::unique_ptr<RenderObject>
CustomMultiChildLayout::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderCustomMultiChildLayoutBox>(*this, context);
}

void CustomMultiChildLayout::updateRenderObject(BuildContext&, RenderObject& renderObject) const
{
    renderObjectAs<RenderCustomMultiChildLayoutBox>(renderObject).setDelegate(m_props.delegate);
}

// An empty box stands in for a missing child, so that there is a child to carry the id.
LayoutId::LayoutId(Props props)
    : ParentDataView(props.key, props.child ? props.child : SizedBox::shrink())
    , m_id(props.id)
{}

ParentDataView::ApplyResult LayoutId::applyParentData(ParentData* data) const
{
    auto* layout = dynamic_cast<MultiChildLayoutParentData*>(data);
    if (!layout)
        return ApplyResult::wrongParent;
    if (layout->id == m_id)
        return ApplyResult::unchanged;
    layout->id = m_id;
    return ApplyResult::changed;
}

QString LayoutId::expectedParent() const
{
    return QStringLiteral("a CustomMultiChildLayout");
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::LayoutId)
TK_DEFINE_VIEW_FACTORY(tk::CustomMultiChildLayout)
