/*
 * Turns sizing widgets into wrapper nodes whose styles carry the size. The child arrives already
 * built, so a builder collects CSS declarations in an ordered map, sometimes writes styles onto
 * the child itself, and then wraps it. Lengths travel as CSS text, and an empty text means that
 * the axis gets no declaration. The fillsWidth and fillsHeight flags pass upwards: some builders
 * here read them from the child to choose a size, and some set them on the wrapper for whatever
 * encloses it.
 */
#include "web_render/sizing_builders.h"

#include "web_render/builder_support.h"
#include "web_render/css_value_parser.h"
#include "web_render/element_params.h"
#include "web_render/element_read.h"
#include "web_render/web_node.h"

namespace quorl {

namespace {

// A size given as a raw value: a text as a length (empty when it is none), anything else as a
// number of pixels (empty when it is none).
QString sideLength(const QuorlElement& element, const Value& key)
{
    const std::optional<Value> raw = ElementRead::rawAt(element, key);
    // A text never falls through to the number branch: one that is no length gives an empty
    // result, and sizedBox then leaves that axis unset.
    if (raw && raw->isString())
        return CssValueParser::sizeLength(*raw).value_or(QString());
    return web_builders::finitePx(web_builders::finiteNumberAt(element, key));
}

// A factor as a percentage of the parent ("100%" without one).
QString percentOf(const QuorlElement& element, const char16_t* factor)
{
    const std::optional<double> value = web_builders::finiteNumberAt(element, factor);
    // Only a missing factor means the full size. A factor of 0 is a value like the others and
    // gives zero percent.
    if (!value)
        return QStringLiteral("100%");
    // A factor of 0.5 is multiplied to 50 before the percent sign is added.
    return CssValueParser::trim(*value * 100) + u'%';
}

// Writes the pair for a row flex box, where justify places the child horizontally and align
// vertically. The declarations depend on the "display: flex" that each caller sets itself.
void centreBy(OrderedTextMap& styles, const FlexAlignmentPair& alignment)
{
    styles.set(QStringLiteral("justify-content"), alignment.justify);
    styles.set(QStringLiteral("align-items"), alignment.align);
}

// The transform-origin word of a flex keyword: `start` at "flex-start", `end` at "flex-end".
QString originWord(const QString& keyword, const char* start, const char* end)
{
    if (keyword == u"flex-start")
        return QString::fromLatin1(start);
    if (keyword == u"flex-end")
        return QString::fromLatin1(end);
    // Every other keyword, not just "center", ends up in the middle.
    return QStringLiteral("center");
}

} // namespace

WebNode* sizedBox(WebNodeArena& nodes, const QString& width, const QString& height, WebNode* child)
{
    OrderedTextMap styles;
    // The test is for an empty text, not for a zero size: the "0" of the shrink builder is written
    // as a real width.
    if (!width.isEmpty())
        styles.set(QStringLiteral("width"), width);
    if (!height.isEmpty())
        styles.set(QStringLiteral("height"), height);
    // Without a child there is nothing to stretch, and without a set size the child should
    // determine the box, so both cases stay a plain div. The tracks use minmax(0, 1fr) because a
    // bare 1fr has an automatic minimum and would let large content push the cell past the set
    // size.
    if (child && !styles.empty()) {
        styles.set(QStringLiteral("display"), QStringLiteral("grid"));
        styles.set(QStringLiteral("grid-template-rows"), QStringLiteral("minmax(0, 1fr)"));
        styles.set(QStringLiteral("grid-template-columns"), QStringLiteral("minmax(0, 1fr)"));
        styles.set(QStringLiteral("place-items"), QStringLiteral("stretch"));
    }
    WebNode* node = web_builders::divWith(nodes, std::move(styles), child);
    if (child) {
        // A set size overrules the child's wish on that axis. With width "200px" and a child that
        // fills both axes, the box reports only fillsHeight.
        node->fillsWidth = child->fillsWidth && width.isEmpty();
        node->fillsHeight = child->fillsHeight && height.isEmpty();
    }
    return node;
}

WebNode* SizedBoxWebBuilder::build(WebNodeArena& nodes, QuorlElement& element, WebNode* child) const
{
    return sizedBox(nodes, sideLength(element, u"width"), sideLength(element, u"height"), child);
}

WebNode* SizedBoxExpandWebBuilder::build(WebNodeArena& nodes, QuorlElement&, WebNode* child) const
{
    return sizedBox(nodes, QStringLiteral("100%"), QStringLiteral("100%"), child);
}

WebNode* SizedBoxShrinkWebBuilder::build(WebNodeArena& nodes, QuorlElement&, WebNode* child) const
{
    return sizedBox(nodes, QStringLiteral("0"), QStringLiteral("0"), child);
}

WebNode* SizedBoxSquareWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                         WebNode* child) const
{
    // The side is looked up by the name "dimension" when the element has it, otherwise at index 0.
    // Value can hold either kind of key, so sideLength reads both the same way.
    const Value key =
        ElementRead::hasAt(element, web_params::key(u"dimension")) ? Value(u"dimension") : Value(0);
    const QString dimension = sideLength(element, key);
    // One text serves both axes, so a dimension that yields no length leaves both unset and the
    // box gets no grid.
    return sizedBox(nodes, dimension, dimension, child);
}

WebNode* ConstrainedBoxWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                         WebNode* child) const
{
    OrderedTextMap styles = CssValueParser::constraints(
        ElementRead::objAt(element, web_params::key(u"constraints")).get());
    // A capped box takes the room up to its cap when its child wants it, else its content's.
    const auto sizeUnderCap = [](bool fills) {
        return fills ? QStringLiteral("100%") : QStringLiteral("fit-content");
    };
    // The caps are looked for in what the constraints produced, so an axis without a maximum gets
    // no size here. With a maximum of 300px, a child that fills is given 100% and stops growing at
    // 300px.
    if (styles.contains(u"max-width"))
        styles.set(QStringLiteral("width"), sizeUnderCap(child && child->fillsWidth));
    if (styles.contains(u"max-height"))
        styles.set(QStringLiteral("height"), sizeUnderCap(child && child->fillsHeight));
    return fillWrapper(nodes, std::move(styles), child);
}

WebNode* AspectRatioWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                      WebNode* child) const
{
    // CSS has no ratio for zero or less; such a ratio is drawn as a square.
    std::optional<double> ratio = web_builders::finiteNumberAt(element, u"aspectRatio");
    // A missing ratio is treated like one that is zero or negative.
    if (!ratio || *ratio <= 0)
        ratio = 1.0;
    OrderedTextMap styles;
    styles.set(QStringLiteral("aspect-ratio"), CssValueParser::trim(*ratio));
    // The height leads and the automatic width follows from the ratio: at a height of 200px a
    // ratio of 1.5 gives 300px. The maximum keeps that width within the parent.
    styles.set(QStringLiteral("height"), QStringLiteral("100%"));
    styles.set(QStringLiteral("width"), QStringLiteral("auto"));
    styles.set(QStringLiteral("max-width"), QStringLiteral("100%"));
    return web_builders::divWith(nodes, std::move(styles), child);
}

WebNode* FractionallySizedBoxWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                               WebNode* child) const
{
    const FlexAlignmentPair alignment = web_builders::alignmentAt(element, u"center");
    OrderedTextMap styles;
    styles.set(QStringLiteral("display"), QStringLiteral("flex"));
    styles.set(QStringLiteral("width"), QStringLiteral("100%"));
    styles.set(QStringLiteral("height"), QStringLiteral("100%"));
    centreBy(styles, alignment);
    // The percentages go on the child, and the box around it spans the whole parent, so they
    // resolve against the parent's size. In a 400px wide parent a widthFactor of 0.5 gives 200px,
    // while an absent heightFactor leaves the full height.
    if (child) {
        child->styles.set(QStringLiteral("width"), percentOf(element, u"widthFactor"));
        child->styles.set(QStringLiteral("height"), percentOf(element, u"heightFactor"));
    }
    WebNode* node = web_builders::divWith(nodes, std::move(styles), child);
    // The box spans its parent whatever the child does, so the flags are set even without a child.
    node->fillsWidth = true;
    node->fillsHeight = true;
    return node;
}

WebNode* LimitedBoxWebBuilder::build(WebNodeArena& nodes, QuorlElement&, WebNode* child) const
{
    return fillWrapper(nodes, OrderedTextMap(), child);
}

WebNode* UnconstrainedBoxWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                           WebNode* child) const
{
    // The box declares no size and does not touch the child's styles; it only aligns the child.
    OrderedTextMap styles;
    styles.set(QStringLiteral("display"), QStringLiteral("flex"));
    centreBy(styles, web_builders::alignmentAt(element, u"center"));
    return web_builders::divWith(nodes, std::move(styles), child);
}

WebNode* OverflowBoxWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                      WebNode* child) const
{
    OrderedTextMap styles;
    styles.set(QStringLiteral("display"), QStringLiteral("flex"));
    styles.set(QStringLiteral("overflow"), QStringLiteral("visible"));
    centreBy(styles, web_builders::alignmentAt(element, u"center"));
    if (child) {
        // The child keeps the size it asks for, however small the box.
        const QString width =
            web_builders::finitePx(web_builders::finiteNumberAt(element, u"maxWidth"));
        const QString height =
            web_builders::finitePx(web_builders::finiteNumberAt(element, u"maxHeight"));
        // A limit that is absent or not finite writes nothing, so the child's own size on that
        // axis stands.
        if (!width.isEmpty())
            child->styles.set(QStringLiteral("width"), width);
        if (!height.isEmpty())
            child->styles.set(QStringLiteral("height"), height);
        // Flex items shrink along the row by default. With this, a child 500px wide in a 300px box
        // stays 500px and the visible overflow shows the part that spills out.
        child->styles.set(QStringLiteral("flex-shrink"), QStringLiteral("0"));
    }
    return web_builders::divWith(nodes, std::move(styles), child);
}

WebNode* IntrinsicWidthWebBuilder::build(WebNodeArena& nodes, QuorlElement&, WebNode* child) const
{
    OrderedTextMap styles;
    // The width becomes that of the content laid out without optional line breaks.
    styles.set(QStringLiteral("width"), QStringLiteral("max-content"));
    return fillWrapper(nodes, std::move(styles), child);
}

WebNode* IntrinsicHeightWebBuilder::build(WebNodeArena& nodes, QuorlElement&, WebNode* child) const
{
    // The children of a row inside take the height of the tallest one.
    if (child)
        child->styles.set(QStringLiteral("align-items"), QStringLiteral("stretch"));
    // The stretch above goes on the child, not on this wrapper, since align-items acts only on the
    // items of the flex or grid container that carries it.
    OrderedTextMap styles;
    styles.set(QStringLiteral("height"), QStringLiteral("max-content"));
    return fillWrapper(nodes, std::move(styles), child);
}

WebNode* FittedBoxWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                    WebNode* child) const
{
    const FlexAlignmentPair alignment = web_builders::alignmentAt(element, u"center");
    OrderedTextMap styles;
    styles.set(QStringLiteral("display"), QStringLiteral("flex"));
    // Whatever part of the child lies outside the box is cut off, in contrast to the overflow box.
    styles.set(QStringLiteral("overflow"), QStringLiteral("hidden"));
    centreBy(styles, alignment);
    styles.set(QStringLiteral("width"), QStringLiteral("100%"));
    styles.set(QStringLiteral("height"), QStringLiteral("100%"));
    WebNode* node = web_builders::divWith(nodes, std::move(styles), child);
    node->attributes.set(QStringLiteral("class"), QStringLiteral("fbox"));
    node->attributes.set(
        QStringLiteral("data-fit"),
        ElementRead::strAt(element, web_params::key(u"fit")).value_or(QStringLiteral("contain")));
    // The horizontal word comes first, then the vertical one. A justify of "flex-start" with an
    // align of "flex-end" gives "left bottom", so the scaling origin agrees with the flex
    // alignment set above.
    node->attributes.set(QStringLiteral("data-fit-origin"),
                         originWord(alignment.justify, "left", "right") + u' ' +
                             originWord(alignment.align, "top", "bottom"));
    return node;
}

} // namespace quorl
