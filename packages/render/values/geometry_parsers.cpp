/*
 * Reads parameter objects and turns them into the toolkit's layout and shape values. For the
 * tagged forms, control runs from the text in positional 0 to a matching branch, which reads its
 * sides, corners or limits through small shared helpers and hands plain numbers to a toolkit
 * constructor. Results build on each other: a border radius can take nested radius objects, and
 * tight or loose constraints take a nested size. There is no error path; a value that is missing
 * or cannot be resolved becomes a default. Nothing is kept between calls except a constant table
 * of alignment names.
 */
#include "render/values/geometry_parsers.h"

#include "render/quorl_params.h"
#include "render/values/lengths.h"
#include "render/values/object_reads.h"

#include "toolkit/animation/simulation.h"
#include "toolkit/foundation/alignment.h"
#include "toolkit/foundation/box_constraints.h"
#include "toolkit/foundation/edge_insets.h"
#include "toolkit/foundation/geometry.h"
#include "toolkit/foundation/rrect.h"
#include "toolkit/material/visual_density.h"
#include "toolkit/painting/borders.h"
#include "toolkit/widgets/localizations.h"

#include <cmath>
#include <limits>

namespace quorl {

using namespace QuorlValueParser;
using namespace objectReads;

namespace {

// Stands for an open upper limit in constraints, and for an unbounded axis in sizes and offsets.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// One side of an insets object. Pixels as written, other units through the scope; 0 where
// nothing resolves. A side that is not finite (NaN, Infinity written in the markup) is 0 too:
// an infinite inset can never be laid out.
double edgeInsetSide(const OptionalLength& length, const QuorlLengthScope* scope)
{
    if (!length)
        return 0;
    // Stays empty when the unit needs a scope and there is none, or when the scope cannot resolve
    // the length; the last line then turns it into 0.
    std::optional<double> side;
    // Pixels need no scope, so 12 px gives 12 even for a caller that passes none.
    if (length->unit() == QuorlLengthUnit::px)
        side = length->value();
    else if (scope)
        side = scope->px(length, tk::Axis::horizontal);
    // The test is for finiteness and not for sign: a side of -4 px leaves here as -4.
    return side && std::isfinite(*side) ? *side : 0;
}

// Reads the value untyped, so that a length with a unit reaches parseLength instead of being
// forced into a number. A key that is absent goes on as an empty length and ends as 0.
double insetSide(const QuorlParams& object, const Value& key, const QuorlLengthScope* scope)
{
    const std::optional<Value> value = object.get<Value>(key);
    return edgeInsetSide(value ? parseLength(*value) : std::nullopt, scope);
}

// A radius of r on both axes; a negative or NaN r (never a drawable corner) is no radius.
tk::Radius circular(std::optional<double> r)
{
    // Written as a negated comparison because each comparison with NaN is false: NaN fails `> 0`
    // and is turned away here, while a test for `<= 0` would let it through.
    if (!r || !(*r > 0))
        return tk::Radius::zero();
    return tk::Radius::circular(*r);
}

// Gives one corner of a border radius, from a nested radius object or from a number that rounds
// both axes alike. An absent corner is square.
tk::Radius corner(const QuorlParams& object, const Value& key)
{
    const std::optional<Value> value = object.get<Value>(key);
    if (!value)
        return tk::Radius::zero();
    // Tested before the numeric read, so a nested object goes to parseRadius and is not first
    // tried as a number.
    if (auto nested = value->hostAs<const QuorlParams>())
        return parseRadius(*nested);
    return circular(object.get<double>(key));
}

// A limit of a constraints object: a length resolved through the scope, else a plain number.
double limit(const QuorlParams& object, const QString& key, tk::Axis axis,
             const QuorlLengthScope& scope, double fallback)
{
    const std::optional<Value> value = object.get<Value>(Value(key));
    const OptionalLength length = value ? parseLength(*value) : std::nullopt;
    // Reached when the key is absent or its value is no length; the plain read then supplies
    // either a number or the fallback.
    if (!length)
        return number(object, Value(key), fallback);
    // A length the scope cannot resolve takes the fallback and not 0, so an unresolved maxWidth
    // leaves the width open instead of squeezing the box to nothing.
    return scope.px(length, axis).value_or(fallback);
}

tk::Size sizeOrZero(const QuorlParams& object, const QString& key)
{
    // Both the optional and the reference inside it are tested before the double dereference.
    // Without a size object the result is 0 by 0, which is then what "tight" and "loose" work
    // with.
    if (auto size = object.get<QuorlParamsRef>(Value(key)); size && *size)
        return parseSize(**size);
    return tk::Size::zero();
}

} // namespace

tk::EdgeInsets QuorlValueParser::parseEdgeInsets(const QuorlParams& object,
                                                 const QuorlLengthScope* scope)
{
    // Read as an optional because a missing tag and an unknown one are treated differently: the
    // missing one is reported below, while the unknown one falls through to the last line, which
    // reports nothing.
    const std::optional<QString> tag = object.get<QString>(Value(0));
    if (!tag) {
        // The form is required; without it the insets are empty (the analyzer flags the object).
        object.reportCoercion(Value(0), Value(), u"String"_qs);
        return tk::EdgeInsets::zero();
    }
    // Binds the object and the scope, so each form below names just its keys and all sides follow
    // the same rules.
    const auto side = [&](const Value& key) { return insetSide(object, key, scope); };
    if (*tag == u"all")
        return tk::EdgeInsets::all(side(Value(1)));
    if (*tag == u"symmetric")
        return tk::EdgeInsets::symmetric(side(Value(u"horizontal"_qs)),
                                         side(Value(u"vertical"_qs)));
    // Sides that are not named come back as 0: with left: 12 alone the insets are 12, 0, 0, 0.
    if (*tag == u"only")
        return tk::EdgeInsets::only(side(Value(u"left"_qs)), side(Value(u"top"_qs)),
                                    side(Value(u"right"_qs)), side(Value(u"bottom"_qs)));
    // Positional 0 holds the tag, so the sides start at 1: after the tag, 8 4 6 2 means left 8,
    // top 4, right 6, bottom 2.
    if (*tag == u"fromLTRB")
        return tk::EdgeInsets::fromLTRB(side(Value(1)), side(Value(2)), side(Value(3)),
                                        side(Value(4)));
    return tk::EdgeInsets::zero();
}

tk::BoxConstraints QuorlValueParser::parseBoxConstraints(const QuorlParams& object,
                                                         const QuorlLengthScope* scope)
{
    const std::optional<QString> tag = object.get<QString>(Value(0));
    // Limits with units are read just for an untagged object with a scope; a tag or a missing
    // scope leads to the plain numbers below. Width limits resolve on the horizontal axis and
    // height limits on the vertical one, unlike insets, which use the horizontal axis for all
    // sides. With minWidth: 100 px alone, the width runs from 100 to infinity and the height from
    // 0 to infinity.
    if (scope && !tag) {
        const auto h = tk::Axis::horizontal;
        const auto v = tk::Axis::vertical;
        return {limit(object, u"minWidth"_qs, h, *scope, 0),
                limit(object, u"maxWidth"_qs, h, *scope, kInfinity),
                limit(object, u"minHeight"_qs, v, *scope, 0),
                limit(object, u"maxHeight"_qs, v, *scope, kInfinity)};
    }
    // An absent tag matches none of the forms below and so reaches the four numeric limits at the
    // end.
    const QString form = tag.value_or(QString());
    if (form == u"tight")
        return tk::BoxConstraints::tight(sizeOrZero(object, u"size"_qs));
    if (form == u"loose")
        return tk::BoxConstraints::loose(sizeOrZero(object, u"size"_qs));
    if (form == u"tightFor" || form == u"expand") {
        // Kept optional, so that the toolkit can tell a dimension that was not given from one
        // given as 0.
        const std::optional<double> width = object.get<double>(Value(u"width"_qs));
        const std::optional<double> height = object.get<double>(Value(u"height"_qs));
        if (form == u"tightFor")
            return tk::BoxConstraints::tightFor(width, height);
        return tk::BoxConstraints::expand(width, height);
    }
    // This form takes plain numbers, so infinity plays the part of "not given" here.
    if (form == u"tightForFinite")
        return tk::BoxConstraints::tightForFinite(number(object, Value(u"width"_qs), kInfinity),
                                                  number(object, Value(u"height"_qs), kInfinity));
    return {number(object, Value(u"minWidth"_qs), 0),
            number(object, Value(u"maxWidth"_qs), kInfinity),
            number(object, Value(u"minHeight"_qs), 0),
            number(object, Value(u"maxHeight"_qs), kInfinity)};
}

tk::Size QuorlValueParser::parseSize(const QuorlParams& object)
{
    const QString tag = tagOf(object);
    if (tag == u"square")
        return tk::Size::square(number(object, Value(1), 0));
    // The other axis stays unbounded: "fromWidth" 40 gives 40 by infinity.
    if (tag == u"fromWidth")
        return {number(object, Value(1), 0), kInfinity};
    if (tag == u"fromHeight")
        return {kInfinity, number(object, Value(1), 0)};
    // The number is a radius and the side of the square is the diameter: 12 gives 24 by 24.
    if (tag == u"fromRadius")
        return tk::Size::square(2 * number(object, Value(1), 0));
    if (tag == u"zero")
        return tk::Size::zero();
    if (tag == u"infinite")
        return tk::Size::infinite();
    // Any tag not matched above ends here, where a missing dimension counts 0.
    return {number(object, Value(u"width"_qs), 0), number(object, Value(u"height"_qs), 0)};
}

tk::Offset QuorlValueParser::parseOffset(const Value& value)
{
    if (auto object = value.hostAs<const QuorlParams>())
        return {number(*object, Value(u"x"_qs), 0), number(*object, Value(u"y"_qs), 0)};
    // The kind is checked first, so that a value that is not text goes straight to zero.
    if (value.isString() && value.toString() == u"infinite")
        return {kInfinity, kInfinity};
    return tk::Offset::zero();
}

tk::Radius QuorlValueParser::parseRadius(const QuorlParams& object)
{
    const QString tag = tagOf(object);
    if (tag == u"circular")
        return circular(number(object, Value(1), 0));
    if (tag == u"elliptical") {
        // The two axes do not pass through circular() and its check for a positive radius, so the
        // result is clamped as a whole before it is returned.
        const tk::Radius radius = tk::Radius::elliptical(number(object, Value(u"x"_qs), 0),
                                                         number(object, Value(u"y"_qs), 0));
        return radius.clampedNonNegative();
    }
    return tk::Radius::zero();
}

tk::BorderRadius QuorlValueParser::parseBorderRadius(const QuorlParams& object)
{
    const std::optional<QString> tag = object.get<QString>(Value(0));
    if (!tag)
        return tk::BorderRadius::zero();
    // Each corner may be an object or a number, and an absent one is zero: "only" with topLeft: 8
    // rounds that corner and leaves the other three square.
    const auto at = [&](const QString& key) { return corner(object, Value(key)); };
    // Positional 1 is read as a plain number here; a nested radius object is accepted by the named
    // corners of the forms below.
    if (*tag == u"circular")
        return tk::BorderRadius::all(circular(number(object, Value(1), 0)));
    if (*tag == u"all")
        return tk::BorderRadius::all(at(u"radius"_qs));
    if (*tag == u"vertical")
        return tk::BorderRadius::vertical(at(u"top"_qs), at(u"bottom"_qs));
    if (*tag == u"horizontal")
        return tk::BorderRadius::horizontal(at(u"left"_qs), at(u"right"_qs));
    if (*tag == u"only")
        return tk::BorderRadius::only(at(u"topLeft"_qs), at(u"topRight"_qs), at(u"bottomLeft"_qs),
                                      at(u"bottomRight"_qs));
    return tk::BorderRadius::zero();
}

tk::BorderSide QuorlValueParser::parseBorderSide(const QuorlParams& object)
{
    tk::BorderSide side;
    side.color = object.getColor(Value(u"color"_qs)).value_or(tk::Color(0xFF000000u));
    side.width = number(object, Value(u"width"_qs), 1);
    // Set first and changed just by the exact text "none", so a missing or unknown style still
    // draws a solid side.
    side.style = tk::BorderStyle::solid;
    if (const auto style = object.get<QString>(Value(u"style"_qs)); style && *style == u"none")
        side.style = tk::BorderStyle::none;
    side.strokeAlign = number(object, Value(u"strokeAlign"_qs), tk::kStrokeAlignInside);
    return side;
}

tk::AlignmentGeometry QuorlValueParser::parseAlignmentGeometry(const Value& value)
{
    using tk::Alignment;
    using tk::AlignmentDirectional;
    if (auto object = value.hostAs<const QuorlParams>()) {
        // Read before the branch because both kinds of alignment use it.
        const double y = number(*object, Value(u"y"_qs), 0);
        // The presence of `start` decides the kind, and `x` is then not read: start: -1, x: 1, y:
        // 0 gives a directional alignment of -1 and 0.
        if (const auto start = object->get<double>(Value(u"start"_qs)))
            return AlignmentDirectional{*start, y};
        return Alignment{number(*object, Value(u"x"_qs), 0), y};
    }
    if (!value.isString())
        return Alignment::center();
    struct Named {
        QStringView name;
        tk::AlignmentGeometry alignment;
    };
    // Built on the first call and shared by later ones. The names are views of string literals,
    // which live as long as the program, so the views stay valid.
    static const Named kNames[] = {
        {u"topLeft", Alignment::topLeft()},
        {u"topCenter", Alignment::topCenter()},
        {u"topRight", Alignment::topRight()},
        {u"centerLeft", Alignment::centerLeft()},
        {u"center", Alignment::center()},
        {u"centerRight", Alignment::centerRight()},
        {u"bottomLeft", Alignment::bottomLeft()},
        {u"bottomCenter", Alignment::bottomCenter()},
        {u"bottomRight", Alignment::bottomRight()},
        {u"topStart", AlignmentDirectional::topStart()},
        {u"topEnd", AlignmentDirectional::topEnd()},
        {u"centerStart", AlignmentDirectional::centerStart()},
        {u"centerEnd", AlignmentDirectional::centerEnd()},
        {u"bottomStart", AlignmentDirectional::bottomStart()},
        {u"bottomEnd", AlignmentDirectional::bottomEnd()},
    };
    // The comparison is exact and respects case: "topleft" matches no row and gives the centre.
    for (const Named& named : kNames) {
        if (named.name == value.toString())
            return named.alignment;
    }
    return Alignment::center();
}

tk::VisualDensity QuorlValueParser::parseVisualDensity(const QuorlParams& object)
{
    const QString tag = tagOf(object);
    if (tag == u"standard")
        return tk::VisualDensity::standard();
    if (tag == u"comfortable")
        return tk::VisualDensity::comfortable();
    if (tag == u"compact")
        return tk::VisualDensity::compact();
    if (tag == u"adaptivePlatformDensity")
        return tk::VisualDensity::adaptivePlatformDensity();
    // Tags other than the four above are read as two numbers, and an axis that is not given counts
    // 0.
    return {number(object, Value(u"horizontal"_qs), 0), number(object, Value(u"vertical"_qs), 0)};
}

tk::Tolerance QuorlValueParser::parseTolerance(const QuorlParams& object)
{
    // Applied to each field on its own: velocity: 0.5 alone leaves distance and time at 0.001.
    constexpr double kDefault = 0.001;
    return {number(object, Value(u"distance"_qs), kDefault),
            number(object, Value(u"time"_qs), kDefault),
            number(object, Value(u"velocity"_qs), kDefault)};
}

std::vector<tk::Locale> QuorlValueParser::parseLocaleList(const QuorlParams& object)
{
    std::vector<tk::Locale> locales;
    // Locales come out in the order of keys(), one for each name, and the name is taken as written
    // without a check that it is a language code.
    for (const QString& language : object.keys()) {
        tk::Locale locale;
        locale.languageCode = language;
        // A value that is not a text is reported by the read and leaves the country out.
        locale.countryCode = object.get<QString>(Value(language)).value_or(QString());
        locales.push_back(locale);
    }
    return locales;
}

} // namespace quorl
