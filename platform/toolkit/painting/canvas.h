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
class PictureLayer;

class Canvas {
public:
    Canvas();
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // State
    void save();
    void saveLayer(std::optional<Rect> bounds, const Paint& paint);
    // A layer composited with `alpha` (0..255).
    void saveLayerAlpha(std::optional<Rect> bounds, int alpha);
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
    };
    struct OpList;

    void addBounds(const Rect& localRect, const Paint* paint);
    State& current() { return m_states.back(); }

    std::unique_ptr<OpList> m_ops;
    std::vector<State> m_states;
    std::optional<Rect> m_bounds;
};

} // namespace tk
