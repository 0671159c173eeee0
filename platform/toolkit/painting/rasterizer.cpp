#include "toolkit/painting/rasterizer.h"

#include "toolkit/foundation/counters.h"
#include "toolkit/painting/blend.h"
#include "toolkit/painting/blur.h"
#include "toolkit/painting/blurred_mask.h"
#include "toolkit/painting/display_list.h"
#include "toolkit/painting/overloaded.h"
#include "toolkit/painting/porter_duff.h"
#include "toolkit/painting/qt_conversions.h"
#include "toolkit/painting/raster_cache.h"
#include "toolkit/painting/scene.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QRadialGradient>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <array>
#include <optional>
#include <vector>

namespace tk {

namespace {

// Larger rasters are never cached: drawing them directly costs no more.
constexpr qint64 kMaxCachedBoundaryPixels = 4096 * 2048;
// Larger glyph runs (a long line at a high scale) are drawn directly: a raster of most of the
// screen would cost more to draw and copy than the glyphs, and crowd out the rest of the cache.
constexpr qint64 kMaxKeptGlyphRunPixels = 2048 * 256;
// Larger masks are cut to the visible area and not cached.
constexpr qint64 kMaxMaskPixels = 4096 * 4096;
// Larger shapes are filled directly: their coverage would crowd the cache, and they are few.
constexpr qint64 kMaxKeptFillPixels = 256 * 256;

QPen penFor(const Paint& paint)
{
    // A width of zero is Qt's cosmetic pen: one physical pixel at any scale.
    QPen pen(toQColor(paint.color), paint.strokeWidth > 0 ? paint.strokeWidth : 0);
    switch (paint.strokeCap) {
    case StrokeCap::butt:
        pen.setCapStyle(Qt::FlatCap);
        break;
    case StrokeCap::round:
        pen.setCapStyle(Qt::RoundCap);
        break;
    case StrokeCap::square:
        pen.setCapStyle(Qt::SquareCap);
        break;
    }
    switch (paint.strokeJoin) {
    case StrokeJoin::miter:
        pen.setJoinStyle(Qt::MiterJoin);
        break;
    case StrokeJoin::round:
        pen.setJoinStyle(Qt::RoundJoin);
        break;
    case StrokeJoin::bevel:
        pen.setJoinStyle(Qt::BevelJoin);
        break;
    }
    return pen;
}

bool nearInteger(double v)
{
    return std::abs(v - std::round(v)) < 1e-6;
}

std::uint64_t bitsOf(double v)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// The scale a transform applies to lengths (the square root of its area factor).
double lengthScale(const QTransform& t)
{
    const double s = std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
    return std::isfinite(s) && s > 0 ? s : 1.0;
}

QGradientStops gradientStops(const Shader& shader)
{
    QGradientStops stops;
    const auto& colors = shader.colors();
    const auto& positions = shader.stops();
    double previous = -1;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        // Qt merges stops at equal positions; a hair apart keeps a hard edge hard.
        double position = positions[i];
        if (position <= previous)
            position = std::min(1.0, previous + 1e-6);
        previous = position;
        stops.append({position, toQColor(colors[i])});
    }
    return stops;
}

QGradient::Spread spreadOf(TileMode mode)
{
    switch (mode) {
    case TileMode::repeated:
        return QGradient::RepeatSpread;
    case TileMode::mirror:
        return QGradient::ReflectSpread;
    case TileMode::clamp:
    case TileMode::decal:
        return QGradient::PadSpread;
    }
    return QGradient::PadSpread;
}

// The rectangle a path outlines when it is one (a move and four lines along the axes back
// to the start, as QPainterPath::addRect makes it).
std::optional<Rect> rectangleOf(const QPainterPath& path)
{
    if (path.elementCount() != 5 || !path.elementAt(0).isMoveTo())
        return std::nullopt;
    for (int i = 1; i < 5; ++i) {
        const QPainterPath::Element from = path.elementAt(i - 1);
        const QPainterPath::Element to = path.elementAt(i);
        if (!to.isLineTo() || (from.x != to.x && from.y != to.y))
            return std::nullopt;
    }
    const QPainterPath::Element first = path.elementAt(0);
    const QPainterPath::Element last = path.elementAt(4);
    if (first.x != last.x || first.y != last.y)
        return std::nullopt;
    const QRectF b = path.boundingRect();
    return Rect::fromLTRB(b.left(), b.top(), b.right(), b.bottom());
}

// Whether a rectangle drawn with `paint` replaces every pixel it fully covers by one opaque colour.
bool paintsOpaqueColor(const Paint& paint)
{
    return paint.style == PaintStyle::fill && !paint.shader && !paint.colorFilter &&
           !paint.imageFilter && !paint.maskFilter && paint.blendMode == BlendMode::srcOver &&
           paint.color.alpha() == 255;
}

// The rectangle an op fills in one opaque colour, when it does.
std::optional<Rect> opaqueRectangleOf(const DisplayOp& op)
{
    if (const auto* rect = std::get_if<DrawRectOp>(&op); rect && paintsOpaqueColor(rect->paint))
        return rect->rect;
    if (const auto* path = std::get_if<DrawPathOp>(&op); path && paintsOpaqueColor(path->paint))
        return rectangleOf(path->path);
    return std::nullopt;
}

// The device pixels that the first ops of `list` paint over with opaque colour, whatever lies
// beneath them: the rectangles it starts with (moved, saved and restored; drawn as rectangles or
// as paths that outline one, as a screen's Material fills itself), each less a pixel around it,
// where anti-aliasing could let the background show through, and those a layer it starts with
// starts with (its picture in `scene`, or its current one). The background need not be filled
// there first.
QRegion opaqueCoverOf(const DisplayList& list, const QTransform& rootTransform, const Scene* scene)
{
    QRegion covered;
    std::vector<QTransform> saved;
    QTransform transform = rootTransform;
    for (const DisplayOp& op : list.ops()) {
        if (std::holds_alternative<SaveOp>(op)) {
            saved.push_back(transform);
        } else if (std::holds_alternative<RestoreOp>(op)) {
            if (saved.empty())
                break;
            transform = saved.back();
            saved.pop_back();
        } else if (const auto* move = std::get_if<TranslateOp>(&op)) {
            transform = QTransform::fromTranslate(move->dx, move->dy) * transform;
        } else if (const std::optional<Rect> filled = opaqueRectangleOf(op);
                   filled && filled->isFinite()) {
            const QRectF device = transform.mapRect(toQRectF(*filled));
            // The whole pixels inside, less one all round (right and bottom are inclusive).
            const int left = int(std::ceil(device.left())) + 1;
            const int top = int(std::ceil(device.top())) + 1;
            const int right = int(std::floor(device.right())) - 2;
            const int bottom = int(std::floor(device.bottom())) - 2;
            const QRect inside(QPoint(left, top), QPoint(right, bottom));
            if (!inside.isEmpty())
                covered |= inside;
        } else if (const auto* draw = std::get_if<DrawLayerOp>(&op); draw && draw->layer) {
            const DisplayList* picture =
                scene ? scene->pictureOf(draw->layer.get()) : draw->layer->picture().get();
            if (picture)
                covered |= opaqueCoverOf(
                    *picture,
                    QTransform::fromTranslate(draw->offset.dx, draw->offset.dy) * transform, scene);
            break;
        } else {
            break;
        }
        if (transform.type() > QTransform::TxScale)
            break;
    }
    return covered;
}

// An offscreen target: the root image, a save layer, a draw that needs a blend kernel, or the
// content of an anti-aliased clip.
struct Surface {
    QImage owned;
    QImage* image = nullptr; // `owned`, or the root target
    std::unique_ptr<QPainter> painter;
    QPoint origin; // in root device pixels
    double opacity = 1.0;
    BlendMode blend = BlendMode::srcOver;
    std::shared_ptr<const ColorFilter> colorFilter;
    std::shared_ptr<const ImageFilter> imageFilter;
    double filterScale = 1.0;
    std::optional<QPainterPath> mask; // in this surface's pixels
    // A layer sampled through a transform (root device pixels to root device pixels) when it is
    // composited, nearest or smoothly; the cull rectangle and damage of the frame around it.
    std::optional<QTransform> sampling;
    bool smoothSampling = true;
    QRect cullBefore;
    std::vector<QRect> damageBefore;
    // An anti-aliased clip's content holds a copy of what lies behind it (see seeDestination).
    bool holdsDestination = false;
    // Whether the painter clips to nothing but the surface's own pixels (the root: the damage)
    // and `clipRect` (root device pixels; none when unset); then images and fills are blended
    // straight into the pixels within those rectangles (visitClipRects).
    bool clipKnown = true;
    std::optional<QRect> clipRect;
    // For a single draw: how much of each pixel the shape covers (blend kernels that are not
    // linear in coverage need it).
    std::optional<QImage> coverage;
    bool discard = false; // nothing of it can be visible
};

struct SaveEntry {
    std::size_t surfacesAtStart;
    bool isLayer;
    Matrix4 matrix;
    // The clip of the surface that was current, as Surface keeps it.
    bool clipKnown = false;
    std::optional<QRect> clipRect{};
};

// How a shader fills: a brush, possibly limited to a region (decal), or nothing at all.
struct ShaderFill {
    QBrush brush;
    std::optional<QPainterPath> clip;
    bool nothing = false;
};

class Player {
public:
    // `shown`: the device pixels of the damage that this raster keeps, when backdrop filters
    // need to be drawn only there (see rasterizeInto).
    // `opaqueCover`: device pixels the list paints over opaquely before anything else.
    Player(QImage& target, const RasterOptions& options, const QTransform& rootTransform,
           const Matrix4& rootMatrix, const std::optional<QRegion>& shown = std::nullopt,
           const QRegion& opaqueCover = {})
        : m_options(options)
        , m_targetRect(QPoint(0, 0), target.size())
        , m_rootTransform(rootTransform)
        , m_matrix(rootMatrix)
    {
        auto root = std::make_unique<Surface>();
        root->image = &target;
        root->painter = std::make_unique<QPainter>(&target);
        m_cullRect = m_targetRect;
        if (options.damage) {
            m_cullRect &= options.damage->boundingRect();
            for (const QRect& r : *options.damage & m_targetRect)
                m_damageRects.push_back(r);
            root->painter->setClipRegion(*options.damage);
            m_rootClipRects = m_damageRects;
        } else {
            m_rootClipRects.push_back(m_targetRect);
        }
        if (shown) {
            for (const QRect& r : *shown & m_targetRect)
                m_shownRects.push_back(r);
        }
        if (options.background) {
            root->painter->setCompositionMode(QPainter::CompositionMode_Source);
            const QRegion area =
                (options.damage ? *options.damage & m_targetRect : QRegion(m_targetRect)) -
                opaqueCover;
            for (const QRect& r : area)
                root->painter->fillRect(r, toQColor(*options.background));
            root->painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        root->painter->setTransform(rootTransform);
        m_surfaces.push_back(std::move(root));
    }

    ~Player()
    {
        while (!m_saves.empty())
            restore();
        while (m_surfaces.size() > 1)
            closeSurface();
        m_surfaces.front()->painter->end();
    }

    void play(const DisplayList& list)
    {
        const QTransform base = globalTransform();
        // Op bounds are in the list's coordinates; nested lists restore the outer base after.
        const QTransform outerBase = m_listBase;
        m_listBase = base;
        m_playing.push_back({&list, 0});
        const std::vector<DisplayOp>& ops = list.ops();
        const std::vector<Rect>& bounds = list.opBounds();
        for (std::size_t i = 0; i < ops.size(); ++i) {
            const DisplayOp& op = ops[i];
            m_playing.back().index = i;
            const bool hidden = !isVisible(base, bounds[i]);
            if (std::holds_alternative<SaveLayerOp>(op)) {
                if (hidden) {
                    i = indexAfterRestore(list, i) - 1;
                    continue;
                }
            } else if (std::holds_alternative<SaveBackfaceCullOp>(op)) {
                if (isTurnedAway()) {
                    i = indexAfterRestore(list, i) - 1;
                    continue;
                }
            } else if (isDraw(op) && hidden) {
                continue;
            }
            playOp(op, bounds[i]);
        }
        m_playing.pop_back();
        m_listBase = outerBase;
    }

private:
    static bool isDraw(const DisplayOp& op)
    {
        return !(std::holds_alternative<SaveOp>(op) || std::holds_alternative<RestoreOp>(op) ||
                 std::holds_alternative<SaveBackfaceCullOp>(op) ||
                 std::holds_alternative<TranslateOp>(op) ||
                 std::holds_alternative<TransformOp>(op) ||
                 std::holds_alternative<ClipRectOp>(op) ||
                 std::holds_alternative<ClipRRectOp>(op) || std::holds_alternative<ClipPathOp>(op));
    }

    // Culls every op of every list played: a frame's damage walk asks it of each of the
    // hundreds of layers on a screen, against each of the damage's rectangles.
    bool isVisible(const QTransform& base, const Rect& bounds) const
    {
        if (bounds.isEmpty() || !bounds.isFinite())
            return false;
        const QRect device = alignedDeviceRect(base, bounds).adjusted(-1, -1, 1, 1);
        if (!overlap(device, m_cullRect))
            return false;
        // Damage in places far apart: what lies between them draws nothing that shows. Inside a
        // layer whose filter moves pixels, content between them may still reach what shows.
        if (m_damageRects.size() <= 1 || insideMovingFilter())
            return true;
        for (const QRect& r : m_damageRects) {
            if (overlap(device, r))
                return true;
        }
        return false;
    }

    // QRect::intersects for rectangles that are not empty, inline.
    static bool overlap(const QRect& a, const QRect& b)
    {
        return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() &&
               b.top() <= a.bottom() && !a.isEmpty() && !b.isEmpty();
    }

    // t.mapRect(toQRectF(r)).toAlignedRect(), computed as Qt computes it (the same arithmetic,
    // so the same pixels) without its calls for a transform that only moves or scales.
    static QRect alignedDeviceRect(const QTransform& t, const Rect& r)
    {
        const QTransform::TransformationType type = t.type();
        if (type > QTransform::TxScale)
            return t.mapRect(toQRectF(r)).toAlignedRect();
        double x = r.left + t.dx(), y = r.top + t.dy(), w = r.width(), h = r.height();
        if (type == QTransform::TxScale) {
            x = t.m11() * r.left + t.dx();
            y = t.m22() * r.top + t.dy();
            w = t.m11() * w;
            h = t.m22() * h;
            if (w < 0) {
                w = -w;
                x -= w;
            }
            if (h < 0) {
                h = -h;
                y -= h;
            }
        }
        const int xmin = int(std::floor(x)), xmax = int(std::ceil(x + w));
        const int ymin = int(std::floor(y)), ymax = int(std::ceil(y + h));
        return QRect(xmin, ymin, xmax - xmin, ymax - ymin);
    }

    // A layer drawn as it is and then sampled through its filter's transform: its surface holds
    // the content where it lies before the transform (`content` is where it lands), and culling
    // follows that surface until the layer is composited.
    void saveSampledLayer(const SaveLayerOp& o, const Rect& content)
    {
        const QTransform global = globalTransform();
        bool invertible = false;
        const QTransform toDevice = global.inverted(&invertible);
        const QTransform sampling =
            toDevice * toQTransform(o.paint.imageFilter->transform()) * global;
        bool samplingInvertible = false;
        const QTransform back = sampling.inverted(&samplingInvertible);
        QRect bounds;
        if (invertible && samplingInvertible && content.isFinite() && !content.isEmpty()) {
            // Where the content lies before sampling, no bigger than the frame around the target.
            const QRect landed = globalClipBounds() & m_listBase.mapRect(toQRectF(content))
                                                          .toAlignedRect()
                                                          .adjusted(-1, -1, 1, 1);
            const QRect frame = m_targetRect.adjusted(-m_targetRect.width(), -m_targetRect.height(),
                                                      m_targetRect.width(), m_targetRect.height());
            if (!landed.isEmpty())
                bounds = back.mapRect(QRectF(landed)).toAlignedRect().adjusted(-1, -1, 1, 1) &
                         frame;
        }
        Surface& layer = openSurface(bounds, o.paint.color.opacity(), o.paint.blendMode, {});
        layer.colorFilter = o.paint.colorFilter;
        layer.sampling = sampling;
        layer.smoothSampling = o.paint.imageFilter->quality() != FilterQuality::none;
        layer.cullBefore = m_cullRect;
        layer.damageBefore = std::move(m_damageRects);
        m_damageRects.clear();
        m_cullRect = bounds;
    }

    // The part of `bounds` (root device pixels) that the damage touches: a layer needs no pixels
    // that are clipped away, and a backdrop blurred over all of a wide panel for a small change
    // would cost the most of the frame.
    QRect withinDamage(const QRect& bounds) const
    {
        if (m_damageRects.size() <= 1 || insideMovingFilter())
            return bounds;
        QRect touched;
        for (const QRect& r : m_damageRects)
            touched |= r & bounds;
        return touched;
    }

    // The part of a backdrop layer's `bounds` (root device pixels) whose pixels the raster
    // keeps. Inside a layer that moves or transforms pixels, all of them may be seen.
    QRect shownPartOfBackdrop(const QRect& bounds) const
    {
        if (m_shownRects.empty() || insideMovingFilter())
            return bounds;
        for (const auto& s : m_surfaces) {
            if (s->sampling)
                return bounds;
        }
        QRect touched;
        for (const QRect& r : m_shownRects)
            touched |= r & bounds;
        return touched;
    }

    bool insideMovingFilter() const
    {
        for (const auto& s : m_surfaces) {
            if (s->imageFilter && !s->imageFilter->isColorOnly())
                return true;
        }
        return false;
    }

    bool isTurnedAway() const
    {
        const double z = m_matrix.entry(2, 2);
        return std::isnan(z) || z < 0;
    }

    Surface& surface() { return *m_surfaces.back(); }
    QPainter& p() { return *m_surfaces.back()->painter; }

    // The current transform from logical coordinates to root device pixels.
    QTransform globalTransform()
    {
        const Surface& s = surface();
        return p().transform() * QTransform::fromTranslate(s.origin.x(), s.origin.y());
    }

    // The current clip's bounds in root device pixels.
    QRect globalClipBounds()
    {
        QRect bounds = m_cullRect;
        const Surface& s = surface();
        bounds &= QRect(s.origin, s.image->size());
        if (p().hasClipping()) {
            const QRectF clip = globalTransform().mapRect(p().clipBoundingRect());
            bounds &= clip.toAlignedRect();
        }
        return bounds;
    }

    QRect deviceRect(const Rect& local)
    {
        return globalTransform().mapRect(toQRectF(local)).toAlignedRect().adjusted(-1, -1, 1, 1);
    }

    void playOp(const DisplayOp& op, const Rect& opBounds)
    {
        std::visit(Overloaded{
                       [&](const SaveOp&) { save(); },
                       [&](const SaveLayerOp& o) { saveLayer(o, opBounds); },
                       [&](const SaveBackfaceCullOp&) { save(); },
                       [&](const RestoreOp&) { restore(); },
                       [&](const TranslateOp& o) {
                           p().translate(o.dx, o.dy);
                           m_matrix.translate(o.dx, o.dy);
                       },
                       [&](const TransformOp& o) { transform(o.matrix); },
                       [&](const ClipRectOp& o) { clipRect(o.rect, o.antiAlias); },
                       [&](const ClipRRectOp& o) {
                           if (o.rrect.isRect())
                               clipRect(o.rrect.rect, o.antiAlias);
                           else
                               clipShape(rrectPath(o.rrect), o.antiAlias);
                       },
                       [&](const ClipPathOp& o) { clipShape(o.path, o.antiAlias); },
                       [&](const DrawRectOp& o) {
                           const Rect rect = visiblePartOf(o.paint, o.rect);
                           draw(
                               o.paint, rect,
                               [&] {
                                   QPainterPath path;
                                   path.addRect(toQRectF(rect));
                                   return path;
                               },
                               [&](QPainter& q) { fillRect(q, rect); });
                       },
                       [&](const DrawRRectOp& o) {
                           const Rect visible =
                               o.rrect.isRect() ? visiblePartOf(o.paint, o.rrect.rect)
                                                : o.rrect.rect;
                           if (!(visible == o.rrect.rect)) {
                               draw(
                                   o.paint, visible,
                                   [&] {
                                       QPainterPath path;
                                       path.addRect(toQRectF(visible));
                                       return path;
                                   },
                                   [&](QPainter& q) { fillRect(q, visible); });
                               return;
                           }
                           const QPainterPath path = rrectPath(o.rrect);
                           draw(
                               o.paint, o.rrect.rect, [&] { return path; },
                               [&](QPainter& q) { drawPath(q, path); });
                       },
                       [&](const DrawDRRectOp& o) {
                           QPainterPath path = rrectPath(o.outer);
                           path.addPath(rrectPath(o.inner));
                           path.setFillRule(Qt::OddEvenFill);
                           draw(
                               o.paint, o.outer.rect, [&] { return path; },
                               [&](QPainter& q) { drawPath(q, path); });
                       },
                       [&](const DrawOvalOp& o) {
                           draw(
                               o.paint, o.rect,
                               [&] {
                                   QPainterPath path;
                                   path.addEllipse(toQRectF(o.rect));
                                   return path;
                               },
                               [&](QPainter& q) { drawEllipse(q, toQRectF(o.rect)); });
                       },
                       [&](const DrawArcOp& o) { drawArc(o); },
                       [&](const DrawLineOp& o) {
                           Paint stroke = o.paint;
                           stroke.style = PaintStyle::stroke;
                           draw(
                               stroke, Rect::fromPoints(o.p1, o.p2),
                               [&] {
                                   QPainterPath path(toQPointF(o.p1));
                                   path.lineTo(toQPointF(o.p2));
                                   return path;
                               },
                               [&](QPainter& q) { q.drawLine(toQPointF(o.p1), toQPointF(o.p2)); });
                       },
                       [&](const DrawPathOp& o) {
                           if (const std::optional<Rect> rect = rectangleOf(o.path)) {
                               const Rect visible = visiblePartOf(o.paint, *rect);
                               if (!(visible == *rect)) {
                                   QPainterPath part;
                                   part.addRect(toQRectF(visible));
                                   draw(
                                       o.paint, visible, [&] { return part; },
                                       [&](QPainter& q) {
                                           if (!fillOpaqueRectWithinKnownClip(q, visible))
                                               drawPath(q, part);
                                       });
                                   return;
                               }
                           }
                           const QRectF b = o.path.boundingRect();
                           draw(
                               o.paint, Rect::fromLTRB(b.left(), b.top(), b.right(), b.bottom()),
                               [&] { return o.path; }, [&](QPainter& q) { drawPath(q, o.path); });
                       },
                       [&](const DrawImageRectOp& o) { drawImage(o); },
                       [&](const DrawTextRunOp& o) { drawTextRun(o); },
                       [&](const DrawGlyphRunOp& o) { drawGlyphRun(o); },
                       [&](const DrawColorOp& o) { drawColor(o, opBounds); },
                       [&](const DrawLayerOp& o) { drawLayer(o); },
                   },
                   op);
    }

    // The part of a filled rectangle that lies within the clip's bounds, when the rectangle lies
    // on whole device pixels: the part covers the same pixels, and Qt rasterises an anti-aliased
    // shape whole before clipping it (a screen-wide surface redrawn under a small damage would
    // cost the whole screen's rasterisation). Otherwise the rectangle as it is.
    Rect visiblePartOf(const Paint& paint, const Rect& rect)
    {
        const QTransform t = globalTransform();
        if (paint.style != PaintStyle::fill || paint.maskFilter || !rect.isFinite() ||
            !isPixelAligned(t, rect))
            return rect;
        const QRect device = t.mapRect(toQRectF(rect)).toRect();
        const QRect visible = device & globalClipBounds();
        if (visible == device)
            return rect;
        if (visible.isEmpty())
            return Rect::fromLTWH(rect.left, rect.top, 0, 0);
        const QRectF local = t.inverted().mapRect(QRectF(visible));
        return Rect::fromLTRB(local.left(), local.top(), local.right(), local.bottom());
    }

    // Draws a rectangle with the painter's pen and brush. A tall translucent fill on whole device
    // pixels is drawn in bands of rows: the pixels are the same, and Qt's raster engine splits a
    // fill of many rows over its thread pool, where on a busy machine the frame waits for threads
    // that are not scheduled (opaque fills it writes directly).
    static void fillRect(QPainter& q, const Rect& rect)
    {
        constexpr int kBandRows = 32;
        const QTransform t = q.transform();
        const bool plainFill = q.pen().style() == Qt::NoPen &&
                               q.brush().style() == Qt::SolidPattern && !q.brush().isOpaque();
        if (!plainFill || !rect.isFinite() || !isPixelAligned(t, rect)) {
            q.drawRect(toQRectF(rect));
            return;
        }
        const QRect device = t.mapRect(toQRectF(rect)).toRect();
        if (device.height() <= kBandRows) {
            q.drawRect(toQRectF(rect));
            return;
        }
        q.save();
        q.resetTransform();
        for (int top = device.top(); top <= device.bottom(); top += kBandRows) {
            const int rows = std::min(kBandRows, device.bottom() + 1 - top);
            q.drawRect(QRectF(device.left(), top, device.width(), rows));
        }
        q.restore();
    }

    // State

    void save()
    {
        p().save();
        m_saves.push_back(
            {m_surfaces.size(), false, m_matrix, surface().clipKnown, surface().clipRect});
    }

    void restore()
    {
        if (m_saves.empty())
            return;
        const SaveEntry entry = m_saves.back();
        m_saves.pop_back();
        while (m_surfaces.size() > entry.surfacesAtStart)
            closeSurface();
        if (!entry.isLayer) {
            p().restore();
            surface().clipKnown = entry.clipKnown;
            surface().clipRect = entry.clipRect;
        }
        m_matrix = entry.matrix;
    }

    void transform(const Matrix4& matrix)
    {
        m_matrix.multiply(matrix);
        const QTransform t = toQTransform(matrix);
        // A matrix that is not finite, or flattens everything to a line, shows nothing (until
        // the restore that ends it).
        const double det = t.determinant();
        if (!matrix.isFinite() || !std::isfinite(det) || det == 0) {
            p().setClipRect(QRectF(), Qt::ReplaceClip);
            surface().clipKnown = false;
            return;
        }
        p().setTransform(t, true);
    }

    void saveLayer(const SaveLayerOp& o, const Rect& content)
    {
        m_saves.push_back({m_surfaces.size(), true, m_matrix});
        if (o.paint.imageFilter && o.paint.imageFilter->kind() == ImageFilterKind::matrix) {
            saveSampledLayer(o, content);
            return;
        }
        const double scale = lengthScale(globalTransform());
        QRect bounds = globalClipBounds();
        const double outset =
            o.paint.imageFilter ? std::ceil(o.paint.imageFilter->outset() * scale) : 0;
        if (outset > 0) {
            // A filter that moves colour needs the content around what shows.
            const int d = int(std::min(outset, 3 * kMaxBlurSigma));
            bounds = bounds.adjusted(-d, -d, d, d) &
                     QRect(surface().origin, surface().image->size()).adjusted(-d, -d, d, d);
            if (o.bounds) {
                const bool decal = o.paint.imageFilter->kind() == ImageFilterKind::blur &&
                                   o.paint.imageFilter->tileMode() == TileMode::decal;
                bounds &=
                    decal ? deviceRect(*o.bounds).adjusted(-d, -d, d, d) : deviceRect(*o.bounds);
            }
        } else if (o.bounds) {
            bounds &= deviceRect(*o.bounds);
        }
        if (o.backdrop)
            seeDestination();
        // A plain layer (opacity, blend) needs no pixels beyond what its content covers; without
        // this, every translucent child of a large damage area would composite all of it.
        if (!o.paint.imageFilter && !o.paint.colorFilter && !o.backdrop && content.isFinite())
            bounds &= m_listBase.mapRect(toQRectF(content)).toAlignedRect().adjusted(-1, -1, 1, 1);
        if (!o.paint.imageFilter)
            bounds = withinDamage(bounds);
        if (o.backdrop)
            bounds = shownPartOfBackdrop(bounds);
        Surface& layer = openSurface(bounds, o.paint.color.opacity(), o.paint.blendMode, {});
        layer.colorFilter = o.paint.colorFilter;
        layer.imageFilter = o.paint.imageFilter;
        layer.filterScale = scale;
        if (o.backdrop && !layer.discard)
            fillWithCachedBackdrop(layer, *o.backdrop, scale);
    }

    // The filtered backdrop from the cache when everything drawn before it is what it was when
    // the cache took it. Only a raster of the whole target over a background qualifies: with
    // damage or without a background, pixels come from earlier frames, and with damage layers
    // hold only what the damage needs.
    void fillWithCachedBackdrop(Surface& layer, const ImageFilter& filter, double scale)
    {
        RasterCache* cache = m_options.cache;
        if (!cache || !m_options.scene || m_options.damage || !m_options.background) {
            fillWithBackdrop(layer, filter, scale);
            return;
        }
        const std::uint64_t key = backdropKey(layer);
        if (const QImage* cached = cache->findBackdrop(key)) {
            ++cache->stats().backdropHits;
            QPainter& q = *layer.painter;
            q.save();
            q.resetTransform();
            q.setCompositionMode(QPainter::CompositionMode_Source);
            q.drawImage(0, 0, *cached);
            q.restore();
            return;
        }
        ++cache->stats().backdropMisses;
        fillWithBackdrop(layer, filter, scale);
        // A copy: the layer's painter keeps drawing into its own pixels.
        cache->storeBackdrop(key, layer.owned.copy());
    }

    // What a backdrop layer starts with depends on all that was drawn before it: the ops of
    // every list being played up to here (a list's ops never change, so its id and the op's
    // index name them), the pictures of the layers they drew, the layer's place and the frame.
    std::uint64_t backdropKey(const Surface& layer) const
    {
        std::uint64_t key = hashMix(0x6264, bitsOf(m_options.devicePixelRatio));
        key = hashMix(key, m_options.background->value());
        key = hashMix(key, (std::uint64_t(m_targetRect.width()) << 32) |
                               std::uint64_t(m_targetRect.height()));
        for (double v : {m_rootTransform.m11(), m_rootTransform.m12(), m_rootTransform.m21(),
                         m_rootTransform.m22(), m_rootTransform.dx(), m_rootTransform.dy()})
            key = hashMix(key, bitsOf(v));
        for (const Playing& playing : m_playing) {
            key = hashMix(key, playing.list->id());
            key = hashMix(key, playing.index);
            const std::vector<DisplayOp>& ops = playing.list->ops();
            for (std::size_t i = 0; i < playing.index && playing.list->traits().drawsLayers; ++i) {
                const auto* draw = std::get_if<DrawLayerOp>(&ops[i]);
                if (!draw || !draw->layer)
                    continue;
                const DisplayList* picture = pictureOf(*draw->layer);
                key = hashMix(key, picture ? m_options.scene->contentHash(*picture) : 0);
            }
        }
        key = hashMix(key, (std::uint64_t(std::uint32_t(layer.origin.x())) << 32) |
                               std::uint32_t(layer.origin.y()));
        key = hashMix(key, (std::uint64_t(layer.owned.width()) << 32) |
                               std::uint64_t(layer.owned.height()));
        return key;
    }

    // The layer starts as the filtered copy of what its parent holds behind it.
    void fillWithBackdrop(Surface& layer, const ImageFilter& filter, double scale)
    {
        const int reach = int(std::ceil(std::min(filter.outset() * scale, 3 * kMaxBlurSigma)));
        const QRect wanted =
            QRect(layer.origin, layer.owned.size()).adjusted(-reach, -reach, reach, reach);
        QRect available;
        QImage backdrop = pixelsBehind(m_surfaces.size() - 2, wanted, available);
        if (available.isEmpty())
            return;
        QPoint at = available.topLeft();
        if (filter.kind() == ImageFilterKind::compose && filter.outer()->isColorOnly()) {
            // Only the blur needs the surroundings; the colour filter runs on what shows.
            filter.inner()->applyTo(backdrop, scale);
            const QRect shown = QRect(layer.origin, layer.owned.size()) & available;
            backdrop = backdrop.copy(shown.translated(-available.topLeft()));
            at = shown.topLeft();
            filter.outer()->applyTo(backdrop, scale);
        } else {
            filter.applyTo(backdrop, scale);
        }
        QPainter& q = *layer.painter;
        q.save();
        q.resetTransform();
        q.setCompositionMode(QPainter::CompositionMode_Source);
        q.drawImage(at - layer.origin, backdrop);
        q.restore();
    }

    // What surface `index` shows in `wanted` (root device pixels), together with what lies around
    // it: an anti-aliased clip's surface covers only the clip, so a blur reaching past it reads
    // the surfaces below. `available` is the part of `wanted` that any surface holds.
    QImage pixelsBehind(std::size_t index, const QRect& wanted, QRect& available)
    {
        std::size_t base = index;
        while (base > 0 && m_surfaces[base]->holdsDestination)
            --base;
        const Surface& bottom = *m_surfaces[base];
        available = wanted & QRect(bottom.origin, bottom.image->size());
        if (available.isEmpty())
            return {};
        QImage pixels = bottom.image->copy(available.translated(-bottom.origin));
        if (base == index)
            return pixels;
        QPainter q(&pixels);
        q.setCompositionMode(QPainter::CompositionMode_Source);
        for (std::size_t i = base + 1; i <= index; ++i) {
            const Surface& s = *m_surfaces[i];
            q.drawImage(s.origin - available.topLeft(), *s.image);
        }
        return pixels;
    }

    // An anti-aliased clip draws its content into a surface of its own, faded in by the clip's
    // coverage on close. For source-over drawing, content drawn alone and then faded in equals
    // content drawn over what lies behind and faded between the two, and the first costs
    // nothing more. A blend mode or a backdrop must see what lies behind, so before one the
    // current surface (and every clip surface it lies in) takes a copy of what lies behind it,
    // under what it already holds.
    void seeDestination() { seeDestination(m_surfaces.size() - 1); }

    void seeDestination(std::size_t index)
    {
        Surface& s = *m_surfaces[index];
        if (index == 0 || !s.mask || s.holdsDestination || s.discard)
            return;
        seeDestination(index - 1);
        const Surface& parent = *m_surfaces[index - 1];
        s.holdsDestination = true;
        if (canComposite(s.owned, *parent.image)) {
            compositePixels(s.owned, parent.origin - s.origin, *parent.image,
                            PorterDuff::destinationOver);
            return;
        }
        QPainter& q = *s.painter;
        q.save();
        q.resetTransform();
        q.setClipping(false);
        q.setOpacity(1.0);
        q.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        q.drawImage(parent.origin - s.origin, *parent.image);
        q.restore();
    }

    void clipRect(const Rect& rect, bool antiAlias)
    {
        const QTransform t = globalTransform();
        if (antiAlias && !isPixelAligned(t, rect)) {
            QPainterPath path;
            path.addRect(toQRectF(rect));
            clipShape(path, true);
            return;
        }
        p().setClipRect(toQRectF(rect), Qt::IntersectClip);
        // A rectangle on whole pixels clips to exactly those; Qt's rounding of others is its own.
        Surface& s = surface();
        if (s.clipKnown && isPixelAligned(t, rect)) {
            const QRect device = t.mapRect(toQRectF(rect)).toRect();
            s.clipRect = s.clipRect ? *s.clipRect & device : device;
        } else {
            s.clipKnown = false;
        }
    }

    static bool isPixelAligned(const QTransform& t, const Rect& rect)
    {
        if (t.type() > QTransform::TxScale)
            return false;
        const QRectF mapped = t.mapRect(toQRectF(rect));
        return nearInteger(mapped.left()) && nearInteger(mapped.top()) &&
               nearInteger(mapped.right()) && nearInteger(mapped.bottom());
    }

    void clipShape(const QPainterPath& path, bool antiAlias)
    {
        if (!antiAlias) {
            p().setClipPath(path, Qt::IntersectClip);
            surface().clipKnown = false;
            return;
        }
        const QPainterPath global = globalTransform().map(path);
        const QRect bounds =
            withinDamage(globalClipBounds() & global.boundingRect().toAlignedRect());
        Surface& s = openSurface(bounds, 1.0, BlendMode::srcOver, {});
        s.mask = global.translated(-s.origin.x(), -s.origin.y());
    }

    // Starts drawing into a new surface covering `bounds` (root device pixels) with the current
    // transform.
    Surface& openSurface(const QRect& bounds, double opacity, BlendMode blend,
                         std::optional<QPainterPath> globalMask)
    {
        const QTransform global = globalTransform();
        auto s = std::make_unique<Surface>();
        s->origin = bounds.topLeft();
        s->opacity = opacity;
        s->blend = blend;
        s->discard = bounds.isEmpty() || opacity <= 0;
        const QSize size = s->discard ? QSize(1, 1) : bounds.size();
        s->owned = QImage(size, QImage::Format_ARGB32_Premultiplied);
        s->owned.fill(Qt::transparent);
        s->image = &s->owned;
        s->painter = std::make_unique<QPainter>(&s->owned);
        s->painter->setTransform(global *
                                 QTransform::fromTranslate(-s->origin.x(), -s->origin.y()));
        if (globalMask)
            s->mask = globalMask->translated(-s->origin.x(), -s->origin.y());
        if (s->discard) {
            s->painter->setClipRect(QRect(), Qt::ReplaceClip);
            s->clipKnown = false;
        }
        m_surfaces.push_back(std::move(s));
        return *m_surfaces.back();
    }

    void closeSurface()
    {
        std::unique_ptr<Surface> s = std::move(m_surfaces.back());
        m_surfaces.pop_back();
        const QImage mask = s->mask && !s->discard ? maskOf(*s) : QImage();
        // Content over what lies behind it is masked as it is faded in.
        if (!mask.isNull() && !s->holdsDestination)
            applyMask(*s, mask);
        s->painter->end();
        if (s->sampling) {
            m_cullRect = s->cullBefore;
            m_damageRects = std::move(s->damageBefore);
        }
        if (s->discard)
            return;
        if (s->holdsDestination) {
            fadeIn(s->owned, s->origin, mask);
            return;
        }
        if (s->colorFilter)
            s->colorFilter->applyTo(s->owned);
        if (s->sampling) {
            compositeSampled(*s);
            return;
        }
        if (s->imageFilter)
            s->imageFilter->applyTo(s->owned, s->filterScale);
        composite(s->owned, s->origin, s->blend, s->opacity, s->coverage ? &*s->coverage : nullptr);
    }

    // Draws a sampled layer's pixels onto the current surface through the layer's transform.
    void compositeSampled(const Surface& layer)
    {
        Surface& parent = surface();
        QPainter& q = *parent.painter;
        q.save();
        q.setTransform(QTransform::fromTranslate(layer.origin.x(), layer.origin.y()) *
                       *layer.sampling *
                       QTransform::fromTranslate(-parent.origin.x(), -parent.origin.y()));
        q.setRenderHint(QPainter::SmoothPixmapTransform, layer.smoothSampling);
        q.setRenderHint(QPainter::Antialiasing, layer.smoothSampling);
        q.setOpacity(layer.opacity);
        q.setCompositionMode(compositionMode(layer.blend));
        q.drawImage(QPointF(0, 0), layer.owned);
        q.restore();
    }

    // Draws an image (root device pixels at `origin`) onto the current surface through its clip.
    void composite(const QImage& image, QPoint origin, BlendMode blend, double opacity,
                   const QImage* coverage = nullptr)
    {
        if (blend != BlendMode::srcOver)
            seeDestination();
        Surface& parent = surface();
        QPainter& q = *parent.painter;
        const QPoint at = origin - parent.origin;
        if (blend == BlendMode::srcOver && opacity == 1.0) {
            if (!drawImageWithinKnownClip(q, at, image))
                drawImageUntransformed(q, at, image);
            return;
        }
        q.save();
        q.resetTransform();
        if (needsBlendKernel(blend)) {
            // The kernels write pixels; a copy blended aside and drawn back in source mode keeps
            // the parent's clip.
            const QRect area = QRect(at, image.size()) & QRect(QPoint(0, 0), parent.image->size());
            if (!area.isEmpty()) {
                QImage combined = parent.image->copy(area);
                blendImage(combined, at - area.topLeft(), image, blend, opacity, coverage);
                q.setCompositionMode(QPainter::CompositionMode_Source);
                drawImageInBands(q, area.topLeft(), combined);
            }
        } else {
            q.setOpacity(opacity);
            q.setCompositionMode(compositionMode(blend));
            drawImageInBands(q, at, image);
        }
        q.restore();
    }

    // Draws `image` over what lies beneath at `at` (the current surface's pixels) within the
    // painter's clip when it is known (visitClipRects): one rectangle of it at a time with the
    // painter's own clip switched off, which Qt blends with its loops for a clip of one rectangle
    // rather than span by span as for a region. The pixels are the same. Returns false, drawing
    // nothing, when the clip is not known or the painter does not draw in plain source-over.
    // A rectangle on whole device pixels filled in one opaque colour (the part of a screen's
    // surface that the damage shows): its pixels become the colour wherever the clip lets it
    // through, so it is filled one clip rectangle at a time with the clip off, as Qt fills a
    // rectangle, instead of as a shape, whose coverage would be made (and kept, crowding out
    // the shapes drawn in every frame) anew for every damage. Returns false, drawing nothing,
    // when the clip is unknown or the fill is not that.
    bool fillOpaqueRectWithinKnownClip(QPainter& q, const Rect& rect)
    {
        const QTransform transform = q.transform();
        if (!surface().clipKnown || q.opacity() != 1.0 ||
            q.compositionMode() != QPainter::CompositionMode_SourceOver ||
            q.pen().style() != Qt::NoPen || q.brush().style() != Qt::SolidPattern ||
            !q.brush().isOpaque() || !rect.isFinite() || !isPixelAligned(transform, rect))
            return false;
        const QRect device = transform.mapRect(toQRectF(rect)).toRect();
        const QColor color = q.brush().color();
        const bool clipping = q.hasClipping();
        q.resetTransform();
        q.setClipping(false);
        visitClipRects([&](const QRect& within) {
            const QRect part = within & device;
            if (!part.isEmpty())
                q.fillRect(part, color);
        });
        q.setClipping(clipping);
        q.setTransform(transform);
        return true;
    }

    bool drawImageWithinKnownClip(QPainter& q, QPoint at, const QImage& image)
    {
        if (!surface().clipKnown || q.opacity() != 1.0 ||
            q.compositionMode() != QPainter::CompositionMode_SourceOver)
            return false;
        const QTransform transform = q.transform();
        const bool clipping = q.hasClipping();
        q.resetTransform();
        q.setClipping(false);
        const QRect placed(at, image.size());
        visitClipRects([&](const QRect& within) {
            const QRect part = within & placed;
            if (!part.isEmpty())
                q.drawImage(part.topLeft(), image, part.translated(-at));
        });
        q.setClipping(clipping);
        q.setTransform(transform);
        return true;
    }

    // Draws `image` over what lies beneath at `at` (device pixels of the painter's surface,
    // whatever its transform), through its clip. Without a save of the painter's whole state (a
    // glyph run's or a shape's pixels are drawn this way several hundred times a frame); the
    // painter's opacity and mode are what the Player keeps outside its own saves: 1 and
    // source-over.
    static void drawImageUntransformed(QPainter& q, QPoint at, const QImage& image)
    {
        if (q.opacity() != 1.0 || q.compositionMode() != QPainter::CompositionMode_SourceOver) {
            q.save();
            q.setOpacity(1.0);
            q.setCompositionMode(QPainter::CompositionMode_SourceOver);
            q.resetTransform();
            drawImageInBands(q, at, image);
            q.restore();
            return;
        }
        const QTransform transform = q.transform();
        q.resetTransform();
        drawImageInBands(q, at, image);
        q.setTransform(transform);
    }

    // Draws a path with the painter's pen and brush: a small shape filled in one colour from its
    // kept coverage when it can be (fillFromKeptCoverage), directly otherwise.
    void drawPath(QPainter& q, const QPainterPath& path)
    {
        if (!fillFromKeptCoverage(q, path))
            q.drawPath(path);
    }

    // Draws an ellipse with the painter's pen and brush, from kept coverage as drawPath does.
    void drawEllipse(QPainter& q, const QRectF& rect)
    {
        if (mayFillFromKeptCoverage(q)) {
            QPainterPath path;
            path.addEllipse(rect);
            if (fillFromKeptCoverage(q, path, &rect))
                return;
        }
        q.drawEllipse(rect);
    }

    // Whether the painter fills in a way kept coverage can reproduce: one colour, anti-aliased,
    // no pen, full opacity, source-over, within a cache.
    bool mayFillFromKeptCoverage(const QPainter& q) const
    {
        return m_options.cache && q.pen().style() == Qt::NoPen &&
               q.brush().style() == Qt::SolidPattern && q.opacity() == 1.0 &&
               q.compositionMode() == QPainter::CompositionMode_SourceOver &&
               q.testRenderHint(QPainter::Antialiasing);
    }

    // Qt's raster engine fills a shape span by span and splits a fill of more than about a
    // hundred spans (an anti-aliased rounded shape some forty rows tall) over its thread pool,
    // where on a busy machine the frame waits for threads that are not scheduled; and it
    // rasterises the outline again in every frame. A small anti-aliased shape filled in one
    // colour is instead drawn from its coverage, kept in the cache (RasterCache::findFillCoverage)
    // and tinted with the colour, as an image in bands of rows. The pixels are those of the shape
    // filled directly: the coverage is Qt's own (the shape filled in opaque white, placed within
    // the same fraction of a pixel), the tint is Qt's coverage times the premultiplied colour
    // (tintedByCoverage), and the image blends over what lies beneath as the fill's spans do.
    // Returns false when the path must be drawn directly: no cache, a pen, a brush that is not one
    // colour, opacity, another blend, no anti-aliasing, rotation, or a shape too big to keep.
    // With `ellipse`, the path is that ellipse's and the coverage is Qt's fill of the ellipse.
    bool fillFromKeptCoverage(QPainter& q, const QPainterPath& path,
                              const QRectF* ellipse = nullptr)
    {
        RasterCache* cache = m_options.cache;
        if (!mayFillFromKeptCoverage(q))
            return false;
        const QTransform t = q.transform();
        if (t.type() > QTransform::TxScale)
            return false;
        const QRectF device = t.mapRect(ellipse ? *ellipse : path.controlPointRect());
        if (!(device.width() > 0 && device.height() > 0) || !std::isfinite(device.left()) ||
            !std::isfinite(device.top()) || !std::isfinite(device.right()) ||
            !std::isfinite(device.bottom()) || std::abs(device.left()) > 1e6 ||
            std::abs(device.top()) > 1e6)
            return false;
        // A pixel of room around the shape, so the coverage image holds every pixel it touches.
        const QPoint whole(int(std::floor(device.left())) - 1, int(std::floor(device.top())) - 1);
        const QSize size(int(std::ceil(device.right())) + 1 - whole.x(),
                         int(std::ceil(device.bottom())) + 1 - whole.y());
        if (qint64(size.width()) * size.height() > kMaxKeptFillPixels)
            return false;
        // Only what the clip lets through is tinted and drawn (a frame's damage is often a sliver
        // of the shapes beneath it).
        const QPoint origin = surface().origin;
        const QRect shown =
            (withinDamage(QRect(whole, size).translated(origin)) & globalClipBounds())
                .translated(-origin);
        if (shown.isEmpty())
            return true;
        const QTransform placement = t * QTransform::fromTranslate(-whole.x(), -whole.y());
        const CoverageShape filledAs = ellipse ? CoverageShape::ellipse : CoverageShape::path;
        const std::uint64_t key = fillCoverageKey(path, placement, size, filledAs);
        const QImage* coverage = cache->findFillCoverage(key, path, placement, filledAs);
        QImage made;
        if (coverage) {
            ++cache->stats().fillCoverageHits;
        } else {
            made = fillCoverage(path, ellipse, placement, size);
            workCounters().pixelsRasterised += qint64(size.width()) * size.height();
            ++cache->stats().fillCoverageMisses;
            cache->storeFillCoverage(key, path, placement, made, filledAs);
            coverage = &made;
        }
        const quint32 color = qPremultiply(q.brush().color().rgba());
        QImage& pixels = *surface().image;
        if (pixels.format() == QImage::Format_ARGB32_Premultiplied && pixels.isDetached() &&
            visitClipRects([&](const QRect& within) {
                fillByCoverage(pixels, whole, *coverage, color, within & shown);
            }))
            return true;
        const QImage tinted = tintedByCoverage(*coverage, shown.translated(-whole), color);
        drawImageUntransformed(q, shown.topLeft(), tinted);
        return true;
    }

    static std::uint64_t fillCoverageKey(const QPainterPath& path, const QTransform& placement,
                                         QSize size, CoverageShape filledAs)
    {
        std::uint64_t key = hashMix(0x66696c6c, std::uint64_t(path.fillRule()));
        key = hashMix(key, std::uint64_t(filledAs));
        key = hashMix(key, (std::uint64_t(size.width()) << 32) | std::uint64_t(size.height()));
        for (double v : {placement.m11(), placement.m22(), placement.dx(), placement.dy()})
            key = hashMix(key, bitsOf(v));
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            key = hashMix(key, std::uint64_t(e.type));
            key = hashMix(key, bitsOf(e.x));
            key = hashMix(key, bitsOf(e.y));
        }
        return key;
    }

    // How much of each pixel the path (or the ellipse, when given) covers, as Qt's raster engine
    // fills it through `placement`: filled in opaque white over transparent, every channel of a
    // pixel is its coverage.
    static QImage fillCoverage(const QPainterPath& path, const QRectF* ellipse,
                               const QTransform& placement, QSize size)
    {
        QImage white(size, QImage::Format_ARGB32_Premultiplied);
        white.fill(Qt::transparent);
        {
            QPainter m(&white);
            m.setRenderHint(QPainter::Antialiasing, true);
            m.setTransform(placement);
            m.setPen(Qt::NoPen);
            m.setBrush(Qt::white);
            if (ellipse)
                m.drawEllipse(*ellipse);
            else
                m.drawPath(path);
        }
        return alphaOf(white);
    }

    // The alpha channel of a premultiplied image as Format_Alpha8, what Qt's conversion gives
    // (whose generic path costs many times this loop).
    static QImage alphaOf(const QImage& image)
    {
        QImage alpha(image.size(), QImage::Format_Alpha8);
        const int width = image.width();
        for (int y = 0; y < image.height(); ++y) {
            const auto* in = reinterpret_cast<const quint32*>(image.constScanLine(y));
            uchar* out = alpha.scanLine(y);
            for (int x = 0; x < width; ++x)
                out[x] = uchar(in[x] >> 24);
        }
        return alpha;
    }

    // Qt's product of a premultiplied pixel and a coverage of 0-255 (BYTE_MUL), channel by
    // channel with its rounding, so the tint equals what a fill's span of that coverage blends.
    static quint32 byteMul(quint32 x, quint32 a)
    {
        quint32 t = (x & 0xff00ff) * a;
        t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
        t &= 0xff00ff;
        x = ((x >> 8) & 0xff00ff) * a;
        x = x + ((x >> 8) & 0xff00ff) + 0x800080;
        x &= 0xff00ff00;
        return x | t;
    }

    // The colour at the coverage of `part` of it (from a table of the colour at every coverage;
    // byteMul gives the colour itself at 255 and nothing at 0).
    static QImage tintedByCoverage(const QImage& coverage, const QRect& part, quint32 premultiplied)
    {
        std::array<quint32, 256> atCoverage;
        for (quint32 c = 0; c < 256; ++c)
            atCoverage[c] = byteMul(premultiplied, c);
        QImage tinted(part.size(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < part.height(); ++y) {
            const uchar* c = coverage.constScanLine(part.top() + y) + part.left();
            auto* out = reinterpret_cast<quint32*>(tinted.scanLine(y));
            for (int x = 0; x < part.width(); ++x)
                out[x] = atCoverage[c[x]];
        }
        return tinted;
    }

    // Draws `image` at `at` (device pixels, no transform). Through a clip that is not one
    // rectangle, or in a mode without its own blend loop, Qt's raster engine draws an image span
    // by span and splits tall images over its thread pool, where on a busy machine the frame waits
    // for threads that are not scheduled; drawn in bands of rows, the pixels are the same.
    static void drawImageInBands(QPainter& q, QPoint at, const QImage& image)
    {
        constexpr int kBandRows = 32;
        const QPainter::CompositionMode mode = q.compositionMode();
        const bool direct = !q.hasClipping() && (mode == QPainter::CompositionMode_SourceOver ||
                                                 mode == QPainter::CompositionMode_Source);
        if (direct || image.height() <= kBandRows) {
            q.drawImage(at, image);
            return;
        }
        for (int top = 0; top < image.height(); top += kBandRows) {
            const int rows = std::min(kBandRows, image.height() - top);
            q.drawImage(at + QPoint(0, top), image, QRect(0, top, image.width(), rows));
        }
    }

    // Replaces the current surface's pixels under `image` (both at `origin` in root device
    // pixels) by a mix of the two: what lies behind where `mask` covers nothing, the image where
    // it covers all. Through the surface's clip: outside it the pixels stay as they are.
    void fadeIn(const QImage& image, QPoint origin, const QImage& mask)
    {
        Surface& parent = surface();
        QPainter& q = *parent.painter;
        const QPoint at = origin - parent.origin;
        if (!canComposite(*parent.image, image) || !canComposite(*parent.image, mask)) {
            fadeInWithQt(image, at, mask);
            return;
        }
        if (!q.hasClipping()) {
            fadeInMasked(*parent.image, at, image, mask);
            return;
        }
        // The mix is made aside and copied back through the clip.
        const QRect area = QRect(at, image.size()) & QRect(QPoint(0, 0), parent.image->size());
        if (area.isEmpty())
            return;
        QImage mixed = parent.image->copy(area);
        fadeInMasked(mixed, at - area.topLeft(), image, mask);
        q.save();
        q.resetTransform();
        q.setOpacity(1.0);
        q.setCompositionMode(QPainter::CompositionMode_Source);
        drawImageInBands(q, area.topLeft(), mixed);
        q.restore();
    }

    // The same with QPainter, for images the loops do not take.
    void fadeInWithQt(const QImage& image, QPoint at, const QImage& mask)
    {
        QImage masked = image;
        {
            QPainter m(&masked);
            m.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            m.drawImage(0, 0, mask);
        }
        QPainter& q = p();
        q.save();
        q.resetTransform();
        q.setOpacity(1.0);
        q.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        q.drawImage(at, mask);
        q.setCompositionMode(QPainter::CompositionMode_Plus);
        q.drawImage(at, masked);
        q.restore();
    }

    // Keeps the surface's pixels only where the anti-aliased mask shape covers them. Composition
    // modes act only where the source is drawn, so the mask is drawn as a whole image (transparent
    // outside the shape) rather than as a path.
    static void applyMask(Surface& s, const QImage& mask)
    {
        if (canComposite(s.owned, mask)) {
            compositePixels(s.owned, {0, 0}, mask, PorterDuff::destinationIn);
            return;
        }
        QPainter& q = *s.painter;
        q.resetTransform();
        q.setClipping(false);
        q.setOpacity(1.0);
        q.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        q.drawImage(0, 0, mask);
    }

    // The coverage of the surface's clip shape; cached by shape and size, as a clipped card looks
    // the same in every frame.
    QImage maskOf(const Surface& s)
    {
        RasterCache* cache = m_options.cache;
        std::uint64_t key = 0;
        if (cache) {
            key = hashMix(0x636c6970,
                          (std::uint64_t(s.owned.width()) << 32) | std::uint64_t(s.owned.height()));
            for (int i = 0; i < s.mask->elementCount(); ++i) {
                const QPainterPath::Element e = s.mask->elementAt(i);
                key = hashMix(key, std::uint64_t(e.type));
                key = hashMix(key, std::uint64_t(std::llround(e.x * 64)));
                key = hashMix(key, std::uint64_t(std::llround(e.y * 64)));
            }
        }
        if (const QImage* cached = cache ? cache->findMask(key) : nullptr) {
            ++cache->stats().maskHits;
            return *cached;
        }
        QImage made(s.owned.size(), QImage::Format_ARGB32_Premultiplied);
        made.fill(Qt::transparent);
        QPainter m(&made);
        m.setRenderHint(QPainter::Antialiasing, true);
        m.fillPath(*s.mask, Qt::black);
        m.end();
        if (cache) {
            ++cache->stats().maskMisses;
            cache->storeMask(key, made);
        }
        return made;
    }

    // Drawing

    using OutlineFn = std::function<QPainterPath()>;
    using DrawFn = std::function<void(QPainter&)>;

    void draw(const Paint& paint, const Rect& localBounds, const OutlineFn& outline,
              const DrawFn& drawFn)
    {
        if (paint.maskFilter && std::isfinite(paint.maskFilter->sigma) &&
            paint.maskFilter->sigma > 0) {
            QPainterPath path = outline();
            if (paint.style == PaintStyle::stroke) {
                QPainterPathStroker stroker(penFor(paint));
                path = stroker.createStroke(path);
            }
            drawBlurredShape(paint, path);
            return;
        }
        Paint plain = paint;
        if (paint.colorFilter && !paint.shader) {
            plain.color = paint.colorFilter->apply(paint.color);
            plain.colorFilter.reset();
        }
        const bool needsLayer = needsBlendKernel(paint.blendMode) || plain.colorFilter;
        if (!needsLayer) {
            drawPlain(plain, localBounds, drawFn);
            return;
        }
        const double spread = paint.style == PaintStyle::stroke ? paint.strokeWidth / 2 + 1 : 1;
        const QRect area = globalClipBounds() & deviceRect(localBounds.inflate(spread));
        Surface& layer = openSurface(area, 1.0, paint.blendMode, {});
        layer.colorFilter = plain.colorFilter;
        plain.blendMode = BlendMode::srcOver;
        plain.colorFilter.reset();
        drawPlain(plain, localBounds, drawFn);
        if (paint.blendMode == BlendMode::modulate && !layer.discard) {
            // Modulating by a transparent pixel clears it, so where the shape does not reach
            // must not count as transparent source.
            QImage coverage(layer.owned.size(), QImage::Format_Alpha8);
            coverage.fill(0);
            QPainter m(&coverage);
            m.setRenderHint(QPainter::Antialiasing, paint.antiAlias);
            m.setTransform(layer.painter->transform());
            QPainterPath shape = outline();
            if (paint.style == PaintStyle::stroke)
                shape = QPainterPathStroker(penFor(paint)).createStroke(shape);
            m.fillPath(shape, Qt::black);
            m.end();
            layer.coverage = std::move(coverage);
        }
        closeSurface();
    }

    void drawPlain(const Paint& paint, const Rect& localBounds, const DrawFn& drawFn)
    {
        if (paint.blendMode != BlendMode::srcOver)
            seeDestination();
        QPainter& q = p();
        const bool shaded = paint.shader != nullptr;
        std::optional<ShaderFill> fill;
        if (shaded) {
            const double spread = paint.style == PaintStyle::stroke ? paint.strokeWidth / 2 + 1 : 1;
            fill = shaderFill(*paint.shader,
                              globalClipBounds() & deviceRect(localBounds.inflate(spread)));
            if (fill->nothing)
                return;
            q.save();
            if (fill->clip)
                q.setClipPath(*fill->clip, Qt::IntersectClip);
            q.setOpacity(q.opacity() * paint.color.opacity());
        }
        q.setRenderHint(QPainter::Antialiasing, paint.antiAlias);
        if (paint.style == PaintStyle::fill) {
            q.setPen(Qt::NoPen);
            if (shaded)
                q.setBrush(fill->brush);
            else
                q.setBrush(toQColor(paint.color));
        } else {
            QPen pen = penFor(paint);
            if (shaded)
                pen.setBrush(fill->brush);
            q.setPen(pen);
            q.setBrush(Qt::NoBrush);
        }
        const bool blended = paint.blendMode != BlendMode::srcOver;
        if (blended)
            q.setCompositionMode(compositionMode(paint.blendMode));
        drawFn(q);
        if (blended)
            q.setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (shaded)
            q.restore();
    }

    // A brush for the shader in the current coordinates; `area` is the part of the root target
    // (device pixels) the fill can reach, for shaders drawn pixel by pixel.
    ShaderFill shaderFill(const Shader& shader, const QRect& area)
    {
        ShaderFill fill;
        if (const std::optional<Color> solid = shader.solidColor()) {
            fill.brush = QBrush(toQColor(*solid));
            return fill;
        }
        const QTransform gradientToLocal =
            shader.transform() ? toQTransform(*shader.transform()) : QTransform();
        const bool decal = shader.tileMode() == TileMode::decal;
        switch (shader.kind()) {
        case ShaderKind::linearGradient: {
            const QPointF from = toQPointF(shader.from());
            const QPointF to = toQPointF(shader.to());
            if (from == to) {
                // No direction: every point lies past the end.
                if (decal)
                    fill.nothing = true;
                else
                    fill.brush = QBrush(toQColor(shader.colors().back()));
                return fill;
            }
            QLinearGradient gradient(from, to);
            gradient.setStops(gradientStops(shader));
            gradient.setSpread(spreadOf(shader.tileMode()));
            fill.brush = QBrush(gradient);
            fill.brush.setTransform(gradientToLocal);
            if (decal) {
                // The band between the lines through both ends, across the gradient.
                const QPointF d = to - from;
                const double length = std::hypot(d.x(), d.y());
                const QPointF normal(-d.y() / length * 1e6, d.x() / length * 1e6);
                QPainterPath band;
                band.moveTo(from + normal);
                band.lineTo(to + normal);
                band.lineTo(to - normal);
                band.lineTo(from - normal);
                band.closeSubpath();
                fill.clip = gradientToLocal.map(band);
            }
            return fill;
        }
        case ShaderKind::radialGradient: {
            if (!(shader.radius() > 0)) {
                if (decal)
                    fill.nothing = true;
                else
                    fill.brush = QBrush(toQColor(shader.colors().back()));
                return fill;
            }
            const QPointF center = toQPointF(shader.center());
            QRadialGradient gradient =
                shader.focal() ? QRadialGradient(center, shader.radius(),
                                                 toQPointF(*shader.focal()), shader.focalRadius())
                               : QRadialGradient(center, shader.radius());
            gradient.setStops(gradientStops(shader));
            gradient.setSpread(spreadOf(shader.tileMode()));
            fill.brush = QBrush(gradient);
            fill.brush.setTransform(gradientToLocal);
            if (decal) {
                QPainterPath circle;
                circle.addEllipse(center, shader.radius(), shader.radius());
                fill.clip = gradientToLocal.map(circle);
            }
            return fill;
        }
        case ShaderKind::sweepGradient:
            return sweepFill(shader, gradientToLocal, area);
        }
        return fill;
    }

    // A sweep gradient drawn pixel by pixel over `area`: each pixel's angle around the centre,
    // in the gradient's own coordinates, picks a colour of the ramp.
    ShaderFill sweepFill(const Shader& shader, const QTransform& gradientToLocal, const QRect& area)
    {
        ShaderFill fill;
        const QTransform localToDevice = globalTransform();
        bool invertible = false;
        const QTransform deviceToGradient = (gradientToLocal * localToDevice).inverted(&invertible);
        const double span = shader.endAngle() - shader.startAngle();
        if (area.isEmpty() || !invertible || !(span > 0)) {
            fill.nothing = true;
            return fill;
        }
        RasterCache& cache = m_options.cache ? *m_options.cache : RasterCache::current();
        const std::vector<std::uint32_t>& ramp = cache.sweepRamp(shader);
        QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
        const double cx = shader.center().dx;
        const double cy = shader.center().dy;
        for (int y = 0; y < area.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < area.width(); ++x) {
                const QPointF g =
                    deviceToGradient.map(QPointF(area.left() + x + 0.5, area.top() + y + 0.5));
                double angle = std::atan2(g.y() - cy, g.x() - cx);
                if (angle < 0)
                    angle += 2 * std::numbers::pi;
                const std::optional<double> t = shader.tiled((angle - shader.startAngle()) / span);
                line[x] = t ? ramp[std::size_t(std::lround(*t * (RasterCache::kRampSize - 1)))] : 0;
            }
        }
        fill.brush = QBrush(image);
        // The image's pixel (0, 0) lies at the area's corner in root device pixels.
        const QPoint corner = area.topLeft() - surface().origin;
        fill.brush.setTransform(QTransform::fromTranslate(corner.x(), corner.y()) *
                                p().transform().inverted());
        return fill;
    }

    // A shape's coverage blurred (a shadow): the mask is made in device pixels, blurred,
    // shaped by the blur style and tinted with the paint's colour. The tinted mask is cached by
    // shape, sigma, style and colour when the shape is drawn without rotation or perspective.
    // A shape with a plain middle band is blurred narrowed and widened again, so shapes that
    // differ only in width share a mask; one in motion is snapped to a coarser grid first.
    void drawBlurredShape(const Paint& paint, const QPainterPath& path)
    {
        const QTransform t = globalTransform();
        double sigma = std::min(paint.maskFilter->sigma * lengthScale(t), kMaxBlurSigma);
        QPainterPath device = t.map(path);
        if (paint.maskFilter->inMotion) {
            sigma = snappedSigmaForMotion(sigma);
            device = snappedForMotion(device);
        }
        const int extent = blurExtent(sigma) + 1;
        QRect area =
            device.boundingRect().toAlignedRect().adjusted(-extent, -extent, extent, extent);
        const bool huge = qint64(area.width()) * area.height() > kMaxMaskPixels;
        if (huge)
            area &= m_targetRect.adjusted(-extent, -extent, extent, extent);
        if (area.isEmpty() || !(globalClipBounds().intersects(area)))
            return;
        const Color color = paint.colorFilter ? paint.colorFilter->apply(paint.color) : paint.color;
        const bool cacheable = m_options.cache && !huge && t.type() <= QTransform::TxScale;
        QPainterPath shape = device.translated(-area.left(), -area.top());
        QSize maskSize = area.size();
        int keptColumn = 0, removedColumns = 0;
        if (!huge) {
            if (std::optional<NarrowedMask> narrow = narrowedForBlur(shape, maskSize, sigma)) {
                shape = std::move(narrow->shape);
                maskSize = narrow->size;
                keptColumn = narrow->column;
                removedColumns = narrow->removed;
            }
        }
        std::uint64_t key = 0;
        if (cacheable) {
            key = hashMix(0x6d61736b, bitsOf(sigma));
            key = hashMix(key, std::uint64_t(paint.maskFilter->style));
            key = hashMix(key, color.value());
            key = hashMix(key, (std::uint64_t(maskSize.width()) << 32) |
                                   std::uint64_t(maskSize.height()));
            // A shape in motion matches to a quarter pixel: its corners change with its size.
            const double steps = paint.maskFilter->inMotion ? 4 : 64;
            for (int i = 0; i < shape.elementCount(); ++i) {
                const QPainterPath::Element e = shape.elementAt(i);
                key = hashMix(key, std::uint64_t(e.type));
                key = hashMix(key, std::uint64_t(std::llround(e.x * steps)));
                key = hashMix(key, std::uint64_t(std::llround(e.y * steps)));
            }
            key = hashMix(key, std::uint64_t(shape.fillRule()));
        }
        // A narrowed mask is shared by the shadows of every width; the mask widened to this
        // one's width is kept too (under the narrowed mask's key and where it was cut), so a
        // shadow drawn again, in every frame of a fade beside it, is composited without being
        // widened again.
        const std::uint64_t wideKey = hashMix(hashMix(key, std::uint64_t(keptColumn)),
                                              std::uint64_t(removedColumns));
        if (cacheable && removedColumns > 0) {
            if (const QImage* wide = m_options.cache->findMask(wideKey)) {
                ++m_options.cache->stats().maskHits;
                composite(*wide, area.topLeft(), paint.blendMode, 1.0);
                return;
            }
        }
        const QImage* cached = cacheable ? m_options.cache->findMask(key) : nullptr;
        QImage tinted;
        if (cached) {
            ++m_options.cache->stats().maskHits;
            tinted = *cached;
        } else {
            tinted = tint(blurredMask(shape, maskSize, sigma, paint.maskFilter->style), color);
            if (cacheable) {
                ++m_options.cache->stats().maskMisses;
                m_options.cache->storeMask(key, tinted);
            }
        }
        if (removedColumns == 0) {
            composite(tinted, area.topLeft(), paint.blendMode, 1.0);
            return;
        }
        QImage wide = widenedMask(tinted, keptColumn, removedColumns);
        composite(wide, area.topLeft(), paint.blendMode, 1.0);
        if (cacheable)
            m_options.cache->storeMask(wideKey, std::move(wide));
    }

    // The colour at the mask's coverage, premultiplied.
    static QImage tint(const QImage& mask, Color color)
    {
        QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
        const int a = color.alpha();
        for (int y = 0; y < mask.height(); ++y) {
            const uchar* m = mask.constScanLine(y);
            auto* out = reinterpret_cast<quint32*>(tinted.scanLine(y));
            for (int x = 0; x < mask.width(); ++x) {
                const int coverage = m[x] * a / 255;
                out[x] = qRgba(color.red() * coverage / 255, color.green() * coverage / 255,
                               color.blue() * coverage / 255, coverage);
            }
        }
        return tinted;
    }

    void drawArc(const DrawArcOp& o)
    {
        // Documents give radians clockwise from the x axis; Qt wants degrees counter-clockwise.
        const double start = -o.startAngle * 180 / std::numbers::pi;
        const double sweep = -o.sweepAngle * 180 / std::numbers::pi;
        const QRectF rect = toQRectF(o.rect);
        QPainterPath path;
        if (o.useCenter) {
            path.moveTo(rect.center());
            path.arcTo(rect, start, sweep);
            path.closeSubpath();
        } else {
            path.arcMoveTo(rect, start);
            path.arcTo(rect, start, sweep);
            if (o.paint.style == PaintStyle::fill)
                path.closeSubpath();
        }
        draw(
            o.paint, o.rect, [&] { return path; }, [&](QPainter& q) { drawPath(q, path); });
    }

    // The image through the filter, computed once per image and filter while the cache keeps it.
    QImage filteredImage(const QImage& source, const ColorFilter& filter)
    {
        RasterCache* cache = m_options.cache;
        std::uint64_t key = hashMix(0x66696c74, std::uint64_t(source.cacheKey()));
        key = hashMix(key, std::uint64_t(filter.kind()));
        key = hashMix(key, filter.color().value());
        key = hashMix(key, std::uint64_t(filter.blendMode()));
        for (double value : filter.values())
            key = hashMix(key, bitsOf(value));
        if (const QImage* cached = cache ? cache->findFilteredImage(key) : nullptr) {
            ++cache->stats().filteredImageHits;
            return *cached;
        }
        QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        filter.applyTo(image);
        if (cache) {
            ++cache->stats().filteredImageMisses;
            cache->storeFilteredImage(key, image);
        }
        return image;
    }

    void drawImage(const DrawImageRectOp& o)
    {
        if (needsBlendKernel(o.paint.blendMode)) {
            Paint plain = o.paint;
            plain.blendMode = BlendMode::srcOver;
            openSurface(globalClipBounds() & deviceRect(o.dst), 1.0, o.paint.blendMode, {});
            drawImage(DrawImageRectOp{o.image, o.src, o.dst, plain});
            closeSurface();
            return;
        }
        if (o.paint.blendMode != BlendMode::srcOver)
            seeDestination();
        const QImage image =
            o.paint.colorFilter ? filteredImage(o.image, *o.paint.colorFilter) : o.image;
        QPainter& q = p();
        q.save();
        q.setRenderHint(QPainter::SmoothPixmapTransform,
                        o.paint.filterQuality != FilterQuality::none);
        q.setOpacity(q.opacity() * o.paint.color.opacity());
        q.setCompositionMode(compositionMode(o.paint.blendMode));
        q.drawImage(toQRectF(o.dst), image, toQRectF(o.src));
        q.restore();
    }

    void drawTextRun(const DrawTextRunOp& o)
    {
        QPainter& q = p();
        q.save();
        QFont font(o.fontFamily);
        font.setPixelSize(std::max(1, int(std::lround(o.fontSize))));
        q.setFont(font);
        q.setPen(toQColor(o.color));
        q.drawText(toQPointF(o.origin), o.text);
        q.restore();
    }

    void drawGlyphRun(const DrawGlyphRunOp& o)
    {
        if (o.blurSigma > 0) {
            drawBlurredGlyphRun(o);
            return;
        }
        if (drawKeptGlyphRun(o))
            return;
        QPainter& q = p();
        q.setPen(toQColor(o.color));
        q.setRenderHint(QPainter::Antialiasing, true);
        q.setRenderHint(QPainter::TextAntialiasing, true);
        q.drawGlyphRun(toQPointF(o.origin), o.run);
    }

    // Draws a glyph run from its raster in the cache, drawing the raster first when the cache has
    // none for this run, colour, scale and sub-pixel phase. With a cache, a run is always drawn
    // this way (when it can be), so a frame drawn from kept rasters shows the pixels a frame drawn
    // afresh shows; the glyphs drawn into a clear raster and then composited make the pixels they
    // make drawn straight onto the target (both blend coverage times colour over what lies
    // beneath). Returns false when the run must be drawn directly: no cache, a rotated or
    // skewed transform, or a raster too big to keep.
    bool drawKeptGlyphRun(const DrawGlyphRunOp& o)
    {
        RasterCache* cache = m_options.cache;
        if (!cache)
            return false;
        const QTransform t = globalTransform();
        if (t.type() > QTransform::TxScale || t.m11() <= 0 ||
            std::abs(t.m11() - t.m22()) >= 1e-9)
            return false;
        const double scale = t.m11();
        const QPointF origin = t.map(toQPointF(o.origin));
        const QPoint whole(int(std::floor(origin.x())), int(std::floor(origin.y())));
        // The raster is drawn at the phase as it is, so the glyphs land where they would drawn
        // directly; the key takes it to a millionth of a pixel, which keeps the rounding noise of
        // a whole-pixel move out of it (Qt places glyphs on a grid of 1/64 pixel). A run moved by
        // a fraction of a pixel gets a raster of its own.
        const double phaseX = origin.x() - whole.x();
        const double phaseY = origin.y() - whole.y();
        const QTransform rasterTransform =
            QTransform::fromScale(scale, scale) * QTransform::fromTranslate(phaseX, phaseY);
        // The run's bounds with the logical pixel of slack its op's bounds have.
        const QRect local = rasterTransform.mapRect(o.run.boundingRect().adjusted(-1, -1, 1, 1))
                                .toAlignedRect()
                                .adjusted(-1, -1, 1, 1);
        const qint64 pixels = qint64(local.width()) * local.height();
        if (local.isEmpty() || pixels > kMaxKeptGlyphRunPixels)
            return false;
        const std::uint64_t key = glyphRunKey(o, scale, phaseX, phaseY);
        const QImage* raster = cache->findGlyphRun(key, o.run);
        if (raster) {
            ++cache->stats().glyphRunHits;
        } else {
            QImage image(local.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            {
                QPainter q(&image);
                q.setRenderHint(QPainter::Antialiasing, true);
                q.setRenderHint(QPainter::TextAntialiasing, true);
                q.setTransform(rasterTransform *
                               QTransform::fromTranslate(-local.left(), -local.top()));
                q.setPen(toQColor(o.color));
                q.drawGlyphRun(QPointF(0, 0), o.run);
            }
            workCounters().pixelsRasterised += pixels;
            ++cache->stats().glyphRunMisses;
            cache->storeGlyphRun(key, o.run, image);
            raster = cache->findGlyphRun(key, o.run);
            if (!raster) {
                composite(image, whole + local.topLeft(), BlendMode::srcOver, 1.0);
                return true;
            }
        }
        composite(*raster, whole + local.topLeft(), BlendMode::srcOver, 1.0);
        return true;
    }

    // What tells glyph run rasters apart (the cache compares the runs themselves on a hit).
    static std::uint64_t glyphRunKey(const DrawGlyphRunOp& o, double scale, double phaseX,
                                     double phaseY)
    {
        const QList<quint32> glyphs = o.run.glyphIndexes();
        std::uint64_t key = hashMix(0x9171, std::uint64_t(glyphs.size()));
        for (quint32 glyph : glyphs)
            key = hashMix(key, glyph);
        const QList<QPointF> positions = o.run.positions();
        if (!positions.isEmpty()) {
            key = hashMix(key, bitsOf(positions.back().x()));
            key = hashMix(key, bitsOf(positions.back().y()));
        }
        key = hashMix(key, bitsOf(o.run.rawFont().pixelSize()));
        key = hashMix(key, std::uint64_t(o.run.flags()));
        key = hashMix(key, o.color.value());
        key = hashMix(key, bitsOf(scale));
        constexpr double kPhaseSteps = 1 << 20;
        key = hashMix(key, std::uint64_t(std::llround(phaseX * kPhaseSteps)));
        return hashMix(key, std::uint64_t(std::llround(phaseY * kPhaseSteps)));
    }

    // A soft shadow: the glyphs drawn into a scratch image in device pixels, blurred, then
    // composited where they belong.
    void drawBlurredGlyphRun(const DrawGlyphRunOp& o)
    {
        const QTransform transform = p().transform();
        const double sigma = std::min(o.blurSigma * lengthScale(transform), kMaxBlurSigma);
        const QRectF glyphs = o.run.boundingRect().translated(toQPointF(o.origin));
        const int extent = blurExtent(sigma);
        QRect area =
            transform.mapRect(glyphs).toAlignedRect().adjusted(-extent, -extent, extent, extent);
        area &=
            QRect(QPoint(0, 0), surface().image->size()).adjusted(-extent, -extent, extent, extent);
        if (area.isEmpty())
            return;
        QImage scratch(area.size(), QImage::Format_ARGB32_Premultiplied);
        scratch.fill(Qt::transparent);
        {
            QPainter s(&scratch);
            s.setRenderHint(QPainter::TextAntialiasing, true);
            s.setTransform(transform * QTransform::fromTranslate(-area.left(), -area.top()));
            s.setPen(toQColor(o.color));
            s.drawGlyphRun(toQPointF(o.origin), o.run);
        }
        gaussianBlur(scratch, sigma, sigma, TileMode::decal);
        QPainter& q = p();
        q.save();
        q.resetTransform();
        q.drawImage(area.topLeft(), scratch);
        q.restore();
    }

    void drawColor(const DrawColorOp& o, const Rect& opBounds)
    {
        if (needsBlendKernel(o.blendMode)) {
            openSurface(globalClipBounds(), 1.0, o.blendMode, {});
            drawColor(DrawColorOp{o.color, BlendMode::srcOver}, opBounds);
            closeSurface();
            return;
        }
        if (o.blendMode != BlendMode::srcOver)
            seeDestination();
        QPainter& q = p();
        q.save();
        q.resetTransform();
        q.setCompositionMode(compositionMode(o.blendMode));
        q.fillRect(QRect(QPoint(0, 0), surface().image->size()), toQColor(o.color));
        q.restore();
    }

    // Layers

    const DisplayList* pictureOf(const PictureLayer& layer) const
    {
        if (m_options.scene)
            return m_options.scene->pictureOf(&layer);
        return layer.picture().get();
    }

    void drawLayer(const DrawLayerOp& o)
    {
        if (!o.layer)
            return;
        const DisplayList* picture = pictureOf(*o.layer);
        if (!picture)
            return;
        if (drawCachedLayer(o, *picture))
            return;
        const std::size_t depth = m_saves.size();
        save();
        p().translate(o.offset.dx, o.offset.dy);
        m_matrix.translate(o.offset.dx, o.offset.dy);
        play(*picture);
        // A picture's unbalanced saves end with it.
        while (m_saves.size() > depth)
            restore();
    }

    // Draws a repaint boundary from the raster cache (filling it first when the boundary showed
    // the same content before). Returns false when the boundary must be drawn directly: no
    // cache, a rotated or skewed transform, content that reads what lies beneath it, layers
    // inside it (their changes would invalidate it), or a raster too big to keep.
    bool drawCachedLayer(const DrawLayerOp& o, const DisplayList& picture)
    {
        RasterCache* cache = m_options.cache;
        if (!cache)
            return false;
        const QTransform t =
            QTransform::fromTranslate(o.offset.dx, o.offset.dy) * globalTransform();
        const bool cacheable = !picture.traits().readsDestination &&
                               !picture.traits().drawsLayers && !picture.bounds().isEmpty() &&
                               t.type() <= QTransform::TxScale && t.m11() > 0 &&
                               std::abs(t.m11() - t.m22()) < 1e-9;
        if (!cacheable) {
            ++cache->stats().boundaryDirect;
            return false;
        }
        const double scale = t.m11();
        const QPointF origin = t.map(QPointF(0, 0));
        const QPoint whole(int(std::floor(origin.x())), int(std::floor(origin.y())));
        // The sub-pixel phase, to 1/256 of a pixel.
        const double phaseX = std::round((origin.x() - whole.x()) * 256) / 256;
        const double phaseY = std::round((origin.y() - whole.y()) * 256) / 256;
        const QTransform rasterTransform =
            QTransform::fromScale(scale, scale) * QTransform::fromTranslate(phaseX, phaseY);
        const QRect local = rasterTransform.mapRect(toQRectF(picture.bounds()))
                                .toAlignedRect()
                                .adjusted(-1, -1, 1, 1);
        const qint64 pixels = qint64(local.width()) * local.height();
        if (local.isEmpty() || pixels > kMaxCachedBoundaryPixels ||
            pixels > 2 * qint64(m_targetRect.width()) * m_targetRect.height()) {
            ++cache->stats().boundaryDirect;
            return false;
        }
        const std::uint64_t content =
            m_options.scene ? m_options.scene->contentHash(picture) : hashMix(0x51ce, picture.id());
        std::uint64_t key = hashMix(content, bitsOf(scale));
        key = hashMix(key, bitsOf(phaseX));
        key = hashMix(key, bitsOf(phaseY));
        key = hashMix(key, isTurnedAway() ? 1 : 0);
        const QImage* raster = cache->findBoundary(key);
        const bool stable = cache->noteBoundaryContent(o.layer.get(), content);
        if (raster) {
            ++cache->stats().boundaryHits;
        } else {
            if (!stable) {
                ++cache->stats().boundaryDirect;
                return false;
            }
            QImage image(local.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            {
                RasterOptions inner = m_options;
                inner.background.reset();
                inner.damage.reset();
                Matrix4 matrix = m_matrix;
                matrix.translate(o.offset.dx, o.offset.dy);
                Player player(image, inner,
                              rasterTransform *
                                  QTransform::fromTranslate(-local.left(), -local.top()),
                              matrix);
                player.play(picture);
            }
            workCounters().pixelsRasterised += pixels;
            ++cache->stats().boundaryMisses;
            cache->storeBoundary(key, image);
            raster = cache->findBoundary(key);
            if (!raster) {
                composite(image, whole + local.topLeft(), BlendMode::srcOver, 1.0);
                return true;
            }
        }
        composite(*raster, whole + local.topLeft(), BlendMode::srcOver, 1.0);
        return true;
    }

    // Calls `visit` with each rectangle of the current surface (in its pixels) that its
    // painter's clip lets through, and returns true, when that clip is known (Surface::clipKnown);
    // returns false without a call otherwise.
    template <class Visit> bool visitClipRects(const Visit& visit)
    {
        const Surface& s = surface();
        if (!s.clipKnown)
            return false;
        QRect limit(s.origin, s.image->size());
        if (s.clipRect)
            limit &= *s.clipRect;
        if (m_surfaces.size() > 1) {
            visit(limit.translated(-s.origin));
            return true;
        }
        for (const QRect& r : m_rootClipRects) {
            const QRect part = r & limit;
            if (!part.isEmpty())
                visit(part.translated(-s.origin));
        }
        return true;
    }

    // A list being played and the op it is at.
    struct Playing {
        const DisplayList* list;
        std::size_t index;
    };

    RasterOptions m_options;
    QRect m_targetRect;
    QTransform m_rootTransform;
    std::vector<Playing> m_playing;
    QRect m_cullRect;
    // The rectangles of the damage region (none without damage).
    std::vector<QRect> m_damageRects;
    // What the root painter clips to: the damage's rectangles, or the whole target.
    std::vector<QRect> m_rootClipRects;
    // The rectangles of the damage that this raster keeps, when backdrops may be limited to it
    // (none otherwise).
    std::vector<QRect> m_shownRects;
    // The transform of the display list being played (its op bounds are in its coordinates).
    QTransform m_listBase;
    Matrix4 m_matrix;
    std::vector<std::unique_ptr<Surface>> m_surfaces;
    std::vector<SaveEntry> m_saves;
};

// Whether no backdrop lies where another reads what is behind it. A backdrop's area is its
// bounds with its reach around them (and a pixel of slack, rounded out); the bounds are taken a
// little larger than they can be.
bool backdropsReadNoOtherBackdrop(const std::vector<BackdropArea>& backdrops)
{
    for (std::size_t i = 0; i < backdrops.size(); ++i) {
        const int inset = std::max(0, backdrops[i].reach - 2);
        const QRect bounds = backdrops[i].area.adjusted(inset, inset, -inset, -inset);
        for (std::size_t j = 0; j < backdrops.size(); ++j) {
            if (i != j && bounds.intersects(backdrops[j].area))
                return false;
        }
    }
    return true;
}

} // namespace

QImage rasterize(const DisplayList& list, Size logicalSize, const RasterOptions& options)
{
    const double dpr = options.devicePixelRatio > 0 ? options.devicePixelRatio : 1.0;
    const int width = std::max(1, int(std::ceil(std::max(0.0, logicalSize.width) * dpr)));
    const int height = std::max(1, int(std::ceil(std::max(0.0, logicalSize.height) * dpr)));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    RasterOptions withBackground = options;
    if (!withBackground.background)
        withBackground.background = Color::transparent();
    withBackground.devicePixelRatio = dpr;
    rasterizeInto(image, list, withBackground);
    return image;
}

void rasterizeInto(QImage& target, const DisplayList& list, double devicePixelRatio)
{
    rasterizeInto(target, list,
                  RasterOptions{.devicePixelRatio = devicePixelRatio, .background = std::nullopt});
}

void rasterizeInto(QImage& target, const DisplayList& list, const RasterOptions& options)
{
    const double dpr = options.devicePixelRatio > 0 ? options.devicePixelRatio : 1.0;
    // A backdrop blurs what lies behind it within its reach of the damage, so that must be drawn
    // afresh too; those pixels did not change themselves and are put back afterwards.
    std::vector<std::pair<QRect, QImage>> kept;
    RasterOptions drawn = options;
    std::optional<QRegion> shown;
    const bool mayHoldBackdrops = list.traits().drawsLayers || list.traits().readsDestination;
    if (options.damage && options.scene && mayHoldBackdrops &&
        options.scene->readsDestination()) {
        const std::vector<BackdropArea> backdrops =
            sceneBackdrops(*options.scene, dpr, target.size());
        const QRegion wider = growIntoBackdrops(*options.damage, backdrops);
        for (const QRect& r : (wider - *options.damage) & QRect(QPoint(0, 0), target.size()))
            kept.emplace_back(r, target.copy(r));
        drawn.damage = wider;
        // The wider pixels only feed the blurs; when no backdrop blurs another's output, each
        // backdrop's own layer is needed only where the damage is kept.
        if (backdropsReadNoOtherBackdrop(backdrops))
            shown = options.damage;
    }
    {
        const QTransform root = QTransform::fromScale(dpr, dpr);
        Player player(target, drawn, root, Matrix4::diagonal3(dpr, dpr, 1), shown,
                      drawn.background ? opaqueCoverOf(list, root, drawn.scene) : QRegion());
        player.play(list);
    }
    if (!kept.empty()) {
        QPainter restore(&target);
        restore.setCompositionMode(QPainter::CompositionMode_Source);
        for (const auto& [rect, pixels] : kept)
            restore.drawImage(rect.topLeft(), pixels);
    }
    qint64 pixels = qint64(target.width()) * target.height();
    if (options.damage) {
        pixels = 0;
        for (const QRect& r : *options.damage& QRect(QPoint(0, 0), target.size()))
            pixels += qint64(r.width()) * r.height();
    }
    workCounters().pixelsRasterised += pixels;
}

} // namespace tk
