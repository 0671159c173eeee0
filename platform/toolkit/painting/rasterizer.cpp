#include "toolkit/painting/rasterizer.h"

#include "toolkit/foundation/counters.h"
#include "toolkit/painting/display_list.h"
#include "toolkit/painting/overloaded.h"
#include "toolkit/painting/qt_conversions.h"

#include <QFont>
#include <QPainter>
#include <QPen>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace tk {

namespace {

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

// One box-blur pass of `radius` pixels along rows (horizontal) or columns of premultiplied
// ARGB pixels, edges treated as transparent.
void boxBlurPass(QImage& image, int radius, bool horizontal)
{
    const int w = image.width();
    const int h = image.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    const int window = 2 * radius + 1;
    std::vector<quint32> line(static_cast<std::size_t>(length));
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> quint32& {
            return horizontal ? reinterpret_cast<quint32*>(image.scanLine(l))[i]
                              : reinterpret_cast<quint32*>(image.scanLine(i))[l];
        };
        for (int i = 0; i < length; ++i)
            line[std::size_t(i)] = at(i);
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            if (i < 0 || i >= length)
                return;
            const quint32 px = line[std::size_t(i)];
            for (int c = 0; c < 4; ++c)
                sum[c] += sign * int((px >> (8 * c)) & 0xff);
        };
        for (int i = -radius; i <= radius; ++i)
            add(i, 1);
        for (int i = 0; i < length; ++i) {
            quint32 out = 0;
            for (int c = 0; c < 4; ++c)
                out |= quint32((sum[c] + window / 2) / window) << (8 * c);
            at(i) = out;
            add(i - radius, -1);
            add(i + radius + 1, 1);
        }
    }
}

// An approximate Gaussian blur of `sigma` pixels: three box passes each way.
void blurImage(QImage& image, double sigma)
{
    // Box widths whose three-fold convolution has the Gaussian's variance.
    const int radius = std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurPass(image, radius, true);
        boxBlurPass(image, radius, false);
    }
}

// An offscreen target: the root image, a save layer or the content of an anti-aliased clip.
struct Surface {
    QImage image;
    std::unique_ptr<QPainter> painter;
    QPoint origin; // in root device pixels
    double opacity = 1.0;
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    std::optional<QPainterPath> mask; // in this surface's device pixels
    bool discard = false;             // nothing of it can be visible
};

struct SaveEntry {
    std::size_t surfacesAtStart;
    bool isLayer;
};

class Player {
public:
    Player(QImage& target, double dpr)
    {
        auto root = std::make_unique<Surface>();
        root->painter = std::make_unique<QPainter>(&target);
        root->painter->scale(dpr, dpr);
        m_targetRect = QRect(QPoint(0, 0), target.size());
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
        for (const DisplayOp& op : list.ops())
            playOp(op);
    }

private:
    QPainter& p() { return *m_surfaces.back()->painter; }

    // The current transform from logical coordinates to root device pixels.
    QTransform globalTransform()
    {
        const Surface& s = *m_surfaces.back();
        return p().transform() * QTransform::fromTranslate(s.origin.x(), s.origin.y());
    }

    // The current clip's bounds in root device pixels.
    QRect globalClipBounds()
    {
        QRect bounds = m_targetRect;
        const Surface& s = *m_surfaces.back();
        bounds &= QRect(s.origin, s.image.isNull() ? m_targetRect.size() : s.image.size());
        if (p().hasClipping()) {
            const QRectF clip = globalTransform().mapRect(p().clipBoundingRect());
            bounds &= clip.toAlignedRect();
        }
        return bounds;
    }

    void playOp(const DisplayOp& op)
    {
        std::visit(
            Overloaded{
                [&](const SaveOp&) { save(); },
                [&](const SaveLayerOp& o) { saveLayer(o); },
                [&](const RestoreOp&) { restore(); },
                [&](const TranslateOp& o) { p().translate(o.dx, o.dy); },
                [&](const TransformOp& o) { p().setTransform(toQTransform(o.matrix), true); },
                [&](const ClipRectOp& o) { clipRect(o.rect, o.antiAlias); },
                [&](const ClipRRectOp& o) {
                    if (o.rrect.isRect())
                        clipRect(o.rrect.rect, o.antiAlias);
                    else
                        clipShape(rrectPath(o.rrect), o.antiAlias);
                },
                [&](const ClipPathOp& o) { clipShape(o.path, o.antiAlias); },
                [&](const DrawRectOp& o) {
                    draw(o.paint, [&](QPainter& q) { q.drawRect(toQRectF(o.rect)); });
                },
                [&](const DrawRRectOp& o) {
                    const QPainterPath path = rrectPath(o.rrect);
                    draw(o.paint, [&](QPainter& q) { q.drawPath(path); });
                },
                [&](const DrawDRRectOp& o) {
                    QPainterPath path = rrectPath(o.outer);
                    path.addPath(rrectPath(o.inner));
                    path.setFillRule(Qt::OddEvenFill);
                    draw(o.paint, [&](QPainter& q) { q.drawPath(path); });
                },
                [&](const DrawOvalOp& o) {
                    draw(o.paint, [&](QPainter& q) { q.drawEllipse(toQRectF(o.rect)); });
                },
                [&](const DrawArcOp& o) { drawArc(o); },
                [&](const DrawLineOp& o) {
                    Paint stroke = o.paint;
                    stroke.style = PaintStyle::stroke;
                    draw(stroke,
                         [&](QPainter& q) { q.drawLine(toQPointF(o.p1), toQPointF(o.p2)); });
                },
                [&](const DrawPathOp& o) {
                    draw(o.paint, [&](QPainter& q) { q.drawPath(o.path); });
                },
                [&](const DrawImageRectOp& o) { drawImage(o); },
                [&](const DrawTextRunOp& o) { drawTextRun(o); },
                [&](const DrawGlyphRunOp& o) { drawGlyphRun(o); },
                [&](const DrawColorOp& o) { drawColor(o); },
                [&](const DrawLayerOp& o) { drawLayer(o); },
            },
            op);
    }

    void save()
    {
        p().save();
        m_saves.push_back({m_surfaces.size(), false});
    }

    void saveLayer(const SaveLayerOp& o)
    {
        m_saves.push_back({m_surfaces.size(), true});
        QRect bounds = globalClipBounds();
        if (o.bounds)
            bounds &= globalTransform().mapRect(toQRectF(*o.bounds)).toAlignedRect();
        openSurface(bounds, o.paint.color.opacity(), compositionMode(o.paint.blendMode), {});
    }

    void restore()
    {
        if (m_saves.empty())
            return;
        const SaveEntry entry = m_saves.back();
        m_saves.pop_back();
        while (m_surfaces.size() > entry.surfacesAtStart)
            closeSurface();
        if (!entry.isLayer)
            p().restore();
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
            return;
        }
        const QPainterPath global = globalTransform().map(path);
        const QRect bounds = globalClipBounds() & global.boundingRect().toAlignedRect();
        openSurface(bounds, 1.0, QPainter::CompositionMode_SourceOver, global);
    }

    // Starts drawing into a new surface covering `bounds` (root device pixels) with the current
    // transform; `globalMask` is the clip shape in root device pixels, if any.
    void openSurface(const QRect& bounds, double opacity, QPainter::CompositionMode mode,
                     std::optional<QPainterPath> globalMask)
    {
        const QTransform global = globalTransform();
        auto s = std::make_unique<Surface>();
        s->origin = bounds.topLeft();
        s->opacity = opacity;
        s->mode = mode;
        s->discard = bounds.isEmpty() || opacity <= 0;
        const QSize size = s->discard ? QSize(1, 1) : bounds.size();
        s->image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        s->image.fill(Qt::transparent);
        s->painter = std::make_unique<QPainter>(&s->image);
        s->painter->setTransform(global *
                                 QTransform::fromTranslate(-s->origin.x(), -s->origin.y()));
        if (globalMask)
            s->mask = globalMask->translated(-s->origin.x(), -s->origin.y());
        if (s->discard)
            s->painter->setClipRect(QRect(), Qt::ReplaceClip);
        m_surfaces.push_back(std::move(s));
    }

    void closeSurface()
    {
        std::unique_ptr<Surface> s = std::move(m_surfaces.back());
        m_surfaces.pop_back();
        if (s->mask && !s->discard)
            applyMask(*s);
        s->painter->end();
        if (s->discard)
            return;
        Surface& parent = *m_surfaces.back();
        QPainter& q = *parent.painter;
        q.save();
        q.resetTransform();
        q.setOpacity(s->opacity);
        q.setCompositionMode(s->mode);
        q.drawImage(s->origin - parent.origin, s->image);
        q.restore();
    }

    // Keeps the surface's pixels only where the anti-aliased mask shape covers them. Composition
    // modes act only where the source is drawn, so the mask is drawn as a whole image (transparent
    // outside the shape) rather than as a path.
    static void applyMask(Surface& s)
    {
        QImage mask(s.image.size(), QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        {
            QPainter m(&mask);
            m.setRenderHint(QPainter::Antialiasing, true);
            m.fillPath(*s.mask, Qt::black);
        }
        QPainter& q = *s.painter;
        q.resetTransform();
        q.setClipping(false);
        q.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        q.drawImage(0, 0, mask);
    }

    template <class DrawFn> void draw(const Paint& paint, DrawFn&& drawFn)
    {
        QPainter& q = p();
        q.setRenderHint(QPainter::Antialiasing, paint.antiAlias);
        if (paint.style == PaintStyle::fill) {
            q.setPen(Qt::NoPen);
            q.setBrush(toQColor(paint.color));
        } else {
            q.setPen(penFor(paint));
            q.setBrush(Qt::NoBrush);
        }
        const bool blended = paint.blendMode != BlendMode::srcOver;
        if (blended)
            q.setCompositionMode(compositionMode(paint.blendMode));
        drawFn(q);
        if (blended)
            q.setCompositionMode(QPainter::CompositionMode_SourceOver);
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
        draw(o.paint, [&](QPainter& q) { q.drawPath(path); });
    }

    void drawImage(const DrawImageRectOp& o)
    {
        QPainter& q = p();
        q.save();
        q.setRenderHint(QPainter::SmoothPixmapTransform,
                        o.paint.filterQuality != FilterQuality::none);
        q.setOpacity(q.opacity() * o.paint.color.opacity());
        q.setCompositionMode(compositionMode(o.paint.blendMode));
        q.drawImage(toQRectF(o.dst), o.image, toQRectF(o.src));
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
        QPainter& q = p();
        q.save();
        q.setPen(toQColor(o.color));
        q.setRenderHint(QPainter::Antialiasing, true);
        q.setRenderHint(QPainter::TextAntialiasing, true);
        q.drawGlyphRun(toQPointF(o.origin), o.run);
        q.restore();
    }

    // A soft shadow: the glyphs drawn into a scratch image in device pixels, blurred, then
    // composited where they belong.
    void drawBlurredGlyphRun(const DrawGlyphRunOp& o)
    {
        QPainter& q = p();
        const QTransform transform = q.transform();
        const double scale = std::sqrt(std::abs(transform.determinant()));
        const double sigma = o.blurSigma * (scale > 0 ? scale : 1);
        const QRectF glyphs = o.run.boundingRect().translated(toQPointF(o.origin));
        const QRect area = transform.mapRect(glyphs)
                               .adjusted(-3 * sigma, -3 * sigma, 3 * sigma, 3 * sigma)
                               .toAlignedRect();
        if (area.isEmpty() || area.width() > 8192 || area.height() > 8192)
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
        blurImage(scratch, sigma);
        q.save();
        q.resetTransform();
        q.drawImage(area.topLeft(), scratch);
        q.restore();
    }

    void drawColor(const DrawColorOp& o)
    {
        QPainter& q = p();
        q.save();
        q.resetTransform();
        q.setCompositionMode(compositionMode(o.blendMode));
        q.fillRect(QRect(QPoint(0, 0), m_surfaces.back()->image.isNull()
                                           ? m_targetRect.size()
                                           : m_surfaces.back()->image.size()),
                   toQColor(o.color));
        q.restore();
    }

    void drawLayer(const DrawLayerOp& o)
    {
        if (!o.layer || !o.layer->picture())
            return;
        const std::size_t depth = m_saves.size();
        save();
        p().translate(o.offset.dx, o.offset.dy);
        play(*o.layer->picture());
        // A picture's unbalanced saves end with it.
        while (m_saves.size() > depth)
            restore();
    }

    std::vector<std::unique_ptr<Surface>> m_surfaces;
    std::vector<SaveEntry> m_saves;
    QRect m_targetRect;
};

} // namespace

QImage rasterize(const DisplayList& list, Size logicalSize, const RasterOptions& options)
{
    const double dpr = options.devicePixelRatio > 0 ? options.devicePixelRatio : 1.0;
    const int width = std::max(1, int(std::ceil(std::max(0.0, logicalSize.width) * dpr)));
    const int height = std::max(1, int(std::ceil(std::max(0.0, logicalSize.height) * dpr)));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(toQColor(options.background));
    rasterizeInto(image, list, dpr);
    return image;
}

void rasterizeInto(QImage& target, const DisplayList& list, double devicePixelRatio)
{
    {
        Player player(target, devicePixelRatio);
        player.play(list);
    }
    workCounters().pixelsRasterised += std::int64_t(target.width()) * target.height();
}

} // namespace tk
