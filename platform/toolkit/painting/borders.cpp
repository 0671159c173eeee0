/*
 * Turns border descriptions into canvas drawing and into outline paths. Painting first repairs the
 * sides and corner radii, so later arithmetic sees no negative or non-finite widths. paintBox then
 * picks the simplest drawing that fits: a stroke for a uniform hairline, a filled ring when four
 * visible sides share a colour, and otherwise one filled trapezoid for each visible side.
 * Subclasses supply just the mapping from their stored sides to top, right, bottom and left; the
 * shared code works on that result. The values hold no state that painting changes.
 */
#include "toolkit/painting/borders.h"

#include "toolkit/foundation/dump_format.h"
#include "toolkit/foundation/safe_clamp.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/painting/path_metrics.h"
#include "toolkit/painting/qt_conversions.h"

#include <cmath>

namespace tk {

// BorderSide

Paint BorderSide::toPaint() const
{
    // The none style gets a transparent paint because a stroke of width 0 would otherwise show as
    // a hairline.
    if (isNone())
        return Paint::stroke(Color::transparent(), 0);
    Paint paint = Paint::stroke(color, width);
    paint.strokeJoin = StrokeJoin::miter;
    return paint;
}

BorderSide BorderSide::sanitized(QStringList* problems) const
{
    BorderSide out = *this;
    // Width and style change together: at width 0 alone, a solid side would still draw a hairline.
    // A width of -3 or NaN therefore ends as style none.
    if (!std::isfinite(width) || width < 0) {
        if (problems)
            problems->append(u"a border width of " + dumpNumber(width) + u" draws no line");
        out.width = 0;
        out.style = BorderStyle::none;
    }
    // The isfinite test is what catches NaN, since both range comparisons are false for it. NaN
    // has no nearest limit, so it falls back to the inside alignment, while 2.5 becomes 1.
    if (!std::isfinite(strokeAlign) || strokeAlign < -1 || strokeAlign > 1) {
        if (problems)
            problems->append(u"a border's strokeAlign of " + dumpNumber(strokeAlign) +
                             u" is limited to -1..1");
        out.strokeAlign =
            std::isnan(strokeAlign) ? kStrokeAlignInside : safeClamp(strokeAlign, -1.0, 1.0);
    }
    return out;
}

namespace {

Radius sanitizedCorner(Radius r, bool& repaired)
{
    // Each axis is repaired separately, so a corner of (-2, 6) becomes (0, 6). The flag is shared
    // by all four corners, which gives one message however many were repaired.
    auto fix = [&repaired](double v) {
        if (std::isfinite(v) && v >= 0)
            return v;
        repaired = true;
        return 0.0;
    };
    return {fix(r.x), fix(r.y)};
}

} // namespace

BorderRadius sanitizedRadius(const BorderRadius& radius, QStringList* problems)
{
    bool repaired = false;
    const BorderRadius out{sanitizedCorner(radius.topLeft, repaired),
                           sanitizedCorner(radius.topRight, repaired),
                           sanitizedCorner(radius.bottomRight, repaired),
                           sanitizedCorner(radius.bottomLeft, repaired)};
    if (repaired && problems)
        problems->append(QStringLiteral("corner radii that are negative or not finite are square"));
    return out;
}

void paintDashedOutline(Canvas& canvas, const QPainterPath& outline, const BorderSide& sideIn,
                        double dashLength, double gapLength)
{
    // Sanitizing first turns a bad width into the none style, so the check below covers it too.
    const BorderSide side = sideIn.sanitized();
    if (side.isNone() || outline.isEmpty())
        return;
    Paint paint = side.toPaint();
    // Round or square caps would extend each dash by half the stroke width at both ends and eat
    // into the gaps.
    paint.strokeCap = StrokeCap::butt;
    canvas.drawPath(dashPath(outline, dashLength, gapLength), paint);
}

// ShapeBorder

ShapeBorder::~ShapeBorder() = default;

bool sameShape(const std::shared_ptr<const ShapeBorder>& a,
               const std::shared_ptr<const ShapeBorder>& b)
{
    // Besides saving work, this covers two null pointers, and it makes a border holding a NaN
    // equal to itself, which a field by field comparison would deny.
    if (a == b)
        return true;
    return a && b && a->equals(*b);
}

// BoxBorder

namespace {

// Keeps the order top, right, bottom, left, which is the member order the aggregate initialisation
// relies on.
BoxBorder::Sides sanitizedSides(const BoxBorder::Sides& s, QStringList* problems = nullptr)
{
    return {s.top.sanitized(problems), s.right.sanitized(problems), s.bottom.sanitized(problems),
            s.left.sanitized(problems)};
}

// The inset of a side, nothing for a side that draws nothing.
double insetOf(const BorderSide& side)
{
    return side.isNone() ? 0 : side.strokeInset();
}

double outsetOf(const BorderSide& side)
{
    return side.isNone() ? 0 : side.strokeOutset();
}

// The inner edge of the ring with each inverted axis closed to the line between its sides.
Rect innerEdge(Rect inner)
{
    // With a left inset of 8 and a right inset of 6 in a box 10 wide, the edges come out as 8 and
    // 4 and both move to 6. Without this the trapezoids of opposite sides would cross each other.
    if (inner.left > inner.right)
        inner.left = inner.right = (inner.left + inner.right) / 2;
    if (inner.top > inner.bottom)
        inner.top = inner.bottom = (inner.top + inner.bottom) / 2;
    return inner;
}

// Moves a corner's curve outwards for positive deltas and inwards for negative ones. A radius of 8
// with an inset of 3 gives 5, and with an inset of 10 it stops at 0. A square corner stays square,
// so a border outside a plain box gains no rounding.
Radius grown(Radius r, double dx, double dy)
{
    if (r.isZero())
        return {};
    return {std::max(0.0, r.x + dx), std::max(0.0, r.y + dy)};
}

void fillPolygon(Canvas& canvas, std::initializer_list<Offset> points, Color color)
{
    QPainterPath path;
    bool first = true;
    for (Offset p : points) {
        if (first)
            path.moveTo(p.dx, p.dy);
        else
            path.lineTo(p.dx, p.dy);
        first = false;
    }
    path.closeSubpath();
    canvas.drawPath(path, Paint::fill(color));
}

} // namespace

EdgeInsets BoxBorder::dimensions(TextDirection direction) const
{
    const Sides s = sanitizedSides(resolve(direction));
    return {s.left.strokeInset(), s.top.strokeInset(), s.right.strokeInset(),
            s.bottom.strokeInset()};
}

QPainterPath BoxBorder::outerPath(const Rect& rect, TextDirection) const
{
    QPainterPath path;
    path.addRect(toQRectF(rect));
    return path;
}

QPainterPath BoxBorder::innerPath(const Rect& rect, TextDirection direction) const
{
    QPainterPath path;
    // When the insets use up the whole box the result is an empty path, not a rectangle with its
    // edges swapped.
    const Rect inner = dimensions(direction).deflateRect(rect);
    if (!inner.isEmpty())
        path.addRect(toQRectF(inner));
    return path;
}

QStringList BoxBorder::problems() const
{
    QStringList out;
    // The sanitized sides are discarded; the call is made for the messages it collects. Either
    // direction would do for the borders here, since reading direction only swaps which edge a
    // side lands on.
    sanitizedSides(resolve(TextDirection::ltr), &out);
    // One bad width used on all four edges would otherwise be reported four times.
    out.removeDuplicates();
    return out;
}

bool BoxBorder::isUniform(TextDirection direction) const
{
    // This compares the sides as given, before any repair. A NaN width is unequal to itself, so
    // such a border is not uniform here, although paintBox, comparing repaired sides, may treat it
    // as uniform.
    const Sides s = resolve(direction);
    return s.top == s.right && s.top == s.bottom && s.top == s.left;
}

void BoxBorder::paintBox(Canvas& canvas, const Rect& rect, TextDirection direction, BoxShape shape,
                         const std::optional<BorderRadius>& radiusIn) const
{
    if (rect.isEmpty() || !rect.isFinite())
        return;
    const Sides s = sanitizedSides(resolve(direction));
    const bool anyVisible =
        !s.top.isNone() || !s.right.isNone() || !s.bottom.isNone() || !s.left.isNone();
    if (!anyVisible)
        return;
    const std::optional<BorderRadius> radius =
        radiusIn ? std::optional(sanitizedRadius(*radiusIn)) : std::nullopt;
    // Compared after the repair, so sides that differed in their bad values but were repaired to
    // the same result count as equal.
    const bool uniform = s.top == s.right && s.top == s.bottom && s.top == s.left;

    if (shape == BoxShape::circle) {
        // A circle has one side; a non-uniform border draws its first visible side.
        const BorderSide& side = !s.top.isNone()      ? s.top
                                 : !s.right.isNone()  ? s.right
                                 : !s.bottom.isNone() ? s.bottom
                                                      : s.left;
        const Offset center = rect.center();
        // The circle is the largest that fits the box, centred in it: a box of 40 by 30 gives a
        // radius of 15.
        const double r = rect.size().shortestSide() / 2;
        // A hairline has no area, so the ring below would be empty; it is stroked instead.
        if (side.width == 0) {
            canvas.drawCircle(center, r, side.toPaint());
            return;
        }
        // For a radius of 15, a width of 4 centred on the edge reaches 2 each way, giving circles
        // of radius 17 and 13 with the fill between them.
        const double outer = r + side.strokeOutset();
        const double inner = std::max(0.0, r - side.strokeInset());
        const RRect outerCircle = RRect::fromRectAndRadius(
            Rect::fromCenter(center, outer * 2, outer * 2), Radius::circular(outer));
        // The stroke reaches the centre, so there is no hole left and the border is a solid disc.
        if (inner <= 0) {
            canvas.drawRRect(outerCircle, Paint::fill(side.color));
            return;
        }
        canvas.drawDRRect(outerCircle,
                          RRect::fromRectAndRadius(Rect::fromCenter(center, inner * 2, inner * 2),
                                                   Radius::circular(inner)),
                          Paint::fill(side.color));
        return;
    }

    const RRect box = radius ? radius->toRRect(rect).scaledRadii() : RRect::fromRect(rect);
    // As with the circle, a hairline has no ring to fill, so the box outline itself is stroked.
    if (uniform && s.top.width == 0) {
        canvas.drawRRect(box, s.top.toPaint());
        return;
    }
    // The ring between the outer edge of every side's stroke and its inner edge.
    const Rect outerRect =
        EdgeInsets{outsetOf(s.left), outsetOf(s.top), outsetOf(s.right), outsetOf(s.bottom)}
            .inflateRect(rect);
    const Rect innerRect =
        EdgeInsets{insetOf(s.left), insetOf(s.top), insetOf(s.right), insetOf(s.bottom)}
            .deflateRect(rect);
    // Each corner's x radius follows the left or right side next to it and its y radius the top or
    // bottom one, so unequal widths give elliptical corners. With a radius of 8 and a centred left
    // side of width 4, the outer x radius is 10 and the inner one 6.
    const RRect outer{outerRect, grown(box.topLeft, outsetOf(s.left), outsetOf(s.top)),
                      grown(box.topRight, outsetOf(s.right), outsetOf(s.top)),
                      grown(box.bottomRight, outsetOf(s.right), outsetOf(s.bottom)),
                      grown(box.bottomLeft, outsetOf(s.left), outsetOf(s.bottom))};
    const RRect inner{innerRect, grown(box.topLeft, -insetOf(s.left), -insetOf(s.top)),
                      grown(box.topRight, -insetOf(s.right), -insetOf(s.top)),
                      grown(box.bottomRight, -insetOf(s.right), -insetOf(s.bottom)),
                      grown(box.bottomLeft, -insetOf(s.left), -insetOf(s.bottom))};

    // One colour on every side: the ring filled in one go. With a side left out the ring has an
    // edge of no width there, which antialiasing would show as a faint line, so each visible
    // side is filled on its own below.
    const bool everySide =
        !s.top.isNone() && !s.right.isNone() && !s.bottom.isNone() && !s.left.isNone();
    Color color;
    bool oneColor = true;
    bool first = true;
    // The first visible side sets the colour and the later ones are compared with it. Sides
    // without a line are skipped, so their unused colour cannot force separate fills.
    for (const BorderSide* side : {&s.top, &s.right, &s.bottom, &s.left}) {
        if (side->isNone())
            continue;
        if (first)
            color = side->color;
        else if (side->color != color)
            oneColor = false;
        first = false;
    }
    const bool innerEmpty = innerRect.isEmpty();
    if (everySide && oneColor) {
        if (innerEmpty)
            canvas.drawRRect(outer, Paint::fill(color));
        else
            canvas.drawDRRect(outer, inner, Paint::fill(color));
        return;
    }
    // Sides of different colours, or some without a line: each visible side's trapezoid, from
    // the outer corners to the inner ones. Square, the trapezoids tile the ring exactly; rounded,
    // they are cut to it. (A hard clip on a square ring would shave a thin line that does not
    // sit on whole pixels.)
    const bool rounded = radius && !radius->isZero();
    // Where the sides meet or overlap the inner edge is a line or a point: a box that is all
    // bottom border (a divider) keeps its whole bottom trapezoid.
    const Rect in = innerEdge(innerRect);
    const Rect& out = outerRect;
    if (rounded) {
        // Under the odd-even rule the inner outline, lying within the outer one, counts twice and
        // becomes a hole. With an empty inner rectangle the whole outer shape is the clip.
        QPainterPath ring = rrectPath(outer);
        if (!innerEmpty)
            ring.addPath(rrectPath(inner));
        ring.setFillRule(Qt::OddEvenFill);
        // The clip must last no longer than the four fills, so this save is paired with the
        // restore at the end under the same condition.
        canvas.save();
        canvas.clipPath(ring, true);
    }
    // With inside widths of 2 at the top and 4 at left and right, a box 100 wide gets a top piece
    // with corners (0, 0), (100, 0), (96, 2) and (4, 2). Its slanted ends are shared with the
    // neighbouring pieces, which forms the mitred corners.
    if (!s.top.isNone())
        fillPolygon(canvas, {out.topLeft(), out.topRight(), in.topRight(), in.topLeft()},
                    s.top.color);
    if (!s.right.isNone())
        fillPolygon(canvas, {out.topRight(), out.bottomRight(), in.bottomRight(), in.topRight()},
                    s.right.color);
    if (!s.bottom.isNone())
        fillPolygon(canvas,
                    {out.bottomRight(), out.bottomLeft(), in.bottomLeft(), in.bottomRight()},
                    s.bottom.color);
    if (!s.left.isNone())
        fillPolygon(canvas, {out.bottomLeft(), out.topLeft(), in.topLeft(), in.bottomLeft()},
                    s.left.color);
    if (rounded)
        canvas.restore();
}

// Border

std::shared_ptr<const Border> Border::all(BorderSide side)
{
    return std::make_shared<const Border>(side, side, side, side);
}

std::shared_ptr<const Border> Border::only(BorderSide top, BorderSide right, BorderSide bottom,
                                           BorderSide left)
{
    return std::make_shared<const Border>(top, right, bottom, left);
}

std::shared_ptr<const Border> Border::symmetric(BorderSide vertical, BorderSide horizontal)
{
    // The constructor takes top, right, bottom, left, so the horizontal side fills the first and
    // third places.
    return std::make_shared<const Border>(horizontal, vertical, horizontal, vertical);
}

bool Border::equals(const ShapeBorder& other) const
{
    // The cast gives null for another kind of border, so a Border never equals a
    // BorderDirectional, even when both resolve to the same four sides.
    const auto* b = dynamic_cast<const Border*>(&other);
    return b && b->m_sides.top == m_sides.top && b->m_sides.right == m_sides.right &&
           b->m_sides.bottom == m_sides.bottom && b->m_sides.left == m_sides.left;
}

// BorderDirectional

BoxBorder::Sides BorderDirectional::resolve(TextDirection direction) const
{
    // The result is in the order top, right, bottom, left: right-to-left puts the start side on
    // the right, left-to-right puts it on the left.
    if (direction == TextDirection::rtl)
        return {m_top, m_start, m_bottom, m_end};
    return {m_top, m_end, m_bottom, m_start};
}

bool BorderDirectional::equals(const ShapeBorder& other) const
{
    // Compares the stored start and end sides, not the resolved ones, so the answer does not
    // depend on a reading direction.
    const auto* b = dynamic_cast<const BorderDirectional*>(&other);
    return b && b->m_top == m_top && b->m_start == m_start && b->m_end == m_end &&
           b->m_bottom == m_bottom;
}

} // namespace tk
