/*
 * Turns three kinds of element into a change to the node already built for their child: swapping
 * it for a hidden box, setting a CSS cursor on it, or wrapping it in a div that sets
 * pointer-events. A build may return the child's own node, so an element with no effect on an
 * existing child adds no div around it. The cursor name goes through cssCursor, and
 * ignoringIsReactive decides whether the wrapper stays for a value that can still change.
 */
#include "web_render/pointer_builders.h"

#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "web_render/builder_support.h"
#include "web_render/css_text_check.h"
#include "web_render/css_value_parser.h"
#include "web_render/element_params.h"
#include "web_render/element_read.h"
#include "web_render/web_node.h"

#include <QHash>

namespace quorl {

bool ignoringIsReactive(const QuorlElement& element)
{
    // Looks at the stored value, not the evaluated one: a plain true or false would no longer show
    // that it came from a variable or an expression.
    const std::optional<Value> raw = ElementRead::rawAt(element, web_params::key(u"ignoring"));
    if (!raw)
        return false;
    if (quorlVariableOf(*raw))
        return true;
    const auto expression = raw->hostAs<QuorlExpressionContext>();
    return expression && expression->isReactive();
}

QString cssCursor(const QString& name)
{
    static const QHash<QString, QString> cursors = {
        {QStringLiteral("click"), QStringLiteral("pointer")},
        {QStringLiteral("basic"), QStringLiteral("default")},
        {QStringLiteral("forbidden"), QStringLiteral("not-allowed")},
        {QStringLiteral("precise"), QStringLiteral("crosshair")},
        {QStringLiteral("cell"), QStringLiteral("cell")},
        {QStringLiteral("contextMenu"), QStringLiteral("context-menu")},
        {QStringLiteral("verticalText"), QStringLiteral("vertical-text")},
        {QStringLiteral("noDrop"), QStringLiteral("no-drop")},
        {QStringLiteral("allScroll"), QStringLiteral("all-scroll")},
        {QStringLiteral("disappearing"), QStringLiteral("grabbing")},
        {QStringLiteral("resizeLeftRight"), QStringLiteral("ew-resize")},
        {QStringLiteral("resizeUpDown"), QStringLiteral("ns-resize")},
        {QStringLiteral("resizeUpLeftDownRight"), QStringLiteral("nwse-resize")},
        {QStringLiteral("resizeUpRightDownLeft"), QStringLiteral("nesw-resize")},
        {QStringLiteral("resizeUp"), QStringLiteral("n-resize")},
        {QStringLiteral("resizeDown"), QStringLiteral("s-resize")},
        {QStringLiteral("resizeLeft"), QStringLiteral("w-resize")},
        {QStringLiteral("resizeRight"), QStringLiteral("e-resize")},
        {QStringLiteral("resizeUpLeft"), QStringLiteral("nw-resize")},
    };
    // The name doubles as the fallback, so "click" becomes "pointer" while "text", which has no
    // entry, comes back as "text".
    return cursors.value(name, name);
}

WebNode* OffstageWebBuilder::build(WebNodeArena& nodes, QuorlElement& element, WebNode* child) const
{
    // Only the exact text "false" counts as on stage; with any other text the child is left out of
    // the page.
    const bool onStage = web_builders::textAt(element, u"offstage") == u"false";
    if (onStage && child)
        return child;
    OrderedTextMap styles;
    styles.set(QStringLiteral("display"), QStringLiteral("none"));
    return web_builders::divWith(nodes, std::move(styles), nullptr);
}

WebNode* MouseRegionWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                      WebNode* child) const
{
    const QString cursor = web_builders::textAt(element, u"cursor");
    if (cursor.isEmpty())
        return child;
    // A name taken as it stands must still be a plain CSS word.
    if (!checkedCssText(cursor))
        return child;
    // Without a child there is no node to carry the cursor, so an empty div is made; otherwise the
    // child's own node is changed in place.
    WebNode* node = child ? child : nodes.make(QStringLiteral("div"));
    node->styles.set(QStringLiteral("cursor"), cssCursor(cursor));
    return node;
}

WebNode* IgnorePointerWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                        WebNode* child) const
{
    const std::optional<Value> ignoring = ElementRead::read(element, web_params::key(u"ignoring"));
    // Only a real boolean false turns this off; a missing or non-boolean value counts as ignoring.
    const bool ignores = !(ignoring && ignoring->isBool() && !ignoring->toBool());
    if (!ignores && !ignoringIsReactive(element))
        return child;
    OrderedTextMap styles;
    styles.set(QStringLiteral("pointer-events"),
               ignores ? QStringLiteral("none") : QStringLiteral("auto"));
    styles.set(QStringLiteral("display"), QStringLiteral("grid"));
    // The single grid cell takes the wrapper's whole size, and the minimum of 0 lets it shrink
    // below its content's size, which a bare 1fr would not.
    styles.set(QStringLiteral("grid-template-rows"), QStringLiteral("minmax(0, 1fr)"));
    styles.set(QStringLiteral("grid-template-columns"), QStringLiteral("minmax(0, 1fr)"));
    return web_builders::divWith(nodes, std::move(styles), child);
}

} // namespace quorl
