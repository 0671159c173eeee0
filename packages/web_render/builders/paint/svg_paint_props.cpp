/*
 * Turns element parameters into the numbers, points and strings that SVG markup needs. Lists are
 * parsed leniently, with unusable items skipped, and an empty result means that nothing usable was
 * given. Points are held as fractions and scaled to the view box when svgPointsAttr writes them.
 */
#include "web_render/builders/paint/svg_paint_props.h"

#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "web_render/element_read.h"
#include "web_render/number_format.h"

#include <algorithm>
#include <cmath>

namespace quorl {

SvgCoordSpace SvgCoordSpace::of(const QuorlElement& element)
{
    SvgCoordSpace space;
    const std::vector<SvgPoint> points =
        pointListOfParam(ElementRead::read(element, QStringLiteral("viewBox")).value_or(Value()));
    if (points.empty())
        return space;
    // Each side is checked alone; a zero or negative one keeps its default.
    if (points.front().x > 0)
        space.width = points.front().x;
    if (points.front().y > 0)
        space.height = points.front().y;
    return space;
}

QString SvgCoordSpace::viewBox() const
{
    return QStringLiteral("0 0 ") + svgNum(width) + u' ' + svgNum(height);
}

std::vector<double> numListOfParam(const Value& value)
{
    std::vector<double> numbers;
    if (!value.isList())
        return numbers;
    for (const Value& item : *value.toList()) {
        if (item.isNumber())
            numbers.push_back(item.toNumber());
    }
    return numbers;
}

std::vector<SvgPoint> pointListOfParam(const Value& value)
{
    std::vector<SvgPoint> points;
    if (!value.isList() || value.toList()->empty())
        return points;
    const ValueList& items = *value.toList();
    // The first item decides the format for the whole list: [[0, 1], [2, 3]] or the flat [0, 1, 2,
    // 3], which give the same two points.
    if (items.front().isList()) {
        for (const Value& item : items) {
            if (!item.isList() || item.toList()->size() < 2)
                continue;
            const Value& x = item.toList()->at(0);
            const Value& y = item.toList()->at(1);
            if (x.isNumber() && y.isNumber())
                points.push_back(SvgPoint{x.toNumber(), y.toNumber()});
        }
        return points;
    }
    const std::vector<double> numbers = numListOfParam(value);
    // Non-numbers are already gone, so pairs form from the numbers left, and an odd last one is
    // dropped.
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
        points.push_back(SvgPoint{numbers[i], numbers[i + 1]});
    return points;
}

std::vector<SvgPoint> seriesPoints(const std::vector<double>& values)
{
    std::vector<SvgPoint> points;
    // A single value would make the divisor below 0.
    if (values.size() < 2)
        return points;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    double span = *high - *low;
    // A flat series would divide by zero; with a span of 1 its points lie at y = 1, the bottom
    // edge.
    if (span == 0 || std::fabs(span) < 1e-9)
        span = 1;
    const double last = static_cast<double>(values.size() - 1);
    points.reserve(values.size());
    // SVG's y axis points down, so the values are flipped: 10, 20, 30 become (0, 1), (0.5, 0.5),
    // (1, 0).
    for (std::size_t i = 0; i < values.size(); ++i)
        points.push_back(SvgPoint{static_cast<double>(i) / last, 1 - (values[i] - *low) / span});
    return points;
}

std::vector<SvgPoint> resolvePointsParam(const QuorlElement& element)
{
    std::vector<SvgPoint> points =
        pointListOfParam(ElementRead::read(element, QStringLiteral("points")).value_or(Value()));
    // Explicit points win; `values` is used only when they give none.
    if (!points.empty())
        return points;
    return seriesPoints(
        numListOfParam(ElementRead::read(element, QStringLiteral("values")).value_or(Value())));
}

QString svgPointsAttr(const std::vector<SvgPoint>& points, const SvgCoordSpace& space)
{
    QString text;
    text.reserve(static_cast<qsizetype>(points.size()) * 12);
    for (const SvgPoint& point : points) {
        if (!text.isEmpty())
            text += u' ';
        // In a space of 200 by 100 the point (0.5, 0.25) is written as 100,25.
        text += svgNum(point.x * space.width) + u',' + svgNum(point.y * space.height);
    }
    return text;
}

// Returns the unevaluated parameter when it is a variable or a reactive expression, and none for
// constants, so callers add bindings only where something can change.
std::optional<Value> paintReactiveRaw(const QuorlElement& element, const QString& name)
{
    std::optional<Value> raw = ElementRead::rawAt(element, name);
    if (!raw)
        return std::nullopt;
    if (quorlVariableOf(*raw))
        return raw;
    if (const auto expression = raw->hostAs<QuorlExpressionContext>();
        expression && expression->isReactive())
        return raw;
    return std::nullopt;
}

QString svgNum(double value)
{
    return WebNumber::svg(value);
}

// Anything that is not a number is written as 0.
QString svgNum(const Value& value)
{
    return WebNumber::svg(value.isNumber() ? value.toNumber() : 0);
}

} // namespace quorl
