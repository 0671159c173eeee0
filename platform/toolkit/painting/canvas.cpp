#include "toolkit/painting/canvas.h"

#include "toolkit/painting/display_list.h"

#include <cmath>

namespace tk {

struct Canvas::OpList {
    std::vector<DisplayOp> ops;
    bool empty() const { return ops.empty(); }
};

Canvas::Canvas()
    : m_ops(std::make_unique<OpList>())
{
    m_states.push_back({Matrix4(), Rect::largest()});
}

Canvas::~Canvas() = default;

bool Canvas::isEmpty() const
{
    return m_ops->empty();
}

void Canvas::save()
{
    m_states.push_back(current());
    m_ops->ops.emplace_back(SaveOp{});
}

void Canvas::saveLayer(std::optional<Rect> bounds, const Paint& paint)
{
    State next = current();
    if (bounds)
        next.clipBounds = next.clipBounds.intersect(next.transform.transformRect(*bounds));
    m_states.push_back(next);
    m_ops->ops.emplace_back(SaveLayerOp{bounds, paint});
}

void Canvas::saveLayerAlpha(std::optional<Rect> bounds, int alpha)
{
    saveLayer(bounds, Paint::fill(Color(0xFF000000).withAlpha(alpha)));
}

void Canvas::restore()
{
    if (m_states.size() <= 1)
        return;
    m_states.pop_back();
    m_ops->ops.emplace_back(RestoreOp{});
}

void Canvas::restoreToCount(int count)
{
    while (saveCount() > std::max(0, count))
        restore();
}

void Canvas::translate(double dx, double dy)
{
    if (dx == 0 && dy == 0)
        return;
    current().transform.translate(dx, dy);
    m_ops->ops.emplace_back(TranslateOp{dx, dy});
}

void Canvas::scale(double sx, double sy)
{
    transform(Matrix4::diagonal3(sx, sy));
}

void Canvas::transform(const Matrix4& matrix)
{
    current().transform.multiply(matrix);
    m_ops->ops.emplace_back(TransformOp{matrix});
}

void Canvas::clipRect(const Rect& rect, bool antiAlias)
{
    State& s = current();
    s.clipBounds = s.clipBounds.intersect(s.transform.transformRect(rect));
    m_ops->ops.emplace_back(ClipRectOp{rect, antiAlias});
}

void Canvas::clipRRect(const RRect& rrect, bool antiAlias)
{
    State& s = current();
    s.clipBounds = s.clipBounds.intersect(s.transform.transformRect(rrect.rect));
    m_ops->ops.emplace_back(ClipRRectOp{rrect, antiAlias});
}

void Canvas::clipPath(const QPainterPath& path, bool antiAlias)
{
    State& s = current();
    const QRectF b = path.boundingRect();
    s.clipBounds = s.clipBounds.intersect(
        s.transform.transformRect(Rect::fromLTRB(b.left(), b.top(), b.right(), b.bottom())));
    m_ops->ops.emplace_back(ClipPathOp{path, antiAlias});
}

void Canvas::addBounds(const Rect& localRect, const Paint* paint)
{
    Rect r = localRect;
    if (paint && paint->style == PaintStyle::stroke)
        r = r.inflate(std::max(0.5, paint->strokeWidth / 2));
    const State& s = current();
    const Rect device = s.transform.transformRect(r).intersect(s.clipBounds);
    if (device.isEmpty() || !device.isFinite())
        return;
    m_bounds = m_bounds ? m_bounds->expandToInclude(device) : device;
}

void Canvas::drawRect(const Rect& rect, const Paint& paint)
{
    addBounds(rect, &paint);
    m_ops->ops.emplace_back(DrawRectOp{rect, paint});
}

void Canvas::drawRRect(const RRect& rrect, const Paint& paint)
{
    addBounds(rrect.rect, &paint);
    m_ops->ops.emplace_back(DrawRRectOp{rrect, paint});
}

void Canvas::drawDRRect(const RRect& outer, const RRect& inner, const Paint& paint)
{
    addBounds(outer.rect, &paint);
    m_ops->ops.emplace_back(DrawDRRectOp{outer, inner, paint});
}

void Canvas::drawOval(const Rect& rect, const Paint& paint)
{
    addBounds(rect, &paint);
    m_ops->ops.emplace_back(DrawOvalOp{rect, paint});
}

void Canvas::drawCircle(Offset center, double radius, const Paint& paint)
{
    drawOval(Rect::fromCenter(center, radius * 2, radius * 2), paint);
}

void Canvas::drawArc(const Rect& rect, double startAngle, double sweepAngle, bool useCenter,
                     const Paint& paint)
{
    addBounds(rect, &paint);
    m_ops->ops.emplace_back(DrawArcOp{rect, startAngle, sweepAngle, useCenter, paint});
}

void Canvas::drawLine(Offset p1, Offset p2, const Paint& paint)
{
    Paint stroked = paint;
    stroked.style = PaintStyle::stroke;
    addBounds(Rect::fromPoints(p1, p2), &stroked);
    m_ops->ops.emplace_back(DrawLineOp{p1, p2, paint});
}

void Canvas::drawPath(const QPainterPath& path, const Paint& paint)
{
    const QRectF b = path.boundingRect();
    addBounds(Rect::fromLTRB(b.left(), b.top(), b.right(), b.bottom()), &paint);
    m_ops->ops.emplace_back(DrawPathOp{path, paint});
}

void Canvas::drawImageRect(const QImage& image, const Rect& src, const Rect& dst,
                           const Paint& paint)
{
    addBounds(dst, nullptr);
    m_ops->ops.emplace_back(DrawImageRectOp{image, src, dst, paint});
}

void Canvas::drawTextRun(const QString& text, Offset baselineOrigin, const QString& fontFamily,
                         double fontSize, Color color)
{
    // Bounds without metrics: a generous box around the baseline.
    addBounds(Rect::fromLTRB(baselineOrigin.dx, baselineOrigin.dy - fontSize * 1.5,
                             baselineOrigin.dx + fontSize * text.size(),
                             baselineOrigin.dy + fontSize * 0.5),
              nullptr);
    m_ops->ops.emplace_back(DrawTextRunOp{text, baselineOrigin, fontFamily, fontSize, color});
}

void Canvas::drawGlyphRun(const QGlyphRun& run, Offset origin, Color color, double blurSigma)
{
    const QRectF b = run.boundingRect();
    const double spread = blurSigma > 0 ? blurSigma * 3 : 0;
    addBounds(
        Rect::fromLTRB(b.left(), b.top(), b.right(), b.bottom()).shift(origin).inflate(spread),
        nullptr);
    m_ops->ops.emplace_back(DrawGlyphRunOp{run, origin, color, blurSigma > 0 ? blurSigma : 0});
}

void Canvas::drawColor(Color color, BlendMode blendMode)
{
    const State& s = current();
    if (s.clipBounds.isFinite())
        m_bounds = m_bounds ? m_bounds->expandToInclude(s.clipBounds) : s.clipBounds;
    m_ops->ops.emplace_back(DrawColorOp{color, blendMode});
}

void Canvas::drawLayer(std::shared_ptr<const PictureLayer> layer, Offset offset,
                       const Rect& layerBounds)
{
    addBounds(layerBounds.shift(offset), nullptr);
    m_ops->ops.emplace_back(DrawLayerOp{std::move(layer), offset});
}

std::shared_ptr<const DisplayList> Canvas::finish()
{
    restoreToCount(0);
    auto list =
        std::make_shared<const DisplayList>(std::move(m_ops->ops), m_bounds.value_or(Rect{}));
    m_ops = std::make_unique<OpList>();
    m_states.assign(1, {Matrix4(), Rect::largest()});
    m_bounds.reset();
    return list;
}

} // namespace tk
