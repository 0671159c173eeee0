/*
 * Fits corner radii to their rect and tests points against the rounded shape. scaledRadii() clamps
 * negative radii, then shrinks the corners by one common factor; contains() works on that result,
 * not on the stored radii. The functions return new values and leave the original as it was.
 */
#include "toolkit/foundation/rrect.h"

#include <algorithm>

namespace tk {

RRect BorderRadius::toRRect(const Rect& rect) const
{
    // The order is clockwise here, whereas BorderRadius::only() takes bottomLeft before
    // bottomRight. All are of type Radius, so a swap would still compile.
    return RRect::fromRectAndCorners(rect, topLeft, topRight, bottomRight, bottomLeft);
}

namespace {

// The factor by which radii must shrink so that two corners sharing an edge fit on it.
double fitFactor(double factor, double radiusA, double radiusB, double edge)
{
    const double sum = radiusA + radiusB;
    // Radii 30 and 50 on an edge of 40 give 40 / 80 = 0.5. Taking the minimum keeps the tightest
    // factor found so far.
    if (sum > edge && sum > 0)
        return std::min(factor, edge / sum);
    return factor;
}

Radius scaled(Radius r, double k)
{
    return {r.x * k, r.y * k};
}

} // namespace

RRect RRect::scaledRadii() const
{
    // Clamping comes first, as a negative radius would lower the sum for its edge and hide a
    // neighbour that is too large.
    RRect out{rect, topLeft.clampedNonNegative(), topRight.clampedNonNegative(),
              bottomRight.clampedNonNegative(), bottomLeft.clampedNonNegative()};
    const double w = std::max(0.0, rect.width());
    const double h = std::max(0.0, rect.height());
    // One factor serves all corners and keeps their proportions. In a 100 by 40 box with radii of
    // 30, the width fits, but the height gives 40 / 60, so each radius becomes 20.
    double k = 1.0;
    k = fitFactor(k, out.topLeft.x, out.topRight.x, w);
    k = fitFactor(k, out.bottomLeft.x, out.bottomRight.x, w);
    k = fitFactor(k, out.topLeft.y, out.bottomLeft.y, h);
    k = fitFactor(k, out.topRight.y, out.bottomRight.y, h);
    if (k < 1.0) {
        out.topLeft = scaled(out.topLeft, k);
        out.topRight = scaled(out.topRight, k);
        out.bottomRight = scaled(out.bottomRight, k);
        out.bottomLeft = scaled(out.bottomLeft, k);
    }
    return out;
}

RRect RRect::inflate(double d) const
{
    // A square corner becomes round when grown: radius 0 inflated by 4 gives 4. Clamping loses
    // information, so deflating radius 2 by 4 and inflating it again gives 4, not 2.
    auto grow = [d](Radius r) { return Radius{std::max(0.0, r.x + d), std::max(0.0, r.y + d)}; };
    return {rect.inflate(d), grow(topLeft), grow(topRight), grow(bottomRight), grow(bottomLeft)};
}

bool RRect::contains(Offset p) const
{
    if (!rect.contains(p))
        return false;
    const RRect s = scaledRadii();
    // Each corner: the point is outside when it lies in the corner box but outside the ellipse.
    auto outsideCorner = [&p](double cx, double cy, Radius r) {
        // A corner with one zero axis is square; leaving here also avoids dividing by zero.
        if (r.isZero())
            return false;
        const double nx = (p.dx - cx) / r.x;
        const double ny = (p.dy - cy) / r.y;
        // Points on the arc count as inside. With radius 10 and the corner at the origin, (1, 1)
        // gives 1.62 and is outside, while (3, 3) gives 0.98 and is inside.
        return nx * nx + ny * ny > 1.0;
    };
    const Rect& r = s.rect;
    if (p.dx < r.left + s.topLeft.x && p.dy < r.top + s.topLeft.y)
        return !outsideCorner(r.left + s.topLeft.x, r.top + s.topLeft.y, s.topLeft);
    if (p.dx > r.right - s.topRight.x && p.dy < r.top + s.topRight.y)
        return !outsideCorner(r.right - s.topRight.x, r.top + s.topRight.y, s.topRight);
    if (p.dx > r.right - s.bottomRight.x && p.dy > r.bottom - s.bottomRight.y)
        return !outsideCorner(r.right - s.bottomRight.x, r.bottom - s.bottomRight.y, s.bottomRight);
    if (p.dx < r.left + s.bottomLeft.x && p.dy > r.bottom - s.bottomLeft.y)
        return !outsideCorner(r.left + s.bottomLeft.x, r.bottom - s.bottomLeft.y, s.bottomLeft);
    return true;
}

} // namespace tk
