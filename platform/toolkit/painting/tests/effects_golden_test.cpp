// Reviewed images of what a dump cannot show: shape borders, gradients, shadows, blend modes,
// anti-aliased against hard clips, and filters with a backdrop. Regenerate one by running with
// QUORL_UPDATE_GOLDENS=1 and review the new image by eye.

#include "toolkit/painting/canvas.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/painting/display_list.h"
#include "toolkit/painting/image_filter.h"
#include "toolkit/painting/outlined_borders.h"
#include "toolkit/painting/qt_conversions.h"
#include "toolkit/painting/rasterizer.h"
#include "toolkit/testing/golden/image_golden.h"

#include <gtest/gtest.h>

#include <numbers>

namespace tk {
// Named rather than anonymous: unity builds compile test files together.
namespace effects_golden_test {

// Six functions each record one fixed drawing on a Canvas and return the finished display list,
// and the test at the end rasterises those lists and compares each image with its stored golden. A
// scene lays down an opaque background first, because recording order is drawing order and later
// cells composite on top of it. Three scenes place their samples with cellRect, so a sample's
// index decides where it lands. The colours below are shared between scenes, so changing one
// changes several reviewed images at once.
const Color white(0xFFFFFFFF);
const Color ink(0xFF263238);
const Color red(0xFFE53935);
const Color orange(0xFFFB8C00);
const Color yellow(0xFFFDD835);
const Color green(0xFF43A047);
const Color blue(0xFF1E88E5);
const Color purple(0xFF8E24AA);

// Cells of `cell` x `cell` logical pixels, `columns` per row, with a margin of 6.
Rect cellRect(int index, int columns, double cell)
{
    // The column is the remainder and the row the quotient. Index 7 with 5 columns of 64 gives
    // column 2, row 1, so the rect starts at (134, 70) and measures 52 x 52. The 12 taken off the
    // size leaves a gap of 12 between neighbours.
    return Rect::fromLTWH(6 + (index % columns) * cell, 6 + (index / columns) * cell, cell - 12,
                          cell - 12);
}

// Fills a grid of 5 x 3 cells of 64, which is exactly 320 x 192: ten shape borders in the first
// two rows, then five box borders in the third. Another sample needs a taller background here and
// a larger size in the test's scene table.
std::shared_ptr<const DisplayList> shapeBordersScene()
{
    Canvas c;
    c.drawRect(Rect::fromLTWH(0, 0, 320, 192), Paint::fill(white));
    const BorderSide side{.color = ink, .width = 2};
    const std::shared_ptr<const ShapeBorder> shapes[] = {
        std::make_shared<RoundedRectangleBorder>(side, BorderRadius::circular(12)),
        std::make_shared<BeveledRectangleBorder>(side, BorderRadius::circular(12)),
        std::make_shared<ContinuousRectangleBorder>(side, BorderRadius::circular(24)),
        std::make_shared<RoundedSuperellipseBorder>(side, BorderRadius::circular(16)),
        std::make_shared<StadiumBorder>(side),
        std::make_shared<CircleBorder>(side),
        std::make_shared<CircleBorder>(
            BorderSide{.color = ink, .width = 2, .strokeAlign = kStrokeAlignOutside}, 0.6),
        std::make_shared<StarBorder>(side),
        std::make_shared<StarBorder>(side, StarOptions{.points = 7,
                                                       .innerRadiusRatio = 0.6,
                                                       .pointRounding = 0.5,
                                                       .valleyRounding = 0.3,
                                                       .rotation = 15,
                                                       .squash = 1}),
        std::make_shared<LinearBorder>(BorderSide{.color = red, .width = 3},
                                       LinearBorderEdges{.start = LinearBorderEdge{},
                                                         .bottom = LinearBorderEdge{.size = 0.6}}),
    };
    // The ten shapes take indices 0 to 9. The box borders below use the literal indices 10 to 14,
    // so an eleventh shape would be painted into the cell of the first box border.
    int i = 0;
    for (const auto& shape : shapes) {
        // Wide cells, so circles and stadiums show their shape in a box that is not square.
        Rect r = cellRect(i++, 5, 64);
        // Turns the 52 x 52 cell into 60 x 40. Neighbours in a row are then 4 apart instead of 12,
        // which is the room left for strokes that lie outside the shape.
        r = Rect::fromLTRB(r.left - 4, r.top + 6, r.right + 4, r.bottom - 6);
        ShapeDecoration({.color = Color(0xFFB3E5FC), .shape = shape})
            .paint(c, r, TextDirection::ltr);
    }
    // Box borders: per-side colours, a circle, outside strokes on round corners, a hairline and
    // a dashed outline.
    const std::shared_ptr<const Border> perSide =
        Border::only({.color = red, .width = 6}, {.color = green, .width = 2},
                     {.color = blue, .width = 6}, {.color = orange, .width = 2});
    BoxDecoration({.color = Color(0xFFFFF9C4), .border = perSide})
        .paint(c, cellRect(10, 5, 64), TextDirection::ltr);
    // The same four sides as in the cell before, now on round corners, where sides of different
    // colour and width have to meet along a curve.
    BoxDecoration(
        {.color = Color(0xFFFFF9C4), .border = perSide, .borderRadius = BorderRadius::circular(10)})
        .paint(c, cellRect(11, 5, 64), TextDirection::ltr);
    BoxDecoration({.color = Color(0xFFFFF9C4),
                   .border = Border::all({.color = purple, .width = 4}),
                   .shape = BoxShape::circle})
        .paint(c, cellRect(12, 5, 64), TextDirection::ltr);
    // The stroke lies wholly outside the box and reaches 4 into the gap of 12, so it stays clear
    // of the next cell.
    BoxDecoration(
        {.color = Color(0xFFFFF9C4),
         .border = Border::all({.color = purple, .width = 4, .strokeAlign = kStrokeAlignOutside}),
         .borderRadius = BorderRadius::circular(8)})
        .paint(c, cellRect(13, 5, 64), TextDirection::ltr);
    // Kept in a variable because the hairline box and the dashed outline share it. The outline is
    // inset by 6, giving a 40 x 40 path inside the 52 x 52 box, so the two do not touch.
    const Rect dashed = cellRect(14, 5, 64);
    BoxDecoration({.color = Color(0xFFFFF9C4), .border = Border::all({.color = ink, .width = 0})})
        .paint(c, dashed, TextDirection::ltr);
    paintDashedOutline(c,
                       rrectPath(RRect::fromRectAndRadius(dashed.deflate(6), Radius::circular(8))),
                       {.color = red, .width = 2}, 5, 3);
    return c.finish();
}

std::shared_ptr<const DisplayList> gradientsScene()
{
    Canvas c;
    c.drawRect(Rect::fromLTWH(0, 0, 300, 120), Paint::fill(white));
    // Used without stops, these spread evenly to 0, 0.5 and 1.
    const std::vector<Color> three{red, yellow, blue};
    // Ten gradients fill the grid of 5 x 2 cells. The first four begin and end inside the box, so
    // their tile mode decides what fills the rest. The fifth repeats the stop 0.5 for red and
    // blue, which makes a hard edge instead of a blend, and turns it by 45 degrees. The
    // transparent green keeps the channels of the opaque one, so the fade changes alpha and not
    // hue. The full sweep ends on its first colour, which hides the seam.
    const Gradient gradients[] = {
        LinearGradient{.begin = Alignment{-0.5, 0}, .end = Alignment{0.5, 0}, .colors = three},
        LinearGradient{.begin = Alignment{-0.5, 0},
                       .end = Alignment{0, 0},
                       .colors = three,
                       .tileMode = TileMode::repeated},
        LinearGradient{.begin = Alignment{-0.5, 0},
                       .end = Alignment{0, 0},
                       .colors = three,
                       .tileMode = TileMode::mirror},
        LinearGradient{.begin = Alignment{-0.5, -0.5},
                       .end = Alignment{0.5, 0.5},
                       .colors = three,
                       .tileMode = TileMode::decal},
        LinearGradient{.colors = {red, red, blue, blue},
                       .stops = {0, 0.5, 0.5, 1},
                       .transform = std::make_shared<GradientRotation>(std::numbers::pi / 4)},
        RadialGradient{.colors = three, .focal = Alignment{-0.5, -0.5}, .focalRadius = 0.05},
        RadialGradient{.radius = 0.3, .colors = three, .tileMode = TileMode::repeated},
        RadialGradient{
            .radius = 0.35, .colors = {green, Color(0x0043A047)}, .tileMode = TileMode::decal},
        SweepGradient{.colors = {red, yellow, green, blue, red}},
        SweepGradient{.startAngle = 0,
                      .endAngle = std::numbers::pi,
                      .colors = three,
                      .tileMode = TileMode::decal},
    };
    int i = 0;
    // No fill colour is given, so where a decal gradient draws nothing the white background shows
    // through.
    for (const Gradient& g : gradients)
        BoxDecoration({.borderRadius = BorderRadius::circular(4), .gradient = g})
            .paint(c, cellRect(i++, 5, 60), TextDirection::ltr);
    return c.finish();
}

std::shared_ptr<const DisplayList> shadowsScene()
{
    Canvas c;
    // Grey rather than white, so that the white boxes stand out from the background as well as
    // from their shadows.
    c.drawRect(Rect::fromLTWH(0, 0, 240, 120), Paint::fill(Color(0xFFECEFF1)));
    const Color shade(0x99000000);
    const BlurStyle styles[] = {BlurStyle::normal, BlurStyle::solid, BlurStyle::outer,
                                BlurStyle::inner};
    int i = 0;
    for (BlurStyle style : styles) {
        // Leaves a 36 x 36 box with 12 free on each side of its 60 x 60 cell, room for the offset
        // and the soft edge of the shadow.
        const Rect r = cellRect(i++, 4, 60).deflate(6);
        const BoxShadow shadow{
            .color = shade, .offset = {2, 3}, .blurRadius = 8, .blurStyle = style};
        // Normal, solid and outer shadows show outside the box, so one decoration can paint both
        // shadow and fill.
        if (style != BlurStyle::inner) {
            BoxDecoration(
                {.color = white, .borderRadius = BorderRadius::circular(6), .boxShadow = {shadow}})
                .paint(c, r, TextDirection::ltr);
            continue;
        }
        // An inner shadow shows only inside the box, so it goes over the fill.
        BoxDecoration({.color = white, .borderRadius = BorderRadius::circular(6)})
            .paint(c, r, TextDirection::ltr);
        // This second decoration has no colour, so it adds the shadow and leaves the white fill
        // beneath it visible.
        BoxDecoration({.borderRadius = BorderRadius::circular(6), .boxShadow = {shadow}})
            .paint(c, r, TextDirection::ltr);
    }
    BoxDecoration({.color = white,
                   .boxShadow = {{.color = shade, .blurRadius = 10, .spreadRadius = 4}},
                   .shape = BoxShape::circle})
        .paint(c, cellRect(4, 4, 60).deflate(8), TextDirection::ltr);
    // Two shadows on one box: a tight one close to the edge and a wide one further down, whose
    // negative spread shrinks it by 2 on each side before the blur.
    BoxDecoration({.color = white,
                   .borderRadius = BorderRadius::circular(10),
                   .boxShadow = {{.color = Color(0x33000000), .offset = {0, 1}, .blurRadius = 3},
                                 {.color = Color(0x24000000),
                                  .offset = {0, 4},
                                  .blurRadius = 12,
                                  .spreadRadius = -2}}})
        .paint(c, cellRect(5, 4, 60).deflate(4), TextDirection::ltr);
    // With neither blur nor spread the shadow is a sharp copy of the box, seen as red strips 6
    // wide along the right and bottom.
    BoxDecoration({.color = white, .boxShadow = {{.color = red, .offset = {6, 6}}}})
        .paint(c, cellRect(6, 4, 60).deflate(8), TextDirection::ltr);
    ShapeDecoration({.color = white,
                     .shadows = {{.color = shade, .offset = {0, 3}, .blurRadius = 6}},
                     .shape = std::make_shared<StarBorder>()})
        .paint(c, cellRect(7, 4, 60), TextDirection::ltr);
    return c.finish();
}

std::shared_ptr<const DisplayList> blendModesScene()
{
    Canvas c;
    c.drawRect(Rect::fromLTWH(0, 0, 240, 160), Paint::fill(white));
    // Walks the modes by number, so it relies on the enumerators being consecutive with luminosity
    // last. Eight columns at a pitch of 29.5 and four rows at 39 fit in 240 x 160. Mode 9, for
    // example, sits in column 1, row 1, at (33.5, 43). More than 32 modes would run off the image.
    for (int m = 0; m <= int(BlendMode::luminosity); ++m) {
        const Rect r = Rect::fromLTWH(4 + (m % 8) * 29.5, 4 + (m / 8) * 39, 26, 35);
        // Each cell composites on its own: destination, then the source in the mode.
        c.saveLayer(r, Paint{});
        // The destination fades from opaque red to blue at 40% alpha (0x66 of 255) from left to
        // right, so a mode meets both full and partial destination alpha.
        Paint backdrop;
        backdrop.shader = std::make_shared<const Shader>(
            Shader::linear(r.topLeft(), r.topRight(), {red, Color(0x661E88E5)}));
        c.drawRect(Rect::fromLTRB(r.left, r.top, r.right, r.bottom - 9), backdrop);
        Paint source;
        // The source fades downwards, across the direction of the backdrop, so the circle shows
        // many pairings of source and destination alpha.
        source.shader = std::make_shared<const Shader>(
            Shader::linear(r.topLeft(), r.bottomLeft(), {Color(0xFFFDD835), Color(0x8043A047)}));
        source.blendMode = BlendMode(m);
        // The circle reaches from 5.5 to 25.5 below the top of the cell and the backdrop ends at
        // 26, so the whole source lies over the destination.
        c.drawCircle(r.center() + Offset{0, -2}, 10, source);
        // Puts the finished cell on the white page. Blended straight onto the page, the modes
        // would meet an opaque destination everywhere.
        c.restore();
    }
    return c.finish();
}

std::shared_ptr<const DisplayList> clipsScene()
{
    Canvas c;
    c.drawRect(Rect::fromLTWH(0, 0, 200, 100), Paint::fill(white));
    // Built once in its own 40 x 40 space and moved into place by the translate in each row.
    const QPainterPath star = StarBorder({}, {.points = 6, .innerRadiusRatio = 0.55})
                                  .outerPath(Rect::fromLTWH(0, 0, 40, 40), TextDirection::ltr);
    // The first row, at y = 8, clips hard and the second, at y = 56, anti-aliases the same four
    // clips, so the rows can be compared by eye.
    for (int aa = 0; aa < 2; ++aa) {
        const double y = 8 + aa * 48;
        Paint fill = Paint::fill(blue);
        fill.antiAlias = false;
        // A clip can only shrink the one in force, so each sample is wrapped in save and restore.
        // Without that the next clip would intersect this one and come out empty.
        c.save();
        c.clipRRect(RRect::fromRectAndRadius(Rect::fromLTWH(8, y, 40, 40), Radius::circular(14)),
                    aa == 1);
        c.drawRect(Rect::fromLTWH(0, 0, 200, 100), fill);
        c.restore();
        c.save();
        c.translate(60, y);
        c.clipPath(star, aa == 1);
        c.drawRect(Rect::fromLTWH(0, 0, 40, 40), Paint::fill(red));
        c.restore();
        c.save();
        // The origin moves to the centre of the square before the rotation, so the square turns in
        // place by 0.4 radians, about 23 degrees.
        c.translate(132, y + 20);
        c.transform(Matrix4::rotationZ(0.4));
        c.clipRect(Rect::fromLTWH(-15, -15, 30, 30), aa == 1);
        // Much larger than the clip, so the visible edges are those of the rotated clip and not of
        // this rectangle.
        c.drawRect(Rect::fromLTWH(-40, -40, 80, 80), fill);
        c.restore();
        c.save();
        // A radius of 15 on a 30 x 30 rect makes the clip a full circle.
        c.clipRRect(
            RRect::fromRectAndRadius(Rect::fromLTWH(164, y + 4, 30, 30), Radius::circular(15)),
            aa == 1);
        c.drawRect(Rect::fromLTWH(164, y, 30, 40), Paint::fill(green));
        c.restore();
    }
    return c.finish();
}

std::shared_ptr<const DisplayList> filtersScene()
{
    Canvas c;
    // A colourful pattern to filter.
    c.drawRect(Rect::fromLTWH(0, 0, 240, 80), Paint::fill(white));
    // Stripes of 10 at a pitch of 20 leave white gaps between them, which gives the backdrop blur
    // sharp edges to soften.
    for (int i = 0; i < 12; ++i) {
        const Color colors[] = {red, orange, yellow, green, blue, purple};
        c.drawRect(Rect::fromLTWH(i * 20, 0, 10, 80), Paint::fill(colors[i % 6]));
    }
    // A frosted backdrop: blurred and greyed.
    c.save();
    c.clipRRect(RRect::fromRectAndRadius(Rect::fromLTWH(8, 8, 64, 64), Radius::circular(10)));
    c.saveLayer(Rect::fromLTWH(8, 8, 64, 64), Paint{},
                std::make_shared<const ImageFilter>(ImageFilter::compose(
                    ImageFilter::color(ColorFilter::saturation(0.2)), ImageFilter::blur(4, 4))));
    // White at 25% alpha (0x40 of 255) over the filtered backdrop, which still shows through.
    c.drawRect(Rect::fromLTWH(8, 8, 64, 64), Paint::fill(Color(0x40FFFFFF)));
    // The first restore composites the layer while the rounded clip still applies, and the second
    // drops the clip. Both are needed to balance the save and the saveLayer.
    c.restore();
    c.restore();
    // A blurred child (decal edges).
    Paint blurred;
    // The blur spreads the child by about 3 sigma, here 9, so it reaches from x = 79 to 145 and
    // stays between the frosted panel ending at 72 and the sepia layer starting at 152.
    blurred.imageFilter =
        std::make_shared<const ImageFilter>(ImageFilter::blur(3, 3, TileMode::decal));
    c.saveLayer(Rect::fromLTWH(88, 16, 48, 48), blurred);
    c.drawRect(Rect::fromLTWH(88, 16, 48, 48), Paint::fill(ink));
    c.drawCircle({112, 40}, 14, Paint::fill(yellow));
    c.restore();
    // A sepia colour matrix.
    Paint sepia;
    // Each row of five holds the weights of red, green, blue and alpha and an offset for one
    // output channel. The blue 0xFF1E88E5 gets a red of 0.393 * 30 + 0.769 * 136 + 0.189 * 229,
    // about 160. The last row keeps alpha as it is.
    sepia.colorFilter = std::make_shared<const ColorFilter>(
        *ColorFilter::matrix({0.393, 0.769, 0.189, 0, 0, 0.349, 0.686, 0.168, 0, 0,
                              0.272, 0.534, 0.131, 0, 0, 0,     0,     0,     1, 0}));
    c.saveLayer(Rect::fromLTWH(152, 8, 36, 64), sepia);
    c.drawRect(Rect::fromLTWH(152, 8, 36, 64), Paint::fill(blue));
    c.drawCircle({170, 40}, 12, Paint::fill(red));
    c.restore();
    // A shader mask fading the child out (modulate, the default).
    c.saveLayer(Rect::fromLTWH(196, 8, 36, 64), Paint{});
    c.drawRect(Rect::fromLTWH(196, 8, 36, 64), Paint::fill(purple));
    Paint mask;
    mask.shader = std::make_shared<const Shader>(
        Shader::linear({196, 8}, {196, 72}, {white, Color(0x00FFFFFF)}));
    mask.blendMode = BlendMode::modulate;
    // Drawn last, so it multiplies what the layer already holds: at y = 40, half way down, the
    // purple keeps half its alpha. The layer confines this to the child, as otherwise the stripes
    // behind would fade too.
    c.drawRect(Rect::fromLTWH(196, 8, 36, 64), mask);
    c.restore();
    return c.finish();
}

TEST(EffectsGolden, MatchesTheReviewedImages)
{
    // One row per golden. The size is in logical pixels and should match the background its scene
    // draws, and dpr scales it, so 320 x 192 at 2 becomes 640 x 384 pixels.
    struct Scene {
        const char* name;
        std::shared_ptr<const DisplayList> list;
        Size size;
        int dpr;
    };
    const Scene scenes[] = {
        {"shape_borders", shapeBordersScene(), {320, 192}, 2},
        {"gradients", gradientsScene(), {300, 120}, 1},
        {"shadows", shadowsScene(), {240, 120}, 2},
        {"blend_modes", blendModesScene(), {240, 160}, 2},
        {"clips_aa_and_hard", clipsScene(), {200, 100}, 2},
        {"filters_and_backdrop", filtersScene(), {240, 80}, 1},
    };
    for (const Scene& scene : scenes) {
        const QImage image =
            rasterize(*scene.list, scene.size, {.devicePixelRatio = double(scene.dpr)});
        // Builds names such as gradients@1x. The ratio is kept as an int so that it prints without
        // decimals, and changing it also changes which golden is looked up.
        const QString name =
            QString::fromLatin1(scene.name) + u'@' + QString::number(scene.dpr) + u'x';
        const GoldenResult result = matchesGolden(image, QStringLiteral(TK_GOLDEN_DIR), name);
        // EXPECT rather than ASSERT, so one mismatch does not stop the remaining scenes from being
        // compared.
        EXPECT_TRUE(result.matches) << qPrintable(result.message);
    }
}

} // namespace effects_golden_test
} // namespace tk
