#pragma once

// A recorded list of canvas operations in logical pixels, immutable once recorded
// (shared_ptr<const DisplayList>). Made by Canvas, drawn by the rasteriser, written out by dump()
// for tests. Include this header only where ops are read (rasteriser, dumps, tests); recorders
// need canvas.h only.

#include "toolkit/foundation/matrix4.h"
#include "toolkit/foundation/rrect.h"
#include "toolkit/painting/color_filter.h"
#include "toolkit/painting/image_filter.h"
#include "toolkit/painting/paint.h"
#include "toolkit/painting/picture_layer.h"
#include "toolkit/painting/shader.h"

#include <QGlyphRun>
#include <QImage>
#include <QPainterPath>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace tk {

struct SaveOp {
    friend bool operator==(const SaveOp&, const SaveOp&) = default;
};
// Draws everything up to the matching restore into a separate layer, then composites it with
// the paint's alpha, colour filter, image filter and blend mode. With a backdrop filter, the
// layer starts as the filtered copy of what lies behind it (within the bounds and the clip).
struct SaveLayerOp {
    std::optional<Rect> bounds;
    Paint paint;
    std::shared_ptr<const ImageFilter> backdrop{};

    // Filters compare by value.
    friend bool operator==(const SaveLayerOp& a, const SaveLayerOp& b);
};
// A save whose content, up to the matching restore, is skipped when the transform accumulated
// from the screen down to here turns it away from the viewer (its z scale, entry [2][2], is
// negative or not a number). Decided when the list is drawn, so a recorded picture never shows
// a stale decision.
struct SaveBackfaceCullOp {
    friend bool operator==(const SaveBackfaceCullOp&, const SaveBackfaceCullOp&) = default;
};
struct RestoreOp {
    friend bool operator==(const RestoreOp&, const RestoreOp&) = default;
};
struct TranslateOp {
    double dx, dy;

    friend bool operator==(const TranslateOp&, const TranslateOp&) = default;
};
struct TransformOp {
    Matrix4 matrix;

    friend bool operator==(const TransformOp&, const TransformOp&) = default;
};
struct ClipRectOp {
    Rect rect;
    bool antiAlias;

    friend bool operator==(const ClipRectOp&, const ClipRectOp&) = default;
};
struct ClipRRectOp {
    RRect rrect;
    bool antiAlias;

    friend bool operator==(const ClipRRectOp&, const ClipRRectOp&) = default;
};
struct ClipPathOp {
    QPainterPath path;
    bool antiAlias;

    friend bool operator==(const ClipPathOp&, const ClipPathOp&) = default;
};
struct DrawRectOp {
    Rect rect;
    Paint paint;

    friend bool operator==(const DrawRectOp&, const DrawRectOp&) = default;
};
struct DrawRRectOp {
    RRect rrect;
    Paint paint;

    friend bool operator==(const DrawRRectOp&, const DrawRRectOp&) = default;
};
// The area between two rounded rectangles (a border).
struct DrawDRRectOp {
    RRect outer, inner;
    Paint paint;

    friend bool operator==(const DrawDRRectOp&, const DrawDRRectOp&) = default;
};
struct DrawOvalOp {
    Rect rect;
    Paint paint;

    friend bool operator==(const DrawOvalOp&, const DrawOvalOp&) = default;
};
// Angles in radians, clockwise from the positive x axis.
struct DrawArcOp {
    Rect rect;
    double startAngle, sweepAngle;
    bool useCenter;
    Paint paint;

    friend bool operator==(const DrawArcOp&, const DrawArcOp&) = default;
};
struct DrawLineOp {
    Offset p1, p2;
    Paint paint;

    friend bool operator==(const DrawLineOp&, const DrawLineOp&) = default;
};
struct DrawPathOp {
    QPainterPath path;
    Paint paint;

    friend bool operator==(const DrawPathOp&, const DrawPathOp&) = default;
};
struct DrawImageRectOp {
    QImage image;
    Rect src, dst;
    Paint paint;

    // Images compare by identity (their cache key), not pixel by pixel.
    friend bool operator==(const DrawImageRectOp& a, const DrawImageRectOp& b);
};
// A run of text at a baseline origin; shaping and fonts belong to the text library, the display
// list only carries the run.
struct DrawTextRunOp {
    QString text;
    Offset origin;
    QString fontFamily;
    double fontSize;
    Color color;

    friend bool operator==(const DrawTextRunOp&, const DrawTextRunOp&) = default;
};
// Shaped glyphs from the text library: positions are relative to `origin` (the run's baseline
// start), drawn in one colour, blurred by a Gaussian of `blurSigma` logical pixels when above 0
// (text shadows). Painting never reshapes text.
struct DrawGlyphRunOp {
    QGlyphRun run;
    Offset origin;
    Color color;
    double blurSigma = 0;

    friend bool operator==(const DrawGlyphRunOp&, const DrawGlyphRunOp&) = default;
};
// Fills the whole current clip.
struct DrawColorOp {
    Color color;
    BlendMode blendMode;

    friend bool operator==(const DrawColorOp&, const DrawColorOp&) = default;
};
struct DrawLayerOp {
    std::shared_ptr<const PictureLayer> layer;
    Offset offset;

    friend bool operator==(const DrawLayerOp&, const DrawLayerOp&) = default;
};

using DisplayOp =
    std::variant<SaveOp, SaveLayerOp, SaveBackfaceCullOp, RestoreOp, TranslateOp, TransformOp,
                 ClipRectOp, ClipRRectOp, ClipPathOp, DrawRectOp, DrawRRectOp, DrawDRRectOp,
                 DrawOvalOp, DrawArcOp, DrawLineOp, DrawPathOp, DrawImageRectOp, DrawTextRunOp,
                 DrawGlyphRunOp, DrawColorOp, DrawLayerOp>;

class DisplayList {
public:
    // What a list holds beyond plain drawing, for the rasteriser's caches.
    struct Traits {
        // Some op combines with what is already drawn beneath the list (a blend mode other than
        // source-over, a backdrop filter): the list cannot be drawn apart and composited later.
        bool readsDestination = false;
        // The list draws other repaint boundaries' layers.
        bool drawsLayers = false;
    };

    // `opBounds` holds, for each op, the conservative bounds of what it draws in the list's
    // coordinates (empty for state ops; for a save layer, all it composites).
    DisplayList(std::vector<DisplayOp> ops, std::vector<Rect> opBounds, Rect bounds, Traits traits);
    // A list without per-op bounds (each op counts as drawing anywhere).
    DisplayList(std::vector<DisplayOp> ops, Rect bounds);

    const std::vector<DisplayOp>& ops() const { return m_ops; }
    const std::vector<Rect>& opBounds() const { return m_opBounds; }
    // A conservative bound of everything drawn, in the list's coordinates (empty when nothing).
    const Rect& bounds() const { return m_bounds; }
    const Traits& traits() const { return m_traits; }
    bool isEmpty() const { return m_ops.empty(); }
    // Unique in the process: two lists with the same id are the same list.
    std::uint64_t id() const { return m_id; }

    // One op per line, numbers with two decimals; layers are expanded, indented by two spaces.
    QString dump() const;
    // Whether both lists hold equal ops with equal bounds (layers compare by identity, not by
    // their pictures).
    bool drawsSameAs(const DisplayList& other) const;

private:
    std::vector<DisplayOp> m_ops;
    std::vector<Rect> m_opBounds;
    Rect m_bounds;
    Traits m_traits;
    std::uint64_t m_id;
};

// The index just after the restore that closes the save-like op (save, save layer, back-face
// cull) at `saveIndex`; the list's end when it is never closed.
[[nodiscard]] std::size_t indexAfterRestore(const DisplayList& list, std::size_t saveIndex);

} // namespace tk
