/*
 * Checks the geometry and colour value types against results worked out by hand. The tests share
 * no state and can run in any order. Points that pass through a rotation or a division by w are
 * compared within a tolerance through expectNear; the matrix products are compared exactly,
 * because their inputs are chosen to lose nothing to rounding.
 */
#include "toolkit/foundation/alignment.h"
#include "toolkit/foundation/color.h"
#include "toolkit/foundation/edge_insets.h"
#include "toolkit/foundation/matrix4.h"
#include "toolkit/foundation/rrect.h"

#include <gtest/gtest.h>

#include <numbers>

namespace tk {
namespace {

// The tolerance is needed because pi / 2 has no exact double, so a rotated point misses whole
// numbers by a tiny amount. A failure is reported at a line in here, not at the caller.
void expectNear(Offset got, Offset expected)
{
    EXPECT_NEAR(got.dx, expected.dx, 1e-9);
    EXPECT_NEAR(got.dy, expected.dy, 1e-9);
}

TEST(Rect, IntersectionAndContainment)
{
    const Rect a = Rect::fromLTWH(0, 0, 10, 10);
    const Rect b = Rect::fromLTWH(5, 5, 10, 10);
    EXPECT_EQ(a.intersect(b), Rect::fromLTRB(5, 5, 10, 10));
    EXPECT_TRUE(a.intersect(Rect::fromLTWH(20, 20, 1, 1)).isEmpty());
    EXPECT_TRUE(a.contains({0, 0}));
    EXPECT_FALSE(a.contains({10, 5})) << "right edge is outside, as hit testing expects";
    EXPECT_EQ(a.expandToInclude(b), Rect::fromLTRB(0, 0, 15, 15));
}

TEST(RRect, RadiiThatDoNotFitAreScaledTogether)
{
    const RRect r = RRect::fromRectAndRadius(Rect::fromLTWH(0, 0, 100, 40), Radius::circular(30));
    const RRect s = r.scaledRadii();
    // The radii need 30 + 30 = 60 of a height of 40, so the factor is 40 / 60 and 30 becomes 20.
    // The x radius shrinks too, although 60 fits in the width.
    EXPECT_DOUBLE_EQ(s.topLeft.x, 20);
    EXPECT_DOUBLE_EQ(s.bottomRight.y, 20);
    const RRect negative = RRect::fromRectAndRadius(Rect::fromLTWH(0, 0, 10, 10), {-5, -5});
    EXPECT_TRUE(negative.scaledRadii().isRect());
}

TEST(RRect, ContainsFollowsTheRoundedCorners)
{
    const RRect r = RRect::fromRectAndRadius(Rect::fromLTWH(0, 0, 100, 100), Radius::circular(50));
    EXPECT_TRUE(r.contains({50, 50}));
    // The centre is (50, 50) and the radius 50; (2, 2) lies about 68 away, while (50, 1) lies 49
    // away.
    EXPECT_FALSE(r.contains({2, 2})) << "inside the bounds, outside the circle";
    EXPECT_TRUE(r.contains({50, 1}));
}

TEST(EdgeInsets, DirectionalInsetsResolveByReadingDirection)
{
    const EdgeInsetsGeometry g = EdgeInsetsDirectional::only(1, 2, 3, 4);
    EXPECT_EQ(g.resolve(TextDirection::ltr), EdgeInsets::fromLTRB(1, 2, 3, 4));
    // Start and end swap sides, 1 with 3; top and bottom stay.
    EXPECT_EQ(g.resolve(TextDirection::rtl), EdgeInsets::fromLTRB(3, 2, 1, 4));
    EXPECT_EQ(EdgeInsets::symmetric(5, 1).collapsedSize(), (Size{10, 2}));
}

TEST(Alignment, PlacesAChildInFreeSpace)
{
    EXPECT_EQ(Alignment::center().alongOffset({100, 50}), (Offset{50, 25}));
    EXPECT_EQ(Alignment::bottomRight().alongOffset({100, 50}), (Offset{100, 50}));
    EXPECT_EQ(Alignment::topLeft().inscribe({10, 10}, Rect::fromLTWH(5, 5, 100, 100)),
              Rect::fromLTWH(5, 5, 10, 10));
    const AlignmentGeometry start = AlignmentDirectional::centerStart();
    EXPECT_EQ(start.resolve(TextDirection::ltr), Alignment::centerLeft());
    EXPECT_EQ(start.resolve(TextDirection::rtl), Alignment::centerRight());
}

TEST(Matrix4, TransformsAndInvertsPoints)
{
    Matrix4 m = Matrix4::translation(10, 20);
    // Steps are applied on the right, so a point meets the last one first: (1, 0) is scaled to (2,
    // 0), turned to (0, 2) and moved to (10, 22).
    m.multiply(Matrix4::rotationZ(std::numbers::pi / 2));
    m.scale(2, 2);
    const Offset p = m.transformPoint({1, 0});
    expectNear(p, {10, 22});
    const std::optional<Matrix4> inverse = m.inverted();
    ASSERT_TRUE(inverse);
    expectNear(inverse->transformPoint(p), {1, 0});
    EXPECT_FALSE(Matrix4::diagonal3(0, 1).inverted()) << "a singular matrix has no inverse";
    EXPECT_EQ(Matrix4::translation(3, 4).asTranslation(), (Offset{3, 4}));
    EXPECT_FALSE(Matrix4::diagonal3(2, 2).asTranslation());
    EXPECT_EQ(Matrix4::diagonal3(2, 3).transformRect(Rect::fromLTWH(1, 1, 1, 1)),
              Rect::fromLTRB(2, 3, 4, 6));
}

TEST(Matrix4, TranslateAndScaleInPlaceEqualTheFullProducts)
{
    // A matrix with every entry in use, so a wrong row or column shows.
    Matrix4 general;
    // The entries are multiples of 0.25, as are the arguments below, so sums and products are
    // exact and EXPECT_EQ needs no tolerance.
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column)
            general.setEntry(row, column, 0.5 + row * 1.25 - column * 0.75);
    }
    Matrix4 translated = general;
    translated.translate(3.5, -7.25, 2);
    EXPECT_EQ(translated, general * Matrix4::translation(3.5, -7.25, 2));
    Matrix4 scaled = general;
    scaled.scale(2, -0.5, 3);
    EXPECT_EQ(scaled, general * Matrix4::diagonal3(2, -0.5, 3));
}

TEST(Matrix4, PerspectiveDividesByW)
{
    Matrix4 m;
    m.setEntry(3, 0, 0.5); // w = 0.5x + 1
    // At x = 2, w is 2, so (2, 4) becomes (1, 2).
    expectNear(m.transformPoint({2, 4}), {1, 2});
}

TEST(Color, ChannelsAndOpacity)
{
    const Color c(0x80FF0000);
    EXPECT_EQ(c.alpha(), 0x80);
    EXPECT_EQ(c.red(), 0xff);
    // The opacity replaces the old alpha; multiplying by it would have left 0x80.
    EXPECT_EQ(c.withOpacity(1.0).value(), 0xFFFF0000u);
    EXPECT_EQ(c.withOpacity(-3).alpha(), 0);
    EXPECT_EQ(Color::fromARGB(255, 0, 0, 255).value(), 0xFF0000FFu);
}

} // namespace
} // namespace tk
