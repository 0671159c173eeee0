/*
 * Forwards layout, intrinsic sizes, baselines, painting and hit tests from a box to its one
 * optional child. The proxy versions pass everything through unchanged. The shifted versions add
 * an offset that is stored in the child's parent data, not in the box: layout writes it, and
 * painting, hit testing and baselines read it back. The offset therefore has to be set in layout,
 * after the child has its size, before the others give right answers.
 */
#include "toolkit/rendering/single_child_box.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/rendering/painting_context.h"

#include <cmath>

namespace tk {

// Positive infinity passes as valid, and the fallback is returned without a check of its own.
double sanitizedLength(double value, double fallback, const QString& owner, const char* field)
{
    if (!std::isnan(value) && value >= 0)
        return value;
    reportIssue(IssueKind::Layout, owner + u": " + QString::fromLatin1(field) + u" of " +
                                       QString::number(value) + u" is not a valid length; using " +
                                       QString::number(fallback));
    return fallback;
}

// RenderProxyBox

void RenderProxyBox::setChild(RenderBox* child)
{
    if (m_child == child)
        return;
    // The old child is dropped while m_child still points to it; the new one is adopted once the
    // link is in place.
    if (m_child)
        dropChild(*m_child);
    m_child = child;
    if (m_child)
        adoptChild(*m_child);
}

void RenderProxyBox::visitChildren(const std::function<void(RenderObject&)>& visitor) const
{
    if (m_child)
        visitor(*m_child);
}

void RenderProxyBox::performLayout()
{
    if (m_child) {
        // ParentUsesSize::Yes, as this box's own size is read from the child right after.
        m_child->layout(constraints(), ParentUsesSize::Yes);
        setSize(m_child->size());
    } else {
        setSize(sizeWithoutChild(constraints()));
    }
}

Size RenderProxyBox::computeDryLayout(const BoxConstraints& constraints)
{
    return m_child ? m_child->dryLayout(constraints) : sizeWithoutChild(constraints);
}

double RenderProxyBox::computeMinIntrinsicWidth(double height)
{
    return m_child ? m_child->minIntrinsicWidth(height) : 0;
}

double RenderProxyBox::computeMaxIntrinsicWidth(double height)
{
    return m_child ? m_child->maxIntrinsicWidth(height) : 0;
}

double RenderProxyBox::computeMinIntrinsicHeight(double width)
{
    return m_child ? m_child->minIntrinsicHeight(width) : 0;
}

double RenderProxyBox::computeMaxIntrinsicHeight(double width)
{
    return m_child ? m_child->maxIntrinsicHeight(width) : 0;
}

std::optional<double> RenderProxyBox::computeDistanceToActualBaseline(TextBaseline baseline)
{
    return m_child ? m_child->distanceToBaseline(baseline) : std::nullopt;
}

bool RenderProxyBox::hitTestChildren(BoxHitTestResult& result, Offset position)
{
    return m_child && m_child->hitTest(result, position);
}

void RenderProxyBox::paint(PaintingContext& context, Offset offset)
{
    if (m_child)
        context.paintChild(*m_child, offset);
}

// RenderShiftedBox

void RenderShiftedBox::setChildOffset(Offset offset)
{
    if (child())
        boxParentData(*child()).offset = offset;
}

Offset RenderShiftedBox::childOffset() const
{
    return child() ? boxParentData(*child()).offset : Offset{};
}

void RenderShiftedBox::paint(PaintingContext& context, Offset offset)
{
    if (child())
        context.paintChild(*child(), offset + childOffset());
}

bool RenderShiftedBox::hitTestChildren(BoxHitTestResult& result, Offset position)
{
    RenderBox* c = child();
    if (!c)
        return false;
    return result.addWithPaintOffset(
        childOffset(), position, [c](BoxHitTestResult& r, Offset p) { return c->hitTest(r, p); });
}

std::optional<double> RenderShiftedBox::computeDistanceToActualBaseline(TextBaseline baseline)
{
    if (!child())
        return std::nullopt;
    const std::optional<double> d = child()->distanceToBaseline(baseline);
    if (!d)
        return std::nullopt;
    // The child measures its baseline from its own top: a baseline at 12 in a child placed at dy 8
    // gives 20.
    return *d + childOffset().dy;
}

// RenderAligningShiftedBox

void RenderAligningShiftedBox::setAlignment(const AlignmentGeometry& alignment)
{
    if (m_alignment == alignment)
        return;
    m_alignment = alignment;
    markNeedsLayout();
}

void RenderAligningShiftedBox::setTextDirection(TextDirection direction)
{
    if (m_textDirection == direction)
        return;
    m_textDirection = direction;
    markNeedsLayout();
}

void RenderAligningShiftedBox::alignChild()
{
    if (!child())
        return;
    // Both sizes must be set by now. A centred 40x20 child in a 100x50 box leaves 60x30 and lands
    // at (30, 15); a child larger than the box gets a negative offset.
    setChildOffset(resolvedAlignment().alongOffset(size() - child()->size()));
}

} // namespace tk
