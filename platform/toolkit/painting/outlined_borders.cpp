/*
 * Builds the outlines of the stroked shapes as painter paths and fills the band between two of
 * them as the border. The base class turns the side's inset and outset into two shapePath() calls,
 * one moved inwards and one outwards, and fills what lies between, so a subclass mainly supplies
 * its path for a given inset. Rounded rectangles, stars and linear borders replace that painting
 * with their own. Sides, radii and options are stored as given and made usable only when measured
 * or drawn, while problems() reports on them separately. Nothing here changes a border, so its
 * methods can be called in whatever order suits.
 */
#include "toolkit/painting/outlined_borders.h"

#include "toolkit/foundation/dump_format.h"
#include "toolkit/foundation/safe_clamp.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/painting/qt_conversions.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace tk {

namespace {

// The rounded rectangle of `rect` shrunk by `inset` on every side, its radii shrunk with it
// (a negative inset grows both).
RRect insetRRect(const Rect& rect, const BorderRadius& radius, double inset)
{
    // The radii are fitted to the full rectangle before any shrinking, so the inset works on the
    // corners that are really drawn rather than on oversized requests.
    const RRect base = sanitizedRadius(radius).toRRect(rect).scaledRadii();
    if (inset == 0)
        return base;
    auto corner = [inset](Radius r) {
        // A square corner stays square when the outline grows: with an inset of -3 a radius of 8
        // becomes 11, but a radius of 0 must not turn into 3.
        if (r.isZero())
            return Radius{};
        // Clamped because an inset larger than the radius leaves a sharp corner: a radius of 2
        // inset by 3 gives 0, not -1.
        return Radius{std::max(0.0, r.x - inset), std::max(0.0, r.y - inset)};
    };
    return {rect.deflate(inset), corner(base.topLeft), corner(base.topRight),
            corner(base.bottomRight), corner(base.bottomLeft)};
}

// Guards the path builders: an empty or non-finite rectangle yields no path and no painting.
bool usable(const Rect& r)
{
    return !r.isEmpty() && r.isFinite();
}

// Runs the sanitising only for the messages it collects; the corrected radius is dropped, since
// insetRRect() computes it again when drawing.
QStringList radiusProblems(const BorderRadius& radius)
{
    QStringList out;
    (void)sanitizedRadius(radius, &out);
    return out;
}

} // namespace

// OutlinedBorder

EdgeInsets OutlinedBorder::dimensions(TextDirection) const
{
    const BorderSide side = m_side.sanitized();
    // A side whose inset is negative takes no room inside the box, hence the floor of 0.
    return EdgeInsets::all(side.isNone() ? 0 : std::max(0.0, side.strokeInset()));
}

// This is the shape's edge at inset 0, whatever part of the stroke lies outside it.
QPainterPath OutlinedBorder::outerPath(const Rect& rect, TextDirection direction) const
{
    return usable(rect) ? shapePath(rect, 0, direction) : QPainterPath();
}

QPainterPath OutlinedBorder::innerPath(const Rect& rect, TextDirection direction) const
{
    const BorderSide side = m_side.sanitized();
    const double inset = side.isNone() ? 0 : side.strokeInset();
    // The check looks at the shrunken rectangle, but shapePath() gets the full one because it
    // applies the inset itself; passing the deflated one would inset twice.
    return usable(rect.deflate(inset)) ? shapePath(rect, inset, direction) : QPainterPath();
}

// Covers the side only. Subclasses with parameters of their own call this first and append their
// messages.
QStringList OutlinedBorder::problems() const
{
    QStringList out;
    (void)m_side.sanitized(&out);
    return out;
}

void OutlinedBorder::paint(Canvas& canvas, const Rect& rect, TextDirection direction) const
{
    const BorderSide side = m_side.sanitized();
    if (side.isNone() || !usable(rect))
        return;
    // At width 0 the two outlines would coincide and enclose nothing, so the outline itself is
    // stroked with the side's paint.
    if (side.width == 0) {
        canvas.drawPath(shapePath(rect, 0, direction), side.toPaint());
        return;
    }
    // The ring between the stroke's outer and inner outlines.
    QPainterPath ring = usable(rect.inflate(side.strokeOutset()))
                            ? shapePath(rect, -side.strokeOutset(), direction)
                            : QPainterPath();
    // When the inset uses up the whole box there is no hole to cut, and the outer outline is
    // filled solid: a box 10 high with an inset of 6 has no inner outline.
    if (usable(rect.deflate(side.strokeInset())))
        ring.addPath(shapePath(rect, side.strokeInset(), direction));
    // Both outlines run the same way round, so a winding fill would cover the middle too; odd-even
    // leaves it open.
    ring.setFillRule(Qt::OddEvenFill);
    canvas.drawPath(ring, Paint::fill(side.color));
}

// RoundedRectangleBorder

QPainterPath RoundedRectangleBorder::shapePath(const Rect& rect, double inset, TextDirection) const
{
    return rrectPath(insetRRect(rect, m_radius, inset));
}

void RoundedRectangleBorder::paint(Canvas& canvas, const Rect& rect, TextDirection) const
{
    const BorderSide s = side().sanitized();
    if (s.isNone() || !usable(rect))
        return;
    if (s.width == 0) {
        // The inset of 0 still matters: it passes the radii through the same sanitising and
        // scaling as the wide strokes below.
        canvas.drawRRect(insetRRect(rect, m_radius, 0), s.toPaint());
        return;
    }
    const RRect outer = insetRRect(rect, m_radius, -s.strokeOutset());
    const RRect inner = insetRRect(rect, m_radius, s.strokeInset());
    // With no inner rectangle left, the stroke covers the whole shape, so the outer one is filled
    // without a hole.
    if (inner.isEmpty())
        canvas.drawRRect(outer, Paint::fill(s.color));
    else
        canvas.drawDRRect(outer, inner, Paint::fill(s.color));
}

bool RoundedRectangleBorder::equals(const ShapeBorder& other) const
{
    // The cast yields null for another kind of border, which makes the two unequal. The stored
    // radii are compared, not the sanitised ones.
    const auto* b = dynamic_cast<const RoundedRectangleBorder*>(&other);
    return b && sameSide(*b) && b->m_radius == m_radius;
}

QStringList RoundedRectangleBorder::problems() const
{
    return OutlinedBorder::problems() + radiusProblems(m_radius);
}

// BeveledRectangleBorder

QPainterPath BeveledRectangleBorder::shapePath(const Rect& rect, double inset, TextDirection) const
{
    // Moving a 45-degree cut inwards by `inset` shortens its legs by (2 - sqrt 2) x inset.
    const RRect base = insetRRect(rect, m_radius, 0);
    // Starts from the radii at inset 0 because insetRRect() would shorten them by the full inset,
    // and the band across the cut would not be as wide as along the edges.
    auto leg = [inset](Radius r) {
        if (r.isZero())
            return Radius{};
        // With the corner at the origin the cut is x + y = L. Moved inwards by d it is x + y = L +
        // d sqrt 2, and measured from the new corner (d, d) the leg is L - (2 - sqrt 2) d. A leg
        // of 10 inset by 4 becomes about 7.66; a negative inset lengthens it.
        const double k = (2 - std::numbers::sqrt2) * inset;
        return Radius{std::max(0.0, r.x - k), std::max(0.0, r.y - k)};
    };
    const RRect r{rect.deflate(inset), leg(base.topLeft), leg(base.topRight), leg(base.bottomRight),
                  leg(base.bottomLeft)};
    const Rect& b = r.rect;
    QPainterPath path;
    // Clockwise from the end of the top-left cut. Where a radius is zero, both ends of its cut
    // fall on the corner, which leaves it square.
    path.moveTo(b.left + r.topLeft.x, b.top);
    path.lineTo(b.right - r.topRight.x, b.top);
    path.lineTo(b.right, b.top + r.topRight.y);
    path.lineTo(b.right, b.bottom - r.bottomRight.y);
    path.lineTo(b.right - r.bottomRight.x, b.bottom);
    path.lineTo(b.left + r.bottomLeft.x, b.bottom);
    path.lineTo(b.left, b.bottom - r.bottomLeft.y);
    path.lineTo(b.left, b.top + r.topLeft.y);
    path.closeSubpath();
    return path;
}

bool BeveledRectangleBorder::equals(const ShapeBorder& other) const
{
    const auto* b = dynamic_cast<const BeveledRectangleBorder*>(&other);
    return b && sameSide(*b) && b->m_radius == m_radius;
}

QStringList BeveledRectangleBorder::problems() const
{
    return OutlinedBorder::problems() + radiusProblems(m_radius);
}

// ContinuousRectangleBorder

QPainterPath ContinuousRectangleBorder::shapePath(const Rect& rect, double inset,
                                                  TextDirection) const
{
    // Each corner a cubic with both control points on the corner: the curvature grows from
    // zero where the curve leaves the edge, so corners blend into the sides.
    const RRect r = insetRRect(rect, m_radius, inset);
    const Rect& b = r.rect;
    QPainterPath path;
    // Starts on the left edge below the top-left corner, so that corner is the first curve and
    // closing the path draws the left edge.
    path.moveTo(b.left, b.top + r.topLeft.y);
    // Halfway along, the cubic lies an eighth of the radius from the corner on each axis: 2 for a
    // radius of 16, where a circular arc would pass at about 4.7. The same radius therefore looks
    // much tighter here.
    path.cubicTo(b.left, b.top, b.left, b.top, b.left + r.topLeft.x, b.top);
    path.lineTo(b.right - r.topRight.x, b.top);
    path.cubicTo(b.right, b.top, b.right, b.top, b.right, b.top + r.topRight.y);
    path.lineTo(b.right, b.bottom - r.bottomRight.y);
    path.cubicTo(b.right, b.bottom, b.right, b.bottom, b.right - r.bottomRight.x, b.bottom);
    path.lineTo(b.left + r.bottomLeft.x, b.bottom);
    path.cubicTo(b.left, b.bottom, b.left, b.bottom, b.left, b.bottom - r.bottomLeft.y);
    path.closeSubpath();
    return path;
}

bool ContinuousRectangleBorder::equals(const ShapeBorder& other) const
{
    const auto* b = dynamic_cast<const ContinuousRectangleBorder*>(&other);
    return b && sameSide(*b) && b->m_radius == m_radius;
}

QStringList ContinuousRectangleBorder::problems() const
{
    return OutlinedBorder::problems() + radiusProblems(m_radius);
}

// RoundedSuperellipseBorder

namespace {

// A quarter of the superellipse |x/rx|^n + |y/ry|^n = 1 around the corner's centre (cx, cy),
// (sx, sy) pointing from the centre towards the corner. It starts on the vertical axis through
// the centre (the end of a horizontal edge) or on the horizontal one, and ends on the other.
void superellipseCorner(QPainterPath& path, double cx, double cy, Radius r, double sx, double sy,
                        bool startOnVerticalAxis)
{
    // Raising cosine and sine to 2/n makes the n-th powers add up to cos² + sin² = 1, so every
    // point lies on the curve. With n = 4 and a radius of 10, the middle of the corner is 8.41
    // from the centre on each axis, against 7.07 on a circle.
    constexpr double n = 4.0;
    constexpr int steps = 12;
    // Begins at 1 because the caller's line has already reached the point for step 0. The corner
    // is a polyline of 12 short segments, not a true curve.
    for (int i = 1; i <= steps; ++i) {
        const double t = (std::numbers::pi / 2) * i / steps;
        // Angle 0 lies on the horizontal axis and 90 degrees on the vertical one, so the direction
        // of the sweep decides which end comes first. The wrong choice would make the path jump
        // across the corner and run back.
        const double theta = startOnVerticalAxis ? std::numbers::pi / 2 - t : t;
        path.lineTo(cx + sx * r.x * std::pow(std::cos(theta), 2 / n),
                    cy + sy * r.y * std::pow(std::sin(theta), 2 / n));
    }
}

} // namespace

QPainterPath RoundedSuperellipseBorder::shapePath(const Rect& rect, double inset,
                                                  TextDirection) const
{
    const RRect r = insetRRect(rect, m_radius, inset);
    const Rect& b = r.rect;
    QPainterPath path;
    // Clockwise from the top edge; each corner runs from the end of one edge to the start of
    // the next.
    path.moveTo(b.left + r.topLeft.x, b.top);
    path.lineTo(b.right - r.topRight.x, b.top);
    // For a square corner the line above already ends on the corner, and the next one leaves from
    // there. The flag is true after a horizontal edge and false after a vertical one, so it
    // alternates round the shape.
    if (!r.topRight.isZero())
        superellipseCorner(path, b.right - r.topRight.x, b.top + r.topRight.y, r.topRight, 1, -1,
                           true);
    path.lineTo(b.right, b.bottom - r.bottomRight.y);
    if (!r.bottomRight.isZero())
        superellipseCorner(path, b.right - r.bottomRight.x, b.bottom - r.bottomRight.y,
                           r.bottomRight, 1, 1, false);
    path.lineTo(b.left + r.bottomLeft.x, b.bottom);
    if (!r.bottomLeft.isZero())
        superellipseCorner(path, b.left + r.bottomLeft.x, b.bottom - r.bottomLeft.y, r.bottomLeft,
                           -1, 1, true);
    path.lineTo(b.left, b.top + r.topLeft.y);
    // This corner ends where the path began, so closing it adds no visible edge.
    if (!r.topLeft.isZero())
        superellipseCorner(path, b.left + r.topLeft.x, b.top + r.topLeft.y, r.topLeft, -1, -1,
                           false);
    path.closeSubpath();
    return path;
}

bool RoundedSuperellipseBorder::equals(const ShapeBorder& other) const
{
    const auto* b = dynamic_cast<const RoundedSuperellipseBorder*>(&other);
    return b && sameSide(*b) && b->m_radius == m_radius;
}

QStringList RoundedSuperellipseBorder::problems() const
{
    return OutlinedBorder::problems() + radiusProblems(m_radius);
}

// StadiumBorder

QPainterPath StadiumBorder::shapePath(const Rect& outer, double inset, TextDirection) const
{
    // The radius is taken from the deflated box, so both outlines keep true half circles around
    // the same centres: 40 x 20 has radius 10, and inset by 3 it is 34 x 14 with radius 7.
    const Rect rect = outer.deflate(inset);
    return rrectPath(
        RRect::fromRectAndRadius(rect, Radius::circular(rect.size().shortestSide() / 2)));
}

bool StadiumBorder::equals(const ShapeBorder& other) const
{
    // The radius follows from the box, so the side is the only thing left to compare.
    const auto* b = dynamic_cast<const StadiumBorder*>(&other);
    return b && sameSide(*b);
}

// CircleBorder

QPainterPath CircleBorder::shapePath(const Rect& outer, double inset, TextDirection) const
{
    const Rect rect = outer.deflate(inset);
    const double e = safeClamp(m_eccentricity, 0.0, 1.0);
    Rect oval;
    // Without eccentricity, or in a square box, the result is the largest centred circle.
    if (e == 0 || rect.width() == rect.height()) {
        oval =
            Rect::fromCenter(rect.center(), rect.size().shortestSide(), rect.size().shortestSide());
    } else if (rect.width() < rect.height()) {
        // Trims the longer axis equally at both ends. For a 20 x 40 box, eccentricity 0.5 gives a
        // delta of 5 and an oval of 20 x 30; 1 trims nothing. An inset leaves the difference
        // between the sides unchanged, and so the delta, which moves both axes by the same amount.
        const double delta = (1 - e) * (rect.height() - rect.width()) / 2;
        oval = Rect::fromLTRB(rect.left, rect.top + delta, rect.right, rect.bottom - delta);
    } else {
        const double delta = (1 - e) * (rect.width() - rect.height()) / 2;
        oval = Rect::fromLTRB(rect.left + delta, rect.top, rect.right - delta, rect.bottom);
    }
    QPainterPath path;
    path.addEllipse(toQRectF(oval));
    return path;
}

bool CircleBorder::equals(const ShapeBorder& other) const
{
    const auto* b = dynamic_cast<const CircleBorder*>(&other);
    return b && sameSide(*b) && b->m_eccentricity == m_eccentricity;
}

QStringList CircleBorder::problems() const
{
    QStringList out = OutlinedBorder::problems();
    // Written as a negated range test so that NaN, which fails both comparisons, is reported too.
    if (!(m_eccentricity >= 0 && m_eccentricity <= 1))
        out << u"an eccentricity of " + dumpNumber(m_eccentricity) + u" is limited to 0..1";
    return out;
}

// StarBorder

namespace {

// In stroke widths; a five-pointed star's points need about 1.7, sharper stars more.
constexpr double kStarMiterLimit = 8;

// The polygon with every edge moved `inset` inwards (outwards when negative) along its normal,
// corners kept sharp as a mitred stroke keeps them. Shrinking the star towards its centre instead
// would move its slanted edges by only a fraction of the inset.
std::vector<QPointF> offsetPolygon(const std::vector<QPointF>& vertices, double inset)
{
    const std::size_t n = vertices.size();
    // Fewer than three points enclose no area, so there is no inside to move towards.
    if (inset == 0 || n < 3)
        return vertices;
    // The shoelace sum: its size is twice the enclosed area and its sign tells which way round the
    // vertices run.
    double twiceArea = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF& a = vertices[i];
        const QPointF& b = vertices[(i + 1) % n];
        twiceArea += a.x() * b.y() - b.x() * a.y();
    }
    // Without a usable area the inward side cannot be told, so the polygon is returned as it came.
    if (twiceArea == 0 || !std::isfinite(twiceArea))
        return vertices;
    // With y pointing down, a positive sum means clockwise on screen, and turning an edge a
    // quarter turn from (x, y) to (-y, x) points inside. The opposite order flips the sign.
    const double orientation = twiceArea > 0 ? 1 : -1;
    // The inward unit normal of the edge from `a` to `b`.
    const auto inward = [orientation](const QPointF& a, const QPointF& b) {
        const QPointF d = b - a;
        const double length = std::hypot(d.x(), d.y());
        // A zero-length edge has no direction. Its null normal adds nothing, and the corner simply
        // follows the other edge.
        return length > 0 ? QPointF(-d.y(), d.x()) * (orientation / length) : QPointF();
    };
    std::vector<QPointF> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF& v = vertices[i];
        // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at the
        // first vertex.
        const QPointF n1 = inward(vertices[(i + n - 1) % n], v);
        const QPointF n2 = inward(v, vertices[(i + 1) % n]);
        // The corner moves along the bisector by inset / cos(half the turn); a turn near a
        // reversal would send it far away, so it is limited like a miter.
        const double cosTurn = QPointF::dotProduct(n1, n2);
        // Dividing by 1 + cosTurn moves both adjoining edges by exactly the inset: at a right
        // angle with an inset of 2 the corner moves 2 along each normal. The floor of 0.02 keeps a
        // corner from moving more than 10 times the inset.
        out.push_back(v + (n1 + n2) * (inset / std::max(1 + cosTurn, 0.02)));
    }
    return out;
}

} // namespace

QPainterPath StarBorder::shapePath(const Rect& box, double inset, TextDirection) const
{
    const Rect& rect = box;
    const StarOptions& o = m_options;
    // Rounds to whole points: 5.4 draws 5, anything lower than 2 draws 2, and a non-finite count
    // falls back to 5.
    const int points = std::isfinite(o.points) ? std::max(2, int(std::lround(o.points))) : 5;
    const Offset c = rect.center();
    const double shortest = rect.size().shortestSide();
    const double outer = shortest / 2;
    const double inner = outer * safeClamp(o.innerRadiusRatio, 0.0, 1.0);
    const double rotation = std::isfinite(o.rotation) ? o.rotation * std::numbers::pi / 180 : 0;
    const double squash = safeClamp(o.squash, 0.0, 1.0);
    // Blends from a regular star to one stretched to the box. For 100 x 60, a squash of 1 gives sx
    // = 1.67 and 0.5 gives 1.33, while sy stays 1. The test on the shorter side avoids dividing by
    // zero.
    const double sx = shortest > 0 ? 1 + (rect.width() / shortest - 1) * squash : 1;
    const double sy = shortest > 0 ? 1 + (rect.height() / shortest - 1) * squash : 1;

    const int count = 2 * points;
    std::vector<QPointF> vertices;
    vertices.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        // Points and valleys alternate, half a point's spacing apart: 36 degrees for five points.
        // Starting at -90 degrees puts the first point at the top, and with y down a positive
        // rotation turns clockwise.
        const double angle = -std::numbers::pi / 2 + rotation + i * std::numbers::pi / points;
        const double radius = i % 2 == 0 ? outer : inner;
        // The stretch comes after the rotation, so it stays aligned with the box however the star
        // is turned.
        vertices.emplace_back(c.dx + std::cos(angle) * radius * sx,
                              c.dy + std::sin(angle) * radius * sy);
    }
    // The inset moves the finished polygon, not the box. It must come before the rounding, and the
    // loop below relies on getting the same number of vertices in the same order, since even
    // indices are points and odd ones valleys.
    vertices = offsetPolygon(vertices, inset);
    const double pointRounding = safeClamp(o.pointRounding, 0.0, 1.0);
    const double valleyRounding = safeClamp(o.valleyRounding, 0.0, 1.0);
    QPainterPath path;
    for (int i = 0; i < count; ++i) {
        const QPointF& v = vertices[std::size_t(i)];
        const QPointF& prev = vertices[std::size_t((i + count - 1) % count)];
        const QPointF& next = vertices[std::size_t((i + 1) % count)];
        const double k = i % 2 == 0 ? pointRounding : valleyRounding;
        // Half of k, so full rounding reaches only the middle of each edge. Neighbouring curves
        // can then meet there but never overlap.
        const QPointF a = v + (prev - v) * (k / 2);
        const QPointF b = v + (next - v) * (k / 2);
        if (i == 0)
            path.moveTo(a);
        else
            path.lineTo(a);
        // The vertex serves as the control point, so the curve leaves and joins the straight edges
        // without a kink.
        if (k > 0)
            path.quadTo(v, b);
        else
            path.lineTo(v);
    }
    path.closeSubpath();
    return path;
}

void StarBorder::paint(Canvas& canvas, const Rect& rect, TextDirection direction) const
{
    const BorderSide side = this->side().sanitized();
    if (side.isNone() || !usable(rect))
        return;
    const QPainterPath shape = shapePath(rect, 0, direction);
    if (side.width == 0) {
        canvas.drawPath(shape, side.toPaint());
        return;
    }
    // The band is the part of a stroke twice as wide as each side of the outline needs, kept
    // on that side: outside the shape for the outset, inside it for the inset.
    QPainterPathStroker stroker;
    // Mitred joins keep the tips of the band sharp.
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setMiterLimit(kStarMiterLimit);
    stroker.setCapStyle(Qt::FlatCap);
    // A stroke is centred on the outline, with half its width on each side, which is why the
    // callers below ask for double what they keep.
    const auto strokeOf = [&](double width) {
        stroker.setWidth(width);
        return stroker.createStroke(shape);
    };
    QPainterPath band;
    // An evenly centred side is just a plain stroke, which avoids combining paths. The tolerance
    // absorbs rounding in the two halves.
    if (side.strokeInset() > 0 && side.strokeOutset() > 0 &&
        std::abs(side.strokeInset() - side.strokeOutset()) < 1e-9) {
        band = strokeOf(side.width);
    } else {
        // For an outset of 6 the stroke is 12 wide, and subtracting the shape leaves the outer 6.
        if (side.strokeOutset() > 0)
            band = strokeOf(2 * side.strokeOutset()).subtracted(shape);
        // Keeps only the part within the shape, then joins it to the outer part, if there is one,
        // along the outline they share.
        if (side.strokeInset() > 0)
            band = band.united(strokeOf(2 * side.strokeInset()).intersected(shape));
    }
    canvas.drawPath(band, Paint::fill(side.color));
}

bool StarBorder::equals(const ShapeBorder& other) const
{
    const auto* b = dynamic_cast<const StarBorder*>(&other);
    return b && sameSide(*b) && b->m_options == m_options;
}

QStringList StarBorder::problems() const
{
    QStringList out = OutlinedBorder::problems();
    // Reports what shapePath() will replace. The test is on the raw value, so 1.6 is reported even
    // though it rounds to 2.
    if (!std::isfinite(m_options.points) || m_options.points < 2)
        out << u"a star needs at least 2 points, not " + dumpNumber(m_options.points);
    return out;
}

// LinearBorder

QPainterPath LinearBorder::shapePath(const Rect& rect, double inset, TextDirection) const
{
    // The outline is the plain box whichever edges are chosen; they matter only to paint().
    QPainterPath path;
    path.addRect(toQRectF(rect.deflate(inset)));
    return path;
}

void LinearBorder::paint(Canvas& canvas, const Rect& rect, TextDirection direction) const
{
    const BorderSide s = side().sanitized();
    if (s.isNone() || !usable(rect))
        return;
    // Hairlines are one logical pixel wide here: a strip needs a width.
    const double w = s.width > 0 ? s.width : 1.0;
    const Paint fill = Paint::fill(s.color);
    // Returns where a strip starts and how long it is. The alignment shares out the uncovered
    // length: with size 0.5 on an edge of 100, -1 starts at 0, 0 at 25 and 1 at 50.
    auto along = [](const LinearBorderEdge& e, double from, double length) {
        const double size = safeClamp(e.size, 0.0, 1.0) * length;
        const double alignment = safeClamp(e.alignment, -1.0, 1.0);
        return std::pair{from + (length - size) * (alignment + 1) / 2, size};
    };
    if (m_edges.top) {
        const auto [x, len] = along(*m_edges.top, rect.left, rect.width());
        canvas.drawRect(Rect::fromLTWH(x, rect.top, len, w), fill);
    }
    if (m_edges.bottom) {
        const auto [x, len] = along(*m_edges.bottom, rect.left, rect.width());
        // Starts one width above the bottom so that the strip lies inside the box; the right edge
        // does the same.
        canvas.drawRect(Rect::fromLTWH(x, rect.bottom - w, len, w), fill);
    }
    // Start and end follow the reading direction: in right-to-left text the start edge is drawn on
    // the right.
    const bool rtl = direction == TextDirection::rtl;
    const std::optional<LinearBorderEdge>& left = rtl ? m_edges.end : m_edges.start;
    const std::optional<LinearBorderEdge>& right = rtl ? m_edges.start : m_edges.end;
    if (left) {
        // On the vertical edges the alignment runs downwards, with -1 at the top.
        const auto [y, len] = along(*left, rect.top, rect.height());
        canvas.drawRect(Rect::fromLTWH(rect.left, y, w, len), fill);
    }
    if (right) {
        const auto [y, len] = along(*right, rect.top, rect.height());
        canvas.drawRect(Rect::fromLTWH(rect.right - w, y, w, len), fill);
    }
}

bool LinearBorder::equals(const ShapeBorder& other) const
{
    const auto* b = dynamic_cast<const LinearBorder*>(&other);
    return b && sameSide(*b) && b->m_edges == m_edges;
}

} // namespace tk
