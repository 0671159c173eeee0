/*
 * Builds button nodes from an element's parameters and its already compiled child. The Material
 * builders each prepare a map of variant styles and hand it to buildButton, which lays it over a
 * common base, applies the element's own colours and style object, adopts the child and wires the
 * click. The plain button bypasses that path and sets only what its parameters ask for, while the
 * Cupertino builders end in a tap div. Styles are replaced by key, so the order in which the
 * layers are written decides which value wins.
 */
#include "web_render/button_builders.h"

#include "element_parser/markup/element.h"
#include "web_render/action_script.h"
#include "web_render/builder_support.h"
#include "web_render/css_value_parser.h"
#include "web_render/element_params.h"
#include "web_render/element_read.h"
#include "web_render/material_text.h"
#include "web_render/media_builders.h"
#include "web_render/web_node.h"

namespace quorl {

namespace {

using web_builders::clickBinding;
using web_builders::colourAt;
using web_params::key;

using Declarations = std::initializer_list<std::pair<const char16_t*, const char16_t*>>;

// Turns a literal list into a style map in the order written; a property listed twice ends with
// its later value.
OrderedTextMap stylesOf(Declarations declarations)
{
    OrderedTextMap styles;
    for (const auto& [property, value] : declarations)
        styles.set(key(property), key(value));
    return styles;
}

// The action parameter: "onPressed", else "onTap".
Value actionKey(const QuorlElement& element)
{
    // Presence alone decides, so an element with both keys is wired by "onPressed" and its "onTap"
    // is not looked at.
    return ElementRead::hasAt(element, key(u"onPressed")) ? Value(key(u"onPressed"))
                                                          : Value(key(u"onTap"));
}

// Translates a shape object into border styles over those already in the map. The shape's first
// positional parameter names its kind; a kind other than "stadium" or "beveled" gets just its
// radius and side.
void applyShape(OrderedTextMap& styles, const QuorlElement& shape)
{
    const QString tag = web_builders::textAt(shape, Value(std::int64_t(0)));
    if (tag == u"stadium") {
        // A stadium ignores "borderRadius": CSS scales an oversized radius down until the ends are
        // half circles.
        styles.set(key(u"border-radius"), QStringLiteral("999px"));
    } else {
        const std::optional<QString> radius =
            CssValueParser::borderRadius(ElementRead::objAt(shape, key(u"borderRadius")).get());
        // Without a readable radius the one from the earlier layers stays.
        if (radius)
            styles.set(key(u"border-radius"), *radius);
        if (tag == u"beveled") {
            // The corners are cut by an eight-point polygon that runs clockwise from the top edge.
            // With the default of 10px, `far` is "calc(100% - 10px)", and the path starts at "10px
            // 0", goes to "calc(100% - 10px) 0", then "100% 10px", and ends at "0 10px".
            const QString r = radius.value_or(QStringLiteral("10px"));
            const QString far = QStringLiteral("calc(100% - ") + r + u')';
            styles.set(key(u"clip-path"),
                       QStringLiteral("polygon(") + r + QStringLiteral(" 0, ") + far +
                           QStringLiteral(" 0, 100% ") + r + QStringLiteral(", 100% ") + far +
                           QStringLiteral(", ") + far + QStringLiteral(" 100%, ") + r +
                           QStringLiteral(" 100%, 0 ") + far + QStringLiteral(", 0 ") + r + u')');
            // Replaces the radius set above or by an earlier layer, which would otherwise round
            // the box inside the cut corners.
            styles.set(key(u"border-radius"), QStringLiteral("0"));
        }
    }
    // Applies to every kind of shape. Without a readable side the border of the earlier layers
    // stays, such as the outlined button's line.
    if (std::optional<QString> border =
            CssValueParser::border(ElementRead::objAt(shape, key(u"side")).get()))
        styles.set(key(u"border"), *border);
}

// Lays the element's "style" object over the finished map. Each entry replaces a value only when
// it can be read, so whatever the object leaves out keeps the variant's look.
void applyButtonStyle(OrderedTextMap& styles, const QuorlElement& style)
{
    if (std::optional<QString> background = colourAt(style, u"backgroundColor"))
        styles.set(key(u"background"), *background);
    if (std::optional<QString> foreground = colourAt(style, u"foregroundColor"))
        styles.set(key(u"color"), *foreground);
    // An elevation of 0 is a number too and replaces the variant's shadow; a value that is not a
    // number leaves that shadow alone. A missing "shadowColor" is passed on as a default Value.
    if (const std::optional<Value> elevation = ElementRead::read(style, key(u"elevation"));
        elevation && elevation->isNumber())
        styles.set(key(u"box-shadow"),
                   CssValueParser::boxShadowForElevation(
                       elevation->toNumber(),
                       ElementRead::read(style, key(u"shadowColor")).value_or(Value())));
    if (std::optional<QString> padding =
            CssValueParser::edgeInsets(ElementRead::objAt(style, key(u"padding")).get()))
        styles.set(key(u"padding"), *padding);
    if (const QuorlElementRef shape = ElementRead::objAt(style, key(u"shape")))
        applyShape(styles, *shape);
}

// Records the hover colour twice: as an attribute that holds the value and as a style binding for
// the "hover" state placed in the CSS. The binding itself carries no colour, so the two belong
// together. RowHtmlWriter leaves both out of client list rows.
void applyHoverColour(WebNode& node, const QuorlElement& element)
{
    const std::optional<QString> hover = colourAt(element, u"hoverColor");
    if (!hover)
        return;
    node.attributes.set(key(u"data-hover-bg"), *hover);
    Binding binding;
    binding.target = BindTarget::style;
    binding.name = QStringLiteral("background");
    binding.state = QStringLiteral("hover");
    binding.placement = Placement::css;
    node.bindings.push_back(std::move(binding));
}

// Picks one way to run the action, in this order: a callback or variable as a click binding, a
// text as an inline onclick, an expression as a click binding. When none of them applies the
// button is disabled, so it does not look operable without doing anything.
void wireAction(WebNode& node, const QuorlElement& element)
{
    const Value action = actionKey(element);
    if (ElementRead::cbAt(element, action) || ElementRead::varAt(element, action)) {
        // The raw value is bound, not the read one, so the callback or variable itself reaches the
        // script. Dereferencing is fine because cbAt or varAt has just found the parameter.
        node.bindings.push_back(clickBinding(*ElementRead::rawAt(element, action)));
        return;
    }
    const std::optional<Value> value = ElementRead::read(element, action);
    if (value && value->isString() && !value->toString().isEmpty()) {
        const QString text = value->toString();
        if (std::optional<QString> onclick = stringActionOnclick(text)) {
            node.attributes.set(key(u"onclick"), *onclick);
            // A button inside a form submits it by default; type "button" leaves the click to the
            // onclick alone.
            if (text.startsWith(QLatin1String("form:")))
                node.attributes.set(key(u"type"), QStringLiteral("button"));
            return;
        }
    } else if (ElementRead::exprAt(element, action)) {
        // Reached only when the value read is not a non-empty text. An expression that reads as
        // such a text is treated as that text above and is baked into the onclick.
        node.bindings.push_back(clickBinding(*ElementRead::rawAt(element, action)));
        node.attributes.set(key(u"type"), QStringLiteral("button"));
        return;
    }
    // Also reached by a non-empty text for which stringActionOnclick gives no script.
    node.attributes.set(key(u"disabled"), QStringLiteral("disabled"));
}

// Assembles a Material button. Later layers win: the base, then `variantStyles`, then the colour
// parameters, then the "style" object. For a filled button with a "backgroundColor" and a style
// that has its own "backgroundColor", the style's is the one written. `child` may be null, which
// gives a button without content.
WebNode* buildButton(WebNodeArena& nodes, const QuorlElement& element, WebNode* child,
                     const OrderedTextMap& variantStyles)
{
    // Round ends, as a native Material button has them.
    OrderedTextMap styles = stylesOf({{u"border", u"none"},
                                      {u"border-radius", u"999px"},
                                      {u"padding", u"8px 16px"},
                                      {u"font", u"inherit"},
                                      {u"display", u"inline-flex"},
                                      {u"align-items", u"center"},
                                      {u"justify-content", u"center"},
                                      {u"gap", u"8px"}});
    for (const auto& [property, value] : variantStyles)
        styles.set(property, value);
    // "color" takes precedence; "backgroundColor" is read only when it gives nothing.
    std::optional<QString> background = colourAt(element, u"color");
    if (!background)
        background = colourAt(element, u"backgroundColor");
    if (background)
        styles.set(key(u"background"), *background);
    if (const QuorlElementRef style = ElementRead::objAt(element, key(u"style")))
        applyButtonStyle(styles, *style);
    WebNode* node = nodes.make(QStringLiteral("button"));
    node->styles = std::move(styles);
    if (child) {
        // Done while the child is still a tree of its own; the whole subtree is changed in place,
        // before the button adopts it.
        phrasingContent(*child);
        node->children.push_back(child);
    }
    // Has to follow the assignment of the styles, which replaces the node's whole map and would
    // discard anything written to it before.
    applyM3Text(*node, QStringLiteral("labelLarge"));
    node->attributes.set(key(u"class"), QStringLiteral("rbtn"));
    applyHoverColour(*node, element);
    wireAction(*node, element);
    return node;
}

// Theme variables with a fixed fallback: the browser uses the colour after the comma when the page
// does not define the variable.
const QString kPrimary = QStringLiteral("var(--primary, #6750a4)");
const QString kOnPrimary = QStringLiteral("var(--onPrimary, #ffffff)");

WebNode* tapDiv(WebNodeArena& nodes, OrderedTextMap styles, WebNode* child)
{
    WebNode* node = web_builders::divWith(nodes, std::move(styles), child);
    node->attributes.set(key(u"class"), QStringLiteral("rtap"));
    return node;
}

} // namespace

void phrasingContent(WebNode& node)
{
    // Only the tag changes. A pinned "div" keeps its tag, but the walk still goes on into its
    // children.
    if (node.tag == u"div" && !node.tagPinned)
        node.tag = QStringLiteral("span");
    for (WebNode* child : node.children)
        phrasingContent(*child);
}

WebNode* ElevatedButtonWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                         WebNode* child) const
{
    OrderedTextMap variant;
    // The fallbacks nest: "--surfaceContainerLow" if defined, else "--backgroundElevated", else
    // the fixed colour.
    variant.set(key(u"background"),
                QStringLiteral("var(--surfaceContainerLow, var(--backgroundElevated, #f3edf7))"));
    variant.set(key(u"color"), kPrimary);
    variant.set(key(u"box-shadow"), CssValueParser::boxShadowForElevation(1));
    return buildButton(nodes, element, child, variant);
}

WebNode* FilledButtonWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                       WebNode* child) const
{
    OrderedTextMap variant;
    variant.set(key(u"background"), kPrimary);
    variant.set(key(u"color"), kOnPrimary);
    return buildButton(nodes, element, child, variant);
}

WebNode* TextButtonWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                     WebNode* child) const
{
    OrderedTextMap variant;
    variant.set(key(u"background"), QStringLiteral("transparent"));
    variant.set(key(u"color"), kPrimary);
    return buildButton(nodes, element, child, variant);
}

WebNode* OutlinedButtonWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                         WebNode* child) const
{
    OrderedTextMap variant;
    variant.set(key(u"background"), QStringLiteral("transparent"));
    variant.set(key(u"color"), kPrimary);
    // Replaces the "border: none" of the base, and is itself replaced when the style's shape has a
    // side.
    variant.set(key(u"border"), QStringLiteral("1px solid var(--border, #79747e)"));
    return buildButton(nodes, element, child, variant);
}

WebNode* IconButtonWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                     WebNode* child) const
{
    // Replaces the pill radius and the wider padding of the base, so that a square glyph gets a
    // round button.
    OrderedTextMap variant = stylesOf(
        {{u"background", u"transparent"}, {u"border-radius", u"50%"}, {u"padding", u"8px"}});
    // An icon button written with its icon as a parameter shows that glyph, so it is never an
    // empty button.
    if (!child && ElementRead::hasAt(element, key(u"icon")))
        child = IconWebBuilder(name()).build(nodes, element, nullptr);
    // The glyph is settled before this call, since buildButton is what adopts the child and turns
    // its boxes into spans.
    WebNode* node = buildButton(nodes, element, child, variant);
    // A glyph has no text to announce, so the tooltip becomes the button's accessible name.
    if (std::optional<QString> tooltip = ElementRead::strAt(element, key(u"tooltip")))
        node->attributes.set(key(u"aria-label"), *tooltip);
    if (std::optional<QString> colour = colourAt(element, u"color"))
        node->styles.set(key(u"color"), *colour);
    return node;
}

WebNode* FloatingActionButtonWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                               WebNode* child) const
{
    // Only the text "true" selects the small size; an absent or any other value gives 56px.
    const QString side = web_builders::textAt(element, key(u"mini")) == u"true"
                             ? QStringLiteral("40px")
                             : QStringLiteral("56px");
    OrderedTextMap variant;
    // The defaults are filled in here so that a button without colours still gets the primary
    // pair. buildButton then applies "color" and "backgroundColor" again, so a "color" wins over
    // the background chosen here.
    variant.set(key(u"background"), colourAt(element, u"backgroundColor").value_or(kPrimary));
    variant.set(key(u"color"), colourAt(element, u"foregroundColor").value_or(kOnPrimary));
    variant.set(key(u"width"), side);
    variant.set(key(u"height"), side);
    // Half of the equal width and height makes a circle. The padding is zero because the size is
    // fixed by `side` and the base's flex centring places the child.
    variant.set(key(u"border-radius"), QStringLiteral("50%"));
    variant.set(key(u"padding"), QStringLiteral("0"));
    variant.set(key(u"box-shadow"),
                CssValueParser::boxShadowForElevation(
                    web_builders::finiteNumberAt(element, key(u"elevation")).value_or(6)));
    return buildButton(nodes, element, child, variant);
}

// Makes a bare button without the base styles, the "rbtn" class or a disabled state. Of the
// possible actions only an "onTap" callback is wired.
WebNode* ButtonWebBuilder::build(WebNodeArena& nodes, QuorlElement& element, WebNode* child) const
{
    WebNode* node = nodes.make(QStringLiteral("button"));
    if (std::optional<QString> colour = colourAt(element, u"color"))
        node->styles.set(key(u"background"), *colour);
    if (child) {
        phrasingContent(*child);
        node->children.push_back(child);
    }
    applyHoverColour(*node, element);
    if (ElementRead::cbAt(element, key(u"onTap")))
        node->bindings.push_back(clickBinding(*ElementRead::rawAt(element, key(u"onTap"))));
    return node;
}

WebNode* CupertinoButtonWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                          WebNode* child) const
{
    OrderedTextMap styles = stylesOf({{u"display", u"inline-flex"},
                                      {u"align-items", u"center"},
                                      {u"justify-content", u"center"},
                                      {u"padding", u"8px 16px"},
                                      {u"border-radius", u"8px"},
                                      {u"font-size", u"17px"}});
    // One colour serves both variants: "filled" paints it behind white text, and any other variant
    // uses it for the text itself.
    const QString colour = colourAt(element, u"color").value_or(QStringLiteral("#007aff"));
    if (web_builders::textAt(element, key(u"variant")) == u"filled") {
        styles.set(key(u"background"), colour);
        styles.set(key(u"color"), QStringLiteral("#ffffff"));
    } else {
        styles.set(key(u"color"), colour);
    }
    return tapDiv(nodes, std::move(styles), child);
}

WebNode* CupertinoActionWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                          WebNode* child) const
{
    // Laid out as a full-width row, unlike the inline button above; the minimum height keeps a
    // short label easy to tap.
    OrderedTextMap styles = stylesOf({{u"display", u"flex"},
                                      {u"align-items", u"center"},
                                      {u"justify-content", u"center"},
                                      {u"min-height", u"44px"},
                                      {u"padding", u"0 12px"},
                                      {u"font-size", u"17px"}});
    styles.set(key(u"color"), web_builders::textAt(element, key(u"isDestructiveAction")) == u"true"
                                  ? QStringLiteral("#ff3b30")
                                  : QStringLiteral("#007aff"));
    if (web_builders::textAt(element, key(u"isDefaultAction")) == u"true")
        styles.set(key(u"font-weight"), QStringLiteral("600"));
    return tapDiv(nodes, std::move(styles), child);
}

} // namespace quorl
