/*
 * Records drawing commands on a Canvas, rasterizes the finished list and checks the pixels that
 * come out. Small scenes probe single pixels for scaling, clips, layers, hairlines and bad
 * geometry, while two larger scenes are compared with stored golden images at two ratios. The
 * image comparison has a test of its own. The last part draws one screen twice over the same
 * leftover pixels, with and without a clip in front, and expects identical results. Scenes are
 * given in logical pixels, but pixels are read back in device pixels, so positions scale with the
 * ratio.
 */
#include "toolkit/painting/canvas.h"
#include "toolkit/painting/display_list.h"
#include "toolkit/painting/image_compare.h"
#include "toolkit/painting/picture_layer.h"
#include "toolkit/painting/rasterizer.h"
#include "toolkit/testing/golden/image_golden.h"

#include <gtest/gtest.h>

#include <QPainterPath>

#include <numbers>

namespace tk {
namespace {

const Color red(0xFFFF0000);
const Color white(0xFFFFFFFF);

int alphaAt(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

TEST(Rasterizer, ScalesLogicalPixelsByTheDevicePixelRatio)
{
    // Logical 1 to 3 becomes device 2 to 6 at ratio 2, so pixels 2 and 5 are the first and last
    // covered, and 1 and 6 stay clear.
    Canvas canvas;
    canvas.drawRect(Rect::fromLTWH(1, 1, 2, 2), Paint::fill(red));
    const auto list = canvas.finish();
    const QImage image = rasterize(*list, {4, 4}, {.devicePixelRatio = 2});
    ASSERT_EQ(image.size(), QSize(8, 8));
    EXPECT_EQ(image.pixel(2, 2), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(alphaAt(image, 1, 1), 0);
    EXPECT_EQ(alphaAt(image, 6, 6), 0);
}

// Counts pixels along a row that are neither fully transparent nor fully opaque.
int partiallyCoveredPixels(const QImage& image, int y)
{
    int count = 0;
    for (int x = 0; x < image.width(); ++x) {
        const int a = alphaAt(image, x, y);
        if (a > 0 && a < 255)
            ++count;
    }
    return count;
}

TEST(Rasterizer, AntiAliasedClipsHaveSoftEdges)
{
    for (double dpr : {1.0, 2.0}) {
        Canvas canvas;
        canvas.clipRRect(
            RRect::fromRectAndRadius(Rect::fromLTWH(0, 0, 40, 40), Radius::circular(20)));
        // The fill itself has hard edges, so a partly covered pixel can come only from the clip.
        Paint fill = Paint::fill(red);
        fill.antiAlias = false;
        canvas.drawRect(Rect::fromLTWH(0, 0, 40, 40), fill);
        const QImage soft = rasterize(*canvas.finish(), {40, 40}, {.devicePixelRatio = dpr});
        // The row crosses the circle once on the left and once on the right, and each crossing
        // should leave at least one soft pixel.
        EXPECT_GE(partiallyCoveredPixels(soft, int(5 * dpr)), 2) << "at ratio " << dpr;
        EXPECT_EQ(alphaAt(soft, int(20 * dpr), int(20 * dpr)), 255);
        EXPECT_EQ(alphaAt(soft, 1, 1), 0) << "outside the rounded corner";
    }
}

TEST(Rasterizer, AliasedClipsHaveHardEdges)
{
    Canvas canvas;
    // The same scene as above with the clip's anti-aliasing turned off, so no pixel in the row may
    // be partly covered.
    canvas.clipRRect(RRect::fromRectAndRadius(Rect::fromLTWH(0, 0, 40, 40), Radius::circular(20)),
                     false);
    Paint fill = Paint::fill(red);
    fill.antiAlias = false;
    canvas.drawRect(Rect::fromLTWH(0, 0, 40, 40), fill);
    EXPECT_EQ(partiallyCoveredPixels(rasterize(*canvas.finish(), {40, 40}), 5), 0);
}

TEST(Rasterizer, AClipEndsWithItsSave)
{
    Canvas canvas;
    canvas.save();
    canvas.clipRRect(RRect::fromRectAndRadius(Rect::fromLTWH(0, 0, 10, 10), Radius::circular(5)));
    canvas.restore();
    canvas.drawRect(Rect::fromLTWH(0, 0, 20, 20), Paint::fill(red));
    const QImage image = rasterize(*canvas.finish(), {20, 20});
    // (15, 15) lies outside the clip's rectangle and (0, 0) in the corner its rounding cuts off,
    // so both are opaque only if restore() dropped the clip.
    EXPECT_EQ(alphaAt(image, 15, 15), 255);
    EXPECT_EQ(alphaAt(image, 0, 0), 255);
}

TEST(Rasterizer, OpacityLayerCompositesWithItsAlpha)
{
    Canvas canvas;
    // The alpha applies once, to the finished layer: two opaque fills give 255 inside it, then 128
    // outside. Applied to each draw instead, it would add up to about 192.
    canvas.saveLayerAlpha(std::nullopt, 128);
    canvas.drawRect(Rect::fromLTWH(0, 0, 10, 10), Paint::fill(red));
    canvas.drawRect(Rect::fromLTWH(0, 0, 10, 10), Paint::fill(red));
    canvas.restore();
    const QImage image = rasterize(*canvas.finish(), {10, 10});
    EXPECT_NEAR(alphaAt(image, 5, 5), 128, 1) << "overlapping draws inside a layer do not add up";
}

TEST(Rasterizer, ZeroStrokeWidthIsOnePhysicalPixel)
{
    Canvas canvas;
    Paint hairline = Paint::stroke(red, 0);
    hairline.antiAlias = false;
    // At ratio 2, y 2.25 falls on device 4.5, the middle of row 4, so a line one device pixel wide
    // fills just that row. One logical pixel would cover two rows.
    canvas.drawLine({0, 2.25}, {10, 2.25}, hairline);
    const QImage image = rasterize(*canvas.finish(), {10, 5}, {.devicePixelRatio = 2});
    int covered = 0;
    // Column 10 is logical x 5, halfway along the line and away from its ends.
    for (int y = 0; y < image.height(); ++y)
        covered += alphaAt(image, 10, y) > 0 ? 1 : 0;
    EXPECT_EQ(covered, 1);
}

TEST(Rasterizer, NonFiniteGeometryDrawsNothingAndDoesNotCrash)
{
    Canvas canvas;
    const double nan = std::nan("");
    canvas.drawRect(Rect::fromLTWH(nan, 0, 10, 10), Paint::fill(red));
    // A clip of negative width must let nothing through. The rectangle drawn after it is valid and
    // covers (5, 5), so the pixel would turn opaque if the clip were ignored.
    canvas.clipRRect(RRect::fromRectAndRadius(Rect::fromLTWH(0, 0, -5, 10), Radius::circular(3)));
    canvas.drawRect(Rect::fromLTWH(0, 0, 10, 10), Paint::fill(red));
    const QImage image = rasterize(*canvas.finish(), {10, 10});
    EXPECT_EQ(alphaAt(image, 5, 5), 0);
}

// The scenes behind the goldens: what a dump cannot show (anti-aliased edges, transformed clips,
// layer compositing).
std::shared_ptr<const DisplayList> shapesScene()
{
    // Drawn over a white ground that fills the whole 120 x 80 image. A change to a draw here
    // changes what is compared with the stored images at both ratios.
    Canvas c;
    c.drawRect(Rect::fromLTWH(0, 0, 120, 80), Paint::fill(white));
    c.drawRect(Rect::fromLTWH(8, 8, 30, 20), Paint::fill(Color(0xFF2196F3)));
    c.drawRRect(RRect::fromRectAndRadius(Rect::fromLTWH(46, 8, 30, 20), Radius::circular(6)),
                Paint::fill(Color(0xFF4CAF50)));
    // The inner rectangle is inset by 4 on each side, which leaves a ring 4 wide.
    c.drawDRRect(RRect::fromRectAndRadius(Rect::fromLTWH(84, 8, 28, 28), Radius::circular(8)),
                 RRect::fromRectAndRadius(Rect::fromLTWH(88, 12, 20, 20), Radius::circular(4)),
                 Paint::fill(Color(0xFF9C27B0)));
    QPainterPath triangle;
    triangle.moveTo(8, 70);
    triangle.lineTo(23, 40);
    triangle.lineTo(38, 70);
    triangle.closeSubpath();
    c.drawPath(triangle, Paint::fill(Color(0xFFFF9800)));
    c.drawOval(Rect::fromLTWH(46, 40, 30, 30), Paint::stroke(Color(0xFF000000), 2));
    c.drawArc(Rect::fromLTWH(84, 42, 28, 28), 0, std::numbers::pi * 1.5, true,
              Paint::fill(Color(0xFFE91E63)));
    return c.finish();
}

std::shared_ptr<const DisplayList> clipsAndLayersScene()
{
    Canvas c;
    c.drawRect(Rect::fromLTWH(0, 0, 120, 80), Paint::fill(white));
    // A rotated, anti-aliased rect clip.
    c.save();
    // Moving before rotating turns the clip about (30, 40), since the clip is centred on the moved
    // origin. In the other order the offset itself would be rotated.
    c.translate(30, 40);
    c.transform(Matrix4::rotationZ(std::numbers::pi / 6));
    c.clipRect(Rect::fromLTWH(-15, -15, 30, 30), true);
    // Reaches 40 from the centre while the clip's corners lie about 21 away, so every visible edge
    // is the clip's and none is the fill's.
    c.drawRect(Rect::fromLTWH(-40, -40, 80, 80), Paint::fill(Color(0xFF3F51B5)));
    c.restore();
    // A rounded clip over two overlapping fills, inside a half-transparent layer.
    c.saveLayerAlpha(Rect::fromLTWH(64, 8, 48, 64), 160);
    c.clipRRect(RRect::fromRectAndRadius(Rect::fromLTWH(64, 8, 48, 64), Radius::circular(14)));
    // The two fills meet at y 40: this one covers 8 to 40 and the next 40 to 72, both cut by the
    // rounded corners.
    c.drawRect(Rect::fromLTWH(64, 8, 48, 32), Paint::fill(Color(0xFFF44336)));
    c.drawRect(Rect::fromLTWH(64, 40, 48, 32), Paint::fill(Color(0xFF009688)));
    // Ends the layer and the clip set inside it together, so one restore() is enough.
    c.restore();
    return c.finish();
}

TEST(RasterizerGolden, MatchesTheReviewedImagesAtRatiosOneAndTwo)
{
    struct Scene {
        const char* name;
        std::shared_ptr<const DisplayList> list;
    };
    const Scene scenes[] = {{"shapes", shapesScene()}, {"clips_and_layers", clipsAndLayersScene()}};
    for (const Scene& scene : scenes) {
        for (int dpr : {1, 2}) {
            const QImage image =
                rasterize(*scene.list, {120, 80}, {.devicePixelRatio = double(dpr)});
            // Gives names such as "shapes@1x", one stored image for each scene and ratio.
            const QString name =
                QString::fromLatin1(scene.name) + u'@' + QString::number(dpr) + u'x';
            const GoldenResult result = matchesGolden(image, QStringLiteral(TK_GOLDEN_DIR), name);
            EXPECT_TRUE(result.matches) << qPrintable(result.message);
        }
    }
}

TEST(ImageCompare, ToleratesSmallDifferencesOnly)
{
    QImage a(10, 10, QImage::Format_ARGB32_Premultiplied);
    a.fill(qRgba(100, 100, 100, 255));
    QImage b = a.copy();
    b.setPixel(0, 0, qRgba(102, 100, 100, 255));
    // A difference of 2 in one channel is within the default tolerance. It is still there in the
    // next comparison, where only the pixel that is 100 off counts.
    EXPECT_EQ(compareImages(a, b).differingPixels, 0);
    b.setPixel(1, 1, qRgba(200, 100, 100, 255));
    const ImageDifference d = compareImages(a, b);
    EXPECT_EQ(d.differingPixels, 1);
    EXPECT_EQ(d.maxChannelDelta, 100);
    EXPECT_TRUE(compareImages(a, QImage(5, 5, QImage::Format_ARGB32)).sizeMismatch);
}

} // namespace
} // namespace tk

namespace tk::opaque_cover_test {

// A screen that starts with opaque rectangles (some off whole pixels, moved, inside a save) and
// draws translucent, blended and fractional content over them; with `fillFirst`, a clip that
// covers everything comes first, so the background is filled everywhere as it would be without
// the opaque start. `inLayer` draws it all in a layer the screen starts with (moved by a
// fraction of a pixel), its first rectangle as a path outlining it, as a screen's Material
// fills itself.
std::shared_ptr<const DisplayList> coveredScreen(bool fillFirst, bool inLayer = false)
{
    Canvas c;
    if (fillFirst)
        c.clipRect(Rect::fromLTWH(0, 0, 60, 40));
    // With `inLayer` the same draws are recorded here and handed to a PictureLayer at the end;
    // otherwise `content` is the screen's own canvas and this one stays unused.
    Canvas inner;
    Canvas& content = inLayer ? inner : c;
    if (inLayer) {
        QPainterPath outline;
        outline.addRect(QRectF(0, 0, 20.3, 40));
        content.drawPath(outline, Paint::fill(Color(0xFF3366CC)));
    } else {
        // Ends at 20.3, so at ratio 1 columns 0 to 19 are fully covered but column 20 only in
        // part, and the background must still show through there.
        content.drawRect(Rect::fromLTWH(0, 0, 20.3, 40), Paint::fill(Color(0xFF3366CC)));
    }
    content.save();
    content.translate(20.3, 0.25);
    content.drawRect(Rect::fromLTWH(0, 0, 19.5, 30), Paint::fill(Color(0xFFCC6633)));
    content.restore();
    // Neither this nor the multiplied rectangle below hides what is under it, so the background
    // has to be filled beneath both.
    content.drawRect(Rect::fromLTWH(40, 0, 20, 20), Paint::fill(Color(0x80FFFFFF))); // translucent
    Paint blended = Paint::fill(Color(0xFF00FF00));
    blended.blendMode = BlendMode::multiply;
    content.drawRect(Rect::fromLTWH(45, 25, 10, 10), blended);
    content.drawRect(Rect::fromLTWH(2.5, 3.5, 30, 5), Paint::fill(Color(0x4000FF00)));
    if (inLayer) {
        auto layer = std::make_shared<PictureLayer>();
        layer->setPicture(inner.finish());
        // The shift is half a pixel at ratio 1 but a whole one at ratio 2, where the first column
        // is left entirely to the background.
        c.drawLayer(layer, {0.5, 0}, Rect::fromLTWH(0, 0, 60, 40));
    }
    return c.finish();
}

TEST(Rasterizer, OpaqueRectanglesAtTheStartLeaveNoBackgroundPixelToFill)
{
    for (double dpr : {1.0, 1.5, 2.0}) {
        for (bool damaged : {false, true}) {
            for (bool inLayer : {false, true}) {
                SCOPED_TRACE(testing::Message() << "ratio " << dpr << (damaged ? ", damage" : "")
                                                << (inLayer ? ", in a layer" : ""));
                const QSize size(int(60 * dpr), int(40 * dpr));
                // Whatever an earlier frame left: a fill skipped over a pixel that is not covered
                // would show it.
                QImage reused(size, QImage::Format_ARGB32_Premultiplied);
                reused.fill(QColor(200, 0, 200));
                // Both images start from the same leftover colour, so pixels outside the damage
                // agree as long as neither raster touches them.
                QImage expected = reused.copy();
                RasterOptions options{.devicePixelRatio = dpr, .background = white};
                // Damage is in device pixels. At ratio 1 it is a 50 x 20 block at (5, 5) and the
                // bottom 8 rows, two separate areas with untouched rows between them.
                if (damaged)
                    options.damage = QRegion(5, 5, size.width() - 10, size.height() / 2) |
                                     QRegion(0, size.height() - 8, size.width(), 8);
                rasterizeInto(reused, *coveredScreen(false, inLayer), options);
                rasterizeInto(expected, *coveredScreen(true, inLayer), options);
                // A tolerance of 0 is needed here, as the default would let slight differences at
                // the fractional edges pass.
                EXPECT_EQ(compareImages(reused, expected, 0).differingPixels, 0);
            }
        }
    }
}

} // namespace tk::opaque_cover_test
