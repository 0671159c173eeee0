/*
 * Turns component parameters into canvas calls for lines, rectangles, circles, arcs, polygons,
 * point series and path data. The base's paint() builds the coordinate space, the box and the
 * paint props and hands them to the shape's draw(), which maps its numbers through the space and
 * puts the stroke over the fill. Strokes other than those of the straight line and the scatter
 * dots go through strokePass(), which draws them whole or cut to a fraction. The cutter keeps
 * measured contours under a text key, so a key must name whatever changes the outline.
 */
#include "render/motion/primitives.h"

#include "render/motion/quorl_path.h"

#include "toolkit/painting/canvas.h"

#include <QRectF>

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {


// A stroke key: the kind of shape and the numbers that define its outline.
QString keyOf(const char16_t* kind, std::initializer_list<double> numbers)
{
    QString key = QString::fromUtf16(kind);
    // Seventeen significant digits tell any two different finite doubles apart, so a tiny move
    // still changes the key. The bar keeps 1, 23 from reading like 12, 3.
    for (const double n : numbers)
        key += u'|' + QString::number(n, 'g', 17);
    return key;
}

// For outlines whose key holds unmapped input: the same text gives another outline once the
// origin, box, pixel mode or view size changes.
QString keyOfSpace(const QuorlCoordSpace& s)
{
    return keyOf(u"space", {s.origin.dx, s.origin.dy, s.box.width, s.box.height,
                            s.pixels ? 1.0 : 0.0, s.viewWidth, s.viewHeight});
}

QString keyOfPoints(const std::vector<tk::Offset>& points)
{
    QString key;
    for (const tk::Offset& p : points)
        key += u'|' + QString::number(p.dx, 'g', 17) + u',' + QString::number(p.dy, 'g', 17);
    return key;
}

QRectF qrect(const tk::Rect& r)
{
    return QRectF(r.left, r.top, r.width(), r.height());
}

// An empty list gives an empty path, and closing adds the edge from the last point back to the
// first.
QPainterPath polyline(const std::vector<tk::Offset>& points, bool closed)
{
    QPainterPath path;
    if (points.empty())
        return path;
    path.moveTo(points.front().dx, points.front().dy);
    for (std::size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i].dx, points[i].dy);
    if (closed)
        path.closeSubpath();
    return path;
}

// Sums the listed segments and adds no closing edge; a closed subpath already ends on its starting
// point, so that edge is counted.
double polygonLength(const QPolygonF& polygon)
{
    double length = 0;
    for (qsizetype i = 1; i < polygon.size(); ++i)
        length += std::hypot(polygon[i].x() - polygon[i - 1].x(), polygon[i].y() - polygon[i - 1].y());
    return length;
}

// The first `length` of the contour, as a new subpath of `into`.
void appendPiece(QPainterPath& into, const QPolygonF& contour, double length)
{
    // The contour must have a point; path() drops those with fewer than two before they get here.
    into.moveTo(contour.front());
    double walked = 0;
    for (qsizetype i = 1; i < contour.size(); ++i) {
        const QPointF a = contour[i - 1];
        const QPointF b = contour[i];
        const double segment = std::hypot(b.x() - a.x(), b.y() - a.y());
        if (walked + segment >= length) {
            // Cuts inside this segment. With segments of 30 and 40 and a length of 50, the first
            // is drawn whole, then f = (50 - 30) / 40 = 0.5 of the second. The test on segment
            // keeps repeated points from dividing by zero.
            const double f = segment > 0 ? (length - walked) / segment : 0;
            into.lineTo(a + (b - a) * f);
            return;
        }
        into.lineTo(b);
        walked += segment;
    }
}

// Reads the first point unchecked, so the list must not be empty. Callers pass two endpoints or
// check the count beforehand.
tk::Rect boundsOf(const std::vector<tk::Offset>& points)
{
    double left = points.front().dx;
    double right = left;
    double top = points.front().dy;
    double bottom = top;
    for (const tk::Offset& p : points) {
        left = std::min(left, p.dx);
        right = std::max(right, p.dx);
        top = std::min(top, p.dy);
        bottom = std::max(bottom, p.dy);
    }
    return tk::Rect::fromLTRB(left, top, right, bottom);
}

} // namespace

// Picks each side on its own: a positive request wins, otherwise the largest size allowed, or 100
// where that is unbounded. The constraints have the last word, so a width of 500 under a maximum
// of 300 becomes 300.
tk::Size adaptivePrimitiveSize(const tk::BoxConstraints& constraints, double width, double height)
{
    const auto side = [](double given, double max) {
        if (given > 0)
            return given;
        return max < tk::kInfinity ? max : 100.0;
    };
    return constraints.constrain(
        tk::Size{side(width, constraints.maxWidth), side(height, constraints.maxHeight)});
}

// ---- Trimmed strokes

std::optional<QPainterPath> QuorlStrokeTrim::path(const QString& key,
                                                  const std::function<QPainterPath()>& outline,
                                                  double fraction)
{
    // Written as a negation so that NaN is refused too. A fraction of 1 also yields nothing,
    // because strokePass() draws the whole shape itself in that case.
    if (!(fraction > 0 && fraction < 1))
        return std::nullopt;
    // Flattening and measuring happen when the key changes. While just the fraction moves, as in a
    // draw-on animation, the stored contours are reused and outline() isn't called. An outline
    // change that the key doesn't show would leave the old shape on screen.
    if (m_key != key) {
        m_key = key;
        // Curves are flattened: the measured length is that of the drawn polyline.
        m_contours.clear();
        m_lengths.clear();
        m_total = 0;
        for (const QPolygonF& contour : outline().toSubpathPolygons()) {
            // A lone point has no length to draw along.
            if (contour.size() < 2)
                continue;
            m_contours.push_back(contour);
            m_lengths.push_back(polygonLength(contour));
            m_total += m_lengths.back();
        }
    }
    // An empty outline, or one whose points all coincide, has nothing to cut.
    if (!(m_total > 0))
        return std::nullopt;
    // The fraction is of the total length, used up contour by contour in order. With lengths 60
    // and 40 and a fraction of 0.75, the target is 75: the first contour is taken whole, then 15
    // of the second.
    const double target = m_total * fraction;
    QPainterPath trimmed;
    double running = 0;
    for (std::size_t i = 0; i < m_contours.size() && running < target; ++i) {
        const double piece = std::min(m_lengths[i], target - running);
        if (piece > 0)
            appendPiece(trimmed, m_contours[i], piece);
        running += piece;
    }
    return trimmed;
}

// ---- The base

std::pair<std::optional<QuorlEdgeInsets>, std::optional<tk::Size>>
QuorlPrimitive::layout(const tk::BoxConstraints& constraints)
{
    // The -1 defaults stand for "not given", since adaptivePrimitiveSize() accepts just sizes
    // above 0.
    return {std::nullopt,
            adaptivePrimitiveSize(constraints, number(u"width", -1), number(u"height", -1))};
}

QuorlCoordSpace QuorlPrimitive::coordSpace(tk::Offset origin, tk::Size size) const
{
    return QuorlCoordSpace::of(*params(), origin, size, space);
}

void QuorlPrimitive::paint(tk::Canvas& canvas, const QuorlEdgeInsets& insets, tk::Size size)
{
    // The space and the box both start at the insets, so shapes and gradients share the same
    // origin on the canvas.
    const QuorlCoordSpace s = coordSpace(insets.offset(), size);
    const tk::Rect box = tk::Rect::fromLTWH(insets.left, insets.top, size.width, size.height);
    draw(canvas, s, box, QuorlPaintProps::of(*params(), colorMeansFill()));
}

// At full draw this runs `whole`, which can use the canvas's own shape calls; below that it
// strokes the flattened, shortened outline. The two callbacks should describe the same shape, or
// it would jump as draw reaches 1. At draw 0 nothing is stroked.
void QuorlPrimitive::strokePass(tk::Canvas& canvas, const tk::Paint& stroke,
                                const QuorlPaintProps& props, const QString& key,
                                const std::function<QPainterPath()>& outline,
                                const std::function<void()>& whole)
{
    if (props.draw >= 1) {
        whole();
        return;
    }
    if (const std::optional<QPainterPath> trimmed = m_trim.path(key, outline, props.draw))
        canvas.drawPath(*trimmed, stroke);
}

// ---- *Line

std::optional<tk::Rect> QuorlLine::paintedBounds(tk::Offset origin, tk::Size size) const
{
    // Uses the same keys and defaults as draw(), which must stay in step. The bounds span the full
    // line whatever `draw` is.
    const QuorlCoordSpace s = coordSpace(origin, size);
    return boundsOf({s.point(number(u"x1", 0), number(u"y1", 0)),
                     s.point(number(u"x2", 1), number(u"y2", 1))});
}

void QuorlLine::draw(tk::Canvas& canvas, const QuorlCoordSpace& s, const tk::Rect& box,
                     const QuorlPaintProps& props)
{
    const std::optional<tk::Paint> stroke = props.strokePaint(box);
    // Without the test on draw, a zero-length line would reach the canvas, where a round or square
    // cap could still leave a dot.
    if (!stroke || props.draw <= 0)
        return;
    const tk::Offset from = s.point(number(u"x1", 0), number(u"y1", 0));
    const tk::Offset to = s.point(number(u"x2", 1), number(u"y2", 1));
    // A straight line needs no measuring: the end point is moved along it. From (0, 0) to (200,
    // 100) at 0.25, the line stops at (50, 25).
    const double f = props.draw;
    canvas.drawLine(from, {from.dx + (to.dx - from.dx) * f, from.dy + (to.dy - from.dy) * f},
                    *stroke);
}

// ---- *Rect

tk::Rect QuorlRect::rectIn(const QuorlCoordSpace& s) const
{
    // The corner is mapped as a position, but width and height as lengths, so the space's origin
    // isn't added to them. Shared by paintedBounds() and draw() so the two agree.
    const tk::Offset topLeft = s.point(number(u"x", 0), number(u"y", 0));
    return tk::Rect::fromLTWH(topLeft.dx, topLeft.dy, s.w(number(u"w", 1)), s.h(number(u"h", 1)));
}

std::optional<tk::Rect> QuorlRect::paintedBounds(tk::Offset origin, tk::Size size) const
{
    return rectIn(coordSpace(origin, size));
}

void QuorlRect::draw(tk::Canvas& canvas, const QuorlCoordSpace& s, const tk::Rect& box,
                     const QuorlPaintProps& props)
{
    const tk::Rect rect = rectIn(s);
    const double radius = s.cornerRadius(number(u"radius", 0));
    const tk::RRect rounded = tk::RRect::fromRectAndRadius(rect, tk::Radius::circular(radius));
    // Used for the fill and the whole stroke, so both follow the same edge, rounded or square.
    const auto shape = [&](const tk::Paint& paint) {
        if (radius > 0)
            canvas.drawRRect(rounded, paint);
        else
            canvas.drawRect(rect, paint);
    };
    if (const std::optional<tk::Paint> fill = props.fillPaint(box))
        shape(*fill);
    if (const std::optional<tk::Paint> stroke = props.strokePaint(box)) {
        // Built from mapped coordinates, so a resize or a move changes the key without naming the
        // space.
        const QString key =
            radius > 0 ? keyOf(u"rrect", {rect.left, rect.top, rect.right, rect.bottom, radius})
                       : keyOf(u"rect", {rect.left, rect.top, rect.right, rect.bottom});
        strokePass(
            canvas, *stroke, props, key,
            [&] {
                // Must follow the same radius test as `shape`. The plain rectangle starts at its
                // top-left corner and runs clockwise: on 200 x 100 the perimeter is 600, so draw
                // 0.5 covers the top and right edges.
                QPainterPath outline;
                if (radius > 0)
                    outline.addRoundedRect(qrect(rect), radius, radius);
                else
                    outline.addRect(qrect(rect));
                return outline;
            },
            [&] { shape(*stroke); });
    }
}

// ---- *Circle

std::optional<tk::Rect> QuorlCircle::paintedBounds(tk::Offset origin, tk::Size size) const
{
    // Centre and radius repeat the keys and defaults in draw(); change them together.
    const QuorlCoordSpace s = coordSpace(origin, size);
    const tk::Offset c = s.point(number(u"cx", 0.5), number(u"cy", 0.5));
    const double r = s.radius(number(u"r", 0.5));
    return tk::Rect::fromLTRB(c.dx - r, c.dy - r, c.dx + r, c.dy + r);
}

void QuorlCircle::draw(tk::Canvas& canvas, const QuorlCoordSpace& s, const tk::Rect& box,
                       const QuorlPaintProps& props)
{
    const tk::Offset c = s.point(number(u"cx", 0.5), number(u"cy", 0.5));
    const double r = s.radius(number(u"r", 0.5));
    if (const std::optional<tk::Paint> fill = props.fillPaint(box))
        canvas.drawCircle(c, r, *fill);
    if (const std::optional<tk::Paint> stroke = props.strokePaint(box))
        strokePass(
            canvas, *stroke, props, keyOf(u"circle", {c.dx, c.dy, r}),
            [&] {
                QPainterPath outline;
                // Qt starts an ellipse at 3 o'clock and runs clockwise, so draw 0.25 strokes the
                // quarter down to 6 o'clock.
                outline.addEllipse(QPointF(c.dx, c.dy), r, r);
                return outline;
            },
            [&] { canvas.drawCircle(c, r, *stroke); });
}

// ---- *Arc

void QuorlArc::draw(tk::Canvas& canvas, const QuorlCoordSpace& s, const tk::Rect& box,
                    const QuorlPaintProps& props)
{
    const double r = s.radius(number(u"r", 0.5));
    // Stops on a zero or negative radius, and on NaN as well, before an oval is built from it.
    if (!(r > 0))
        return;
    const tk::Offset c = s.point(number(u"cx", 0.5), number(u"cy", 0.5));
    const tk::Rect oval = tk::Rect::fromLTRB(c.dx - r, c.dy - r, c.dx + r, c.dy + r);
    // A declared `value` is a share of a full turn and beats `sweep`, even when it is 0. With 0.25
    // the sweep is 90 degrees, which from the default start of -90 runs from 12 to 3 o'clock.
    const double sweepDegrees =
        params()->declares(u"value"_qs) ? number(u"value", 0) * 360 : number(u"sweep", 0);
    const double start = number(u"startAngle", -90) * kQuorlRadiansPerDegree;
    const double sweep = sweepDegrees * kQuorlRadiansPerDegree;
    const bool useCenter = params()->getValue<bool>(Value(u"useCenter"_qs), false);
    // The fill is a wedge through the centre even when useCenter is false.
    if (const std::optional<tk::Paint> fill = props.fillPaint(box))
        canvas.drawArc(oval, start, sweep, true, *fill);
    if (const std::optional<tk::Paint> stroke = props.strokePaint(box))
        strokePass(
            canvas, *stroke, props,
            keyOf(u"arc", {oval.left, oval.top, oval.right, oval.bottom, start, sweep}),
            [&] {
                // Qt's angles turn counter-clockwise in degrees; ours clockwise in radians.
                QPainterPath outline;
                // Moving to the arc's start first keeps arcTo() from adding a line from the path's
                // origin. A start of -90 becomes 90, Qt's top, and a sweep of 90 becomes -90,
                // still clockwise on screen.
                outline.arcMoveTo(qrect(oval), -start / kQuorlRadiansPerDegree);
                outline.arcTo(qrect(oval), -start / kQuorlRadiansPerDegree,
                              -sweep / kQuorlRadiansPerDegree);
                return outline;
            },
            [&] { canvas.drawArc(oval, start, sweep, useCenter, *stroke); });
}

// ---- *Polygon

std::vector<tk::Offset> QuorlPolygon::mappedPoints(const QuorlCoordSpace& s) const
{
    // A missing parameter is passed to the parser as a default Value. The points are then mapped
    // in place, so callers get canvas coordinates.
    std::vector<tk::Offset> points =
        motion::pointListOfParam(params()->get<Value>(Value(u"points"_qs)).value_or(Value()));
    for (tk::Offset& p : points)
        p = s.point(p.dx, p.dy);
    return points;
}

std::optional<tk::Rect> QuorlPolygon::paintedBounds(tk::Offset origin, tk::Size size) const
{
    const std::vector<tk::Offset> points = mappedPoints(coordSpace(origin, size));
    // Same minimum as in draw(): with fewer than two points nothing is painted, so there are no
    // bounds.
    if (points.size() < 2)
        return std::nullopt;
    return boundsOf(points);
}

void QuorlPolygon::draw(tk::Canvas& canvas, const QuorlCoordSpace& s, const tk::Rect& box,
                        const QuorlPaintProps& props)
{
    const std::vector<tk::Offset> points = mappedPoints(s);
    if (points.size() < 2)
        return;
    // Affects the stroke alone; the fill below builds its own closed outline.
    const bool closed = params()->getValue<bool>(Value(u"closed"_qs), true);
    const QPainterPath path = polyline(points, closed);
    if (const std::optional<tk::Paint> fill = props.fillPaint(box))
        canvas.drawPath(polyline(points, true), *fill);
    // The closed flag belongs in the key because the closing edge adds length: the same points
    // open and closed trim differently.
    if (const std::optional<tk::Paint> stroke = props.strokePaint(box))
        strokePass(
            canvas, *stroke, props,
            u"poly"_qs + keyOfPoints(points) + (closed ? u"|closed"_qs : u"|open"_qs) +
                keyOfSpace(s),
            [&] { return path; }, [&] { canvas.drawPath(path, *stroke); });
}

// ---- *Points

std::vector<tk::Offset> QuorlPoints::resolvePoints(const QuorlCoordSpace& s) const
{
    std::vector<tk::Offset> points =
        motion::pointListOfParam(params()->get<Value>(Value(u"points"_qs)).value_or(Value()));
    // `values` is a fallback, read when `points` yields nothing.
    if (points.empty()) {
        const std::vector<double> values =
            motion::numListOfParam(params()->get<Value>(Value(u"values"_qs)).value_or(Value()));
        // One value can't form a line, and would make `last` zero in the division below.
        if (values.size() < 2)
            return {};
        const auto [low, high] = std::ranges::minmax(values);
        // A flat series would divide by zero, so its range counts as 1 and its points share y = 1.
        const double range = std::abs(high - low) < 1e-9 ? 1 : high - low;
        const double last = double(values.size() - 1);
        // Spreads the values evenly over x and flips y, since y grows downwards: 2, 4, 6 become
        // (0, 1), (0.5, 0.5), (1, 0), before mapping.
        for (std::size_t i = 0; i < values.size(); ++i)
            points.push_back({double(i) / last, 1 - (values[i] - low) / range});
    }
    for (tk::Offset& p : points)
        p = s.point(p.dx, p.dy);
    return points;
}

void QuorlPoints::draw(tk::Canvas& canvas, const QuorlCoordSpace& s, const tk::Rect& box,
                       const QuorlPaintProps& props)
{
    const std::vector<tk::Offset> points = resolvePoints(s);
    if (points.empty())
        return;
    const QString mode = params()->getValue<QString>(Value(u"mode"_qs), u"line"_qs);
    const std::optional<tk::Paint> fill = props.fillPaint(box);
    const std::optional<tk::Paint> stroke = props.strokePaint(box);
    if (mode == u"scatter") {
        // The fill paint is preferred; with just a stroke paint the dots come out as rings. This
        // mode returns before strokePass(), so `draw` doesn't affect it.
        const std::optional<tk::Paint>& dots = fill ? fill : stroke;
        if (!dots)
            return;
        // Used as given, without mapping through the space, so dots don't scale with the box.
        const double radius = number(u"dotRadius", 3);
        for (const tk::Offset& p : points)
            canvas.drawCircle(p, radius, *dots);
        return;
    }
    const QPainterPath line = polyline(points, false);
    if (mode == u"area") {
        tk::Paint area = fill.value_or(tk::Paint{.antiAlias = props.antiAlias});
        // An area with a stroke colour but no fill colour or gradient start is tinted with the
        // stroke colour at 18% opacity.
        if (!props.fill && !props.gradientFrom && props.stroke)
            area.color = props.stroke->withOpacity(0.18);
        QPainterPath region = line;
        // Drops from the last point to the bottom of the box and returns beneath the first, so the
        // region closes along the box's edge and not from end to end of the line.
        const double bottom = box.bottom;
        region.lineTo(points.back().dx, bottom);
        region.lineTo(points.front().dx, bottom);
        region.closeSubpath();
        canvas.drawPath(region, area);
    }
    // Reached by the area mode too, so its line lies over the region, and by any mode text other
    // than "scatter". The points in the key are already mapped, so the space isn't needed there.
    if (stroke)
        strokePass(
            canvas, *stroke, props, u"points"_qs + keyOfPoints(points), [&] { return line; },
            [&] { canvas.drawPath(line, *stroke); });
}

// ---- *Path

void QuorlPathComponent::draw(tk::Canvas& canvas, const QuorlCoordSpace& s, const tk::Rect& box,
                              const QuorlPaintProps& props)
{
    const QString data = params()->getValue<QString>(Value(u"d"_qs));
    if (data.isEmpty())
        return;
    const std::optional<tk::Paint> fill = props.fillPaint(box);
    const std::optional<tk::Paint> stroke = props.strokePaint(box);
    // Leaves before the path text is parsed when there is no paint to use it.
    if (!fill && !stroke)
        return;
    const bool evenOdd = params()->getValue<QString>(Value(u"fillRule"_qs)) == u"evenOdd";
    QPainterPath path = parseQuorlPath(data, s);
    // Set explicitly because QPainterPath starts out with the odd-even rule, whereas here any text
    // but "evenOdd" means winding.
    path.setFillRule(evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    if (fill)
        canvas.drawPath(path, *fill);
    // The key holds the raw path text, not mapped points, so the space has to be part of it: after
    // a resize the same text parses to a different outline.
    if (stroke)
        strokePass(
            canvas, *stroke, props,
            u"path|"_qs + data + (evenOdd ? u"|evenOdd"_qs : u"|nonZero"_qs) + keyOfSpace(s),
            [&] { return path; }, [&] { canvas.drawPath(path, *stroke); });
}

} // namespace quorl
