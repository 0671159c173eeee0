#include "web_render/flex_builders.h"

#include "base/value_text.h"
#include "web_render/builder_support.h"
#include "web_render/css_value_parser.h"
#include "web_render/element_params.h"
#include "web_render/element_read.h"
#include "web_render/web_node.h"

namespace quorl {

namespace {

// The first of the parameters that is present, read now; null when none is.
Value firstRead(const QuorlElement& element, const char16_t* name, const char16_t* alternative)
{
    if (std::optional<Value> value = ElementRead::read(element, name))
        return *value;
    return ElementRead::read(element, alternative).value_or(Value());
}

// A gap length, or none when it is absent or zero.
std::optional<QString> gapAt(const QuorlElement& element, const char16_t* name)
{
    std::optional<QString> gap =
        CssValueParser::gapLength(ElementRead::read(element, name).value_or(Value()));
    if (!gap || *gap == u"0px")
        return std::nullopt;
    return gap;
}

// The flex factor of an Expanded, Flexible or Spacer: 1 unless a finite number is given.
double flexFactor(const QuorlElement& element)
{
    return web_builders::finiteNumberAt(element, u"flex").value_or(1.0);
}

// The "flex" of a flex item without a child of its own: the empty box keeps its share only.
WebNode* emptyFlexItem(WebNodeArena& nodes, const QString& flexText)
{
    OrderedTextMap styles;
    styles.set(QStringLiteral("flex"), flexText);
    styles.set(QStringLiteral("min-width"), QStringLiteral("0"));
    styles.set(QStringLiteral("min-height"), QStringLiteral("0"));
    return web_builders::divWith(nodes, std::move(styles), nullptr);
}

// A column lets no child be wider than itself, as natively, where a box of a fixed width gets no
// more than its parent's width: without this a wide box makes the whole page scroll sideways.
void clampFixedWidth(WebNode& child)
{
    for (WebNode* target : flexTargets(&child)) {
        if (target->styles.value(u"width").endsWith(u"px"))
            target->styles.setDefault(QStringLiteral("max-width"), QStringLiteral("100%"));
    }
}

} // namespace

WebNode* flex(WebNodeArena& nodes, const QuorlElement& element,
              const std::vector<WebNode*>& children, const QString& direction)
{
    const Value mainAlignment = firstRead(element, u"mainAxisAlignment", u"alignment");
    const Value crossAlignment = firstRead(element, u"crossAxisAlignment", u"crossAlignment");

    OrderedTextMap styles;
    styles.set(QStringLiteral("display"), QStringLiteral("flex"));
    styles.set(QStringLiteral("flex-direction"), direction);
    if (std::optional<QString> justify = CssValueParser::justifyContent(mainAlignment))
        styles.set(QStringLiteral("justify-content"), *justify);
    styles.set(QStringLiteral("align-items"),
               CssValueParser::alignItems(crossAlignment).value_or(QStringLiteral("center")));
    if (std::optional<QString> gap = gapAt(element, u"spacing"))
        styles.set(QStringLiteral("gap"), *gap);

    const bool stretch = !crossAlignment.isNull() && valueToText(crossAlignment) == u"stretch";
    const bool column = direction == u"column";
    const QString mainMinimum = column ? QStringLiteral("min-height") : QStringLiteral("min-width");
    const QString crossSize = column ? QStringLiteral("width") : QStringLiteral("height");
    for (WebNode* child : children) {
        const bool fillsMain = column ? child->fillsHeight : child->fillsWidth;
        const bool fillsCross = column ? child->fillsWidth : child->fillsHeight;
        // A loose Flexible grows only when its content wants the whole main axis.
        if (child->looseFlex && fillsMain)
            child->styles.set(QStringLiteral("flex"),
                              CssValueParser::trim(*child->looseFlex) + QStringLiteral(" 1 auto"));
        // Flex items may shrink below their content's size along the main axis.
        if (child->flexItem)
            child->styles.setDefault(mainMinimum, QStringLiteral("0"));
        if (stretch)
            child->styles.set(crossSize, QStringLiteral("100%"));
        else if (fillsCross)
            child->styles.setDefault(QStringLiteral("align-self"), QStringLiteral("stretch"));
        else if (column)
            clampFixedWidth(*child);
    }

    WebNode* node = nodes.make(QStringLiteral("div"));
    node->styles = std::move(styles);
    node->children = children;

    // The main axis fills unless the main-axis size is "min".
    std::optional<QString> mainSize = ElementRead::strAt(element, web_params::key(u"size"));
    if (!mainSize)
        mainSize = ElementRead::strAt(element, web_params::key(u"mainAxisSize"));
    const bool mainFills = mainSize.value_or(QStringLiteral("max")) != u"min";
    // Across its axis a flex is as wide as its widest child: one child that takes all the room
    // it is given makes the flex take it too.
    const bool childFillsCross = std::any_of(children.begin(), children.end(), [column](WebNode* c) {
        return column ? c->fillsWidth : c->fillsHeight;
    });
    node->fillsHeight = column ? mainFills : stretch || childFillsCross;
    node->fillsWidth = column ? stretch || childFillsCross : mainFills;
    return node;
}

std::vector<WebNode*> flexTargets(WebNode* node)
{
    if (node->styles.value(u"display") != u"contents")
        return {node};
    std::vector<WebNode*> targets;
    for (WebNode* child : node->children) {
        const std::vector<WebNode*> inner = flexTargets(child);
        targets.insert(targets.end(), inner.begin(), inner.end());
    }
    return targets;
}

WebNode* RowWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                              const std::vector<WebNode*>& children) const
{
    return flex(nodes, element, children, QStringLiteral("row"));
}

WebNode* ColumnWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                 const std::vector<WebNode*>& children) const
{
    return flex(nodes, element, children, QStringLiteral("column"));
}

WebNode* FlexWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                               const std::vector<WebNode*>& children) const
{
    const bool horizontal = web_builders::textAt(element, u"direction") == u"horizontal";
    return flex(nodes, element, children,
                horizontal ? QStringLiteral("row") : QStringLiteral("column"));
}

WebNode* WrapWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                               const std::vector<WebNode*>& children) const
{
    OrderedTextMap styles;
    styles.set(QStringLiteral("display"), QStringLiteral("flex"));
    styles.set(QStringLiteral("flex-wrap"), QStringLiteral("wrap"));
    styles.set(QStringLiteral("flex-direction"),
               web_builders::textAt(element, u"direction") == u"vertical" ? QStringLiteral("column")
                                                                          : QStringLiteral("row"));
    const auto readOrNull = [&element](const char16_t* name) {
        return ElementRead::read(element, name).value_or(Value());
    };
    if (std::optional<QString> justify = CssValueParser::justifyContent(readOrNull(u"alignment")))
        styles.set(QStringLiteral("justify-content"), *justify);
    styles.set(QStringLiteral("align-content"),
               CssValueParser::justifyContent(readOrNull(u"runAlignment"))
                   .value_or(QStringLiteral("flex-start")));
    if (std::optional<QString> align =
            CssValueParser::alignItems(readOrNull(u"crossAxisAlignment")))
        styles.set(QStringLiteral("align-items"), *align);
    // "spacing" runs along a line and "runSpacing" between lines; the gaps keep their axes
    // whatever the direction.
    if (std::optional<QString> gap = gapAt(element, u"spacing"))
        styles.set(QStringLiteral("column-gap"), *gap);
    if (std::optional<QString> gap = gapAt(element, u"runSpacing"))
        styles.set(QStringLiteral("row-gap"), *gap);

    WebNode* node = nodes.make(QStringLiteral("div"));
    node->styles = std::move(styles);
    node->children = children;
    return node;
}

WebNode* ExpandedWebBuilder::build(WebNodeArena& nodes, QuorlElement& element, WebNode* child) const
{
    const QString flexText = CssValueParser::trim(flexFactor(element)) + QStringLiteral(" 1 0%");
    if (!child)
        return emptyFlexItem(nodes, flexText);
    for (WebNode* target : flexTargets(child)) {
        target->styles.set(QStringLiteral("flex"), flexText);
        target->flexItem = true;
    }
    return child;
}

WebNode* FlexibleWebBuilder::build(WebNodeArena& nodes, QuorlElement& element, WebNode* child) const
{
    const double factor = flexFactor(element);
    const bool tight =
        ElementRead::strAt(element, web_params::key(u"fit")).value_or(QStringLiteral("loose")) ==
        u"tight";
    const QString flexText =
        tight ? CssValueParser::trim(factor) + QStringLiteral(" 1 0%") : QStringLiteral("0 1 auto");
    if (!child)
        return emptyFlexItem(nodes, flexText);
    for (WebNode* target : flexTargets(child)) {
        target->styles.set(QStringLiteral("flex"), flexText);
        target->flexItem = true;
        target->looseFlex = tight ? std::nullopt : std::optional<double>(factor);
    }
    return child;
}

WebNode* SpacerWebBuilder::build(WebNodeArena& nodes, QuorlElement& element, WebNode*) const
{
    OrderedTextMap styles;
    styles.set(QStringLiteral("flex"),
               CssValueParser::trim(flexFactor(element)) + QStringLiteral(" 1 0%"));
    return web_builders::divWith(nodes, std::move(styles), nullptr);
}

} // namespace quorl
