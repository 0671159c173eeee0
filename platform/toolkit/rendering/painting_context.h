#pragma once

// What a render object paints with: the canvas of the repaint boundary being recorded, plus
// helpers that wrap a child's painting in a clip, an opacity layer or a transform. Children are
// always painted through paintChild(), which draws a repaint boundary's cached picture instead
// of painting it again when it is clean.

#include "toolkit/foundation/matrix4.h"
#include "toolkit/foundation/rrect.h"
#include "toolkit/painting/paint.h"

#include <functional>

namespace tk {

class Canvas;
class RenderObject;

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
    // `alpha` 0..255; 0 paints nothing, 255 paints without a layer.
    void pushOpacity(Offset offset, int alpha, const Painter& painter);
    void pushTransform(Offset offset, const Matrix4& transform, const Painter& painter);

private:
    Canvas& m_canvas;
};

// The faint red box that stands in for content whose layout or painting failed.
void paintFailurePlaceholder(Canvas& canvas, const Rect& rect);

} // namespace tk
