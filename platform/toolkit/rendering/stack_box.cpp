/*
 * Lays out children in layers and paints them in order. The same measuring routine serves real and
 * dry layout: it takes the layout call as a parameter and sizes the stack from the unpositioned
 * children alone. Real layout then fixes that size, lays out the positioned children against it,
 * sets every offset and records whether a positioned child sticks out. Painting reads that record
 * to decide on a clip and goes through a virtual step, which the indexed variant overrides to draw
 * a single child.
 */
#include "toolkit/rendering/stack_box.h"

#include "toolkit/rendering/painting_context.h"

#include <algorithm>

namespace tk {

StackParentData* stackParentData(const RenderObject& child)
{
    return dynamic_cast<StackParentData*>(child.parentData());
}

namespace {

// The constraints of a positioned child within a stack of `size`: sides fixed by an edge pair or
// by a width or height are tight (never negative), the others loose.
BoxConstraints positionedConstraints(const StackParentData& data, Size size)
{
    // An edge pair wins over an explicit size on the same axis. In a stack 200 wide, left 20 and
    // right 30 give exactly 150, whatever width says; edges that add up to more than 200 give 0.
    BoxConstraints c;
    if (data.left && data.right)
        c.minWidth = c.maxWidth = std::max(0.0, size.width - *data.right - *data.left);
    else if (data.width)
        c.minWidth = c.maxWidth = std::max(0.0, *data.width);
    if (data.top && data.bottom)
        c.minHeight = c.maxHeight = std::max(0.0, size.height - *data.bottom - *data.top);
    else if (data.height)
        c.minHeight = c.maxHeight = std::max(0.0, *data.height);
    return c.sanitized();
}

} // namespace

void RenderStack::setConfig(const Config& config)
{
    if (config == m_config)
        return;
    m_config = config;
    markNeedsLayout();
}

void RenderStack::setupParentData(RenderObject& child)
{
    // Data of the right type is kept, so positions already set on the child survive.
    if (!dynamic_cast<StackParentData*>(child.parentData()))
        setParentData(child, std::make_unique<StackParentData>());
}

// Measures through layoutChild, so layout and dry layout share one set of rules. Positioned
// children are skipped because their constraints depend on the size computed here.
Size RenderStack::computeSize(const BoxConstraints& constraints, const ChildLayouter& layoutChild)
{
    BoxConstraints nonPositioned;
    switch (m_config.fit) {
    case StackFit::loose:
        nonPositioned = constraints.loosen();
        break;
    case StackFit::expand:
        nonPositioned = BoxConstraints::tight(constraints.biggest());
        break;
    case StackFit::passthrough:
        nonPositioned = constraints;
        break;
    }
    bool any = false;
    // Starting from the minimum constraints keeps small children from making the stack smaller
    // than allowed.
    double width = constraints.minWidth;
    double height = constraints.minHeight;
    for (RenderBox* child : children()) {
        const StackParentData* data = stackParentData(*child);
        if (data && data->isPositioned())
            continue;
        any = true;
        const Size s = layoutChild(*child, nonPositioned);
        width = std::max(width, s.width);
        height = std::max(height, s.height);
    }
    if (!any) {
        // Only positioned children: as big as allowed, or as small where the room is unbounded.
        const Size biggest = constraints.biggest();
        return biggest.isFinite() ? biggest : constraints.smallest();
    }
    return constraints.constrain({width, height});
}

void RenderStack::performLayout()
{
    // The size must be set before the loop below, since both the alignment offsets and the
    // positioned constraints read size().
    setSize(computeSize(constraints(), [](RenderBox& child, const BoxConstraints& c) {
        child.layout(c, ParentUsesSize::Yes);
        return child.size();
    }));
    const Alignment alignment = m_config.alignment.resolve(m_config.textDirection);
    m_hasVisualOverflow = false;
    for (RenderBox* child : children()) {
        const StackParentData* data = stackParentData(*child);
        // The same test as in computeSize: a child that passes it was laid out there and only
        // needs an offset, while the others get their layout here.
        if (!data || !data->isPositioned()) {
            setChildOffset(*child, alignment.alongOffset(size() - child->size()));
            continue;
        }
        child->layout(positionedConstraints(*data, size()), ParentUsesSize::Yes);
        const Size s = child->size();
        const Offset aligned = alignment.alongOffset(size() - s);
        // The left edge wins over the right one, and alignment decides only when neither is set.
        // With a stack 200 wide, right 10 and a child 50 wide, x is 200 - 10 - 50 = 140. The
        // vertical axis works the same way with top and bottom.
        const double x = data->left    ? *data->left
                         : data->right ? size().width - *data->right - s.width
                                       : aligned.dx;
        const double y = data->top      ? *data->top
                         : data->bottom ? size().height - *data->bottom - s.height
                                        : aligned.dy;
        setChildOffset(*child, {x, y});
        if (x < 0 || y < 0 || x + s.width > size().width || y + s.height > size().height)
            m_hasVisualOverflow = true;
    }
}

Size RenderStack::computeDryLayout(const BoxConstraints& constraints)
{
    return computeSize(
        constraints, [](RenderBox& child, const BoxConstraints& c) { return child.dryLayout(c); });
}

// Positioned children are left out here as they are in computeSize, so a stack holding nothing
// else reports 0.
double RenderStack::maxChildIntrinsic(const std::function<double(RenderBox&)>& childSize)
{
    double result = 0;
    for (RenderBox* child : children()) {
        const StackParentData* data = stackParentData(*child);
        if (!data || !data->isPositioned())
            result = std::max(result, childSize(*child));
    }
    return result;
}

double RenderStack::computeMinIntrinsicWidth(double height)
{
    return maxChildIntrinsic([height](RenderBox& c) { return c.minIntrinsicWidth(height); });
}

double RenderStack::computeMaxIntrinsicWidth(double height)
{
    return maxChildIntrinsic([height](RenderBox& c) { return c.maxIntrinsicWidth(height); });
}

double RenderStack::computeMinIntrinsicHeight(double width)
{
    return maxChildIntrinsic([width](RenderBox& c) { return c.minIntrinsicHeight(width); });
}

double RenderStack::computeMaxIntrinsicHeight(double width)
{
    return maxChildIntrinsic([width](RenderBox& c) { return c.maxIntrinsicHeight(width); });
}

void RenderStack::paint(PaintingContext& context, Offset offset)
{
    // The flag comes from the last layout, so a clip is pushed only when a positioned child
    // reaches outside. Both routes end in paintStack, which gives subclasses the same clipping.
    if (m_hasVisualOverflow && m_config.clipBehavior != Clip::none) {
        context.pushClipRect(offset, Rect::fromOffsetAndSize({}, size()), m_config.clipBehavior,
                             [this](PaintingContext& c, Offset o) { paintStack(c, o); });
        return;
    }
    paintStack(context, offset);
}

void RenderStack::paintStack(PaintingContext& context, Offset offset)
{
    // The qualified call matters: a plain paint() would dispatch back to RenderStack::paint and
    // recurse without end.
    ContainerRenderBox::paint(context, offset);
}

// IndexedStack

void RenderIndexedStack::setIndex(std::optional<int> index)
{
    if (index == m_index)
        return;
    m_index = index;
    // Layout covers every child whatever the index is, so a new index needs no more than a
    // repaint.
    markNeedsPaint();
}

RenderBox* RenderIndexedStack::shownChild() const
{
    if (!m_index || *m_index < 0 || std::size_t(*m_index) >= children().size())
        return nullptr;
    return children()[std::size_t(*m_index)];
}

void RenderIndexedStack::paintStack(PaintingContext& context, Offset offset)
{
    // The offset is the one layout stored, so the child appears where the full stack would have
    // put it.
    if (RenderBox* child = shownChild())
        context.paintChild(*child, offset + childOffset(*child));
}

// Tests the same child that paintStack draws, so the hidden ones take no hits even though they
// have a size and an offset.
bool RenderIndexedStack::hitTestChildren(BoxHitTestResult& result, Offset position)
{
    RenderBox* child = shownChild();
    if (!child)
        return false;
    return result.addWithPaintOffset(
        childOffset(*child), position,
        [child](BoxHitTestResult& r, Offset p) { return child->hitTest(r, p); });
}

} // namespace tk
