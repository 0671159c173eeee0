/*
 * Turns text elements into HTML nodes with inline styles. The plain text builder makes a span and
 * fills it in steps: alignment, text style, content, then overflow. These steps write to one style
 * map, and two of them can set the same property, such as white-space, so their order is part of
 * the result. Rich text becomes a div around children that are already built and takes over only
 * alignment and letter case. A parameter without a usable value leaves its property out.
 */
#include "web_render/text_builders.h"

#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "web_render/css_text_check.h"
#include "web_render/css_value_parser.h"
#include "web_render/element_params.h"
#include "web_render/element_read.h"
#include "web_render/web_node.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace quorl {

namespace {

using web_params::key;

// Tells setSize whether a number is a pixel length or stands without a unit.
enum class WithPx { No, Yes };

// A text written into CSS as it stands: only a safe, non-blank one.
std::optional<QString> passThroughText(const std::optional<QString>& text)
{
    // Trimming serves the blank test alone; the text goes on to the check with its outer blanks.
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return checkedCssText(*text);
}

// A size: a number as px (or as its bare number text), a non-blank text as written.
void setSize(OrderedTextMap& styles, const QString& property, const std::optional<Value>& value,
             WithPx withPx)
{
    if (!value)
        return;
    if (value->isNumber()) {
        // Infinity and NaN cannot be written as a CSS number, so the property is left out.
        if (!std::isfinite(value->toNumber()))
            return;
        styles.set(property, withPx == WithPx::Yes ? CssValueParser::px(value->toNumber())
                                                   : CssValueParser::trimNumber(*value));
        return;
    }
    if (value->isString()) {
        if (std::optional<QString> text = passThroughText(value->toString()))
            styles.set(property, *text);
    }
}

// The stored parameter's own text, not resolved: a variable or an expression gives none.
std::optional<QString> writtenText(const QuorlElement& element, const char16_t* name)
{
    const std::optional<Value> raw = ElementRead::rawAt(element, key(name));
    if (!raw || !raw->isString())
        return std::nullopt;
    return raw->toString();
}

// Builds the font-family list in the order in which a browser tries it: the style's own family,
// its fallbacks, then sans-serif. Names that cssFamilyName gives no text for are dropped; if that
// happens to all of them, the result is just "sans-serif".
QString fontFamilies(const QString& family, const QuorlElement& style)
{
    QStringList families;
    if (std::optional<QString> first = cssFamilyName(family))
        families.append(*first);
    if (const QuorlElementRef fallback = ElementRead::objAt(style, key(u"fontFamilyFallback"))) {
        for (std::size_t i = 0; i < fallback->positionalParams().size(); ++i) {
            const std::optional<QString> name =
                ElementRead::strAt(*fallback, Value(static_cast<std::int64_t>(i)));
            // An entry that is not a text is passed over, and the rest of the list is still read.
            if (!name)
                continue;
            if (std::optional<QString> quoted = cssFamilyName(*name))
                families.append(*quoted);
        }
    }
    families.append(QStringLiteral("sans-serif"));
    return families.join(QStringLiteral(", "));
}

// Writes a property for each style parameter that gives a usable value. Most are read resolved,
// but fontStyle and decoration go through writtenText, so there a variable or an expression has no
// effect.
void applyTextStyle(OrderedTextMap& styles, const QuorlElement& style)
{
    setSize(styles, key(u"font-size"), ElementRead::read(style, key(u"fontSize")), WithPx::Yes);
    // The colour is kept after it is written because the stroke below falls back on it.
    const std::optional<QString> colour =
        CssValueParser::color(ElementRead::read(style, key(u"color")).value_or(Value()));
    if (colour)
        styles.set(key(u"color"), *colour);
    // A zero, negative or non-finite width writes neither stroke property, so strokeColor alone
    // has no effect.
    if (const std::optional<double> stroke = ElementRead::doubleAt(style, key(u"strokeWidth"));
        stroke && std::isfinite(*stroke) && *stroke > 0) {
        styles.set(key(u"-webkit-text-stroke-width"), CssValueParser::px(*stroke));
        const std::optional<QString> strokeColour =
            CssValueParser::color(ElementRead::read(style, key(u"strokeColor")).value_or(Value()));
        // The stroke takes its own colour, else the text colour found above, else whatever colour
        // the element inherits.
        styles.set(key(u"-webkit-text-stroke-color"),
                   strokeColour.value_or(colour.value_or(QStringLiteral("currentColor"))));
    }
    if (std::optional<QString> shadows =
            CssValueParser::textShadowList(ElementRead::objAt(style, key(u"shadows")).get()))
        styles.set(key(u"text-shadow"), *shadows);
    if (std::optional<QString> weight =
            CssValueParser::fontWeight(ElementRead::strAt(style, key(u"fontWeight"))))
        styles.set(key(u"font-weight"), *weight);
    if (std::optional<QString> align =
            passThroughText(ElementRead::strAt(style, key(u"textAlign"))))
        styles.set(key(u"text-align"), *align);
    if (std::optional<QString> family = ElementRead::strAt(style, key(u"fontFamily")))
        styles.set(key(u"font-family"), fontFamilies(*family, style));
    // The height stays without a unit, so CSS multiplies it by the font size: 1.5 at 20px gives
    // lines of 30px. With px it would be a fixed 1.5px.
    setSize(styles, key(u"line-height"), ElementRead::read(style, key(u"height")), WithPx::No);
    setSize(styles, key(u"letter-spacing"), ElementRead::read(style, key(u"letterSpacing")),
            WithPx::Yes);
    const std::optional<QString> transform = ElementRead::strAt(style, key(u"textTransform"));
    // Only these two words are taken over; other values leave the letter case as written.
    if (transform == u"uppercase" || transform == u"lowercase")
        styles.set(key(u"text-transform"), *transform);
    if (writtenText(style, u"fontStyle") == u"italic")
        styles.set(key(u"font-style"), QStringLiteral("italic"));
    const std::optional<QString> decoration = writtenText(style, u"decoration");
    if (decoration == u"underline")
        styles.set(key(u"text-decoration"), QStringLiteral("underline"));
    else if (decoration == u"lineThrough")
        styles.set(key(u"text-decoration"), QStringLiteral("line-through"));
    else if (decoration == u"overline")
        styles.set(key(u"text-decoration"), QStringLiteral("overline"));
}

Binding textBinding(const Value& source)
{
    Binding binding;
    binding.target = BindTarget::text;
    binding.source = source;
    return binding;
}

// The text content: static text, or a binding that keeps it current in the browser.
void applyContent(WebNode& node, const QuorlElement& element)
{
    // The text is the element's first positional parameter, stored under the number 0.
    const Value first(std::int64_t(0));
    // A reactive expression writes no static text here: the binding alone supplies it. A variable,
    // below, gives both its build-time value and a binding.
    if (const auto expression = ElementRead::exprAt(element, first);
        expression && expression->isReactive()) {
        node.bindings.push_back(textBinding(*ElementRead::rawAt(element, first)));
        return;
    }
    // The fallback makes sure that node.text holds a value, which the search for line breaks below
    // relies on.
    node.text = ElementRead::strAt(element, first).value_or(QString());
    if (ElementRead::varAt(element, first)) {
        node.bindings.push_back(textBinding(*ElementRead::rawAt(element, first)));
        return;
    }
    // HTML shows a line break as a blank; pre-line keeps the break. Bound texts have returned
    // before this point.
    if (node.text->contains(u'\n'))
        node.styles.set(key(u"white-space"), QStringLiteral("pre-line"));
}

// At most this many lines are clamped; a larger count clamps nothing a page could show.
constexpr double kMaxClampedLines = 1e6;

// Hides what does not fit, for "ellipsis" and "clip" only. A maxLines of 3 clamps to three lines;
// a missing or non-finite count, or one below 2, gives a single line without wrapping.
void applyOverflow(OrderedTextMap& styles, const QuorlElement& element)
{
    const std::optional<QString> overflow = ElementRead::strAt(element, key(u"overflow"));
    if (overflow != u"ellipsis" && overflow != u"clip")
        return;
    const std::optional<double> maxLines = ElementRead::doubleAt(element, key(u"maxLines"));
    // The fraction is cut off after the upper limit is applied: 2.9 becomes 2, and 5000000 becomes
    // 1000000.
    const double lines = maxLines && std::isfinite(*maxLines)
                             ? std::trunc(std::min(*maxLines, kMaxClampedLines))
                             : 1;
    styles.set(key(u"overflow"), QStringLiteral("hidden"));
    if (overflow == u"ellipsis")
        styles.set(key(u"text-overflow"), QStringLiteral("ellipsis"));
    if (lines > 1) {
        // The line clamp takes effect only together with this display value, the vertical
        // orientation and the hidden overflow set above.
        styles.set(key(u"display"), QStringLiteral("-webkit-box"));
        styles.set(key(u"-webkit-line-clamp"), CssValueParser::trim(lines));
        styles.set(key(u"-webkit-box-orient"), QStringLiteral("vertical"));
    } else {
        // Overflow properties do not apply to an inline box, which a span is by default. nowrap
        // must come after applyContent, which may have set pre-line for the same text.
        styles.set(key(u"display"), QStringLiteral("block"));
        styles.set(key(u"white-space"), QStringLiteral("nowrap"));
    }
}

} // namespace

WebNode* TextWebBuilder::build(WebNodeArena& nodes, QuorlElement& element, WebNode*) const
{
    WebNode* node = nodes.make(QStringLiteral("span"));
    if (std::optional<QString> align =
            passThroughText(ElementRead::strAt(element, key(u"textAlign"))))
        node->styles.set(key(u"text-align"), *align);
    // The style may carry its own textAlign, which goes to the same property as the element's
    // above, so the style is applied second.
    if (const QuorlElementRef style = ElementRead::objAt(element, key(u"style")))
        applyTextStyle(node->styles, *style);
    applyContent(*node, element);
    applyOverflow(node->styles, element);
    return node;
}

WebNode* RichTextWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                   const std::vector<WebNode*>& children) const
{
    WebNode* node = nodes.make(QStringLiteral("div"));
    node->children = children;
    if (std::optional<QString> align =
            passThroughText(ElementRead::strAt(element, key(u"textAlign"))))
        node->styles.set(key(u"text-align"), *align);
    // Of the style only textTransform is used on the div; its size, colour and the rest are not
    // written here.
    if (const QuorlElementRef style = ElementRead::objAt(element, key(u"style"))) {
        const std::optional<QString> transform = ElementRead::strAt(*style, key(u"textTransform"));
        if (transform == u"uppercase" || transform == u"lowercase")
            node->styles.set(key(u"text-transform"), *transform);
    }
    return node;
}

} // namespace quorl
