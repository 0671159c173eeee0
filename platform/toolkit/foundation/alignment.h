#pragma once

// A point within a box: Alignment uses x and y from -1 (left, top) to 1 (right, bottom), the
// centre being (0, 0); AlignmentDirectional uses `start` instead of x, so it follows the reading
// direction. AlignmentGeometry holds either and resolves against a TextDirection.

#include "toolkit/foundation/geometry.h"
#include "toolkit/foundation/text_direction.h"

namespace tk {

struct Alignment {
    double x = 0;
    double y = 0;

    static constexpr Alignment topLeft() { return {-1, -1}; }
    static constexpr Alignment topCenter() { return {0, -1}; }
    static constexpr Alignment topRight() { return {1, -1}; }
    static constexpr Alignment centerLeft() { return {-1, 0}; }
    static constexpr Alignment center() { return {0, 0}; }
    static constexpr Alignment centerRight() { return {1, 0}; }
    static constexpr Alignment bottomLeft() { return {-1, 1}; }
    static constexpr Alignment bottomCenter() { return {0, 1}; }
    static constexpr Alignment bottomRight() { return {1, 1}; }

    // The offset of this point within free space of the given size (the difference between a
    // parent and its child), so a child aligned this way sits at the returned offset.
    Offset alongOffset(Offset freeSpace) const
    {
        return {freeSpace.dx / 2 + x * freeSpace.dx / 2, freeSpace.dy / 2 + y * freeSpace.dy / 2};
    }
    // The point within a box of this size.
    Offset alongSize(Size s) const { return alongOffset({s.width, s.height}); }
    // A box of `size` placed at this alignment within `rect`.
    Rect inscribe(Size size, const Rect& rect) const
    {
        const Offset free{rect.width() - size.width, rect.height() - size.height};
        return Rect::fromOffsetAndSize(rect.topLeft() + alongOffset(free), size);
    }

    friend constexpr bool operator==(Alignment, Alignment) = default;
};

struct AlignmentDirectional {
    double start = 0;
    double y = 0;

    static constexpr AlignmentDirectional topStart() { return {-1, -1}; }
    static constexpr AlignmentDirectional topEnd() { return {1, -1}; }
    static constexpr AlignmentDirectional centerStart() { return {-1, 0}; }
    static constexpr AlignmentDirectional centerEnd() { return {1, 0}; }
    static constexpr AlignmentDirectional bottomStart() { return {-1, 1}; }
    static constexpr AlignmentDirectional bottomEnd() { return {1, 1}; }

    Alignment resolve(TextDirection direction) const
    {
        return {direction == TextDirection::rtl ? -start : start, y};
    }

    friend constexpr bool operator==(AlignmentDirectional, AlignmentDirectional) = default;
};

struct AlignmentGeometry {
    double x = 0;
    double start = 0;
    double y = 0;

    constexpr AlignmentGeometry() = default;
    constexpr AlignmentGeometry(Alignment a)
        : x(a.x)
        , y(a.y)
    {}
    constexpr AlignmentGeometry(AlignmentDirectional a)
        : start(a.start)
        , y(a.y)
    {}

    Alignment resolve(TextDirection direction) const
    {
        return {x + (direction == TextDirection::rtl ? -start : start), y};
    }

    friend constexpr bool operator==(AlignmentGeometry, AlignmentGeometry) = default;
};

} // namespace tk
