/*
 * Builds the nodes of two progress indicators, a search bar and a corner ribbon laid over a child.
 * Each build reads the element's parameters, fills an ordered map of styles and moves it into a
 * node, so a map must be complete before its node is made. The moving indicators only name an
 * animation, quorl-progress or quorl-spin, and carry a data-quorl-wait attribute; the keyframes
 * have to come from the page's styles. Only the ribbon uses the child it is given.
 */
#include "web_render/feedback_builders.h"

#include "element_parser/markup/element.h"
#include "web_render/builder_support.h"
#include "web_render/css_value_parser.h"
#include "web_render/element_params.h"
#include "web_render/element_read.h"
#include "web_render/web_node.h"

#include <algorithm>

namespace quorl {

namespace {

using web_builders::divWith;
using web_params::key;

// An absent parameter goes to the parser as an empty Value, and whatever the parser can't turn
// into a colour gives the fallback. An expression that fails does not: its failure is thrown out
// of `read` and ends the build.
QString colourOr(const QuorlElement& element, const char16_t* name, const char16_t* fallback)
{
    return CssValueParser::color(ElementRead::read(element, key(name)).value_or(Value()))
        .value_or(key(fallback));
}

// The lower bound applies after the fallback is chosen, so an authored -3 becomes 0 and not the
// default.
double sizeOr(const QuorlElement& element, const char16_t* name, double fallback)
{
    return std::max(0.0, web_builders::finiteNumberAt(element, key(name)).value_or(fallback));
}

} // namespace

WebNode* LinearProgressIndicatorWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                                  WebNode*) const
{
    const double minHeight = sizeOr(element, u"minHeight", 4);
    const QString colour = colourOr(element, u"color", u"#6366f1");
    OrderedTextMap bar;
    // Whether there is a number picks the form of the bar: with one it is a filled share of the
    // track, without one a piece that keeps moving.
    const std::optional<double> value = web_builders::finiteNumberAt(element, key(u"value"));
    if (value) {
        bar.set(key(u"height"), QStringLiteral("100%"));
        // A value is a share from 0 to 1: 0.25 gives a width of 25%, 1.7 is held at 100% and -1 at
        // 0%.
        bar.set(key(u"width"), CssValueParser::trim(std::clamp(*value, 0.0, 1.0) * 100) + u'%');
        bar.set(key(u"background"), colour);
    } else {
        bar.set(key(u"position"), QStringLiteral("absolute"));
        bar.set(key(u"top"), QStringLiteral("0"));
        // The piece is 40% wide and starts 40% to the left, so at rest it lies just outside the
        // track, where the track's hidden overflow clips it.
        bar.set(key(u"left"), QStringLiteral("-40%"));
        bar.set(key(u"height"), QStringLiteral("100%"));
        bar.set(key(u"width"), QStringLiteral("40%"));
        bar.set(key(u"background"), colour);
        bar.set(key(u"animation"), QStringLiteral("quorl-progress 1.4s linear infinite"));
    }
    WebNode* barNode = divWith(nodes, std::move(bar), nullptr);
    if (!value)
        barNode->attributes.set(key(u"data-quorl-wait"), QString());

    OrderedTextMap track;
    // Makes the track the box that the absolutely placed piece is measured against; without it
    // `top`, `left` and the percentages would refer to some outer box.
    track.set(key(u"position"), QStringLiteral("relative"));
    track.set(key(u"width"), QStringLiteral("100%"));
    track.set(key(u"height"), CssValueParser::px(minHeight));
    // Half the height rounds the ends fully: the default 4 gives a radius of 2.
    track.set(key(u"border-radius"), CssValueParser::px(minHeight / 2));
    track.set(key(u"overflow"), QStringLiteral("hidden"));
    track.set(key(u"background"), colourOr(element, u"backgroundColor", u"#c7d2fe"));
    return divWith(nodes, std::move(track), barNode);
}

WebNode* CircularProgressIndicatorWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                                    WebNode*) const
{
    const QString size = CssValueParser::px(sizeOr(element, u"size", 36));
    OrderedTextMap styles;
    styles.set(key(u"width"), size);
    styles.set(key(u"height"), size);
    styles.set(key(u"border"), CssValueParser::px(sizeOr(element, u"strokeWidth", 4)) +
                                   QStringLiteral(" solid ") +
                                   colourOr(element, u"backgroundColor", u"transparent"));
    // Must follow `border`, because that shorthand sets all four sides and would wipe out a top
    // colour set earlier. The one differing side is what makes the turning visible.
    styles.set(key(u"border-top-color"), colourOr(element, u"color", u"#6366f1"));
    styles.set(key(u"border-radius"), QStringLiteral("50%"));
    // Counts the stroke inside the size: at the defaults the ring stays 36 wide, with 36 - 2 * 4 =
    // 28 left inside.
    styles.set(key(u"box-sizing"), QStringLiteral("border-box"));
    styles.set(key(u"animation"), QStringLiteral("quorl-spin 1s linear infinite"));
    WebNode* node = divWith(nodes, std::move(styles), nullptr);
    node->attributes.set(key(u"data-quorl-wait"), QString());
    return node;
}

WebNode* SearchBarWebBuilder::build(WebNodeArena& nodes, QuorlElement& element, WebNode*) const
{
    std::optional<QString> hint = ElementRead::strAt(element, key(u"hintText"));
    // `hint` is asked for only when `hintText` gives no text at all; a `hintText` that is present
    // but empty still wins.
    if (!hint)
        hint = ElementRead::strAt(element, key(u"hint"));
    OrderedTextMap styles;
    const std::pair<const char16_t*, const char16_t*> fixed[] = {
        {u"display", u"flex"},    {u"align-items", u"center"}, {u"box-sizing", u"border-box"},
        {u"min-width", u"360px"}, {u"max-width", u"800px"},    {u"width", u"100%"},
        {u"height", u"56px"},     {u"padding", u"0 16px"},     {u"border-radius", u"28px"},
    };
    for (const auto& [property, value] : fixed)
        styles.set(key(property), key(value));
    styles.set(key(u"background"), colourOr(element, u"backgroundColor", u"#eceef1"));
    styles.set(key(u"color"), QStringLiteral("#5f6368"));
    const double elevation = web_builders::finiteNumberAt(element, key(u"elevation")).value_or(6);
    // Zero or a negative elevation leaves the shadow out. The default 6 gives an offset of 6 * 0.5
    // = 3 and a blur of 6 * 5 = 30 pixels.
    if (elevation > 0) {
        const std::optional<QString> shadow = CssValueParser::rgba(
            ElementRead::read(element, key(u"shadowColor")).value_or(Value()), 0.5);
        styles.set(key(u"box-shadow"), QStringLiteral("0 ") + CssValueParser::px(elevation * 0.5) +
                                           u' ' + CssValueParser::px(elevation * 5) + u' ' +
                                           shadow.value_or(QStringLiteral("rgba(0,0,0,0.42)")));
    }
    OrderedTextMap hintStyles;
    hintStyles.set(key(u"flex"), QStringLiteral("1"));
    WebNode* hintNode = nodes.make(QStringLiteral("span"));
    hintNode->styles = std::move(hintStyles);
    hintNode->text = hint.value_or(QString());
    return divWith(nodes, std::move(styles), hintNode);
}

WebNode* BannerWebBuilder::build(WebNodeArena& nodes, QuorlElement& element, WebNode* child) const
{
    // The case is folded first, so "topEnd" and "TOPEND" both pick the right side, while
    // "topStart" picks the left and turns the ribbon the other way.
    const bool endSide = ElementRead::strAt(element, key(u"location"))
                             .value_or(QStringLiteral("topEnd"))
                             .toLower()
                             .contains(QLatin1String("end"));
    OrderedTextMap ribbon;
    ribbon.set(key(u"position"), QStringLiteral("absolute"));
    ribbon.set(key(u"top"), QStringLiteral("14px"));
    ribbon.set(key(endSide ? u"right" : u"left"), QStringLiteral("-24px"));
    ribbon.set(key(u"transform"),
               endSide ? QStringLiteral("rotate(45deg)") : QStringLiteral("rotate(-45deg)"));
    ribbon.set(key(u"background"), colourOr(element, u"color", u"#dc2626"));
    ribbon.set(key(u"color"), QStringLiteral("#ffffff"));
    ribbon.set(key(u"font-size"), QStringLiteral("10px"));
    ribbon.set(key(u"font-weight"), QStringLiteral("700"));
    ribbon.set(key(u"padding"), QStringLiteral("2px 28px"));
    // Lets clicks pass through the ribbon to the child beneath it.
    ribbon.set(key(u"pointer-events"), QStringLiteral("none"));
    WebNode* ribbonNode = divWith(nodes, std::move(ribbon), nullptr);
    ribbonNode->text = web_builders::textAt(element, key(u"message"));

    OrderedTextMap outer;
    outer.set(key(u"position"), QStringLiteral("relative"));
    // Cuts off the ribbon's ends, which reach 24px past the side, while `relative` ties the ribbon
    // to this box and `inline-block` lets the box shrink to the child.
    outer.set(key(u"overflow"), QStringLiteral("hidden"));
    outer.set(key(u"display"), QStringLiteral("inline-block"));
    WebNode* node = divWith(nodes, std::move(outer), child);
    // Added after the child, so the ribbon comes later in the document and is painted over it.
    node->children.push_back(ribbonNode);
    return node;
}

} // namespace quorl
