/*
 * Lays children over each other in a single grid cell and builds the absolutely positioned
 * wrappers that such a stack can hold. The two builders meet in the "position" style: the
 * positioned wrapper writes "absolute", and the stack reads it back to learn whether anything is
 * left in the flow. The children must therefore be fully styled before the stack is built. The
 * stack then adds its own placement styles to them.
 */
#include "web_render/stack_builders.h"

#include "web_render/builder_support.h"
#include "web_render/css_value_parser.h"
#include "web_render/element_read.h"
#include "web_render/transform_3d.h"
#include "web_render/web_node.h"

namespace quorl {

QString overflowFor(const QuorlElement& element)
{
    return web_builders::textAt(element, u"clipBehavior") == u"none" ? QStringLiteral("visible")
                                                                     : QStringLiteral("hidden");
}

WebNode* StackWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                const std::vector<WebNode*>& children) const
{
    const FlexAlignmentPair alignment = web_builders::alignmentAt(element, u"topLeft");
    const bool expand = web_builders::textAt(element, u"fit") == u"expand";
    bool threeD = false;
    bool inFlow = false;
    // This pass only gathers facts. Both must be known for the whole set first, because one 3D
    // child changes how all its siblings are styled.
    for (const WebNode* child : children) {
        if (const QString* transform = child->styles.find(u"transform"))
            threeD = threeD || isThreeDTransform(*transform);
        inFlow = inFlow || child->styles.value(u"position") != u"absolute";
    }

    OrderedTextMap styles;
    styles.set(QStringLiteral("display"), QStringLiteral("grid"));
    styles.set(QStringLiteral("position"), QStringLiteral("relative"));
    // The place-items shorthand takes the vertical value first, hence align before justify.
    styles.set(QStringLiteral("place-items"), expand ? QStringLiteral("stretch stretch")
                                                     : alignment.align + u' ' + alignment.justify);
    styles.set(QStringLiteral("overflow"), overflowFor(element));
    // Children that move in 3D share one rendering context, where a z-index would flatten them.
    if (threeD)
        styles.set(QStringLiteral("transform-style"), QStringLiteral("preserve-3d"));
    else
        styles.set(QStringLiteral("isolation"), QStringLiteral("isolate"));
    // With nothing in the flow the stack has no size of its own: it takes its parent's.
    const bool fills = expand || !inFlow;
    // A stack without children also counts as having nothing in the flow and fills its parent.
    if (fills) {
        styles.set(QStringLiteral("width"), QStringLiteral("100%"));
        styles.set(QStringLiteral("height"), QStringLiteral("100%"));
    }

    for (std::size_t index = 0; index < children.size(); ++index) {
        WebNode& child = *children[index];
        child.styles.set(QStringLiteral("grid-area"), QStringLiteral("1 / 1"));
        // The index keeps later children above earlier ones: three children get 0, 1 and 2. The
        // isolation set above confines these numbers to the stack.
        if (!threeD)
            child.styles.set(QStringLiteral("z-index"), QString::number(index));
        // The self value overrides the stack's place-items for this child alone, so a filling
        // child is stretched while its siblings keep the alignment.
        if (child.fillsWidth)
            child.styles.set(QStringLiteral("justify-self"), QStringLiteral("stretch"));
        if (child.fillsHeight)
            child.styles.set(QStringLiteral("align-self"), QStringLiteral("stretch"));
    }

    WebNode* node = nodes.make(QStringLiteral("div"));
    node->styles = std::move(styles);
    node->children = children;
    node->fillsWidth = fills;
    node->fillsHeight = fills;
    return node;
}

WebNode* PositionedWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                     WebNode* child) const
{
    OrderedTextMap styles;
    styles.set(QStringLiteral("position"), QStringLiteral("absolute"));
    for (const char16_t* side : {u"top", u"bottom", u"left", u"right", u"width", u"height"}) {
        const std::optional<Value> raw = ElementRead::rawAt(element, side);
        if (!raw)
            continue;
        QString length;
        if (raw->isString())
            length = CssValueParser::sizeLength(*raw).value_or(QString());
        else
            length = web_builders::finitePx(web_builders::finiteNumberAt(element, side));
        // A side with an unusable value is left out just like an absent one, so the other sides
        // still apply.
        if (!length.isEmpty())
            styles.set(QString::fromUtf16(side), length);
    }
    // A child that lets pointers through must not be covered by its positioned box.
    if (child && child->styles.value(u"pointer-events") == u"none")
        styles.set(QStringLiteral("pointer-events"), QStringLiteral("none"));
    return fillWrapper(nodes, std::move(styles), child);
}

} // namespace quorl
