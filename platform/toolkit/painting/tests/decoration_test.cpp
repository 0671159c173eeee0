// Decorations and borders as display lists: what is drawn, in which order, with which geometry.

#include "toolkit/painting/canvas.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/painting/display_list.h"
#include "toolkit/painting/outlined_borders.h"
#include "toolkit/painting/path_metrics.h"
#include "toolkit/painting/rasterizer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tk {
// Named rather than anonymous: unity builds compile test files together.
namespace decoration_test {

// Dumps print colours as alpha, red, green, blue, so `red` reads #ffff0000 in the expected texts.
const Color red(0xFFFF0000);
const Color blue(0xFF0000FF);
const Color black(0xFF000000);

// Records the decoration alone on a fresh canvas and returns the ops as text. A decoration that
// draws nothing gives an empty string, which some tests rely on.
QString paintDump(const Decoration& decoration, Rect rect = Rect::fromLTWH(0, 0, 100, 50),
                  TextDirection direction = TextDirection::ltr)
{
    Canvas canvas;
    decoration.paint(canvas, rect, direction);
    return canvas.finish()->dump();
}

// The same for a border without a decoration around it, with the direction fixed to left to right;
// tests that need right to left paint on their own canvas.
QString paintDump(const ShapeBorder& border, Rect rect = Rect::fromLTWH(0, 0, 100, 50))
{
    Canvas canvas;
    border.paint(canvas, rect, TextDirection::ltr);
    return canvas.finish()->dump();
}

TEST(BoxDecoration, PaintsShadowsThenBackgroundThenBorder)
{
    const DecorationPtr d = BoxDecoration::make({
        .color = red,
        .border = Border::all({.color = blue, .width = 2}),
        .borderRadius = BorderRadius::circular(8),
        .boxShadow =
            {{.color = Color(0x40000000), .offset = {0, 4}, .blurRadius = 6, .spreadRadius = 1}},
    });
    // The shadow is the box grown by the spread of 1 and moved down by 4: top 0 - 1 + 4 = 3,
    // bottom 50 + 1 + 4 = 55, with its radius grown from 8 to 9. The border's inner radius shrinks
    // by the width instead, 8 - 2 = 6, which keeps the ring equally wide round the corners.
    EXPECT_EQ(paintDump(*d),
              QStringLiteral(
                  "drawRRect -1.00,3.00,101.00,55.00 r=9.00 fill #40000000 maskBlur(normal 3.96)\n"
                  "drawRRect 0.00,0.00,100.00,50.00 r=8.00 fill #ffff0000\n"
                  "drawDRRect 0.00,0.00,100.00,50.00 r=8.00 inner 2.00,2.00,98.00,48.00 r=6.00 "
                  "fill #ff0000ff"));
}

TEST(BoxDecoration, TheGradientPaintsWhenThereIsAColourToo)
{
    const DecorationPtr d = BoxDecoration::make({
        .color = red,
        .gradient = LinearGradient{.colors = {blue, black}},
    });
    // Without a begin and end the gradient runs from the middle of the left edge to the middle of
    // the right one, at y = 50 / 2 = 25.
    const QString dump = paintDump(*d);
    EXPECT_TRUE(dump.contains(u"shader(linear 0.00,25.00 -> 100.00,25.00 [#ff0000ff 0.00, "
                              u"#ff000000 1.00] clamp)"))
        << qPrintable(dump);
    EXPECT_FALSE(dump.contains(u"#ffff0000")) << "the colour is not used";
    // Dump lines are joined by newlines with none at the end, so no newline means a single op.
    EXPECT_EQ(dump.count(u'\n'), 0) << "one fill";
}

TEST(BoxDecoration, CircleShapeFillsAndBordersACircle)
{
    // The circle's diameter is the box's shorter side, 50, centred in the width: it starts at x =
    // (100 - 50) / 2 = 25. The border is a rounded ring whose radii equal half its size, 25
    // outside and 25 - 4 = 21 inside.
    const DecorationPtr d = BoxDecoration::make({
        .color = red,
        .border = Border::all({.color = blue, .width = 4}),
        .borderRadius = BorderRadius::circular(8), // ignored by circles
        .shape = BoxShape::circle,
    });
    EXPECT_EQ(paintDump(*d), QStringLiteral("drawOval 25.00,0.00,75.00,50.00 fill #ffff0000\n"
                                            "drawDRRect 25.00,0.00,75.00,50.00 r=25.00 inner "
                                            "29.00,4.00,71.00,46.00 r=21.00 fill #ff0000ff"));
    // hitTest takes the box's size and then the position. The second point lies about 49 from the
    // centre (45 across, 20 up), well beyond the radius of 25 though still inside the box.
    EXPECT_TRUE(d->hitTest({100, 50}, {50, 25}, TextDirection::ltr));
    EXPECT_FALSE(d->hitTest({100, 50}, {5, 5}, TextDirection::ltr)) << "outside the circle";
}

TEST(BoxDecoration, BlendModeAppliesToTheBackground)
{
    const DecorationPtr d =
        BoxDecoration::make({.color = red, .backgroundBlendMode = BlendMode::multiply});
    EXPECT_EQ(paintDump(*d), u"drawRect 0.00,0.00,100.00,50.00 fill #ffff0000 multiply");
}

TEST(BoxDecoration, PaddingIsTheBorderInsetByStrokeAlign)
{
    struct Case {
        const char* name;
        double strokeAlign;
        EdgeInsets expected;
    };
    // Only the part of the line inside the box pushes the content in: all 4, half of it, or
    // nothing.
    for (const Case c : {Case{"inside", kStrokeAlignInside, EdgeInsets::all(4)},
                         Case{"centre", kStrokeAlignCenter, EdgeInsets::all(2)},
                         Case{"outside", kStrokeAlignOutside, EdgeInsets::all(0)}}) {
        const DecorationPtr d = BoxDecoration::make(
            {.border = Border::all({.width = 4, .strokeAlign = c.strokeAlign})});
        EXPECT_EQ(d->padding(TextDirection::ltr), c.expected) << c.name;
    }
    const DecorationPtr directional = BoxDecoration::make(
        {.border = std::make_shared<BorderDirectional>(BorderSide::none(), BorderSide{.width = 3},
                                                       BorderSide::none(), BorderSide::none())});
    // The second side given is the start side, so its 3 pixels are left padding here and right
    // padding once the direction flips.
    EXPECT_EQ(directional->padding(TextDirection::ltr), EdgeInsets::only(3, 0, 0, 0));
    EXPECT_EQ(directional->padding(TextDirection::rtl), EdgeInsets::only(0, 0, 3, 0));
}

TEST(Border, SidesOfDifferentColoursAreTrapezoidsWithinTheRing)
{
    // The sides are given as top, right, bottom, left.
    const auto border = Border::only({.color = red, .width = 2}, BorderSide::none(),
                                     {.color = blue, .width = 4}, {.color = red, .width = 2});
    // Differing colours rule out a single ring, so each side with a line is a path of its own, and
    // the right side, which has none, adds no op. The dump shows only the paths' bounds: the
    // bottom side, 4 wide, covers y 46..50.
    EXPECT_EQ(paintDump(*border),
              QStringLiteral("drawPath bounds=0.00,0.00,100.00,2.00 fill #ffff0000\n"
                             "drawPath bounds=0.00,46.00,100.00,50.00 fill #ff0000ff\n"
                             "drawPath bounds=0.00,0.00,2.00,50.00 fill #ffff0000"));
    // One colour on every side: the ring at once.
    const auto all = Border::only({.color = red, .width = 1}, {.color = red, .width = 2},
                                  {.color = red, .width = 1}, {.color = red, .width = 3});
    // Differing widths alone don't split the ring. Its inner rect is inset by each side's own
    // width: left 3, top 1, right 100 - 2 = 98, bottom 50 - 1 = 49.
    EXPECT_EQ(paintDump(*all), u"drawDRRect 0.00,0.00,100.00,50.00 r=0.00 inner "
                               u"3.00,1.00,98.00,49.00 r=0.00 fill #ffff0000");
}

// A side without a line draws nothing, also where the ring of the other sides would have an
// edge of no width there: filled at once, that edge showed as a faint line round the box.
TEST(Border, ASideWithoutALineLeavesItsEdgeUntouched)
{
    const auto left = Border::only(BorderSide::none(), BorderSide::none(), BorderSide::none(),
                                   {.color = red, .width = 3});
    for (const double dpr : {1.0, 2.0}) {
        Canvas canvas;
        left->paint(canvas, Rect::fromLTWH(10.3, 5.6, 60.2, 20.7), TextDirection::ltr);
        const QImage image = rasterize(*canvas.finish(), {90, 40}, {.devicePixelRatio = dpr});
        int touched = 0;
        for (int y = 0; y < image.height(); ++y) {
            // The bar covers x 10.3..13.3, so its antialiased edge ends before 14. Starting there
            // leaves that edge out of the count and catches a faint line along the top, bottom or
            // right.
            for (int x = int(std::ceil(14 * dpr)); x < image.width(); ++x)
                touched += qAlpha(image.pixel(x, y)) != 0;
        }
        EXPECT_EQ(touched, 0) << "pixels right of the bar at ratio " << dpr;
        // This pixel lies wholly within the bar at both ratios (x 11..12 at ratio 1, 11.5..12 at
        // ratio 2), so it must be fully opaque. Without this check a border that drew nothing
        // would pass.
        EXPECT_EQ(qAlpha(image.pixel(int(11.5 * dpr), int(15 * dpr))), 255) << "the bar itself";
    }
    // A divider: a box one line high that is all bottom border keeps the line's whole
    // coverage off whole pixels too, and a thick one is solid across its box.
    for (const auto& [top, width] : {std::pair{10.5, 1.0}, {10.0, 4.0}}) {
        const auto bottom =
            Border::only(BorderSide::none(), BorderSide::none(), {.color = red, .width = width});
        Canvas canvas;
        bottom->paint(canvas, Rect::fromLTWH(5, top, 80, width), TextDirection::ltr);
        const QImage image = rasterize(*canvas.finish(), {90, 20});
        // The box spans x 5..85, so these are columns near both ends and in the middle; the ends
        // would show a line cut short or slanted there.
        for (const int x : {6, 45, 84}) {
            int coverage = 0;
            for (int y = 0; y < image.height(); ++y)
                coverage += qAlpha(image.pixel(x, y));
            EXPECT_NEAR(coverage, 255 * width, 3) << "column " << x << " of a line " << width;
        }
    }
}

TEST(Border, WidthZeroIsAHairlineAndStyleNoneNothing)
{
    // Zero width is still a line, kept as a stroke of width 0, whereas the style `none` wins over
    // a width of 5.
    EXPECT_EQ(paintDump(*Border::all({.color = red, .width = 0})),
              u"drawRRect 0.00,0.00,100.00,50.00 r=0.00 stroke 0.00 #ffff0000");
    EXPECT_EQ(paintDump(*Border::all({.color = red, .width = 5, .style = BorderStyle::none})),
              QString());
}

TEST(BoxDecoration, BadLengthsDrawSanelyAndAreListedOnce)
{
    const double nan = std::nan("");
    // Five lengths are bad here: the border's width, the corner radius, and the shadow's offset,
    // blur and spread. That gives the five problems expected below.
    const DecorationPtr d = BoxDecoration::make({
        .color = red,
        .border = Border::all({.width = nan}),
        .borderRadius = BorderRadius::circular(-4),
        .boxShadow = {{.offset = {nan, 0}, .blurRadius = INFINITY, .spreadRadius = nan}},
    });
    const QStringList problems = d->problems();
    EXPECT_EQ(problems.size(), 5) << qPrintable(problems.join(u'\n'));
    // The shadow without blur or spread, square corners, no border line.
    EXPECT_EQ(paintDump(*d), QStringLiteral("drawRect 0.00,0.00,100.00,50.00 fill #ff000000\n"
                                            "drawRect 0.00,0.00,100.00,50.00 fill #ffff0000"));
    // A box that isn't finite draws nothing at all.
    EXPECT_TRUE(paintDump(*d, Rect::fromLTWH(nan, 0, 10, 10)).isEmpty());
}

TEST(BoxDecoration, ComparesByValue)
{
    // Each call passes its own border and gradient, so two results are equal only if the
    // comparison looks at the values behind them.
    const auto make = [](Color c) {
        return BoxDecoration::make({.color = red,
                                    .border = Border::all({.color = c}),
                                    .gradient = RadialGradient{.colors = {red, blue}},
                                    .shape = BoxShape::rectangle});
    };
    EXPECT_TRUE(make(blue)->equals(*make(blue)));
    EXPECT_FALSE(make(blue)->equals(*make(red)));
    // A decoration of another class is unequal even when it has the same colour.
    EXPECT_FALSE(make(blue)->equals(*ShapeDecoration::make({.color = red})));
}

TEST(OutlinedBorders, OutlinesFollowTheirShapes)
{
    const Rect box = Rect::fromLTWH(0, 0, 100, 50);
    const auto bounds = [&](const ShapeBorder& b) {
        return b.outerPath(box, TextDirection::ltr).boundingRect();
    };
    EXPECT_EQ(bounds(CircleBorder()), QRectF(25, 0, 50, 50));
    EXPECT_EQ(bounds(CircleBorder({}, 1)), QRectF(0, 0, 100, 50)) << "eccentricity 1 fills";
    // The eccentricity moves the outline linearly from the circle to the whole box: at 0.5 the
    // left edge is halfway between 25 and 0.
    EXPECT_EQ(bounds(CircleBorder({}, 0.5)), QRectF(12.5, 0, 75, 50));
    EXPECT_EQ(bounds(StadiumBorder()), QRectF(0, 0, 100, 50));
    EXPECT_EQ(bounds(RoundedRectangleBorder({}, BorderRadius::circular(10))),
              QRectF(0, 0, 100, 50));
    // A five-pointed star's top point is at the top middle; rotated a quarter turn it points
    // right.
    const QPainterPath star = StarBorder().outerPath(box, TextDirection::ltr);
    // Element 0 is where the path starts, which for a star is its first point.
    EXPECT_EQ(star.elementAt(0).x, 50);
    EXPECT_EQ(star.elementAt(0).y, 0);
    const QPainterPath turned = StarBorder({}, {.rotation = 90}).outerPath(box, TextDirection::ltr);
    // The star's centre is (50, 25) and its points reach 25 from it, so the first one turns to
    // (75, 25). Rotation brings in rounding, hence the tolerance.
    EXPECT_NEAR(turned.elementAt(0).x, 75, 1e-9);
    EXPECT_NEAR(turned.elementAt(0).y, 25, 1e-9);
    EXPECT_EQ(StarBorder().outerPath(box, TextDirection::ltr).elementCount(), 11)
        << "ten vertices and the close";
    // Beveled corners cut straight: the corner point is outside, the edge middle inside.
    const QPainterPath bevel =
        BeveledRectangleBorder({}, BorderRadius::circular(10)).outerPath(box, TextDirection::ltr);
    // The cut runs from (10, 0) to (0, 10), so points with x + y below 10 are outside.
    EXPECT_FALSE(bevel.contains(QPointF(1, 1)));
    EXPECT_TRUE(bevel.contains(QPointF(50, 1)));
    // Continuous corners reach further into the corner than circular ones of the same radius.
    const QPainterPath continuous = ContinuousRectangleBorder({}, BorderRadius::circular(20))
                                        .outerPath(box, TextDirection::ltr);
    const QPainterPath rounded =
        RoundedRectangleBorder({}, BorderRadius::circular(20)).outerPath(box, TextDirection::ltr);
    // A circular corner of radius 20 is centred on (20, 20). The point (5, 5) is about 21.2 from
    // there, just outside the arc, so only a fuller corner contains it.
    EXPECT_TRUE(continuous.contains(QPointF(5, 5)));
    EXPECT_FALSE(rounded.contains(QPointF(5, 5)));
    const QPainterPath superellipse = RoundedSuperellipseBorder({}, BorderRadius::circular(20))
                                          .outerPath(box, TextDirection::ltr);
    // At (4, 4) a circular corner would already be passed, about 22.6 from its centre, while (1,
    // 1) shows that the superellipse still rounds the corner off.
    EXPECT_TRUE(superellipse.contains(QPointF(4, 4)));
    EXPECT_FALSE(superellipse.contains(QPointF(1, 1)));
}

TEST(OutlinedBorders, StrokesFollowStrokeAlignAndInsetTheContent)
{
    const RoundedRectangleBorder inside({.color = red, .width = 4}, BorderRadius::circular(10));
    // An inside stroke keeps the outline as its outer edge and takes 4 off the inner radius.
    EXPECT_EQ(paintDump(inside), u"drawDRRect 0.00,0.00,100.00,50.00 r=10.00 inner "
                                 u"4.00,4.00,96.00,46.00 r=6.00 fill #ffff0000");
    EXPECT_EQ(inside.dimensions(TextDirection::ltr), EdgeInsets::all(4));
    const RoundedRectangleBorder outside(
        {.color = red, .width = 4, .strokeAlign = kStrokeAlignOutside}, BorderRadius::circular(10));
    // An outside stroke keeps the outline as its inner edge and grows the outer radius to 10 + 4 =
    // 14. It takes no room from the content, so the dimensions are zero.
    EXPECT_EQ(paintDump(outside), u"drawDRRect -4.00,-4.00,104.00,54.00 r=14.00 inner "
                                  u"0.00,0.00,100.00,50.00 r=10.00 fill #ffff0000");
    EXPECT_EQ(outside.dimensions(TextDirection::ltr), EdgeInsets::all(0));
    // Other shapes fill the ring between the stroke's two outlines.
    const QString circle = paintDump(CircleBorder({.color = red, .width = 2}));
    EXPECT_EQ(circle, u"drawPath bounds=25.00,0.00,75.00,50.00 fill #ffff0000");
    EXPECT_TRUE(paintDump(StarBorder()).isEmpty()) << "no side, no stroke";
}

// The painted band of every outlined border is as wide as its side: its painted area divided by
// the length of its outline, for a stroke inside the outline and one outside it.
TEST(OutlinedBorders, EveryBorderStrokesAtItsSideWidth)
{
    // The image is 140 by 140, which leaves 20 pixels round the box for strokes that lie outside
    // it.
    const Rect box = Rect::fromLTWH(20, 20, 100, 100);
    // Adds up the alpha of all pixels as an area and divides it by the outline's length. Measured
    // this way a curved band is slightly off its nominal 4: for the circle of radius 50 the inside
    // ring gives (50² - 46²) / 100 = 3.84 and the outside one 4.16. The tolerance of 0.6 in the
    // check below allows for this and for corners.
    const auto bandWidth = [&](const OutlinedBorder& border) {
        Canvas canvas;
        border.paint(canvas, box, TextDirection::ltr);
        const QImage image = rasterize(*canvas.finish(), {140, 140});
        double area = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                area += qAlpha(image.pixel(x, y)) / 255.0;
        return area / border.outerPath(box, TextDirection::ltr).length();
    };
    const BorderRadius radius = BorderRadius::circular(16);
    // An edge with default values runs the whole length of its side.
    const LinearBorderEdge full{};
    for (double align : {kStrokeAlignInside, kStrokeAlignOutside}) {
        const BorderSide side{.color = red, .width = 4, .strokeAlign = align};
        const struct {
            const char* name;
            std::shared_ptr<const OutlinedBorder> border;
        } cases[] = {
            {"rounded rectangle", std::make_shared<RoundedRectangleBorder>(side, radius)},
            {"beveled rectangle", std::make_shared<BeveledRectangleBorder>(side, radius)},
            {"continuous rectangle", std::make_shared<ContinuousRectangleBorder>(side, radius)},
            {"rounded superellipse", std::make_shared<RoundedSuperellipseBorder>(side, radius)},
            {"stadium", std::make_shared<StadiumBorder>(side)},
            {"circle", std::make_shared<CircleBorder>(side)},
            {"star", std::make_shared<StarBorder>(side)},
            {"rounded star", std::make_shared<StarBorder>(
                                 side, StarOptions{.pointRounding = 0.4, .valleyRounding = 0.4})},
            {"linear",
             std::make_shared<LinearBorder>(
                 side, LinearBorderEdges{.start = full, .end = full, .top = full, .bottom = full})},
        };
        for (const auto& c : cases)
            EXPECT_NEAR(bandWidth(*c.border), 4, 0.6)
                << c.name << (align == kStrokeAlignInside ? " inside" : " outside");
    }
}

TEST(OutlinedBorders, LinearBorderDrawsOnlyItsEdges)
{
    // A side by itself draws nothing; the border needs at least one edge to put it on.
    EXPECT_TRUE(paintDump(LinearBorder({.color = red, .width = 2})).isEmpty());
    const LinearBorder underline({.color = red, .width = 2},
                                 {.bottom = LinearBorderEdge{.size = 0.5, .alignment = -1}});
    // Half of the 100 wide bottom, with alignment -1 placing it at the left end, and 2 high from y
    // 48 to 50.
    EXPECT_EQ(paintDump(underline), u"drawRect 0.00,48.00,50.00,50.00 fill #ffff0000");
    const LinearBorder start({.color = red, .width = 2}, {.start = LinearBorderEdge{}});
    Canvas rtl;
    start.paint(rtl, Rect::fromLTWH(0, 0, 100, 50), TextDirection::rtl);
    // The start edge is on the right when reading right to left.
    EXPECT_EQ(rtl.finish()->dump(), u"drawRect 98.00,0.00,100.00,50.00 fill #ffff0000");
}

TEST(DashedOutline, CutsTheOutlineIntoDashesWithFlatEnds)
{
    QPainterPath outline;
    outline.addRect(0, 0, 40, 20); // 120 long: 18 dashes of 4 with gaps of 3 (the last cut)
    Canvas canvas;
    paintDashedOutline(canvas, outline, {.color = black, .width = 2}, 4, 3);
    // The list is kept in a variable because `draw` points into its ops.
    const auto list = canvas.finish();
    const auto* draw = std::get_if<DrawPathOp>(&list->ops().front());
    ASSERT_TRUE(draw);
    // Each dash is a contour of its own. A dash and gap take 7, so 17 pairs fill 119 of the 120
    // and an 18th dash of length 1 remains.
    EXPECT_EQ(PathMetrics(draw->path).contours().size(), 18u);
    // Square or round caps would lengthen each dash by half the stroke width at both ends, making
    // 4 into 6 and narrowing the gaps from 3 to 1.
    EXPECT_EQ(draw->paint.strokeCap, StrokeCap::butt);
    EXPECT_EQ(draw->paint.strokeWidth, 2);

    Canvas solid;
    paintDashedOutline(solid, outline, {.color = black, .width = 2}, 0, 3);
    EXPECT_EQ(std::get<DrawPathOp>(solid.finish()->ops().front()).path, outline)
        << "a zero dash length strokes the whole outline";
}

TEST(Gradients, ResolveAgainstTheBoxAndTheReadingDirection)
{
    // The box starts at x = 10 so that a gradient resolved without the box's position would be
    // noticed.
    const Rect box = Rect::fromLTWH(10, 0, 100, 50);
    const Shader linear = createShader(LinearGradient{.begin = AlignmentDirectional::centerStart(),
                                                      .end = AlignmentDirectional::centerEnd(),
                                                      .colors = {red, blue}},
                                       box, TextDirection::rtl);
    // Reading right to left, the start is the right edge, 10 + 100 = 110, and the gradient runs
    // towards x = 10.
    EXPECT_EQ(linear.from(), (Offset{110, 25}));
    EXPECT_EQ(linear.to(), (Offset{10, 25}));
    const Shader radial = createShader(RadialGradient{.radius = 0.5,
                                                      .colors = {red, blue},
                                                      .focal = Alignment::topLeft(),
                                                      .focalRadius = 0.1},
                                       box);
    // The shorter side is 50, so 0.5 gives 25; the focal radius uses the same measure, 0.1 of 50
    // being 5.
    EXPECT_EQ(radial.radius(), 25) << "a fraction of the shorter side";
    EXPECT_EQ(radial.focal(), (Offset{10, 0}));
    EXPECT_EQ(radial.focalRadius(), 5);
    const Shader rotated = createShader(
        SweepGradient{.colors = {red, blue},
                      .transform = std::make_shared<GradientRotation>(std::numbers::pi / 2)},
        box);
    // The transform is optional and is dereferenced next, so the test has to stop here if there is
    // none.
    ASSERT_TRUE(rotated.transform());
    // The centre is (60, 25) and the point lies 50 to its right. With y pointing down, a positive
    // quarter turn takes it to 50 below the centre, (60, 75).
    const Offset turned = rotated.transform()->transformPoint({110, 25});
    EXPECT_NEAR(turned.dx, 60, 1e-9) << "a quarter turn about the box's centre";
    EXPECT_NEAR(turned.dy, 75, 1e-9);
}

} // namespace decoration_test
} // namespace tk
