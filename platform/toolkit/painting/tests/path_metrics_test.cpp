/*
 * Checks how a path is measured contour by contour, cut by distance and split into dashes, on
 * shapes whose lengths can be worked out by hand. A square of side 10 gives a closed contour of
 * length 40 that starts at its top left corner and runs along the top edge first. Two of the
 * dashing tests count the pieces twice, by the number dashPath reports and by the subpaths it
 * draws.
 */
#include "toolkit/painting/path_metrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tk {
// Named rather than anonymous: unity builds compile test files together.
namespace path_metrics_test {

QPainterPath square(double x, double y, double side)
{
    QPainterPath p;
    p.addRect(x, y, side, side);
    return p;
}

TEST(PathMetrics, MeasuresEachContourOnItsOwn)
{
    QPainterPath path = square(0, 0, 10);
    path.moveTo(100, 0);
    path.lineTo(130, 40); // an open contour of length 50
    QPainterPath circle;
    circle.addEllipse(QPointF(0, 0), 20, 20);
    path.addPath(circle);

    const PathMetrics metrics(path);
    ASSERT_EQ(metrics.contours().size(), 3u);
    EXPECT_NEAR(metrics.contours()[0].length(), 40, 1e-9);
    EXPECT_TRUE(metrics.contours()[0].isClosed());
    EXPECT_NEAR(metrics.contours()[1].length(), 50, 1e-9);
    EXPECT_FALSE(metrics.contours()[1].isClosed());
    EXPECT_NEAR(metrics.contours()[2].length(), 2 * std::numbers::pi * 20, 0.05)
        << "curves are flattened finely";
}

TEST(PathMetrics, ExtractsThePieceBetweenTwoDistances)
{
    // Held by value, since the PathMetrics it comes from is a temporary that ends with this
    // statement.
    const PathMetric edge = PathMetrics(square(0, 0, 10)).contours().front();
    // From the middle of the top edge round the corner to the middle of the right edge.
    const QPainterPath piece = edge.extract(5, 15);
    const QPolygonF points = piece.toSubpathPolygons().front();
    EXPECT_EQ(points.front(), QPointF(5, 0));
    EXPECT_EQ(points.back(), QPointF(10, 5));
    EXPECT_TRUE(points.contains(QPointF(10, 0))) << "the corner is kept";
    EXPECT_TRUE(edge.extract(12, 12).isEmpty());
    EXPECT_TRUE(edge.extract(30, 10).isEmpty()) << "a reversed range is nothing";
    // 1000 is limited to 40, and the end of a closed contour is its start, hence (0, 0).
    EXPECT_EQ(edge.positionAt(1000), (Offset{0, 0})) << "limited to the contour's end";
}

// Each dash begins with its own moveTo, so counting those elements counts the dashes drawn.
int subpaths(const QPainterPath& p)
{
    int n = 0;
    for (int i = 0; i < p.elementCount(); ++i)
        n += p.elementAt(i).isMoveTo() ? 1 : 0;
    return n;
}

TEST(DashPath, CutsEveryContourFromItsStart)
{
    QPainterPath two = square(0, 0, 10);
    two.addPath(square(20, 0, 10));
    int dashes = 0;
    // 40 long each: dashes at 0, 7, 14, 21, 28, 35 (the last cut at 40).
    const QPainterPath dashed = dashPath(two, 4, 3, &dashes);
    EXPECT_EQ(dashes, 12);
    EXPECT_EQ(subpaths(dashed), 12);
    const PathMetrics metrics(dashed);
    // The sixth dash runs from 35 to 39 and is whole. If the pattern ran on from the first square
    // into the second, the count would still be 12, but the last dash would start at 77 and be cut
    // at 80, leaving 3.
    EXPECT_NEAR(metrics.contours().back().length(), 4, 1e-9);
    EXPECT_NEAR(metrics.contours()[5].length(), 4, 1e-9);
    EXPECT_NEAR(metrics.totalLength(), 2 * (5 * 4 + 4), 1e-9);
}

TEST(DashPath, StepsThatDoNotAdvanceDrawASolidLine)
{
    const QPainterPath path = square(0, 0, 10);
    struct Case {
        const char* name;
        double dash, gap;
    };
    for (const Case c :
         {Case{"zero dash", 0, 3}, Case{"negative dash", -2, 5}, Case{"dash plus gap zero", 3, -3},
          Case{"dash plus gap negative", 2, -5}, Case{"NaN dash", std::nan(""), 2}}) {
        // Starts at -1 so that the 0 expected below must have been written by dashPath.
        int dashes = -1;
        EXPECT_EQ(dashPath(path, c.dash, c.gap, &dashes), path) << c.name;
        EXPECT_EQ(dashes, 0) << c.name;
    }
    int dashes = 0;
    (void)dashPath(path, 2, INFINITY, &dashes);
    EXPECT_EQ(dashes, 1) << "an endless gap leaves the first dash";
}

TEST(DashPath, TinyStepsStopAtTheCapPerContour)
{
    QPainterPath long_;
    long_.moveTo(0, 0);
    // At 0.002 a step this line would need 500 million dashes, so the cap has to end the loop.
    long_.lineTo(1e6, 0);
    int dashes = 0;
    const QPainterPath dashed = dashPath(long_, 0.001, 0.001, &dashes);
    EXPECT_EQ(dashes, kMaxDashesPerContour);
    EXPECT_EQ(subpaths(dashed), kMaxDashesPerContour);
}

} // namespace path_metrics_test
} // namespace tk
