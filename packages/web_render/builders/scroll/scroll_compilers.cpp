/*
 * Compiles scroll views, lists, grids and page views into flex or grid boxes, most of which scroll
 * through CSS overflow. Where there is an item template, the compiler is asked how many turns it
 * gets, and the template is then compiled once for each index. Sliver and builder lists are
 * afterwards registered in the page state with their container, template and raw item count, for
 * filling on the client. While a scroll view compiles its children, its axis stands in the page
 * state, where a cross axis group reads it to lay its children across the scroll.
 */
#include "web_render/builders/scroll/scroll_compilers.h"

#include "element_parser/expressions/expression_context.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/element_kinds.h"
#include "web_render/builders/view_support.h"
#include "web_render/compile.h"
#include "web_render/css_value_parser.h"
#include "web_render/element_params.h"
#include "web_render/element_read.h"
#include "web_render/web_page_state.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorl::view {

namespace {

using web_params::key;
using MacroRef = std::shared_ptr<QuorlMacrosElement>;

// Null for a missing child and for every other kind of element, so callers can use it as a filter
// while they walk the children.
MacroRef asTemplate(const std::shared_ptr<QuorlElement>& child)
{
    if (!child || child->kind() != QuorlElementKind::Macros)
        return nullptr;
    return std::dynamic_pointer_cast<QuorlMacrosElement>(child);
}

std::optional<QString> templateId(const QuorlElement& macro)
{
    return ElementRead::strAt(macro, QStringLiteral("id"));
}

// The item template: the first template whose id names none of the other roles.
MacroRef itemTemplate(const QuorlElement& element)
{
    for (const auto& child : WebCompiler::rawChildren(element)) {
        MacroRef macro = asTemplate(child);
        if (!macro)
            continue;
        const std::optional<QString> id = templateId(*macro);
        // A template with no id, or with an id unknown here, still counts as the item template;
        // only the three names are passed over.
        if (!id ||
            (*id != u"separatorBuilder" && *id != u"selectorBuilder" && *id != u"underlayBuilder"))
            return macro;
    }
    return nullptr;
}

MacroRef separatorTemplate(const QuorlElement& element)
{
    for (const auto& child : WebCompiler::rawChildren(element)) {
        MacroRef macro = asTemplate(child);
        // A template without an id never matches, because an empty optional is not equal to any
        // text.
        if (macro && templateId(*macro) == u"separatorBuilder")
            return macro;
    }
    return nullptr;
}

// The item nodes of a QuorlScroll, SliverList or SliverGrid: the copies of its item template,
// each followed by a separator but the last, or its children compiled without a template.
std::vector<WebNode*> scrollItems(WebCompiler& compiler, QuorlElement& element)
{
    const MacroRef item = itemTemplate(element);
    std::vector<WebNode*> nodes;
    if (!item) {
        for (const auto& child : WebCompiler::children(element)) {
            if (WebNode* node = compiler.compileElement(*child))
                nodes.push_back(node);
        }
        return nodes;
    }
    // With a template but no readable `itemCount`, the list starts out empty.
    const std::int64_t wanted = WebCompiler::readInt(element, key(u"itemCount")).value_or(0);
    // The loop below runs to the answer of templateTurns, not to `itemCount` itself.
    std::int64_t count = compiler.templateTurns(element, *item, wanted);
    const MacroRef separator = separatorTemplate(element);
    // Items and separators belong together: when the separator is given no turns, the items are
    // dropped too.
    if (separator && count > 0 && compiler.templateTurns(element, *separator, count) == 0)
        count = 0;
    std::optional<std::int64_t> focused;
    // Only a plain true turns focus on. The index stays empty otherwise, or without
    // `initialIndex`, and an empty optional equals no `i`, so no copy is focused. With
    // `initialIndex` 2 it is the third copy.
    if (const std::optional<Value> autofocus = ElementRead::rawAt(element, key(u"autofocus"));
        autofocus && autofocus->isBool() && autofocus->toBool())
        focused = WebCompiler::readInt(element, key(u"initialIndex"));
    for (std::int64_t i = 0; i < count; ++i) {
        if (WebNode* node = compiler.compileTemplateItem(item, i, focused == i))
            nodes.push_back(node);
        // A separator is compiled with the index of the item before it: three items give item 0,
        // separator 0, item 1, separator 1, item 2.
        if (separator && i < count - 1) {
            if (WebNode* node = compiler.compileTemplateItem(separator, i))
                nodes.push_back(node);
        }
    }
    return nodes;
}

// Ids count up from the page's counter in the order of registration. Callers register after
// compiling their items, so a list nested in an item comes before the list around it.
void registerClientList(WebCompiler& compiler, WebNode* container, MacroRef rowTemplate,
                        const QuorlElement& element)
{
    WebPageState& page = compiler.page();
    page.clientFilledNodes.insert(container);
    WebClientList list;
    list.id = page.clientListCount++;
    list.container = container;
    list.rowTemplate = std::move(rowTemplate);
    // Kept raw, not read as a number, so that a count that follows a variable keeps its source.
    list.itemCount = ElementRead::rawAt(element, key(u"itemCount"));
    page.clientLists.push_back(std::move(list));
}

void registerSliverClientList(WebCompiler& compiler, QuorlElement& element, WebNode* container)
{
    // Without an item template the children were compiled as they stand, and there is nothing to
    // repeat on the client.
    if (MacroRef item = itemTemplate(element))
        registerClientList(compiler, container, std::move(item), element);
}

// A literal number parameter in px; a zero gap is written "0px".
QString literalPx(const QuorlElement& element, const char16_t* name)
{
    return px(literalNumberAt(element, QString::fromUtf16(name)).value_or(0));
}

// A column count: at least one, and no more than any screen could show.
std::int64_t columnsOf(const QuorlElement& element)
{
    // A missing count gives 2 columns, 0 gives 1 and 5000 gives 1000. The lower bound matters
    // because CSS rejects `repeat(0, ...)`, and the grid would lose its columns.
    return std::clamp<std::int64_t>(
        WebCompiler::readInt(element, key(u"crossAxisCount")).value_or(2), 1, 1000);
}

// Keeps a scroll view's item at the cross size of the scroll view.
void constrain(WebNode& node, bool horizontal)
{
    // An element with `display: contents` has no box of its own, so a size on it would do nothing.
    // The size goes to its children instead, through as many such layers as there are.
    if (node.styles.value(u"display") == u"contents") {
        for (WebNode* child : node.children)
            constrain(*child, horizontal);
        return;
    }
    node.styles.set(horizontal ? key(u"height") : key(u"width"), QStringLiteral("100%"));
    // Flex items shrink to fit by default, which would squeeze the content into the view instead
    // of letting it overflow and scroll. A value the item already has is kept.
    node.styles.setDefault(key(u"flex-shrink"), QStringLiteral("0"));
}

// Puts the previous scroll axis back when the scroll view's children are compiled, also when a
// child's compile throws.
class ScrollAxisScope {
public:
    // The exchange stores the new axis and hands back the old one in a single step. Scopes nest: a
    // horizontal view inside a vertical one gives the vertical axis back when it is done. The slot
    // must outlive the scope, which holds only a reference to it.
    ScrollAxisScope(std::optional<WebScrollAxis>& slot, WebScrollAxis axis)
        : m_slot(slot)
        , m_previous(std::exchange(slot, axis))
    {}
    ~ScrollAxisScope() { m_slot = m_previous; }
    ScrollAxisScope(const ScrollAxisScope&) = delete;
    ScrollAxisScope& operator=(const ScrollAxisScope&) = delete;

private:
    std::optional<WebScrollAxis>& m_slot;
    std::optional<WebScrollAxis> m_previous;
};

} // namespace

WebNode* compileScrollView(WebCompiler& compiler, QuorlElement& element)
{
    WebPageState& page = compiler.page();
    // Both results belong to the page, not to this view: a reactive expression is kept as the
    // scroll lock, while a fixed "never" stops the document's scrolling. A later view with a
    // reactive `physics` replaces the lock of an earlier one.
    if (const auto physics = ElementRead::exprAt(element, key(u"physics"));
        physics && physics->isReactive())
        page.scrollLock = physics;
    else if (ElementRead::strAt(element, key(u"physics")) == u"never")
        page.noDocumentScroll = true;

    const bool horizontal = ElementRead::strAt(element, key(u"scrollDirection")) == u"horizontal";
    const std::optional<Value> reverse = ElementRead::rawAt(element, key(u"reverse"));
    const bool reversed = reverse && reverse->isBool() && reverse->toBool();
    QString direction = horizontal ? QStringLiteral("row") : QStringLiteral("column");
    // The reversed direction starts the items at the far end: the bottom of a column, or the right
    // of a row in left-to-right text.
    if (reversed)
        direction += QStringLiteral("-reverse");
    WebNode* view = make(compiler, u"div",
                         {{u"display", QStringLiteral("flex")}, {u"flex-direction", direction}});
    view->styles.set(horizontal ? key(u"overflow-x") : key(u"overflow-y"), QStringLiteral("auto"));

    std::vector<WebNode*> nodes;
    {
        // The block ends the scope as soon as the children are compiled, so elements after this
        // view do not see its axis.
        ScrollAxisScope scope(page.scrollAxis, WebScrollAxis{horizontal, reversed});
        for (const auto& child : WebCompiler::children(element)) {
            if (WebNode* node = compiler.compileElement(*child))
                nodes.push_back(node);
        }
    }
    for (WebNode* node : nodes)
        constrain(*node, horizontal);
    view->children = std::move(nodes);
    return view;
}

// The `config` object decides the form: with a `gridDelegate` the items go into a grid, otherwise
// into a flex list along `direction`. Without a `config` it is a plain vertical list.
WebNode* compileQuorlScroll(WebCompiler& compiler, QuorlElement& element)
{
    const std::shared_ptr<QuorlElement> config = ElementRead::objAt(element, key(u"config"));
    std::optional<QString> spacing;
    if (config) {
        // Zero and negative spacing are left out; CSS does not accept a negative gap.
        if (const std::optional<double> value = numberAt(*config, key(u"spacing"));
            value && *value > 0)
            spacing = px(*value);
    }
    const std::shared_ptr<QuorlElement> grid =
        config ? ElementRead::objAt(*config, key(u"gridDelegate")) : nullptr;
    if (!grid) {
        const bool horizontal =
            config && ElementRead::strAt(*config, key(u"direction")) == u"horizontal";
        WebNode* list = make(
            compiler, u"div",
            {{u"display", QStringLiteral("flex")},
             {u"flex-direction", horizontal ? QStringLiteral("row") : QStringLiteral("column")}});
        list->styles.set(horizontal ? key(u"overflow-x") : key(u"overflow-y"),
                         QStringLiteral("auto"));
        if (spacing)
            list->styles.set(key(u"gap"), *spacing);
        if (config) {
            // The shared pointer is a temporary that lives until the end of this initialisation,
            // so the raw pointer is good for the call only; the padding comes back as text.
            if (const std::optional<QString> padding =
                    CssValueParser::edgeInsets(ElementRead::objAt(*config, key(u"padding")).get()))
                list->styles.set(key(u"padding"), *padding);
        }
        for (WebNode* item : scrollItems(compiler, element)) {
            // These styles are set outright, unlike in constrain, so they replace a `flex-shrink`
            // the item already has.
            setStyles(*item, {{horizontal ? u"height" : u"width", QStringLiteral("100%")},
                              {u"flex-shrink", QStringLiteral("0")}});
            list->children.push_back(item);
        }
        return list;
    }

    // The delegate is read by position: item 0 is its kind and item 1 its size.
    const QString kind = ElementRead::strAt(*grid, Value(std::int64_t(0))).value_or(QString());
    std::int64_t size = 2;
    if (const std::optional<Value> raw = ElementRead::read(*grid, Value(std::int64_t(1)))) {
        // The clamp comes before the cast because converting a double outside the integer's range
        // is undefined behaviour. A number loses its fraction, 3.7 becoming 3, while anything else
        // counts only if it parses as a whole number; failing both, the size stays 2.
        if (raw->isNumber() && std::isfinite(raw->toNumber()))
            size = static_cast<std::int64_t>(std::clamp(raw->toNumber(), -1e6, 1e6));
        else if (const std::optional<Value> parsed = ElementRead::parseNumber(*raw);
                 parsed && parsed->isInt())
            size = std::clamp<std::int64_t>(parsed->toInt(), -1000000, 1000000);
    }
    QString columns;
    if (kind == u"maxExtent") {
        // The size is taken times 0.8 as the least column width: 200 gives "minmax(min(100%,
        // 160px), 1fr)", with as many columns as fit. `min(100%, ...)` keeps a single column from
        // being wider than a narrow container.
        columns = QStringLiteral("repeat(auto-fill, minmax(min(100%, ") +
                  num(std::round(static_cast<double>(std::max<std::int64_t>(size, 0)) * 0.8)) +
                  QStringLiteral("px), 1fr))");
    } else {
        // Any other kind is a fixed number of columns, at least 1. `minmax(0, 1fr)` keeps them
        // equal, where a plain `1fr` would let wide content push its column out.
        columns = QStringLiteral("repeat(") +
                  num(static_cast<double>(std::clamp<std::int64_t>(size, 1, 1000))) +
                  QStringLiteral(", minmax(0, 1fr))");
    }
    std::optional<QString> crossSpacing;
    // `config` cannot be null here, since `grid` was read from it.
    if (const std::optional<double> value = numberAt(*config, key(u"crossSpacing"));
        value && *value > 0)
        crossSpacing = px(*value);
    // `align-content: start` keeps the rows packed at the top when the box is taller than its
    // content, instead of stretching them apart.
    return make(compiler, u"div",
                {{u"display", QStringLiteral("grid")},
                 {u"grid-template-columns", columns},
                 {u"row-gap", spacing.value_or(QStringLiteral("0"))},
                 {u"column-gap", crossSpacing.value_or(QStringLiteral("0"))},
                 {u"overflow-y", QStringLiteral("auto")},
                 {u"align-content", QStringLiteral("start")}},
                scrollItems(compiler, element));
}

WebNode* compileSliverList(WebCompiler& compiler, QuorlElement& element)
{
    WebNode* list =
        make(compiler, u"div",
             {{u"display", QStringLiteral("flex")}, {u"flex-direction", QStringLiteral("column")}},
             scrollItems(compiler, element));
    // Registration needs the finished container, so it follows the build.
    registerSliverClientList(compiler, element, list);
    return list;
}

WebNode* compileSliverGrid(WebCompiler& compiler, QuorlElement& element)
{
    const QString ratio = num(literalNumberAt(element, key(u"childAspectRatio")).value_or(1));
    std::vector<WebNode*> items = scrollItems(compiler, element);
    // Only a default: an item that brings its own `aspect-ratio` keeps it. Without
    // `childAspectRatio` the cells are square.
    for (WebNode* item : items)
        item->styles.setDefault(key(u"aspect-ratio"), ratio);
    WebNode* grid = make(
        compiler, u"div",
        {{u"display", QStringLiteral("grid")},
         {u"grid-template-columns", QStringLiteral("repeat(") + num(double(columnsOf(element))) +
                                        QStringLiteral(", minmax(0, 1fr))")},
         {u"row-gap", literalPx(element, u"mainAxisSpacing")},
         {u"column-gap", literalPx(element, u"crossAxisSpacing")}},
        items);
    registerSliverClientList(compiler, element, grid);
    return grid;
}

WebNode* compileListBuilder(WebCompiler& compiler, QuorlElement& element, bool grid)
{
    MacroRef rowTemplate;
    for (const auto& child : WebCompiler::rawChildren(element)) {
        // The assignment is meant: the loop stops at the first child that is a template, whatever
        // its id. If none is found, the last result leaves the pointer null.
        if ((rowTemplate = asTemplate(child)))
            break;
    }
    const std::int64_t count =
        rowTemplate
            ? compiler.templateTurns(element, *rowTemplate,
                                     WebCompiler::readInt(element, key(u"itemCount")).value_or(0))
            : 0;
    const QString ratio = num(literalNumberAt(element, key(u"childAspectRatio")).value_or(1));
    std::vector<WebNode*> items;
    for (std::int64_t i = 0; i < count; ++i) {
        WebNode* copy = compiler.compileTemplateItem(rowTemplate, i);
        if (!copy)
            continue;
        WebNode* item = copy;
        // A generic box becomes the item; anything else (a link stays a link) keeps its tag in
        // an item that lays out as its content.
        if (copy->tag == u"div" && !copy->tagPinned) {
            copy->tag = QStringLiteral("li");
        } else {
            // The wrapper keeps the `ul` holding only `li` children without adding a box to the
            // layout.
            item = make(compiler, u"li", {{u"display", QStringLiteral("contents")}}, {copy});
        }
        if (grid)
            item->styles.setDefault(key(u"aspect-ratio"), ratio);
        items.push_back(item);
    }
    WebNode* list = nullptr;
    if (grid) {
        list = make(compiler, u"ul",
                    {{u"display", QStringLiteral("grid")},
                     {u"grid-template-columns", QStringLiteral("repeat(") +
                                                    num(double(columnsOf(element))) +
                                                    QStringLiteral(", minmax(0, 1fr))")},
                     {u"align-content", QStringLiteral("start")},
                     {u"overflow", QStringLiteral("hidden")},
                     {u"row-gap", literalPx(element, u"mainAxisSpacing")},
                     {u"column-gap", literalPx(element, u"crossAxisSpacing")}},
                    items);
    } else {
        list = make(compiler, u"ul",
                    {{u"display", QStringLiteral("flex")},
                     {u"flex-direction", QStringLiteral("column")},
                     {u"overflow", QStringLiteral("auto")}},
                    items);
    }
    // A template is registered even when no copy was made, so a list that starts empty can still
    // be filled on the client. Without a template the `ul` stays empty and unregistered.
    if (rowTemplate)
        registerClientList(compiler, list, rowTemplate, element);
    return list;
}

WebNode* compileListViewBuilder(WebCompiler& compiler, QuorlElement& element)
{
    return compileListBuilder(compiler, element, false);
}

WebNode* compileGridViewBuilder(WebCompiler& compiler, QuorlElement& element)
{
    return compileListBuilder(compiler, element, true);
}

// Places its children side by side across the scroll axis, each in a wrapper that carries its
// share. Outside a scroll view no axis is set, and the scroll counts as vertical.
WebNode* compileSliverCrossAxisGroup(WebCompiler& compiler, QuorlElement& element)
{
    const std::optional<WebScrollAxis>& axis = compiler.page().scrollAxis;
    const bool horizontal = axis && axis->horizontal;
    std::vector<WebNode*> wrappers;
    for (const auto& child : WebCompiler::children(element)) {
        WebNode* node = compiler.compileElement(*child);
        if (!node)
            continue;
        QString flex;
        // A fixed extent wins over a share: 80 gives "0 0 80px", which neither grows nor shrinks.
        // A share loses its fraction, 2.9 giving "2 1 0%", and is 1 when missing; the 0% basis
        // divides the space by shares alone, not by content.
        if (const std::optional<double> extent = numberAt(*child, key(u"crossAxisExtent")))
            flex = QStringLiteral("0 0 ") + px(*extent);
        else
            flex = num(std::trunc(numberAt(*child, key(u"crossAxisFlex")).value_or(1))) +
                   QStringLiteral(" 1 0%");
        // The share sits on the wrapper, so the child's own `flex` is left alone. `align-self:
        // flex-start` lets a short child keep its length instead of being stretched to its longest
        // neighbour.
        wrappers.push_back(make(
            compiler, u"div",
            {{u"display", QStringLiteral("flex")},
             {u"flex-direction", horizontal ? QStringLiteral("row") : QStringLiteral("column")},
             {u"flex", flex},
             {u"align-self", QStringLiteral("flex-start")}},
            {node}));
    }
    return make(
        compiler, u"div",
        {{u"display", QStringLiteral("flex")},
         {u"flex-direction", horizontal ? QStringLiteral("column") : QStringLiteral("row")}},
        wrappers);
}

WebNode* compilePageView(WebCompiler& compiler, QuorlElement& element)
{
    // Pages run sideways unless the direction is "vertical", the reverse of the default in
    // compileScrollView.
    const bool vertical = ElementRead::strAt(element, key(u"scrollDirection")) == u"vertical";
    WebNode* view =
        make(compiler, u"div",
             {{u"display", QStringLiteral("flex")},
              {u"flex-direction", vertical ? QStringLiteral("column") : QStringLiteral("row")}});
    view->styles.set(vertical ? key(u"overflow-y") : key(u"overflow-x"), QStringLiteral("auto"));
    // Mandatory snapping makes scrolling come to rest on a page; it works together with the
    // `scroll-snap-align` set on each page below.
    view->styles.set(key(u"scroll-snap-type"),
                     vertical ? QStringLiteral("y mandatory") : QStringLiteral("x mandatory"));
    for (WebNode* page : compiler.compileChildren(element)) {
        // Each page takes the full length of the view and may not shrink; otherwise the pages
        // would share one view's length and leave nothing to scroll.
        setStyles(*page, {{u"flex", QStringLiteral("0 0 100%")},
                          {u"scroll-snap-align", QStringLiteral("start")}});
        view->children.push_back(page);
    }
    return view;
}

} // namespace quorl::view
