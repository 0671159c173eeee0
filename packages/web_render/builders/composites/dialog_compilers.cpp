/*
 * Builds the static boxes of dialogs, alerts, action sheets, banners and snack bars. Each builder
 * takes the element's named children, compiles them through the compiler, adds text styles and
 * nests the nodes in flex boxes that it returns to its caller. Children that do not compile are
 * left out of the action lists, and rows without content are mostly not built, since their gaps or
 * padding would still show. The builders keep no state between calls. The order in which nodes are
 * pushed is the order on the page, so actions come after the text.
 */
#include "web_render/builders/composites/composite_compilers.h"

#include "element_parser/markup/element.h"
#include "web_render/builder_support.h"
#include "web_render/builders/view_support.h"
#include "web_render/compile.h"
#include "web_render/element_params.h"
#include "web_render/element_read.h"
#include "web_render/material_text.h"

namespace quorl::view {

namespace {

using web_builders::colourAt;
using web_params::key;

// Compiles the "action" children in document order for the two dialog builders. An action that
// compiles to null is dropped, so the size of the result counts what is really drawn;
// compileCupertinoDialog picks its layout from that size.
std::vector<WebNode*> compileActions(WebCompiler& compiler, const QuorlElement& element)
{
    std::vector<WebNode*> actions;
    for (const auto& action : childrenById(element, key(u"action"))) {
        if (WebNode* node = compiler.compileElement(*action))
            actions.push_back(node);
    }
    return actions;
}

} // namespace

// Stacks title, content, other children and an action row in one column with a 16px gap, then
// centres that box in a layer fixed over the whole window. Title and content are both optional,
// and the box is built even when neither is there.
WebNode* compileDialog(WebCompiler& compiler, QuorlElement& element)
{
    WebNode* title = slot(compiler, element, key(u"title"));
    if (title)
        applyM3Text(*title, QStringLiteral("headlineSmall"));
    WebNode* content = slot(compiler, element, key(u"content"));
    if (content) {
        // A default rather than a plain set, so that a colour the content already carries is kept.
        content->styles.setDefault(key(u"color"), QStringLiteral("rgba(0,0,0,0.6)"));
        applyM3Text(*content, QStringLiteral("bodyMedium"));
    }
    // The names listed here are the ones handled separately in this function. A child kind that
    // gets its own handling must be added to the list too, or it would appear a second time among
    // the others.
    const std::vector<WebNode*> others =
        compileOthers(compiler, element, {u"title", u"content", u"action"});
    const std::vector<WebNode*> actions = compileActions(compiler, element);
    WebNode* box = make(compiler, u"div",
                        {{u"width", QStringLiteral("fit-content")},
                         {u"min-width", QStringLiteral("280px")},
                         {u"max-width", QStringLiteral("560px")},
                         {u"background", QStringLiteral("var(--backgroundSurface, #ffffff)")},
                         {u"border-radius", QStringLiteral("28px")},
                         {u"padding", QStringLiteral("24px")},
                         {u"display", QStringLiteral("flex")},
                         {u"flex-direction", QStringLiteral("column")},
                         {u"gap", QStringLiteral("16px")},
                         {u"box-shadow", QStringLiteral("0 8px 24px rgba(0,0,0,0.2)")}},
                        {title, content});
    // The others go in before the action row is pushed, which keeps the buttons at the bottom of
    // the box.
    appendChildren(*box, others);
    // An empty row would still be a flex item, and the column's 16px gap would leave a blank strip
    // above it.
    if (!actions.empty()) {
        box->children.push_back(make(compiler, u"div",
                                     {{u"display", QStringLiteral("flex")},
                                      {u"justify-content", QStringLiteral("flex-end")},
                                      {u"gap", QStringLiteral("8px")}},
                                     actions));
    }
    // The backdrop, stacking and dialog role come from an enclosing Dialog.
    return make(compiler, u"div",
                {{u"position", QStringLiteral("fixed")},
                 {u"inset", QStringLiteral("0")},
                 {u"display", QStringLiteral("flex")},
                 {u"align-items", QStringLiteral("center")},
                 {u"justify-content", QStringLiteral("center")}},
                {box});
}

// Builds a white rounded box with centred text on top and the actions below. Alert and sheet share
// this code and differ only in width, 270px against 320px, and in how two actions are laid out.
// Unlike compileDialog it adds no fixed layer: the box centres itself sideways with auto margins.
WebNode* compileCupertinoDialog(WebCompiler& compiler, QuorlElement& element)
{
    // Any element name other than this one is laid out as an alert.
    const bool sheet = element.name() == u"CupertinoActionSheet";
    WebNode* title = slot(compiler, element, key(u"title"));
    if (title)
        defaultStyles(*title, {{u"text-align", QStringLiteral("center")},
                               {u"font-size", QStringLiteral("17px")},
                               {u"font-weight", QStringLiteral("600")}});
    WebNode* content = slot(compiler, element, key(u"content"));
    if (content)
        defaultStyles(*content, {{u"text-align", QStringLiteral("center")},
                                 {u"font-size", QStringLiteral("13px")}});
    const std::vector<WebNode*> actions = compileActions(compiler, element);
    // The hairline above each action is an inset shadow rather than a border, so it takes no room
    // in the layout. The equal flex value gives two alert actions the same width when they share a
    // row.
    for (WebNode* action : actions)
        setStyles(*action, {{u"box-shadow", QStringLiteral("inset 0 0.5px 0 #c6c6c8")},
                            {u"flex", QStringLiteral("1")}});
    // Two alert actions share a row; one, three or more, and every sheet, stack.
    const bool row = !sheet && actions.size() == 2;
    // Built even without actions: it has no padding or gap of its own, so an empty one takes no
    // height.
    WebNode* actionBox =
        make(compiler, u"div",
             {{u"display", QStringLiteral("flex")},
              {u"flex-direction", row ? QStringLiteral("row") : QStringLiteral("column")}},
             actions);
    // The hidden overflow cuts the square corners of the actions to the 14px rounding of the box.
    WebNode* box = make(compiler, u"div",
                        {{u"width", sheet ? QStringLiteral("320px") : QStringLiteral("270px")},
                         {u"margin", QStringLiteral("0 auto")},
                         {u"border-radius", QStringLiteral("14px")},
                         {u"overflow", QStringLiteral("hidden")},
                         {u"background", QStringLiteral("rgba(250,250,250,0.95)")}});
    // Without this test a box with only actions would start with 36px of blank padding, 18px above
    // and 18px below nothing.
    if (title || content) {
        box->children.push_back(make(compiler, u"div",
                                     {{u"display", QStringLiteral("flex")},
                                      {u"flex-direction", QStringLiteral("column")},
                                      {u"gap", QStringLiteral("4px")},
                                      {u"padding", QStringLiteral("18px 16px")}},
                                     {title, content}));
    }
    box->children.push_back(actionBox);
    return box;
}

// Puts the leading node and the content in one row and the actions in a second row below, aligned
// to the end. The outer box carries the padding and a divider drawn along its bottom edge.
WebNode* compileMaterialBanner(WebCompiler& compiler, QuorlElement& element)
{
    WebNode* leading = slot(compiler, element, key(u"leading"));
    WebNode* content = slot(compiler, element, key(u"content"));
    if (content)
        applyM3Text(*content, QStringLiteral("bodyMedium"));
    std::vector<WebNode*> actions;
    // This loop does not use compileActions because it needs the action's element beside its
    // compiled node, to see whether a handler is present.
    for (const auto& action : childrenById(element, key(u"action"))) {
        WebNode* node = compiler.compileElement(*action);
        if (!node)
            continue;
        // An action that does nothing is shown disabled.
        if (!ElementRead::hasAt(*action, key(u"onPressed")) &&
            !ElementRead::hasAt(*action, key(u"onTap")))
            node->styles.set(key(u"color"), QStringLiteral("rgba(0,0,0,0.38)"));
        // Set after compiling, so it replaces the padding the action's own builder may have given.
        node->styles.set(key(u"padding"), QStringLiteral("8px 12px"));
        actions.push_back(node);
    }
    // The row is made even if there is no leading node, because the content is added to it next.
    WebNode* row = make(compiler, u"div",
                        {{u"display", QStringLiteral("flex")},
                         {u"align-items", QStringLiteral("center")},
                         {u"gap", QStringLiteral("16px")}},
                        {leading});
    // A flex item does not shrink below its content's minimum width by default. The zero min-width
    // lifts that limit, so a long word or wide child cannot push the row past the banner.
    if (content)
        row->children.push_back(
            make(compiler, u"div",
                 {{u"flex", QStringLiteral("1")}, {u"min-width", QStringLiteral("0")}}, {content}));
    // The divider is the shadow text followed by a colour, so the text must keep its trailing
    // space: without a dividerColor the result is "inset 0 -1px 0 #e0e0e0".
    WebNode* banner =
        make(compiler, u"div",
             {{u"background", colourAt(element, u"backgroundColor")
                                  .value_or(QStringLiteral("var(--backgroundSurface, #ffffff)"))},
              {u"padding", QStringLiteral("24px 16px 8px")},
              {u"box-shadow",
               QStringLiteral("inset 0 -1px 0 ") +
                   colourAt(element, u"dividerColor").value_or(QStringLiteral("#e0e0e0"))}},
             {row});
    // Skipped without actions, since the row's 36px minimum height and 8px margin would otherwise
    // add 44px of blank space.
    if (!actions.empty()) {
        banner->children.push_back(make(compiler, u"div",
                                        {{u"display", QStringLiteral("flex")},
                                         {u"align-items", QStringLiteral("center")},
                                         {u"justify-content", QStringLiteral("flex-end")},
                                         {u"gap", QStringLiteral("8px")},
                                         {u"margin-top", QStringLiteral("8px")},
                                         {u"min-height", QStringLiteral("36px")}},
                                        actions));
    }
    return banner;
}

// Lays out the message and an optional action label at the two ends of a dark bar. The bar is an
// ordinary block in the flow; nothing here places it at the window's edge.
WebNode* compileSnackBar(WebCompiler& compiler, QuorlElement& element)
{
    // Only the exact text "floating" gives the inset, rounded bar. A missing or different behavior
    // keeps square corners and no margin.
    const bool floating = ElementRead::strAt(element, key(u"behavior")) == u"floating";
    WebNode* bar = make(
        compiler, u"div",
        {{u"display", QStringLiteral("flex")},
         {u"align-items", QStringLiteral("center")},
         {u"justify-content", QStringLiteral("space-between")},
         {u"gap", QStringLiteral("16px")},
         {u"background", colourAt(element, u"backgroundColor").value_or(QStringLiteral("#323232"))},
         {u"color", QStringLiteral("#ffffff")},
         {u"padding", QStringLiteral("14px 16px")},
         {u"min-height", QStringLiteral("48px")},
         {u"box-sizing", QStringLiteral("border-box")}});
    if (floating)
        setStyles(*bar,
                  {{u"border-radius", QStringLiteral("4px")}, {u"margin", QStringLiteral("8px")}});
    if (WebNode* content = slot(compiler, element, key(u"content"))) {
        // The message takes the free width and so pushes the action to the far end. As a default,
        // it gives way to a flex value the content already has.
        content->styles.setDefault(key(u"flex"), QStringLiteral("1"));
        applyM3Text(*content, QStringLiteral("bodyMedium"));
        bar->children.push_back(content);
    }
    // The action is made from the label text, not from a child element, and without a label the
    // bar holds just the message. The zero flex-shrink keeps a long message from squeezing the
    // label.
    if (const std::optional<QString> label = textAt(element, key(u"actionLabel"))) {
        WebNode* action = make(
            compiler, u"span",
            {{u"color", colourAt(element, u"actionTextColor").value_or(QStringLiteral("#a5b4fc"))},
             {u"font-weight", QStringLiteral("600")},
             {u"flex-shrink", QStringLiteral("0")}});
        action->attributes.set(key(u"class"), QStringLiteral("rtap"));
        action->text = *label;
        bar->children.push_back(action);
    }
    return bar;
}

} // namespace quorl::view
