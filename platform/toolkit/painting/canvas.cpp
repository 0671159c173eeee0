/*
 * Records drawing calls as a list of operations and works out the device area each one can touch.
 * A stack of states follows the transform and clip in step with the recorded operations, and each
 * draw's local bounds are mapped and clipped through the top state. A layer's area is known only
 * once its content is drawn, so restore fills it in afterwards. finish closes what is still open,
 * hands the recording over as a DisplayList and leaves the canvas ready for a new one.
 */
#include "toolkit/painting/canvas.h"

#include "toolkit/painting/display_list.h"
#include "toolkit/painting/image_filter.h"

#include <cmath>

namespace tk {

// The two vectors run in parallel: bounds[i] belongs to ops[i], so every operation must add to
// both.
struct Canvas::OpList {
    std::vector<DisplayOp> ops;
    std::vector<Rect> bounds;
    DisplayList::Traits traits;
    bool empty() const { return ops.empty(); }
};

namespace {

// How much a transform can stretch a length: its largest axis scale.
double maxScale(const Matrix4& m)
{
    // Taking the length of both entries keeps rotation from changing the result: a quarter turn
    // has entries 0 and 1 and still gives 1. A scale of 2 by 3 gives 3.
    const double sx = std::hypot(m.entry(0, 0), m.entry(1, 0));
    const double sy = std::hypot(m.entry(0, 1), m.entry(1, 1));
    const double s = std::max(sx, sy);
    return std::isfinite(s) ? s : 1.0;
}

} // namespace

Canvas::Canvas()
    : m_ops(std::make_unique<OpList>())
{
    // The base state has no clip limit and is never popped, so there is always a current state.
    m_states.push_back({Matrix4(), Rect::largest()});
}

Canvas::~Canvas() = default;

bool Canvas::isEmpty() const
{
    return m_ops->empty();
}

template <class Op> void Canvas::addState(Op op)
{
    m_ops->ops.push_back(std::move(op));
    // An empty placeholder keeps the indices aligned; for a layer, restore later replaces it.
    m_ops->bounds.push_back(Rect{});
}

template <class Op> void Canvas::addDraw(Op op, const Rect& bounds)
{
    m_ops->ops.push_back(std::move(op));
    m_ops->bounds.push_back(bounds);
    // A draw that is clipped away is still recorded but does not widen the total.
    if (!bounds.isEmpty())
        m_bounds = m_bounds ? m_bounds->expandToInclude(bounds) : bounds;
}

void Canvas::noteBlend(BlendMode mode)
{
    // Modes other than srcOver are flagged as depending on what is already drawn beneath.
    if (mode != BlendMode::srcOver)
        m_ops->traits.readsDestination = true;
}

void Canvas::save()
{
    State next = current();
    // The copied state may belong to a layer. Without clearing these, the restore matching this
    // plain save would close that layer too early.
    next.layerOp.reset();
    next.boundsBefore.reset();
    m_states.push_back(next);
    addState(SaveOp{});
}

void Canvas::saveLayer(std::optional<Rect> bounds, const Paint& paint,
                       std::shared_ptr<const ImageFilter> backdrop)
{
    State next = current();
    if (bounds)
        next.clipBounds = next.clipBounds.intersect(next.transform.transformRect(*bounds));
    // This is the index the SaveLayerOp will get, so it has to be read before addState below.
    next.layerOp = m_ops->ops.size();
    // The total so far is set aside and m_bounds restarts empty, so that it measures just this
    // layer's content until restore joins the two.
    next.boundsBefore = m_bounds;
    // The outset is in local units and the bounds are in device units: an outset of 6 under a
    // scale of 2 spreads by 12.
    next.layerOutset =
        paint.imageFilter ? paint.imageFilter->outset() * maxScale(next.transform) : 0;
    // A backdrop fills the layer, and a colour filter may colour its transparent pixels.
    next.layerCoversClip = backdrop != nullptr || paint.colorFilter != nullptr;
    if (paint.imageFilter && paint.imageFilter->kind() == ImageFilterKind::matrix) {
        // What is drawn inside lands elsewhere once sampled: the clip around the layer applies
        // after the transform, not to the content.
        if (const std::optional<Matrix4> inverse = next.transform.inverted()) {
            // Takes a device point back to local space, applies the filter's matrix and returns to
            // device space. Under a scale of 2, a filter that shifts by 10 moves device bounds by
            // 20.
            next.layerSampling = next.transform * paint.imageFilter->transform() * *inverse;
            next.clipBounds = Rect::largest();
        }
    }
    m_states.push_back(next);
    m_bounds.reset();
    noteBlend(paint.blendMode);
    if (backdrop)
        m_ops->traits.readsDestination = true;
    addState(SaveLayerOp{bounds, paint, std::move(backdrop)});
}

void Canvas::saveLayerAlpha(std::optional<Rect> bounds, int alpha)
{
    saveLayer(bounds, Paint::fill(Color(0xFF000000).withAlpha(alpha)));
}

void Canvas::saveBackfaceCull()
{
    State next = current();
    next.layerOp.reset();
    next.boundsBefore.reset();
    m_states.push_back(next);
    addState(SaveBackfaceCullOp{});
}

void Canvas::restore()
{
    // A restore without a matching save is ignored and records nothing, which protects the base
    // state.
    if (m_states.size() <= 1)
        return;
    // Copied because the pop destroys the entry, while its layer fields are needed below.
    const State closing = m_states.back();
    m_states.pop_back();
    addState(RestoreOp{});
    // After a plain save the draws are already counted in m_bounds, so there is nothing to
    // combine.
    if (!closing.layerOp)
        return;
    // What the layer composites: its content spread by its filter, or all of it when a backdrop
    // or colour filter fills it; never beyond the clip around it.
    std::optional<Rect> content = m_bounds;
    // The state has been popped, so this is the clip surrounding the layer, not the layer's own.
    const Rect& outerClip = current().clipBounds;
    if (closing.layerCoversClip && closing.clipBounds.isFinite() && !closing.clipBounds.isEmpty())
        content = content ? content->expandToInclude(closing.clipBounds) : closing.clipBounds;
    if (content && closing.layerOutset > 0)
        content = content->inflate(closing.layerOutset);
    if (content && closing.layerSampling)
        content = closing.layerSampling->transformRect(*content);
    if (content)
        content = content->intersect(outerClip);
    const bool shows = content && !content->isEmpty() && content->isFinite();
    // Fills in the placeholder left by saveLayer, now that the content is known.
    m_ops->bounds[*closing.layerOp] = shows ? *content : Rect{};
    m_bounds = closing.boundsBefore;
    if (shows)
        m_bounds = m_bounds ? m_bounds->expandToInclude(*content) : *content;
}

void Canvas::restoreToCount(int count)
{
    // A negative count acts as 0; otherwise the loop would not end, since restore does nothing at
    // the base state.
    while (saveCount() > std::max(0, count))
        restore();
}

void Canvas::translate(double dx, double dy)
{
    if (dx == 0 && dy == 0)
        return;
    current().transform.translate(dx, dy);
    addState(TranslateOp{dx, dy});
}

void Canvas::scale(double sx, double sy)
{
    transform(Matrix4::diagonal3(sx, sy));
}

void Canvas::transform(const Matrix4& matrix)
{
    // The tracked transform serves the bounds and the recorded operation serves replay, so both
    // must change together.
    current().transform.multiply(matrix);
    addState(TransformOp{matrix});
}

void Canvas::clipRect(const Rect& rect, bool antiAlias)
{
    State& s = current();
    // Clip bounds are kept in device space and can only narrow; popping the state brings the wider
    // clip back.
    s.clipBounds = s.clipBounds.intersect(s.transform.transformRect(rect));
    addState(ClipRectOp{rect, antiAlias});
}

void Canvas::clipRRect(const RRect& rrect, bool antiAlias)
{
    State& s = current();
    // The corners are ignored, so the bounds may be larger than the visible area but do not cut
    // into it.
    s.clipBounds = s.clipBounds.intersect(s.transform.transformRect(rrect.rect));
    addState(ClipRRectOp{rrect, antiAlias});
}

void Canvas::clipPath(const QPainterPath& path, bool antiAlias)
{
    State& s = current();
    const QRectF b = path.boundingRect();
    s.clipBounds = s.clipBounds.intersect(
        s.transform.transformRect(Rect::fromLTRB(b.left(), b.top(), b.right(), b.bottom())));
    addState(ClipPathOp{path, antiAlias});
}

Rect Canvas::deviceBounds(const Rect& localRect, const Paint* paint) const
{
    Rect r = localRect;
    // Half the stroke lies outside the outline: a width of 6 adds 3. The minimum of 0.5 gives a
    // hairline some extent.
    if (paint && paint->style == PaintStyle::stroke)
        r = r.inflate(std::max(0.5, paint->strokeWidth / 2));
    // An inner blur stays within the shape. For other styles a sigma of 4 adds 12 on each side,
    // applied before the transform so that it scales with the shape.
    if (paint && paint->maskFilter && paint->maskFilter->style != BlurStyle::inner &&
        std::isfinite(paint->maskFilter->sigma) && paint->maskFilter->sigma > 0)
        r = r.inflate(3 * paint->maskFilter->sigma);
    const State& s = current();
    const Rect device = s.transform.transformRect(r).intersect(s.clipBounds);
    if (device.isEmpty() || !device.isFinite())
        return {};
    return device;
}

void Canvas::drawRect(const Rect& rect, const Paint& paint)
{
    noteBlend(paint.blendMode);
    addDraw(DrawRectOp{rect, paint}, deviceBounds(rect, &paint));
}

void Canvas::drawRRect(const RRect& rrect, const Paint& paint)
{
    noteBlend(paint.blendMode);
    addDraw(DrawRRectOp{rrect, paint}, deviceBounds(rrect.rect, &paint));
}

void Canvas::drawDRRect(const RRect& outer, const RRect& inner, const Paint& paint)
{
    noteBlend(paint.blendMode);
    // The inner shape only removes area, so the outer one is enough for the bounds.
    addDraw(DrawDRRectOp{outer, inner, paint}, deviceBounds(outer.rect, &paint));
}

void Canvas::drawOval(const Rect& rect, const Paint& paint)
{
    noteBlend(paint.blendMode);
    addDraw(DrawOvalOp{rect, paint}, deviceBounds(rect, &paint));
}

void Canvas::drawCircle(Offset center, double radius, const Paint& paint)
{
    drawOval(Rect::fromCenter(center, radius * 2, radius * 2), paint);
}

void Canvas::drawArc(const Rect& rect, double startAngle, double sweepAngle, bool useCenter,
                     const Paint& paint)
{
    noteBlend(paint.blendMode);
    // Uses the whole oval's rectangle whatever the angles, which may overstate a short arc.
    addDraw(DrawArcOp{rect, startAngle, sweepAngle, useCenter, paint}, deviceBounds(rect, &paint));
}

void Canvas::drawLine(Offset p1, Offset p2, const Paint& paint)
{
    Paint stroked = paint;
    // The copy is for measuring alone, and the operation keeps the caller's paint. A horizontal
    // line has a rectangle of no height, which would count as empty without the stroke's width.
    stroked.style = PaintStyle::stroke;
    noteBlend(paint.blendMode);
    addDraw(DrawLineOp{p1, p2, paint}, deviceBounds(Rect::fromPoints(p1, p2), &stroked));
}

void Canvas::drawPath(const QPainterPath& path, const Paint& paint)
{
    const QRectF b = path.boundingRect();
    noteBlend(paint.blendMode);
    addDraw(DrawPathOp{path, paint},
            deviceBounds(Rect::fromLTRB(b.left(), b.top(), b.right(), b.bottom()), &paint));
}

void Canvas::drawImageRect(const QImage& image, const Rect& src, const Rect& dst,
                           const Paint& paint)
{
    noteBlend(paint.blendMode);
    // Without a paint, deviceBounds adds no stroke or blur, so the destination rectangle alone
    // sets the area.
    addDraw(DrawImageRectOp{image, src, dst, paint}, deviceBounds(dst, nullptr));
}

void Canvas::drawTextRun(const QString& text, Offset baselineOrigin, const QString& fontFamily,
                         double fontSize, Color color)
{
    // Bounds without metrics: a generous box around the baseline.
    const Rect box = Rect::fromLTRB(baselineOrigin.dx, baselineOrigin.dy - fontSize * 1.5,
                                    baselineOrigin.dx + fontSize * text.size(),
                                    baselineOrigin.dy + fontSize * 0.5);
    // Three characters of size 10 at (0, 20) give a box from (0, 5) to (30, 25).
    addDraw(DrawTextRunOp{text, baselineOrigin, fontFamily, fontSize, color},
            deviceBounds(box, nullptr));
}

void Canvas::drawGlyphRun(const QGlyphRun& run, Offset origin, Color color, double blurSigma)
{
    const QRectF b = run.boundingRect();
    // A sigma of 3 spreads by 9, or 10 with the slack below; zero or less counts as no blur.
    const double spread = blurSigma > 0 ? blurSigma * 3 : 0;
    // A pixel of slack: anti-aliased glyph edges reach past their outlines.
    const Rect box =
        Rect::fromLTRB(b.left(), b.top(), b.right(), b.bottom()).shift(origin).inflate(spread + 1);
    addDraw(DrawGlyphRunOp{run, origin, color, blurSigma > 0 ? blurSigma : 0},
            deviceBounds(box, nullptr));
}

void Canvas::drawColor(Color color, BlendMode blendMode)
{
    const State& s = current();
    noteBlend(blendMode);
    // A colour fills the whole clip, so the clip is its area; a clip that is not finite gives
    // empty bounds.
    addDraw(DrawColorOp{color, blendMode}, s.clipBounds.isFinite() ? s.clipBounds : Rect{});
}

void Canvas::drawLayer(std::shared_ptr<const PictureLayer> layer, Offset offset,
                       const Rect& layerBounds)
{
    m_ops->traits.drawsLayers = true;
    // The layer's bounds are in its own coordinates, so they are shifted by the offset before
    // being mapped.
    addDraw(DrawLayerOp{std::move(layer), offset},
            deviceBounds(layerBounds.shift(offset), nullptr));
}

std::shared_ptr<const DisplayList> Canvas::finish()
{
    // Must come first: closing open layers records their restores and fills in their bounds before
    // the vectors are moved out.
    restoreToCount(0);
    auto list = std::make_shared<const DisplayList>(std::move(m_ops->ops), std::move(m_ops->bounds),
                                                    m_bounds.value_or(Rect{}), m_ops->traits);
    // The old vectors have been moved from and the trait flags only ever get set, so a fresh list
    // is needed before recording again.
    m_ops = std::make_unique<OpList>();
    m_states.assign(1, {Matrix4(), Rect::largest()});
    m_bounds.reset();
    return list;
}

} // namespace tk
