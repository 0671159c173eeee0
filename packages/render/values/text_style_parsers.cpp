/*
 * Reads markup objects into the toolkit's text, strut and shadow values, key by key, keeping no
 * state between calls. The small helpers at the top are shared, so an outline follows one rule
 * wherever it is needed. A filled text with a stroke takes two calls: parseTextStyle gives the
 * fill, and textOutlineStyle takes that result and derives the layer that goes over it.
 * parseStrutStyle can in turn run parseTextStyle on a nested object to get its defaults.
 */
#include "render/values/text_style_parsers.h"

#include "render/quorl_params.h"
#include "render/values/enum_parsers.h"
#include "render/values/geometry_parsers.h"

#include "toolkit/text/text_style.h"

namespace quorl {

using namespace QuorlValueParser;

namespace {

struct OutlineOptions {
    // Only when the fill is invisible: no fill colour, or one that is fully transparent.
    bool onlyWhenFillHidden = false;
};

// The stroke paint of an outlined text, or nothing.
std::optional<tk::Paint> outlinePaint(std::optional<double> strokeWidth,
                                      std::optional<tk::Color> strokeColor,
                                      std::optional<tk::Color> color, OutlineOptions options)
{
    // The negated comparison refuses NaN as well as zero and negative widths.
    if (!strokeWidth || !(*strokeWidth > 0))
        return std::nullopt;
    // Any alpha above zero counts as a visible fill, which leaves the stroke to textOutlineStyle.
    if (options.onlyWhenFillHidden && color && color->alpha() > 0)
        return std::nullopt;
    tk::Paint paint;
    paint.style = tk::PaintStyle::stroke;
    paint.strokeWidth = *strokeWidth;
    // The stroke takes its own colour first, then the fill colour, then opaque black.
    paint.color = strokeColor.value_or(color.value_or(tk::Color(0xFF000000u)));
    return paint;
}

std::optional<tk::Paint> outlinePaintOf(const QuorlParams& object, OutlineOptions options)
{
    return outlinePaint(object.get<double>(Value(u"strokeWidth"_qs)),
                        object.getColor(Value(u"strokeColor"_qs)),
                        object.getColor(Value(u"color"_qs)), options);
}

// Reads a key as text and hands it to a parser of names. The parser runs only when the text is
// there, so an absent key stays unset instead of taking a parser's default.
template <class T, class Parse>
std::optional<T> named(const QuorlParams& object, const QString& key, Parse parse)
{
    if (const auto text = object.get<QString>(Value(key)))
        return parse(*text);
    return std::nullopt;
}

std::optional<QStringList> fontFamilyFallbackOf(const QuorlParams& object)
{
    // The optional can hold a null reference, so both are tested before dereferencing.
    if (const auto fallback = object.get<QuorlParamsRef>(Value(u"fontFamilyFallback"_qs));
        fallback && *fallback)
        return parseFontFamilyFallback(**fallback);
    return std::nullopt;
}

} // namespace

tk::TextStyle QuorlValueParser::parseTextStyle(const QuorlParams& object)
{
    tk::TextStyle style;
    style.inherit = object.getValue<bool>(Value(u"inherit"_qs), true);
    // Kept aside until the end, because the stroke decides whether it becomes the fill or is left
    // out.
    const std::optional<tk::Color> color = object.getColor(Value(u"color"_qs));
    style.backgroundColor = object.getColor(Value(u"backgroundColor"_qs));
    style.fontSize = object.get<double>(Value(u"fontSize"_qs));
    style.fontWeight = named<int>(object, u"fontWeight"_qs, parseFontWeight);
    // A weight of 700 also becomes the axis setting wght = 700; without a weight, fontVariations
    // is left alone.
    if (style.fontWeight)
        style.fontVariations =
            std::vector{tk::FontVariation{u"wght"_qs, double(*style.fontWeight)}};
    style.fontStyle = named<tk::FontStyle>(object, u"fontStyle"_qs, parseFontStyle);
    style.letterSpacing = object.get<double>(Value(u"letterSpacing"_qs));
    style.wordSpacing = object.get<double>(Value(u"wordSpacing"_qs));
    style.height = object.get<double>(Value(u"height"_qs));
    style.textBaseline = named<tk::TextBaseline>(object, u"textBaseline"_qs, parseTextBaseline);
    style.decoration = named<int>(object, u"decoration"_qs, parseTextDecoration);
    style.decorationColor = object.getColor(Value(u"decorationColor"_qs));
    style.decorationStyle =
        named<tk::TextDecorationStyle>(object, u"decorationStyle"_qs, parseTextDecorationStyle);
    style.decorationThickness = object.get<double>(Value(u"decorationThickness"_qs));
    style.overflow = named<tk::TextOverflow>(object, u"overflow"_qs, parseTextOverflow);
    if (const auto shadows = object.get<QuorlParamsRef>(Value(u"shadows"_qs)); shadows && *shadows)
        style.shadows = parseListShadow(**shadows);
    style.fontFamily = object.get<QString>(Value(u"fontFamily"_qs));
    style.fontFamilyFallback = fontFamilyFallbackOf(object);

    // Text without a visible fill is drawn as its outline only.
    if (auto paint = outlinePaint(object.get<double>(Value(u"strokeWidth"_qs)),
                                  object.getColor(Value(u"strokeColor"_qs)), color,
                                  {.onlyWhenFillHidden = true}))
        style.foreground = std::move(paint);
    else
        style.color = color;
    return style;
}

std::optional<tk::TextStyle> QuorlValueParser::textOutlineStyle(const QuorlParams& object,
                                                                const tk::TextStyle& style)
{
    // A foreground here means parseTextStyle already chose the outline alone, so a second layer
    // would draw the same stroke twice.
    if (style.foreground)
        return std::nullopt;
    // The stroke is read again without the hidden-fill condition: with strokeWidth 2 and an opaque
    // red color, parseTextStyle keeps the red fill and this call supplies the stroke.
    std::optional<tk::Paint> paint = outlinePaintOf(object, {.onlyWhenFillHidden = false});
    if (!paint)
        return std::nullopt;
    // Starting from a copy keeps font, size and spacing equal, so the outline falls on the same
    // glyphs.
    tk::TextStyle outline = style;
    outline.foreground = std::move(paint);
    outline.color.reset();
    return outline;
}

tk::StrutStyle QuorlValueParser::parseStrutStyle(const QuorlParams& object)
{
    // The direct keys are read before the tag is looked at because two of the three outcomes use
    // them; "disabled" drops them.
    tk::StrutStyle keys;
    keys.fontFamily = object.get<QString>(Value(u"fontFamily"_qs));
    keys.fontFamilyFallback = fontFamilyFallbackOf(object);
    keys.fontSize = object.get<double>(Value(u"fontSize"_qs));
    keys.height = object.get<double>(Value(u"height"_qs));
    keys.leading = object.get<double>(Value(u"leading"_qs));
    keys.leadingDistribution = named<tk::TextLeadingDistribution>(object, u"leadingDistribution"_qs,
                                                                  parseTextLeadingDistribution);
    keys.fontWeight = named<int>(object, u"fontWeight"_qs, parseFontWeight);
    keys.fontStyle = named<tk::FontStyle>(object, u"fontStyle"_qs, parseFontStyle);
    const std::optional<bool> forceStrutHeight = object.get<bool>(Value(u"forceStrutHeight"_qs));
    keys.forceStrutHeight = forceStrutHeight.value_or(false);

    const QString tag = object.get<QString>(Value(0)).value_or(QString());
    if (tag == u"disabled")
        return tk::StrutStyle::disabled();
    // Any other tag, or none, gives the keys alone, and a nested textStyle is then not read.
    if (tag != u"fromTextStyle")
        return keys;
    tk::TextStyle base;
    if (const auto textStyle = object.get<QuorlParamsRef>(Value(u"textStyle"_qs));
        textStyle && *textStyle)
        base = parseTextStyle(**textStyle);
    // A direct key wins over the text style's value. With fontSize 14 on the object and a
    // textStyle of fontSize 20 and height 1.5, the strut gets 14 and 1.5.
    tk::StrutStyle strut;
    strut.fontFamily = keys.fontFamily ? keys.fontFamily : base.fontFamily;
    strut.fontFamilyFallback =
        keys.fontFamilyFallback ? keys.fontFamilyFallback : base.fontFamilyFallback;
    strut.fontSize = keys.fontSize ? keys.fontSize : base.fontSize;
    strut.height = keys.height ? keys.height : base.height;
    // Leading, like forceStrutHeight below, comes from the keys alone.
    strut.leading = keys.leading;
    strut.leadingDistribution =
        keys.leadingDistribution ? keys.leadingDistribution : base.leadingDistribution;
    strut.fontWeight = keys.fontWeight ? keys.fontWeight : base.fontWeight;
    strut.fontStyle = keys.fontStyle ? keys.fontStyle : base.fontStyle;
    strut.forceStrutHeight = keys.forceStrutHeight;
    return strut;
}

std::vector<tk::TextShadow> QuorlValueParser::parseListShadow(const QuorlParams& object)
{
    std::vector<tk::TextShadow> shadows;
    const std::size_t count = object.positionalCount();
    for (std::size_t index = 0; index < count; ++index) {
        const std::optional<Value> value = object.get<Value>(Value(std::int64_t(index)));
        // Values that are absent or not objects are passed over, so the list can be shorter than
        // count: an object, a string and an object give two shadows.
        if (!value)
            continue;
        if (auto shadow = value->hostAs<const QuorlParams>())
            shadows.push_back(parseShadow(*shadow));
    }
    return shadows;
}

tk::TextShadow QuorlValueParser::parseShadow(const QuorlParams& object)
{
    tk::TextShadow shadow;
    shadow.color = object.getColor(Value(u"color"_qs)).value_or(tk::Color(0xFF000000u));
    // Read as a raw Value because parseOffset takes one and does its own interpreting.
    if (const auto offset = object.get<Value>(Value(u"offset"_qs)))
        shadow.offset = parseOffset(*offset);
    shadow.blurRadius = object.getValue<double>(Value(u"blurRadius"_qs), 0.0);
    return shadow;
}

QString QuorlValueParser::applyTextTransform(const QString& text,
                                             const std::optional<QString>& transform)
{
    if (!transform)
        return text;
    // The returned function is callable for unknown names too, so it needs no test before the
    // call.
    return parseTextTransform(*transform)(text);
}

std::function<QString(const QString&)>
QuorlValueParser::parseTextTransform(const QString& transform)
{
    // QString's case mapping is the locale-independent Unicode one.
    if (transform == u"uppercase")
        return [](const QString& text) { return text.toUpper(); };
    if (transform == u"lowercase")
        return [](const QString& text) { return text.toLower(); };
    // Names are matched exactly, so "Uppercase" ends up here and leaves the text alone.
    return [](const QString& text) { return text; };
}

} // namespace quorl
