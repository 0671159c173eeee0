/*
 * Turns effect and transform elements into web nodes styled with CSS filters, masks, blend
 * overlays and transforms. Each builder reads its parameters from the element, then either sets
 * styles on the child it was given or wraps that child in a new div made in the arena. Colour
 * filters and shader masks share one overlay helper for a colour or gradient painted over the
 * child. The transform builder first composes the text of its functions, then looks for 3D
 * transforms further down, and may move the perspective out of that text into a CSS property.
 */
#include "web_render/effects_builders.h"

#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "web_render/builder_support.h"
#include "web_render/css_value_parser.h"
#include "web_render/element_params.h"
#include "web_render/element_read.h"
#include "web_render/number_format.h"
#include "web_render/transform_3d.h"
#include "web_render/web_node.h"

#include <QHash>
#include <QStringList>

namespace quorl {

namespace {

using web_builders::finiteNumberAt;
using web_builders::reactiveRaw;
using web_params::key;

// An integer key addresses a positional parameter, so this reads the first unnamed value of the
// filter object, the one that tells its kind.
const Value kTag = Value(std::int64_t(0));

// Callers set styles on the result without a check, so an absent child becomes an empty div.
WebNode* nodeOrEmpty(WebNodeArena& nodes, WebNode* child)
{
    return child ? child : nodes.make(QStringLiteral("div"));
}

// Covers the nearest positioned ancestor from edge to edge, so the wrapper must be positioned. It
// ignores pointer events, so clicks still reach the child underneath.
WebNode* overlay(WebNodeArena& nodes, const QString& background, const QString& mode)
{
    OrderedTextMap styles;
    styles.set(key(u"position"), QStringLiteral("absolute"));
    styles.set(key(u"inset"), QStringLiteral("0"));
    styles.set(key(u"background"), background);
    styles.set(key(u"mix-blend-mode"), mode);
    styles.set(key(u"pointer-events"), QStringLiteral("none"));
    return web_builders::divWith(nodes, std::move(styles), nullptr);
}

// A colour or gradient laid over the child. The wrapper is its own stacking context, so a blend
// mode mixes the overlay with the child only, never with what lies behind it on the page.
WebNode* overlayFilter(WebNodeArena& nodes, WebNode* child, const QString& background,
                       const QString& mode)
{
    OrderedTextMap styles;
    styles.set(key(u"position"), QStringLiteral("relative"));
    styles.set(key(u"display"), QStringLiteral("inline-block"));
    // A normal overlay mixes with nothing behind it, so isolation is set only for real blend
    // modes.
    if (mode != u"normal")
        styles.set(key(u"isolation"), QStringLiteral("isolate"));
    WebNode* node = web_builders::divWith(nodes, std::move(styles), child);
    // The overlay goes in after the child, because the later sibling is painted on top.
    node->children.push_back(overlay(nodes, background, mode));
    return node;
}

// Reads one axis out of a camel-case alignment name: the ending gives the horizontal part, the
// beginning the vertical one. "topLeft" gives 0 and 0, "centerRight" gives 100 and 50. The match
// is case-sensitive, and a name that fits neither edge counts as centred on that axis.
QString alignmentPercent(const QString& name, bool horizontal)
{
    if (horizontal) {
        if (name.endsWith(QLatin1String("Left")))
            return QStringLiteral("0");
        if (name.endsWith(QLatin1String("Right")))
            return QStringLiteral("100");
        return QStringLiteral("50");
    }
    if (name.startsWith(QLatin1String("top")))
        return QStringLiteral("0");
    if (name.startsWith(QLatin1String("bottom")))
        return QStringLiteral("100");
    return QStringLiteral("50");
}

// An offset is added to the percentage inside calc(), so 50 with an offset of 12 becomes half the
// box plus 12px. A negative offset stays a sum with a negative term, which calc() accepts.
QString originPart(const QString& percent, double offset)
{
    if (offset == 0)
        return percent + u'%';
    return QStringLiteral("calc(") + percent + QStringLiteral("% + ") + CssValueParser::px(offset) +
           u')';
}

} // namespace

// Names must match exactly, including case. "modulate" has no CSS keyword of its own and maps to
// "multiply"; an absent name gives "normal", as an unknown one does.
QString cssBlendMode(const std::optional<QString>& name)
{
    static const QHash<QString, QString> modes = {
        {QStringLiteral("multiply"), QStringLiteral("multiply")},
        {QStringLiteral("modulate"), QStringLiteral("multiply")},
        {QStringLiteral("screen"), QStringLiteral("screen")},
        {QStringLiteral("overlay"), QStringLiteral("overlay")},
        {QStringLiteral("darken"), QStringLiteral("darken")},
        {QStringLiteral("lighten"), QStringLiteral("lighten")},
        {QStringLiteral("colorDodge"), QStringLiteral("color-dodge")},
        {QStringLiteral("colorBurn"), QStringLiteral("color-burn")},
        {QStringLiteral("hardLight"), QStringLiteral("hard-light")},
        {QStringLiteral("softLight"), QStringLiteral("soft-light")},
        {QStringLiteral("difference"), QStringLiteral("difference")},
        {QStringLiteral("exclusion"), QStringLiteral("exclusion")},
        {QStringLiteral("hue"), QStringLiteral("hue")},
        {QStringLiteral("saturation"), QStringLiteral("saturation")},
        {QStringLiteral("color"), QStringLiteral("color")},
        {QStringLiteral("luminosity"), QStringLiteral("luminosity")},
    };
    return name ? modes.value(*name, QStringLiteral("normal")) : QStringLiteral("normal");
}

// The tag picks the way: saturation and matrix become a CSS filter on the child itself, while any
// other filter with a readable colour becomes a blended overlay. Without a filter or colour the
// child comes back unchanged.
WebNode* ColorFilteredWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                        WebNode* child) const
{
    const QuorlElementRef filter = ElementRead::objAt(element, key(u"colorFilter"));
    const QString tag = filter ? web_builders::textAt(*filter, kTag) : QString();
    if (tag == u"saturation") {
        WebNode* node = nodeOrEmpty(nodes, child);
        // The amount is the second positional value; when it is missing, 1 is used, which leaves
        // the colours as they are.
        node->styles.set(
            key(u"filter"),
            QStringLiteral("saturate(") +
                CssValueParser::trim(finiteNumberAt(*filter, Value(std::int64_t(1))).value_or(1)) +
                u')');
        return node;
    }
    if (tag == u"matrix") {
        WebNode* node = nodeOrEmpty(nodes, child);
        node->styles.set(key(u"filter"), QStringLiteral("grayscale(1)"));
        return node;
    }
    const std::optional<QString> colour =
        filter ? CssValueParser::color(ElementRead::read(*filter, key(u"color")).value_or(Value()))
               : std::nullopt;
    // A colour exists only if the filter does, so this return also guards the dereference of the
    // filter below.
    if (!colour)
        return nodeOrEmpty(nodes, child);
    return overlayFilter(nodes, child, *colour,
                         cssBlendMode(ElementRead::strAt(*filter, key(u"blendMode"))));
}

WebNode* BackdropFilterWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                         WebNode* child) const
{
    const double sx = finiteNumberAt(element, key(u"sigmaX")).value_or(0);
    const double sy = finiteNumberAt(element, key(u"sigmaY")).value_or(0);
    // CSS blur() takes one radius, so differing axes use their mean: 4 and 8 give 6. An absent
    // axis counts as 0, so sigmaX 10 alone gives 5.
    QStringList filters = {QStringLiteral("blur(") +
                           CssValueParser::px(sx == sy ? sx : (sx + sy) / 2) + u')'};
    // saturate(1) changes nothing and is left out.
    if (const std::optional<double> saturate = finiteNumberAt(element, key(u"saturate"));
        saturate && *saturate != 1)
        filters.append(QStringLiteral("saturate(") + CssValueParser::trim(*saturate) + u')');
    OrderedTextMap styles;
    styles.set(key(u"backdrop-filter"), filters.join(u' '));
    // The prefixed property repeats the same text for WebKit browsers that know only that name.
    styles.set(key(u"-webkit-backdrop-filter"), filters.join(u' '));
    fillThrough(styles, child);
    return web_builders::divWith(nodes, std::move(styles), child);
}

// Blurs by sigmaX alone. A sigmaX that is bound to changing data also gets a binding, which
// rewrites the filter style on the page.
WebNode* ImageFilteredWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                        WebNode* child) const
{
    const bool enabled = web_builders::textAt(element, key(u"enabled")) != u"false";
    const double sigma = finiteNumberAt(element, key(u"sigmaX")).value_or(0);
    const std::optional<Value> bound = reactiveRaw(element, key(u"sigmaX"));
    OrderedTextMap styles;
    // A bound radius writes the filter even while it is 0, so the style starts out in the form
    // that the binding later updates.
    if (enabled && (sigma > 0 || bound))
        styles.set(key(u"filter"), QStringLiteral("blur(") + CssValueParser::px(sigma) + u')');
    fillThrough(styles, child);
    WebNode* node = web_builders::divWith(nodes, std::move(styles), child);
    if (enabled && bound) {
        Binding binding;
        binding.target = BindTarget::style;
        binding.name = QStringLiteral("filter");
        binding.source = *bound;
        binding.coerce = QStringLiteral("px");
        // This must keep the same shape as the static blur() text above, since both write the same
        // style property.
        binding.templateText = QStringLiteral("blur({})");
        node->bindings.push_back(std::move(binding));
    }
    return node;
}

// Only builds the warning text and never throws. Absent or non-numeric radii count as 0, so sigmaX
// 5 without sigmaY is reported, while 4 and 4.0 compare as equal.
std::optional<QString> ImageFilteredWebBuilder::axisProblem(const QuorlElement& element)
{
    const Value x = ElementRead::numAt(element, key(u"sigmaX")).value_or(Value(std::int64_t(0)));
    const Value y = ElementRead::numAt(element, key(u"sigmaY")).value_or(Value(std::int64_t(0)));
    if (x.toNumber() == y.toNumber())
        return std::nullopt;
    return QStringLiteral("ImageFiltered: sigmaX ") + WebNumber::plain(x) +
           QStringLiteral(" and sigmaY ") + WebNumber::plain(y) +
           QStringLiteral(" differ — CSS blur() takes one radius, sigmaX is used");
}

// The blend mode decides how the gradient is applied: as a mask for dstIn and dstOut, as the fill
// of the letters for srcIn and srcATop on a span, and otherwise as an overlay. Without a usable
// gradient the child is returned unchanged.
WebNode* ShaderMaskWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                     WebNode* child) const
{
    const std::optional<QString> gradient =
        CssValueParser::gradient(ElementRead::objAt(element, key(u"gradient")).get());
    if (!gradient)
        return nodeOrEmpty(nodes, child);
    const QString mode =
        ElementRead::strAt(element, key(u"blendMode")).value_or(QStringLiteral("modulate"));
    if (mode == u"dstIn" || mode == u"dstOut") {
        WebNode* node = nodeOrEmpty(nodes, child);
        // dstIn keeps the child where the gradient is opaque. dstOut needs the inverse, so a fully
        // opaque layer is put over the gradient and the two are combined by exclusion: a gradient
        // alpha of 0.25 leaves 1 - 0.25 = 0.75 of the child.
        const QString mask = mode == u"dstOut"
                                 ? QStringLiteral("linear-gradient(#000, #000), ") + *gradient
                                 : *gradient;
        node->styles.set(key(u"-webkit-mask-image"), mask);
        node->styles.set(key(u"mask-image"), mask);
        if (mode == u"dstOut") {
            // The prefixed property uses the older keyword "xor" for what the standard one calls
            // "exclude".
            node->styles.set(key(u"-webkit-mask-composite"), QStringLiteral("xor"));
            node->styles.set(key(u"mask-composite"), QStringLiteral("exclude"));
        }
        return node;
    }
    if ((mode == u"srcIn" || mode == u"srcATop") && child && child->tag == u"span") {
        // The background shorthand resets background-clip, so it has to come before the clip. The
        // text colour must be transparent for the gradient to show through the letters.
        child->styles.set(key(u"background"), *gradient);
        child->styles.set(key(u"-webkit-background-clip"), QStringLiteral("text"));
        child->styles.set(key(u"background-clip"), QStringLiteral("text"));
        child->styles.set(key(u"color"), QStringLiteral("transparent"));
        return child;
    }
    return overlayFilter(nodes, child, *gradient, cssBlendMode(mode));
}

// The order matters because each CSS function works in the coordinates left by those before it.
// With the translation first, translateX 10 and scale 2 move the element by 10px, not 20px.
std::optional<QString> TransformWebBuilder::cssTransform(const QuorlElement& element)
{
    const auto number = [&](const char16_t* name) { return finiteNumberAt(element, key(name)); };
    // The functions go into one text, a blank between two.
    QString css;
    const auto startPart = [&css] {
        if (css.isEmpty())
            css.reserve(64);
        else
            css += u' ';
    };
    const std::optional<double> tx = number(u"translateX");
    const std::optional<double> ty = number(u"translateY");
    // A stored translateZ, even 0, selects the 3D form; axes that are not given count as 0.
    if (const std::optional<double> tz = number(u"translateZ")) {
        startPart();
        css += QStringLiteral("translate3d(") + CssValueParser::px(tx.value_or(0)) +
               QStringLiteral(", ") + CssValueParser::px(ty.value_or(0)) + QStringLiteral(", ") +
               CssValueParser::px(*tz) + u')';
    } else if (tx || ty) {
        startPart();
        css += QStringLiteral("translate(") + CssValueParser::px(tx.value_or(0)) +
               QStringLiteral(", ") + CssValueParser::px(ty.value_or(0)) + u')';
    }
    // perspective() affects only the functions after it, so it must precede the rotations. Zero
    // and negative distances are skipped.
    if (const std::optional<double> perspective = number(u"perspective");
        perspective && *perspective > 0) {
        startPart();
        css += QStringLiteral("perspective(") + CssValueParser::px(*perspective) + u')';
    }
    // The second text of each pair already holds the opening bracket; angles are in radians.
    const std::pair<const char16_t*, const char16_t*> rotations[] = {
        {u"rotateX", u"rotateX("}, {u"rotateY", u"rotateY("}, {u"rotate", u"rotate("}};
    for (const auto& [name, function] : rotations) {
        if (const std::optional<double> angle = number(name)) {
            startPart();
            css += key(function) + CssValueParser::trim(*angle) + QStringLiteral("rad)");
        }
    }
    // A uniform scale wins, and scaleX and scaleY are then not read. Otherwise a missing axis
    // stays at 1.
    if (const std::optional<double> scale = number(u"scale")) {
        startPart();
        css += QStringLiteral("scale(") + CssValueParser::trim(*scale) + u')';
    } else {
        const std::optional<double> sx = number(u"scaleX");
        const std::optional<double> sy = number(u"scaleY");
        if (sx || sy) {
            startPart();
            css += QStringLiteral("scale(") + CssValueParser::trim(sx.value_or(1)) +
                   QStringLiteral(", ") + CssValueParser::trim(sy.value_or(1)) + u')';
        }
    }
    // Only a real boolean true flips; a text "true" does not.
    const auto flipped = [&](const char16_t* name) {
        const std::optional<Value> value = ElementRead::read(element, key(name));
        return value && value->isBool() && value->toBool();
    };
    const bool flipX = flipped(u"flipX");
    const bool flipY = flipped(u"flipY");
    if (flipX || flipY) {
        startPart();
        // A flip is a scale of its own, multiplied with the one before it: scaleX 2 with flipX
        // ends at -2.
        css += QStringLiteral("scale(") + (flipX ? QStringLiteral("-1") : QStringLiteral("1")) +
               QStringLiteral(", ") + (flipY ? QStringLiteral("-1") : QStringLiteral("1")) + u')';
    }
    if (css.isEmpty())
        return std::nullopt;
    return css;
}

// The alignment gives the percentages and the origin object shifts them. A missing alignment means
// the centre, and a centre without offset returns none because that is already the CSS default.
std::optional<QString> TransformWebBuilder::cssTransformOrigin(const QuorlElement& element)
{
    const QString alignment =
        ElementRead::strAt(element, key(u"alignment")).value_or(QStringLiteral("center"));
    const QString horizontal = alignmentPercent(alignment, true);
    const QString vertical = alignmentPercent(alignment, false);
    double dx = 0;
    double dy = 0;
    if (const QuorlElementRef origin = ElementRead::objAt(element, key(u"origin"))) {
        dx = finiteNumberAt(*origin, key(u"x")).value_or(0);
        dy = finiteNumberAt(*origin, key(u"y")).value_or(0);
    }
    if (horizontal == u"50" && vertical == u"50" && dx == 0 && dy == 0)
        return std::nullopt;
    return originPart(horizontal, dx) + u' ' + originPart(vertical, dy);
}

// Searches all descendants depth first and stops at the first hit; the element itself is not
// tested. Object elements are parameters rather than content and are skipped.
bool TransformWebBuilder::hasDepthBelow(const QuorlElement& element)
{
    for (const QuorlElementRef& child : element.childElements()) {
        if (!child || child->isObjectElement())
            continue;
        if (child->hasName() && child->name() == u"Transform") {
            for (const char16_t* name : {u"rotateX", u"rotateY", u"translateZ", u"perspective"}) {
                // Mere presence counts, whatever the value, so a rotation that is 0 now still asks
                // for depth.
                if (ElementRead::hasAt(*child, name))
                    return true;
            }
        }
        if (hasDepthBelow(*child))
            return true;
    }
    return false;
}

WebNode* TransformWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                    WebNode* child) const
{
    std::optional<QString> transform = cssTransform(element);
    // Read before the perspective is hoisted, so the origin stays even if the transform text ends
    // up empty.
    const std::optional<QString> origin =
        transform ? cssTransformOrigin(element) : std::optional<QString>();
    const std::optional<Value> backface = ElementRead::read(element, key(u"backface"));
    const bool hiddenBack = backface && backface->isBool() && !backface->toBool();
    const bool depthBelow = hasDepthBelow(element);
    std::optional<QString> hoisted;
    if (const std::optional<double> perspective = finiteNumberAt(element, key(u"perspective"));
        transform && perspective && *perspective > 0 && depthBelow) {
        // The perspective property acts on the 3D transforms of the children, whereas the function
        // acts on this element's own transform. With depth below, the distance therefore moves
        // from the function to the property.
        hoisted = CssValueParser::px(*perspective);
        const QString function = QStringLiteral("perspective(") + *hoisted + u')';
        // The search text must be spelled exactly as cssTransform writes it, or it is not found.
        // Afterwards simplified() closes the double blank that a removal from the middle leaves.
        transform->remove(transform->indexOf(function), function.size());
        *transform = transform->simplified();
        if (transform->isEmpty())
            transform.reset();
    }
    OrderedTextMap styles;
    styles.set(key(u"display"), QStringLiteral("grid"));
    // One cell fills the box, and the minimum of 0 lets it shrink below the size of its content.
    styles.set(key(u"grid-template-rows"), QStringLiteral("minmax(0, 1fr)"));
    styles.set(key(u"grid-template-columns"), QStringLiteral("minmax(0, 1fr)"));
    if (transform)
        styles.set(key(u"transform"), *transform);
    if (origin)
        styles.set(key(u"transform-origin"), *origin);
    if (hoisted)
        styles.set(key(u"perspective"), *hoisted);
    // A hidden back face takes precedence over preserve-3d: flattening draws the contents into one
    // plane, so they disappear together with it when it turns away.
    if (hiddenBack) {
        styles.set(key(u"transform-style"), QStringLiteral("flat"));
        styles.set(key(u"backface-visibility"), QStringLiteral("hidden"));
    } else if (isThreeDTransform(transform) || depthBelow) {
        // Without this the browser would flatten the descendants into this element's plane, and
        // nested 3D transforms would lose their shared space.
        styles.set(key(u"transform-style"), QStringLiteral("preserve-3d"));
    }
    return web_builders::divWith(nodes, std::move(styles), child);
}

} // namespace quorl
