// Small anti-aliased shapes filled in one colour are drawn from the coverage the raster cache
// keeps: what shows must be, pixel for pixel, the shapes filled directly (no cache), in any
// colour, at any fraction of a pixel, at any scale and through a frame's damage.

#include "toolkit/painting/canvas.h"
#include "toolkit/painting/display_list.h"
#include "toolkit/painting/image_compare.h"
#include "toolkit/painting/raster_cache.h"
#include "toolkit/painting/rasterizer.h"

#include <gtest/gtest.h>

#include <QPainterPath>

namespace tk {
namespace {

// Shapes over a background they blend with: rounded rectangles at fractions of a pixel, a ring,
// ovals (a path and an oval op, as a control's hover circle) and a triangle, in opaque,
// translucent and faint colours (a highlight fading in); some through a rectangular clip (on
// whole pixels or not, as the shift places it) and inside a translucent layer.
std::shared_ptr<const DisplayList> shapes(Offset shift, Color tint)
{
    Canvas canvas;
    canvas.drawRect(Rect::fromLTRB(0, 0, 220, 120), Paint::fill(Color(0xFF6D4C41)));
    canvas.drawRect(Rect::fromLTRB(0, 60, 220, 120), Paint::fill(Color(0x8090CAF9)));
    canvas.translate(shift.dx, shift.dy);
    canvas.drawRRect(RRect::fromRectXY(Rect::fromLTRB(4.25, 3.5, 118.36, 43.5), 20, 20),
                     Paint::fill(tint));
    canvas.drawRRect(RRect::fromRectXY(Rect::fromLTRB(10.6, 50.1, 90.9, 97.7), 8, 12),
                     Paint::fill(Color(0xFFFFFFFF)));
    canvas.drawDRRect(RRect::fromRectXY(Rect::fromLTRB(125, 5, 205, 55), 14, 14),
                      RRect::fromRectXY(Rect::fromLTRB(131.5, 11.5, 198.5, 48.5), 8, 8),
                      Paint::fill(Color(0xC0283593)));
    QPainterPath oval;
    oval.addEllipse(QRectF(130.3, 62.7, 70.1, 41.9));
    canvas.drawPath(oval, Paint::fill(tint));
    QPainterPath triangle;
    triangle.moveTo(20.2, 110.1);
    triangle.lineTo(110.7, 101.3);
    triangle.lineTo(60.4, 58.9);
    triangle.closeSubpath();
    canvas.drawPath(triangle, Paint::fill(Color(0x661B5E20)));
    canvas.drawOval(Rect::fromLTRB(150.2, 70.4, 190.7, 110.9), Paint::fill(Color(0x1F6750A4)));
    canvas.save();
    canvas.clipRect(Rect::fromLTRB(2, 20, 100, 80));
    canvas.drawRRect(RRect::fromRectXY(Rect::fromLTRB(30.4, 30.2, 160.8, 70.6), 20, 20),
                     Paint::fill(tint));
    canvas.restore();
    canvas.saveLayerAlpha(Rect::fromLTRB(100, 0, 220, 120), 128);
    canvas.drawOval(Rect::fromLTRB(140.5, 20.5, 215.5, 60.5), Paint::fill(Color(0xFF43A047)));
    canvas.drawRRect(RRect::fromRectXY(Rect::fromLTRB(105.1, 80.3, 210.9, 115.7), 10, 10),
                     Paint::fill(tint));
    canvas.restore();
    return canvas.finish();
}

struct FillCase {
    const char* name;
    double ratio;
    Offset shift;
    Color tint;
    bool damaged;
};

TEST(KeptFills, ShapesFromKeptCoverageShowThePixelsOfShapesFilledDirectly)
{
    const FillCase cases[] = {
        {"opaque", 1.0, {0, 0}, Color(0xFF1E88E5), false},
        {"translucent", 1.0, {0, 0}, Color(0x801E88E5), false},
        {"faint, as a highlight fades in", 1.0, {0, 0}, Color(0x0AFFFFFF), false},
        {"moved by a fraction of a pixel", 1.0, {0.3, 0.7}, Color(0x3DE53935), false},
        {"at ratio 1.5", 1.5, {0.25, 0}, Color(0xB3E53935), false},
        {"at ratio 2", 2.0, {0, 0.5}, Color(0x1F000000), false},
        {"through a damage of two rectangles", 1.0, {0.5, 0.25}, Color(0x99FDD835), true},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto list = shapes(c.shift, c.tint);
        const QSize size(int(220 * c.ratio), int(120 * c.ratio));
        RasterOptions options{.devicePixelRatio = c.ratio, .background = Color(0xFFFFFFFF)};
        if (c.damaged)
            options.damage = QRegion(QRect(QPoint(0, 0), size / 3)) |
                             QRegion(QRect(QPoint(size.width() / 2, size.height() / 2), size / 2));
        QImage direct(size, QImage::Format_ARGB32_Premultiplied);
        direct.fill(Qt::black);
        rasterizeInto(direct, *list, options);

        RasterCache cache;
        options.cache = &cache;
        for (int round = 0; round < 2; ++round) {
            QImage kept(size, QImage::Format_ARGB32_Premultiplied);
            kept.fill(Qt::black);
            rasterizeInto(kept, *list, options);
            const ImageDifference difference = compareImages(kept, direct, 0);
            EXPECT_EQ(difference.differingPixels, 0)
                << "round " << round << ": largest channel difference "
                << difference.maxChannelDelta;
        }
        EXPECT_GT(cache.stats().fillCoverageHits, 0) << "the second round reads kept coverage";
        EXPECT_EQ(cache.stats().fillCoverageHits, cache.stats().fillCoverageMisses);
    }
}

// A shape in a new colour reuses its coverage; one moved by a fraction of a pixel or resized does
// not, and none takes another's coverage.
TEST(KeptFills, CoverageIsKeptPerShapeAndPlaceWithinAPixel)
{
    RasterCache cache;
    const auto draw = [&](Offset shift, Color tint) {
        QImage image(220, 120, QImage::Format_ARGB32_Premultiplied);
        rasterizeInto(image, *shapes(shift, tint),
                      {.background = Color(0xFFFFFFFF), .cache = &cache});
        return image;
    };
    draw({0, 0}, Color(0xFF1E88E5));
    const std::int64_t shapesDrawn = cache.stats().fillCoverageMisses;
    ASSERT_GT(shapesDrawn, 0);
    draw({0, 0}, Color(0x401E88E5));
    EXPECT_EQ(cache.stats().fillCoverageMisses, shapesDrawn) << "a new colour, the same coverage";
    draw({3, 1}, Color(0xFF1E88E5));
    EXPECT_EQ(cache.stats().fillCoverageMisses, shapesDrawn) << "moved by whole pixels";
    draw({3.5, 1}, Color(0xFF1E88E5));
    EXPECT_EQ(cache.stats().fillCoverageMisses, 2 * shapesDrawn) << "half a pixel further";
    EXPECT_LE(cache.fillCoverageBytes(), RasterCache::Options{}.fillCoverageBudgetBytes);
}

// A screen's surface is a path outlining a rectangle far larger than any kept shape, filled in
// every frame through that frame's damage: where it is opaque and on whole pixels it is filled as
// a rectangle, one damage rectangle at a time, with the pixels of the shape filled directly, and
// no coverage is made for the part each damage shows (which would crowd out the shapes kept for
// every frame). A translucent one is drawn as before.
TEST(KeptFills, AScreenSurfaceThroughTheDamageIsFilledAsARectangle)
{
    for (const Color surface : {Color(0xFFFEF7FF), Color(0x80FEF7FF)}) {
        SCOPED_TRACE(surface.alpha() == 255 ? "opaque" : "translucent");
        Canvas canvas;
        QPainterPath screen;
        screen.addRect(0, 0, 400, 300);
        canvas.drawPath(screen, Paint::fill(surface));
        canvas.drawRRect(RRect::fromRectXY(Rect::fromLTRB(20.5, 20.25, 130.5, 60.25), 20, 20),
                         Paint::fill(Color(0xFF6750A4)));
        const auto list = canvas.finish();
        RasterOptions options{.background = Color(0xFF000000)};
        QImage direct(400, 300, QImage::Format_ARGB32_Premultiplied);
        rasterizeInto(direct, *list, options);

        RasterCache cache;
        options.cache = &cache;
        const QRegion damages[] = {
            QRegion(10, 10, 150, 60) | QRegion(200, 100, 90, 40),
            QRegion(0, 30, 300, 20) | QRegion(250, 200, 60, 90) | QRegion(5, 280, 30, 20),
            QRegion(118, 14, 40, 50),
        };
        std::int64_t madeAfterFirst = -1;
        for (const QRegion& damage : damages) {
            QImage frame(400, 300, QImage::Format_ARGB32_Premultiplied);
            frame.fill(Qt::green);
            options.damage = damage;
            rasterizeInto(frame, *list, options);
            for (const QRect& r : damage) {
                const ImageDifference difference = compareImages(frame.copy(r), direct.copy(r), 0);
                EXPECT_EQ(difference.differingPixels, 0)
                    << "largest difference " << difference.maxChannelDelta;
            }
            qint64 touchedOutside = 0;
            for (int y = 0; y < frame.height(); ++y) {
                for (int x = 0; x < frame.width(); ++x) {
                    if (!damage.contains(QPoint(x, y)) &&
                        frame.pixel(x, y) != QColor(Qt::green).rgba())
                        ++touchedOutside;
                }
            }
            EXPECT_EQ(touchedOutside, 0) << "pixels drawn outside the damage";
            if (madeAfterFirst < 0)
                madeAfterFirst = cache.stats().fillCoverageMisses;
        }
        if (surface.alpha() == 255) {
            EXPECT_EQ(madeAfterFirst, 1) << "the button's shape only";
            EXPECT_EQ(cache.stats().fillCoverageMisses, 1) << "nothing made for later damages";
        }
    }
}

} // namespace
} // namespace tk
