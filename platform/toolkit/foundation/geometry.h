/*
 * Does the arithmetic and the point and overlap tests for positions, sizes and rectangles. A Rect
 * stores its four edges, and width, height and centre are derived from them on demand. Nothing is
 * validated on construction, so sizes may be negative and rects inverted; isEmpty is the test that
 * catches both, along with NaN. Point tests are half-open, with the left and top edges inside and
 * the right and bottom edges outside.
 */
#pragma once

// Plain geometry values of the toolkit, in logical pixels: Offset (a point or a displacement), Size
// and the axis-aligned Rect. Values only; nothing here allocates or reports.

#include <algorithm>
#include <cmath>
#include <limits>

namespace tk {

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A plain aggregate, as are Size and Rect: brace initialisers fill the fields by position, so
// reordering fields would silently change their meaning.
struct Offset {
    double dx = 0;
    double dy = 0;

    static constexpr Offset zero() { return {0, 0}; }

    // std::hypot avoids overflow in the intermediate squares; (3, 4) gives 5.
    double distance() const { return std::hypot(dx, dy); }
    bool isFinite() const { return std::isfinite(dx) && std::isfinite(dy); }

    friend constexpr Offset operator+(Offset a, Offset b) { return {a.dx + b.dx, a.dy + b.dy}; }
    friend constexpr Offset operator-(Offset a, Offset b) { return {a.dx - b.dx, a.dy - b.dy}; }
    friend constexpr Offset operator-(Offset a) { return {-a.dx, -a.dy}; }
    friend constexpr Offset operator*(Offset a, double k) { return {a.dx * k, a.dy * k}; }
    friend constexpr Offset operator/(Offset a, double k) { return {a.dx / k, a.dy / k}; }
    friend constexpr bool operator==(Offset, Offset) = default;
};

struct Size {
    double width = 0;
    double height = 0;

    static constexpr Size zero() { return {0, 0}; }
    static constexpr Size square(double dimension) { return {dimension, dimension}; }
    static constexpr Size infinite() { return {kInfinity, kInfinity}; }

    // The negated comparisons make NaN count as empty, which width <= 0 would not.
    bool isEmpty() const { return !(width > 0) || !(height > 0); }
    bool isFinite() const { return std::isfinite(width) && std::isfinite(height); }
    // Works on magnitudes, so a size of -30 by 20 has a shortest side of 20 and a longest of 30.
    double shortestSide() const { return std::min(std::abs(width), std::abs(height)); }
    double longestSide() const { return std::max(std::abs(width), std::abs(height)); }
    // A zero height gives 0 instead of a division by zero.
    double aspectRatio() const { return height != 0 ? width / height : 0; }
    // A 100x50 box at origin (10, 20) has its centre at (60, 45).
    Offset center(Offset origin = {}) const
    {
        return {origin.dx + width / 2, origin.dy + height / 2};
    }
    // Whether the point lies inside a box of this size at the origin (right and bottom edges
    // excluded), as hit testing expects.
    bool contains(Offset p) const
    {
        return p.dx >= 0 && p.dx < width && p.dy >= 0 && p.dy < height;
    }

    friend constexpr Size operator*(Size s, double k) { return {s.width * k, s.height * k}; }
    friend constexpr Size operator/(Size s, double k) { return {s.width / k, s.height / k}; }
    // Yields an Offset because the result is a displacement that may be negative, as when a child
    // is larger than its parent.
    friend constexpr Offset operator-(Size a, Size b)
    {
        return {a.width - b.width, a.height - b.height};
    }
    friend constexpr bool operator==(Size, Size) = default;
};

struct Rect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    static constexpr Rect fromLTRB(double l, double t, double r, double b) { return {l, t, r, b}; }
    static constexpr Rect fromLTWH(double l, double t, double w, double h)
    {
        // A negative width or height is not swapped round; it gives an inverted rect.
        return {l, t, l + w, t + h};
    }
    static constexpr Rect fromOffsetAndSize(Offset o, Size s)
    {
        return {o.dx, o.dy, o.dx + s.width, o.dy + s.height};
    }
    static Rect fromCenter(Offset c, double w, double h)
    {
        return {c.dx - w / 2, c.dy - h / 2, c.dx + w / 2, c.dy + h / 2};
    }
    // Takes opposite corners in either order: (10, 0) and (0, 5) give left 0, top 0, right 10,
    // bottom 5.
    static Rect fromPoints(Offset a, Offset b)
    {
        return {std::min(a.dx, b.dx), std::min(a.dy, b.dy), std::max(a.dx, b.dx),
                std::max(a.dy, b.dy)};
    }
    // Finite on purpose of arithmetic: width() is 2e9 and center() is (0, 0), where infinite edges
    // would make the centre NaN.
    static constexpr Rect largest() { return {-1e9, -1e9, 1e9, 1e9}; }

    double width() const { return right - left; }
    double height() const { return bottom - top; }
    Size size() const { return {width(), height()}; }
    Offset topLeft() const { return {left, top}; }
    Offset topRight() const { return {right, top}; }
    Offset bottomLeft() const { return {left, bottom}; }
    Offset bottomRight() const { return {right, bottom}; }
    Offset center() const { return {(left + right) / 2, (top + bottom) / 2}; }
    bool isEmpty() const { return !(left < right) || !(top < bottom); }
    bool isFinite() const
    {
        return std::isfinite(left) && std::isfinite(top) && std::isfinite(right) &&
               std::isfinite(bottom);
    }
    bool contains(Offset p) const
    {
        // With half-open edges, a point at x = 10 belongs to the rect from 10 to 20 and not to its
        // neighbour from 0 to 10.
        return p.dx >= left && p.dx < right && p.dy >= top && p.dy < bottom;
    }
    bool overlaps(const Rect& o) const
    {
        // Strict comparisons mean that rects which merely share an edge do not overlap.
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }

    Rect shift(Offset o) const { return {left + o.dx, top + o.dy, right + o.dx, bottom + o.dy}; }
    Rect inflate(double d) const { return {left - d, top - d, right + d, bottom + d}; }
    // Does not stop at zero: a rect from 0 to 10 deflated by 6 runs from 6 to 4 and is empty.
    Rect deflate(double d) const { return inflate(-d); }
    // The overlap of both; an empty rect (possibly inverted) when they do not overlap.
    Rect intersect(const Rect& o) const
    {
        // Edges 0 to 10 and 20 to 30 give left 20 and right 10, so test the result with isEmpty()
        // before using its width.
        return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                std::min(bottom, o.bottom)};
    }
    Rect expandToInclude(const Rect& o) const
    {
        // Empty rects are not skipped: including a default Rect stretches the result to the
        // origin, so a union should start from a real member.
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
                std::max(bottom, o.bottom)};
    }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

} // namespace tk
