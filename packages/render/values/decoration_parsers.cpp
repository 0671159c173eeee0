#include "render/values/decoration_parsers.h"

#include "render/quorl_params.h"
#include "render/values/enum_parsers.h"
#include "render/values/geometry_parsers.h"
#include "render/values/gradient_parsers.h"
#include "render/values/object_reads.h"

#include "toolkit/painting/borders.h"

namespace quorl {

using objectReads::nested;
using objectReads::number;
using objectReads::tagOf;

namespace {

tk::BorderSide sideUnder(const QuorlParams& object, const QString& key)
{
    const QuorlParamsRef side = nested(object, key);
    return side ? QuorlValueParser::parseBorderSide(*side) : tk::BorderSide::none();
}

tk::BlurStyle blurStyleOf(const QString& name)
{
    if (name == u"solid")
        return tk::BlurStyle::solid;
    if (name == u"outer")
        return tk::BlurStyle::outer;
    if (name == u"inner")
        return tk::BlurStyle::inner;
    return tk::BlurStyle::normal;
}

} // namespace

std::shared_ptr<const tk::BoxBorder> QuorlValueParser::parseBoxBorder(const QuorlParams& object)
{
    const QString form = tagOf(object);
    if (form == u"fromBorderSide")
        return tk::Border::all(sideUnder(object, u"side"_qs));
    if (form == u"symmetric")
        return tk::Border::symmetric(sideUnder(object, u"vertical"_qs),
                                     sideUnder(object, u"horizontal"_qs));
    if (form == u"fromLTRB")
        return tk::Border::only(sideUnder(object, u"top"_qs), sideUnder(object, u"right"_qs),
                                sideUnder(object, u"bottom"_qs), sideUnder(object, u"left"_qs));
    if (form == u"directional" || form == u"fromSTEB")
        return std::make_shared<const tk::BorderDirectional>(
            sideUnder(object, u"top"_qs), sideUnder(object, u"start"_qs),
            sideUnder(object, u"end"_qs), sideUnder(object, u"bottom"_qs));
    return tk::Border::all(parseBorderSide(object));
}

tk::BoxShadow QuorlValueParser::parseBoxShadow(const QuorlParams& object)
{
    tk::BoxShadow shadow;
    shadow.color = object.getColor(Value(u"color"_qs)).value_or(tk::Color(0xFF000000u));
    if (auto offset = object.get<Value>(Value(u"offset"_qs)))
        shadow.offset = parseOffset(*offset);
    shadow.blurRadius = number(object, Value(u"blurRadius"_qs), 0);
    shadow.spreadRadius = number(object, Value(u"spreadRadius"_qs), 0);
    shadow.blurStyle = blurStyleOf(object.getValue<QString>(Value(u"blurStyle"_qs)));
    return shadow;
}

std::vector<tk::BoxShadow> QuorlValueParser::parseBoxShadowList(const Value& value)
{
    std::vector<tk::BoxShadow> shadows;
    auto add = [&shadows](const Value& item) {
        if (auto object = resolveQuorlParamValue(item).hostAs<const QuorlParams>())
            shadows.push_back(parseBoxShadow(*object));
    };
    if (value.isList()) {
        for (const Value& item : *value.toList())
            add(item);
    } else if (auto object = value.hostAs<const QuorlParams>()) {
        // A "#boxShadow" object lists its shadows as positional values or as nested objects.
        for (std::size_t index = 0; index < object->positionalCount(); ++index)
            add(object->rawValue(Value(std::int64_t(index))));
        for (const QString& key : object->keys())
            add(object->rawValue(Value(key)));
    }
    return shadows;
}

tk::DecorationPtr QuorlValueParser::parseDecoration(const QuorlParams& object)
{
    tk::BoxDecoration::Props props;
    props.color = object.getColor(Value(u"color"_qs));
    if (const QuorlParamsRef border = nested(object, u"border"_qs))
        props.border = parseBoxBorder(*border);
    if (const QuorlParamsRef radius = nested(object, u"borderRadius"_qs))
        props.borderRadius = parseBorderRadius(*radius);
    if (auto shadows = object.get<Value>(Value(u"boxShadow"_qs)))
        props.boxShadow = parseBoxShadowList(*shadows);
    if (const QuorlParamsRef gradient = nested(object, u"gradient"_qs)) {
        if (auto parsed = parseGradient(*gradient))
            props.gradient = std::move(*parsed);
    }
    if (auto mode = object.get<QString>(Value(u"backgroundBlendMode"_qs)))
        props.backgroundBlendMode = parseBlendMode(*mode);
    if (object.getValue<QString>(Value(u"shape"_qs)) == u"circle")
        props.shape = tk::BoxShape::circle;
    return tk::BoxDecoration::make(std::move(props));
}

} // namespace quorl
