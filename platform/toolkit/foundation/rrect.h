#pragma once

// Rounded rectangles: a corner Radius (elliptical when x != y), BorderRadius for the four corners
// of a box, and RRect, a Rect with four corner radii.

#include "toolkit/foundation/geometry.h"

namespace tk {

struct Radius {
    double x = 0;
    double y = 0;

    static constexpr Radius circular(double r) { return {r, r}; }
    static constexpr Radius elliptical(double x, double y) { return {x, y}; }
    static constexpr Radius zero() { return {0, 0}; }

    bool isZero() const { return !(x > 0) || !(y > 0); }
    // Negative radii mean nothing for a corner; they count as square.
    Radius clampedNonNegative() const { return {x > 0 ? x : 0, y > 0 ? y : 0}; }

    friend constexpr bool operator==(Radius, Radius) = default;
};

struct RRect;

struct BorderRadius {
    Radius topLeft;
    Radius topRight;
    Radius bottomRight;
    Radius bottomLeft;

    static constexpr BorderRadius all(Radius r) { return {r, r, r, r}; }
    static constexpr BorderRadius circular(double r) { return all(Radius::circular(r)); }
    static constexpr BorderRadius zero() { return {}; }
    static constexpr BorderRadius only(Radius topLeft = {}, Radius topRight = {},
                                       Radius bottomLeft = {}, Radius bottomRight = {})
    {
        return {topLeft, topRight, bottomRight, bottomLeft};
    }
    static constexpr BorderRadius vertical(Radius top = {}, Radius bottom = {})
    {
        return {top, top, bottom, bottom};
    }
    static constexpr BorderRadius horizontal(Radius left = {}, Radius right = {})
    {
        return {left, right, right, left};
    }

    bool isZero() const
    {
        return topLeft.isZero() && topRight.isZero() && bottomRight.isZero() && bottomLeft.isZero();
    }
    RRect toRRect(const Rect& rect) const;

    friend constexpr bool operator==(const BorderRadius&, const BorderRadius&) = default;
};

struct RRect {
    Rect rect;
    Radius topLeft;
    Radius topRight;
    Radius bottomRight;
    Radius bottomLeft;

    static RRect fromRect(const Rect& r) { return {r, {}, {}, {}, {}}; }
    static RRect fromRectAndRadius(const Rect& r, Radius radius)
    {
        return {r, radius, radius, radius, radius};
    }
    static RRect fromRectXY(const Rect& r, double rx, double ry)
    {
        return fromRectAndRadius(r, {rx, ry});
    }
    static RRect fromRectAndCorners(const Rect& r, Radius topLeft = {}, Radius topRight = {},
                                    Radius bottomRight = {}, Radius bottomLeft = {})
    {
        return {r, topLeft, topRight, bottomRight, bottomLeft};
    }

    double left() const { return rect.left; }
    double top() const { return rect.top; }
    double width() const { return rect.width(); }
    double height() const { return rect.height(); }
    Rect outerRect() const { return rect; }
    bool isRect() const
    {
        return topLeft.isZero() && topRight.isZero() && bottomRight.isZero() && bottomLeft.isZero();
    }
    bool isEmpty() const { return rect.isEmpty(); }

    // Radii scaled down together so that adjacent corners never overlap, as every renderer
    // draws an over-rounded box; negative radii count as zero.
    RRect scaledRadii() const;
    RRect shift(Offset o) const
    {
        return {rect.shift(o), topLeft, topRight, bottomRight, bottomLeft};
    }
    // The rect grown by `d` on each side, radii grown with it (never below zero).
    RRect inflate(double d) const;
    RRect deflate(double d) const { return inflate(-d); }
    // Whether the point is inside the rounded shape.
    bool contains(Offset p) const;

    friend constexpr bool operator==(const RRect&, const RRect&) = default;
};

} // namespace tk
