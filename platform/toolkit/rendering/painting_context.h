#pragma once

// What a render object paints with: the canvas of the repaint boundary being recorded, plus
// helpers that wrap a child's painting in an effect: a clip, an opacity layer, a transform, a
// colour or image filter, a backdrop filter, a shader mask or a back-face cull. Children are
// always painted through paintChild(), which draws a repaint boundary's cached picture instead
// of painting it again when it is clean.
//
// The effects are recorded as save, clip, transform and save-layer ops around the child; a child
// that is a repaint boundary appears inside them as its layer, so changing the effect repaints
// only the effect's boundary and reuses the child's picture.

#include "toolkit/foundation/matrix4.h"
#include "toolkit/foundation/rrect.h"
#include "toolkit/painting/paint.h"

#include <QPainterPath>

#include <functional>
#include <memory>

namespace tk {

class Canvas;
class ColorFilter;
class ImageFilter;
class RenderObject;
class Shader;

class PaintingContext {
public:
    using Painter = std::function<void(PaintingContext&, Offset)>;

    explicit PaintingContext(Canvas& canvas)
        : m_canvas(canvas)
    {}

    Canvas& canvas() { return m_canvas; }

    void paintChild(RenderObject& child, Offset offset);

    // Records a repaint boundary's picture into its layer.
    static void repaintBoundary(RenderObject& boundary);

    void pushClipRect(Offset offset, const Rect& clipRect, Clip clip, const Painter& painter);
    void pushClipRRect(Offset offset, const RRect& clipRRect, Clip clip, const Painter& painter);
    // `clipPath` in the painter's coordinates before `offset`; `bounds` its bounds there.
    void pushClipPath(Offset offset, const Rect& bounds, const QPainterPath& clipPath, Clip clip,
                      const Painter& painter);
    // `alpha` 0..255; 0 paints nothing, 255 paints without a layer.
    void pushOpacity(Offset offset, int alpha, const Painter& painter);
    void pushTransform(Offset offset, const Matrix4& transform, const Painter& painter);
    // The same transform applied to the painted pixels instead: the child is drawn as it is into
    // a layer, which is then sampled through the transform with `quality`.
    void pushSampledTransform(Offset offset, const Matrix4& transform, FilterQuality quality,
                              const Painter& painter);
    // The effects below take `bounds`, the child's area in the painter's coordinates before
    // `offset`.
    void pushColorFilter(Offset offset, const Rect& bounds,
                         std::shared_ptr<const ColorFilter> filter, const Painter& painter);
    void pushImageFilter(Offset offset, const Rect& bounds,
                         std::shared_ptr<const ImageFilter> filter, const Painter& painter);
    // Filters what is already drawn behind, within the current clip, then paints the child over
    // it; the result is composited with `blendMode`.
    void pushBackdropFilter(Offset offset, std::shared_ptr<const ImageFilter> filter,
                            BlendMode blendMode, const Painter& painter);
    // Paints the child, then `shader` over it in `blendMode` (modulate: the shader's colours and
    // alpha multiply the child's).
    void pushShaderMask(Offset offset, const Rect& bounds, std::shared_ptr<const Shader> shader,
                        BlendMode blendMode, const Painter& painter);
    // Skips the child when the transform accumulated above it turns it away from the viewer.
    void pushBackfaceCull(Offset offset, const Painter& painter);

private:
    Canvas& m_canvas;
};

// The faint red box that stands in for content whose layout or painting failed.
void paintFailurePlaceholder(Canvas& canvas, const Rect& rect);

} // namespace tk
