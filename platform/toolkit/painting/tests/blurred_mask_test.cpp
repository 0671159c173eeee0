// Blurred shape masks: a shape narrowed over its plain middle band and widened again gives the
// pixels of the whole shape blurred; shapes in motion snap to half pixels; and the rasteriser's
// mask cache shares one mask between shadows that differ only in width, and between the frames
// of a shadow in motion.

#include "toolkit/painting/blur.h"
#include "toolkit/painting/blurred_mask.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/painting/display_list.h"
#include "toolkit/painting/image_compare.h"
#include "toolkit/painting/raster_cache.h"
#include "toolkit/painting/rasterizer.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tk {
namespace blurred_mask_test {

QPainterPath roundedRect(double x, double y, double w, double h, double radius)
{
    QPainterPath path;
    path.addRoundedRect(x, y, w, h, radius, radius);
    return path;
}

QPainterPath ellipse(double x, double y, double w, double h)
{
    QPainterPath path;
    path.addEllipse(x, y, w, h);
    return path;
}

// The mask's size for a shape with `sigma`, as the rasteriser makes it: the shape's pixels and
// the blur's reach around them.
QSize maskSizeFor(const QPainterPath& shape, double sigma)
{
    const int extent = blurExtent(sigma) + 1;
    const QRect r = shape.boundingRect().toAlignedRect();
    return {r.right() + 1 + extent, r.bottom() + 1 + extent};
}

// The shape's coverage is filled a band of rows at a time (so Qt fills it on this thread): the
// mask must be the one filled in a single pass, blurred, whatever rows the shape starts and ends
// at, for shapes taller than many bands, round ones, shapes reaching past the mask and shapes of
// several parts.
TEST(BlurredMask, CoverageFilledInBandsIsTheShapeFilledAtOnce)
{
    QPainterPath parts = roundedRect(3.3, 2.6, 40.2, 15.2, 6);
    parts.addEllipse(10.5, 30.25, 30, 40.5);
    const struct {
        const char* name;
        QPainterPath shape;
        QSize size;
        BlurStyle style;
    } cases[] = {
        {"tall rounded rectangle at fractions of a pixel",
         roundedRect(5.3, 4.7, 60.4, 150.6, 12),
         {80, 170},
         BlurStyle::normal},
        {"circle starting on a band's last row",
         ellipse(6, 15.5, 41, 41),
         {60, 70},
         BlurStyle::normal},
        {"edges on band seams", roundedRect(4, 16, 50, 32, 8), {64, 64}, BlurStyle::solid},
        {"shape reaching past the mask",
         roundedRect(-10.5, -7.25, 90, 120, 20),
         {60, 80},
         BlurStyle::normal},
        {"two parts", parts, {60, 80}, BlurStyle::inner},
    };
    const double sigma = 2.5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage coverage(c.size, QImage::Format_Alpha8);
        coverage.fill(0);
        {
            QPainter m(&coverage);
            m.setRenderHint(QPainter::Antialiasing, true);
            m.fillPath(c.shape, Qt::black);
        }
        QImage expected = coverage.copy();
        gaussianBlur(expected, sigma, sigma, TileMode::decal);
        if (c.style != BlurStyle::normal) {
            for (int y = 0; y < expected.height(); ++y) {
                for (int x = 0; x < expected.width(); ++x) {
                    uchar& b = expected.scanLine(y)[x];
                    const uchar covered = coverage.constScanLine(y)[x];
                    b = c.style == BlurStyle::solid ? std::max(b, covered)
                                                    : uchar(b * covered / 255);
                }
            }
        }
        const ImageDifference difference =
            compareImages(blurredMask(c.shape, c.size, sigma, c.style), expected, 0);
        EXPECT_EQ(difference.differingPixels, 0)
            << "largest difference " << difference.maxChannelDelta;
    }
}

TEST(BlurredMask, NarrowedAndWidenedGivesTheSamePixels)
{
    struct Case {
        const char* name;
        QPainterPath shape;
        double sigma;
        BlurStyle style;
    };
    const Case cases[] = {
        {"pill, exact kernel", roundedRect(6.3, 5.7, 120.45, 40, 20), 1.65, BlurStyle::normal},
        {"pill, box passes", roundedRect(9.81, 9.25, 131.2, 42.5, 21.25), 3.96, BlurStyle::normal},
        {"pill at whole pixels", roundedRect(20, 20, 160, 40, 20), 5.12, BlurStyle::normal},
        {"rounded rect, largest full-size blur", roundedRect(26.5, 26.5, 220.3, 48, 4), 7.9,
         BlurStyle::normal},
        {"plain rect", roundedRect(8.4, 8.6, 90.3, 20.2, 0), 2.23, BlurStyle::normal},
        {"solid", roundedRect(7.2, 7.2, 100.1, 30, 15), 2.5, BlurStyle::solid},
        {"outer", roundedRect(7.2, 7.2, 100.1, 30, 15), 2.5, BlurStyle::outer},
        {"inner", roundedRect(7.2, 7.2, 100.1, 30, 15), 2.5, BlurStyle::inner},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QSize size = maskSizeFor(c.shape, c.sigma);
        const std::optional<NarrowedMask> narrow = narrowedForBlur(c.shape, size, c.sigma);
        ASSERT_TRUE(narrow);
        EXPECT_GT(narrow->removed, 0);
        EXPECT_EQ(narrow->size.width(), size.width() - narrow->removed);
        const QImage whole = blurredMask(c.shape, size, c.sigma, c.style);
        const QImage narrowMask = blurredMask(narrow->shape, narrow->size, c.sigma, c.style);
        const QImage widened = widenedMask(narrowMask, narrow->column, narrow->removed);
        ASSERT_EQ(widened.size(), whole.size());
        EXPECT_EQ(compareImages(widened, whole, 0).differingPixels, 0);
        // Tinted masks are widened alike.
        const QImage tinted =
            widenedMask(narrowMask.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                        narrow->column, narrow->removed);
        EXPECT_EQ(compareImages(tinted, whole, 0).differingPixels, 0);
    }
}

TEST(BlurredMask, ShapesWithoutAPlainBandAreBlurredWhole)
{
    QPainterPath triangle;
    triangle.moveTo(10, 50);
    triangle.lineTo(150, 50);
    triangle.lineTo(80, 10);
    triangle.closeSubpath();
    struct Case {
        const char* name;
        QPainterPath shape;
        double sigma;
    };
    const Case cases[] = {
        {"ellipse (curves cross the middle)", ellipse(10, 10, 160, 40), 2},
        {"triangle (slanted edges)", triangle, 2},
        {"blur at reduced resolution", roundedRect(30, 30, 300, 40, 20), 12},
        {"band too short for the blur", roundedRect(20, 20, 60, 40, 20), 5},
        {"empty", QPainterPath(), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(narrowedForBlur(c.shape, maskSizeFor(c.shape, c.sigma), c.sigma));
    }
}

TEST(BlurredMask, MotionSnapsPlaceAndSizeToHalfPixelsAndKeepsCorners)
{
    const QPainterPath pill = roundedRect(10.37, 4.12, 120.81, 40.3, 20.15);
    const QRectF snapped = snappedForMotion(pill).boundingRect();
    EXPECT_DOUBLE_EQ(snapped.left(), 10.5);
    EXPECT_DOUBLE_EQ(snapped.top(), 4);
    EXPECT_DOUBLE_EQ(snapped.width(), 121);
    EXPECT_DOUBLE_EQ(snapped.height(), 40.5);
    // The plain band takes up the width, so two pills of one height keep the same corners.
    const QPainterPath wider = snappedForMotion(roundedRect(10.37, 4.12, 160.81, 40.3, 20.15));
    const QPainterPath narrower = snappedForMotion(pill);
    ASSERT_EQ(wider.elementCount(), narrower.elementCount());
    for (int i = 0; i < wider.elementCount(); ++i) {
        const double dx = wider.elementAt(i).x - narrower.elementAt(i).x;
        EXPECT_TRUE(std::abs(dx) < 1e-9 || std::abs(dx - 40) < 1e-9) << i << ": " << dx;
        EXPECT_DOUBLE_EQ(wider.elementAt(i).y, narrower.elementAt(i).y);
    }
    // A circle is scaled.
    const QRectF circle = snappedForMotion(ellipse(3.3, 3.3, 40.2, 40.2)).boundingRect();
    EXPECT_DOUBLE_EQ(circle.width(), 40);
    EXPECT_DOUBLE_EQ(circle.left(), 3.5);
    EXPECT_DOUBLE_EQ(snappedSigmaForMotion(2.232), 2.25);
    EXPECT_DOUBLE_EQ(snappedSigmaForMotion(0.05), 0.25);
}

// One shadow under a pill of `width` at `left`, drawn into its own frame.
std::shared_ptr<const DisplayList> pillShadow(double left, double width, double sigma,
                                              double spread = 0, bool inMotion = false)
{
    Canvas c;
    Paint shadow = Paint::fill(Color(0x4D000000));
    shadow.maskFilter =
        MaskFilter{.style = BlurStyle::normal, .sigma = sigma, .inMotion = inMotion};
    const Rect r = Rect::fromLTWH(left, 12.4, width, 40).inflate(spread);
    c.drawRRect(RRect::fromRectAndRadius(r, Radius::circular(r.height() / 2)), shadow);
    return c.finish();
}

TEST(BlurredMask, ShadowsOfOneHeightShareAMaskWhateverTheirWidth)
{
    RasterCache cache;
    // The shadow of `width` drawn through the cache is the shadow drawn directly.
    const auto drawnAsDirectly = [&](double width) {
        SCOPED_TRACE(width);
        const std::shared_ptr<const DisplayList> list = pillShadow(10.3, width, 3);
        QImage cached(260, 70, QImage::Format_ARGB32_Premultiplied);
        cached.fill(Qt::white);
        rasterizeInto(cached, *list, {.cache = &cache});
        QImage direct(260, 70, QImage::Format_ARGB32_Premultiplied);
        direct.fill(Qt::white);
        rasterizeInto(direct, *list, RasterOptions{});
        EXPECT_EQ(compareImages(cached, direct, 0).differingPixels, 0);
    };
    for (double width : {90.0, 131.0, 200.0})
        drawnAsDirectly(width);
    EXPECT_EQ(cache.stats().maskMisses, 1);
    EXPECT_EQ(cache.stats().maskHits, 2);
    // Drawn again (a fade beside them), each is composited from its mask as widened to its
    // width: the pixels of the shadow drawn directly, never another width's.
    const std::size_t kept = cache.maskBytes();
    for (double width : {200.0, 90.0, 131.0})
        drawnAsDirectly(width);
    EXPECT_EQ(cache.stats().maskMisses, 1);
    EXPECT_EQ(cache.stats().maskHits, 5);
    EXPECT_EQ(cache.maskBytes(), kept) << "nothing widened again";
}

TEST(BlurredMask, ShadowsInMotionShareMasksAndAtRestAreExact)
{
    // The ambient shadows of a row of buttons of one height rising from elevation 1 to 3 (blur 3
    // to 6 logical pixels, spread 1 to 2), one frame every 16 ms of a 200 ms animation, each
    // button at its own place and width and started at its own moment.
    constexpr int kButtons = 8;
    constexpr int kFrames = 13;
    const auto drawFrame = [](RasterCache& cache, int button, double t, bool inMotion) {
        QImage target(300, 80, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::white);
        rasterizeInto(target,
                      *pillShadow(10.3 + 3.7 * button, 90 + 7.3 * button,
                                  blurRadiusToSigma(3 + 3 * t), 1 + t, inMotion),
                      {.cache = &cache});
        return target;
    };
    RasterCache exact, moving;
    for (int b = 0; b < kButtons; ++b) {
        for (int f = 1; f < kFrames - 1; ++f) {
            const double t = (f + double(b) / kButtons) / (kFrames - 1);
            drawFrame(exact, b, t, false);
            drawFrame(moving, b, t, true);
        }
    }
    const std::int64_t draws = kButtons * (kFrames - 2);
    EXPECT_EQ(exact.stats().maskMisses, draws) << "exact shadows differ in every frame";
    EXPECT_EQ(moving.stats().maskHits + moving.stats().maskMisses, draws);
    EXPECT_LE(moving.stats().maskMisses, draws / 2);
    // A shadow in motion differs from the exact one by a little; at rest it is the exact one,
    // whatever was drawn in motion before.
    RasterCache scratch;
    const ImageDifference midway =
        compareImages(drawFrame(scratch, 0, 0.5, true), drawFrame(scratch, 0, 0.5, false), 0);
    EXPECT_GT(midway.differingPixels, 0) << "snapped";
    EXPECT_LE(midway.maxChannelDelta, 8);
    EXPECT_EQ(compareImages(drawFrame(moving, 0, 1, false), drawFrame(scratch, 0, 1, false), 0)
                  .differingPixels,
              0);
}

} // namespace blurred_mask_test
} // namespace tk
