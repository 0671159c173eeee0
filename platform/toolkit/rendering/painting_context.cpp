/*
 * Records the painting of render objects into canvases, one canvas per repaint boundary.
 * paintChild() either paints a child straight into the current canvas or, for a boundary,
 * refreshes its layer when needed and records an op that draws that layer. The push helpers
 * bracket a painter call with saves and restores, passing the offset on to the painter instead of
 * leaving the canvas translated. A painter that throws skips those restores, and repaintBoundary()
 * unwinds them.
 */
#include "toolkit/rendering/painting_context.h"

#include "toolkit/foundation/counters.h"
#include "toolkit/foundation/issues.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/painting/color_filter.h"
#include "toolkit/painting/display_list.h"
#include "toolkit/painting/image_filter.h"
#include "toolkit/painting/picture_layer.h"
#include "toolkit/rendering/render_object.h"

namespace tk {

namespace {

// How far, in logical pixels, a layer's picture may grow before the list that draws it must be
// recorded again.
constexpr double kLayerGrowthRoom = 12;

} // namespace

void paintFailurePlaceholder(Canvas& canvas, const Rect& rect)
{
    // Written as negated comparisons so that a NaN width or height is turned away along with zero
    // and negative ones.
    if (!(rect.width() > 0) || !(rect.height() > 0) || !rect.isFinite())
        return;
    canvas.drawRect(rect, Paint::fill(Color(0x14FF3B30)));
}

void PaintingContext::paintChild(RenderObject& child, Offset offset)
{
    if (child.layoutFailed()) {
        paintFailurePlaceholder(m_canvas, child.paintBounds().shift(offset));
        // The placeholder counts as the child's painting, so the mark is cleared although paint()
        // was not called.
        child.setNeedsPaintCleared();
        return;
    }
    if (child.isRepaintBoundary()) {
        // A clean boundary with a picture is not painted again. The picture is recorded at the
        // boundary's own origin, so a move changes only the offset given to drawLayer().
        if (child.needsPaint() || !child.layer() || !child.layer()->picture())
            repaintBoundary(child);
        const std::shared_ptr<PictureLayer>& layer = child.layer();
        // Some room around the picture, so a layer that grows a little (a shadow rising with
        // its elevation) still lies inside the recorded bounds and this list need not be
        // recorded again.
        Rect bounds = layer->picture()->bounds();
        // Empty bounds stay empty, as inflating them would claim an area where nothing is drawn.
        // Otherwise a picture reaching from 0 to 100 across gets bounds from -12 to 112.
        if (!bounds.isEmpty())
            bounds = bounds.inflate(kLayerGrowthRoom);
        // The layer must remember the same bounds the op below is recorded with, or a later check
        // for growth would measure against the wrong area.
        layer->setDrawnBounds(bounds);
        m_canvas.drawLayer(layer, offset, bounds);
        return;
    }
    child.setNeedsPaintCleared();
    child.paint(*this, offset);
}

void PaintingContext::repaintBoundary(RenderObject& boundary)
{
    Canvas canvas;
    PaintingContext context(canvas);
    // Cleared before painting, so a boundary that throws ends up clean with the placeholder as its
    // picture and is not tried again until something marks it.
    boundary.setNeedsPaintCleared();
    // A throw from a child that is not a boundary passes through paintChild() and lands here, so
    // the nearest enclosing boundary shows the placeholder. A nested boundary catches its own
    // failures and leaves this one intact.
    try {
        if (boundary.layoutFailed())
            paintFailurePlaceholder(canvas, boundary.paintBounds());
        else
            boundary.paint(context, Offset::zero());
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        reportIssue(IssueKind::Paint,
                    boundary.typeName() + u" failed to paint: " + exceptionMessage(error));
        // Closes the saves the interrupted painting left open, so that no leftover clip or
        // transform affects the placeholder.
        canvas.restoreToCount(0);
        paintFailurePlaceholder(canvas, boundary.paintBounds());
    }
    std::shared_ptr<const DisplayList> picture = canvas.finish();
    // A picture that draws exactly what the last one drew keeps the last one, so what was
    // cached for it (rasters, damage comparisons) stays valid.
    const std::shared_ptr<PictureLayer>& layer = boundary.ensureLayer();
    if (layer->picture() && layer->picture()->drawsSameAs(*picture))
        picture = layer->picture();
    layer->setPicture(std::move(picture));
    // Counts each recording, including one whose picture was just dropped in favour of the
    // previous one.
    ++workCounters().picturesRecorded;
}

void PaintingContext::pushClipRect(Offset offset, const Rect& clipRect, Clip clip,
                                   const Painter& painter)
{
    if (clip == Clip::none) {
        painter(*this, offset);
        return;
    }
    // The clip is given relative to the child, so it moves with the offset: a 50 by 20 clip at the
    // origin with offset (10, 5) covers 10 to 60 across and 5 to 25 down.
    const Rect rect = clipRect.shift(offset);
    m_canvas.save();
    if (clip == Clip::antiAliasWithSaveLayer) {
        // The clip is set outside the layer, so the finished layer meets the smoothed edge once,
        // when it is composited, instead of each draw op blending with that edge separately.
        m_canvas.clipRect(rect, true);
        m_canvas.saveLayer(rect, Paint{});
    } else {
        m_canvas.clipRect(rect, clip == Clip::antiAlias);
    }
    painter(*this, offset);
    // Two saves are open in this mode; this restore composites the layer and the next one drops
    // the clip.
    if (clip == Clip::antiAliasWithSaveLayer)
        m_canvas.restore();
    m_canvas.restore();
}

void PaintingContext::pushClipRRect(Offset offset, const RRect& clipRRect, Clip clip,
                                    const Painter& painter)
{
    if (clip == Clip::none) {
        painter(*this, offset);
        return;
    }
    const RRect rrect = clipRRect.shift(offset);
    m_canvas.save();
    // Clip::none has already returned, so hardEdge is the one mode left without anti-aliasing.
    m_canvas.clipRRect(rrect, clip != Clip::hardEdge);
    if (clip == Clip::antiAliasWithSaveLayer)
        m_canvas.saveLayer(rrect.rect, Paint{});
    painter(*this, offset);
    if (clip == Clip::antiAliasWithSaveLayer)
        m_canvas.restore();
    m_canvas.restore();
}

void PaintingContext::pushClipPath(Offset offset, const Rect& bounds, const QPainterPath& clipPath,
                                   Clip clip, const Painter& painter)
{
    if (clip == Clip::none) {
        painter(*this, offset);
        return;
    }
    m_canvas.save();
    m_canvas.clipPath(clipPath.translated(offset.dx, offset.dy), clip != Clip::hardEdge);
    if (clip == Clip::antiAliasWithSaveLayer)
        m_canvas.saveLayer(bounds.shift(offset), Paint{});
    painter(*this, offset);
    if (clip == Clip::antiAliasWithSaveLayer)
        m_canvas.restore();
    m_canvas.restore();
}

void PaintingContext::pushColorFilter(Offset offset, const Rect& bounds,
                                      std::shared_ptr<const ColorFilter> filter,
                                      const Painter& painter)
{
    if (!filter) {
        painter(*this, offset);
        return;
    }
    Paint paint;
    paint.colorFilter = std::move(filter);
    // The filter works on the finished layer at restore, so overlapping content is filtered once
    // as a group and not op by op.
    m_canvas.saveLayer(bounds.shift(offset), paint);
    painter(*this, offset);
    m_canvas.restore();
}

void PaintingContext::pushImageFilter(Offset offset, const Rect& bounds,
                                      std::shared_ptr<const ImageFilter> filter,
                                      const Painter& painter)
{
    if (!filter) {
        painter(*this, offset);
        return;
    }
    Paint paint;
    paint.imageFilter = std::move(filter);
    m_canvas.saveLayer(bounds.shift(offset), paint);
    painter(*this, offset);
    m_canvas.restore();
}

void PaintingContext::pushBackdropFilter(Offset offset, std::shared_ptr<const ImageFilter> filter,
                                         BlendMode blendMode, const Painter& painter)
{
    Paint paint;
    paint.blendMode = blendMode;
    // A null filter still opens the layer, unlike in the colour and image filter helpers, so the
    // child is composited with blendMode either way.
    m_canvas.saveLayer(std::nullopt, paint, std::move(filter));
    painter(*this, offset);
    m_canvas.restore();
}

void PaintingContext::pushShaderMask(Offset offset, const Rect& bounds,
                                     std::shared_ptr<const Shader> shader, BlendMode blendMode,
                                     const Painter& painter)
{
    const Rect area = bounds.shift(offset);
    // The layer keeps the mask to the child: the shader rectangle blends with what the painter
    // drew in here and not with the content already behind it. Without a shader the child is
    // composited unmasked.
    m_canvas.saveLayer(area, Paint{});
    painter(*this, offset);
    if (shader) {
        Paint mask;
        mask.shader = std::move(shader);
        mask.blendMode = blendMode;
        m_canvas.drawRect(area, mask);
    }
    m_canvas.restore();
}

void PaintingContext::pushBackfaceCull(Offset offset, const Painter& painter)
{
    m_canvas.saveBackfaceCull();
    painter(*this, offset);
    m_canvas.restore();
}

void PaintingContext::pushOpacity(Offset offset, int alpha, const Painter& painter)
{
    // The painter is not called at all here, so children keep whatever repaint marks they have.
    if (alpha <= 0)
        return;
    if (alpha >= 255) {
        painter(*this, offset);
        return;
    }
    m_canvas.saveLayerAlpha(std::nullopt, alpha);
    painter(*this, offset);
    m_canvas.restore();
}

void PaintingContext::pushSampledTransform(Offset offset, const Matrix4& transform,
                                           FilterQuality quality, const Painter& painter)
{
    // Builds translate(offset) * transform * translate(-offset), the same mapping pushTransform()
    // sets up on the canvas, but as the matrix of an image filter on the layer.
    Matrix4 about = Matrix4::translation(offset.dx, offset.dy);
    about.multiply(transform);
    about.translate(-offset.dx, -offset.dy);
    Paint paint;
    paint.imageFilter = std::make_shared<const ImageFilter>(ImageFilter::matrix(about, quality));
    m_canvas.saveLayer(std::nullopt, paint);
    painter(*this, offset);
    m_canvas.restore();
}

void PaintingContext::pushTransform(Offset offset, const Matrix4& transform, const Painter& painter)
{
    m_canvas.save();
    // The transform acts about the offset rather than the canvas origin. For a scale of 2 at
    // offset (10, 0), x = 10 becomes 0, 0 and 10 again, while x = 15 becomes 5, 10 and 20.
    m_canvas.translate(offset.dx, offset.dy);
    m_canvas.transform(transform);
    m_canvas.translate(-offset.dx, -offset.dy);
    painter(*this, offset);
    m_canvas.restore();
}

} // namespace tk
