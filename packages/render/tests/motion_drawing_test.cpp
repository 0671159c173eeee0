// What motion components draw: the coordinate space and its readers, the paint parameters, the
// path syntax, the seven primitives' geometry and trimmed strokes, and the fills, each painted
// onto a recording canvas and read back as display-list ops.

#include "element_test_support.h"

#include "render/motion/component_tree.h"
#include "render/motion/coord_space.h"
#include "render/motion/paint_props.h"
#include "render/motion/primitives.h"
#include "render/motion/quorl_path.h"

#include "toolkit/painting/canvas.h"
#include "toolkit/painting/display_list.h"
#include "toolkit/painting/shader.h"

#include <QPolygonF>

#include <cmath>

namespace quorl::testing {
namespace motion_drawing_test {

// Paints markup and compares the recorded ops with figures worked out by hand. Most tests go
// through opsOf, which shows the markup, finds its component tree, lays it out in a tight box and
// paints it on a fresh canvas; only then picks out the ops of one type. Tests of pure arithmetic
// or parsing call the functions directly, and parse and mount elements first where parameters have
// to be read from them. unitSpace, elementsOf and lengthOf turn a path into text or a number that
// can be compared. The default box is twice as wide as high, so mixing up the axes changes the
// results.
class MotionDrawingTest : public ElementsTest {
protected:
    // The ops of the markup's component tree laid out and painted in a box of the size.
    std::vector<tk::DisplayOp> opsOf(const QString& markup, tk::Size size = {200, 100})
    {
        // Comes first because the render box looked up below exists only once the markup is shown.
        show(markup, size);
        auto* box = dynamic_cast<QuorlComponentRenderBox*>(
            tester.renderBox(tk::Finder::byType<QuorlComponentTreeView>()));
        // EXPECT and a separate return, because the ASSERT macros return void and cannot be used
        // in a function that gives back a vector.
        EXPECT_TRUE(box && box->tree()) << "no component tree";
        if (!box || !box->tree())
            return {};
        // The same size goes to layout as a tight constraint and to paint as the box, with a zero
        // offset, so op coordinates count from the box's top left corner.
        layoutQuorlComponent(*box->tree(), tk::BoxConstraints::tight(size));
        tk::Canvas canvas;
        paintQuorlComponent(canvas, *box->tree(), {}, size);
        // The ops leave as a vector of their own, so callers can keep them after the canvas and
        // its display list are gone.
        return canvas.finish()->ops();
    }
    // Copies the ops of one type in the order they were painted, so index 0 is the lowest in the
    // picture. Ops of other types are skipped without a failure, which is why tests check the size
    // before they index.
    template <class Op> std::vector<Op> only(const std::vector<tk::DisplayOp>& ops)
    {
        std::vector<Op> found;
        for (const tk::DisplayOp& op : ops)
            if (const Op* one = std::get_if<Op>(&op))
                found.push_back(*one);
        return found;
    }
};

// With a box of 1 x 1 at the origin a scene unit equals a pixel, so the numbers in path data come
// out of the parser unchanged.
QuorlCoordSpace unitSpace()
{
    return QuorlCoordSpace{.origin = {0, 0}, .box = {1, 1}};
}

// "M x,y", "L x,y" or "C x,y" per element, two decimals.
QStringList elementsOf(const QPainterPath& path)
{
    QStringList out;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        // QPainterPath stores a cubic curve as three elements, two control points and the end.
        // None of them is a move or a line, so each curve shows up as three "C" entries.
        const QString kind = e.isMoveTo() ? u"M"_qs : e.isLineTo() ? u"L"_qs : u"C"_qs;
        out << kind + QString::number(e.x, 'f', 2) + u',' + QString::number(e.y, 'f', 2);
    }
    return out;
}

// Adds up the straight pieces of each flattened subpath. Jumps between subpaths do not count, and
// a contour with fewer than two points adds nothing. For curves the sum is an approximation, so
// the arc tests compare it with a tolerance of 0.01.
double lengthOf(const QPainterPath& path)
{
    double length = 0;
    for (const QPolygonF& contour : path.toSubpathPolygons())
        for (qsizetype i = 1; i < contour.size(); ++i)
            length += std::hypot(contour[i].x() - contour[i - 1].x(),
                                 contour[i].y() - contour[i - 1].y());
    return length;
}

// ---- The coordinate space

TEST_F(MotionDrawingTest, TheCoordinateSpaceMapsSceneUnitsToTheBox)
{
    // Six top-level elements that paramsOf picks by position: 0 declares nothing about the space,
    // 1 has a view box of two numbers, 2 pixel units, 3 a view box of four numbers, 4 a zero
    // width, and 5 units alone. Reordering them breaks the indices below.
    parse(u"*Rect a:1\n*Artboard viewBox:[1920, 1080]\n*Rect units:'px'\n"
          "*Rect viewBox:[0, 0, 100, 100]\n*Rect viewBox:[0, 1920]\n*Rect units:'px' b:1"_qs);
    for (std::size_t i = 0; i < 6; ++i)
        ASSERT_TRUE(top(i)->setMountedToWidgetTree().has_value());
    const auto paramsOf = [this](std::size_t i) { return QuorlParams::fromElement(top(i)); };

    // No view box and nothing inherited: units are shares of the box, moved by its origin. 0.5 of
    // 200 plus 10 is 110, and 0.5 of 100 plus 20 is 70.
    const QuorlCoordSpace plain = QuorlCoordSpace::of(*paramsOf(0), {10, 20}, {200, 100}, {});
    EXPECT_EQ(plain.point(0.5, 0.5), (tk::Offset{110, 70})) << "the centre of the box";
    EXPECT_DOUBLE_EQ(plain.radius(0.5), 50) << "half the shorter side";
    EXPECT_DOUBLE_EQ(plain.cornerRadius(8), 8) << "corner radii are pixels without a view box";

    const std::optional<QuorlSpaceSpec> artboard = QuorlSpaceSpec::of(*paramsOf(1));
    ASSERT_TRUE(artboard);
    // Element 0 declares no space, so the artboard's spec passed in last applies. 1920 units over
    // 960 px make half a pixel per unit: a width of 100 becomes 50 and a corner radius of 8
    // becomes 4.
    const QuorlCoordSpace inside = QuorlCoordSpace::of(*paramsOf(0), {}, {960, 540}, artboard);
    EXPECT_EQ(inside.point(1920, 1080), (tk::Offset{960, 540}));
    EXPECT_DOUBLE_EQ(inside.w(100), 50);
    EXPECT_DOUBLE_EQ(inside.cornerRadius(8), 4);

    // The element's own pixel units win over the inherited artboard, so points and radii pass
    // through unscaled.
    const QuorlCoordSpace pixels = QuorlCoordSpace::of(*paramsOf(2), {}, {960, 540}, artboard);
    EXPECT_EQ(pixels.point(30, 40), (tk::Offset{30, 40}));
    EXPECT_DOUBLE_EQ(pixels.radius(7), 7);

    const QuorlCoordSpace svgLike = QuorlCoordSpace::of(*paramsOf(3), {}, {200, 100}, {});
    EXPECT_EQ(svgLike.point(1, 1), (tk::Offset{200, 100})) << "[0, 0, w, h] is the unit box";
    // A view box side of zero is replaced by 1, while the other side keeps its 1920.
    const QuorlCoordSpace tall = QuorlCoordSpace::of(*paramsOf(4), {}, {200, 100}, {});
    EXPECT_DOUBLE_EQ(tall.viewWidth, 1);
    EXPECT_DOUBLE_EQ(tall.viewHeight, 1920);

    // Pixel units are enough to make a spec; the view width then stays at 1 because no view box
    // was given.
    const std::optional<QuorlSpaceSpec> pixelSpec = QuorlSpaceSpec::of(*paramsOf(5));
    ASSERT_TRUE(pixelSpec);
    EXPECT_TRUE(pixelSpec->pixels);
    EXPECT_DOUBLE_EQ(pixelSpec->viewWidth, 1);
    EXPECT_FALSE(QuorlSpaceSpec::of(*paramsOf(0))) << "nothing declared, no spec";
}

TEST_F(MotionDrawingTest, PointAndNumberListsSkipWhatIsNoNumber)
{
    // Of the three entries only the first is a full pair. The text and the list with a single
    // number are dropped, and the rest of the list still counts.
    const Value mixed = Value::list({Value::list({Value(0), Value(0)}), Value(u"text"_qs),
                                     Value::list({Value(1)})});
    EXPECT_EQ(motion::pointListOfParam(mixed), (std::vector<tk::Offset>{{0, 0}}));
    EXPECT_EQ(motion::pointListOfParam(Value::list({Value(0), Value(0), Value(1)})),
              (std::vector<tk::Offset>{{0, 0}}))
        << "an odd last number is dropped";
    // Points may be written flat as well as nested: a flat list is read two numbers at a time.
    EXPECT_EQ(motion::pointListOfParam(Value::list({Value(0), Value(0), Value(1), Value(0.5)})),
              (std::vector<tk::Offset>{{0, 0}, {1, 0.5}}));
    // A value that is no list gives an empty result and no error.
    EXPECT_TRUE(motion::pointListOfParam(Value(3)).empty());
    EXPECT_EQ(motion::numListOfParam(Value::list({Value(1), Value(u"x"_qs), Value(2.5)})),
              (std::vector<double>{1, 2.5}));
}

TEST_F(MotionDrawingTest, AnArtboardFitsItsAspectRatioAndCentresItsChildren)
{
    // The width is the limit here: 1000 x 9 / 16 = 562.5, which fits into the 1000 available.
    EXPECT_EQ(quorlFrameWithin(Value::list({Value(16), Value(9)}), {1000, 1000}),
              (tk::Size{1000, 562.5}));
    // Too few numbers or a negative side mean no frame at all, whereas text in place of a number,
    // as below, throws a build failure.
    EXPECT_EQ(quorlFrameWithin(Value::list({Value(16)}), {1000, 1000}), std::nullopt);
    EXPECT_EQ(quorlFrameWithin(Value::list({Value(-1), Value(9)}), {1000, 1000}), std::nullopt);
    EXPECT_THROW((void)quorlFrameWithin(Value::list({Value(u"wide"_qs), Value(9)}), {10, 10}),
                 QuorlBuildFailure);

    // The frame is 1000 x 562.5 in a square of 1000, so centring leaves (1000 - 562.5) / 2 =
    // 218.75 above it. 1600 units span 1000 px, so the rect's 800 units become 500 px and its 900
    // units fill the 562.5.
    const auto rects = only<tk::DrawRectOp>(
        opsOf(u"*Artboard size:[16, 9] viewBox:[1600, 900]\n  *Rect x:0 y:0 w:800 h:900 "
              "color:#ff0000"_qs,
              {1000, 1000}));
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].rect, tk::Rect::fromLTWH(0, 218.75, 500, 562.5))
        << "the left half of the fitted frame, in the artboard's units";
}

// ---- Paint parameters

TEST_F(MotionDrawingTest, PaintParametersGiveTheFillAndStrokePaints)
{
    // Seven elements, read into props at the same index. Each assertion below names its element by
    // that number, so new ones belong at the end, with the loop's limit raised.
    parse(u"*Rect strokeWidth:3\n*Rect stroke:#00ff00\n"
          "*Rect fill:#ff0000 stroke:#0000ff gradientFrom:#000000 gradientTo:#ffffff\n"
          "*Rect draw:-0.5\n*Rect draw:7\n*Line color:#123456\n*Rect blur:2 blendMode:'multiply'"_qs);
    std::vector<QuorlPaintProps> props;
    for (std::size_t i = 0; i < 7; ++i) {
        ASSERT_TRUE(top(i)->setMountedToWidgetTree().has_value());
        // The flag is false just for the line at index 5. With it, color goes to the stroke and
        // gives no fill, which the assertions on props[5] check.
        props.push_back(QuorlPaintProps::of(*QuorlParams::fromElement(top(i)), i != 5));
    }
    const tk::Rect box = tk::Rect::fromLTWH(0, 0, 100, 50);

    // A stroke width is enough to get a stroke, even with no colour given, but it brings no fill
    // with it.
    const std::optional<tk::Paint> widthOnly = props[0].strokePaint(box);
    ASSERT_TRUE(widthOnly);
    EXPECT_EQ(widthOnly->color, tk::Color(0xFF000000)) << "opaque black without colours";
    EXPECT_DOUBLE_EQ(widthOnly->strokeWidth, 3);
    EXPECT_FALSE(props[0].fillPaint(box));

    ASSERT_TRUE(props[1].strokePaint(box));
    EXPECT_DOUBLE_EQ(props[1].strokePaint(box)->strokeWidth, 1) << "a stroke colour alone: 1 px";

    // Element 2 sets fill, stroke and gradient together, to show which one wins. The order
    // differs: the gradient beats the fill colour but gives way to the stroke colour.
    const std::optional<tk::Paint> fill = props[2].fillPaint(box);
    ASSERT_TRUE(fill);
    EXPECT_TRUE(fill->shader) << "the gradient wins over the fill colour";
    ASSERT_TRUE(props[2].strokePaint(box));
    EXPECT_FALSE(props[2].strokePaint(box)->shader) << "the stroke colour wins over the gradient";
    EXPECT_EQ(props[2].strokePaint(box)->color, tk::Color(0xFF0000FF));

    // draw is held between 0 and 1: -0.5 becomes 0 and 7 becomes 1.
    EXPECT_DOUBLE_EQ(props[3].draw, 0);
    EXPECT_DOUBLE_EQ(props[4].draw, 1);
    ASSERT_TRUE(props[5].strokePaint(box)) << "a line's colour strokes";
    EXPECT_FALSE(props[5].fillPaint(box));

    ASSERT_TRUE(props[0].strokePaint(box));
    EXPECT_EQ(props[6].blendMode, tk::BlendMode::multiply);
    EXPECT_DOUBLE_EQ(props[6].blur, 2);
}

TEST_F(MotionDrawingTest, GradientsRunAlongTheirAngleAcrossTheBox)
{
    // Angles are in degrees; from and to are the gradient's end points in the box's pixels.
    struct GradientCase {
        double degrees;
        tk::Offset from;
        tk::Offset to;
    };
    const tk::Rect box = tk::Rect::fromLTWH(0, 0, 200, 100);
    const double d = std::sqrt(0.5);
    // The ends lie at the centre (100, 50) plus and minus (cos a x 100, sin a x 50), so each axis
    // is scaled by its own half side. At 45 degrees that is 70.7 across and 35.4 down, which puts
    // the start near (29.3, 14.6). Angles grow clockwise on screen, as 90 runs from top to bottom.
    const GradientCase cases[] = {
        {0, {0, 50}, {200, 50}},
        {90, {100, 0}, {100, 100}},
        {45, {100 - d * 100, 50 - d * 50}, {100 + d * 100, 50 + d * 50}},
    };
    for (const GradientCase& c : cases) {
        SCOPED_TRACE(c.degrees);
        const tk::Shader shader =
            quorlLinearGradient(box, tk::Color(0xFF000000), tk::Color(0xFFFFFFFF), c.degrees);
        // Compared with a tolerance because the cosine of 90 degrees does not come out as an exact
        // zero in floating point.
        EXPECT_NEAR(shader.from().dx, c.from.dx, 1e-9);
        EXPECT_NEAR(shader.from().dy, c.from.dy, 1e-9);
        EXPECT_NEAR(shader.to().dx, c.to.dx, 1e-9);
        EXPECT_NEAR(shader.to().dy, c.to.dy, 1e-9);
    }
}

// ---- Path syntax

TEST_F(MotionDrawingTest, PathDataFollowsTheCommandsAndForgivesTheRest)
{
    // The expected elements use the format of elementsOf, whose two decimals hide rounding noise
    // from sums such as 0.1 + 0.2.
    struct PathCase {
        const char* data;
        QStringList elements;
    };
    // Extra numbers repeat the command, and lower-case letters count from the current point, so
    // 0.1 plus 0.2 ends at 0.3. In a relative curve all three points count from the curve's start:
    // the second one starts at (1, 0), so its first control point is (1, -1). S draws no curve;
    // its pairs come out as lines. Numbers after Z or before the first command are dropped, an arc
    // with a zero radius becomes a straight line, and an L without numbers goes to (0, 0).
    const PathCase cases[] = {
        {"M0 0 L1 1 2 0", {u"M0.00,0.00"_qs, u"L1.00,1.00"_qs, u"L2.00,0.00"_qs}},
        {"m0.1 0.1 0.2 0", {u"M0.10,0.10"_qs, u"L0.30,0.10"_qs}},
        {"M0 0 S1 1 2 0", {u"M0.00,0.00"_qs, u"L1.00,1.00"_qs, u"L2.00,0.00"_qs}},
        {"M0 0 H2 v3 h-1 V1", {u"M0.00,0.00"_qs, u"L2.00,0.00"_qs, u"L2.00,3.00"_qs,
                               u"L1.00,3.00"_qs, u"L1.00,1.00"_qs}},
        {"M0 0 c0 -1 1 -1 1 0",
         {u"M0.00,0.00"_qs, u"C0.00,-1.00"_qs, u"C1.00,-1.00"_qs, u"C1.00,0.00"_qs}},
        {"M0 0 C0 1 1 1 1 0 c0 -1 1 -1 1 0",
         {u"M0.00,0.00"_qs, u"C0.00,1.00"_qs, u"C1.00,1.00"_qs, u"C1.00,0.00"_qs,
          u"C1.00,-1.00"_qs, u"C2.00,-1.00"_qs, u"C2.00,0.00"_qs}},
        {"M0 0 L1 0 L1 1 Z 5 5",
         {u"M0.00,0.00"_qs, u"L1.00,0.00"_qs, u"L1.00,1.00"_qs, u"L0.00,0.00"_qs}},
        // After a close the current point is the subpath's start again.
        {"M0 0 L1 0 Z l0 1", {u"M0.00,0.00"_qs, u"L1.00,0.00"_qs, u"L0.00,0.00"_qs,
                              u"M0.00,0.00"_qs, u"L0.00,1.00"_qs}},
        {"M0 0 A 0 10 0 0 1 1 1", {u"M0.00,0.00"_qs, u"L1.00,1.00"_qs}},
        {"3 4 M1 1 L", {u"M1.00,1.00"_qs, u"L0.00,0.00"_qs}},
        {"", {}},
    };
    // The trace names the row's path data in a failure, which the compared lists alone would not
    // show.
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(elementsOf(parseQuorlPath(QString::fromUtf8(c.data), unitSpace())), c.elements);
    }
}

TEST_F(MotionDrawingTest, PathNumbersSplitWhereTheSyntaxSays)
{
    // Keeps the numeric tokens and leaves out the rest, so each expectation shows just where one
    // number ends and the next begins.
    const auto numbers = [](const char* data) {
        std::vector<double> out;
        for (const QuorlPathToken& token : tokenizeQuorlPath(QString::fromUtf8(data)))
            if (const double* n = std::get_if<double>(&token))
                out.push_back(*n);
        return out;
    };
    // A minus sign starts a new number without any separator, and so does a second decimal point:
    // 1.5.5 is 1.5 and then .5.
    EXPECT_EQ(numbers("10-5"), (std::vector<double>{10, -5}));
    EXPECT_EQ(numbers("1.5.5"), (std::vector<double>{1.5, 0.5}));
    EXPECT_EQ(numbers("5."), (std::vector<double>{5}));
    // Leading zeros do not split a run of digits: it stays one number, 110, read as decimal.
    EXPECT_EQ(numbers("0110"), (std::vector<double>{110}));
    EXPECT_EQ(numbers("2e2,1E-1"), (std::vector<double>{200, 0.1}));
}

TEST_F(MotionDrawingTest, ArcsPassThroughBothEndsInAtMostEightCurves)
{
    // Two units from end to end with a radius of 1 make half a circle around (1, 0), so the length
    // is pi. Its middle lies at y = -1, which is up because y grows downwards.
    const QPainterPath halfTurn = parseQuorlPath(u"M0 0 A1 1 0 0 1 2 0"_qs, unitSpace());
    const QPointF end = halfTurn.currentPosition();
    EXPECT_NEAR(end.x(), 2, 1e-9);
    EXPECT_NEAR(end.y(), 0, 1e-9);
    EXPECT_NEAR(halfTurn.pointAtPercent(0.5).y(), -1, 0.01) << "sweep 1 bulges up on screen";
    EXPECT_NEAR(lengthOf(halfTurn), M_PI, 0.01);

    // A radius of 0.1 cannot reach over a distance of 2, so it is scaled up to half that distance,
    // 1. The result is the same half circle as above, again of length pi.
    const QPainterPath enlarged = parseQuorlPath(u"M0 0 A0.1 0.1 0 0 1 2 0"_qs, unitSpace());
    EXPECT_NEAR(enlarged.currentPosition().x(), 2, 1e-9) << "radii too small are enlarged";
    EXPECT_NEAR(lengthOf(enlarged), M_PI, 0.01);

    // The ends are only 0.001 apart and the large-arc flag is set, so the arc takes the long way
    // round, almost a full turn. That is the case that needs the most curves.
    const QPainterPath nearlyFull = parseQuorlPath(u"M0 0 A1 1 0 1 1 0.001 0"_qs, unitSpace());
    int curves = 0;
    // Only the first of a curve's three elements has the type CurveToElement, so the sum counts
    // each curve once.
    for (int i = 0; i < nearlyFull.elementCount(); ++i)
        curves += nearlyFull.elementAt(i).type == QPainterPath::CurveToElement;
    EXPECT_GE(curves, 4);
    EXPECT_LE(curves, 8);
}

// ---- Primitives

TEST_F(MotionDrawingTest, PrimitivesDrawTheirShapesInTheBox)
{
    // The four shapes end up in four different op types, so each can be picked out by type. The
    // second rect has a corner radius and is recorded as a rounded rect, which is why a single
    // plain rect is expected below.
    auto ops = opsOf(u"*Stack\n  *Rect color:#ff0000\n  *Circle color:#00ff00\n"
                     "  *Line color:#0000ff\n  *Rect x:0.5 y:0.5 w:0.25 h:0.5 radius:6 "
                     "stroke:#000000"_qs);
    const auto rects = only<tk::DrawRectOp>(ops);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].rect, tk::Rect::fromLTWH(0, 0, 200, 100)) << "a rect fills the box";
    EXPECT_EQ(rects[0].paint.style, tk::PaintStyle::fill);
    const auto circles = only<tk::DrawOvalOp>(ops);
    ASSERT_EQ(circles.size(), 1u);
    // The diameter is the shorter side, 100, and centring it in 200 leaves 50 on the left.
    EXPECT_EQ(circles[0].rect, tk::Rect::fromLTWH(50, 0, 100, 100))
        << "a circle touches the shorter sides";
    const auto lines = only<tk::DrawLineOp>(ops);
    ASSERT_EQ(lines.size(), 1u);
    // Without end points of its own a line runs from the box's top left to its bottom right
    // corner.
    EXPECT_EQ(lines[0].p1, (tk::Offset{0, 0}));
    EXPECT_EQ(lines[0].p2, (tk::Offset{200, 100}));
    const auto rounded = only<tk::DrawRRectOp>(ops);
    ASSERT_EQ(rounded.size(), 1u) << "a stroke only: no fill";
    EXPECT_EQ(rounded[0].paint.style, tk::PaintStyle::stroke);
    EXPECT_DOUBLE_EQ(rounded[0].paint.strokeWidth, 1);
    // Shares of 200 x 100: x is 0.5 x 200 = 100, y is 0.5 x 100 = 50, and 0.25 x 200 by 0.5 x 100
    // gives 50 x 50.
    EXPECT_EQ(rounded[0].rrect.rect, tk::Rect::fromLTWH(100, 50, 50, 50));
}

TEST_F(MotionDrawingTest, ArcsPolygonsPointsAndPaths)
{
    // value is a share of a full turn, so 0.25 means a quarter of 2 pi, whereas sweep is written
    // in degrees. The filled arc closes through the centre like a slice of pie; the stroked one
    // stays an open curve.
    const auto arcs = only<tk::DrawArcOp>(
        opsOf(u"*Stack\n  *Arc value:0.25 color:#ff0000\n  *Arc sweep:90 strokeWidth:4 "
              "color:#00ff00"_qs));
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_NEAR(arcs[0].startAngle, -M_PI / 2, 1e-12) << "from twelve o'clock";
    EXPECT_NEAR(arcs[0].sweepAngle, M_PI / 2, 1e-12) << "a quarter turn clockwise";
    EXPECT_TRUE(arcs[0].useCenter);
    EXPECT_EQ(arcs[0].paint.style, tk::PaintStyle::fill);
    EXPECT_EQ(arcs[1].paint.style, tk::PaintStyle::stroke) << "a stroke width makes color stroke";
    EXPECT_FALSE(arcs[1].useCenter);

    EXPECT_TRUE(only<tk::DrawPathOp>(opsOf(u"*Polygon points:[[0.5, 0.5]] color:#ff0000"_qs))
                    .empty())
        << "one point draws nothing";
    // The flat list is read as (0, 1), (0.5, 0) and (1, 1). These corners touch all four sides, so
    // the bounding box is the whole 200 x 100.
    const auto triangle =
        only<tk::DrawPathOp>(opsOf(u"*Polygon points:[0, 1, 0.5, 0, 1, 1] color:#ff0000"_qs));
    ASSERT_EQ(triangle.size(), 1u);
    EXPECT_EQ(triangle[0].path.boundingRect(), QRectF(0, 0, 200, 100));

    // Equal values leave a range of zero to scale by, so they need a place of their own. Across,
    // the three points are spread evenly over the width: 0, 100 and 200.
    const auto flat = only<tk::DrawPathOp>(opsOf(u"*Points values:[3, 3, 3] color:#0000ff"_qs));
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(elementsOf(flat[0].path),
              (QStringList{u"M0.00,100.00"_qs, u"L100.00,100.00"_qs, u"L200.00,100.00"_qs}))
        << "equal values lie on the bottom edge";
    EXPECT_TRUE(only<tk::DrawPathOp>(opsOf(u"*Points values:[1] color:#0000ff"_qs)).empty());

    // The area uses the line's colour at 18 % opacity and is painted first, so the line at full
    // strength lies on top of it.
    const auto area =
        only<tk::DrawPathOp>(opsOf(u"*Points values:[0, 1] mode:'area' color:#0000ff"_qs));
    ASSERT_EQ(area.size(), 2u) << "the area, then the line";
    EXPECT_EQ(area[0].paint.color, tk::Color(0xFF0000FF).withOpacity(0.18));
    EXPECT_EQ(area[0].paint.style, tk::PaintStyle::fill);
    EXPECT_EQ(area[1].paint.color, tk::Color(0xFF0000FF));
    EXPECT_EQ(area[1].paint.style, tk::PaintStyle::stroke);

    // A dot is an oval around its point: (1, 1) lands on (200, 100), and a radius of 4 gives a
    // square of 8 that starts at (196, 96). It may reach past the box's edge.
    const auto dots =
        only<tk::DrawOvalOp>(opsOf(u"*Points points:[[0, 0], [1, 1]] mode:'scatter' "
                                   "fill:#ff0000 dotRadius:4"_qs));
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_EQ(dots[1].rect, tk::Rect::fromLTWH(196, 96, 8, 8));

    EXPECT_TRUE(only<tk::DrawPathOp>(opsOf(u"*Path d:'' color:#ff0000"_qs)).empty());
    const auto path = only<tk::DrawPathOp>(opsOf(u"*Path d:'M0 0 L1 1' color:#ff0000"_qs));
    ASSERT_EQ(path.size(), 1u) << "a path's colour strokes and does not fill";
    EXPECT_EQ(path[0].paint.style, tk::PaintStyle::stroke);
}

TEST_F(MotionDrawingTest, APrimitiveUnderUnboundedConstraintsIs100Square)
{
    // -1 stands for a side that was not given. Each axis is settled separately: an unbounded one
    // falls back to 100, while the given width of 40 is used as it is in the second call.
    EXPECT_EQ(adaptivePrimitiveSize(tk::BoxConstraints{0, tk::kInfinity, 0, tk::kInfinity}, -1,
                                    -1),
              (tk::Size{100, 100}));
    EXPECT_EQ(adaptivePrimitiveSize(tk::BoxConstraints{0, 300, 0, tk::kInfinity}, 40, -1),
              (tk::Size{40, 100}));
}

TEST_F(MotionDrawingTest, TrimmedStrokesGrowAlongTheOutline)
{
    // A partly drawn outline is recorded as a path, so the one path op belongs to the first rect.
    // The second rect adds only its fill, recorded as a rect op.
    auto ops = opsOf(u"*Stack\n  *Rect stroke:#000000 draw:0.5\n"
                     "  *Rect stroke:#000000 draw:0 fill:#ff0000"_qs);
    const auto paths = only<tk::DrawPathOp>(ops);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_NEAR(lengthOf(paths[0].path), 300, 1e-6) << "half of a 200 x 100 perimeter";
    EXPECT_EQ(only<tk::DrawRectOp>(ops).size(), 1u) << "draw 0: the fill, no stroke";

    QuorlStrokeTrim trim;
    // Makes a builder for an outline of two lines, one of the given length and one of 100. The
    // length is captured by value because the builder is used after this call has returned.
    const auto twoContours = [](double firstLength) {
        return [firstLength] {
            QPainterPath path;
            path.moveTo(0, 0);
            path.lineTo(firstLength, 0);
            path.moveTo(0, 10);
            path.lineTo(100, 10);
            return path;
        };
    };
    // The share is taken of both contours together: half of 50 + 100 is 75, so the first is drawn
    // whole and the second gets the remaining 25.
    const std::optional<QPainterPath> shortFirst = trim.path(u"a"_qs, twoContours(50), 0.5);
    ASSERT_TRUE(shortFirst);
    EXPECT_EQ(elementsOf(*shortFirst), (QStringList{u"M0.00,0.00"_qs, u"L50.00,0.00"_qs,
                                                    u"M0.00,10.00"_qs, u"L25.00,10.00"_qs}));
    // Half of 300 + 100 is 200, which ends inside the first contour. The second is left out
    // completely, without even a move to its start.
    const std::optional<QPainterPath> longFirst = trim.path(u"b"_qs, twoContours(300), 0.5);
    ASSERT_TRUE(longFirst);
    EXPECT_EQ(elementsOf(*longFirst), (QStringList{u"M0.00,0.00"_qs, u"L200.00,0.00"_qs}));
    // At 1 the whole outline is due and at 0 none of it, so there is nothing to trim. Both give an
    // empty result, so a caller has to tell them apart by the share itself.
    EXPECT_FALSE(trim.path(u"b"_qs, twoContours(300), 1));
    EXPECT_FALSE(trim.path(u"b"_qs, twoContours(300), 0));
}

// ---- Repeats

TEST_F(MotionDrawingTest, ARepeatDrawsItsBodyOncePerIterationWithItsIndex)
{
    // lefts holds the left edges in pixels, one per rect and in paint order.
    struct RepeatCase {
        const char* repeat;
        std::vector<double> lefts;
    };
    // A fractional count is cut down, 3.9 to 3. A count that is too large draws nothing instead of
    // being capped, as does a negative one or text where a list is due. With values, the length of
    // the list is the count, and the positions follow index, not the items: 3 x 0.1 x 200 = 60 for
    // the last of four.
    const RepeatCase cases[] = {
        {"*Repeat count:3.9", {0, 20, 40}},
        {"*Repeat count:100001", {}},
        {"*Repeat count:-1", {}},
        {"*Repeat values:[5, 6, 7, 8]", {0, 20, 40, 60}},
        {"*Repeat over:'abc'", {}},
    };
    for (const RepeatCase& c : cases) {
        SCOPED_TRACE(c.repeat);
        const auto rects = only<tk::DrawRectOp>(
            opsOf(u"*Stack\n  "_qs + QString::fromUtf8(c.repeat) +
                  u"\n    *Rect x:{index * 0.1} w:{1 / count} color:#ff0000"_qs));
        // Rounded to thousandths because products such as 3 x 0.1 are not exact in binary floating
        // point.
        std::vector<double> lefts;
        for (const tk::DrawRectOp& rect : rects)
            lefts.push_back(std::round(rect.rect.left * 1000) / 1000);
        EXPECT_EQ(lefts, c.lefts);
        if (!rects.empty()) {
            // The body sees the number of iterations as count: with three of them each rect is a
            // third of 200 wide.
            EXPECT_DOUBLE_EQ(rects.front().rect.width(), 200.0 / double(rects.size()));
        }
    }
}

TEST_F(MotionDrawingTest, RepeatIterationsInterleaveWithTheirSiblingsByDepth)
{
    // The red rects sit at 0, 20 and 40 px with the depths 10, 9 and 8. Lower depths are painted
    // first, so a sibling can come between two iterations of one repeat.
    const auto rects = only<tk::DrawRectOp>(
        opsOf(u"*Stack\n  *Rect w:0.05 color:#00ff00 z:9.5\n  *Repeat count:3\n"
              "    *Rect x:{index * 0.1} w:0.05 color:#ff0000 z:{10 - index}"_qs));
    std::vector<double> lefts;
    for (const tk::DrawRectOp& rect : rects)
        lefts.push_back(std::round(rect.rect.left * 1000) / 1000);
    // Keys: the green 9.5, the iterations 10, 9 and 8.
    EXPECT_EQ(lefts, (std::vector<double>{40, 20, 0, 0}));
    // Two rects share the left edge 0, so the positions alone do not show which is the green one;
    // its colour at index 2 does.
    ASSERT_EQ(rects.size(), 4u);
    EXPECT_EQ(rects[2].paint.color, tk::Color(0xFF00FF00)) << "between iterations 1 and 0";
}

TEST_F(MotionDrawingTest, ARepeatUnderTightConstraintsLaysNothingOut)
{
    show(u"*Repeat count:2\n  *Rect width:30 height:40"_qs, {200, 100});
    auto* box = dynamic_cast<QuorlComponentRenderBox*>(
        tester.renderBox(tk::Finder::byType<QuorlComponentTreeView>()));
    ASSERT_TRUE(box && box->tree());
    // The repeat is the only top-level component, so it is the root of the tree and needs no
    // search.
    auto* repeat = dynamic_cast<QuorlRepeat*>(box->tree().get());
    ASSERT_TRUE(repeat);
    ASSERT_EQ(repeat->templates().size(), 1u);
    // Showing the markup has already laid the tree out once. Clearing the size makes sure that
    // anything found there afterwards comes from the call below.
    repeat->templates().front()->laidSize = {};
    EXPECT_EQ(layoutQuorlComponent(*repeat, tk::BoxConstraints::tight({200, 100})),
              (tk::Size{200, 100}));
    EXPECT_EQ(repeat->templates().front()->laidSize, (tk::Size{})) << "no template laid out";
    // Unbounded constraints do not settle the size, so a template has to be measured, and its
    // width and height of 30 x 40 become the size of the repeat.
    EXPECT_EQ(layoutQuorlComponent(*repeat, tk::BoxConstraints{0, tk::kInfinity, 0, tk::kInfinity}),
              (tk::Size{30, 40}))
        << "loose: the first iteration measured";
}

// ---- Fills and padding

TEST_F(MotionDrawingTest, FillsPaintBehindTheirChildInsideThePadding)
{
    // The outer colour fills the whole box, and a padding of 10 on each side leaves 80 x 80 for
    // the gradient. Its radius makes it a rounded rect, so the two fills can be told apart by op
    // type.
    const auto ops = opsOf(u"*Colored color:#ff0000\n  *Padding all:10\n"
                           "    *Gradient from:#000000 to:#ffffff radius:12"_qs,
                           {100, 100});
    const auto rects = only<tk::DrawRectOp>(ops);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].rect, tk::Rect::fromLTWH(0, 0, 100, 100));
    const auto rounded = only<tk::DrawRRectOp>(ops);
    ASSERT_EQ(rounded.size(), 1u);
    EXPECT_EQ(rounded[0].rrect.rect, tk::Rect::fromLTWH(10, 10, 80, 80));
    EXPECT_TRUE(rounded[0].paint.shader);

    struct PaddingCase {
        const char* markup;
        tk::Rect inner;
    };
    // all wins over a single side: left:20 has no effect next to all:4, and 100 - 4 - 4 = 92
    // remains both ways. vertical takes 6 off the top and the bottom, and sides that are not given
    // stay at 0.
    const PaddingCase cases[] = {
        {"*Padding all:4 left:20\n  *Colored color:#ff0000", tk::Rect::fromLTWH(4, 4, 92, 92)},
        {"*Padding vertical:6\n  *Colored color:#ff0000", tk::Rect::fromLTWH(0, 6, 100, 88)},
        {"*Padding left:5 top:7\n  *Colored color:#ff0000", tk::Rect::fromLTWH(5, 7, 95, 93)},
    };
    for (const PaddingCase& c : cases) {
        SCOPED_TRACE(c.markup);
        const auto filled = only<tk::DrawRectOp>(opsOf(QString::fromUtf8(c.markup), {100, 100}));
        ASSERT_EQ(filled.size(), 1u);
        EXPECT_EQ(filled[0].rect, c.inner);
    }
}

} // namespace motion_drawing_test
} // namespace quorl::testing
