// Pictures of one repaint boundary: sizes at pixel ratios, what lies outside the boundary left
// out, the pixels read raw and straight, and what cannot be captured.

#include "toolkit/rendering/boundary_capture.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tk {
namespace boundary_capture_test {

using quorl::Value;

// A 100 x 50 boundary of half-transparent red at (20, 10), on a blue page.
ViewPtr page()
{
    return make<ColoredBox>(
        {.color = Color(0xFF0000FF),
         .child = make<Align>(
             {.alignment = Alignment::topLeft(),
              .child = make<Padding>(
                  {.padding = EdgeInsets::only(20, 10),
                   .child = make<RepaintBoundary>(
                       {.key = valueKey(Value(u"boundary"_qs)),
                        .child = make<SizedBox>(
                            {.width = 100,
                             .height = 50,
                             .child = make<ColoredBox>({.color = Color(0x80FF0000)})})})})})});
}

const RenderObject& boundaryOf(const ViewTester& tester)
{
    return *tester.renderBox(Finder::byKey(Value(u"boundary"_qs)));
}

TEST(BoundaryCapture, IsTheBoundarysContentAloneAtTheRatio)
{
    ViewTester tester({.size = {300, 200}});
    tester.pumpView(page());
    for (const double ratio : {1.0, 2.0, 1.5, 3.0}) {
        SCOPED_TRACE(ratio);
        const QImage image = captureBoundary(boundaryOf(tester), ratio);
        ASSERT_EQ(image.size(), QSize(int(100 * ratio), int(50 * ratio)));
        // The page's blue around the boundary is not in its picture.
        const QColor corner = image.pixelColor(0, 0);
        EXPECT_EQ(corner.red(), 255);
        EXPECT_EQ(corner.blue(), 0);
        EXPECT_NEAR(corner.alpha(), 128, 1);
    }
}

TEST(BoundaryCapture, ReadsPixelsPremultipliedOrStraight)
{
    ViewTester tester({.size = {300, 200}});
    tester.pumpView(page());
    const QImage image = captureBoundary(boundaryOf(tester), 2.0);
    const QByteArray raw = rawRgbaBytes(image);
    const QByteArray straight = straightRgbaBytes(image);
    ASSERT_EQ(raw.size(), 4 * 200 * 100);
    ASSERT_EQ(straight.size(), raw.size());
    // R, G, B, A of the first pixel: red at half alpha.
    EXPECT_NEAR(quint8(raw[0]), 128, 1);
    EXPECT_EQ(quint8(straight[0]), 255);
    EXPECT_EQ(quint8(raw[1]), 0);
    EXPECT_EQ(quint8(raw[2]), 0);
    EXPECT_NEAR(quint8(raw[3]), 128, 1);
    EXPECT_EQ(quint8(straight[3]), quint8(raw[3]));
    EXPECT_TRUE(rawRgbaBytes(QImage()).isEmpty());
}

TEST(BoundaryCapture, GivesNothingForWhatCannotBeCaptured)
{
    ViewTester tester({.size = {300, 200}});
    tester.pumpView(page());
    const RenderObject& boundary = boundaryOf(tester);
    for (const double ratio : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_TRUE(captureBoundary(boundary, ratio).isNull()) << ratio;
    // The page itself is no repaint boundary.
    const RenderObject* parent = boundary.parent();
    ASSERT_NE(parent, nullptr);
    EXPECT_FALSE(parent->isRepaintBoundary());
    EXPECT_TRUE(captureBoundary(*parent, 1.0).isNull());
}

TEST(BoundaryCapture, ShowsTheLatestPaintedFrame)
{
    ViewTester tester({.size = {300, 200}});
    tester.pumpView(page());
    tester.pumpView(
        make<RepaintBoundary>({.key = valueKey(Value(u"boundary"_qs)),
                               .child = make<ColoredBox>({.color = Color(0xFF00FF00)})}));
    const QImage image = captureBoundary(boundaryOf(tester), 1.0);
    ASSERT_EQ(image.size(), QSize(300, 200));
    EXPECT_EQ(image.pixelColor(150, 100), QColor(0, 255, 0));
}

} // namespace boundary_capture_test
} // namespace tk
