// Insets, radii, borders and alignment of CssValueParser, and the dashed-border wrapper.

#include "web_render/css_value_parser.h"

#include "base/value_text.h"
#include "element_parser/markup/element.h"
#include "web_render/element_params.h"
#include "web_render/element_read.h"

#include <cmath>

namespace quorl {

namespace {

using web_params::key;
using web_params::named;
using web_params::objectOrAbsent;

// The text of the first positional value, or none.
std::optional<QString> formWord(const QuorlElement& element)
{
    // The first positional value names the form, such as "all" or "only". An empty list or a null
    // first value gives none, so callers can compare the result with a word directly.
    const ValueList& positional = element.positionalParams();
    if (positional.empty() || positional.front().isNull())
        return std::nullopt;
    return valueToText(positional.front());
}

// Index 0 is the form word when there is one, so a form's own values start at 1. An index past the
// end gives a default Value, not a read beyond the list.
Value positionalAt(const QuorlElement& element, std::size_t index)
{
    const ValueList& positional = element.positionalParams();
    return index < positional.size() ? positional[index] : Value();
}

// A value that sizeLength accepts keeps its own text. Otherwise a finite number becomes pixels,
// and a missing or infinite one becomes "0px", so the side still fills its place in the shorthand
// that edgeInsets joins.
QString sideText(const Value& value)
{
    if (std::optional<QString> length = CssValueParser::sizeLength(value))
        return *length;
    const std::optional<double> number = CssValueParser::staticNum(value);
    if (!number || !std::isfinite(*number))
        return QStringLiteral("0px");
    return CssValueParser::px(number);
}

double sideNumber(const Value& value, double fallback = 0)
{
    const std::optional<double> number = CssValueParser::staticNum(value);
    return number ? *number : fallback;
}

// One reader for text and for numbers: readSide turns a Value into Side, and the record is filled
// in the order top, right, bottom, left, then the form, by which edgeInsets picks its shorthand.
template <class Side, class Read>
std::optional<EdgeInsetsRecord<Side>> readInsets(const QuorlElement* insets, Read readSide)
{
    if (!insets)
        return std::nullopt;
    const std::optional<QString> form = formWord(*insets);
    EdgeInsetsRecord<Side> record;
    if (form == u"all") {
        const Side all = readSide(positionalAt(*insets, 1));
        record = {all, all, all, all, form};
    } else if (form == u"symmetric") {
        const Side vertical = readSide(named(*insets, key(u"vertical")));
        const Side horizontal = readSide(named(*insets, key(u"horizontal")));
        record = {vertical, horizontal, vertical, horizontal, form};
    } else if (form == u"only") {
        record = {readSide(named(*insets, key(u"top"))), readSide(named(*insets, key(u"right"))),
                  readSide(named(*insets, key(u"bottom"))), readSide(named(*insets, key(u"left"))),
                  form};
    } else if (form == u"fromLTRB") {
        // The arguments come as left, top, right, bottom at positions 1 to 4 and are stored from
        // the top clockwise: 1, 2, 3, 4 is kept as 2, 3, 4, 1.
        record = {readSide(positionalAt(*insets, 2)), readSide(positionalAt(*insets, 3)),
                  readSide(positionalAt(*insets, 4)), readSide(positionalAt(*insets, 1)), form};
    } else {
        // No known form word: the first positional value is itself the size for the four sides,
        // and the form stays empty. With named values alone the insets are absent rather than
        // zero.
        if (insets->positionalParams().empty())
            return std::nullopt;
        const Side all = readSide(positionalAt(*insets, 0));
        record = {all, all, all, all, std::nullopt};
    }
    return record;
}

// A corner is either an object, whose radius is at position 1 after its form word, or a plain
// number. A value with no static number counts as 0, so the four-value forms keep their positions.
double cornerValue(const QuorlElement& radius, const QString& name)
{
    const Value value = named(radius, name);
    if (const QuorlElementRef object = elementOf(value); object && object->isObjectElement())
        return sideNumber(positionalAt(*object, 1));
    return sideNumber(value);
}

std::optional<QString> borderSideText(const QuorlElement& side)
{
    const Value style = named(side, key(u"style"));
    // Both styles give no CSS border. A dashed line has its own path through dashedBorder, which
    // reads the same fields for an SVG overlay; a solid border here would lie under the dashes.
    if (style.isString() && (style.toString() == u"none" || style.toString() == u"dashed"))
        return std::nullopt;
    const double width = sideNumber(named(side, key(u"width")), 1);
    const QString colour =
        CssValueParser::color(named(side, key(u"color"))).value_or(QStringLiteral("#000000"));
    return CssValueParser::px(width) + QStringLiteral(" solid ") + colour;
}

std::optional<QString> sideOf(const QuorlElement& owner, const QString& name)
{
    return CssValueParser::side(objectOrAbsent(owner, name).get());
}

void putSide(OrderedTextMap& styles, const QString& property, const std::optional<QString>& side)
{
    if (side)
        styles.set(property, *side);
}

bool startsTop(const QString& text)
{
    return text.startsWith(QLatin1String("top"));
}

bool startsBottom(const QString& text)
{
    return text.startsWith(QLatin1String("bottom"));
}

} // namespace

// ---- Insets

std::optional<EdgeInsetsRecord<QString>> CssValueParser::edgeInsetsSides(const QuorlElement* insets)
{
    return readInsets<QString>(insets, sideText);
}

std::optional<QString> CssValueParser::edgeInsets(const QuorlElement* insets)
{
    const std::optional<EdgeInsetsRecord<QString>> sides = edgeInsetsSides(insets);
    if (!sides)
        return std::nullopt;
    if (!sides->mode || *sides->mode == u"all")
        return sides->top;
    if (*sides->mode == u"symmetric")
        return sides->top + u' ' + sides->left;
    return sides->top + u' ' + sides->right + u' ' + sides->bottom + u' ' + sides->left;
}

std::optional<EdgeInsetsRecord<double>> CssValueParser::edgeInsetsValues(const QuorlElement* insets)
{
    // The lambda is needed because sideNumber takes two parameters: a default argument is lost
    // when the function is passed as a value, and readInsets calls its reader with one.
    return readInsets<double>(insets, [](const Value& value) { return sideNumber(value); });
}

// ---- Radii and borders

std::optional<QString> CssValueParser::borderRadius(const QuorlElement* radius)
{
    // CSS lists corners from the top left clockwise: top left, top right, bottom right, bottom
    // left. The forms below are spread into that order; an unknown or missing form word gives
    // none.
    if (!radius)
        return std::nullopt;
    const std::optional<QString> form = formWord(*radius);
    if (form == u"circular")
        return px(sideNumber(positionalAt(*radius, 1)));
    if (form == u"all")
        return px(cornerValue(*radius, key(u"radius")));
    if (form == u"vertical") {
        const QString top = px(cornerValue(*radius, key(u"top")));
        const QString bottom = px(cornerValue(*radius, key(u"bottom")));
        return top + u' ' + top + u' ' + bottom + u' ' + bottom;
    }
    if (form == u"horizontal") {
        const QString left = px(cornerValue(*radius, key(u"left")));
        const QString right = px(cornerValue(*radius, key(u"right")));
        // The right value goes to the two middle places: left 8 and right 2 give 8 2 2 8.
        return left + u' ' + right + u' ' + right + u' ' + left;
    }
    if (form == u"only") {
        return px(cornerValue(*radius, key(u"topLeft"))) + u' ' +
               px(cornerValue(*radius, key(u"topRight"))) + u' ' +
               px(cornerValue(*radius, key(u"bottomRight"))) + u' ' +
               px(cornerValue(*radius, key(u"bottomLeft")));
    }
    return std::nullopt;
}

std::optional<QString> CssValueParser::side(const QuorlElement* side)
{
    if (!side)
        return std::nullopt;
    return borderSideText(*side);
}

std::optional<QString> CssValueParser::border(const QuorlElement* border)
{
    if (!border)
        return std::nullopt;
    if (const QuorlElementRef side = objectOrAbsent(*border, key(u"side")))
        return borderSideText(*side);
    return borderSideText(*border);
}

OrderedTextMap CssValueParser::borderStyles(const QuorlElement* border)
{
    OrderedTextMap styles;
    if (!border)
        return styles;
    const std::optional<QString> form = formWord(*border);
    if (form == u"fromLTRB") {
        putSide(styles, key(u"border-top"), sideOf(*border, key(u"top")));
        putSide(styles, key(u"border-right"), sideOf(*border, key(u"right")));
        putSide(styles, key(u"border-bottom"), sideOf(*border, key(u"bottom")));
        putSide(styles, key(u"border-left"), sideOf(*border, key(u"left")));
    } else if (form == u"symmetric") {
        // The names speak of the lines, not of the axis between them: horizontal lines are the top
        // and bottom edges, vertical ones the left and right.
        const std::optional<QString> horizontal = sideOf(*border, key(u"horizontal"));
        const std::optional<QString> vertical = sideOf(*border, key(u"vertical"));
        putSide(styles, key(u"border-top"), horizontal);
        putSide(styles, key(u"border-bottom"), horizontal);
        putSide(styles, key(u"border-left"), vertical);
        putSide(styles, key(u"border-right"), vertical);
    } else if (form == u"directional" || form == u"fromSTEB") {
        // start maps to left and end to right whatever the text direction, as the properties
        // written are physical ones.
        putSide(styles, key(u"border-top"), sideOf(*border, key(u"top")));
        putSide(styles, key(u"border-left"), sideOf(*border, key(u"start")));
        putSide(styles, key(u"border-right"), sideOf(*border, key(u"end")));
        putSide(styles, key(u"border-bottom"), sideOf(*border, key(u"bottom")));
    } else {
        // The class name is needed here: the parameter border hides the member function of the
        // same name.
        putSide(styles, key(u"border"), CssValueParser::border(border));
    }
    return styles;
}

std::optional<DashedBorder> CssValueParser::dashedBorder(const QuorlElement* decoration)
{
    if (!decoration)
        return std::nullopt;
    const QuorlElementRef border = elementOf(named(*decoration, key(u"border")));
    if (!border || !border->isObjectElement())
        return std::nullopt;
    // A border without a form word counts as "all". Forms with separate sides give none, since the
    // overlay is a single rectangle with one stroke.
    const QString form = formWord(*border).value_or(QStringLiteral("all"));
    if (form != u"all" && form != u"fromBorderSide")
        return std::nullopt;
    QuorlElementRef side = elementOf(named(*border, key(u"side")));
    // A reference into one of the two elements, so the handles side and border must stay alive
    // while values is used.
    const QuorlElement& values = side && side->isObjectElement() ? *side : *border;
    const Value style = named(values, key(u"style"));
    if (!style.isString() || style.toString() != u"dashed")
        return std::nullopt;
    DashedBorder dashed;
    const QuorlElementRef radius = elementOf(named(*decoration, key(u"borderRadius")));
    // One rx serves the whole rectangle, so a radius is taken from the circular form alone; other
    // forms leave the record's own default.
    if (radius && radius->isObjectElement() && formWord(*radius) == u"circular")
        dashed.radius = sideNumber(positionalAt(*radius, 1));
    dashed.color = color(named(values, key(u"color"))).value_or(QStringLiteral("#000000"));
    dashed.width = sideNumber(named(values, key(u"width")), 1);
    dashed.dashLength = sideNumber(named(values, key(u"dashLength")), 4);
    dashed.dashGap = sideNumber(named(values, key(u"dashGap")), 3);
    return dashed;
}

// ---- Alignment

FlexAlignmentPair CssValueParser::flexAlignment(const Value& value)
{
    // The word is read in two halves: its start gives the vertical place and its end the
    // horizontal. "topCenter" gives align flex-start and justify center, "bottomRight" gives
    // flex-end twice. A word that matches neither half, or null, is centred.
    const QString text = value.isNull() ? QStringLiteral("center") : valueToText(value);
    FlexAlignmentPair pair;
    pair.align = startsTop(text)      ? QStringLiteral("flex-start")
                 : startsBottom(text) ? QStringLiteral("flex-end")
                                      : QStringLiteral("center");
    pair.justify = text.endsWith(QLatin1String("Left"))    ? QStringLiteral("flex-start")
                   : text.endsWith(QLatin1String("Right")) ? QStringLiteral("flex-end")
                                                           : QStringLiteral("center");
    return pair;
}

std::optional<QString> CssValueParser::alignItems(const Value& value)
{
    if (value.isNull())
        return std::nullopt;
    const QString text = valueToText(value);
    if (text == u"start")
        return QStringLiteral("flex-start");
    if (text == u"end")
        return QStringLiteral("flex-end");
    // These words are spelt the same in CSS, so they pass through; an unknown word gives none
    // instead of reaching the style.
    if (text == u"center" || text == u"stretch" || text == u"baseline")
        return text;
    return std::nullopt;
}

std::optional<QString> CssValueParser::justifyContent(const Value& value)
{
    if (value.isNull())
        return std::nullopt;
    const QString text = valueToText(value);
    if (text == u"start")
        return QStringLiteral("flex-start");
    if (text == u"end")
        return QStringLiteral("flex-end");
    if (text == u"center")
        return text;
    if (text == u"spaceBetween")
        return QStringLiteral("space-between");
    if (text == u"spaceAround")
        return QStringLiteral("space-around");
    if (text == u"spaceEvenly")
        return QStringLiteral("space-evenly");
    return std::nullopt;
}

// ---- Dashed-border wrapper

WebNode* dashedBorderOverlay(WebNodeArena& nodes, const QuorlElement* decoration)
{
    const std::optional<DashedBorder> dashed = CssValueParser::dashedBorder(decoration);
    if (!dashed)
        return nullptr;
    const QString width = CssValueParser::trim(dashed->width);
    WebNode* rect = nodes.make(QStringLiteral("rect"));
    rect->attributes.set(key(u"fill"), QStringLiteral("none"));
    rect->attributes.set(key(u"stroke"), dashed->color);
    rect->attributes.set(key(u"stroke-width"), width);
    rect->attributes.set(key(u"stroke-dasharray"), CssValueParser::trim(dashed->dashLength) + u' ' +
                                                       CssValueParser::trim(dashed->dashGap));
    if (dashed->radius > 0)
        rect->attributes.set(key(u"rx"), CssValueParser::trim(dashed->radius));
    // SVG centres a stroke on the edge of its shape. Moving the rectangle in by half the width and
    // shrinking it by the whole width keeps the outer half inside the box: width 2 gives an inset
    // of 1px and a size of calc(100% - 2px).
    const QString inset = CssValueParser::trim(dashed->width / 2) + QStringLiteral("px");
    const QString size = QStringLiteral("calc(100% - ") + width + QStringLiteral("px)");
    rect->styles.set(key(u"x"), inset);
    rect->styles.set(key(u"y"), inset);
    rect->styles.set(key(u"width"), size);
    rect->styles.set(key(u"height"), size);

    // The layer covers its nearest positioned ancestor and is decoration alone: it is hidden from
    // assistive technology, and pointer events pass through to the content beneath.
    WebNode* svg = nodes.make(QStringLiteral("svg"));
    svg->attributes.set(key(u"preserveAspectRatio"), QStringLiteral("none"));
    svg->attributes.set(key(u"aria-hidden"), QStringLiteral("true"));
    svg->styles.set(key(u"position"), QStringLiteral("absolute"));
    svg->styles.set(key(u"inset"), QStringLiteral("0"));
    svg->styles.set(key(u"width"), QStringLiteral("100%"));
    svg->styles.set(key(u"height"), QStringLiteral("100%"));
    svg->styles.set(key(u"overflow"), QStringLiteral("visible"));
    svg->styles.set(key(u"pointer-events"), QStringLiteral("none"));
    svg->children.push_back(rect);
    return svg;
}

WebNode* decoratedWrapper(WebNodeArena& nodes, OrderedTextMap styles, WebNode* child,
                          const QuorlElement* decoration)
{
    WebNode* overlay = dashedBorderOverlay(nodes, decoration);
    if (!overlay)
        return fillWrapper(nodes, std::move(styles), child);
    // The overlay is placed absolutely, so the wrapper must be its containing block. As a default
    // this gives way to a position the caller has set, and it must come before styles is moved
    // from.
    styles.setDefault(key(u"position"), QStringLiteral("relative"));
    WebNode* wrapper = fillWrapper(nodes, std::move(styles), child);
    // Added after the content, so the dashes paint above it.
    wrapper->children.push_back(overlay);
    return wrapper;
}

} // namespace quorl
