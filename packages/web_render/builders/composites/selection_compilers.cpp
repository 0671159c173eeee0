/*
 * Builds the controls that pick one or more values: segmented and toggle buttons, dropdowns, and
 * pickers shaped as wheels. Each builder first works out the selection at build time and draws it.
 * Segments and text-only dropdown buttons can also get bindings, so that handlers and variables
 * keep working in the browser; dropdown menus and wheels stay static. Where a control is live, the
 * test made here and the script or binding sent to the browser must follow the same rule, or the
 * selection would change on load.
 */
#include "web_render/builders/composites/composite_compilers.h"

#include "base/value_text.h"
#include "element_parser/markup/element.h"
#include "web_render/builder_support.h"
#include "web_render/builders/composites/choice_state.h"
#include "web_render/builders/view_support.h"
#include "web_render/button_builders.h"
#include "web_render/compile.h"
#include "web_render/element_params.h"
#include "web_render/element_read.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace quorl::view {

namespace {

using web_params::key;

// The colours of a segment, chosen or not, as the scheme's roles: a dark mode switches them.
const QString kSegmentChosen = QStringLiteral("var(--secondaryContainer, #e8def8)");
const QString kSegmentText = QStringLiteral("var(--onSurface, #1d1b20)");
// Shared by the border around the group and the lines between cells, so the two always match.
const QString kSegmentOutline = QStringLiteral("1px solid var(--outline, #79747e)");

// Wraps the content of one segment or toggle button. The inline background shows the selection
// only for a cell that stays static; compileSegmented removes it again from cells that become
// controls.
WebNode* selectionCell(WebCompiler& compiler, WebNode* content, bool selected)
{
    return make(compiler, u"div",
                {{u"display", QStringLiteral("flex")},
                 {u"align-items", QStringLiteral("center")},
                 {u"justify-content", QStringLiteral("center")},
                 {u"padding", QStringLiteral("8px 16px")},
                 // A cell that becomes a button would otherwise show the browser's border.
                 {u"border", QStringLiteral("none")},
                 {u"background", selected ? kSegmentChosen : QStringLiteral("transparent")},
                 {u"color", kSegmentText}},
                {content});
}

// The space after the mark separates it from the label. The class lets the style rules show or
// hide the mark without rebuilding the cell.
WebNode* segmentCheck(WebCompiler& compiler)
{
    WebNode* node = make(compiler, u"span", {});
    node->addClass(QStringLiteral("rseg-check"));
    node->text = QStringLiteral("\u2713 ");
    return node;
}

WebNode* dropdownChevron(WebCompiler& compiler)
{
    WebNode* node = make(compiler, u"span", {{u"color", QStringLiteral("rgba(0,0,0,0.54)")}});
    node->text = QStringLiteral("▾");
    return node;
}

// Sets the text on the node itself. wheelColumn reuses the result with a different tag.
WebNode* selectionTextSpan(WebCompiler& compiler, view::StyleList styles, const QString& text)
{
    WebNode* node = make(compiler, u"span", styles);
    node->text = text;
    return node;
}

// The calendar day shown by a date wheel: the milliseconds since the epoch in UTC, or the first
// of January 2025 without a usable number.
QDate wheelDate(const QuorlElement& element)
{
    const QDate fallback(2025, 1, 1);
    // Infinity and NaN are ruled out here because neither can be turned into an integer below.
    const std::optional<Value> raw = ElementRead::read(element, key(u"initialDateTime"));
    if (!raw || !raw->isNumber() || !std::isfinite(raw->toNumber()))
        return fallback;
    // Past the range of an ECMAScript date there is no day to show.
    constexpr double kDateLimitMs = 8.64e15;
    // The fraction is cut toward zero, so -0.5 counts as 0 and gives 1 January 1970. The limit
    // test must come before the cast to qint64, which is undefined for a double outside that
    // type's range.
    const double ms = std::trunc(raw->toNumber());
    if (std::abs(ms) > kDateLimitMs)
        return fallback;
    // The day is taken in UTC, so the page does not depend on the time zone of the building
    // machine: 86400000 is 2 January 1970 everywhere.
    const QDate date = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms), Qt::UTC).date();
    return date.isValid() ? date : fallback;
}

} // namespace

// Draws the cells of both button kinds in one outlined row. The kinds differ in where the
// selection comes from: toggle buttons read a list of flags by position, segments compare their
// own value with the selected one. The helper below then turns a cell into a control, or leaves it
// as drawn.
WebNode* compileSegmented(WebCompiler& compiler, QuorlElement& element)
{
    std::vector<WebNode*> cells;
    QString radius;
    // A cell is a choice control when it can be chosen or its selection follows a variable.
    const auto live = [&](WebNode* cell, bool selected, const QString& choice,
                          const std::optional<Value>& selection, const QString& test,
                          const std::optional<Value>& handler, const QString& argumentKind) {
        // With neither a handler nor a variable the selection cannot change, so the cell keeps its
        // inline background and stays a plain box.
        if (!handler && !selection)
            return;
        // A button element may hold only phrasing content, so the children are adapted before the
        // cell becomes one.
        for (WebNode* child : cell->children)
            phrasingContent(*child);
        cell->attributes.set(key(u"data-quorl-choice"), choice);
        // The "rseg" rules draw the chosen look from the cell's "aria-pressed".
        cell->styles.remove(key(u"background"));
        cell->addClass(QStringLiteral("rseg"));
        makeChoiceControl(*cell, selected, selection, test, {});
        if (handler)
            bindChoiceClick(*cell, *handler, argumentKind);
    };
    if (element.name() == u"ToggleButtons") {
        // The flags arrive as one text: "true, false" gives two pieces, and each is trimmed before
        // it is compared. A missing text gives no "true" piece, so no button is selected.
        const QStringList pieces =
            ElementRead::strAt(element, key(u"isSelected")).value_or(QString()).split(u',');
        const std::optional<Value> selection =
            web_builders::reactiveRaw(element, key(u"isSelected"));
        const std::optional<Value> handler = ElementRead::rawAt(element, key(u"onPressed"));
        std::size_t index = 0;
        for (WebNode* node : compiler.compileChildren(element)) {
            // Buttons beyond the end of the flag list count as not selected; the bounds test must
            // stay ahead of the access.
            const bool selected =
                index < std::size_t(pieces.size()) && pieces[qsizetype(index)].trimmed() == u"true";
            WebNode* cell = selectionCell(compiler, node, selected);
            // The position serves as the cell's choice value and as the index in its script test.
            // For the second button the script takes piece [1] of the variable's text, and a null
            // variable or missing piece counts as not selected, just as in the check above.
            const QString number = QString::number(index);
            live(cell, selected, number, selection,
                 QStringLiteral("(String($1 == null ? '' : $1).split(',')[") + number +
                     QStringLiteral("] || '').trim() === 'true'"),
                 handler, QStringLiteral("choiceIndex"));
            cells.push_back(cell);
            ++index;
        }
        radius = px(numberAt(element, key(u"borderRadius")).value_or(0));
        // A zero radius is written without a unit.
        if (radius == u"0px")
            radius = QStringLiteral("0");
    } else {
        const std::optional<QString> selected = textAt(element, key(u"selected"));
        const std::optional<Value> selection = web_builders::reactiveRaw(element, key(u"selected"));
        const std::optional<Value> handler =
            ElementRead::rawAt(element, key(u"onSelectionChanged"));
        const std::optional<Value> multiRaw =
            ElementRead::rawAt(element, key(u"multiSelectionEnabled"));
        // Only a real boolean true turns on multiple selection; the text "true" does not.
        const bool several = multiRaw && multiRaw->isBool() && multiRaw->toBool();
        QStringList chosen;
        // With multiple selection the text is a comma-separated list, so "a, b" selects the
        // segments "a" and "b". In single mode it is not split and a comma is part of the value.
        if (selected && several) {
            for (const QString& part : selected->split(u','))
                chosen.append(part.trimmed());
        }
        const std::optional<Value> showIcon =
            ElementRead::rawAt(element, key(u"showSelectedIcon"));
        // The check is on by default, and only a boolean false turns it off.
        const bool checks = !showIcon || !showIcon->isBool() || showIcon->toBool();
        for (const auto& segment : childrenById(element, key(u"segment"))) {
            const std::optional<QString> value = textAt(*segment, key(u"value"));
            // Multiple mode compares trimmed values; single mode compares the two optionals as
            // they are, so a missing value equals only a missing selection.
            const bool on =
                several ? value && chosen.contains(value->trimmed()) : value == selected;
            WebNode* cell = selectionCell(compiler, compiler.compileElement(*segment), on);
            // A segment that can change shows its check while pressed (a rule of the "rseg"
            // block); a fixed one has it only when selected.
            if (checks && (on || handler || selection))
                cell->children.insert(cell->children.begin(), segmentCheck(compiler));
            // The script test is built from the same value and mode as the check above, and the
            // handler's argument kind follows the mode: a set of values or one value.
            live(cell, on, value.value_or(QString()), selection,
                 selectionHoldsJs(value.value_or(QString()), several), handler,
                 several ? QStringLiteral("choiceValues") : QStringLiteral("choiceValue"));
            cells.push_back(cell);
        }
        radius = QStringLiteral("20px");
    }
    // One outline around the cells, and a line between each two, as the native buttons draw.
    for (std::size_t i = 1; i < cells.size(); ++i)
        cells[i]->styles.set(key(u"border-left"), kSegmentOutline);
    // The hidden overflow clips the backgrounds of the first and last cell to the rounded outline.
    return make(compiler, u"div",
                {{u"display", QStringLiteral("inline-flex")},
                 {u"border", kSegmentOutline},
                 {u"border-radius", radius},
                 {u"overflow", QStringLiteral("hidden")}},
                cells);
}

namespace {

// A DropdownButton with a change handler whose items are texts is the browser's own select: the
// visitor chooses, the handler hears the item's value, and a value that follows a variable stays
// shown. None when an item is more than a text, which a select cannot show.
WebNode* liveDropdownButton(WebCompiler& compiler, QuorlElement& element)
{
    // Returning null hands the element back to compileDropdown, which then draws the static form.
    const std::optional<Value> handler = ElementRead::rawAt(element, key(u"onChanged"));
    // The test for no items also protects the access to the options further down, which assumes at
    // least one.
    const auto items = childrenById(element, key(u"item"));
    if (!handler || items.empty())
        return nullptr;
    const std::optional<QString> selected = textAt(element, key(u"value"));
    std::vector<WebNode*> options;
    // Stays -1 until an item matches. The later maximum with 0 turns that into the first option,
    // while a match at 2 stays 2.
    qsizetype chosen = -1;
    for (const auto& item : items) {
        // The label is the first positional argument of a Text item, stored under the integer key
        // 0. An item of another kind has no label here.
        const std::optional<QString> label = item->hasName() && item->name() == u"Text"
                                                 ? ElementRead::strAt(*item, Value(std::int64_t(0)))
                                                 : std::nullopt;
        // One such item rejects the whole select, even if the earlier ones were fine, so a list
        // never appears with an item missing.
        if (!label)
            return nullptr;
        const QString value = textAt(*item, key(u"value")).value_or(QString());
        // A missing value counts as empty text on both sides. The size is read before this option
        // is pushed, so it is the option's own index. With duplicate values the last match wins.
        if (value == selected.value_or(QString()))
            chosen = qsizetype(options.size());
        WebNode* option = make(compiler, u"option", {});
        option->attributes.set(key(u"value"), value);
        option->text = *label;
        options.push_back(option);
    }
    // As the static button does, an unmatched value shows the first item.
    options[std::size_t(std::max<qsizetype>(chosen, 0))]->attributes.set(
        key(u"selected"), QStringLiteral("selected"));
    WebNode* select = make(compiler, u"select",
                           {{u"min-height", QStringLiteral("36px")},
                            {u"padding", QStringLiteral("0 8px")},
                            {u"border", QStringLiteral("none")},
                            {u"background", QStringLiteral("transparent")},
                            {u"box-shadow", QStringLiteral("inset 0 -1px 0 rgba(0,0,0,0.42)")},
                            {u"font-size", QStringLiteral("16px")},
                            {u"cursor", QStringLiteral("pointer")},
                            // A long option is cut inside the column rather than widening the page.
                            {u"max-width", QStringLiteral("100%")}},
                           options);
    // The app shows a "hint" child while nothing is chosen; a select always shows an option, so
    // the hint's text names the control instead.
    std::optional<QString> hint = textAt(element, key(u"hintText"));
    const auto hints = childrenById(element, key(u"hint"));
    // A Text child takes the place of the hintText value. Other kinds of hint are passed over,
    // because the label attribute can hold only plain text.
    if (!hints.empty() && hints.front()->hasName() && hints.front()->name() == u"Text")
        hint = ElementRead::strAt(*hints.front(), Value(std::int64_t(0)));
    if (hint)
        select->attributes.set(key(u"aria-label"), *hint);
    // The binding is made as for a click and then renamed, so the handler runs when the visitor
    // picks another option and not each time the select is clicked.
    Binding change = web_builders::clickBinding(*handler);
    change.name = QStringLiteral("change");
    select->bindings.push_back(std::move(change));
    // HTML gives a select no value attribute; the shown option follows its value property, hence
    // the "prop" coercion. Without a variable the browser alone keeps track of the choice.
    if (const std::optional<Value> live = web_builders::reactiveRaw(element, key(u"value"))) {
        Binding& shown = select->bindings.emplace_back();
        shown.target = BindTarget::attribute;
        shown.name = QStringLiteral("value");
        shown.source = *live;
        shown.coerce = QStringLiteral("prop");
    }
    return select;
}

} // namespace

// Tries the browser's own select first for a button, and otherwise draws a closed control that
// shows the chosen option. A menu goes straight to the static form: a 56px outlined field, while
// the button is a 36px line with a rule under it.
WebNode* compileDropdown(WebCompiler& compiler, QuorlElement& element)
{
    const bool menu = element.name() == u"DropdownMenu";
    if (!menu) {
        if (WebNode* select = liveDropdownButton(compiler, element))
            return select;
    }
    // A handler that gets this far belongs to a menu, or to a button whose items could not become
    // a select. The static form does not bind it, hence the warning.
    if (ElementRead::hasAt(element, key(u"onChanged")) ||
        ElementRead::hasAt(element, key(u"onSelected")))
        warnStaticControl(compiler, element);
    const auto options = childrenById(element, menu ? key(u"entry") : key(u"item"));
    const std::optional<QString> selected =
        textAt(element, menu ? key(u"initialSelection") : key(u"value"));
    std::shared_ptr<QuorlElement> chosen;
    // The loop does not stop at a match, so the last of several equal values is chosen, as in the
    // live select.
    for (const auto& option : options) {
        if (textAt(*option, key(u"value")) == selected)
            chosen = option;
    }
    // A button falls back to its first item. A menu without a match keeps no choice and shows its
    // label instead.
    if (!chosen && !menu && !options.empty())
        chosen = options.front();
    WebNode* chosenNode = nullptr;
    if (chosen) {
        chosenNode = compiler.compileElement(*chosen);
        // The empty span keeps chosenNode non-null whenever an option is chosen. The menu branch
        // relies on that to tell a choice that draws nothing from no choice at all.
        if (!chosenNode)
            chosenNode = make(compiler, u"span", {});
    }

    if (menu) {
        const QString label = textAt(element, key(u"label")).value_or(QString());
        WebNode* box = make(compiler, u"div",
                            {{u"position", QStringLiteral("relative")},
                             {u"display", QStringLiteral("inline-flex")},
                             {u"align-items", QStringLiteral("center")},
                             {u"gap", QStringLiteral("8px")},
                             {u"box-sizing", QStringLiteral("border-box")}});
        if (const std::optional<double> width = numberAt(element, key(u"width")))
            box->styles.set(key(u"width"), px(*width));
        setStyles(*box, {{u"height", QStringLiteral("56px")},
                         {u"padding", QStringLiteral("0 16px")},
                         {u"border", QStringLiteral("1px solid rgba(0,0,0,0.38)")},
                         {u"border-radius", QStringLiteral("4px")},
                         {u"font-size", QStringLiteral("16px")}});
        // With a choice made, the label moves up onto the outline. At 12px high and 7px above the
        // inner edge it spans -7 to 5, so its middle lies on the 1px border, and its solid
        // background hides the line behind the text.
        if (chosenNode && !label.isEmpty()) {
            box->children.push_back(selectionTextSpan(
                compiler,
                {{u"position", QStringLiteral("absolute")},
                 {u"top", QStringLiteral("-7px")},
                 {u"left", QStringLiteral("12px")},
                 {u"padding", QStringLiteral("0 4px")},
                 {u"background", QStringLiteral("var(--backgroundSurface, #ffffff)")},
                 {u"font-size", QStringLiteral("12px")},
                 {u"line-height", QStringLiteral("1")},
                 {u"color", QStringLiteral("rgba(0,0,0,0.6)")}},
                label));
        }
        // Without a choice the label sits inside the field in a lighter colour, where the chosen
        // text would be. Both forms take the free width and so keep the chevron at the end.
        if (chosenNode)
            box->children.push_back(
                make(compiler, u"span",
                     {{u"flex", QStringLiteral("1")},
                      {u"color", QStringLiteral("var(--textPrimary, rgba(0,0,0,0.87))")}},
                     {chosenNode}));
        else
            box->children.push_back(selectionTextSpan(
                compiler,
                {{u"flex", QStringLiteral("1")}, {u"color", QStringLiteral("rgba(0,0,0,0.6)")}},
                label));
        box->children.push_back(dropdownChevron(compiler));
        return box;
    }

    WebNode* value = chosenNode;
    // Having no items is the one case in which a button has no chosen node, because of the
    // fallback to the first item. The hint text then fills the place, or empty text without a
    // hint.
    if (options.empty())
        value =
            selectionTextSpan(compiler, {}, textAt(element, key(u"hintText")).value_or(QString()));
    return make(compiler, u"div",
                {{u"display", QStringLiteral("inline-flex")},
                 {u"align-items", QStringLiteral("center")},
                 {u"gap", QStringLiteral("8px")},
                 {u"min-height", QStringLiteral("36px")},
                 {u"padding", QStringLiteral("0 8px")},
                 {u"box-shadow", QStringLiteral("inset 0 -1px 0 rgba(0,0,0,0.42)")},
                 {u"font-size", QStringLiteral("16px")}},
                {make(compiler, u"span", {{u"flex", QStringLiteral("1")}}, {value}),
                 dropdownChevron(compiler)});
}

// Draws the compiled children as a column of equal rows with the middle one at full opacity.
// Without any compiled children it becomes a date wheel, which is how an element that has only a
// date gets its columns.
WebNode* compileCupertinoPicker(WebCompiler& compiler, QuorlElement& element)
{
    // A missing extent is 36, and a negative one becomes 0 so that no negative height is written.
    const double extent = std::max(0.0, literalNumberAt(element, key(u"itemExtent")).value_or(36));
    std::vector<WebNode*> items;
    for (const auto& child : WebCompiler::children(element)) {
        if (WebNode* node = compiler.compileElement(*child))
            items.push_back(node);
    }
    if (items.empty())
        return compileDateWheel(compiler, element, extent);
    // Rounds down from a zero-based count: five items highlight index 2, and four items also
    // highlight index 2, the third row.
    const std::size_t middle = items.size() / 2;
    for (std::size_t i = 0; i < items.size(); ++i) {
        setStyles(*items[i],
                  {{u"height", px(extent)},
                   {u"display", QStringLiteral("flex")},
                   {u"align-items", QStringLiteral("center")},
                   {u"justify-content", QStringLiteral("center")},
                   {u"opacity", i == middle ? QStringLiteral("1") : QStringLiteral("0.4")}});
    }
    // The window is five rows high, 180px for an extent of 36, and hides what reaches past it.
    return make(compiler, u"div",
                {{u"position", QStringLiteral("relative")},
                 {u"height", px(extent * 5)},
                 {u"overflow", QStringLiteral("hidden")},
                 {u"background", QStringLiteral("#ffffff")},
                 {u"display", QStringLiteral("flex")},
                 {u"flex-direction", QStringLiteral("column")},
                 {u"justify-content", QStringLiteral("center")}},
                items);
}

// Places month, day and year columns side by side over a shaded band. Each column moves its own
// selected row to the vertical middle, where the band lies, so band and columns must be given the
// same extent.
WebNode* compileDateWheel(WebCompiler& compiler, QuorlElement& element, double extent)
{
    const QDate date = wheelDate(element);
    static const QStringList months = {
        QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
        QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
        QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    QStringList days;
    // The list runs to 31 whatever the month, so that a day's index is always the day minus one.
    for (int day = 1; day <= 31; ++day)
        days.append(QString::number(day));
    QStringList years;
    // The list starts 60 years back, so the date's own year is always at index 60, the number
    // passed to the year column below. For 2025 it runs from 1965 to 2037. Changing the 60 here
    // means changing it there too.
    for (int year = date.year() - 60; year <= date.year() + 12; ++year)
        years.append(QString::number(year));
    // Half the extent is taken off the middle to centre the band: an extent of 36 gives a top of
    // "calc(50% - 18px)". It comes first among the children, so the columns, positioned as well,
    // paint their text over it.
    WebNode* band = make(compiler, u"div",
                         {{u"position", QStringLiteral("absolute")},
                          {u"left", QStringLiteral("8px")},
                          {u"right", QStringLiteral("8px")},
                          {u"top", QStringLiteral("calc(50% - ") + px(extent / 2) + u')'},
                          {u"height", px(extent)},
                          {u"background", QStringLiteral("rgba(0,0,0,0.05)")},
                          {u"border-radius", QStringLiteral("8px")},
                          {u"pointer-events", QStringLiteral("none")}});
    return make(compiler, u"div",
                {{u"position", QStringLiteral("relative")},
                 {u"overflow", QStringLiteral("hidden")},
                 {u"background", QStringLiteral("#ffffff")},
                 {u"display", QStringLiteral("flex")},
                 {u"width", QStringLiteral("min(100%, 320px)")},
                 {u"height", QStringLiteral("min(100%, 460px)")},
                 {u"margin", QStringLiteral("auto")}},
                {band,
                 wheelColumn(compiler, months, date.month() - 1, extent, QStringLiteral("2 1 0")),
                 wheelColumn(compiler, days, date.day() - 1, extent, QStringLiteral("1 1 0")),
                 wheelColumn(compiler, years, 60, extent, QStringLiteral("1.6 1 0"))});
}

// Builds one column as a long strip of rows and shifts the strip so that the selected row is
// centred. The selected index is counted from zero and is not checked here; callers must pass one
// that lies within the labels.
WebNode* wheelColumn(WebCompiler& compiler, const QStringList& labels, int selected, double extent,
                     const QString& flex)
{
    std::vector<WebNode*> cells;
    for (int i = 0; i < labels.size(); ++i) {
        // Rows fade by 0.18 for each step from the selected one: 0.82, 0.64, 0.46, and then the
        // floor of 0.3, since the fourth step would give 0.28.
        const double opacity =
            i == selected ? 1.0 : std::clamp(1 - 0.18 * std::abs(i - selected), 0.3, 1.0);
        cells.push_back(selectionTextSpan(compiler, {}, labels[i]));
        // Retagged as a block element so that the rows stack and the height applies, which an
        // inline span would ignore.
        cells.back()->tag = QStringLiteral("div");
        setStyles(*cells.back(), {{u"height", px(extent)},
                                  {u"line-height", px(extent)},
                                  {u"text-align", QStringLiteral("center")},
                                  {u"white-space", QStringLiteral("nowrap")},
                                  {u"font-size", QStringLiteral("21px")},
                                  {u"color", QStringLiteral("#000000")},
                                  {u"opacity", num(opacity)}});
    }
    // The shift is the distance from the strip's top to the middle of the selected row. For index
    // 2 and an extent of 36 that is 72 + 18 = 90, so the strip starts 90px above the column's
    // middle.
    WebNode* strip =
        make(compiler, u"div",
             {{u"position", QStringLiteral("absolute")},
              {u"left", QStringLiteral("0")},
              {u"right", QStringLiteral("0")},
              {u"top", QStringLiteral("calc(50% - ") + px(extent * selected + extent / 2) + u')'}},
             cells);
    // The strip is out of the flow and gives the column no size. The width comes from the flex
    // value, so months at 2, days at 1 and years at 1.6 share the wheel in that ratio, and the
    // hidden overflow cuts off the rest of the strip.
    return make(compiler, u"div",
                {{u"flex", flex},
                 {u"position", QStringLiteral("relative")},
                 {u"overflow", QStringLiteral("hidden")}},
                {strip});
}

} // namespace quorl::view
