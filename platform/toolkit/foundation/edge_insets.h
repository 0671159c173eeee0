/*
 * Adds up insets, applies them to rects and sizes, and turns reading-direction sides into left and
 * right ones. Values that may depend on direction travel as EdgeInsetsGeometry, and resolve
 * reduces them to plain EdgeInsets, the type that has the rect and size arithmetic. The types are
 * simple values without validation, so negative or non-finite sides are kept until a caller tests
 * for them.
 */
#pragma once

// Insets of a box: EdgeInsets with fixed left and right sides, EdgeInsetsDirectional with start
// and end sides that follow the reading direction, and EdgeInsetsGeometry, which holds either
// (or a mix, as adding the two gives) and resolves against a TextDirection.

#include "toolkit/foundation/geometry.h"
#include "toolkit/foundation/text_direction.h"

namespace tk {

// The field order is part of the contract: the brace initialisers here fill left, top, right,
// bottom by position.
struct EdgeInsets {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    static constexpr EdgeInsets all(double v) { return {v, v, v, v}; }
    static constexpr EdgeInsets zero() { return {}; }
    static constexpr EdgeInsets symmetric(double horizontal = 0, double vertical = 0)
    {
        // Each value is applied to both opposite sides, so symmetric(8, 0).horizontal() is 16.
        return {horizontal, vertical, horizontal, vertical};
    }
    static constexpr EdgeInsets only(double left = 0, double top = 0, double right = 0,
                                     double bottom = 0)
    {
        return {left, top, right, bottom};
    }
    static constexpr EdgeInsets fromLTRB(double l, double t, double r, double b)
    {
        return {l, t, r, b};
    }

    double horizontal() const { return left + right; }
    double vertical() const { return top + bottom; }
    // The size of a box that has these insets and no content.
    Size collapsedSize() const { return {horizontal(), vertical()}; }
    Offset topLeft() const { return {left, top}; }
    // A NaN side makes this false.
    bool isNonNegative() const { return left >= 0 && top >= 0 && right >= 0 && bottom >= 0; }
    bool isFinite() const
    {
        return std::isfinite(left) && std::isfinite(top) && std::isfinite(right) &&
               std::isfinite(bottom);
    }

    Rect deflateRect(const Rect& r) const
    {
        // Not limited, unlike deflateSize: a rect from 0 to 10 with 8 on both sides gets left 8
        // and right 2, which Rect::isEmpty() reports as empty.
        return {r.left + left, r.top + top, r.right - right, r.bottom - bottom};
    }
    Rect inflateRect(const Rect& r) const
    {
        return {r.left - left, r.top - top, r.right + right, r.bottom + bottom};
    }
    // The size left inside; never negative.
    Size deflateSize(Size s) const
    {
        // Infinite room stays infinite under finite insets, and a width of 10 less 16 gives 0.
        return {std::max(0.0, s.width - horizontal()), std::max(0.0, s.height - vertical())};
    }

    friend constexpr EdgeInsets operator+(EdgeInsets a, EdgeInsets b)
    {
        return {a.left + b.left, a.top + b.top, a.right + b.right, a.bottom + b.bottom};
    }
    friend constexpr bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

struct EdgeInsetsDirectional {
    double start = 0;
    double top = 0;
    double end = 0;
    double bottom = 0;

    static constexpr EdgeInsetsDirectional all(double v) { return {v, v, v, v}; }
    static constexpr EdgeInsetsDirectional only(double start = 0, double top = 0, double end = 0,
                                                double bottom = 0)
    {
        return {start, top, end, bottom};
    }
    static constexpr EdgeInsetsDirectional fromSTEB(double s, double t, double e, double b)
    {
        return {s, t, e, b};
    }

    EdgeInsets resolve(TextDirection direction) const
    {
        // With start 10 and end 4, left to right gives left 10 and right 4; right to left gives
        // left 4 and right 10.
        return direction == TextDirection::rtl ? EdgeInsets{end, top, start, bottom}
                                               : EdgeInsets{start, top, end, bottom};
    }

    friend constexpr bool operator==(const EdgeInsetsDirectional&,
                                     const EdgeInsetsDirectional&) = default;
};

// Either kind of insets, or their sum; what views that take insets accept.
struct EdgeInsetsGeometry {
    EdgeInsets fixed;
    EdgeInsetsDirectional directional;

    constexpr EdgeInsetsGeometry() = default;
    // Not explicit, like the constructor below, so a function taking EdgeInsetsGeometry can be
    // passed either kind directly.
    constexpr EdgeInsetsGeometry(EdgeInsets insets)
        : fixed(insets)
    {}
    constexpr EdgeInsetsGeometry(EdgeInsetsDirectional insets)
        : directional(insets)
    {}

    EdgeInsets resolve(TextDirection direction) const
    {
        // Only the directional part is mirrored: fixed left 5 plus start 10 gives left 15 when
        // left to right, but left 5 and right 10 when right to left.
        return fixed + directional.resolve(direction);
    }
    // Insets built from an all-zero EdgeInsetsDirectional count as not directional, since their
    // result is the same in both directions.
    bool isDirectional() const { return !(directional == EdgeInsetsDirectional{}); }

    // Compares the stored parts, not the resolved result: EdgeInsets::all(8) and
    // EdgeInsetsDirectional::all(8) are unequal here although they resolve alike.
    friend constexpr bool operator==(const EdgeInsetsGeometry&,
                                     const EdgeInsetsGeometry&) = default;
};

} // namespace tk
