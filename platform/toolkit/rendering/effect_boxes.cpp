/*
 * Paints a colour, clip, opacity, cross or nothing around a single child, and otherwise leaves the
 * work to the proxy base class. Each setter returns early when its value is unchanged, so setting
 * the same value again schedules no work; a real change asks for paint, or for layout where the
 * box's size depends on it. The clip and opacity boxes hand the painting context a callback that
 * runs the base class's paint, so the child is drawn inside the effect the context sets up. The
 * offstage switch is checked in layout, measuring, painting and hit testing alike, and these
 * answers have to stay in step.
 */
#include "toolkit/rendering/effect_boxes.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/foundation/safe_clamp.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/rendering/painting_context.h"

#include <cmath>

namespace tk {

// RenderColoredBox

void RenderColoredBox::setColor(Color color)
{
    if (m_color == color)
        return;
    m_color = color;
    markNeedsPaint();
}

void RenderColoredBox::paint(PaintingContext& context, Offset offset)
{
    // An empty box or a fully transparent colour would show nothing, so the rectangle is skipped,
    // but the child still paints. The colour is drawn first because the child must lie on top of
    // it.
    if (!size().isEmpty() && m_color.alpha() > 0)
        context.canvas().drawRect(Rect::fromOffsetAndSize(offset, size()), Paint::fill(m_color));
    RenderProxyBox::paint(context, offset);
}

// RenderClipRect

void RenderClipRect::setClipBehavior(Clip clip)
{
    if (m_clip == clip)
        return;
    m_clip = clip;
    markNeedsPaint();
}

void RenderClipRect::paint(PaintingContext& context, Offset offset)
{
    if (!child())
        return;
    // The clip is given in the box's own coordinates and the offset travels separately: a 100 by
    // 40 box at (10, 20) passes a rectangle starting at (0, 0), not at (10, 20).
    context.pushClipRect(offset, Rect::fromOffsetAndSize({}, size()), m_clip,
                         [this](PaintingContext& c, Offset o) { RenderProxyBox::paint(c, o); });
}

// RenderClipRRect

void RenderClipRRect::setBorderRadius(const BorderRadius& radius)
{
    if (m_radius == radius)
        return;
    m_radius = radius;
    markNeedsPaint();
}

void RenderClipRRect::setClipBehavior(Clip clip)
{
    if (m_clip == clip)
        return;
    m_clip = clip;
    markNeedsPaint();
}

void RenderClipRRect::paint(PaintingContext& context, Offset offset)
{
    if (!child())
        return;
    context.pushClipRRect(offset, clipRRect(), m_clip,
                          [this](PaintingContext& c, Offset o) { RenderProxyBox::paint(c, o); });
}

bool RenderClipRRect::hitTest(BoxHitTestResult& result, Offset position)
{
    // Points cut away by the rounded corners miss both box and child, as nothing is painted there.
    // With a radius of 20, (2, 2) lies about 25.5 from the corner's centre (20, 20) and misses.
    // Clip::none cuts nothing, so the test is skipped.
    if (m_clip != Clip::none && !clipRRect().contains(position))
        return false;
    return RenderProxyBox::hitTest(result, position);
}

// RenderOpacity

void RenderOpacity::setOpacity(double opacity)
{
    // Checked before the clamp, after which a NaN could no longer be told from an ordinary value.
    if (std::isnan(opacity))
        reportIssue(IssueKind::Paint, typeName() + u": opacity NaN is not a number; using 0");
    opacity = safeClamp(opacity, 0.0, 1.0);
    if (m_opacity == opacity)
        return;
    m_opacity = opacity;
    markNeedsPaint();
}

int RenderOpacity::alpha() const
{
    // Rounds to the nearest step, halves upwards: 0.5 gives 127.5 and so 128. The setter's clamp
    // keeps the result within 0..255.
    return int(std::lround(m_opacity * 255));
}

void RenderOpacity::paint(PaintingContext& context, Offset offset)
{
    if (!child())
        return;
    context.pushOpacity(offset, alpha(),
                        [this](PaintingContext& c, Offset o) { RenderProxyBox::paint(c, o); });
}

// RenderOffstage

void RenderOffstage::setOffstage(bool offstage)
{
    if (m_offstage == offstage)
        return;
    m_offstage = offstage;
    // Layout and not just paint, because the box's size changes between the child's and the
    // smallest allowed.
    markNeedsLayout();
}

void RenderOffstage::performLayout()
{
    if (!m_offstage) {
        RenderProxyBox::performLayout();
        return;
    }
    // The child is laid out under the full constraints although its size is not used here. The box
    // takes the smallest size allowed, which is zero only if the constraints permit it: a tight 50
    // by 50 stays 50 by 50.
    if (child())
        child()->layout(constraints());
    setSize(constraints().smallest());
}

Size RenderOffstage::computeDryLayout(const BoxConstraints& constraints)
{
    // Must give the same size as performLayout for the same constraints and offstage state.
    return m_offstage ? constraints.smallest() : RenderProxyBox::computeDryLayout(constraints);
}

double RenderOffstage::computeMinIntrinsicWidth(double height)
{
    return m_offstage ? 0 : RenderProxyBox::computeMinIntrinsicWidth(height);
}

double RenderOffstage::computeMaxIntrinsicWidth(double height)
{
    return m_offstage ? 0 : RenderProxyBox::computeMaxIntrinsicWidth(height);
}

double RenderOffstage::computeMinIntrinsicHeight(double width)
{
    return m_offstage ? 0 : RenderProxyBox::computeMinIntrinsicHeight(width);
}

double RenderOffstage::computeMaxIntrinsicHeight(double width)
{
    return m_offstage ? 0 : RenderProxyBox::computeMaxIntrinsicHeight(width);
}

std::optional<double> RenderOffstage::computeDistanceToActualBaseline(TextBaseline baseline)
{
    // A hidden child reports no baseline, so it cannot shift siblings that are aligned by theirs.
    return m_offstage ? std::nullopt : RenderProxyBox::computeDistanceToActualBaseline(baseline);
}

void RenderOffstage::paint(PaintingContext& context, Offset offset)
{
    if (!m_offstage)
        RenderProxyBox::paint(context, offset);
}

bool RenderOffstage::hitTest(BoxHitTestResult& result, Offset position)
{
    return !m_offstage && RenderProxyBox::hitTest(result, position);
}

// RenderPlaceholder

void RenderPlaceholder::setColor(Color color)
{
    if (m_color == color)
        return;
    m_color = color;
    markNeedsPaint();
}

void RenderPlaceholder::setStrokeWidth(double width)
{
    // The sanitized width is the one compared and stored, so painting never sees the raw argument.
    width = sanitizedLength(width, 2.0, typeName(), "strokeWidth");
    if (m_strokeWidth == width)
        return;
    m_strokeWidth = width;
    markNeedsPaint();
}

void RenderPlaceholder::paint(PaintingContext& context, Offset offset)
{
    // The child goes first so that the cross and outline end up over it.
    RenderProxyBox::paint(context, offset);
    const Rect rect = Rect::fromOffsetAndSize(offset, size());
    if (rect.isEmpty())
        return;
    Canvas& canvas = context.canvas();
    const Paint stroke = Paint::stroke(m_color, m_strokeWidth);
    canvas.drawLine(rect.topLeft(), rect.bottomRight(), stroke);
    canvas.drawLine(rect.topRight(), rect.bottomLeft(), stroke);
    canvas.drawRect(rect, stroke);
}

} // namespace tk
