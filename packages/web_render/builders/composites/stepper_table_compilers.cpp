/*
 * Builds the HTML node trees of five composite elements: stepper, expansion tile, tab bar, tab
 * view and data table. Each compiler reads the element's parameters, compiles child elements
 * through the WebCompiler and wraps the results in styled nodes from make. What is active, open or
 * selected is decided here once, from the starting state. No state is kept between calls, but
 * compileTabBar and compileTabBarView are tied by position: the tabs runtime pairs a button with
 * the panel of the same place, so both must emit one node for each child.
 */
#include "web_render/builders/composites/composite_compilers.h"

#include "element_parser/markup/element.h"
#include "web_render/builder_support.h"
#include "web_render/builders/lists/tile_compilers.h"
#include "web_render/builders/view_support.h"
#include "web_render/button_builders.h"
#include "web_render/compile.h"
#include "web_render/element_params.h"
#include "web_render/element_read.h"
#include "web_render/media_builders.h"
#include "web_render/web_page_state.h"

namespace quorl::view {

namespace {

using web_builders::colourAt;
using web_params::key;

// The disc is purple when the step is active or complete, and grey only when it is neither. The
// inside depends on complete alone, so a step that is both shows the check and not its number.
// index counts from zero: index 0 is shown as "1".
WebNode* badge(WebCompiler& compiler, std::int64_t index, bool active, bool complete)
{
    // The zero flex-shrink holds the disc at 24px when a long title squeezes the row; a narrower
    // box with a 50% radius would turn into an oval.
    WebNode* node = make(compiler, u"div",
                         {{u"width", QStringLiteral("24px")},
                          {u"height", QStringLiteral("24px")},
                          {u"border-radius", QStringLiteral("50%")},
                          {u"background", active || complete ? QStringLiteral("#6200ee")
                                                             : QStringLiteral("rgba(0,0,0,0.38)")},
                          {u"color", QStringLiteral("#ffffff")},
                          {u"display", QStringLiteral("flex")},
                          {u"align-items", QStringLiteral("center")},
                          {u"justify-content", QStringLiteral("center")},
                          {u"font-size", QStringLiteral("12px")},
                          {u"flex-shrink", QStringLiteral("0")}});
    // A finished step shows the icon font's check, as natively.
    if (complete)
        node->children.push_back(materialGlyph(*compiler.page().nodes, QStringLiteral("check"), 18));
    else
        node->text = QString::number(index + 1);
    return node;
}

// The words go into the node's own text, not into a child node. The tag is the caller's choice:
// the horizontal header needs an inline span, the vertical column a div.
WebNode* textNode(WebCompiler& compiler, const char16_t* tag, view::StyleList styles,
                  const QString& text)
{
    WebNode* node = make(compiler, tag, styles);
    node->text = text;
    return node;
}

} // namespace

// One pass over the steps fills header and content for the horizontal form, or rows for the
// vertical one; the lists of the other form stay empty. The layout is assembled after the loop.
WebNode* compileStepper(WebCompiler& compiler, QuorlElement& element)
{
    // The break gives one warning per stepper, even when all three handlers are set.
    for (const char16_t* handler : {u"onStepTapped", u"onStepContinue", u"onStepCancel"}) {
        if (ElementRead::hasAt(element, key(handler))) {
            warnStaticControl(compiler, element);
            break;
        }
    }
    // Without currentStep the first step is current. A number past the last step matches no index,
    // and then only a step's own isActive can open it.
    const std::int64_t current = WebCompiler::readInt(element, key(u"currentStep")).value_or(0);
    // Only the exact text "horizontal" selects that form; a missing type or another text gives the
    // vertical one.
    const bool horizontal = ElementRead::strAt(element, key(u"type")) == u"horizontal";
    const auto steps = childrenById(element, key(u"step"));

    std::vector<WebNode*> header;
    std::vector<WebNode*> content;
    std::vector<WebNode*> rows;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const QuorlElement& step = *steps[i];
        const std::int64_t index = std::int64_t(i);
        // More than one step can be active: with currentStep 0 and isActive set on the third step,
        // the first and the third both get a bold title and show their bodies.
        const bool active = index == current || truthyAt(step, key(u"isActive"));
        const bool complete = ElementRead::strAt(step, key(u"state")) == u"complete";
        const QString title = textAt(step, key(u"title")).value_or(QString());
        const QString weight = active ? QStringLiteral("600") : QStringLiteral("400");
        std::vector<WebNode*> body;
        // The body of an inactive step is not compiled at all, so its content is absent from the
        // page rather than hidden in it.
        if (active)
            body = compiler.compileChildren(*steps[i]);
        if (horizontal) {
            header.push_back(
                make(compiler, u"div",
                     {{u"display", QStringLiteral("flex")},
                      {u"align-items", QStringLiteral("center")},
                      {u"gap", QStringLiteral("8px")},
                      {u"flex-shrink", QStringLiteral("0")}},
                     {badge(compiler, index, active, complete),
                      textNode(compiler, u"span", {{u"font-weight", weight}}, title)}));
            // Lines stand between steps and not after the last one: three steps give five header
            // nodes, step, line, step, line, step. With flex 1 the lines share the width the steps
            // leave over.
            if (i + 1 < steps.size())
                header.push_back(make(compiler, u"div",
                                      {{u"flex", QStringLiteral("1")},
                                       {u"height", QStringLiteral("1px")},
                                       {u"background", QStringLiteral("#bdbdbd")},
                                       {u"margin", QStringLiteral("0 12px")}}));
            // The bodies of the active steps follow one another, in step order, in the single box
            // below the header. The continue keeps the step out of the vertical rows.
            content.insert(content.end(), body.begin(), body.end());
            continue;
        }
        // In the vertical form the title and the body share a column beside the badge, so the body
        // lines up under its title.
        WebNode* column = make(compiler, u"div",
                               {{u"display", QStringLiteral("flex")},
                                {u"flex-direction", QStringLiteral("column")},
                                {u"gap", QStringLiteral("4px")}},
                               {textNode(compiler, u"div", {{u"font-weight", weight}}, title)});
        appendChildren(*column, body);
        rows.push_back(make(compiler, u"div",
                            {{u"display", QStringLiteral("flex")},
                             {u"gap", QStringLiteral("12px")},
                             {u"padding", QStringLiteral("8px 0")}},
                            {badge(compiler, index, active, complete), column}));
    }
    // This return must come before the header and the content box are made, since both lists are
    // empty in the vertical form. A stepper without steps becomes an empty padded box.
    if (!horizontal)
        return make(compiler, u"div",
                    {{u"display", QStringLiteral("flex")},
                     {u"flex-direction", QStringLiteral("column")},
                     {u"padding", QStringLiteral("8px 16px")}},
                    rows);
    WebNode* headerRow = make(compiler, u"div",
                              {{u"display", QStringLiteral("flex")},
                               {u"align-items", QStringLiteral("center")},
                               {u"padding", QStringLiteral("24px")},
                               {u"background", QStringLiteral("var(--backgroundSurface, #ffffff)")},
                               {u"box-shadow", QStringLiteral("0 2px 6px rgba(0,0,0,0.28)")}},
                              header);
    // With no active step this box is still written, as an empty padded area under the header.
    WebNode* contentBox = make(compiler, u"div",
                               {{u"padding", QStringLiteral("24px")},
                                {u"text-align", QStringLiteral("center")},
                                {u"font-size", QStringLiteral("14px")},
                                {u"letter-spacing", QStringLiteral("0.25px")}},
                               content);
    return make(
        compiler, u"div",
        {{u"display", QStringLiteral("flex")}, {u"flex-direction", QStringLiteral("column")}},
        {headerRow, contentBox});
}

// Builds a details element whose summary is the title row and whose remaining children are the
// body. initiallyExpanded picks between the expanded and the collapsed parameter of each colour
// pair, and the pick is made once, here.
WebNode* compileExpansionTile(WebCompiler& compiler, QuorlElement& element)
{
    const bool expanded = truthyAt(element, key(u"initiallyExpanded"));
    const std::optional<QString> background =
        colourAt(element, expanded ? u"backgroundColor" : u"collapsedBackgroundColor");
    const std::optional<QString> textColour =
        colourAt(element, expanded ? u"textColor" : u"collapsedTextColor");
    const std::optional<QString> iconColour =
        colourAt(element, expanded ? u"iconColor" : u"collapsedIconColor");
    WebNode* title =
        listTileSlot(compiler, element, key(u"title"), {{}, QStringLiteral("16px"), textColour});
    // The subtitle follows the title's colour when one is given and falls back to a dimmed black.
    // The result may be null, which the header's height depends on below.
    WebNode* subtitle = listTileSlot(
        compiler, element, key(u"subtitle"),
        {{}, QStringLiteral("13px"), textColour.value_or(QStringLiteral("rgba(0,0,0,0.6)"))});
    // The chevron is the icon font's, as natively, and turns with the tile's open state (a rule
    // of the "rexp" block).
    WebNode* chevron = materialGlyph(*compiler.page().nodes, QStringLiteral("expand_more"), 24);
    // The colour is set on the glyph after it is made, because materialGlyph is given only the
    // icon name and the size.
    chevron->styles.set(key(u"color"), iconColour.value_or(QStringLiteral("rgba(0,0,0,0.54)")));
    chevron->addClass(QStringLiteral("rexp-chev"));
    // With flex 1 the texts take the free width and push the chevron to the far end of the row.
    WebNode* texts = make(compiler, u"span",
                          {{u"flex", QStringLiteral("1")},
                           {u"display", QStringLiteral("flex")},
                           {u"flex-direction", QStringLiteral("column")}},
                          {title, subtitle});
    // A summary holds phrasing content only.
    phrasingContent(*texts);
    // The minimum height depends on the subtitle: 72px with one, 56px without. With border-box
    // sizing that height includes the 8px of padding above and below.
    WebNode* header =
        make(compiler, u"summary",
             {{u"display", QStringLiteral("flex")},
              {u"align-items", QStringLiteral("center")},
              {u"gap", QStringLiteral("8px")},
              {u"min-height", subtitle ? QStringLiteral("72px") : QStringLiteral("56px")},
              {u"padding", QStringLiteral("8px 16px")},
              {u"box-sizing", QStringLiteral("border-box")}},
             {texts, chevron});
    // The visitor opens and closes the tile as in the app: the browser's own disclosure holds the
    // body, open when the tile starts expanded.
    WebNode* tile = make(compiler, u"details", {}, {header});
    tile->addClass(QStringLiteral("rexp"));
    // A tile takes the whole width it is given, however its column aligns the rest.
    tile->fillsWidth = true;
    // open is a boolean attribute in HTML: its presence alone opens the tile, whatever its value,
    // so a closed tile must not carry it.
    if (expanded)
        tile->attributes.set(key(u"open"), QStringLiteral("open"));
    if (background)
        tile->styles.set(key(u"background"), *background);
    // The title and the subtitle are left out here because the summary holds them already;
    // otherwise they would show a second time in the body.
    appendChildren(*tile, compileOthers(compiler, element, {u"title", u"subtitle"}));
    return tile;
}

WebNode* compileTabBar(WebCompiler& compiler, QuorlElement& element)
{
    // Each tab is a button; the tabs runtime selects the tapped one and shows the panel of the
    // same place in the tab view beside the bar.
    std::vector<WebNode*> tabs;
    for (const auto& child : WebCompiler::children(element)) {
        // Each pass adds one tab, so the list is empty only for the first child, which starts as
        // the selected tab.
        const bool first = tabs.empty();
        WebNode* content = compiler.compileElement(*child);
        // HTML allows only phrasing content inside a button, so block nodes from the child have to
        // be adapted. A child may compile to nothing, hence the null check.
        if (content)
            phrasingContent(*content);
        // The underline is an inset shadow, which takes no room in the layout, so the 2px line of
        // the selected tab and the 1px line of the others leave the tabs equally high.
        WebNode* tab =
            make(compiler, u"button",
                 {{u"flex", QStringLiteral("1")},
                  {u"display", QStringLiteral("flex")},
                  {u"align-items", QStringLiteral("center")},
                  {u"justify-content", QStringLiteral("center")},
                  {u"padding", QStringLiteral("12px 8px")},
                  {u"box-shadow", first ? QStringLiteral("inset 0 -2px 0 #6200ee")
                                        : QStringLiteral("inset 0 -1px 0 #e0e0e0")},
                  {u"color", first ? QStringLiteral("#6200ee") : QStringLiteral("rgba(0,0,0,0.6)")},
                  {u"border", QStringLiteral("none")},
                  {u"background", QStringLiteral("transparent")},
                  {u"cursor", QStringLiteral("pointer")}},
                 {content});
        // The chosen tab is the pressed one.
        tab->attributes.set(key(u"type"), QStringLiteral("button"));
        // Just one tab starts as "true", matching the one panel that compileTabBarView leaves
        // visible.
        tab->attributes.set(key(u"aria-pressed"),
                            first ? QStringLiteral("true") : QStringLiteral("false"));
        tab->addClass(QStringLiteral("rtab"));
        tabs.push_back(tab);
    }
    return make(compiler, u"div", {{u"display", QStringLiteral("flex")}}, tabs);
}

WebNode* compileTabBarView(WebCompiler& compiler, QuorlElement& element)
{
    // Every view is on the page, the first one shown; the tabs runtime shows the chosen one.
    WebNode* view = make(compiler, u"div", {});
    view->addClass(QStringLiteral("rtab-view"));
    for (const auto& child : WebCompiler::children(element)) {
        // The child is wrapped in a panel of its own, so the panel count follows the child count
        // and the places stay in step with the tabs.
        WebNode* panel = make(compiler, u"div", {{u"padding", QStringLiteral("16px")}},
                              {compiler.compileElement(*child)});
        // The test runs before the panel is added, so the first panel finds the list empty and
        // stays visible, while later ones start hidden.
        if (!view->children.empty())
            panel->attributes.set(key(u"hidden"), QStringLiteral("hidden"));
        view->children.push_back(panel);
    }
    // A view without children still gets one blank panel, so the element keeps its padding on the
    // page.
    if (view->children.empty())
        view->children.push_back(make(compiler, u"div", {{u"padding", QStringLiteral("16px")}}));
    return view;
}

// Writes a table from the "column" children as heading cells and the "row" children as body rows.
// The number of cells in a row is not compared with the number of columns: three children under
// two columns give three cells.
WebNode* compileDataTable(WebCompiler& compiler, QuorlElement& element)
{
    const std::optional<QString> headingColour = colourAt(element, u"headingRowColor");
    const std::optional<QString> rowColour = colourAt(element, u"dataRowColor");
    WebNode* headerRow = make(compiler, u"tr", {});
    for (const auto& column : childrenById(element, key(u"column"))) {
        WebNode* cell = make(compiler, u"th",
                             {{u"padding", QStringLiteral("8px 12px")},
                              {u"text-align", QStringLiteral("left")},
                              {u"box-shadow", QStringLiteral("inset 0 -1px 0 #e0e0e0")},
                              {u"font-weight", QStringLiteral("600")},
                              {u"color", QStringLiteral("rgba(0,0,0,0.6)")}},
                             {compiler.compileElement(*column)});
        // The colour is set on the cells, not on the row, and left unset when the markup gives
        // none.
        if (headingColour)
            cell->styles.set(key(u"background"), *headingColour);
        headerRow->children.push_back(cell);
    }
    WebNode* body = make(compiler, u"tbody", {});
    for (const auto& row : childrenById(element, key(u"row"))) {
        WebNode* tableRow = make(compiler, u"tr", {});
        // Every child of a row becomes a cell, in markup order, so its place alone decides which
        // heading it stands under.
        for (const auto& child : WebCompiler::children(*row)) {
            WebNode* cell = make(compiler, u"td",
                                 {{u"padding", QStringLiteral("8px 12px")},
                                  {u"text-align", QStringLiteral("left")},
                                  {u"box-shadow", QStringLiteral("inset 0 -1px 0 #e0e0e0")}},
                                 {compiler.compileElement(*child)});
            if (rowColour)
                cell->styles.set(key(u"background"), *rowColour);
            tableRow->children.push_back(cell);
        }
        body->children.push_back(tableRow);
    }
    // Collapsed borders remove the gaps between cells, so the inset shadows of neighbouring cells
    // join into one line across the row.
    return make(compiler, u"table",
                {{u"border-collapse", QStringLiteral("collapse")},
                 {u"width", QStringLiteral("100%")},
                 {u"font-size", QStringLiteral("14px")}},
                {make(compiler, u"thead", {}, {headerRow}), body});
}

} // namespace quorl::view
