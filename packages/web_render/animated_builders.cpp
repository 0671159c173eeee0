/*
 * Turns animated and transition elements into web nodes whose inline CSS holds the current look
 * and, for several of them, a transition to the next one. Most builders fill an ordered style map,
 * then move it with the child into a wrapper helper that returns the finished node. The container,
 * opacity, decorated box and positioned builders then call reactiveStyle on that node, which works
 * only after wrapping because bindings are stored on the node itself. The builders keep no state
 * between calls.
 */
#include "web_render/animated_builders.h"

#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "web_render/builder_support.h"
#include "web_render/css_value_parser.h"
#include "web_render/curves.h"
#include "web_render/element_params.h"
#include "web_render/element_read.h"
#include "web_render/number_format.h"
#include "web_render/web_node.h"

#include <cmath>

namespace quorl {

namespace {

using web_builders::divWith;
using web_params::key;

// Serves both as the parameter name and as the coercion name handed to reactiveStyle.
const QString kColor = QStringLiteral("color");
const QString kPx = QStringLiteral("px");

// Callers pass the neutral value of their transform as fallback, 0 for turns and offsets and 1 for
// scale, so a missing parameter leaves the child where and as it is.
QString trimmedOr(const QuorlElement& element, const char16_t* name, double fallback)
{
    return CssValueParser::trim(ElementRead::doubleAt(element, key(name)).value_or(fallback));
}

} // namespace

void reactiveStyle(WebNode& node, const QuorlElement& element, const QString& parameter,
                   const QString& property, const std::optional<QString>& coerce)
{
    // The raw value is needed here, since the binding must carry the variable or expression itself
    // and not its present result.
    const std::optional<Value> raw = ElementRead::rawAt(element, parameter);
    if (!raw)
        return;
    // A direct variable reference and a reactive expression are two separate cases. An expression
    // that reads no variable fails both tests, leaving just the static style the builder wrote.
    const bool variable = quorlVariableOf(*raw) != nullptr;
    const auto expression = raw->hostAs<QuorlExpressionContext>();
    if (!variable && !(expression && expression->isReactive()))
        return;
    Binding binding;
    binding.target = BindTarget::style;
    binding.name = property;
    binding.source = *raw;
    // Names the conversion for new values, such as "px" for a width. Opacity passes none because a
    // bare number is already valid CSS there.
    binding.coerce = coerce;
    node.bindings.push_back(std::move(binding));
}

WebNode* AnimatedContainerWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                            WebNode* child) const
{
    OrderedTextMap styles;
    styles.set(key(u"transition"), WebCurves::transition(element, key(u"all")));
    // justify-content and align-items position the child only inside a flex container, so display
    // is set along with them and left alone when no alignment is given.
    if (ElementRead::hasAt(element, key(u"alignment"))) {
        const FlexAlignmentPair alignment = CssValueParser::flexAlignment(
            ElementRead::read(element, key(u"alignment")).value_or(Value()));
        styles.set(key(u"display"), QStringLiteral("flex"));
        styles.set(key(u"justify-content"), alignment.justify);
        styles.set(key(u"align-items"), alignment.align);
    }
    for (const auto& [property, value] :
         CssValueParser::constraints(ElementRead::objAt(element, key(u"constraints")).get()))
        styles.set(property, value);
    for (const char16_t* size : {u"width", u"height"}) {
        if (const std::optional<double> number = ElementRead::doubleAt(element, key(size)))
            styles.set(key(size), CssValueParser::px(number));
    }
    // A decoration takes over the static background; `color` is read only when there is none.
    const QuorlElementRef decoration = ElementRead::objAt(element, key(u"decoration"));
    if (!decoration) {
        if (const std::optional<QString> colour =
                CssValueParser::color(ElementRead::read(element, kColor).value_or(Value())))
            styles.set(key(u"background"), *colour);
    } else {
        for (const auto& [property, value] : CssValueParser::decoration(decoration.get()))
            styles.set(property, value);
    }
    for (const char16_t* box : {u"padding", u"margin"}) {
        if (const std::optional<QString> insets =
                CssValueParser::edgeInsets(ElementRead::objAt(element, key(box)).get()))
            styles.set(key(box), *insets);
    }
    // Each clip behaviour other than "none" maps to the same overflow rule. Without the parameter,
    // overflow stays unset.
    const std::optional<QString> clip = ElementRead::strAt(element, key(u"clipBehavior"));
    if (clip && *clip != u"none")
        styles.set(key(u"overflow"), QStringLiteral("hidden"));

    // The map is moved away here, so static styles must be set above this call; later additions
    // have to go through the node.
    WebNode* node = decoratedWrapper(nodes, std::move(styles), child, decoration.get());
    reactiveStyle(*node, element, kColor, key(u"background"), kColor);
    reactiveStyle(*node, element, key(u"width"), key(u"width"), kPx);
    reactiveStyle(*node, element, key(u"height"), key(u"height"), kPx);
    return node;
}

WebNode* AnimatedOpacityWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                          WebNode* child) const
{
    OrderedTextMap styles;
    // Without a usable number the child is shown fully opaque.
    const std::optional<Value> opacity = ElementRead::numAt(element, key(u"opacity"));
    styles.set(key(u"opacity"), opacity ? WebNumber::plain(*opacity) : QStringLiteral("1"));
    // Naming only opacity keeps changes to other properties of this node immediate.
    styles.set(key(u"transition"), WebCurves::transition(element, key(u"opacity")));
    WebNode* node = divWith(nodes, std::move(styles), child);
    reactiveStyle(*node, element, key(u"opacity"), key(u"opacity"), std::nullopt);
    return node;
}

WebNode* AnimatedDecoratedBoxWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                               WebNode* child) const
{
    const QuorlElementRef decoration = ElementRead::objAt(element, key(u"decoration"));
    OrderedTextMap styles;
    // The decoration decides which properties appear, so the transition covers all of them instead
    // of a fixed list.
    styles.set(key(u"transition"), WebCurves::transition(element, key(u"all")));
    for (const auto& [property, value] : CssValueParser::decoration(decoration.get()))
        styles.set(property, value);
    WebNode* node = decoratedWrapper(nodes, std::move(styles), child, decoration.get());
    reactiveStyle(*node, element, kColor, key(u"background"), kColor);
    return node;
}

WebNode* AnimatedPositionedWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                             WebNode* child) const
{
    // One list drives both the static offsets and the bindings, which keeps the two in step when a
    // side is added.
    static const char16_t* const sides[] = {u"top",   u"bottom", u"left",
                                            u"right", u"width",  u"height"};
    OrderedTextMap styles;
    styles.set(key(u"position"), QStringLiteral("absolute"));
    styles.set(key(u"transition"), WebCurves::transition(element, key(u"all")));
    for (const char16_t* side : sides) {
        const std::optional<double> number = ElementRead::doubleAt(element, key(side));
        // Infinity and NaN have no pixel length, so such a side is left out and falls back to the
        // CSS default, auto.
        if (number && std::isfinite(*number))
            styles.set(key(side), CssValueParser::px(number));
    }
    WebNode* node = fillWrapper(nodes, std::move(styles), child);
    // Tried for all six, including sides that got no static number; reactiveStyle itself skips
    // those that read no variable.
    for (const char16_t* side : sides)
        reactiveStyle(*node, element, key(side), key(side), kPx);
    return node;
}

WebNode* AnimatedEntranceWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                           WebNode* child) const
{
    // No wrapper is made: the class and the animation styles go straight onto the child's own
    // node, and an empty div stands in when there is no child.
    WebNode* node = child ? child : nodes.make(QStringLiteral("div"));
    node->addClass(QStringLiteral("rfadein"));
    const std::int64_t duration = WebCurves::durationMs(element);
    // 300 ms and "ease" are treated as defaults and written nowhere; a duration of 500 adds
    // "500ms" to the node.
    if (duration != 300)
        node->styles.set(key(u"animation-duration"),
                         QString::number(duration) + QStringLiteral("ms"));
    const QString easing =
        WebCurves::easing(ElementRead::read(element, key(u"switchInCurve")).value_or(Value()));
    if (easing != u"ease")
        node->styles.set(key(u"animation-timing-function"), easing);
    return node;
}

WebNode* RotationTransitionWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                             WebNode* child) const
{
    OrderedTextMap styles;
    // A plain div would fill the row and turn around the row's centre. As an inline-block it
    // shrinks to the child and turns around the child's centre. A value of 0.25 turns is 90
    // degrees.
    styles.set(key(u"display"), QStringLiteral("inline-block"));
    styles.set(key(u"transform"), QStringLiteral("rotate(") + trimmedOr(element, u"turns", 0) +
                                      QStringLiteral("turn)"));
    return divWith(nodes, std::move(styles), child);
}

WebNode* ScaleTransitionWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                          WebNode* child) const
{
    OrderedTextMap styles;
    // A CSS transform changes only the painting, so neighbours keep the places they had at the
    // unscaled size.
    styles.set(key(u"transform"),
               QStringLiteral("scale(") + trimmedOr(element, u"scale", 1) + u')');
    return fillWrapper(nodes, std::move(styles), child);
}

WebNode* SlideTransitionWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                          WebNode* child) const
{
    OrderedTextMap styles;
    // Percentages in translate refer to the moved box itself, so x = 0.5 shifts it right by half
    // its own width and y = -1 lifts it by its full height.
    styles.set(key(u"transform"), QStringLiteral("translate(calc(") + trimmedOr(element, u"x", 0) +
                                      QStringLiteral(" * 100%), calc(") +
                                      trimmedOr(element, u"y", 0) + QStringLiteral(" * 100%))"));
    return fillWrapper(nodes, std::move(styles), child);
}

WebNode* AnimationWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                    WebNode* child) const
{
    OrderedTextMap styles;
    const std::optional<double> scale = ElementRead::doubleAt(element, key(u"scale"));
    // Scale 1 and opacity 1 change nothing visible and are not written; a needless transform would
    // still create a new stacking context.
    if (scale && *scale != 1)
        styles.set(key(u"transform"),
                   QStringLiteral("scale(") + CssValueParser::trim(*scale) + u')');
    const std::optional<double> opacity = ElementRead::doubleAt(element, key(u"opacity"));
    if (opacity && *opacity != 1)
        styles.set(key(u"opacity"), CssValueParser::trim(*opacity));
    // Transitions depend on the parameter being present, not on its value: scale 1 writes no
    // transform yet still gets a transition. The scale entry names transform, the property that
    // carries it, and both entries share one comma-separated list because CSS takes a single
    // transition value.
    QStringList transitions;
    if (ElementRead::hasAt(element, key(u"opacity")))
        transitions.append(WebCurves::transition(element, key(u"opacity")));
    if (ElementRead::hasAt(element, key(u"scale")))
        transitions.append(WebCurves::transition(element, key(u"transform")));
    if (!transitions.isEmpty())
        styles.set(key(u"transition"), transitions.join(QStringLiteral(", ")));
    return fillWrapper(nodes, std::move(styles), child);
}

} // namespace quorl
