/*
 * Reads the shared paint parameters into a plain struct and builds toolkit paints from it. of()
 * settles which colour goes to fill or stroke and normalises the numbers; fillPaint() and
 * strokePaint() then derive their paints from those fields without touching the parameters again.
 * Both return nothing when there is nothing to draw, so callers test the optional before drawing.
 * The box they take matters just for placing a gradient.
 */
#include "render/motion/paint_props.h"

#include "render/motion/coord_space.h"

#include "render/values/enum_parsers.h"

#include "toolkit/painting/shader.h"

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {


// Maps -1..1 on both axes onto the box: with left 10 and width 200, ax 0 gives 10 + 0.5 * 200 =
// 110.
tk::Offset alignmentPoint(const tk::Rect& box, double ax, double ay)
{
    return {box.left + (ax + 1) / 2 * box.width(), box.top + (ay + 1) / 2 * box.height()};
}

// Unknown or missing text falls back to butt, the same default as the struct field.
tk::StrokeCap capOf(const QString& text)
{
    if (text == u"round")
        return tk::StrokeCap::round;
    if (text == u"square")
        return tk::StrokeCap::square;
    return tk::StrokeCap::butt;
}

tk::StrokeJoin joinOf(const QString& text)
{
    if (text == u"round")
        return tk::StrokeJoin::round;
    if (text == u"bevel")
        return tk::StrokeJoin::bevel;
    return tk::StrokeJoin::miter;
}

} // namespace

tk::Shader quorlLinearGradient(const tk::Rect& box, tk::Color from, tk::Color to, double degrees)
{
    const double a = degrees * kQuorlRadiansPerDegree;
    const double c = std::cos(a);
    const double s = std::sin(a);
    // The angle is applied in alignment units, so it stretches with the box: 45 degrees on a 200 x
    // 100 box runs about 141 across and 71 down. At 90 degrees the line goes from top centre to
    // bottom centre.
    return tk::Shader::linear(alignmentPoint(box, -c, -s), alignmentPoint(box, c, s), {from, to});
}

QuorlPaintProps QuorlPaintProps::of(const QuorlParams& params, bool colorMeansFill)
{
    const auto color = [&params](const char16_t* key) {
        return params.getColor(Value(QString::fromUtf16(key)));
    };
    const auto number = [&params](const char16_t* key, double fallback) {
        return params.getValue<double>(Value(QString::fromUtf16(key)), fallback);
    };
    QuorlPaintProps props;
    const std::optional<tk::Color> plain = color(u"color");
    props.fill = color(u"fill");
    props.stroke = color(u"stroke");
    // The plain colour lands in one slot, and just when the specific key left it empty.
    if (colorMeansFill && !props.fill)
        props.fill = plain;
    if (!colorMeansFill && !props.stroke)
        props.stroke = plain;
    props.strokeWidth = number(u"strokeWidth", 0);
    props.cap = capOf(params.getValue<QString>(Value(u"cap"_qs)));
    props.join = joinOf(params.getValue<QString>(Value(u"join"_qs)));
    props.gradientFrom = color(u"gradientFrom");
    props.gradientTo = color(u"gradientTo");
    props.gradientAngle = number(u"gradientAngle", 0);
    props.blur = number(u"blur", 0);
    if (const std::optional<QString> mode = params.get<QString>(Value(u"blendMode"_qs)))
        props.blendMode = QuorlValueParser::parseBlendMode(*mode);
    props.antiAlias = params.getValue<bool>(Value(u"antiAlias"_qs), true);
    const double draw = number(u"draw", 1);
    // NaN is tested first because std::clamp would pass it through; it counts as a full stroke,
    // and 1.4 becomes 1.
    props.draw = std::isnan(draw) ? 1 : std::clamp(draw, 0.0, 1.0);
    return props;
}

double QuorlPaintProps::effectiveStrokeWidth() const
{
    if (strokeWidth > 0)
        return strokeWidth;
    return stroke ? 1 : 0;
}

// Dereferences both gradient colours, so call it after hasGradient() has returned true.
std::shared_ptr<const tk::Shader> QuorlPaintProps::shader(const tk::Rect& box) const
{
    return std::make_shared<const tk::Shader>(
        quorlLinearGradient(box, *gradientFrom, *gradientTo, gradientAngle));
}

void QuorlPaintProps::addBlur(tk::Paint& paint) const
{
    // A sigma of 0 or below leaves the paint without a mask filter.
    if (blur > 0)
        paint.maskFilter = tk::MaskFilter{.style = tk::BlurStyle::normal, .sigma = blur};
}

std::optional<tk::Paint> QuorlPaintProps::fillPaint(const tk::Rect& box) const
{
    if (!fill && !hasGradient())
        return std::nullopt;
    tk::Paint paint{.blendMode = blendMode, .antiAlias = antiAlias};
    if (hasGradient())
        paint.shader = shader(box);
    else
        paint.color = *fill;
    addBlur(paint);
    return paint;
}

std::optional<tk::Paint> QuorlPaintProps::strokePaint(const tk::Rect& box) const
{
    if (!hasStroke())
        return std::nullopt;
    tk::Paint paint{.style = tk::PaintStyle::stroke,
                    .strokeWidth = effectiveStrokeWidth(),
                    .strokeCap = cap,
                    .strokeJoin = join,
                    .blendMode = blendMode,
                    .antiAlias = antiAlias};
    // The order is the reverse of fillPaint(): here a plain stroke colour beats the gradient. With
    // a width but neither of them, the paint keeps its default colour.
    if (stroke)
        paint.color = *stroke;
    else if (hasGradient())
        paint.shader = shader(box);
    addBlur(paint);
    return paint;
}

} // namespace quorl
