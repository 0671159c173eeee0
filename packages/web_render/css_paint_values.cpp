// Shadows, gradients, decorations and constraints of CssValueParser.

#include "web_render/css_value_parser.h"

#include "base/number_text.h"
#include "base/value_text.h"
#include "element_parser/markup/element.h"
#include "web_render/asset_url.h"
#include "web_render/element_params.h"
#include "web_render/element_read.h"
#include "web_render/number_format.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace quorl {

namespace {

using web_params::key;
using web_params::named;
using web_params::objectOrAbsent;

// Gives null unless the named value is an object element, so callers need one check for a missing
// value and for one of another kind.
QuorlElementRef objectNamed(const QuorlElement& element, const QString& name)
{
    QuorlElementRef object = elementOf(named(element, name));
    return object && object->isObjectElement() ? object : nullptr;
}

// The positional values of the named object, or nothing.
ValueList listParam(const QuorlElement& element, const QString& name)
{
    // Lists such as colors and stops are written as a nested object whose positional values are
    // the items. They are returned by copy, as the object's handle ends here.
    if (const QuorlElementRef object = objectNamed(element, name))
        return object->positionalParams();
    return {};
}

double numberOr(const Value& value, double fallback)
{
    const std::optional<double> number = CssValueParser::staticNum(value);
    return number ? *number : fallback;
}

std::optional<QString> shadowList(const QuorlElement* list, bool withSpread)
{
    if (!list)
        return std::nullopt;
    QStringList shadows;
    // Items that aren't object elements are passed over. If no shadow is left the result is
    // absent, not an empty text, so no empty property is written.
    for (const Value& item : list->positionalParams()) {
        const QuorlElementRef shadow = elementOf(item);
        if (!shadow || !shadow->isObjectElement())
            continue;
        const QString colour = CssValueParser::color(named(*shadow, key(u"color")))
                                   .value_or(QStringLiteral("#000000"));
        const double blur = numberOr(named(*shadow, key(u"blurRadius")), 0);
        double x = 0;
        double y = 0;
        if (const QuorlElementRef offset = objectNamed(*shadow, key(u"offset"))) {
            x = numberOr(named(*offset, key(u"x")), 0);
            y = numberOr(named(*offset, key(u"y")), 0);
        }
        QString text = CssValueParser::px(x) + u' ' + CssValueParser::px(y) + u' ' +
                       CssValueParser::px(blur) + u' ';
        // CSS takes a fourth length, the spread, in box-shadow but not in text-shadow, where it
        // would make the whole declaration invalid.
        if (withSpread)
            text += CssValueParser::px(numberOr(named(*shadow, key(u"spreadRadius")), 0)) + u' ';
        shadows.append(text + colour);
    }
    if (shadows.isEmpty())
        return std::nullopt;
    return shadows.join(QStringLiteral(", "));
}

// A place in a box, from -1 to 1 on both axes with 0 at the centre; x grows to the right and y
// downwards, so "topRight" is x 1 and y -1.
struct AlignmentPoint {
    double x = 0;
    double y = 0;
};

AlignmentPoint alignmentPoint(const QString& word)
{
    AlignmentPoint point;
    point.x = word.endsWith(QLatin1String("Left"))    ? -1
              : word.endsWith(QLatin1String("Right")) ? 1
                                                      : 0;
    point.y = word.startsWith(QLatin1String("top"))      ? -1
              : word.startsWith(QLatin1String("bottom")) ? 1
                                                         : 0;
    return point;
}

std::optional<double> stopValue(const Value& value)
{
    // Stops may be written as numbers or as text that parses to one; text that doesn't parse gives
    // none, and gradient() then drops the stops altogether.
    if (value.isNumber())
        return value.toNumber();
    return parseDouble(valueToText(value));
}

std::optional<double> plainNumber(const Value& value)
{
    if (value.isNumber())
        return value.toNumber();
    return std::nullopt;
}

QString percent(double fraction)
{
    return CssValueParser::trim(fraction * 100) + u'%';
}

} // namespace

// ---- Shadows

std::optional<QString> CssValueParser::boxShadowList(const QuorlElement* list)
{
    return shadowList(list, true);
}

std::optional<QString> CssValueParser::textShadowList(const QuorlElement* list)
{
    return shadowList(list, false);
}

QString CssValueParser::boxShadowForElevation(double elevation, const Value& shadowColor)
{
    if (elevation <= 0)
        return QStringLiteral("none");
    const std::optional<RgbTriple> channels = rgb(shadowColor);
    // Without a readable colour the shadow is a light black one; with one it is set lower and
    // stronger. For elevation 4 that is an offset of 4px and a blur of 8px at opacity 0.2, against
    // 7px and 6px at 0.4.
    if (!channels) {
        return QStringLiteral("0 ") + CssValueParser::px(elevation) + u' ' +
               CssValueParser::px(2 * elevation) + QStringLiteral(" rgba(0,0,0,0.2)");
    }
    return QStringLiteral("0 ") + CssValueParser::px(1.75 * elevation) + u' ' +
           CssValueParser::px(1.5 * elevation) + QStringLiteral(" rgba(") + intToText(channels->r) +
           u',' + intToText(channels->g) + u',' + intToText(channels->b) + QStringLiteral(",0.4)");
}

// ---- Gradients

double CssValueParser::gradientAngle(const Value& begin, const Value& end)
{
    // Without a begin or an end the gradient runs from centre-left to centre-right, as a native
    // linear gradient does.
    const AlignmentPoint from =
        begin.isNull() ? AlignmentPoint{-1, 0} : alignmentPoint(valueToText(begin));
    const AlignmentPoint to =
        end.isNull() ? AlignmentPoint{1, 0} : alignmentPoint(valueToText(end));
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    // Begin and end at the same point have no direction; 180 runs from top to bottom, as CSS does
    // by default.
    if (dx == 0 && dy == 0)
        return 180;
    // CSS measures from the top clockwise, so the arguments are x and then y, with y negated
    // because it grows downwards here. From topLeft to bottomRight dx and dy are 2, and atan2(2,
    // -2) gives 135 degrees. The reverse gives -45, which is brought to 315.
    double degrees = std::atan2(dx, -dy) * 180 / std::numbers::pi;
    if (degrees < 0)
        degrees += 360;
    return degrees;
}

QString CssValueParser::gradientCenter(const Value& value)
{
    if (value.isNull())
        return QStringLiteral("50% 50%");
    const QString word = valueToText(value);
    // The same word endings and beginnings as in alignmentPoint, given as CSS percentages from the
    // top left corner: "bottomLeft" is "0% 100%".
    const QString horizontal = word.endsWith(QLatin1String("Left"))    ? QStringLiteral("0%")
                               : word.endsWith(QLatin1String("Right")) ? QStringLiteral("100%")
                                                                       : QStringLiteral("50%");
    const QString vertical = word.startsWith(QLatin1String("top"))      ? QStringLiteral("0%")
                             : word.startsWith(QLatin1String("bottom")) ? QStringLiteral("100%")
                                                                        : QStringLiteral("50%");
    return horizontal + u' ' + vertical;
}

std::optional<QString> CssValueParser::gradient(const QuorlElement* gradient)
{
    if (!gradient)
        return std::nullopt;
    // A gradient without a kind is linear, and so is one of an unknown kind, since radial and
    // sweep are the two that are tested below.
    const QString kind = gradient->positionalParams().empty()
                             ? QStringLiteral("linear")
                             : valueToText(gradient->positionalParams().front());

    QStringList colours;
    // Unreadable colours are dropped, and a gradient with fewer than two left gives none;
    // decoration() then falls back to the plain colour.
    for (const Value& value : listParam(*gradient, key(u"colors"))) {
        if (std::optional<QString> colour = color(value))
            colours.append(*colour);
    }
    if (colours.size() < 2)
        return std::nullopt;

    std::vector<double> stops;
    bool stopsUsable = true;
    const ValueList rawStops = listParam(*gradient, key(u"stops"));
    for (const Value& value : rawStops) {
        const std::optional<double> stop = stopValue(value);
        if (!stop) {
            stopsUsable = false;
            break;
        }
        stops.push_back(*stop);
    }
    // Stops are used as a whole or not at all. With an unreadable stop, or a count that differs
    // from the colours kept, positions could land on the wrong colours, so the list goes out
    // without them and the browser spreads the colours evenly.
    const bool useStops = stopsUsable && static_cast<qsizetype>(stops.size()) == colours.size();

    QStringList listParts;
    for (qsizetype i = 0; i < colours.size(); ++i)
        listParts.append(useStops ? colours[i] + u' ' + percent(stops[std::size_t(i)])
                                  : colours[i]);
    const QString colourList = listParts.join(QStringLiteral(", "));

    if (kind == u"radial") {
        const double radius = plainNumber(named(*gradient, key(u"radius"))).value_or(0.5);
        const Value center = named(*gradient, key(u"center"));
        const Value radiusX = named(*gradient, key(u"radiusX"));
        const Value radiusY = named(*gradient, key(u"radiusY"));
        if (radiusX.isNull() && radiusY.isNull()) {
            const QString position = gradientCenter(center);
            // Away from the centre the radius is taken as a share of the box's width and height,
            // so the shape is an ellipse there.
            if (!center.isNull() && position != u"50% 50%") {
                return QStringLiteral("radial-gradient(ellipse ") + percent(radius) + u' ' +
                       percent(radius) + QStringLiteral(" at ") + position + QStringLiteral(", ") +
                       colourList + u')';
            }
            // For a centred gradient 100% of closest-side is half the shorter side, which is a
            // radius of 0.5, so the radius is put into the stops instead. With radius 0.8 a colour
            // at 0.5 goes to 80% and one at 1 to 160%. At least two colours are left here, so
            // count - 1 isn't zero.
            QStringList spread;
            const qsizetype count = colours.size();
            for (qsizetype i = 0; i < count; ++i) {
                const double t = useStops ? stops[std::size_t(i)] : double(i) / double(count - 1);
                spread.append(colours[i] + u' ' + percent(radius / 0.5 * t));
            }
            return QStringLiteral("radial-gradient(circle closest-side at 50% 50%, ") +
                   spread.join(QStringLiteral(", ")) + u')';
        }
        const double rx = plainNumber(radiusX).value_or(radius);
        const double ry = plainNumber(radiusY).value_or(radius);
        return QStringLiteral("radial-gradient(ellipse ") + percent(rx) + u' ' + percent(ry) +
               QStringLiteral(" at ") + gradientCenter(center) + QStringLiteral(", ") + colourList +
               u')';
    }
    if (kind == u"sweep") {
        return QStringLiteral("conic-gradient(from 0deg at ") +
               gradientCenter(named(*gradient, key(u"center"))) + QStringLiteral(", ") +
               colourList + u')';
    }
    const double angle =
        gradientAngle(named(*gradient, key(u"begin")), named(*gradient, key(u"end")));
    return QStringLiteral("linear-gradient(") + trim(angle) + QStringLiteral("deg, ") + colourList +
           u')';
}

std::optional<QString> CssValueParser::gradientStopsProblem(const QuorlElement* gradient)
{
    if (!gradient)
        return std::nullopt;
    // The list form is looked for first: items are read from a nested object, as the message says,
    // so the counts below have a meaning for that form alone. Colours are tested before stops, and
    // the first match is returned.
    for (const char16_t* name : {u"colors", u"stops"}) {
        if (named(*gradient, key(name)).isList()) {
            return QStringLiteral("gradient: `") + key(name) +
                   QStringLiteral(":[…]` не читается — пишется вложенным объектом: `#") +
                   key(name) + QStringLiteral(" :значение :значение`");
        }
    }
    const qsizetype stops = qsizetype(listParam(*gradient, key(u"stops")).size());
    const qsizetype colours = qsizetype(listParam(*gradient, key(u"colors")).size());
    // A count of zero is not reported: without stops the colours are spread evenly as a matter of
    // course. 3 stops for 2 colours are reported.
    if (stops != 0 && colours != 0 && stops != colours) {
        return QStringLiteral("gradient: ") + intToText(stops) + QStringLiteral(" stops for ") +
               intToText(colours) +
               QStringLiteral(" colors — stops ignored, the colours spread evenly instead");
    }
    return std::nullopt;
}

// ---- Decoration

std::optional<QString> CssValueParser::imageUrl(const Value& value)
{
    if (const QuorlElementRef image = elementOf(value); image && image->isObjectElement()) {
        std::optional<QString> source = quorlImageSource(*image);
        if (!source)
            source = ElementRead::strAt(*image, QStringLiteral("path"));
        return quorlAssetUrl(source);
    }
    if (value.isString())
        return quorlAssetUrl(value.toString());
    return std::nullopt;
}

OrderedTextMap CssValueParser::decoration(const QuorlElement* decoration)
{
    OrderedTextMap styles;
    if (!decoration)
        return styles;
    // The gradient wins over the plain colour. Both go into the background shorthand, which resets
    // background-image and its companions, so it is set before the image's properties further
    // down.
    std::optional<QString> background =
        gradient(objectOrAbsent(*decoration, key(u"gradient")).get());
    if (!background)
        background = color(named(*decoration, key(u"color")));
    if (background)
        styles.set(key(u"background"), *background);
    if (std::optional<QString> radius =
            borderRadius(objectOrAbsent(*decoration, key(u"borderRadius")).get()))
        styles.set(key(u"border-radius"), *radius);
    // borderStyles returns its own map of texts, so the loop doesn't depend on the border's
    // handle, which may end before the first pass.
    for (const auto& [property, value] :
         borderStyles(objectOrAbsent(*decoration, key(u"border")).get()))
        styles.set(property, value);
    if (std::optional<QString> shadow =
            boxShadowList(objectOrAbsent(*decoration, key(u"boxShadow")).get()))
        styles.set(key(u"box-shadow"), *shadow);

    // The image comes last: without an image object or a usable URL the styles so far are
    // returned, with no background size, position or repeat.
    const QuorlElementRef image = objectNamed(*decoration, key(u"image"));
    if (!image)
        return styles;
    const std::optional<QString> url = quorlAssetUrl(quorlImageSource(*image));
    if (!url)
        return styles;
    styles.set(key(u"background-image"), cssUrl(*url));
    const QString fit = valueToText(named(*image, key(u"fit")));
    // Missing or unknown words become cover here, and centre and no-repeat below; the last differs
    // from CSS, which repeats by default, so it must be written out.
    styles.set(key(u"background-size"), fit == u"contain" ? QStringLiteral("contain")
                                        : fit == u"fill"  ? QStringLiteral("100% 100%")
                                        : fit == u"none"  ? QStringLiteral("auto")
                                                          : QStringLiteral("cover"));
    const Value alignment = named(*image, key(u"alignment"));
    styles.set(key(u"background-position"),
               quorlAlignmentToCss(alignment.isNull() ? std::nullopt
                                                      : std::optional(valueToText(alignment)))
                   .value_or(QStringLiteral("center")));
    const QString repeat = valueToText(named(*image, key(u"repeat")));
    styles.set(key(u"background-repeat"), repeat == u"repeat"    ? QStringLiteral("repeat")
                                          : repeat == u"repeatX" ? QStringLiteral("repeat-x")
                                          : repeat == u"repeatY" ? QStringLiteral("repeat-y")
                                                                 : QStringLiteral("no-repeat"));
    const Value opacity = named(*image, key(u"opacity"));
    // An opacity of 1 or more is left out, as 1 is the CSS default.
    if (opacity.isNumber() && opacity.toNumber() < 1)
        styles.set(key(u"opacity"), WebNumber::plain(opacity));
    return styles;
}

// ---- Constraints

OrderedTextMap CssValueParser::constraints(const QuorlElement* constraints)
{
    OrderedTextMap styles;
    if (!constraints)
        return styles;
    const std::pair<const char16_t*, const char16_t*> limits[] = {
        {u"minWidth", u"min-width"},
        {u"maxWidth", u"max-width"},
        {u"minHeight", u"min-height"},
        {u"maxHeight", u"max-height"},
    };
    for (const auto& [name, property] : limits) {
        const Value* value = ElementRead::stored(*constraints, name);
        if (!value)
            continue;
        std::optional<QString> text;
        // Text is read as a CSS length and a number as pixels. A value that can't be read leaves
        // text empty, so that limit is left out while the others still apply.
        if (value->isString()) {
            text = sizeLength(*value);
        } else if (const std::optional<double> number = staticNum(*value);
                   number && std::isfinite(*number)) {
            // An unbounded maximum sets nothing.
            text = px(number);
        }
        if (text)
            styles.set(key(property), *text);
    }
    return styles;
}

} // namespace quorl
