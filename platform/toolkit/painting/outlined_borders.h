#pragma once

// Outlined borders: shapes with one side stroked along their outline, as buttons, cards, chips
// and dialogs take them. Each shape is a path for a rectangle; the side's stroke follows the
// path, inside, centred on or outside it as the side's strokeAlign says.
//
//   rounded rectangle   circular or elliptical corners
//   beveled rectangle   corners cut off straight
//   continuous          corners that blend into the edges (curvature without a jump)
//   rounded superellipse  superellipse corners, softer than circular ones
//   stadium             half circles at the short ends
//   circle              a circle in the middle of the box, or an ellipse towards the box with
//                       eccentricity
//   star                points, inner radius, rounding of points and valleys, rotation, squash
//   linear              lines along chosen edges only (none: nothing is drawn)
//
// Immutable; compared with equals().

#include "toolkit/painting/borders.h"

#include <optional>

namespace tk {

class OutlinedBorder : public ShapeBorder {
public:
    explicit OutlinedBorder(BorderSide side)
        : m_side(side)
    {}
    const BorderSide& side() const { return m_side; }

    EdgeInsets dimensions(TextDirection direction) const override;
    QPainterPath outerPath(const Rect& rect, TextDirection direction) const override;
    QPainterPath innerPath(const Rect& rect, TextDirection direction) const override;
    // Strokes the outline; the stroke's centre lies -strokeAlign * width / 2 inside the edge.
    void paint(Canvas& canvas, const Rect& rect, TextDirection direction) const override;
    QStringList problems() const override;

protected:
    // The shape's outline for `rect`, moved `inset` inwards (outwards when negative), so the
    // two outlines of a stroke lie a stroke width apart all round.
    [[nodiscard]] virtual QPainterPath shapePath(const Rect& rect, double inset,
                                                 TextDirection direction) const = 0;
    bool sameSide(const OutlinedBorder& other) const { return m_side == other.m_side; }

private:
    BorderSide m_side;
};

class RoundedRectangleBorder final : public OutlinedBorder {
public:
    explicit RoundedRectangleBorder(BorderSide side = BorderSide::none(),
                                    BorderRadius radius = BorderRadius::zero())
        : OutlinedBorder(side)
        , m_radius(radius)
    {}
    const BorderRadius& borderRadius() const { return m_radius; }
    // The exact ring, not a stroked path.
    void paint(Canvas& canvas, const Rect& rect, TextDirection direction) const override;
    bool equals(const ShapeBorder& other) const override;
    QStringList problems() const override;

protected:
    QPainterPath shapePath(const Rect& rect, double inset, TextDirection direction) const override;

private:
    BorderRadius m_radius;
};

class BeveledRectangleBorder final : public OutlinedBorder {
public:
    explicit BeveledRectangleBorder(BorderSide side = BorderSide::none(),
                                    BorderRadius radius = BorderRadius::zero())
        : OutlinedBorder(side)
        , m_radius(radius)
    {}
    bool equals(const ShapeBorder& other) const override;
    QStringList problems() const override;

protected:
    QPainterPath shapePath(const Rect& rect, double inset, TextDirection direction) const override;

private:
    BorderRadius m_radius;
};

class ContinuousRectangleBorder final : public OutlinedBorder {
public:
    explicit ContinuousRectangleBorder(BorderSide side = BorderSide::none(),
                                       BorderRadius radius = BorderRadius::zero())
        : OutlinedBorder(side)
        , m_radius(radius)
    {}
    bool equals(const ShapeBorder& other) const override;
    QStringList problems() const override;

protected:
    QPainterPath shapePath(const Rect& rect, double inset, TextDirection direction) const override;

private:
    BorderRadius m_radius;
};

class RoundedSuperellipseBorder final : public OutlinedBorder {
public:
    explicit RoundedSuperellipseBorder(BorderSide side = BorderSide::none(),
                                       BorderRadius radius = BorderRadius::zero())
        : OutlinedBorder(side)
        , m_radius(radius)
    {}
    bool equals(const ShapeBorder& other) const override;
    QStringList problems() const override;

protected:
    QPainterPath shapePath(const Rect& rect, double inset, TextDirection direction) const override;

private:
    BorderRadius m_radius;
};

class StadiumBorder final : public OutlinedBorder {
public:
    explicit StadiumBorder(BorderSide side = BorderSide::none())
        : OutlinedBorder(side)
    {}
    bool equals(const ShapeBorder& other) const override;

protected:
    QPainterPath shapePath(const Rect& rect, double inset, TextDirection direction) const override;
};

class CircleBorder final : public OutlinedBorder {
public:
    // Eccentricity 0 is a circle of the box's shorter side; 1 the ellipse filling the box.
    explicit CircleBorder(BorderSide side = BorderSide::none(), double eccentricity = 0)
        : OutlinedBorder(side)
        , m_eccentricity(eccentricity)
    {}
    double eccentricity() const { return m_eccentricity; }
    bool equals(const ShapeBorder& other) const override;
    QStringList problems() const override;

protected:
    QPainterPath shapePath(const Rect& rect, double inset, TextDirection direction) const override;

private:
    double m_eccentricity;
};

struct StarOptions {
    double points = 5;             // at least 2, rounded to whole points
    double innerRadiusRatio = 0.4; // valleys' distance from the centre, of the points'
    double pointRounding = 0;      // 0..1: how much of each point is rounded off
    double valleyRounding = 0;     // 0..1: the same for valleys
    double rotation = 0;           // degrees, clockwise; 0 puts a point at the top
    double squash = 0;             // 0 keeps the star regular; 1 stretches it to the box

    friend bool operator==(const StarOptions&, const StarOptions&) = default;
};

class StarBorder final : public OutlinedBorder {
public:
    explicit StarBorder(BorderSide side = BorderSide::none(), StarOptions options = {})
        : OutlinedBorder(side)
        , m_options(options)
    {}
    const StarOptions& options() const { return m_options; }
    // Strokes the star's own outline: shrinking the star would move its slanted edges by only
    // a fraction of the width.
    void paint(Canvas& canvas, const Rect& rect, TextDirection direction) const override;
    bool equals(const ShapeBorder& other) const override;
    QStringList problems() const override;

protected:
    QPainterPath shapePath(const Rect& rect, double inset, TextDirection direction) const override;

private:
    StarOptions m_options;
};

// One edge of a linear border: how much of the edge it covers (0..1) and where along it
// (-1 start, 0 centre, 1 end).
struct LinearBorderEdge {
    double size = 1.0;
    double alignment = 0.0;

    friend bool operator==(const LinearBorderEdge&, const LinearBorderEdge&) = default;
};

// The edges a linear border draws (none: nothing is drawn).
struct LinearBorderEdges {
    std::optional<LinearBorderEdge> start{}, end{}, top{}, bottom{};

    friend bool operator==(const LinearBorderEdges&, const LinearBorderEdges&) = default;
};

class LinearBorder final : public OutlinedBorder {
public:
    explicit LinearBorder(BorderSide side = BorderSide::none(), LinearBorderEdges edges = {})
        : OutlinedBorder(side)
        , m_edges(edges)
    {}
    // Draws a line of the side's width inside each chosen edge; nothing without edges.
    void paint(Canvas& canvas, const Rect& rect, TextDirection direction) const override;
    bool equals(const ShapeBorder& other) const override;

protected:
    QPainterPath shapePath(const Rect& rect, double inset, TextDirection direction) const override;

private:
    LinearBorderEdges m_edges;
};

} // namespace tk
