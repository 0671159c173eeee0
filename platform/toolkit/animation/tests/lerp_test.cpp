#include "toolkit/animation/lerp.h"
#include "toolkit/animation/tween.h"

#include <gtest/gtest.h>

#include <numbers>

namespace tk {
namespace lerp_test {

TEST(Lerp, PlainValuesAtTheEndsAndInBetween)
{
    EXPECT_DOUBLE_EQ(lerp(10.0, 20.0, 0.25), 12.5);
    EXPECT_DOUBLE_EQ(lerp(10.0, 20.0, 1.5), 25.0); // overshooting curves extrapolate
    EXPECT_EQ(lerp(Offset{0, 10}, Offset{10, 0}, 0.5), (Offset{5, 5}));
    EXPECT_EQ(lerp(Size{10, 20}, Size{30, 40}, 0.5), (Size{20, 30}));
    EXPECT_EQ(lerp(Rect::fromLTRB(0, 0, 10, 10), Rect::fromLTRB(10, 10, 30, 30), 0.5),
              Rect::fromLTRB(5, 5, 20, 20));
    EXPECT_EQ(lerp(EdgeInsets::all(0), EdgeInsets::fromLTRB(8, 16, 24, 32), 0.25),
              EdgeInsets::fromLTRB(2, 4, 6, 8));
    EXPECT_EQ(lerp(Alignment::topLeft(), Alignment::bottomRight(), 0.5), Alignment::center());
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
    EXPECT_EQ(lerp(Color(0xFF000000), Color(0xFFFFFFFF), 0.5), Color(0xFF808080));
    EXPECT_EQ(lerp(Color(0x00FF0000), Color(0xFFFF0000), 0.5), Color(0x80FF0000));
    EXPECT_EQ(lerp(Color(0xFF000000), Color(0xFFFFFFFF), 1.5), Color(0xFFFFFFFF));
    EXPECT_EQ(lerp(Color(0xFF000000), Color(0xFFFFFFFF), -0.5), Color(0xFF000000));
}

TEST(Lerp, ConstraintsKeepInfiniteBounds)
{
    const BoxConstraints a{0, 100, 0, kInfinity};
    const BoxConstraints b{50, 200, 0, kInfinity};
    const BoxConstraints mid = lerp(a, b, 0.5);
    EXPECT_EQ(mid, (BoxConstraints{25, 150, 0, kInfinity}));
    const BoxConstraints mixed{0, kInfinity, 0, 10};
    EXPECT_EQ(lerp(a, mixed, 0.4).maxWidth, 100);
    EXPECT_EQ(lerp(a, mixed, 0.6).maxWidth, kInfinity);
}

TEST(Lerp, MatricesInterpolateTheirParts)
{
    // Half of a quarter turn is an eighth turn, not a squashed matrix.
    const Matrix4 quarter = Matrix4::rotationZ(std::numbers::pi / 2);
    const Matrix4 half = lerp(Matrix4::identity(), quarter, 0.5);
    const Matrix4 eighth = Matrix4::rotationZ(std::numbers::pi / 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(half.entry(r, c), eighth.entry(r, c), 1e-9) << r << "," << c;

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
    const DecorationPtr a =
        BoxDecoration::make({.color = Color(0xFF000000),
                             .border = Border::all({Color(0xFF000000), 2}),
                             .borderRadius = BorderRadius::circular(0),
                             .boxShadow = {BoxShadow{Color(0xFF000000), {0, 4}, 8, 0}}});
    const DecorationPtr b = BoxDecoration::make({.color = Color(0xFFFFFFFF),
                                                 .border = Border::all({Color(0xFFFFFFFF), 4}),
                                                 .borderRadius = BorderRadius::circular(10)});
    const auto mid = std::dynamic_pointer_cast<const BoxDecoration>(lerp(a, b, 0.5));
    ASSERT_TRUE(mid);
    EXPECT_EQ(mid->props().color, Color(0xFF808080));
    EXPECT_EQ(mid->props().borderRadius, BorderRadius::circular(5));
    const auto sides = mid->props().border->resolve(TextDirection::ltr);
    EXPECT_DOUBLE_EQ(sides.top.width, 3);
    ASSERT_EQ(mid->props().boxShadow.size(), 1u);
    // The shadow only `a` has fades out.
    EXPECT_EQ(mid->props().boxShadow[0].color.alpha(), 128);
    EXPECT_EQ(mid->props().boxShadow[0].blurRadius, 8);
    // The ends are the decorations themselves.
    EXPECT_EQ(lerp(a, b, 0.0), a);
    EXPECT_EQ(lerp(a, b, 1.0), b);
}

TEST(Lerp, MissingDecorationFadesIn)
{
    const DecorationPtr b = BoxDecoration::make({.color = Color(0xFF0000FF)});
    const auto mid = std::dynamic_pointer_cast<const BoxDecoration>(lerp(nullptr, b, 0.25));
    ASSERT_TRUE(mid);
    EXPECT_EQ(mid->props().color, Color(0x400000FF));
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
    EXPECT_EQ(quarter.fontWeight, 500);
    EXPECT_EQ(quarter.fontFamily, QStringLiteral("Inter"));
    EXPECT_EQ(lerp(a, b, 0.75).fontFamily, QStringLiteral("DejaVu Sans"));
}

TEST(Tween, EndsAreExactAndTheMiddleInterpolates)
{
    const Tween<Size> sizes{Size{0, 0}, Size{100, 50}};
    EXPECT_EQ(sizes.transform(0.5), (Size{50, 25}));
    EXPECT_EQ(sizes.transform(0), (Size{0, 0}));
    EXPECT_EQ(sizes.transform(1), (Size{100, 50}));
    const Tween<Color> colours{Color(0xFF000000), Color(0xFFFFFFFF)};
    EXPECT_EQ(colours.transform(0.5), Color(0xFF808080));
    const ConstantTween<double> constant{7};
    EXPECT_EQ(constant.transform(0.3), 7);
    const IntTween steps{0, 10};
    EXPECT_EQ(steps.transform(0.34), 3);
}

} // namespace lerp_test
} // namespace tk
