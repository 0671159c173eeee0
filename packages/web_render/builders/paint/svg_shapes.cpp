/*
 * Builds the inline `svg` for one shape element: the entry reads the coordinate space, has the
 * element's name pick a builder, records strokes that are drawn in part, and wraps the nodes. Most
 * coordinates are read as fractions of the space, with defaults, and are scaled when written; path
 * data is the exception and goes out as given. Where a parameter follows variables, the node is
 * drawn with its value of now, and a binding on the node or a record in the page state carries the
 * source on to the page script.
 */
#include "web_render/builders/paint/svg_shapes.h"

#include "element_parser/markup/element.h"
#include "web_render/builders/paint/svg_paint.h"
#include "web_render/css_value_parser.h"
#include "web_render/element_read.h"
#include "web_render/web_node.h"
#include "web_render/web_page_state.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorl {

namespace {

// A sweep this close to a full turn is drawn as a whole circle.
constexpr double kArcFullTurn = 359.999;

// NaN and infinity give the fallback just as a missing parameter does, so one bad number puts a
// shape at its default place instead of writing an attribute that cannot be drawn.
double shapeNumberOr(const QuorlElement& element, const QString& key, double fallback)
{
    const std::optional<double> number = ElementRead::doubleAt(element, key);
    return number && std::isfinite(*number) ? *number : fallback;
}

// The transform is script text with `$1` in it, such as "R$svg.poly($1, 100, 50)"; callers write
// the size of the space into it as fixed numbers, so only the source can change later.
Binding shapeAttributeBinding(const QString& name, const Value& listenable,
                              const QString& transform)
{
    Binding binding;
    binding.target = BindTarget::attribute;
    binding.name = name;
    binding.source = listenable;
    binding.valueWrapper = transform;
    return binding;
}

// Walks the nodes and all their children with an explicit stack. A round dot is known by `rx`
// among its styles, not its attributes, so this must match what roundDot writes.
bool shapesHaveRoundDot(const std::vector<WebNode*>& nodes)
{
    std::vector<const WebNode*> pending(nodes.begin(), nodes.end());
    while (!pending.empty()) {
        const WebNode* node = pending.back();
        pending.pop_back();
        if (node->tag == u"ellipse" && node->styles.contains(u"rx"))
            return true;
        pending.insert(pending.end(), node->children.begin(), node->children.end());
    }
    return false;
}

// The value of `value` now, when it has one.
std::optional<Value> arcValueNow(const QuorlElement& element)
{
    std::optional<Value> value = ElementRead::read(element, QStringLiteral("value"));
    // A null counts as missing, which lets arc go on to `sweep`.
    if (!value || value->isNull())
        return std::nullopt;
    return value;
}

} // namespace

// Example: centre 0.5 0.5, radius 0.5, start -90 and sweep 90 begin at the top (0.5, 0) and end at
// the right (1, 0.5), giving "M 0.5 0 A 0.5 0.5 0 0 1 1 0.5". When filled with useCenter, the text
// starts with "M 0.5 0.5 L 0.5 0" instead and ends in " Z".
QString svgArcPath(double cx, double cy, double r, double sweep, double startAngle, bool filled,
                   bool useCenter)
{
    // `!(r > 0)` also catches NaN, which `r <= 0` would let through.
    if (!(r > 0) || !std::isfinite(r) || !std::isfinite(sweep) || sweep == 0 ||
        !std::isfinite(startAngle))
        return {};
    const double toRadians = std::numbers::pi / 180;
    const double s = startAngle * toRadians;
    const double sx = cx + r * std::cos(s);
    const double sy = cy + r * std::sin(s);
    QString text;
    if (filled && useCenter)
        text = QStringLiteral("M ") + svgNum(cx) + u' ' + svgNum(cy) + QStringLiteral(" L ") +
               svgNum(sx) + u' ' + svgNum(sy) + u' ';
    else
        text = QStringLiteral("M ") + svgNum(sx) + u' ' + svgNum(sy) + u' ';
    const QString radii =
        QStringLiteral("A ") + svgNum(r) + u' ' + svgNum(r) + QStringLiteral(" 0 ");
    // Flag 1 draws towards growing angles, which is clockwise because y points down in SVG.
    const QString sweepFlag = sweep >= 0 ? QStringLiteral("1") : QStringLiteral("0");
    if (std::fabs(sweep) >= kArcFullTurn) {
        // Two half turns: one arc command cannot end where it starts.
        const double m = s + (sweep >= 0 ? std::numbers::pi : -std::numbers::pi);
        text += radii + QStringLiteral("1 ") + sweepFlag + u' ' + svgNum(cx + r * std::cos(m)) +
                u' ' + svgNum(cy + r * std::sin(m)) + u' ' + radii + QStringLiteral("1 ") +
                sweepFlag + u' ' + svgNum(sx) + u' ' + svgNum(sy);
    } else {
        const double e = (startAngle + sweep) * toRadians;
        // Two points on a circle are joined by a short and a long arc. A sweep of 270 needs the
        // long one; with "0 " here the remaining 90 degrees would be drawn instead.
        text += radii + (std::fabs(sweep) > 180 ? QStringLiteral("1 ") : QStringLiteral("0 ")) +
                sweepFlag + u' ' + svgNum(cx + r * std::cos(e)) + u' ' +
                svgNum(cy + r * std::sin(e));
    }
    // The close runs back to the centre when the path began there, and otherwise straight across
    // to the start of the arc.
    if (filled)
        text += QStringLiteral(" Z");
    return text;
}

// Example: the points (0, 1) and (1, 0) in a 1 by 1 space give "M 0 1 L 1 0 L 1 1 L 0 1 Z": along
// the series, down at the last x, back along the bottom and closed.
QString svgAreaPath(const std::vector<SvgPoint>& points, const SvgCoordSpace& space)
{
    if (points.empty())
        return {};
    const QString h = svgNum(space.height);
    QString data = QStringLiteral("M ") + svgNum(points.front().x * space.width) + u' ' +
                   svgNum(points.front().y * space.height) + u' ';
    for (std::size_t i = 1; i < points.size(); ++i)
        data += QStringLiteral("L ") + svgNum(points[i].x * space.width) + u' ' +
                svgNum(points[i].y * space.height) + u' ';
    return data + QStringLiteral("L ") + svgNum(points.back().x * space.width) + u' ' + h +
           QStringLiteral(" L ") + svgNum(points.front().x * space.width) + u' ' + h +
           QStringLiteral(" Z");
}

SvgShapes::SvgShapes(WebNodeArena& nodes, WebPageState& page)
    : m_nodes(nodes)
    , m_page(page)
{}

WebNode* SvgShapes::surface(const QuorlElement& element)
{
    const SvgCoordSpace space = SvgCoordSpace::of(element);
    const std::vector<WebNode*> built = shapes(element, space);
    // Without shapes the parent gets no empty `svg`, and nothing is recorded for drawing.
    if (built.empty())
        return nullptr;
    wireDraw(element, built);
    WebNode* svg = m_nodes.make(QStringLiteral("svg"));
    svg->tagPinned = true;
    svg->attributes.set(QStringLiteral("viewBox"), space.viewBox());
    svg->attributes.set(QStringLiteral("preserveAspectRatio"), QStringLiteral("none"));
    // Passes on the size of the space, such as "100 50", from which the stretch of each axis can
    // be worked out. Only round dots need it, as their radii are multiplied by `--rkx` and
    // `--rky`.
    if (shapesHaveRoundDot(built))
        svg->attributes.set(QStringLiteral("data-quorl-aspect"),
                            svgNum(space.width) + u' ' + svgNum(space.height));
    svg->styles.set(QStringLiteral("position"), QStringLiteral("absolute"));
    svg->styles.set(QStringLiteral("inset"), QStringLiteral("0"));
    svg->styles.set(QStringLiteral("width"), QStringLiteral("100%"));
    svg->styles.set(QStringLiteral("height"), QStringLiteral("100%"));
    // A stroke along the edge of the space lies half outside it, and an inline `svg` would cut
    // that half off by default.
    svg->styles.set(QStringLiteral("overflow"), QStringLiteral("visible"));
    svg->children = built;
    return svg;
}

std::vector<WebNode*> SvgShapes::shapes(const QuorlElement& element, const SvgCoordSpace& space)
{
    const QString name = element.hasName() ? element.name() : QString();
    // Handled apart from the others because a series can give several nodes, or none.
    if (name == u"*Points")
        return points(element, space);
    WebNode* node = nullptr;
    if (name == u"*Line")
        node = line(element, space);
    else if (name == u"*Circle")
        node = circle(element, space);
    else if (name == u"*Arc")
        node = arc(element, space);
    else if (name == u"*Polygon")
        node = polygon(element, space);
    else if (name == u"*Path")
        node = path(element);
    // A builder's null becomes an empty list, so callers can use every entry without a check.
    return node ? std::vector<WebNode*>{node} : std::vector<WebNode*>{};
}

// A line has no area to fill, so without a stroke there is nothing to show. The defaults run from
// the top left corner to the bottom right one: in a 200 by 100 space, from 0 0 to 200 100.
WebNode* SvgShapes::line(const QuorlElement& element, const SvgCoordSpace& space)
{
    const SvgPaint paint = SvgPaint::of(element, false);
    if (!paint.hasStroke())
        return nullptr;
    WebNode* node = m_nodes.make(QStringLiteral("line"));
    node->attributes.set(QStringLiteral("x1"),
                         svgNum(shapeNumberOr(element, QStringLiteral("x1"), 0) * space.width));
    node->attributes.set(QStringLiteral("y1"),
                         svgNum(shapeNumberOr(element, QStringLiteral("y1"), 0) * space.height));
    node->attributes.set(QStringLiteral("x2"),
                         svgNum(shapeNumberOr(element, QStringLiteral("x2"), 1) * space.width));
    node->attributes.set(QStringLiteral("y2"),
                         svgNum(shapeNumberOr(element, QStringLiteral("y2"), 1) * space.height));
    paint.applyTo(node->attributes);
    return node;
}

WebNode* SvgShapes::circle(const QuorlElement& element, const SvgCoordSpace& space)
{
    WebNode* node = m_nodes.make(QStringLiteral("ellipse"));
    node->attributes.set(QStringLiteral("cx"),
                         svgNum(shapeNumberOr(element, QStringLiteral("cx"), 0.5) * space.width));
    node->attributes.set(QStringLiteral("cy"),
                         svgNum(shapeNumberOr(element, QStringLiteral("cy"), 0.5) * space.height));
    SvgPaint::of(element, true).applyTo(node->attributes);
    // The radius is a fraction of the shorter side: the default 0.5 in a 200 by 100 space gives
    // 50, a circle that just fits the height.
    return roundDot(node, shapeNumberOr(element, QStringLiteral("r"), 0.5) *
                              std::min(space.width, space.height));
}

// Writes the radii as styles because they are calculated: 3 becomes "calc(var(--rkx, 1) * 3px)".
// Until the variables are set, the factor 1 leaves the dot to stretch with the surface. The page
// flag must be raised here, since both kinds of dots come through this method.
WebNode* SvgShapes::roundDot(WebNode* node, double radius)
{
    m_page.hasRoundDots = true;
    node->styles.set(QStringLiteral("rx"), QStringLiteral("calc(var(--rkx, 1) * ") +
                                               svgNum(radius) + QStringLiteral("px)"));
    node->styles.set(QStringLiteral("ry"), QStringLiteral("calc(var(--rky, 1) * ") +
                                               svgNum(radius) + QStringLiteral("px)"));
    return node;
}

WebNode* SvgShapes::arc(const QuorlElement& element, const SvgCoordSpace& space)
{
    const double strokeWidth = shapeNumberOr(element, QStringLiteral("strokeWidth"), 0);
    const std::optional<Value> valueNow = arcValueNow(element);
    // `value` is a fraction of a full turn and wins over `sweep`: 0.25 gives 90 degrees. One that
    // cannot be read as a number counts as 0.
    const double sweep =
        valueNow
            ? (ElementRead::parseNumber(*valueNow).value_or(Value(std::int64_t(0))).toNumber()) *
                  360
            : shapeNumberOr(element, QStringLiteral("sweep"), 0);
    const double startAngle = shapeNumberOr(element, QStringLiteral("startAngle"), -90);
    // The raw parameter is compared, so only a plain true counts; a missing one or a variable
    // leaves the centre out.
    const bool useCenter = ElementRead::rawAt(element, QStringLiteral("useCenter")) == Value(true);
    const double cx = shapeNumberOr(element, QStringLiteral("cx"), 0.5) * space.width;
    const double cy = shapeNumberOr(element, QStringLiteral("cy"), 0.5) * space.height;
    const double r =
        shapeNumberOr(element, QStringLiteral("r"), 0.5) * std::min(space.width, space.height);

    // The sources that follow variables; `sweep` counts only when `value` does not.
    const std::optional<Value> valueSource = paintReactiveRaw(element, QStringLiteral("value"));
    const std::optional<Value> sweepSource =
        valueSource ? std::nullopt : paintReactiveRaw(element, QStringLiteral("sweep"));
    const std::optional<Value> startSource =
        paintReactiveRaw(element, QStringLiteral("startAngle"));
    const bool reactive = valueSource || sweepSource || startSource;

    // A sweep taken from `value` has not passed through shapeNumberOr and may still be infinite or
    // NaN.
    const bool sweepDrawn = std::isfinite(sweep) && sweep != 0;
    // A radius that is not positive drops the arc even when it follows variables, because the
    // record keeps the radius as a fixed number. A sweep of 0 drops only a fixed arc.
    if (!(r > 0) || (!sweepDrawn && !reactive))
        return nullptr;
    const SvgPaint paint = SvgPaint::of(element, !(strokeWidth > 0));
    // Path and paint must agree: an arc with a stroke stays open at its ends, and one without is
    // closed as an area.
    const bool filled = !paint.hasStroke();
    if (std::fabs(sweep) >= kArcFullTurn && !reactive) {
        // A fixed full turn needs no path. The radius is a plain attribute here, so this circle
        // stretches with the box as the path form does, unlike one from roundDot.
        WebNode* node = m_nodes.make(QStringLiteral("circle"));
        node->attributes.set(QStringLiteral("cx"), svgNum(cx));
        node->attributes.set(QStringLiteral("cy"), svgNum(cy));
        node->attributes.set(QStringLiteral("r"), svgNum(r));
        paint.applyTo(node->attributes);
        return node;
    }
    // An arc that follows variables is a path even at 0 or a full turn, so the page script can
    // draw it once its value changes.
    WebNode* node = m_nodes.make(QStringLiteral("path"));
    // The text is empty for a sweep of 0; the node is still needed as the target of the record.
    node->attributes.set(QStringLiteral("d"),
                         svgArcPath(cx, cy, r, sweep, startAngle, filled, useCenter));
    paint.applyTo(node->attributes);
    if (!reactive)
        return node;

    // The record repeats what svgArcPath was given, with sources in place of the numbers that can
    // change. If `value` follows variables but is null now, the record holds both its source and
    // the fixed `sweep` the path was just drawn with.
    WebReactiveArc record;
    record.node = node;
    if (valueSource)
        record.value = *valueSource;
    else if (valueNow)
        record.value =
            Value(ElementRead::parseNumber(*valueNow).value_or(Value(std::int64_t(0))).toNumber());
    if (sweepSource)
        record.sweep = *sweepSource;
    else if (!valueNow)
        record.sweep = Value(shapeNumberOr(element, QStringLiteral("sweep"), 0));
    record.startAngle = startSource ? *startSource : Value(startAngle);
    record.cx = cx;
    record.cy = cy;
    record.r = r;
    record.filled = filled;
    record.useCenter = useCenter;
    m_page.reactiveArcs.push_back(std::move(record));
    // A node named in a record is also entered here; wireDraw keeps the same rule.
    m_page.addressedNodes.insert(node);
    return node;
}

WebNode* SvgShapes::polygon(const QuorlElement& element, const SvgCoordSpace& space)
{
    const std::vector<SvgPoint> points =
        pointListOfParam(ElementRead::read(element, QStringLiteral("points")).value_or(Value()));
    if (points.size() < 2)
        return nullptr;
    // Only a plain false opens the outline. A missing `closed` or a variable keeps the polygon.
    const bool open = ElementRead::rawAt(element, QStringLiteral("closed")) == Value(false);
    WebNode* node = m_nodes.make(open ? QStringLiteral("polyline") : QStringLiteral("polygon"));
    node->attributes.set(QStringLiteral("points"), svgPointsAttr(points, space));
    SvgPaint::of(element, true).applyTo(node->attributes);
    return node;
}

WebNode* SvgShapes::path(const QuorlElement& element)
{
    const std::optional<QString> data = ElementRead::strAt(element, QStringLiteral("d"));
    if (!data || data->isEmpty())
        return nullptr;
    WebNode* node = m_nodes.make(QStringLiteral("path"));
    // The data is not scaled, so its coordinates must already be in the units of the `viewBox`.
    // Without the attribute below, SVG's own default rule, nonzero, applies.
    node->attributes.set(QStringLiteral("d"), *data);
    if (ElementRead::strAt(element, QStringLiteral("fillRule")) == u"evenOdd")
        node->attributes.set(QStringLiteral("fill-rule"), QStringLiteral("evenodd"));
    SvgPaint::of(element, false).applyTo(node->attributes);
    return node;
}

std::vector<WebNode*> SvgShapes::points(const QuorlElement& element, const SvgCoordSpace& space)
{
    const std::vector<SvgPoint> points = resolvePointsParam(element);
    // `points` wins over `values` in resolvePointsParam, so changing values are followed only when
    // `points` is absent.
    const std::optional<Value> live = ElementRead::hasAt(element, QStringLiteral("points"))
                                          ? std::nullopt
                                          : paintReactiveRaw(element, QStringLiteral("values"));
    // A series that follows variables goes on without points, so that the nodes carrying its
    // bindings exist before the first values arrive.
    if (points.empty() && !live)
        return {};
    const QString mode =
        ElementRead::strAt(element, QStringLiteral("mode")).value_or(QStringLiteral("line"));
    const SvgPaint paint = SvgPaint::of(element, false);
    std::vector<WebNode*> nodes;

    if (mode == u"scatter") {
        // Taken in units of the `viewBox` as it stands, not as a fraction of the space like the
        // radius of a circle.
        const double radius = shapeNumberOr(element, QStringLiteral("dotRadius"), 3);
        // A dot is drawn by its fill alone, so a colour given only as the stroke is used for it.
        // As no stroke is written, wireDraw passes the dots over.
        const QString fill = paint.fill.value_or(paint.stroke.value_or(QStringLiteral("#000000")));
        for (const SvgPoint& point : points) {
            WebNode* dot = m_nodes.make(QStringLiteral("ellipse"));
            dot->attributes.set(QStringLiteral("cx"), svgNum(point.x * space.width));
            dot->attributes.set(QStringLiteral("cy"), svgNum(point.y * space.height));
            dot->attributes.set(QStringLiteral("fill"), fill);
            dot->attributes.set(QStringLiteral("vector-effect"),
                                QStringLiteral("non-scaling-stroke"));
            nodes.push_back(roundDot(dot, radius));
        }
        return nodes;
    }

    const QString w = svgNum(space.width);
    const QString h = svgNum(space.height);
    if (mode == u"area") {
        WebNode* area = m_nodes.make(QStringLiteral("path"));
        area->attributes.set(QStringLiteral("d"), svgAreaPath(points, space));
        // Without a fill of its own, the area takes the line's colour at an alpha of 0.18. `color`
        // is chosen over `stroke` whenever it is present; if no colour comes out, the area is not
        // filled.
        std::optional<QString> fill = paint.fill;
        if (!fill) {
            const QString from = ElementRead::hasAt(element, QStringLiteral("color"))
                                     ? QStringLiteral("color")
                                     : QStringLiteral("stroke");
            if (const std::optional<Value> colour = ElementRead::read(element, from))
                fill = CssValueParser::rgba(*colour, 0.18);
        }
        area->attributes.set(QStringLiteral("fill"), fill.value_or(QStringLiteral("none")));
        // Keeps the sides and the bottom free of a line. The series itself is outlined by the
        // polyline below, which is added later and so painted on top.
        area->attributes.set(QStringLiteral("stroke"), QStringLiteral("none"));
        if (live)
            area->bindings.push_back(shapeAttributeBinding(QStringLiteral("d"), *live,
                                                           QStringLiteral("R$svg.area($1, ") + w +
                                                               QStringLiteral(", ") + h + u')'));
        nodes.push_back(area);
    }
    // Mode "line" gets its polyline even when the paint has no stroke; other modes reaching this
    // point need one.
    if (paint.hasStroke() || mode == u"line") {
        WebNode* polyline = m_nodes.make(QStringLiteral("polyline"));
        polyline->attributes.set(QStringLiteral("points"), svgPointsAttr(points, space));
        paint.applyTo(polyline->attributes);
        // Must follow applyTo to replace a fill set there; otherwise the space between the line
        // and the chord joining its ends would be filled.
        polyline->attributes.set(QStringLiteral("fill"), QStringLiteral("none"));
        if (live)
            polyline->bindings.push_back(shapeAttributeBinding(
                QStringLiteral("points"), *live,
                QStringLiteral("R$svg.poly($1, ") + w + QStringLiteral(", ") + h + u')'));
        nodes.push_back(polyline);
    }
    return nodes;
}

void SvgShapes::wireDraw(const QuorlElement& element, const std::vector<WebNode*>& shapes)
{
    const std::optional<Value> source = paintReactiveRaw(element, QStringLiteral("draw"));
    const double fraction = SvgPaint::of(element).draw;
    // A fixed, complete stroke needs no script. One that follows a variable is recorded even at 1,
    // as it may fall later.
    if (!source && fraction == 1)
        return;
    for (WebNode* shape : shapes) {
        const QString* stroke = shape->attributes.find(u"stroke");
        if (!stroke || *stroke == u"none")
            continue;
        // A fixed fraction such as 0.5 goes in with a null source; a source goes in together with
        // its fraction of now.
        m_page.dashRecords.push_back(WebDashRecord{shape, source.value_or(Value()), fraction});
        m_page.addressedNodes.insert(shape);
    }
}

} // namespace quorl
