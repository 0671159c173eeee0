/*
 * Builds box decorations, borders and shadows from markup objects. parseDecoration first asks
 * dashedSideOf whether the border is dashed: a solid one goes through parseBoxBorder into the box
 * decoration, while a dashed one is kept out of it and given to a QuorlDashedDecoration that wraps
 * it. Optional parts stay at their defaults when their key is absent, but a gradient that fails to
 * parse ends the whole call with its error.
 */
#include "render/values/decoration_parsers.h"

#include "render/dashed_decoration.h"
#include "render/quorl_params.h"
#include "render/values/enum_parsers.h"
#include "render/values/geometry_parsers.h"
#include "render/values/gradient_parsers.h"
#include "render/values/image_parsers.h"
#include "render/values/object_reads.h"

#include "toolkit/painting/paint.h"

namespace quorl {

namespace {

using objectReads::nested;
using objectReads::number;
using objectReads::tagOf;

// A line and its dash pattern. The style of `side` is left at its default, since the dashing is
// carried by the two lengths and by the decoration type chosen in parseDecoration.
struct DashedSide {
    tk::BorderSide side;
    double dashLength = 4.0;
    double dashGap = 3.0;
};

// The dashed side of a border written in the "all" form or as "fromBorderSide"; nothing for
// every other border, which is drawn solid.
std::optional<DashedSide> dashedSideOf(const QuorlParamsRef& border)
{
    if (!border)
        return std::nullopt;
    // A border without a form counts as "all", so {style: "dashed", width: 2} is dashed: black, 2
    // wide, with dashes of 4 and gaps of 3. Forms with separate edges leave `side` null and are
    // never dashed.
    const QString form = border->get<QString>(Value(0)).value_or(u"all"_qs);
    QuorlParamsRef side;
    if (form == u"fromBorderSide")
        side = nested(*border, u"side"_qs);
    else if (form == u"all")
        side = border;
    // An absent style is an empty optional, which compares unequal to "dashed", so such a border
    // stays solid.
    if (!side || side->get<QString>(Value(u"style"_qs)) != u"dashed"_qs)
        return std::nullopt;
    DashedSide dashed;
    dashed.side.color = side->getColor(Value(u"color"_qs)).value_or(tk::Color(0xFF000000u));
    dashed.side.width = number(*side, Value(u"width"_qs), 1.0);
    dashed.side.strokeAlign = number(*side, Value(u"strokeAlign"_qs), tk::kStrokeAlignInside);
    dashed.dashLength = number(*side, Value(u"dashLength"_qs), 4.0);
    dashed.dashGap = number(*side, Value(u"dashGap"_qs), 3.0);
    return dashed;
}

// A nested side, or no line on that edge.
tk::BorderSide sideOf(const QuorlParams& object, const QString& key)
{
    if (QuorlParamsRef side = nested(object, key))
        return QuorlValueParser::parseBorderSide(*side);
    return tk::BorderSide::none();
}

} // namespace

Result<tk::DecorationPtr> QuorlValueParser::parseDecoration(const QuorlParams& object)
{
    const QuorlParamsRef border = nested(object, u"border"_qs);
    const std::optional<DashedSide> dashed = dashedSideOf(border);

    tk::BoxDecoration::Props props;
    // A dashed border must not be set here too, or the base decoration would carry a solid line
    // under the dashes.
    if (border && !dashed)
        props.border = parseBoxBorder(*border);
    if (QuorlParamsRef radius = nested(object, u"borderRadius"_qs))
        props.borderRadius = parseBorderRadius(*radius);
    props.color = object.getColor(Value(u"color"_qs));
    if (QuorlParamsRef image = nested(object, u"image"_qs))
        props.image = parseDecorationImage(*image);
    if (QuorlParamsRef shadows = nested(object, u"boxShadow"_qs))
        props.boxShadow = parseListBoxShadow(*shadows);
    if (QuorlParamsRef gradient = nested(object, u"gradient"_qs)) {
        Result<tk::Gradient> parsed = parseGradient(*gradient);
        // The partly filled props are dropped, and the caller gets the gradient's own error.
        if (!parsed)
            return tl::unexpected(parsed.error());
        props.gradient = std::move(*parsed);
    }
    if (auto mode = object.get<QString>(Value(u"backgroundBlendMode"_qs)))
        props.backgroundBlendMode = parseBlendMode(*mode);
    if (auto shape = object.get<QString>(Value(u"shape"_qs)))
        props.shape = parseBoxShape(*shape);

    // Copied before `props` is moved into the base decoration, because the dashed wrapper needs
    // the radius afterwards.
    const std::optional<tk::BorderRadius> radius = props.borderRadius;
    auto base = std::make_shared<const tk::BoxDecoration>(std::move(props));
    if (!dashed)
        return base;
    // The wrapper keeps the base, with its fill, image and shadows, and receives the radius
    // separately so that the dashes can follow the same corners.
    return std::make_shared<const QuorlDashedDecoration>(
        std::move(base), dashed->side, dashed->dashLength, dashed->dashGap, radius);
}

std::shared_ptr<const tk::BoxBorder> QuorlValueParser::parseBoxBorder(const QuorlParams& object)
{
    const QString form = tagOf(object);
    if (form == u"directional" || form == u"fromSTEB") {
        return std::make_shared<const tk::BorderDirectional>(
            sideOf(object, u"top"_qs), sideOf(object, u"start"_qs), sideOf(object, u"end"_qs),
            sideOf(object, u"bottom"_qs));
    }
    if (form == u"fromLTRB") {
        // The arguments run clockwise from the top, not in the left, top, right, bottom order of
        // the form's name. All four have the same type, so a swap would compile and put lines on
        // the wrong edges.
        return std::make_shared<const tk::Border>(
            sideOf(object, u"top"_qs), sideOf(object, u"right"_qs), sideOf(object, u"bottom"_qs),
            sideOf(object, u"left"_qs));
    }
    // A missing `side` gives no line on any edge, unlike the "all" form below, which draws a black
    // line of width 1 by default.
    if (form == u"fromBorderSide")
        return tk::Border::all(sideOf(object, u"side"_qs));
    if (form == u"symmetric")
        return tk::Border::symmetric(sideOf(object, u"vertical"_qs),
                                     sideOf(object, u"horizontal"_qs));
    // Reached by "all" and by any form not matched above: the border object itself describes the
    // one side used on all four edges.
    tk::BorderSide side;
    side.color = object.getColor(Value(u"color"_qs)).value_or(tk::Color(0xFF000000u));
    side.width = number(object, Value(u"width"_qs), 1.0);
    if (auto style = object.get<QString>(Value(u"style"_qs)))
        side.style = parseBorderStyle(*style);
    side.strokeAlign = number(object, Value(u"strokeAlign"_qs), tk::kStrokeAlignInside);
    return tk::Border::all(side);
}

tk::BoxShadow QuorlValueParser::parseBoxShadow(const QuorlParams& object)
{
    tk::BoxShadow shadow;
    shadow.color = object.getColor(Value(u"color"_qs)).value_or(tk::Color(0xFF000000u));
    // Read as a plain Value because parseOffset takes the value in whatever form it was written;
    // without it the shadow keeps its default offset.
    if (auto offset = object.get<Value>(Value(u"offset"_qs)))
        shadow.offset = parseOffset(*offset);
    shadow.blurRadius = number(object, Value(u"blurRadius"_qs), 0.0);
    shadow.spreadRadius = number(object, Value(u"spreadRadius"_qs), 0.0);
    if (auto style = object.get<QString>(Value(u"blurStyle"_qs)))
        shadow.blurStyle = parseBlurStyle(*style);
    return shadow;
}

std::vector<tk::BoxShadow> QuorlValueParser::parseListBoxShadow(const QuorlParams& object)
{
    std::vector<tk::BoxShadow> shadows;
    for (std::size_t i = 0; i < object.positionalCount(); ++i) {
        // Each item is resolved before its type is tested. Items that are not objects are skipped,
        // so a list of shadow, number, shadow gives two shadows in their written order.
        const Value item = resolveQuorlParamValue(object.rawValue(Value(std::int64_t(i))));
        if (auto shadow = item.hostAs<const QuorlParams>())
            shadows.push_back(parseBoxShadow(*shadow));
    }
    return shadows;
}

tk::BlurStyle QuorlValueParser::parseBlurStyle(QStringView text)
{
    if (text == u"solid")
        return tk::BlurStyle::solid;
    if (text == u"outer")
        return tk::BlurStyle::outer;
    if (text == u"inner")
        return tk::BlurStyle::inner;
    // "normal" and every unknown name end here.
    return tk::BlurStyle::normal;
}

tk::BoxShape QuorlValueParser::parseBoxShape(QStringView text)
{
    // Anything but the exact text "circle" is a rectangle.
    return text == u"circle" ? tk::BoxShape::circle : tk::BoxShape::rectangle;
}

} // namespace quorl
