/*
 * Reads the fill and stroke of one shape and writes them as SVG attributes. SvgPaint::of settles
 * fallbacks and bad values first, and applyTo then relies on effectiveStrokeWidth, through
 * hasStroke, to decide whether stroke attributes are written. The `draw` fraction is only read and
 * limited here; applyTo does not write it.
 */
#include "web_render/builders/paint/svg_paint.h"

#include "web_render/builders/paint/svg_paint_props.h"
#include "web_render/css_value_parser.h"
#include "web_render/element_read.h"
#include "web_render/web_node.h"

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

// Null and unset both give none, so the `color` fallback applies to either.
std::optional<QString> svgPaintColourOf(const QuorlElement& element, const QString& key)
{
    const std::optional<Value> value = ElementRead::read(element, key);
    if (!value || value->isNull())
        return std::nullopt;
    return CssValueParser::color(*value);
}

} // namespace

SvgPaint SvgPaint::of(const QuorlElement& element, bool colorMeansFill)
{
    SvgPaint paint;
    const std::optional<QString> colour = svgPaintColourOf(element, QStringLiteral("color"));
    paint.fill = svgPaintColourOf(element, QStringLiteral("fill"));
    // `color` fills in for one side only: with colorMeansFill it leaves the stroke unset, and
    // without it the fill.
    if (!paint.fill && colorMeansFill)
        paint.fill = colour;
    paint.stroke = svgPaintColourOf(element, QStringLiteral("stroke"));
    if (!paint.stroke && !colorMeansFill)
        paint.stroke = colour;
    paint.strokeWidth = ElementRead::doubleAt(element, QStringLiteral("strokeWidth")).value_or(0);
    // NaN becomes 0, so effectiveStrokeWidth decides by the stroke colour alone.
    if (std::isnan(paint.strokeWidth))
        paint.strokeWidth = 0;
    const std::optional<QString> cap = ElementRead::strAt(element, QStringLiteral("cap"));
    // Other words are dropped and the default stays.
    if (cap == u"round" || cap == u"square")
        paint.cap = *cap;
    const std::optional<QString> join = ElementRead::strAt(element, QStringLiteral("join"));
    if (join == u"round" || join == u"bevel")
        paint.join = *join;
    const double draw = ElementRead::doubleAt(element, QStringLiteral("draw")).value_or(1);
    // NaN draws nothing, while a missing `draw` means the full stroke; 1.5 is limited to 1.
    paint.draw = std::isnan(draw) ? 0 : std::clamp(draw, 0.0, 1.0);
    return paint;
}

double SvgPaint::effectiveStrokeWidth() const
{
    if (strokeWidth > 0)
        return strokeWidth;
    return stroke ? 1 : 0;
}

void SvgPaint::applyTo(OrderedTextMap& attributes) const
{
    attributes.set(QStringLiteral("fill"), fill.value_or(QStringLiteral("none")));
    if (!hasStroke())
        return;
    // A width without a stroke colour borrows the fill, then black: strokeWidth 2 with only a red
    // fill gives a red outline.
    attributes.set(QStringLiteral("stroke"),
                   stroke.value_or(fill.value_or(QStringLiteral("#000000"))));
    attributes.set(QStringLiteral("stroke-width"), svgNum(effectiveStrokeWidth()));
    attributes.set(QStringLiteral("vector-effect"), QStringLiteral("non-scaling-stroke"));
    if (cap != u"butt")
        attributes.set(QStringLiteral("stroke-linecap"), cap);
    if (join != u"miter")
        attributes.set(QStringLiteral("stroke-linejoin"), join);
}

} // namespace quorl
