/*
 * Builds list tiles, tiles with a switch, checkbox or radio button, chips, dismissible content and
 * Cupertino rows and sections. The Material tiles resolve their colours and slots into a TileRow,
 * and listTileRow turns that into the node, working out height, padding, alignment and tap
 * bindings in one place. Slots pass through listTileSlot, which gives default text styles. Chips
 * take one of two paths: fixed looks written on the node, or class rules when the choice can
 * change. Nodes belong to the compiler's page, and the raw pointers here only link them.
 */
#include "web_render/builders/lists/tile_compilers.h"

#include "element_parser/markup/element.h"
#include "web_render/builder_support.h"
#include "web_render/builders/composites/choice_state.h"
#include "web_render/builders/view_support.h"
#include "web_render/button_builders.h"
#include "web_render/compile.h"
#include "web_render/css_value_parser.h"
#include "web_render/element_params.h"
#include "web_render/element_read.h"
#include "web_render/material_text.h"
#include "web_render/media_builders.h"
#include "web_render/web_builder.h"
#include "web_render/web_page_state.h"

#include <algorithm>

namespace quorl::view {

namespace {

using web_builders::colourAt;
using web_params::key;

// The disabled colour is a literal, so it stays the same under every theme. The other two follow a
// page variable and use the literal only where that variable is not defined.
const QString kDisabledText = QStringLiteral("rgba(0,0,0,0.38)");
const QString kPrimaryText = QStringLiteral("var(--textPrimary, rgba(0,0,0,0.87))");
const QString kMutedText = QStringLiteral("var(--textMuted, rgba(0,0,0,0.6))");

// The scheme's roles, as natively, so that a dark mode switches them: a chosen chip on the
// secondary container, its text and check in the colour on it; an unchosen one outlined, unless
// it has a background of its own.
const QString kChipChosen = QStringLiteral("var(--secondaryContainer, #e8def8)");
const QString kChipChosenText = QStringLiteral("var(--onSecondaryContainer, #1d192b)");
const QString kChipText = QStringLiteral("var(--onSurfaceVariant, #49454f)");
const QString kChipOutline = QStringLiteral("1px solid var(--outlineVariant, #cac4d0)");

// A chip whose choice never changes: its looks written on it.
void setChipLooks(WebNode& chip, bool selected, const std::optional<QString>& selectedColour,
                  const std::optional<QString>& ownBackground)
{
    // The chip's own background counts only while it is unchosen: a chosen chip takes
    // `selectedColour` or the scheme's container colour.
    chip.styles.set(key(u"background"),
                    selected ? selectedColour.value_or(kChipChosen)
                             : ownBackground.value_or(QStringLiteral("transparent")));
    // The outline marks a chip that would otherwise have no visible shape: one that is unchosen
    // and has no background.
    chip.styles.set(key(u"border"),
                    selected || ownBackground ? QStringLiteral("none") : kChipOutline);
    chip.styles.set(key(u"color"), selected ? kChipChosenText : kChipText);
}

// A chip that toggles: the "rchip" rules draw both looks from its "aria-pressed"; the chip
// carries only the colours its markup sets, as the properties those rules read.
void chooseChipLooksByRule(WebNode& chip, const std::optional<QString>& selectedColour,
                           const std::optional<QString>& ownBackground)
{
    chip.addClass(QStringLiteral("rchip"));
    if (selectedColour)
        chip.styles.set(key(u"--rchip-on"), *selectedColour);
    // A background of its own also removes the outline, as in setChipLooks, so that fixed and
    // toggling chips look alike.
    if (ownBackground) {
        chip.styles.set(key(u"--rchip-off"), *ownBackground);
        chip.styles.set(key(u"--rchip-line"), QStringLiteral("none"));
    }
}

// What listTileRow needs from its callers once slots and colours are resolved. A null slot is
// simply absent from the row; `tag` lets a tile with a control become a "label".
struct TileRow {
    bool dense = false;
    WebNode* leading = nullptr;
    WebNode* title = nullptr;
    WebNode* subtitle = nullptr;
    WebNode* trailing = nullptr;
    std::optional<QString> tileColor;
    bool hasSubtitle = false;
    bool enabled = true;
    const char16_t* tag = u"div";
};

// Tap and long-press bindings; a row that answers them gets the ink response.
void applyTileTap(const QuorlElement& element, WebNode& node)
{
    const std::size_t before = node.bindings.size();
    // The value is read only after one of the lookups has found it, which is what makes the
    // dereference valid. A tap may be a callback or a variable, a long press only a callback.
    if (ElementRead::cbAt(element, key(u"onTap")) || ElementRead::varAt(element, key(u"onTap")))
        node.bindings.push_back(
            web_builders::clickBinding(*ElementRead::rawAt(element, key(u"onTap"))));
    if (ElementRead::cbAt(element, key(u"onLongPress"))) {
        Binding binding =
            web_builders::clickBinding(*ElementRead::rawAt(element, key(u"onLongPress")));
        // Browsers have no long-press event: "contextmenu" is fired by a right click, and by a
        // long press in many touch browsers.
        binding.name = QStringLiteral("contextmenu");
        node.bindings.push_back(std::move(binding));
    }
    // Comparing the counts makes the ink depend on what was added here and not on bindings the
    // node may have had before.
    if (node.bindings.size() > before)
        node.addClass(QStringLiteral("rink"));
}

double tileNumber(const QuorlElement& element, const char16_t* name, double fallback)
{
    return numberAt(element, QString::fromUtf16(name)).value_or(fallback);
}

// Builds the shared row: leading, a growing column of title and subtitle, trailing. The column is
// made even when both texts are missing, so the trailing part stays at the far end.
WebNode* listTileRow(WebCompiler& compiler, const QuorlElement& element, const TileRow& row)
{
    WebNode* column = make(compiler, u"div",
                           {{u"display", QStringLiteral("flex")},
                            {u"flex-direction", QStringLiteral("column")},
                            {u"gap", QStringLiteral("2px")},
                            {u"flex", QStringLiteral("1")},
                            {u"min-width", QStringLiteral("0")}},
                           {row.title, row.subtitle});
    const double titleGap = tileNumber(element, u"horizontalTitleGap", 16);
    const double minLeadingWidth = tileNumber(element, u"minLeadingWidth", 24);
    const double minVerticalPadding = tileNumber(element, u"minVerticalPadding", 4);
    // Only a default: a leading node that sets its own minimum width keeps it.
    if (row.leading)
        row.leading->styles.setDefault(key(u"min-width"), px(minLeadingWidth));

    const bool threeLine = truthyAt(element, key(u"isThreeLine"));
    // The base height depends on density and on the number of lines: 56 for one line, 72 with a
    // subtitle, 48 and 64 when dense. Three lines take 88 whatever the other two say.
    double base = row.dense ? (row.hasSubtitle ? 64 : 48) : (row.hasSubtitle ? 72 : 56);
    if (threeLine)
        base = 88;
    // The least height that holds the text and its vertical padding. With a padding of 20, a
    // one-line tile needs 24 + 40 = 64, which beats its base of 56.
    const double floor = (row.hasSubtitle ? 44 : 24) + 2 * minVerticalPadding;
    const double density =
        visualDensityVertical(ElementRead::objAt(element, key(u"visualDensity")).get());
    const QuorlElementRef contentPadding = ElementRead::objAt(element, key(u"contentPadding"));
    // Counts only a padding given in the markup. The default padding used below is already part of
    // the base heights.
    double verticalPadding = 0;
    if (const auto insets = CssValueParser::edgeInsetsValues(contentPadding.get()))
        verticalPadding = insets->top + insets->bottom;

    const std::optional<QString> alignment = ElementRead::strAt(element, key(u"titleAlignment"));
    // A three-line tile aligns to the top unless `titleAlignment` says otherwise; an unknown value
    // leaves this default in place.
    QString alignItems = threeLine ? QStringLiteral("flex-start") : QStringLiteral("center");
    if (alignment == u"top")
        alignItems = QStringLiteral("flex-start");
    else if (alignment == u"bottom")
        alignItems = QStringLiteral("flex-end");
    else if (alignment == u"center")
        alignItems = QStringLiteral("center");

    WebNode* node = make(compiler, row.tag,
                         {{u"display", QStringLiteral("flex")}, {u"align-items", alignItems}});
    // With the column alone there is nothing to separate. Otherwise the same gap stands on both
    // sides of the column.
    if (row.leading || row.trailing)
        node->styles.set(key(u"gap"), px(titleGap));
    node->styles.set(key(u"padding"), CssValueParser::edgeInsets(contentPadding.get())
                                          .value_or(row.dense ? QStringLiteral("4px 16px")
                                                              : QStringLiteral("8px 16px")));
    // A tile with a subtitle normally gets 72. Compact density gives 72 + 4 * -2 = 64, and a
    // content padding of 8 above and below then adds 16, making 80. The explicit padding has to be
    // added because, with the "border-box" sizing below, the minimum height includes it.
    node->styles.set(key(u"min-height"), px(std::max(base, floor) + 4 * density + verticalPadding));
    node->styles.set(key(u"box-sizing"), QStringLiteral("border-box"));
    // A tile takes the whole width it is given, however its column aligns the rest.
    node->fillsWidth = true;
    if (row.tileColor)
        node->styles.set(key(u"background"), *row.tileColor);
    // Of the shape only its corner radius is used; a shape without one leaves the corners square.
    if (const QuorlElementRef shape = ElementRead::objAt(element, key(u"shape"))) {
        if (const auto radius = CssValueParser::borderRadius(
                ElementRead::objAt(*shape, key(u"borderRadius")).get()))
            node->styles.set(key(u"border-radius"), *radius);
    }
    appendChildren(*node, {row.leading, column, row.trailing});
    // A disabled tile gets no bindings at all, and so no ink either.
    if (row.enabled)
        applyTileTap(element, *node);
    return node;
}

// Searches depth first, starting with the node itself, and stops at the first match. Children are
// dereferenced unchecked, so the tree must hold no null child.
bool subtreeHasClass(const WebNode& node, QStringView name)
{
    if (node.hasClass(name))
        return true;
    return std::any_of(node.children.begin(), node.children.end(),
                       [&](const WebNode* child) { return subtreeHasClass(*child, name); });
}

} // namespace

// Turns a density into steps of 4 pixels, the factor listTileRow applies: "compact" is -2, or 8
// pixels less. Null means the standard density.
double visualDensityVertical(const QuorlElement* density)
{
    if (!density)
        return 0;
    // A named density is the first positional argument. With no known name the `vertical` number
    // counts, so a custom density of -3 takes 12 pixels off.
    const std::optional<QString> name = ElementRead::strAt(*density, Value(std::int64_t(0)));
    if (name == u"compact")
        return -2;
    if (name == u"comfortable")
        return -1;
    if (name == u"standard")
        return 0;
    return numberAt(*density, key(u"vertical")).value_or(0);
}

// Compiles one slot and fills in text styles; null when the slot is absent. A type role takes
// precedence over a plain font size, and a colour set on the slot's own node stays.
WebNode* listTileSlot(WebCompiler& compiler, const QuorlElement& element, const QString& id,
                      const TileSlotText& text)
{
    WebNode* node = slot(compiler, element, id);
    if (!node)
        return nullptr;
    if (text.role)
        applyM3Text(*node, *text.role);
    else if (text.fontSize)
        node->styles.setDefault(key(u"font-size"), *text.fontSize);
    if (text.color)
        node->styles.setDefault(key(u"color"), *text.color);
    return node;
}

WebNode* compileListTile(WebCompiler& compiler, QuorlElement& element)
{
    const bool dense = truthyAt(element, key(u"dense"));
    const bool selected = truthyAt(element, key(u"selected"));
    // A missing or null `enabled` means enabled; only a value that is present and not truthy
    // disables the tile.
    const std::optional<Value> enabledRaw = ElementRead::rawAt(element, key(u"enabled"));
    const bool enabled = !enabledRaw || enabledRaw->isNull() || truthyAt(element, key(u"enabled"));
    // The order is the rule: disabled beats everything, the tile's own colour beats the selection,
    // and the selection beats the defaults. A selected tile with its own `textColor` therefore
    // keeps it for the text, while its icons, with no `iconColor`, take the selected colour.
    const auto stateColour = [&](const char16_t* own) -> std::optional<QString> {
        if (!enabled)
            return kDisabledText;
        if (auto colour = colourAt(element, own))
            return colour;
        if (selected)
            return colourAt(element, u"selectedColor")
                .value_or(QStringLiteral("var(--primary, #6750a4)"));
        return std::nullopt;
    };
    const std::optional<QString> textColour = stateColour(u"textColor");
    const std::optional<QString> iconColour = stateColour(u"iconColor");
    std::optional<QString> tileColour = colourAt(element, u"tileColor");
    // A selected tile without a selected background keeps its ordinary one.
    if (selected) {
        if (auto selectedTile = colourAt(element, u"selectedTileColor"))
            tileColour = selectedTile;
    }

    TileRow row;
    row.dense = dense;
    row.enabled = enabled;
    row.tileColor = tileColour;
    // A dense tile uses fixed sizes of 13 and 12 pixels in place of the type roles. When no state
    // sets a colour, the title falls back to the primary text and the subtitle to the muted one;
    // icons get no colour and inherit theirs.
    TileSlotText titleText{dense ? std::nullopt : std::optional(QStringLiteral("bodyLarge")),
                           dense ? std::optional(QStringLiteral("13px")) : std::nullopt,
                           textColour.value_or(kPrimaryText)};
    row.title = listTileSlot(compiler, element, key(u"title"), titleText);
    TileSlotText subtitleText{dense ? std::nullopt : std::optional(QStringLiteral("bodyMedium")),
                              dense ? std::optional(QStringLiteral("12px")) : std::nullopt,
                              textColour.value_or(kMutedText)};
    row.subtitle = listTileSlot(compiler, element, key(u"subtitle"), subtitleText);
    row.leading = listTileSlot(compiler, element, key(u"leading"), {{}, {}, iconColour});
    row.trailing = listTileSlot(compiler, element, key(u"trailing"), {{}, {}, iconColour});
    row.hasSubtitle = row.subtitle != nullptr;
    return listTileRow(compiler, element, row);
}

// Builds the matching control from the tile's own element and places it at one end of the row,
// with `secondary` at the other. Without `onChanged` the texts take the disabled colour and the
// row is not a label.
WebNode* compileListTileControl(WebCompiler& compiler, QuorlElement& element)
{
    const bool dense = truthyAt(element, key(u"dense"));
    const bool interactive = ElementRead::hasAt(element, key(u"onChanged"));
    const QString& name = element.name();
    const QString control = name == u"SwitchListTile"     ? QStringLiteral("Switch")
                            : name == u"CheckboxListTile" ? QStringLiteral("Checkbox")
                                                          : QStringLiteral("Radio");
    WebNode* controlNode = nullptr;
    // The cast is valid only after the kind check. A builder that is missing, pending or of
    // another kind leaves the control null, and the tile is drawn without it. The control is given
    // the tile element itself, so it reads its parameters from there.
    if (const WebBuilder* builder = compiler.webRegister().find(control);
        builder && !builder->isPending() && builder->kind() == WebBuilder::Kind::widget)
        controlNode = static_cast<const WebWidgetBuilder&>(*builder).build(*compiler.page().nodes,
                                                                           element, nullptr);
    // Only "leading" moves the control to the front; any other value, or none, leaves it at the
    // end.
    const bool controlLeads = ElementRead::strAt(element, key(u"controlAffinity")) == u"leading";
    // A checkbox or radio button is a 48-pixel tap target on its own, as natively; in a tile,
    // where the whole row takes the tap, its 40-pixel state layer.
    if (controlNode && control != u"Switch")
        controlNode->styles.set(key(u"--rctl-extent"), QStringLiteral("40px"));

    TileRow row;
    row.dense = dense;
    row.tileColor = colourAt(element, u"tileColor");
    row.subtitle = listTileSlot(compiler, element, key(u"subtitle"),
                                {dense ? QStringLiteral("bodySmall") : QStringLiteral("bodyMedium"),
                                 {},
                                 interactive ? kMutedText : kDisabledText});
    WebNode* secondary = nullptr;
    if (controlLeads)
        secondary = slot(compiler, element, key(u"secondary"));
    row.title = listTileSlot(compiler, element, key(u"title"),
                             {dense ? QStringLiteral("bodyMedium") : QStringLiteral("bodyLarge"),
                              {},
                              interactive ? kPrimaryText : kDisabledText});
    if (!controlLeads)
        secondary = slot(compiler, element, key(u"secondary"));
    row.leading = controlLeads ? controlNode : secondary;
    row.trailing = controlLeads ? secondary : controlNode;
    row.hasSubtitle = row.subtitle != nullptr;
    // A click anywhere on the row toggles the control's input.
    const bool labelled =
        interactive && controlNode && subtreeHasClass(*controlNode, QStringLiteral("rctl-in"));
    // A browser passes a click on a "label" to the form control inside it, so the tag is used only
    // when the control really contains an input. It must be chosen before listTileRow, which makes
    // the node with it.
    row.tag = labelled ? u"label" : u"div";
    WebNode* node = listTileRow(compiler, element, row);
    if (labelled) {
        node->addClass(QStringLiteral("rink"));
        // A label holds phrasing content only.
        for (WebNode* child : node->children)
            phrasingContent(*child);
    }
    return node;
}

// Works out what a click does, builds the content, then picks one of three results: a plain "div",
// a button that only runs its handler, or a toggle with a pressed state.
WebNode* compileChip(WebCompiler& compiler, QuorlElement& element)
{
    const bool selected = truthyAt(element, key(u"selected"));
    const std::optional<Value> liveSelection = web_builders::reactiveRaw(element, key(u"selected"));
    const QString& name = element.name();
    // The handler a click calls: a selection chip reports the state it asks for, an action chip
    // just runs.
    std::optional<Value> handler;
    QString argumentKind;
    // `onSelected` is looked at first, so an InputChip that has both handlers reports its
    // selection and `onPressed` is not bound. With `onPressed` alone it still counts as a
    // selecting chip, but its handler gets no toggle argument.
    const bool selects = name == u"ChoiceChip" || name == u"FilterChip" || name == u"InputChip";
    if (selects && ElementRead::hasAt(element, key(u"onSelected"))) {
        handler = ElementRead::rawAt(element, key(u"onSelected"));
        argumentKind = QStringLiteral("chipToggle");
    } else if ((name == u"ActionChip" || name == u"InputChip") &&
               ElementRead::hasAt(element, key(u"onPressed"))) {
        handler = ElementRead::rawAt(element, key(u"onPressed"));
    }
    // A chip that can be chosen, or whose choice follows a variable, is a toggle button whose
    // look follows its "aria-pressed" through the "rchip" rules; the page script then keeps only
    // that attribute up to date.
    const bool toggles = selects && (handler || liveSelection);
    std::vector<WebNode*> children;
    // When the selection follows a variable the check has to be in the page from the start, even
    // if the chip begins unchosen, since it may be needed later. Otherwise it is built only for a
    // chip that starts selected.
    if (name == u"FilterChip" && (selected || liveSelection)) {
        // The check is the icon font's glyph, as the native chip draws it.
        WebNode* check = materialGlyph(*compiler.page().nodes, QStringLiteral("check"), 18);
        if (const std::optional<QString> colour = colourAt(element, u"checkmarkColor"))
            check->styles.set(key(u"color"), *colour);
        if (toggles)
            check->addClass(QStringLiteral("rchip-check"));
        children.push_back(check);
    }
    WebNode* avatar = slot(compiler, element, key(u"avatar"));
    children.push_back(avatar);
    WebNode* label = slot(compiler, element, key(u"label"));
    // The label may be given by id or as the first unnamed child; the id wins.
    if (!label)
        label = compileOrNone(compiler, firstUnnamedChild(element));
    children.push_back(label);

    // An avatar sits closer to the edge: the left padding drops from 16 to 6 pixels and the
    // vertical one from 6 to 4.
    WebNode* chip = make(
        compiler, u"div",
        {{u"display", QStringLiteral("inline-flex")},
         {u"align-items", QStringLiteral("center")},
         {u"gap", QStringLiteral("6px")},
         {u"padding", avatar ? QStringLiteral("4px 16px 4px 6px") : QStringLiteral("6px 16px")},
         {u"border-radius", QStringLiteral("8px")},
         {u"font-size", QStringLiteral("14px")},
         {u"min-height", QStringLiteral("32px")},
         {u"box-sizing", QStringLiteral("border-box")},
         {u"margin", QStringLiteral("5px 0")}},
        children);
    const std::optional<QString> selectedColour = colourAt(element, u"selectedColor");
    const std::optional<QString> ownBackground = colourAt(element, u"backgroundColor");
    if (toggles)
        chooseChipLooksByRule(*chip, selectedColour, ownBackground);
    else
        setChipLooks(*chip, selected, selectedColour, ownBackground);
    if (name == u"ActionChip")
        chip->styles.set(key(u"cursor"), QStringLiteral("pointer"));
    // With nothing to click and nothing to follow, the chip stays a "div" with the looks already
    // written on it.
    if (!handler && !liveSelection)
        return chip;
    // A button holds phrasing content only.
    for (WebNode* child : chip->children)
        phrasingContent(*child);
    // An action chip is pressed, not selected: it shows no pressed state.
    if (!selects) {
        makeChoiceButton(*chip);
        // A chip that only follows a variable has no handler, so the click is bound only when
        // there is one.
        if (handler)
            bindChoiceClick(*chip, *handler, argumentKind);
        return chip;
    }
    // `selected` gives the state the page is built with, and the live selection, if there is one,
    // is what later changes it.
    makeChoiceControl(*chip, selected, liveSelection, QStringLiteral("R$op.t($1)"), {});
    if (handler)
        bindChoiceClick(*chip, *handler, argumentKind);
    return chip;
}

// Keeps the content and leaves out the two swipe backgrounds. A single child is returned as it is;
// none or several go into a "display: contents" box, which adds no box of its own to the layout.
WebNode* compileDismissible(WebCompiler& compiler, QuorlElement& element)
{
    const std::vector<WebNode*> nodes =
        compileOthers(compiler, element, {u"background", u"secondaryBackground"});
    if (nodes.size() == 1)
        return nodes.front();
    return make(compiler, u"div", {{u"display", QStringLiteral("contents")}}, nodes);
}

// The iOS look has fixed colours and sizes where listTileRow uses theme variables, so the row is
// built here directly. The sizes and colours given to the slots are defaults, and styles on a
// slot's own node remain.
WebNode* compileCupertinoTile(WebCompiler& compiler, QuorlElement& element)
{
    WebNode* leading = listTileSlot(compiler, element, key(u"leading"));
    WebNode* title = listTileSlot(compiler, element, key(u"title"),
                                  {{}, QStringLiteral("17px"), QStringLiteral("#000000")});
    WebNode* subtitle = listTileSlot(compiler, element, key(u"subtitle"),
                                     {{}, QStringLiteral("13px"), QStringLiteral("#8e8e93")});
    WebNode* trailing =
        listTileSlot(compiler, element, key(u"trailing"), {{}, {}, QStringLiteral("#c7c7cc")});
    // Grows to push the trailing part to the far end, also when there is no text. The zero minimum
    // width lets long text shrink inside the row.
    WebNode* column = make(compiler, u"div",
                           {{u"display", QStringLiteral("flex")},
                            {u"flex-direction", QStringLiteral("column")},
                            {u"gap", QStringLiteral("2px")},
                            {u"flex", QStringLiteral("1")},
                            {u"min-width", QStringLiteral("0")}},
                           {title, subtitle});
    // The separator is an inset shadow, so it takes no layout space, and "border-box" keeps the 12
    // pixels of vertical padding inside the 44-pixel minimum.
    return make(compiler, u"div",
                {{u"display", QStringLiteral("flex")},
                 {u"align-items", QStringLiteral("center")},
                 {u"gap", QStringLiteral("12px")},
                 {u"min-height", QStringLiteral("44px")},
                 {u"padding", QStringLiteral("6px 16px")},
                 {u"background", QStringLiteral("#ffffff")},
                 {u"box-shadow", QStringLiteral("inset 0 -0.5px 0 #c6c6c8")},
                 {u"box-sizing", QStringLiteral("border-box")}},
                {leading, column, trailing});
}

// Stacks header, rows and footer. The body takes all children except those two slots and is made
// even when no rows are left.
WebNode* compileCupertinoSection(WebCompiler& compiler, QuorlElement& element)
{
    // Returns null for a missing slot, so that no empty padded strip stands above or below the
    // rows.
    const auto edge = [&](const char16_t* id) -> WebNode* {
        WebNode* node = slot(compiler, element, QString::fromUtf16(id));
        if (!node)
            return nullptr;
        defaultStyles(
            *node, {{u"font-size", QStringLiteral("13px")}, {u"color", QStringLiteral("#6d6d72")}});
        return make(compiler, u"div", {{u"padding", QStringLiteral("6px 16px")}}, {node});
    };
    WebNode* header = edge(u"header");
    WebNode* body =
        make(compiler, u"div", {{u"box-shadow", QStringLiteral("inset 0 0.5px 0 #c6c6c8")}},
             compileOthers(compiler, element, {u"header", u"footer"}));
    WebNode* footer = edge(u"footer");
    return make(compiler, u"div",
                {{u"display", QStringLiteral("flex")},
                 {u"flex-direction", QStringLiteral("column")},
                 {u"padding", QStringLiteral("8px 0")}},
                {header, body, footer});
}

} // namespace quorl::view
