/*
 * Turns list, grid, sliver and scroll view elements into HTML nodes laid out with flexbox, CSS
 * grid and overflow. Children arrive as finished nodes, and the builders restyle or wrap those
 * same nodes instead of copying them. Lists and grids share one path: listItem picks or makes the
 * "li", the builder sizes it, fillItem stretches a wrapped child, and listWith and spanningList
 * finish the "ul". Numbers are read through finiteAt, so a missing, infinite or NaN parameter
 * takes the same fallback. The padding and constrained-box slivers and the filling sliver only
 * collect styles and leave the wrapping to fillWrapper.
 */
#include "web_render/list_builders.h"

#include "element_parser/markup/element.h"
#include "web_render/css_value_parser.h"
#include "web_render/element_params.h"
#include "web_render/element_read.h"
#include "web_render/web_node.h"

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

using web_params::key;

// More columns than any screen can show; a larger count would only make the grid unusable.
constexpr double kMaxGridColumns = 1000;

// A missing direction compares unequal too, so everything but exactly "horizontal" means vertical.
bool isHorizontal(const QuorlElement& element)
{
    return ElementRead::strAt(element, key(u"scrollDirection")) == u"horizontal";
}

// A finite number read from the parameter, or none.
std::optional<double> finiteAt(const QuorlElement& element, const char16_t* name)
{
    const std::optional<double> number = ElementRead::doubleAt(element, key(name));
    // An infinite maxWidth, for instance, reads as "no limit given" and never becomes a CSS
    // length.
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return number;
}

void setPadding(OrderedTextMap& styles, const QuorlElement& element)
{
    // The object from objAt is a temporary that lives until edgeInsets has returned. Without a
    // usable padding the style is left unset, not written as zero.
    if (const std::optional<QString> padding =
            CssValueParser::edgeInsets(ElementRead::objAt(element, key(u"padding")).get()))
        styles.set(key(u"padding"), *padding);
}

// The "li" of one list or grid item: a generic box whose tag nobody chose is renamed; anything
// else (a link, a button, an image, a nested list) keeps its tag inside a new "li".
WebNode* listItem(WebNodeArena& nodes, WebNode* child)
{
    // The result is the child itself when it was renamed and a new node when it was wrapped;
    // fillItem tells the two cases apart by comparing pointers.
    if (child->tag == u"div" && !child->tagPinned) {
        child->tag = QStringLiteral("li");
        return child;
    }
    WebNode* item = nodes.make(QStringLiteral("li"));
    item->children.push_back(child);
    return item;
}

// A wrapping "li" lets the child it holds fill the item's whole area.
void fillItem(WebNode& item, const WebNode* child)
{
    if (&item != child)
        fillThrough(item.styles, child);
}

WebNode* listWith(WebNodeArena& nodes, OrderedTextMap styles, std::vector<WebNode*> items)
{
    WebNode* list = nodes.make(QStringLiteral("ul"));
    list->styles = std::move(styles);
    list->children = std::move(items);
    return list;
}

// A scroll view takes the whole width it is given, as natively: a list or grid in a column
// that aligns its children to the start still spans the column, and makes it span its parent.
WebNode* spanningList(WebNode* list)
{
    list->fillsWidth = true;
    return list;
}

} // namespace

// Lays the items out in a flex row or column that scrolls along its main axis. Item sizes go on
// the "li", whether that is the renamed child or a wrapper.
WebNode* ListViewWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                   const std::vector<WebNode*>& children) const
{
    const bool horizontal = isHorizontal(element);
    const QString mainSize = horizontal ? key(u"width") : key(u"height");
    const QString crossSize = horizontal ? key(u"height") : key(u"width");
    const std::optional<double> extent = finiteAt(element, u"itemExtent");

    std::vector<WebNode*> items;
    items.reserve(children.size());
    for (WebNode* child : children) {
        WebNode* item = listItem(nodes, child);
        item->styles.set(crossSize, QStringLiteral("100%"));
        // A fixed extent must neither grow nor shrink: in a vertical list an itemExtent of 48 sets
        // the height to 48 pixels and the flex to "0 0" plus that same length.
        if (extent) {
            const QString length = CssValueParser::px(extent);
            item->styles.set(mainSize, length);
            item->styles.set(key(u"flex"), QStringLiteral("0 0 ") + length);
        } else if (horizontal) {
            // Flex items shrink by default, so a long row would squeeze its items into the visible
            // width instead of scrolling.
            item->styles.set(key(u"flex-shrink"), QStringLiteral("0"));
        }
        fillItem(*item, child);
        items.push_back(item);
    }

    OrderedTextMap styles;
    styles.set(key(u"display"), QStringLiteral("flex"));
    styles.set(key(u"flex-direction"),
               horizontal ? QStringLiteral("row") : QStringLiteral("column"));
    // The two values are overflow-x and overflow-y, in that order, so a row scrolls sideways and a
    // column downwards while the other axis is cut off.
    styles.set(key(u"overflow"),
               horizontal ? QStringLiteral("auto hidden") : QStringLiteral("hidden auto"));
    // A zero minimum on the scrolling axis lets a flex parent make the list smaller than its
    // content, which is what leaves something to scroll.
    styles.set(horizontal ? key(u"min-width") : key(u"min-height"), QStringLiteral("0"));
    setPadding(styles, element);
    return spanningList(listWith(nodes, std::move(styles), std::move(items)));
}

WebNode* GridViewWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                   const std::vector<WebNode*>& children) const
{
    // The fraction is dropped before the range is applied: 2.9 gives 2 columns, 0.5 becomes 0 and
    // then 1, and 5000 gives 1000. A missing count gives 2.
    const double count = std::clamp(std::trunc(finiteAt(element, u"crossAxisCount").value_or(2)),
                                    1.0, kMaxGridColumns);
    std::optional<double> ratio = finiteAt(element, u"childAspectRatio");
    // A ratio of zero or less describes no box, so it falls back to square cells, as a missing one
    // does.
    if (!ratio || *ratio <= 0)
        ratio = 1.0;
    // A negative gap is no CSS length; browsers would drop it and lay the grid out without one.
    const auto spacing = [&element](const char16_t* name) {
        return CssValueParser::px(std::max(0.0, finiteAt(element, name).value_or(0)));
    };

    std::vector<WebNode*> items;
    items.reserve(children.size());
    for (WebNode* child : children) {
        WebNode* item = listItem(nodes, child);
        // A ratio the child already has wins. If the child was renamed, this keeps its own value
        // from being replaced; if it was wrapped, the "li" gets no ratio and takes its height from
        // the child.
        if (!child->styles.contains(u"aspect-ratio"))
            item->styles.set(key(u"aspect-ratio"), CssValueParser::trim(*ratio));
        fillItem(*item, child);
        items.push_back(item);
    }

    OrderedTextMap styles;
    styles.set(key(u"display"), QStringLiteral("grid"));
    // A count of 3 gives "repeat(3, minmax(0, 1fr))". The zero minimum keeps the columns equal;
    // with a bare 1fr, a wide item would widen its own column.
    styles.set(key(u"grid-template-columns"), QStringLiteral("repeat(") +
                                                  CssValueParser::trim(count) +
                                                  QStringLiteral(", minmax(0, 1fr))"));
    // Rows stay packed at the top when the grid is taller than its content.
    styles.set(key(u"align-content"), QStringLiteral("start"));
    styles.set(key(u"overflow"), QStringLiteral("hidden"));
    styles.set(key(u"row-gap"), spacing(u"mainAxisSpacing"));
    styles.set(key(u"column-gap"), spacing(u"crossAxisSpacing"));
    return spanningList(listWith(nodes, std::move(styles), std::move(items)));
}

// The group node exists in the tree but has no box, so its children take part directly in the
// layout of the node around it.
WebNode* SliverMainAxisGroupWebBuilder::build(WebNodeArena& nodes, QuorlElement&,
                                              const std::vector<WebNode*>& children) const
{
    WebNode* group = nodes.make(QStringLiteral("div"));
    group->styles.set(key(u"display"), QStringLiteral("contents"));
    group->children = children;
    return group;
}

// The view scrolls on one axis. A null child is allowed and gives an empty view that still has its
// padding.
WebNode* SingleChildScrollViewWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                                WebNode* child) const
{
    const bool horizontal = isHorizontal(element);
    OrderedTextMap styles;
    styles.set(horizontal ? key(u"overflow-x") : key(u"overflow-y"), QStringLiteral("auto"));
    setPadding(styles, element);

    WebNode* view = nodes.make(QStringLiteral("div"));
    view->styles = std::move(styles);
    if (child) {
        // The child fills the axis that does not scroll: the height of a horizontal view, the
        // width of a vertical one.
        child->styles.set(horizontal ? key(u"height") : key(u"width"), QStringLiteral("100%"));
        // Sideways, the child must be as wide as its content; otherwise it would be held to the
        // view's width.
        if (horizontal)
            child->styles.set(key(u"width"), QStringLiteral("max-content"));
        view->children.push_back(child);
    }
    return view;
}

WebNode* SliverPaddingWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                        WebNode* child) const
{
    OrderedTextMap styles;
    setPadding(styles, element);
    return fillWrapper(nodes, std::move(styles), child);
}

// Limits the width of a sliver and places it within the space that is left over, using the inline
// margins.
WebNode* SliverConstrainedBoxWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                               WebNode* child) const
{
    OrderedTextMap styles;
    styles.set(key(u"width"), QStringLiteral("100%"));
    // The reference is kept in a variable because finiteAt reads from the object. Without a finite
    // maxWidth the box simply spans the full width.
    if (const QuorlElementRef constraints = ElementRead::objAt(element, key(u"constraints"))) {
        if (const std::optional<double> maxWidth = finiteAt(*constraints, u"maxWidth"))
            styles.set(key(u"max-width"), CssValueParser::px(maxWidth));
    }
    const std::optional<QString> alignment = ElementRead::strAt(element, key(u"alignment"));
    // A missing or unknown alignment centres the box. With 600 of 1000 pixels used, "auto" leaves
    // 200 on both sides, "0 auto" leaves 0 and 400, and "auto 0" leaves 400 and 0.
    QString margin = QStringLiteral("auto");
    if (alignment == u"start")
        margin = QStringLiteral("0 auto");
    else if (alignment == u"end")
        margin = QStringLiteral("auto 0");
    styles.set(key(u"margin-inline"), margin);
    return fillWrapper(nodes, std::move(styles), child);
}

// Growing takes up the free height of the enclosing flex column, while a shrink of 0 with an
// automatic basis keeps the box at its content's height when that is larger.
WebNode* SliverFillRemainingWebBuilder::build(WebNodeArena& nodes, QuorlElement&,
                                              WebNode* child) const
{
    OrderedTextMap styles;
    styles.set(key(u"flex-grow"), QStringLiteral("1"));
    styles.set(key(u"flex-shrink"), QStringLiteral("0"));
    styles.set(key(u"flex-basis"), QStringLiteral("auto"));
    styles.set(key(u"min-height"), QStringLiteral("0"));
    return fillWrapper(nodes, std::move(styles), child);
}

} // namespace quorl
