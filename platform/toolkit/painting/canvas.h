#pragma once

// Records canvas operations into a DisplayList. Painting code receives a Canvas, draws in logical
// pixels and never touches pixels itself; the rasteriser plays the list back later.
//
// The recorder keeps the current transform and clip bounds so the finished list knows
// conservative bounds of what it draws. Unbalanced saves are closed by finish(); a restore
// without a save is ignored. Owned and used by one painting pass on the engine's thread.

#include "toolkit/foundation/matrix4.h"
#include "toolkit/foundation/rrect.h"
#include "toolkit/painting/paint.h"

#include <memory>
#include <optional>
#include <vector>

class QGlyphRun;
class QImage;
class QPainterPath;

namespace tk {

class DisplayList;
class ImageFilter;
class PictureLayer;

class Canvas {
public:
    Canvas();
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // State
    void save();
    // A layer composited with the paint's alpha, blend mode, colour filter and image filter.
    // With a backdrop filter the layer starts as the filtered copy of what lies behind it.
    void saveLayer(std::optional<Rect> bounds, const Paint& paint,
                   std::shared_ptr<const ImageFilter> backdrop = {});
    // A layer composited with `alpha` (0..255).
    void saveLayerAlpha(std::optional<Rect> bounds, int alpha);
    // A save whose content is skipped when the accumulated transform turns it away.
    void saveBackfaceCull();
    void restore();
    // Number of saves not yet restored.
    int saveCount() const { return int(m_states.size()) - 1; }
    void restoreToCount(int count);

    // Transform
    void translate(double dx, double dy);
    void scale(double sx, double sy);
    void transform(const Matrix4& matrix);

    // Clips
    void clipRect(const Rect& rect, bool antiAlias = false);
    void clipRRect(const RRect& rrect, bool antiAlias = true);
    void clipPath(const QPainterPath& path, bool antiAlias = true);

    // Drawing
    void drawRect(const Rect& rect, const Paint& paint);
    void drawRRect(const RRect& rrect, const Paint& paint);
    void drawDRRect(const RRect& outer, const RRect& inner, const Paint& paint);
    void drawOval(const Rect& rect, const Paint& paint);
    void drawCircle(Offset center, double radius, const Paint& paint);
    void drawArc(const Rect& rect, double startAngle, double sweepAngle, bool useCenter,
                 const Paint& paint);
    void drawLine(Offset p1, Offset p2, const Paint& paint);
    void drawPath(const QPainterPath& path, const Paint& paint);
    void drawImageRect(const QImage& image, const Rect& src, const Rect& dst, const Paint& paint);
    void drawTextRun(const QString& text, Offset baselineOrigin, const QString& fontFamily,
                     double fontSize, Color color);
    void drawGlyphRun(const QGlyphRun& run, Offset origin, Color color, double blurSigma = 0);
    void drawColor(Color color, BlendMode blendMode = BlendMode::srcOver);
    // Draws a repaint boundary's picture at `offset`; the layer's current picture is what shows.
    void drawLayer(std::shared_ptr<const PictureLayer> layer, Offset offset,
                   const Rect& layerBounds);

    bool isEmpty() const;
    // The recorded list; the canvas is empty again afterwards.
    [[nodiscard]] std::shared_ptr<const DisplayList> finish();

private:
    struct State {
        Matrix4 transform;
        Rect clipBounds; // device-independent: in the list's root coordinates
        // For a save layer: where its op is, what was drawn before it, and how its content
        // spreads when composited.
        std::optional<std::size_t> layerOp{};
        std::optional<Rect> boundsBefore{};
        double layerOutset = 0;
        bool layerCoversClip = false;
        // For a layer sampled through a matrix filter: that transform in the list's coordinates.
        std::optional<Matrix4> layerSampling{};
    };
    struct OpList;

    // The bounds of a draw in the list's coordinates, clipped; empty when nothing shows.
    Rect deviceBounds(const Rect& localRect, const Paint* paint) const;
    template <class Op> void addDraw(Op op, const Rect& bounds);
    template <class Op> void addState(Op op);
    void noteBlend(BlendMode mode);
    State& current() { return m_states.back(); }
    const State& current() const { return m_states.back(); }

    std::unique_ptr<OpList> m_ops;
    std::vector<State> m_states;
    std::optional<Rect> m_bounds;
};

} // namespace tk
