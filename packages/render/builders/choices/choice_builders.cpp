/*
 * Turns choice elements and the children written under them into toolkit widgets. A build sorts
 * out its options from the children, reads the remaining settings from the resolved parameters,
 * and wraps the element's callback variable in a handler that passes one named argument. The
 * builders here store no selection: it comes in as a parameter, and a user's choice goes out
 * through the callback. Segments and toggles read several values from one comma-separated text,
 * which their parse functions take apart. The factory at the end picks the builder by element
 * name.
 */
#include "render/builders/choices/choice_builders.h"

#include "render/builders/builder_reads.h"
#include "render/builders/callback_arguments.h"
#include "render/builders/choices/popup_menu_builder.h"
#include "render/builders/repeat_children.h"
#include "render/pipeline.h"
#include "render/quorl_params.h"
#include "render/values/button_style_parsers.h"
#include "render/values/geometry_parsers.h"

#include "base/value_text.h"
#include "element_parser/markup/element.h"

#include "toolkit/material/dropdown_button.h"
#include "toolkit/material/dropdown_menu.h"
#include "toolkit/material/segmented_button.h"
#include "toolkit/material/toggle_buttons.h"
#include "toolkit/widgets/text_views.h"

#include <QHash>

#include <functional>

namespace quorl {

using namespace builderReads;
using namespace QuorlValueParser;

// Looks in the child's raw parameter map instead of going through QuorlParams, so nothing is
// evaluated. A null child gives a null value, which lets callers test an id without checking the
// child first.
Value quorlWrittenParam(const QuorlElementRef& child, const QString& name)
{
    return child ? child->params().value(Value(name)) : Value();
}

namespace {

bool hasWrittenId(const QuorlElementRef& child, QStringView id)
{
    // The type is tested before the text, so an id written as a variable or a number does not
    // match.
    const Value written = quorlWrittenParam(child, u"id"_qs);
    return written.isString() && written.toString() == id;
}

QString printed(const Value& value)
{
    // Null becomes the empty text here and does not reach valueToText. Strings pass through
    // unchanged.
    if (value.isNull())
        return {};
    return value.isString() ? value.toString() : valueToText(value);
}

} // namespace

// ---- SegmentedButton

std::vector<Value> QuorlSegmentedButtonBuilder::parseSelected(const QString& text, bool multi)
{
    std::vector<Value> selected;
    if (text.isEmpty())
        return selected;
    if (!multi) {
        selected.emplace_back(text.trimmed());
        return selected;
    }
    // Keeps the first occurrence of a value and the written order: "b, a,,b" splits into "b", "
    // a", "" and "b" and gives b, a. Without multi selection the same text would stay one single
    // value, commas included.
    for (const QString& part : text.split(u',')) {
        const QString value = part.trimmed();
        const bool seen =
            std::find(selected.begin(), selected.end(), Value(value)) != selected.end();
        if (!value.isEmpty() && !seen)
            selected.emplace_back(value);
    }
    return selected;
}

tk::ViewPtr QuorlSegmentedButtonBuilder::build(const QuorlParamsRef& params,
                                               const std::vector<QuorlElementRef>& children) const
{
    const QuorlParams& p = *params;
    std::vector<tk::ButtonSegment> segments;
    for (const QuorlElementRef& child : children) {
        if (!hasWrittenId(child, u"segment"))
            continue;
        // The value is turned into text because parseSelected yields text: a value written as a
        // number could not be matched with a selected part otherwise. With multi selection the
        // comma is the separator, so a segment's value has to be free of commas to come back as
        // one value.
        segments.push_back({.value = Value(printed(quorlWrittenParam(child, u"value"_qs))),
                            .labelView = buildWidgetFromQuorlElement(child)});
    }
    // Without segments an empty box takes the widget's place and carries the same key.
    if (segments.empty())
        return emptyBox(p.getWidgetKey());
    const bool multi = p.getValue<bool>(Value(u"multiSelectionEnabled"_qs), false);
    std::function<void(const std::vector<Value>&)> onChanged;
    if (auto callback = p.getCallbackVariable(Value(u"onSelectionChanged"_qs))) {
        // The callback is captured by value because the handler outlives this build. The joined
        // text has the form parseSelected reads: a selection of a and b is reported as "a,b",
        // which splits into the same two values at the next build.
        onChanged = [callback](const std::vector<Value>& selection) {
            QStringList values;
            for (const Value& value : selection)
                values << printed(value);
            quorlCallWithArguments(callback, {{u"value"_qs, Value(values.join(u','))}});
        };
    }
    // The segments keep the toolkit's look; a style object is read for older documents.
    (void)object(p, u"style"_qs);
    return tk::make<tk::SegmentedButton>({
        .key = p.getWidgetKey(),
        .segments = std::move(segments),
        .selected = parseSelected(p.getValue<QString>(Value(u"selected"_qs)), multi),
        .onSelectionChanged = std::move(onChanged),
        .multiSelectionEnabled = multi,
        .showSelectedIcon = p.getValue<bool>(Value(u"showSelectedIcon"_qs), true),
    });
}

// ---- ToggleButtons

std::vector<bool> QuorlToggleButtonsBuilder::parseIsSelected(const QString& text, std::size_t count)
{
    std::vector<bool> flags;
    if (!text.isEmpty()) {
        // Each part keeps its position, empty ones included, unlike in parseSelected: "true,,true"
        // gives true, false, true. The comparison is exact, so "True" counts as false.
        for (const QString& part : text.split(u','))
            flags.push_back(part.trimmed() == u"true");
    }
    // Makes the flags match the number of toggles: with count 3 "true" becomes true, false, false,
    // and with count 1 "true,false" becomes just true.
    flags.resize(count, false);
    return flags;
}

tk::ViewPtr QuorlToggleButtonsBuilder::build(const QuorlParamsRef& params,
                                             const std::vector<QuorlElementRef>& children) const
{
    const QuorlParams& p = *params;
    std::vector<tk::ViewPtr> views = quorlBuildChildren(children);
    // Children that build to nothing are removed before anything is counted. The positions in
    // "isSelected" and the reported index therefore refer to the remaining views: if the second of
    // three children gives no view, index 1 is the third child.
    std::erase(views, nullptr);
    if (views.empty())
        return emptyBox(p.getWidgetKey());
    std::function<void(int)> onPressed;
    if (auto callback = p.getCallbackVariable(Value(u"onPressed"_qs))) {
        onPressed = [callback](int index) {
            quorlCallWithArguments(callback, {{u"index"_qs, Value(index)}});
        };
    }
    // Computed before the widget is made, because views is moved into the properties there and its
    // size could no longer be relied on.
    const std::vector<bool> flags =
        parseIsSelected(p.getValue<QString>(Value(u"isSelected"_qs)), views.size());
    // Focus, hover and splash ink follow the theme; these are read for documents written for a
    // platform that draws them.
    for (const QString& colour : {u"focusColor"_qs, u"hoverColor"_qs, u"splashColor"_qs})
        (void)p.getColor(Value(colour));
    return tk::make<tk::ToggleButtons>({
        .key = p.getWidgetKey(),
        .children = std::move(views),
        .isSelected = flags,
        .onPressed = std::move(onPressed),
        .color = p.getColor(Value(u"color"_qs)),
        .selectedColor = p.getColor(Value(u"selectedColor"_qs)),
        .disabledColor = p.getColor(Value(u"disabledColor"_qs)),
        .fillColor = p.getColor(Value(u"fillColor"_qs)),
        .borderColor = p.getColor(Value(u"borderColor"_qs)),
        .selectedBorderColor = p.getColor(Value(u"selectedBorderColor"_qs)),
        .disabledBorderColor = p.getColor(Value(u"disabledBorderColor"_qs)),
        .borderWidth = p.getValue<double>(Value(u"borderWidth"_qs), 1.0),
        .borderRadius = p.getValue<double>(Value(u"borderRadius"_qs), 4.0),
    });
}

// ---- DropdownButton

tk::ViewPtr QuorlDropdownButtonBuilder::build(const QuorlParamsRef& params,
                                              const std::vector<QuorlElementRef>& children) const
{
    const QuorlParams& p = *params;
    std::vector<tk::DropdownMenuItem> items;
    tk::ViewPtr hint;
    for (const QuorlElementRef& child : children) {
        if (hasWrittenId(child, u"item")) {
            // The value is handed on with the type it was written in, not printed as for segments.
            // An item whose view is null still gets an entry, with an empty box as its content, so
            // its value stays available.
            tk::ViewPtr view = buildWidgetFromQuorlElement(child);
            items.push_back({.value = quorlWrittenParam(child, u"value"_qs),
                             .child = view ? view : emptyBox()});
        } else if (!hint && hasWrittenId(child, u"hint")) {
            // The first hint child that gives a view wins. One that builds to nothing leaves hint
            // null, so a later hint child is still tried.
            hint = buildWidgetFromQuorlElement(child);
        }
    }
    std::function<void(const Value&)> onChanged;
    if (auto callback = p.getCallbackVariable(Value(u"onChanged"_qs))) {
        onChanged = [callback](const Value& value) {
            quorlCallWithArguments(callback, {{u"value"_qs, value}});
        };
    }
    // Stays unset without a "borderRadius" object, so the toolkit can tell a missing radius from a
    // written one.
    std::optional<tk::BorderRadius> borderRadius;
    if (const QuorlParamsRef radius = object(p, u"borderRadius"_qs))
        borderRadius = parseBorderRadius(*radius);
    return tk::make<tk::DropdownButton>({
        .key = p.getWidgetKey(),
        .items = std::move(items),
        .value = p.get<Value>(Value(u"value"_qs)),
        .onChanged = std::move(onChanged),
        .hint = hint,
        .isExpanded = p.getValue<bool>(Value(u"isExpanded"_qs), false),
        .iconSize = p.getValue<double>(Value(u"iconSize"_qs), 24.0),
        .iconEnabledColor = p.getColor(Value(u"iconEnabledColor"_qs)),
        .iconDisabledColor = p.getColor(Value(u"iconDisabledColor"_qs)),
        .style = textStyle(p, u"style"_qs),
        .elevation = int(p.getValue<std::int64_t>(Value(u"elevation"_qs), 8)),
        .dropdownColor = p.getColor(Value(u"dropdownColor"_qs)),
        .borderRadius = borderRadius,
    });
}

// ---- DropdownMenu

namespace {

// An entry's text: its first positional value, else its "label", printed; the empty text without
// either. Unlike the value it is resolved, so an entry written as `Text $name` shows the name.
QString dropdownEntryLabel(const QuorlElementRef& entry)
{
    (void)entry->setMountedToWidgetTree();
    const QuorlParamsRef params = QuorlParams::fromElement(entry);
    // The number of positional values decides, not their content: an entry whose first positional
    // value resolves to null gets the empty text and does not fall back to "label".
    if (params->positionalCount() > 0)
        return printed(params->get<Value>(Value(0)).value_or(Value()));
    return printed(params->get<Value>(Value(u"label"_qs)).value_or(Value()));
}

} // namespace

tk::ViewPtr QuorlDropdownMenuBuilder::build(const QuorlParamsRef& params,
                                            const std::vector<QuorlElementRef>& children) const
{
    const QuorlParams& p = *params;
    std::vector<tk::DropdownMenuEntry> entries;
    for (const QuorlElementRef& child : children) {
        // The value is taken as written while the label is resolved, so a label can follow a
        // variable and the reported value is still the literal from the markup. Children with
        // another id are skipped, and without entries the menu is still built, unlike the
        // segmented button.
        if (hasWrittenId(child, u"entry"))
            entries.push_back({.value = quorlWrittenParam(child, u"value"_qs),
                               .label = dropdownEntryLabel(child)});
    }
    std::function<void(const std::optional<Value>&)> onSelected;
    if (auto callback = p.getCallbackVariable(Value(u"onSelected"_qs))) {
        // A cleared selection reports none.
        onSelected = [callback](const std::optional<Value>& value) {
            // The "value" argument is passed in both cases, null standing for no selection, so the
            // callback can read it either way.
            quorlCallWithArguments(callback, {{u"value"_qs, value.value_or(Value())}});
        };
    }
    tk::ViewPtr label;
    // A missing label leaves the view null, whereas a label that is present but empty still makes
    // a text view.
    if (const std::optional<QString> text = p.get<QString>(Value(u"label"_qs)))
        label = tk::make<tk::Text>({.data = *text});
    return tk::make<tk::DropdownMenu>({
        .key = p.getWidgetKey(),
        .entries = std::move(entries),
        .initialSelection = p.get<Value>(Value(u"initialSelection"_qs)),
        .onSelected = std::move(onSelected),
        .label = label,
        .hintText = p.get<QString>(Value(u"hintText"_qs)),
        .width = p.get<double>(Value(u"width"_qs)),
        .menuHeight = p.get<double>(Value(u"menuHeight"_qs)),
        .enabled = p.getValue<bool>(Value(u"enabled"_qs), true),
        .textStyle = textStyle(p, u"textStyle"_qs),
    });
}

QuorlElementBuilderRef makeChoiceBuilder(const QString& name)
{
    using Make = std::function<QuorlElementBuilderRef()>;
    // Built once, at the first call, and only read afterwards. The table holds functions and not
    // builders, so each lookup that succeeds creates a new builder. A further choice element needs
    // an entry here to be found, and names match exactly, case included.
    static const QHash<QString, Make> builders = {
        {u"DropdownButton"_qs, [] { return std::make_shared<QuorlDropdownButtonBuilder>(); }},
        {u"DropdownMenu"_qs, [] { return std::make_shared<QuorlDropdownMenuBuilder>(); }},
        {u"PopupMenuButton"_qs, [] { return std::make_shared<QuorlPopupMenuButtonBuilder>(); }},
        {u"SegmentedButton"_qs, [] { return std::make_shared<QuorlSegmentedButtonBuilder>(); }},
        {u"ToggleButtons"_qs, [] { return std::make_shared<QuorlToggleButtonsBuilder>(); }},
    };
    const auto found = builders.constFind(name);
    return found == builders.constEnd() ? nullptr : (*found)();
}

} // namespace quorl
