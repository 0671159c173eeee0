/*
 * Turns scaffolds, top bars, sliver headers and bottom navigation into styled node trees for a
 * static page. The compilers build an element's named slots and wrap them in a container, and a
 * slot the element lacks comes through as null. Both scaffolds meet in pageRoot, which sets the
 * bars around a growing "main". Pinned sliver bars share stick, whose edge comes from the scroll
 * axis in the compiler's page state, so that axis has to be in place before they are compiled.
 * Sizes, colours and the chosen destination are read once; the only bindings added here are the
 * taps of the bottom navigation.
 */
#include "web_render/builders/frame/page_frame_compilers.h"

#include "element_parser/expressions/callback_variable.h"
#include "element_parser/markup/element.h"
#include "web_render/builder_support.h"
#include "web_render/builders/view_support.h"
#include "web_render/button_builders.h"
#include "web_render/compile.h"
#include "web_render/element_params.h"
#include "web_render/element_read.h"
#include "web_render/material_text.h"
#include "web_render/web_page_state.h"

namespace quorl::view {

namespace {

using web_builders::colourAt;
using web_params::key;

// The "main" of a scaffold around its body, and the page root holding the frame's parts.
WebNode* pageRoot(WebCompiler& compiler, QuorlElement& element, WebNode* body,
                  const std::vector<WebNode*>& before, const std::vector<WebNode*>& after)
{
    // Growth is needed at both levels: "main" takes the height the bars leave in the root's
    // column, and this makes the body fill "main" in turn. Without a body "main" is still made, so
    // a bottom bar keeps its place below the free space.
    if (body)
        body->styles.set(key(u"flex"), QStringLiteral("1"));
    WebNode* main = make(compiler, u"main",
                         {{u"flex", QStringLiteral("1")},
                          {u"display", QStringLiteral("flex")},
                          {u"flex-direction", QStringLiteral("column")}},
                         {body});
    WebNode* root =
        make(compiler, u"div",
             {{u"display", QStringLiteral("flex")}, {u"flex-direction", QStringLiteral("column")}});
    root->attributes.set(key(u"class"), QStringLiteral("rpage"));
    // Without a colour of its own the root gets no background at all, so whatever lies behind it
    // shows through.
    if (const std::optional<QString> background = colourAt(element, u"backgroundColor"))
        root->styles.set(key(u"background"), *background);
    // The order of the children is their order down the column: top bar, "main", bottom bar. Both
    // lists may carry null for a slot the element does not have.
    appendChildren(*root, before);
    root->children.push_back(main);
    appendChildren(*root, after);
    return root;
}

// Pins a node at the edge where its scroll view begins. CSS sticks an element only along an axis
// that has an inset, so "top: 0" would hold nothing in a horizontal view; hence the edge is asked
// for instead of fixed. The stacking level keeps the node above the content that scrolls beneath
// it.
void stick(WebCompiler& compiler, OrderedTextMap& styles, const char16_t* zIndex)
{
    styles.set(key(u"position"), QStringLiteral("sticky"));
    styles.set(stickyEdge(compiler), QStringLiteral("0"));
    styles.set(key(u"z-index"), QString::fromUtf16(zIndex));
}

} // namespace

QString stickyEdge(WebCompiler& compiler)
{
    // This is the state at the moment of the call: the answer belongs to the scroll view being
    // compiled now, not to anything stored on the pinned element.
    const std::optional<WebScrollAxis>& axis = compiler.page().scrollAxis;
    if (!axis)
        return QStringLiteral("top");
    // Content starts at the left, or at the right when reversed, and the pinned bar stays at that
    // start.
    if (axis->horizontal)
        return axis->reversed ? QStringLiteral("right") : QStringLiteral("left");
    return axis->reversed ? QStringLiteral("bottom") : QStringLiteral("top");
}

// Builds the slots, then the dialogs, and leaves the arrangement to pageRoot. The app bar goes
// before "main"; the bottom bar, floating button and dialogs go after it.
WebNode* compileScaffold(WebCompiler& compiler, QuorlElement& element)
{
    WebNode* appBar = slot(compiler, element, key(u"appBar"));
    // An explicit `body` wins over the first unnamed child. The element is kept beside its node
    // because the dialog loop below compares with it: a body that is itself a Dialog must not be
    // compiled a second time.
    std::shared_ptr<QuorlElement> bodyElement = WebCompiler::childById(element, key(u"body"));
    if (!bodyElement)
        bodyElement = firstUnnamedChild(element);
    WebNode* body = compileOrNone(compiler, bodyElement);
    WebNode* bottomBar = slot(compiler, element, key(u"bottomNavigationBar"));
    WebNode* floating = slot(compiler, element, key(u"floatingActionButton"));
    // The same offset with or without a bottom bar: it clears a standard navigation bar.
    if (floating) {
        // Fixed positioning takes the button out of the column, so its place in `after` costs the
        // page no height.
        setStyles(*floating, {{u"position", QStringLiteral("fixed")},
                              {u"right", QStringLiteral("20px")},
                              {u"bottom", QStringLiteral("76px")}});
    }
    std::vector<WebNode*> after = {bottomBar, floating};
    // Declared dialogs fill no slot: they open over the page from wherever they are declared.
    for (const std::shared_ptr<QuorlElement>& child : WebCompiler::children(element)) {
        if (child != bodyElement && child->hasName() && child->name() == u"Dialog")
            after.push_back(compiler.compileElement(*child));
    }
    return pageRoot(compiler, element, body, {appBar}, after);
}

// The same frame with the bar and body under other ids; the body again falls back to the first
// unnamed child. It has no parts after "main".
WebNode* compileCupertinoPageScaffold(WebCompiler& compiler, QuorlElement& element)
{
    WebNode* navigationBar = slot(compiler, element, key(u"navigationBar"));
    WebNode* body = slot(compiler, element, key(u"child"));
    if (!body)
        body = compileOrNone(compiler, firstUnnamedChild(element));
    return pageRoot(compiler, element, body, {navigationBar}, {});
}

// Lays out leading, title and actions in one row of fixed height. All children with the id
// `action` are taken, in document order.
WebNode* compileAppBar(WebCompiler& compiler, QuorlElement& element)
{
    WebNode* leading = slot(compiler, element, key(u"leading"));
    // The title wrapper grows even without a title, so the actions stay at the right end.
    WebNode* title = make(compiler, u"div", {{u"flex", QStringLiteral("1")}},
                          {slot(compiler, element, key(u"title"))});
    // The type role goes on the wrapper, so the title inherits it and text styles set on the title
    // itself still win.
    applyM3Text(*title, QStringLiteral("titleLarge"));
    std::vector<WebNode*> actions;
    for (const auto& action : childrenById(element, key(u"action")))
        actions.push_back(compiler.compileElement(*action));
    // "0 0 auto" stops the page column from stretching or squeezing the bar: it stays 56 pixels
    // high however tall the body is. The theme variables come first in the default colours, and
    // the literal after each counts only when the page does not define the variable.
    WebNode* bar =
        make(compiler, u"header",
             {{u"display", QStringLiteral("flex")},
              {u"align-items", QStringLiteral("center")},
              {u"gap", QStringLiteral("12px")},
              {u"padding", QStringLiteral("0 16px")},
              {u"height", QStringLiteral("56px")},
              {u"flex", QStringLiteral("0 0 auto")},
              {u"background", colourAt(element, u"backgroundColor")
                                  .value_or(QStringLiteral("var(--backgroundSurface, #ffffff)"))},
              {u"color", colourAt(element, u"foregroundColor")
                             .value_or(QStringLiteral("var(--textPrimary, rgba(0,0,0,0.87))"))}},
             {leading, title});
    appendChildren(*bar, actions);
    return bar;
}

// Builds the bar's row first and adds the flexible space last, because the row's children must be
// raised above that layer. Without a flexible space the plain row is returned.
WebNode* compileSliverAppBar(WebCompiler& compiler, QuorlElement& element)
{
    // An `expandedHeight` of 200 gives a bar at least 200px high; with none it is at least 56px.
    // The bar does not shrink as the page scrolls.
    const std::optional<double> expanded = numberAt(element, key(u"expandedHeight"));
    WebNode* bar = make(
        compiler, u"div",
        {{u"display", QStringLiteral("flex")},
         {u"align-items", QStringLiteral("center")},
         {u"gap", QStringLiteral("16px")},
         {u"padding", QStringLiteral("0 16px")},
         // A minimum, not a fixed height: a taller title still shows whole.
         {u"min-height", expanded ? px(*expanded) : QStringLiteral("56px")},
         {u"background", colourAt(element, u"backgroundColor").value_or(QStringLiteral("#6200ee"))},
         {u"color", colourAt(element, u"foregroundColor").value_or(QStringLiteral("#ffffff"))},
         {u"flex-shrink", QStringLiteral("0")}});
    if (truthyAt(element, key(u"pinned")))
        stick(compiler, bar->styles, u"1");
    appendChildren(*bar, {slot(compiler, element, key(u"leading"))});
    // Unlike compileAppBar, there is no wrapper: the title itself grows, and without a title
    // nothing pushes the actions to the end. The zero minimum width lets a long title shrink below
    // its content instead of forcing the actions out.
    if (WebNode* title = slot(compiler, element, key(u"title"))) {
        defaultStyles(*title,
                      {{u"flex", QStringLiteral("1")}, {u"min-width", QStringLiteral("0")}});
        bar->children.push_back(title);
    }
    for (const auto& action : childrenById(element, key(u"action")))
        appendChildren(*bar, {compiler.compileElement(*action)});

    WebNode* flexibleSpace = slot(compiler, element, key(u"flexibleSpace"));
    if (!flexibleSpace)
        return bar;
    // The flexible space is the layer behind the bar's own content.
    setStyles(*flexibleSpace, {{u"position", QStringLiteral("absolute")},
                               {u"inset", QStringLiteral("0")},
                               {u"z-index", QStringLiteral("0")}});
    // The absolute layer needs a positioned ancestor. A default is used because a pinned bar is
    // already "sticky", which serves as well; overwriting it with "relative" would unpin the bar.
    bar->styles.setDefault(key(u"position"), QStringLiteral("relative"));
    // Cuts off whatever part of the layer would reach outside the bar.
    bar->styles.set(key(u"overflow"), QStringLiteral("hidden"));
    // Runs before the layer is inserted, so only the bar's own content is raised to level 1, above
    // the layer's 0. The level needs a position to take effect, hence the pair. Each child is
    // dereferenced, so the list must hold no null here.
    for (WebNode* child : bar->children)
        defaultStyles(
            *child, {{u"position", QStringLiteral("relative")}, {u"z-index", QStringLiteral("1")}});
    bar->children.insert(bar->children.begin(), flexibleSpace);
    return bar;
}

// Stacks a title over a background in a box that fills its parent. Inside a sliver app bar,
// compileSliverAppBar replaces the root's "relative" with "absolute"; the root stays positioned,
// so both parts still measure from it.
WebNode* compileFlexibleSpaceBar(WebCompiler& compiler, QuorlElement& element)
{
    WebNode* background = slot(compiler, element, key(u"background"));
    if (background)
        setStyles(*background,
                  {{u"position", QStringLiteral("absolute")}, {u"inset", QStringLiteral("0")}});
    WebNode* title = slot(compiler, element, key(u"title"));
    if (title) {
        // Setting both left and right stretches the title across the bar less 16px on each side,
        // which is what gives the centring below a width to work in.
        setStyles(*title, {{u"position", QStringLiteral("absolute")},
                           {u"left", QStringLiteral("16px")},
                           {u"right", QStringLiteral("16px")},
                           {u"bottom", QStringLiteral("16px")}});
        if (truthyAt(element, key(u"centerTitle")))
            title->styles.set(key(u"text-align"), QStringLiteral("center"));
    }
    // The background comes first: of two positioned siblings with no stacking level, the later one
    // is painted on top.
    return make(compiler, u"div",
                {{u"position", QStringLiteral("relative")},
                 {u"width", QStringLiteral("100%")},
                 {u"height", QStringLiteral("100%")}},
                {background, title});
}

// Wraps the child in a box that carries the header's extents and, if pinned, sticks. Its level of
// 2 puts it above a pinned sliver app bar, which has 1.
WebNode* compilePinnedHeader(WebCompiler& compiler, QuorlElement& element)
{
    WebNode* child = compiler.passthroughChild(element);
    OrderedTextMap styles;
    styles.set(key(u"flex-shrink"), QStringLiteral("0"));
    // A PinnedHeaderSliver is pinned by its name alone; other elements must ask for it.
    const bool pinned =
        element.name() == u"PinnedHeaderSliver" || truthyAt(element, key(u"pinned"));
    if (pinned)
        stick(compiler, styles, u"2");
    // The largest extent becomes the actual height and the smallest only a floor. With `maxExtent`
    // 120 and `minExtent` 60 the header is 120px high and does not collapse towards 60 on scroll.
    if (const std::optional<double> height = numberAt(element, key(u"maxExtent")))
        styles.set(key(u"height"), px(*height));
    if (const std::optional<double> height = numberAt(element, key(u"minExtent")))
        styles.set(key(u"min-height"), px(*height));
    return fillWrapper(*compiler.page().nodes, std::move(styles), child);
}

// A three-column grid with equal outer columns, so the middle stays centred even when the leading
// and trailing parts differ in width.
WebNode* compileCupertinoNavBar(WebCompiler& compiler, QuorlElement& element)
{
    // A cell is made even for an empty slot. Dropping one would move the later cells a column to
    // the left and put the middle off centre.
    const auto cell = [&](const char16_t* id, const char16_t* alignment, bool bold) {
        WebNode* content = slot(compiler, element, QString::fromUtf16(id));
        if (content && bold)
            defaultStyles(*content, {{u"font-weight", QStringLiteral("600")},
                                     {u"font-size", QStringLiteral("17px")}});
        // The zero minimum width matters for the centring: without it wide content would widen its
        // own outer column and break the equality.
        return make(compiler, u"div",
                    {{u"display", QStringLiteral("flex")},
                     {u"align-items", QStringLiteral("center")},
                     {u"justify-content", QString::fromUtf16(alignment)},
                     {u"min-width", QStringLiteral("0")}},
                    {content});
    };
    // Always on top, whatever the scroll axis, and without a stacking level of its own.
    return make(
        compiler, u"div",
        {{u"display", QStringLiteral("grid")},
         {u"grid-template-columns", QStringLiteral("1fr auto 1fr")},
         {u"align-items", QStringLiteral("center")},
         {u"min-height", QStringLiteral("44px")},
         {u"padding", QStringLiteral("0 12px")},
         {u"background", colourAt(element, u"backgroundColor").value_or(QStringLiteral("#f9f9f9"))},
         {u"box-shadow", QStringLiteral("inset 0 -0.5px 0 #c6c6c8")},
         {u"position", QStringLiteral("sticky")},
         {u"top", QStringLiteral("0")},
         {u"color", QStringLiteral("#007aff")}},
        {cell(u"leading", u"flex-start", false), cell(u"middle", u"center", true),
         cell(u"trailing", u"flex-end", false)});
}

// Serves both kinds of bar: they differ in the id of their children, `destination` or `item`, and
// in the shadow. The handler and the selected index are accepted under either naming.
WebNode* compileBottomNav(WebCompiler& compiler, QuorlElement& element)
{
    const bool material3 = element.name() == u"NavigationBar";
    std::shared_ptr<QuorlCallbackVariable> callback = ElementRead::cbAt(element, key(u"onTap"));
    if (!callback)
        callback = ElementRead::cbAt(element, key(u"onDestinationSelected"));
    // `currentIndex` wins when both are present, and 0 is used when no number can be read. An
    // index outside the destinations, such as 5 for three buttons, simply highlights none.
    const std::int64_t selected =
        WebCompiler::readInt(element, ElementRead::hasAt(element, key(u"currentIndex"))
                                          ? key(u"currentIndex")
                                          : key(u"selectedIndex"))
            .value_or(0);
    // The highlight is drawn once: a selection that follows a variable would move in the app.
    if (web_builders::reactiveRaw(element, key(u"currentIndex")) ||
        web_builders::reactiveRaw(element, key(u"selectedIndex")))
        warnStaticControl(compiler, element);
    const std::optional<QString> selectedColour = colourAt(element, u"selectedItemColor");
    const std::optional<QString> unselectedColour = colourAt(element, u"unselectedItemColor");

    std::vector<WebNode*> buttons;
    std::int64_t index = 0;
    for (const auto& destination :
         childrenById(element, material3 ? key(u"destination") : key(u"item"))) {
        // The index counts destinations in document order from 0, and the same number goes into
        // the click binding, so highlight and handler agree.
        const bool isSelected = index == selected;
        WebNode* content = compiler.compileElement(*destination);
        // A button holds phrasing content only.
        if (content)
            phrasingContent(*content);
        WebNode* button =
            make(compiler, u"button",
                 {{u"flex", QStringLiteral("1")},
                  {u"display", QStringLiteral("flex")},
                  {u"flex-direction", QStringLiteral("column")},
                  {u"align-items", QStringLiteral("center")},
                  {u"justify-content", QStringLiteral("center")},
                  {u"gap", QStringLiteral("2px")},
                  {u"border", QStringLiteral("none")},
                  {u"background", QStringLiteral("transparent")},
                  {u"padding", QStringLiteral("8px 0")},
                  {u"font", QStringLiteral("inherit")},
                  {u"color",
                   isSelected ? selectedColour.value_or(QStringLiteral("var(--primary, #6750a4)"))
                              : unselectedColour.value_or(
                                    QStringLiteral("var(--textMuted, rgba(0,0,0,0.6))"))}},
                 {content});
        // The label is added after the content, so it stands below it in the button's column. The
        // selected one is larger, 14px against 12px.
        if (const std::optional<QString> label = textAt(*destination, key(u"label"))) {
            WebNode* text = make(
                compiler, u"span",
                {{u"font-size", isSelected ? QStringLiteral("14px") : QStringLiteral("12px")}});
            text->text = *label;
            button->children.push_back(text);
        }
        // Without an expression to run, the button is drawn but gets no binding. The callback is
        // shared by all the buttons; the index tells them apart.
        if (callback && callback->expression()) {
            Binding binding;
            binding.target = BindTarget::navItem;
            binding.source = Value(HostRef(callback));
            binding.index = index;
            button->bindings.push_back(std::move(binding));
        }
        buttons.push_back(button);
        ++index;
    }

    const std::int64_t elevation = WebCompiler::readInt(element, key(u"elevation")).value_or(8);
    WebNode* bar =
        make(compiler, u"nav",
             {{u"display", QStringLiteral("flex")},
              {u"flex", QStringLiteral("0 0 auto")},
              {u"border-top", QStringLiteral("1px solid #e2e8f0")},
              {u"background", colourAt(element, u"backgroundColor")
                                  .value_or(QStringLiteral("var(--backgroundSurface, #ffffff)"))}},
             buttons);
    // The offset and blur scale with the elevation. At the default of 8, a NavigationBar gets an
    // offset of 2 and a blur of 12 pixels, the other bar 3.2 and 19.2. Zero or less draws no
    // shadow.
    if (elevation > 0) {
        const double e = static_cast<double>(elevation);
        bar->styles.set(key(u"box-shadow"),
                        material3 ? QStringLiteral("0 ") + px(e / 4) + u' ' + px(e * 1.5) +
                                        QStringLiteral(" rgba(0,0,0,0.18)")
                                  : QStringLiteral("0 ") + px(0.4 * e) + u' ' + px(2.4 * e) +
                                        QStringLiteral(" rgba(0,0,0,0.42)"));
    }
    return bar;
}

} // namespace quorl::view
