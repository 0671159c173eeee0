/*
 * Turns the elements that surround at most one child into web nodes. Each builder reads its
 * parameters from the element, collects CSS declarations in an ordered map and passes that map
 * with the already built child to a wrapper helper, which gets its nodes from the caller's arena.
 * Where a property is written twice, the later write is meant to win, so the order of the steps
 * matters. Not every builder wraps: an ink well decorates the child's own node, and visibility and
 * theme can return the child untouched. Parameters that change in the browser get a binding beside
 * their build-time value.
 */
#include "web_render/surface_builders.h"

#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "web_render/action_script.h"
#include "web_render/builder_support.h"
#include "web_render/css_value_parser.h"
#include "web_render/element_params.h"
#include "web_render/element_read.h"
#include "web_render/web_node.h"

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

using web_builders::clickBinding;
using web_builders::colourAt;
using web_builders::divWith;
using web_builders::finiteNumberAt;
using web_builders::reactiveRaw;
using web_params::key;

// The variable or reactive expression a parameter follows, or none.
// The "web" object's maximum width: its raw number, or a number parsed from its text.
std::optional<double> webMaxWidth(const QuorlElement& element)
{
    const QuorlElementRef web = ElementRead::objAt(element, key(u"web"));
    if (!web)
        return std::nullopt;
    const std::optional<Value> raw = ElementRead::rawAt(*web, key(u"maxWidth"));
    if (!raw)
        return std::nullopt;
    const std::optional<Value> number = ElementRead::parseNumber(*raw);
    // Infinite, NaN and negative widths count as no limit, while 0 passes as a real one.
    if (!number || !std::isfinite(number->toNumber()) || number->toNumber() < 0)
        return std::nullopt;
    return number->toNumber();
}

// Shared by the opacity and fade builders. Without a usable number the box is fully opaque (1). A
// number outside 0 to 1 is written as it stands, because CSS clamps opacity itself.
WebNode* opacityBox(WebNodeArena& nodes, const QuorlElement& element, WebNode* child)
{
    OrderedTextMap styles;
    styles.set(key(u"opacity"),
               CssValueParser::trim(finiteNumberAt(element, key(u"opacity")).value_or(1)));
    return fillWrapper(nodes, std::move(styles), child);
}

// Wires a tap action onto the node; false when the element has none.
bool wireTap(WebNode& node, const QuorlElement& element)
{
    const Value onTap = key(u"onTap");
    // The binding carries the raw value, not its text, so it keeps the callback or variable
    // itself. The dereference relies on the test just made having found the parameter.
    if (ElementRead::cbAt(element, onTap) || ElementRead::varAt(element, onTap)) {
        node.bindings.push_back(clickBinding(*ElementRead::rawAt(element, onTap)));
        return true;
    }
    // A text action becomes an inline handler. Text that yields no handler ends the search with
    // false, while an empty text falls through to the expression test below.
    if (const std::optional<QString> text = ElementRead::strAt(element, onTap);
        text && !text->isEmpty()) {
        if (std::optional<QString> onclick = stringActionOnclick(*text)) {
            node.attributes.set(key(u"onclick"), *onclick);
            return true;
        }
        return false;
    }
    if (ElementRead::exprAt(element, onTap)) {
        node.bindings.push_back(clickBinding(*ElementRead::rawAt(element, onTap)));
        return true;
    }
    return false;
}

// One diagonal line as a gradient. Two colour stops at the same position give a hard edge, so with
// half = "1" the colour fills only the band from 50% - 1px to 50% + 1px. A gradient towards a
// corner has its 50% line through the two neighbouring corners, so "top right" draws the line from
// top left to bottom right.
QString placeholderDiagonal(const QString& direction, const QString& half, const QString& colour)
{
    const QString inner = QStringLiteral("calc(50% - ") + half + QStringLiteral("px)");
    const QString outer = QStringLiteral("calc(50% + ") + half + QStringLiteral("px)");
    return QStringLiteral("linear-gradient(to ") + direction + QStringLiteral(", transparent ") +
           inner + QStringLiteral(", ") + colour + u' ' + inner + QStringLiteral(", ") + colour +
           u' ' + outer + QStringLiteral(", transparent ") + outer + u')';
}

} // namespace

WebNode* ContainerWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                    WebNode* child) const
{
    OrderedTextMap styles;
    for (const char16_t* side : {u"width", u"height"}) {
        if (std::optional<QString> size = web_builders::authoredSize(element, key(side)))
            styles.set(key(side), *size);
    }
    for (const char16_t* box : {u"padding", u"margin"}) {
        if (std::optional<QString> insets =
                CssValueParser::edgeInsets(ElementRead::objAt(element, key(box)).get()))
            styles.set(key(box), *insets);
    }
    // A decoration takes over the painting completely: once it exists, the element's own "color"
    // is not read, even if the decoration yields no background.
    const QuorlElementRef decoration = ElementRead::objAt(element, key(u"decoration"));
    if (!decoration) {
        if (std::optional<QString> colour = colourAt(element, u"color"))
            styles.set(key(u"background"), *colour);
    } else {
        for (const auto& [property, value] : CssValueParser::decoration(decoration.get()))
            styles.set(property, value);
    }
    // Every clip mode other than "none" ends as the same overflow rule; the modes are not told
    // apart.
    if (const std::optional<QString> clip = ElementRead::strAt(element, key(u"clipBehavior"));
        clip && *clip != u"none")
        styles.set(key(u"overflow"), QStringLiteral("hidden"));
    if (ElementRead::hasAt(element, key(u"alignment"))) {
        // Both axes of the alignment place the child, as Align does.
        const FlexAlignmentPair alignment = web_builders::alignmentAt(element, u"center");
        styles.set(key(u"display"), QStringLiteral("flex"));
        styles.set(key(u"justify-content"), alignment.justify);
        styles.set(key(u"align-items"), alignment.align);
    }
    for (const auto& [property, value] :
         CssValueParser::constraints(ElementRead::objAt(element, key(u"constraints")).get()))
        styles.set(property, value);
    // Must stay after the size, margin and constraint steps, because it replaces what they wrote.
    // With width 300, margin 8 and a web maximum of 960, the box gets width 100%, a 960 pixel
    // limit and automatic side margins that centre it; the authored 300 and 8 are gone, but the
    // padding stays.
    if (const std::optional<double> maxWidth = webMaxWidth(element)) {
        styles.set(key(u"max-width"), CssValueParser::px(maxWidth));
        styles.set(key(u"width"), QStringLiteral("100%"));
        styles.set(key(u"margin"), QStringLiteral("0 auto"));
    }
    return decoratedWrapper(nodes, std::move(styles), child, decoration.get());
}

WebNode* CardWebBuilder::build(WebNodeArena& nodes, QuorlElement& element, WebNode* child) const
{
    OrderedTextMap styles;
    // The scheme's low surface container, as a native card takes it.
    styles.set(key(u"background"),
               colourAt(element, u"color")
                   .value_or(QStringLiteral("var(--surfaceContainerLow, #f7f2fa)")));
    // The corner radius is fixed; no parameter of the element changes it.
    styles.set(key(u"border-radius"), QStringLiteral("12px"));
    styles.set(key(u"box-shadow"), CssValueParser::boxShadowForElevation(
                                       finiteNumberAt(element, key(u"elevation")).value_or(1)));
    // A native card stands 4 pixels off its neighbours unless its margin says otherwise.
    styles.set(key(u"margin"),
               CssValueParser::edgeInsets(ElementRead::objAt(element, key(u"margin")).get())
                   .value_or(QStringLiteral("4px")));
    return divWith(nodes, std::move(styles), child);
}

WebNode* DividerWebBuilder::build(WebNodeArena& nodes, QuorlElement& element, WebNode*) const
{
    OrderedTextMap styles;
    const double thickness = std::max(0.0, finiteNumberAt(element, key(u"thickness")).value_or(1));
    // As natively: the line runs across the middle of a box `height` thick (16 by default), in
    // the scheme's soft outline colour, so that a dark mode switches it too.
    const double space = std::max(thickness, finiteNumberAt(element, key(u"height")).value_or(16));
    // The line and its two margins add up to the whole space: thickness 1 and height 16 give 7.5
    // pixels above and below. As the space is never less than the thickness, a height of 0 with
    // thickness 4 gives margins of 0, not negative ones.
    const QString around = CssValueParser::px((space - thickness) / 2);
    styles.set(key(u"border-top"),
               CssValueParser::trim(thickness) + QStringLiteral("px solid ") +
                   colourAt(element, u"color")
                       .value_or(QStringLiteral("var(--outlineVariant, #cac4d0)")));
    styles.set(key(u"margin-top"), around);
    styles.set(key(u"margin-bottom"), around);
    // A divider spans its column also where the column aligns its children to the start.
    styles.set(key(u"align-self"), QStringLiteral("stretch"));
    const std::pair<const char16_t*, const char16_t*> indents[] = {
        {u"indent", u"margin-left"}, {u"endIndent", u"margin-right"}};
    for (const auto& [parameter, property] : indents) {
        // Each indent shortens the line at its own end; without a number that margin is not
        // written at all.
        if (const std::optional<double> size = finiteNumberAt(element, key(parameter)))
            styles.set(key(property), CssValueParser::px(size));
    }
    WebNode* node = divWith(nodes, std::move(styles), nullptr);
    // Its column is as wide as the room it is given, as a native divider makes it.
    node->fillsWidth = true;
    return node;
}

WebNode* DialogWebBuilder::build(WebNodeArena& nodes, QuorlElement& element, WebNode* child) const
{
    // Without an id no dialog is made: the child goes into a plain wrapper and is not hidden.
    const QString id = web_builders::textAt(element, key(u"id"));
    if (id.isEmpty())
        return fillWrapper(nodes, OrderedTextMap(), child);
    // The overlay starts hidden. Fixed with inset 0 it covers the viewport, and the padding keeps
    // the child off the edges. The two centring properties have no effect until display is
    // switched to a flex or grid value.
    OrderedTextMap styles;
    const std::pair<const char16_t*, const char16_t*> declarations[] = {
        {u"display", u"none"},
        {u"position", u"fixed"},
        {u"inset", u"0"},
        {u"align-items", u"center"},
        {u"justify-content", u"center"},
        {u"padding", u"20px"},
        {u"z-index", u"1000"},
        {u"background", u"rgba(0, 0, 0, 0.45)"},
    };
    for (const auto& [property, value] : declarations)
        styles.set(key(property), key(value));
    WebNode* node = divWith(nodes, std::move(styles), child);
    node->attributes.set(key(u"data-quorl-dialog"), id);
    node->attributes.set(key(u"role"), QStringLiteral("dialog"));
    node->attributes.set(key(u"aria-modal"), QStringLiteral("true"));
    return node;
}

WebNode* PlaceholderWebBuilder::build(WebNodeArena& nodes, QuorlElement& element, WebNode*) const
{
    const QString colour = colourAt(element, u"color").value_or(QStringLiteral("#455a64"));
    const double stroke = std::max(0.0, finiteNumberAt(element, key(u"strokeWidth")).value_or(2));
    // A missing size counts as 400 and a negative one as 0. The result is used as a minimum, so
    // the box still has a height where the parent's height is not definite and 100% resolves to
    // nothing.
    const auto fallback = [&](const char16_t* name) {
        return CssValueParser::px(std::max(0.0, finiteNumberAt(element, key(name)).value_or(400)));
    };
    OrderedTextMap styles;
    styles.set(key(u"width"), QStringLiteral("100%"));
    styles.set(key(u"height"), QStringLiteral("100%"));
    styles.set(key(u"min-width"), fallback(u"fallbackWidth"));
    styles.set(key(u"min-height"), fallback(u"fallbackHeight"));
    styles.set(key(u"border"), CssValueParser::trim(stroke) + QStringLiteral("px solid ") + colour);
    // Counts the border inside the 100%; otherwise a stroke of 2 would make the box 4 pixels wider
    // and higher than its parent.
    styles.set(key(u"box-sizing"), QStringLiteral("border-box"));
    const QString half = CssValueParser::trim(stroke / 2);
    // Two background layers, each transparent outside its own line, so both diagonals show as a
    // cross.
    styles.set(key(u"background"),
               placeholderDiagonal(QStringLiteral("top right"), half, colour) +
                   QStringLiteral(", ") +
                   placeholderDiagonal(QStringLiteral("bottom right"), half, colour));
    WebNode* node = divWith(nodes, std::move(styles), nullptr);
    node->fillsWidth = true;
    node->fillsHeight = true;
    return node;
}

WebNode* InkWellWebBuilder::build(WebNodeArena& nodes, QuorlElement& element, WebNode* child) const
{
    // No wrapper is added: colours, action and class land on the child's own node, beside whatever
    // its builder put there. Only a missing child gets an empty div.
    WebNode* node = child ? child : nodes.make(QStringLiteral("div"));
    // The splash colour wins over the highlight colour; with neither, the custom property is left
    // unset.
    if (std::optional<QString> splash = colourAt(element, u"splashColor")
                                            ? colourAt(element, u"splashColor")
                                            : colourAt(element, u"highlightColor"))
        node->styles.set(key(u"--rink-splash"), *splash);
    if (std::optional<QString> hover = colourAt(element, u"hoverColor")) {
        node->styles.set(key(u"--rink-hover"), *hover);
        node->styles.set(key(u"--rink-hover-o"), QStringLiteral("1"));
    }
    // The class depends on a tap action having been attached; the colours above are written either
    // way.
    if (wireTap(*node, element))
        node->addClass(QStringLiteral("rink"));
    return node;
}

WebNode* OpacityWebBuilder::build(WebNodeArena& nodes, QuorlElement& element, WebNode* child) const
{
    return opacityBox(nodes, element, child);
}

WebNode* FadeTransitionWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                         WebNode* child) const
{
    return opacityBox(nodes, element, child);
}

WebNode* VisibilityWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                     WebNode* child) const
{
    // Only the exact text "false" hides; any other text counts as shown.
    const bool shown = web_builders::textAt(element, key(u"visible")) != u"false";
    // A value that can change in the browser keeps the child in the page even when it starts
    // hidden, since the script can only switch the display of something that is there.
    if (const std::optional<Value> source = reactiveRaw(element, key(u"visible"))) {
        OrderedTextMap styles;
        styles.set(key(u"display"), shown ? QStringLiteral("grid") : QStringLiteral("none"));
        // The zero minimum lets the single cell shrink below its content's size; a plain 1fr would
        // not go below the content's minimum.
        styles.set(key(u"grid-template-rows"), QStringLiteral("minmax(0, 1fr)"));
        styles.set(key(u"grid-template-columns"), QStringLiteral("minmax(0, 1fr)"));
        WebNode* node = divWith(nodes, std::move(styles), child);
        Binding binding;
        binding.target = BindTarget::style;
        binding.name = QStringLiteral("display");
        binding.source = *source;
        binding.coerce = QStringLiteral("shown");
        // Has to match the display written above, so that showing the node again restores the grid
        // with its one cell.
        binding.shownValue = QStringLiteral("grid");
        node->bindings.push_back(std::move(binding));
        return node;
    }
    // For a fixed value the child is returned without a wrapper. A hidden child is left out of the
    // page, and an empty undisplayed div takes its place, as it does when there is no child.
    if (shown && child)
        return child;
    OrderedTextMap styles;
    styles.set(key(u"display"), QStringLiteral("none"));
    return divWith(nodes, std::move(styles), nullptr);
}

WebNode* ThemeWebBuilder::build(WebNodeArena& nodes, QuorlElement& element, WebNode* child) const
{
    const std::optional<QString> mode = ElementRead::strAt(element, key(u"mode"));
    if (!mode)
        return child;
    OrderedTextMap styles;
    // The wrapper generates no box, so the child is laid out as if it stood directly in the
    // parent, while the attribute still applies to everything inside.
    styles.set(key(u"display"), QStringLiteral("contents"));
    WebNode* node = divWith(nodes, std::move(styles), child);
    node->attributes.set(key(u"data-theme"), *mode);
    // The wrapper passes on the child's fill flags, so that whoever reads them sees the child's
    // wish to fill and not the defaults of a new node.
    if (child) {
        node->fillsWidth = child->fillsWidth;
        node->fillsHeight = child->fillsHeight;
    }
    // The mode text found above is the starting value; a variable or expression also gets a
    // binding that updates the attribute. The dereference relies on that text having been found.
    const std::optional<Value> raw = ElementRead::rawAt(element, key(u"mode"));
    if (quorlVariableOf(*raw) || raw->hostAs<QuorlExpressionContext>()) {
        Binding binding;
        binding.target = BindTarget::attribute;
        binding.name = QStringLiteral("data-theme");
        binding.source = *raw;
        node->bindings.push_back(std::move(binding));
    }
    return node;
}

} // namespace quorl
