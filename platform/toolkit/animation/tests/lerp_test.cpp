/*
 * Checks lerp() for geometry, colours, constraints, matrices, decorations and text styles, and the
 * tweens built on it. Most tests compare a value part of the way with one worked out by hand.
 * Where a decoration's result depends on text direction or is a cross-fade, it is painted by
 * paintedDecoration() into a small image and judged by its pixels, with inkedColumns() measuring
 * border widths. The tests share these helpers but no state.
 */
#include "toolkit/animation/lerp.h"
#include "toolkit/animation/tween.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/painting/display_list.h"
#include "toolkit/painting/rasterizer.h"

#include <QImage>

#include <gtest/gtest.h>

#include <numbers>

namespace tk {
namespace lerp_test {

TEST(Lerp, PlainValuesAtTheEndsAndInBetween)
{
    // 10 + (20 - 10) * 0.25 = 12.5; the next line goes past the end in the same way, 10 + 10 * 1.5
    // = 25.
    EXPECT_DOUBLE_EQ(lerp(10.0, 20.0, 0.25), 12.5);
    EXPECT_DOUBLE_EQ(lerp(10.0, 20.0, 1.5), 25.0); // overshooting curves extrapolate
    EXPECT_EQ(lerp(Offset{0, 10}, Offset{10, 0}, 0.5), (Offset{5, 5}));
    EXPECT_EQ(lerp(Size{10, 20}, Size{30, 40}, 0.5), (Size{20, 30}));
    EXPECT_EQ(lerp(Rect::fromLTRB(0, 0, 10, 10), Rect::fromLTRB(10, 10, 30, 30), 0.5),
              Rect::fromLTRB(5, 5, 20, 20));
    EXPECT_EQ(lerp(EdgeInsets::all(0), EdgeInsets::fromLTRB(8, 16, 24, 32), 0.25),
              EdgeInsets::fromLTRB(2, 4, 6, 8));
    EXPECT_EQ(lerp(Alignment::topLeft(), Alignment::bottomRight(), 0.5), Alignment::center());
    // One end is physical and the other directional, so the mix must carry both parts until a
    // direction is known. Half of left is -0.5 and half of end is 0.5: left-to-right they cancel
    // to 0, while right-to-left the end part flips and gives -0.5 - 0.5 = -1.
    const AlignmentGeometry mixed = lerp(AlignmentGeometry(Alignment::topLeft()),
                                         AlignmentGeometry(AlignmentDirectional::bottomEnd()), 0.5);
    EXPECT_EQ(mixed.resolve(TextDirection::ltr), (Alignment{0, 0}));
    EXPECT_EQ(mixed.resolve(TextDirection::rtl), (Alignment{-1, 0}));
    EXPECT_EQ(lerp(BorderRadius::circular(0), BorderRadius::circular(8), 0.5),
              BorderRadius::circular(4));
    // Radii never go negative, even under an overshooting curve.
    EXPECT_EQ(lerp(BorderRadius::circular(8), BorderRadius::circular(0), 1.5),
              BorderRadius::circular(0));
}

TEST(Lerp, ColoursPerChannelAndClampedWhenOvershooting)
{
    // Half of 255 is 127.5, which rounds up to 128, or 0x80.
    EXPECT_EQ(lerp(Color(0xFF000000), Color(0xFFFFFFFF), 0.5), Color(0xFF808080));
    // Only alpha moves: red stays at 0xFF, so the channels are not premultiplied by alpha before
    // mixing.
    EXPECT_EQ(lerp(Color(0x00FF0000), Color(0xFFFF0000), 0.5), Color(0x80FF0000));
    // Unlike plain numbers, a channel can't extrapolate: 255 * 1.5 would not fit in its 8 bits, so
    // it stops at 255, and at 0 on the next line.
    EXPECT_EQ(lerp(Color(0xFF000000), Color(0xFFFFFFFF), 1.5), Color(0xFFFFFFFF));
    EXPECT_EQ(lerp(Color(0xFF000000), Color(0xFFFFFFFF), -0.5), Color(0xFF000000));
}

TEST(Lerp, ConstraintsKeepInfiniteBounds)
{
    const BoxConstraints a{0, 100, 0, kInfinity};
    // Both maximum heights are infinite; subtracting them as plain numbers would give NaN, so the
    // bound has to be carried over as it is.
    const BoxConstraints b{50, 200, 0, kInfinity};
    const BoxConstraints mid = lerp(a, b, 0.5);
    EXPECT_EQ(mid, (BoxConstraints{25, 150, 0, kInfinity}));
    // Between a finite and an infinite bound there is no middle value, so the result takes one
    // side or the other: still 100 at 0.4, already infinite at 0.6.
    const BoxConstraints mixed{0, kInfinity, 0, 10};
    EXPECT_EQ(lerp(a, mixed, 0.4).maxWidth, 100);
    EXPECT_EQ(lerp(a, mixed, 0.6).maxWidth, kInfinity);
}

TEST(Lerp, MatricesInterpolateTheirParts)
{
    // Half of a quarter turn is an eighth turn, not a squashed matrix.
    const Matrix4 quarter = Matrix4::rotationZ(std::numbers::pi / 2);
    // Averaging entry by entry would give cosine and sine terms of 0.5, which shrinks the shape to
    // about 0.71 of its size. An eighth turn has 0.707 in those entries and keeps lengths.
    const Matrix4 half = lerp(Matrix4::identity(), quarter, 0.5);
    const Matrix4 eighth = Matrix4::rotationZ(std::numbers::pi / 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(half.entry(r, c), eighth.entry(r, c), 1e-9) << r << "," << c;

    // The scale is applied after the translation in local space, so the offset stays (100, 50) and
    // isn't tripled. Half-way, the scale from 1 to 3 is 2 and the offset is (50, 25), held in
    // column 3.
    Matrix4 scaledAndMoved = Matrix4::translation(100, 50);
    scaledAndMoved.scale(3, 3);
    const Matrix4 mid = lerp(Matrix4::identity(), scaledAndMoved, 0.5);
    EXPECT_NEAR(mid.entry(0, 0), 2, 1e-9);
    EXPECT_NEAR(mid.entry(1, 1), 2, 1e-9);
    EXPECT_NEAR(mid.entry(0, 3), 50, 1e-9);
    EXPECT_NEAR(mid.entry(1, 3), 25, 1e-9);
}

TEST(Lerp, BoxDecorationsInterpolateTheirParts)
{
    // Only this decoration has a shadow, so the pair covers parts present on both sides as well as
    // one with no counterpart.
    const DecorationPtr a =
        BoxDecoration::make({.color = Color(0xFF000000),
                             .border = Border::all({Color(0xFF000000), 2}),
                             .borderRadius = BorderRadius::circular(0),
                             .boxShadow = {BoxShadow{Color(0xFF000000), {0, 4}, 8, 0}}});
    const DecorationPtr b = BoxDecoration::make({.color = Color(0xFFFFFFFF),
                                                 .border = Border::all({Color(0xFFFFFFFF), 4}),
                                                 .borderRadius = BorderRadius::circular(10)});
    const auto mid = std::dynamic_pointer_cast<const BoxDecoration>(lerp(a, b, 0.5));
    // A null here would mean the result is some other kind of decoration, such as the cross-fade
    // used when two boxes can't be mixed part by part.
    ASSERT_TRUE(mid);
    EXPECT_EQ(mid->props().color, Color(0xFF808080));
    EXPECT_EQ(mid->props().borderRadius, BorderRadius::circular(5));
    const auto sides = mid->props().border->resolve(TextDirection::ltr);
    EXPECT_DOUBLE_EQ(sides.top.width, 3);
    ASSERT_EQ(mid->props().boxShadow.size(), 1u);
    // The shadow only `a` has fades out.
    EXPECT_EQ(mid->props().boxShadow[0].color.alpha(), 128);
    // The unmatched shadow loses alpha, 255 to 128, but keeps its blur, so it fades in place
    // without changing shape.
    EXPECT_EQ(mid->props().boxShadow[0].blurRadius, 8);
    // The ends are the decorations themselves.
    EXPECT_EQ(lerp(a, b, 0.0), a);
    // These compare pointers, so the same object must come back; an equal copy would fail.
    EXPECT_EQ(lerp(a, b, 1.0), b);
}

TEST(Lerp, MissingDecorationFadesIn)
{
    const DecorationPtr b = BoxDecoration::make({.color = Color(0xFF0000FF)});
    const auto mid = std::dynamic_pointer_cast<const BoxDecoration>(lerp(nullptr, b, 0.25));
    ASSERT_TRUE(mid);
    // A missing decoration counts as the same one fully transparent: alpha is 255 * 0.25 = 63.75,
    // rounded to 64 or 0x40, while blue stays at full strength.
    EXPECT_EQ(mid->props().color, Color(0x400000FF));
}

// The decoration painted over a 20 x 20 white box.
QImage paintedDecoration(const DecorationPtr& decoration, TextDirection direction)
{
    // The white box goes down first so unpainted pixels read as white. At a pixel ratio of 1, one
    // logical unit is one pixel, which lets border widths be counted in columns.
    Canvas canvas;
    const Rect box = Rect::fromLTWH(0, 0, 20, 20);
    canvas.drawRect(box, Paint::fill(Color(0xFFFFFFFF)));
    decoration->paint(canvas, box, direction);
    return rasterize(*canvas.finish(), {20, 20}, {.devicePixelRatio = 1.0});
}

// How many columns from the left (or the right) edge, along the middle row, are painted.
int inkedColumns(const QImage& image, bool fromLeft)
{
    // Counting stops at the first nearly white pixel, so only ink touching the chosen edge counts,
    // and an image with none yields its full width. Row 10 is clear of thin top and bottom
    // borders.
    int columns = 0;
    for (int i = 0; i < image.width(); ++i) {
        const int x = fromLeft ? i : image.width() - 1 - i;
        if (qGray(image.pixel(x, 10)) > 240)
            break;
        ++columns;
    }
    return columns;
}

TEST(Lerp, DirectionalBordersAnimateOnTheirOwnSideInBothDirections)
{
    // The second side is the start side; the other three stay empty, so ink on the end side can
    // only come from the decoration mixed with it.
    const auto startBorder = [](double width) {
        return BoxDecoration::make({.border = std::make_shared<const BorderDirectional>(
                                        BorderSide::none(), BorderSide{Color(0xFF000000), width},
                                        BorderSide::none(), BorderSide::none())});
    };
    // Start 4 to start 8 (and from a physical border whose left and right agree) stays on the
    // start side all the way: the right in right-to-left text, the left otherwise.
    const DecorationPtr symmetric = BoxDecoration::make(
        {.border = Border::symmetric(BorderSide{Color(0xFF000000), 4}, BorderSide::none())});
    for (const DecorationPtr& from : {startBorder(4), symmetric}) {
        for (const TextDirection direction : {TextDirection::ltr, TextDirection::rtl}) {
            const bool rtl = direction == TextDirection::rtl;
            SCOPED_TRACE(rtl ? "rtl" : "ltr");
            const QImage mid = paintedDecoration(lerp(from, startBorder(8), 0.5), direction);
            // Half-way from 4 to 8 is 6. The start side is the left edge in left-to-right text,
            // hence `!rtl` for `fromLeft`.
            EXPECT_EQ(inkedColumns(mid, !rtl), 6) << "the start side is 6 wide";
            // The symmetric border also has an end side, still on its way out at the middle, so
            // the zero check applies only to the start-only border.
            if (from != symmetric) {
                EXPECT_EQ(inkedColumns(mid, rtl), 0) << "nothing on the end side";
            }
        }
    }
    // A physical left border against a start border: each end resolves in the direction painted.
    const DecorationPtr left = BoxDecoration::make(
        {.border = Border::only(BorderSide::none(), BorderSide::none(), BorderSide::none(),
                                BorderSide{Color(0xFF000000), 4})});
    const QImage rtlMid = paintedDecoration(lerp(left, startBorder(8), 0.5), TextDirection::rtl);
    // On the left the width goes from 4 to 0 and on the right from 0 to 8, so the middle shows 2
    // and 4 columns.
    EXPECT_EQ(inkedColumns(rtlMid, true), 2) << "the left border shrinking to half";
    EXPECT_EQ(inkedColumns(rtlMid, false), 4) << "the start (right) border growing to half";
}

TEST(Lerp, GradientsWithMatchingStopsInterpolateOthersCrossFade)
{
    const auto linear = [](Color from, Color to, std::vector<double> stops = {}) {
        return BoxDecoration::make(
            {.gradient = LinearGradient{.colors = {from, to}, .stops = std::move(stops)}});
    };
    // The reference points into the decoration, so the caller must keep that alive. The decoration
    // must be a box with a gradient; the cast throws std::bad_cast for another kind, which is why
    // the test asserts the type first.
    const auto gradientOf = [](const DecorationPtr& decoration) -> const Gradient& {
        return *dynamic_cast<const BoxDecoration&>(*decoration).props().gradient;
    };
    // Same kind, same stops: colour by colour.
    const DecorationPtr mid = lerp(linear(Color(0xFF000000), Color(0xFF0000FF)),
                                   linear(Color(0xFFFFFFFF), Color(0xFFFF0000)), 0.5);
    ASSERT_TRUE(dynamic_cast<const BoxDecoration*>(mid.get()));
    const auto& colours = std::get<LinearGradient>(gradientOf(mid)).colors;
    // The first pair, black to white, meets at 0x80 in each channel; the second, blue to red,
    // meets at 0x80 in both red and blue.
    EXPECT_EQ(colours, (std::vector{Color(0xFF808080), Color(0xFF800080)}));
    // Radial geometry interpolates too.
    const DecorationPtr radialMid = lerp(
        BoxDecoration::make(
            {.gradient =
                 RadialGradient{.radius = 0.2, .colors = {Color(0xFF000000), Color(0xFF000000)}}}),
        BoxDecoration::make(
            {.gradient =
                 RadialGradient{.radius = 0.6, .colors = {Color(0xFF000000), Color(0xFF000000)}}}),
        0.5);
    EXPECT_DOUBLE_EQ(std::get<RadialGradient>(gradientOf(radialMid)).radius, 0.4);

    // Other stops, another kind, or a plain colour against a gradient: a cross-fade, whose middle
    // shows both ends at once.
    const DecorationPtr black = linear(Color(0xFF000000), Color(0xFF000000), {0.0, 1.0});
    const DecorationPtr plainRed = BoxDecoration::make({.color = Color(0xFFFF0000)});
    const DecorationPtr others[] = {
        linear(Color(0xFFFF0000), Color(0xFFFF0000), {0.2, 1.0}),
        BoxDecoration::make(
            {.gradient = SweepGradient{.colors = {Color(0xFFFF0000), Color(0xFFFF0000)}}}),
        plainRed,
    };
    for (const DecorationPtr& other : others) {
        const DecorationPtr faded = lerp(black, other, 0.5);
        EXPECT_FALSE(dynamic_cast<const BoxDecoration*>(faded.get()));
        // The limits are wide so they don't depend on the exact blending. Red above 64 rules out
        // black alone, red below 224 rules out red alone, and green below 160 rules out mostly
        // bare white background.
        const QRgb pixel = paintedDecoration(faded, TextDirection::ltr).pixel(10, 10);
        EXPECT_GT(qRed(pixel), 64) << std::hex << pixel;
        EXPECT_LT(qRed(pixel), 224) << std::hex << pixel;
        EXPECT_LT(qGreen(pixel), 160) << std::hex << pixel;
    }
    // The ends are the decorations themselves, and a quarter of the way is mostly the first.
    EXPECT_EQ(lerp(black, plainRed, 0.0), black);
    EXPECT_EQ(lerp(black, plainRed, 1.0), plainRed);
    // Red rises with progress because the first end is black and the second red, so the quarter
    // image must be the darker in that channel.
    EXPECT_LT(
        qRed(paintedDecoration(lerp(black, plainRed, 0.25), TextDirection::ltr).pixel(10, 10)),
        qRed(paintedDecoration(lerp(black, plainRed, 0.75), TextDirection::ltr).pixel(10, 10)));
}

TEST(Lerp, RetargetingMidwayNeverBuildsAnEndlessChain)
{
    DecorationPtr shown = BoxDecoration::make({.color = Color(0xFFFF0000)});
    // Each step starts from what is shown half-way towards a target with no in-between.
    for (int i = 0; i < 1000; ++i) {
        // The first stop differs on each pass, from 0.001 to 1.0, so no two targets match and
        // colour-by-colour mixing never applies between them.
        const DecorationPtr target = BoxDecoration::make(
            {.gradient = LinearGradient{.colors = {Color(0xFF000000), Color(0xFF0000FF)},
                                        .stops = {0.0, 0.001 * (i + 1)}}});
        // The result becomes the next start. If each one kept its whole predecessor, the last
        // would hold a thousand nested decorations, and painting it below would have to walk
        // through them all.
        shown = lerp(shown, target, 0.5);
    }
    const QImage image = paintedDecoration(shown, TextDirection::ltr);
    EXPECT_FALSE(image.isNull());
}

TEST(Lerp, TextStylesInterpolateSizesColoursAndWeights)
{
    const TextStyle a{.color = Color(0xFF000000),
                      .fontFamily = QStringLiteral("Inter"),
                      .fontSize = 10,
                      .fontWeight = 400};
    const TextStyle b{.color = Color(0xFFFFFFFF),
                      .fontFamily = QStringLiteral("DejaVu Sans"),
                      .fontSize = 20,
                      .fontWeight = 700};
    const TextStyle quarter = lerp(a, b, 0.25);
    EXPECT_EQ(quarter.fontSize, 12.5);
    EXPECT_EQ(quarter.color, Color(0xFF404040));
    // 400 + 300 * 0.25 is 475, which goes to the nearest hundred, 500.
    EXPECT_EQ(quarter.fontWeight, 500);
    // A family name has no in-between, so it switches somewhere between a quarter and three
    // quarters of the way.
    EXPECT_EQ(quarter.fontFamily, QStringLiteral("Inter"));
    EXPECT_EQ(lerp(a, b, 0.75).fontFamily, QStringLiteral("DejaVu Sans"));
}

TEST(Tween, EndsAreExactAndTheMiddleInterpolates)
{
    const Tween<Size> sizes{Size{0, 0}, Size{100, 50}};
    EXPECT_EQ(sizes.transform(0.5), (Size{50, 25}));
    // At exactly 0 and 1 the tween returns its stored ends without calling lerp(), so no rounding
    // can creep in.
    EXPECT_EQ(sizes.transform(0), (Size{0, 0}));
    EXPECT_EQ(sizes.transform(1), (Size{100, 50}));
    const Tween<Color> colours{Color(0xFF000000), Color(0xFFFFFFFF)};
    EXPECT_EQ(colours.transform(0.5), Color(0xFF808080));
    const ConstantTween<double> constant{7};
    EXPECT_EQ(constant.transform(0.3), 7);
    const IntTween steps{0, 10};
    // 10 * 0.34 = 3.4, rounded to 3.
    EXPECT_EQ(steps.transform(0.34), 3);
}

} // namespace lerp_test
} // namespace tk
