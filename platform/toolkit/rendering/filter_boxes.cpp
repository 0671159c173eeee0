/*
 * Draws a child through colour, image and backdrop filters, gradient masks and clips to a path or
 * oval, leaving layout to the base class. Setters store a changed value and ask only for a
 * repaint. Filters sit behind shared pointers to const and are replaced rather than edited, so
 * whoever still holds the old pointer keeps an unchanged value. Each paint method passes the
 * context a callback that paints the child, to be run inside the effect. The two clips also test
 * pointers against their outline, so that hits match what is visible.
 */
#include "toolkit/rendering/filter_boxes.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/qt_conversions.h"
#include "toolkit/painting/shader.h"
#include "toolkit/rendering/painting_context.h"

namespace tk {

namespace {

// Compares the filters themselves and not their addresses, so an equal filter in a new optional
// causes no repaint. Two absent filters count as equal; one absent and one present differ, and
// neither is dereferenced.
template <class T>
bool sameValue(const std::shared_ptr<const T>& current, const std::optional<T>& next)
{
    if (!current || !next)
        return !current && !next;
    return *current == *next;
}

// Turns an absent value into a null pointer, which is the form the paint methods test for.
template <class T> std::shared_ptr<const T> shared(std::optional<T> value)
{
    return value ? std::make_shared<const T>(std::move(*value)) : nullptr;
}

} // namespace

// RenderColorFiltered

void RenderColorFiltered::setColorFilter(std::optional<ColorFilter> filter)
{
    if (sameValue(m_filter, filter))
        return;
    m_filter = shared(std::move(filter));
    markNeedsPaint();
}

void RenderColorFiltered::paint(PaintingContext& context, Offset offset)
{
    if (!child())
        return;
    // A null filter is passed on as it is; this box has no unfiltered branch of its own.
    context.pushColorFilter(offset, Rect::fromOffsetAndSize({}, size()), m_filter,
                            [this](PaintingContext& c, Offset o) { RenderProxyBox::paint(c, o); });
}

// RenderImageFiltered

void RenderImageFiltered::setImageFilter(std::optional<ImageFilter> filter)
{
    if (sameValue(m_filter, filter))
        return;
    m_filter = shared(std::move(filter));
    markNeedsPaint();
}

void RenderImageFiltered::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    markNeedsPaint();
}

void RenderImageFiltered::paint(PaintingContext& context, Offset offset)
{
    if (!child())
        return;
    auto paintChild = [this](PaintingContext& c, Offset o) { RenderProxyBox::paint(c, o); };
    // Disabled or without a filter, the child is painted straight into the current context. The
    // filter is kept while disabled, so enabling it again needs no new one.
    if (!m_enabled || !m_filter) {
        paintChild(context, offset);
        return;
    }
    context.pushImageFilter(offset, Rect::fromOffsetAndSize({}, size()), m_filter, paintChild);
}

// RenderBackdropFilter

void RenderBackdropFilter::setFilter(std::optional<ImageFilter> filter)
{
    if (sameValue(m_filter, filter))
        return;
    m_filter = shared(std::move(filter));
    markNeedsPaint();
}

void RenderBackdropFilter::setBlendMode(BlendMode mode)
{
    if (m_blendMode == mode)
        return;
    m_blendMode = mode;
    markNeedsPaint();
}

void RenderBackdropFilter::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    markNeedsPaint();
}

// There is no early return for a missing child here, because the filter acts on what is already
// drawn behind the box and has an effect without one.
void RenderBackdropFilter::paint(PaintingContext& context, Offset offset)
{
    auto paintChild = [this](PaintingContext& c, Offset o) { RenderProxyBox::paint(c, o); };
    if (!m_enabled || !m_filter) {
        paintChild(context, offset);
        return;
    }
    context.pushBackdropFilter(offset, m_filter, m_blendMode, paintChild);
}

// RenderShaderMask

void RenderShaderMask::setGradient(std::optional<Gradient> gradient)
{
    if (m_gradient == gradient)
        return;
    m_gradient = std::move(gradient);
    if (m_gradient) {
        // Builds a trial shader on an arbitrary 100 by 100 box just to collect the gradient's
        // problems, and discards it. Doing this in the setter reports them once per changed
        // gradient instead of on every paint.
        QStringList problems;
        (void)createShader(*m_gradient, Rect::fromLTWH(0, 0, 100, 100), m_textDirection, &problems);
        if (!problems.isEmpty())
            reportIssue(IssueKind::Paint, typeName() + u": " + problems.join(u"; "));
    }
    markNeedsPaint();
}

void RenderShaderMask::setBlendMode(BlendMode mode)
{
    if (m_blendMode == mode)
        return;
    m_blendMode = mode;
    markNeedsPaint();
}

void RenderShaderMask::setTextDirection(TextDirection direction)
{
    if (m_textDirection == direction)
        return;
    m_textDirection = direction;
    // The direction is read when paint builds the shader, so a repaint is enough to apply it.
    markNeedsPaint();
}

void RenderShaderMask::paint(PaintingContext& context, Offset offset)
{
    if (!child())
        return;
    auto paintChild = [this](PaintingContext& c, Offset o) { RenderProxyBox::paint(c, o); };
    if (!m_gradient) {
        paintChild(context, offset);
        return;
    }
    // The shader is made for the child's box where it is painted.
    const Rect bounds = Rect::fromOffsetAndSize({}, size());
    // The shader needs the box where it is painted, while the bounds passed below stay local: a
    // 100 by 40 box at (10, 20) gets a shader for (10, 20) to (110, 60). Building it on every
    // paint means a new size or direction needs no cache to be cleared.
    auto shader = std::make_shared<const Shader>(
        createShader(*m_gradient, bounds.shift(offset), m_textDirection));
    context.pushShaderMask(offset, bounds, std::move(shader), m_blendMode, paintChild);
}

// RenderClipPath

void RenderClipPath::setShape(std::shared_ptr<const ShapeBorder> shape)
{
    if (sameShape(m_shape, shape))
        return;
    m_shape = std::move(shape);
    markNeedsPaint();
}

void RenderClipPath::setClipper(PathClipper clipper)
{
    m_clipper = std::move(clipper);
    markNeedsPaint();
}

void RenderClipPath::setClipBehavior(Clip clip)
{
    if (m_clip == clip)
        return;
    m_clip = clip;
    markNeedsPaint();
}

void RenderClipPath::setTextDirection(TextDirection direction)
{
    if (m_textDirection == direction)
        return;
    m_textDirection = direction;
    markNeedsPaint();
}

// The clipper wins over the shape, and with neither the path is the whole box. Painting and hit
// testing both call this, in the box's own coordinates, so they agree as long as the clipper
// returns the same path for the same size. Nothing is cached, so a clipper should be cheap.
QPainterPath RenderClipPath::clipPath() const
{
    const Rect box = Rect::fromOffsetAndSize({}, size());
    if (m_clipper)
        return m_clipper(size());
    if (m_shape)
        return m_shape->outerPath(box, m_textDirection);
    QPainterPath path;
    path.addRect(toQRectF(box));
    return path;
}

void RenderClipPath::paint(PaintingContext& context, Offset offset)
{
    if (!child())
        return;
    context.pushClipPath(offset, Rect::fromOffsetAndSize({}, size()), clipPath(), m_clip,
                         [this](PaintingContext& c, Offset o) { RenderProxyBox::paint(c, o); });
}

bool RenderClipPath::hitTest(BoxHitTestResult& result, Offset position)
{
    // The clip mode is tested first, so an unclipped box does not build its path for each pointer.
    if (m_clip != Clip::none && !clipPath().contains(QPointF(position.dx, position.dy)))
        return false;
    return RenderProxyBox::hitTest(result, position);
}

// RenderClipOval

void RenderClipOval::setClipBehavior(Clip clip)
{
    if (m_clip == clip)
        return;
    m_clip = clip;
    markNeedsPaint();
}

void RenderClipOval::paint(PaintingContext& context, Offset offset)
{
    if (!child())
        return;
    QPainterPath oval;
    oval.addEllipse(toQRectF(Rect::fromOffsetAndSize({}, size())));
    context.pushClipPath(offset, Rect::fromOffsetAndSize({}, size()), oval, m_clip,
                         [this](PaintingContext& c, Offset o) { RenderProxyBox::paint(c, o); });
}

bool RenderClipOval::hitTest(BoxHitTestResult& result, Offset position)
{
    // Measures the distance from the centre in half-widths and half-heights, which turns the oval
    // into a unit circle. In a 200 by 100 box, (20, 10) gives -0.8 and -0.8, a sum of squares of
    // 1.28, and misses; (40, 20) gives 0.72 and passes. The empty check prevents a division by
    // zero.
    if (m_clip != Clip::none && !size().isEmpty()) {
        const double nx = (position.dx - size().width / 2) / (size().width / 2);
        const double ny = (position.dy - size().height / 2) / (size().height / 2);
        if (nx * nx + ny * ny > 1)
            return false;
    }
    return RenderProxyBox::hitTest(result, position);
}

} // namespace tk
