#pragma once

// A recorded list of canvas operations in logical pixels, immutable once recorded
// (shared_ptr<const DisplayList>). Made by Canvas, drawn by the rasteriser, written out by dump()
// for tests. Include this header only where ops are read (rasteriser, dumps, tests); recorders
// need canvas.h only.

#include "toolkit/foundation/matrix4.h"
#include "toolkit/foundation/rrect.h"
#include "toolkit/painting/paint.h"
#include "toolkit/painting/picture_layer.h"

#include <QGlyphRun>
#include <QImage>
#include <QPainterPath>
#include <QString>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace tk {

struct SaveOp {};
// Draws everything up to the matching restore into a separate layer, then composites it with
// the paint's alpha and blend mode.
struct SaveLayerOp {
    std::optional<Rect> bounds;
    Paint paint;
};
struct RestoreOp {};
struct TranslateOp {
    double dx, dy;
};
struct TransformOp {
    Matrix4 matrix;
};
struct ClipRectOp {
    Rect rect;
    bool antiAlias;
};
struct ClipRRectOp {
    RRect rrect;
    bool antiAlias;
};
struct ClipPathOp {
    QPainterPath path;
    bool antiAlias;
};
struct DrawRectOp {
    Rect rect;
    Paint paint;
};
struct DrawRRectOp {
    RRect rrect;
    Paint paint;
};
// The area between two rounded rectangles (a border).
struct DrawDRRectOp {
    RRect outer, inner;
    Paint paint;
};
struct DrawOvalOp {
    Rect rect;
    Paint paint;
};
// Angles in radians, clockwise from the positive x axis.
struct DrawArcOp {
    Rect rect;
    double startAngle, sweepAngle;
    bool useCenter;
    Paint paint;
};
struct DrawLineOp {
    Offset p1, p2;
    Paint paint;
};
struct DrawPathOp {
    QPainterPath path;
    Paint paint;
};
struct DrawImageRectOp {
    QImage image;
    Rect src, dst;
    Paint paint;
};
// A run of text at a baseline origin; shaping and fonts belong to the text library, the display
// list only carries the run.
struct DrawTextRunOp {
    QString text;
    Offset origin;
    QString fontFamily;
    double fontSize;
    Color color;
};
// Shaped glyphs from the text library: positions are relative to `origin` (the run's baseline
// start), drawn in one colour, blurred by a Gaussian of `blurSigma` logical pixels when above 0
// (text shadows). Painting never reshapes text.
struct DrawGlyphRunOp {
    QGlyphRun run;
    Offset origin;
    Color color;
    double blurSigma = 0;
};
// Fills the whole current clip.
struct DrawColorOp {
    Color color;
    BlendMode blendMode;
};
struct DrawLayerOp {
    std::shared_ptr<const PictureLayer> layer;
    Offset offset;
};

using DisplayOp = std::variant<SaveOp, SaveLayerOp, RestoreOp, TranslateOp, TransformOp, ClipRectOp,
                               ClipRRectOp, ClipPathOp, DrawRectOp, DrawRRectOp, DrawDRRectOp,
                               DrawOvalOp, DrawArcOp, DrawLineOp, DrawPathOp, DrawImageRectOp,
                               DrawTextRunOp, DrawGlyphRunOp, DrawColorOp, DrawLayerOp>;

class DisplayList {
public:
    DisplayList(std::vector<DisplayOp> ops, Rect bounds)
        : m_ops(std::move(ops))
        , m_bounds(bounds)
    {}

    const std::vector<DisplayOp>& ops() const { return m_ops; }
    // A conservative bound of everything drawn, in the list's coordinates (empty when nothing).
    const Rect& bounds() const { return m_bounds; }
    bool isEmpty() const { return m_ops.empty(); }

    // One op per line, numbers with two decimals; layers are expanded, indented by two spaces.
    QString dump() const;

private:
    std::vector<DisplayOp> m_ops;
    Rect m_bounds;
};

} // namespace tk
