/*
 * Turns markup objects into button styles, outlined borders and values that vary with the
 * interaction state. parseButtonStyle reads each property through one of three helpers: colours
 * and numbers may be plain or keyed by state, while nested objects go through mapWidgetState with
 * their own parser. The keyed forms rest on the order of quorlStateKeys, which readStateEntries
 * walks to build its entries. parseOutlinedBorder serves the `shape` property and takes its line
 * and corners from sideOf and radiusOf.
 */
#include "render/values/button_style_parsers.h"

#include "render/value_parser.h"
#include "render/values/geometry_parsers.h"
#include "render/values/object_reads.h"
#include "render/values/text_style_parsers.h"

#include "base/number_text.h"
#include "base/value_text.h"

#include "toolkit/foundation/edge_insets.h"
#include "toolkit/foundation/rrect.h"
#include "toolkit/material/button_style.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/outlined_borders.h"
#include "toolkit/text/text_style.h"

namespace quorl {

using namespace QuorlValueParser;
using namespace objectReads;

const std::vector<QuorlStateKey>& quorlStateKeys()
{
    using tk::WidgetState;
    // The order is the priority: a button both pressed and hovered takes its `pressed` value,
    // because that entry comes first. The two last rows carry no state, which is how
    // readStateEntries recognises the fallback, and `enabled` must stay before `default` to win
    // over it.
    static const std::vector<QuorlStateKey> keys{
        {{WidgetState::disabled}, u"disabled"_qs},
        {{WidgetState::error}, u"error"_qs},
        {{WidgetState::pressed}, u"pressed"_qs},
        {{WidgetState::dragged}, u"dragged"_qs},
        {{WidgetState::hovered}, u"hovered"_qs},
        {{WidgetState::focused}, u"focused"_qs},
        {{WidgetState::selected}, u"selected"_qs},
        {{WidgetState::scrolledUnder}, u"scrolledUnder"_qs},
        {tk::WidgetStateMatcher::any(), u"enabled"_qs},
        {tk::WidgetStateMatcher::any(), u"default"_qs},
    };
    return keys;
}

namespace {

// Wraps entries already in matching order. An empty list gives nothing rather than a map without
// entries, so a colour or number object that has no known state key leaves its style property
// unset.
template <class T>
std::optional<tk::WidgetStateProperty<T>>
stateMap(std::vector<std::pair<tk::WidgetStateMatcher, T>> entries)
{
    if (entries.empty())
        return std::nullopt;
    return tk::WidgetStateProperty<T>::map(std::move(entries));
}

// Unlike stateColor and stateDouble, an object without state keys still counts here:
// resolveWidgetState hands the whole object to `parser`. So a `padding` of {left: 8} holds in
// every state, while {pressed: {left: 8}} gives an entry for pressed alone.
template <class T>
std::optional<tk::WidgetStateProperty<T>>
stateObject(const QuorlParams& object, const QString& key,
            const std::function<T(const QuorlParams&)>& parser)
{
    return mapWidgetState<T>(object.get<QuorlParamsRef>(Value(key)), parser);
}

std::optional<tk::WidgetStateProperty<tk::Color>> stateColor(const QuorlParams& object,
                                                             const QString& key)
{
    // Read as a plain Value because the key may hold either one colour or an object of state keys;
    // parseWidgetStateColor tells them apart.
    if (const auto value = object.get<Value>(Value(key)))
        return parseWidgetStateColor(*value);
    return std::nullopt;
}

std::optional<tk::WidgetStateProperty<double>> stateDouble(const QuorlParams& object,
                                                           const QString& key)
{
    if (const auto value = object.get<Value>(Value(key)))
        return parseWidgetStateDouble(*value);
    return std::nullopt;
}

tk::BorderSide sideOf(const QuorlParams& object)
{
    if (const QuorlParamsRef side = nested(object, u"side"_qs))
        return parseBorderSide(*side);
    return tk::BorderSide::none();
}

// Square corners when no radius is written. The circle, linear and stadium forms never call this,
// so a `borderRadius` beside them has no effect.
tk::BorderRadius radiusOf(const QuorlParams& object)
{
    if (const QuorlParamsRef radius = nested(object, u"borderRadius"_qs))
        return parseBorderRadius(*radius);
    return tk::BorderRadius::zero();
}

} // namespace

std::optional<tk::WidgetStateProperty<tk::Color>>
QuorlValueParser::parseWidgetStateColor(const Value& value)
{
    // The object test comes first, since parseColor would turn an object it cannot read into
    // opaque black for every state.
    if (const auto object = value.hostAs<const QuorlParams>()) {
        return stateMap(
            readStateEntries<tk::Color>(*object, [](const QuorlParams& params, const Value& key) {
                return params.getColor(key);
            }));
    }
    return tk::WidgetStateProperty<tk::Color>::all(parseColor(value));
}

std::optional<tk::WidgetStateProperty<double>>
QuorlValueParser::parseWidgetStateDouble(const Value& value)
{
    if (const auto object = value.hostAs<const QuorlParams>()) {
        return stateMap(
            readStateEntries<double>(*object, [](const QuorlParams& params, const Value& key) {
                return params.get<double>(key);
            }));
    }
    // Numbers are taken directly; other values go through their text form, so "12" and 12 both
    // give 12 in every state.
    if (value.isNumber())
        return tk::WidgetStateProperty<double>::all(value.toNumber());
    return tk::WidgetStateProperty<double>::all(parseDouble(valueToText(value)));
}

// Each property is read on its own, and an absent key leaves that one unset. For example, a
// `backgroundColor` of {enabled: blue, pressed: red} yields the entries pressed: red, then any:
// blue, whatever order they were written in; a hovered button is therefore blue and a pressed one
// red.
tk::ButtonStyle QuorlValueParser::parseButtonStyle(const QuorlParams& object)
{
    tk::ButtonStyle style;
    style.foregroundColor = stateColor(object, u"foregroundColor"_qs);
    style.backgroundColor = stateColor(object, u"backgroundColor"_qs);
    style.iconColor = stateColor(object, u"iconColor"_qs);
    style.overlayColor = stateColor(object, u"overlayColor"_qs);
    style.shadowColor = stateColor(object, u"shadowColor"_qs);
    style.surfaceTintColor = stateColor(object, u"surfaceTintColor"_qs);
    style.iconSize = stateDouble(object, u"iconSize"_qs);
    style.elevation = stateDouble(object, u"elevation"_qs);
    style.textStyle = stateObject<tk::TextStyle>(object, u"textStyle"_qs, parseTextStyle);
    style.padding = stateObject<tk::EdgeInsets>(
        object, u"padding"_qs, [](const QuorlParams& insets) { return parseEdgeInsets(insets); });
    style.shape = stateObject<tk::OutlinedBorderPtr>(object, u"shape"_qs, parseOutlinedBorder);
    style.side = stateObject<tk::BorderSide>(object, u"side"_qs, parseBorderSide);
    style.minimumSize = stateObject<tk::Size>(object, u"minimumSize"_qs, parseSize);
    style.maximumSize = stateObject<tk::Size>(object, u"maximumSize"_qs, parseSize);
    style.fixedSize = stateObject<tk::Size>(object, u"fixedSize"_qs, parseSize);
    return style;
}

std::shared_ptr<const tk::OutlinedBorder>
QuorlValueParser::parseOutlinedBorder(const QuorlParams& object)
{
    // The first positional value names the form; the comparisons are exact, so "Circle" matches
    // none of them.
    const QString form = object.getValue<QString>(Value(0));
    if (form == u"rounded")
        return std::make_shared<tk::RoundedRectangleBorder>(sideOf(object), radiusOf(object));
    if (form == u"beveled")
        return std::make_shared<tk::BeveledRectangleBorder>(sideOf(object), radiusOf(object));
    if (form == u"circle")
        return std::make_shared<tk::CircleBorder>(
            sideOf(object), object.getValue<double>(Value(u"eccentricity"_qs), 0.0));
    if (form == u"continuous")
        return std::make_shared<tk::ContinuousRectangleBorder>(sideOf(object), radiusOf(object));
    if (form == u"linear")
        return std::make_shared<tk::LinearBorder>(sideOf(object));
    if (form == u"stadium")
        return std::make_shared<tk::StadiumBorder>(sideOf(object));
    if (form == u"star") {
        tk::StarOptions options;
        options.points = object.getValue<double>(Value(u"points"_qs), 5.0);
        // Reported before it is cut, so the report carries the number as written: 5000 is reported
        // as 5000 and drawn with 1000 points. Exactly 1000 passes without a report.
        if (options.points > kMaxStarPoints) {
            object.reportCoercion(Value(u"points"_qs), Value(options.points), u"double"_qs);
            options.points = kMaxStarPoints;
        }
        options.innerRadiusRatio = object.getValue<double>(Value(u"innerRadiusRatio"_qs), 0.4);
        options.pointRounding = object.getValue<double>(Value(u"pointRounding"_qs), 0.0);
        options.valleyRounding = object.getValue<double>(Value(u"valleyRounding"_qs), 0.0);
        options.rotation = object.getValue<double>(Value(u"rotation"_qs), 0.0);
        options.squash = object.getValue<double>(Value(u"squash"_qs), 0.0);
        return std::make_shared<tk::StarBorder>(sideOf(object), options);
    }
    if (form == u"roundedSuperellipse")
        return std::make_shared<tk::RoundedSuperellipseBorder>(sideOf(object), radiusOf(object));
    // sideOf is not called here, so a `side` written with an unknown form is ignored.
    return std::make_shared<tk::CircleBorder>();
}

} // namespace quorl
