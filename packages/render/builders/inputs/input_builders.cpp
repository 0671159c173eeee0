/*
 * Builds the iOS-style field, the search bar and the autofill group from their parameters, and
 * finds the builder of an input element by name. The Cupertino field gathers its parameters and
 * callbacks in one shared CupertinoFieldBuild. When "value" has a notifier, a QuorlBoundTextField
 * supplies the controller and the function that passes typed text to the variable; otherwise the
 * field is made once without either. The search bar has no such binding and only calls the
 * document's callbacks.
 */
#include "render/builders/inputs/input_builders.h"

#include "render/builders/builder_reads.h"
#include "render/builders/callback_arguments.h"
#include "render/builders/inputs/text_field_builder.h"
#include "render/builders/inputs/text_field_state.h"
#include "render/builders/inputs/text_form_field_builder.h"
#include "render/quorl_params.h"
#include "render/value_notifier.h"
#include "render/values/button_style_parsers.h"

#include "toolkit/cupertino/cupertino_text_field.h"
#include "toolkit/material/search_bar.h"
#include "toolkit/painting/outlined_borders.h"
#include "toolkit/widgets/autofill_group.h"

#include <QHash>

#include <functional>

namespace quorl {

using namespace builderReads;

namespace {

// Without a callback the result is an empty function, so the toolkit field sees no handler at all.
// Otherwise the closure keeps the callback alive and passes the text as {"value": text}.
QuorlTextChanged callingWithValue(std::shared_ptr<QuorlCallbackVariable> callback)
{
    if (!callback)
        return {};
    return [callback = std::move(callback)](const QString& text) {
        quorlCallWithArguments(callback, {{u"value"_qs, Value(text)}});
    };
}

// What every build of one Cupertino field needs. It is held by shared pointer, because a bound
// field calls field() from its own builds, after the element's build has returned.
struct CupertinoFieldBuild {
    QuorlParamsRef params;
    std::shared_ptr<QuorlCallbackVariable> onChanged;
    std::shared_ptr<QuorlCallbackVariable> onSubmitted;

    // An unbound field passes a null controller and an empty sync; a bound one passes both and no
    // key, as its key is on the QuorlBoundTextField around it.
    tk::ViewPtr field(tk::TextEditingController* controller, const QuorlTextChanged& sync,
                      tk::KeyPtr key) const
    {
        const QuorlParams& p = *params;
        tk::CupertinoTextField::Props props{.key = std::move(key)};
        tk::EditableText::Props& editable = props.editable;
        editable.controller = controller;
        // The bound variable gets the text before the document's callback runs. Typing "b" after
        // "a" calls sync with "ab" first, then the callback with {"value": "ab"}. In the other
        // order the callback would run before the new text was handed to the variable.
        editable.onChanged = [sync, onChanged = onChanged](const QString& text) {
            if (sync)
                sync(text);
            quorlCallWithArguments(onChanged, {{u"value"_qs, Value(text)}});
        };
        editable.onSubmitted = callingWithValue(onSubmitted);
        props.placeholder = p.getValue<QString>(Value(u"placeholder"_qs));
        props.padding = insets(p, u"padding"_qs).value_or(tk::EdgeInsets::all(6));
        if (auto style = textStyle(p, u"style"_qs))
            editable.style = *style;
        editable.obscureText = p.getValue<bool>(Value(u"obscureText"_qs), false);
        editable.readOnly = p.getValue<bool>(Value(u"readOnly"_qs), false);
        editable.autofocus = p.getValue<bool>(Value(u"autofocus"_qs), false);
        const int maxLines = int(p.getValue<std::int64_t>(Value(u"maxLines"_qs), 1));
        editable.maxLines = maxLines;
        if (auto maxLength = p.get<std::int64_t>(Value(u"maxLength"_qs)))
            editable.maxLength = int(*maxLength);
        // The keyboard follows the line count: the default of 1 gives the plain text keyboard,
        // while 3 gives the multiline one, which can enter line breaks.
        editable.keyboardType = {maxLines == 1 ? tk::TextInputType::Kind::text
                                               : tk::TextInputType::Kind::multiline};
        // Holds whether the text is hidden, so true turns the substitutions off. Replacing a typed
        // quote or dash in a password would change it without the user seeing it.
        const auto smart = editable.obscureText;
        editable.smartDashesType =
            smart ? tk::SmartDashesType::disabled : tk::SmartDashesType::enabled;
        editable.smartQuotesType =
            smart ? tk::SmartQuotesType::disabled : tk::SmartQuotesType::enabled;
        // Selection goes only when the field is both read-only and hidden. A read-only field with
        // visible text can still be selected, for copying.
        editable.enableInteractiveSelection = !(editable.readOnly && editable.obscureText);
        return tk::make<tk::CupertinoTextField>(std::move(props));
    }
};

// The value in every interaction state; none leaves the toolkit's per-state default.
template <class T> std::optional<tk::WidgetStateProperty<T>> stateAll(const std::optional<T>& value)
{
    // An elevation of 2 holds while the bar is hovered, focused or pressed too.
    if (!value)
        return std::nullopt;
    return tk::WidgetStateProperty<T>::all(*value);
}

} // namespace

tk::ViewPtr QuorlCupertinoTextFieldBuilder::build(const QuorlParamsRef& params,
                                                  const tk::ViewPtr&) const
{
    const QuorlParams& p = *params;
    // Shared so that the closure below keeps the parameters and callbacks alive for as long as the
    // bound field may build.
    auto shared = std::make_shared<CupertinoFieldBuild>(CupertinoFieldBuild{
        .params = params,
        .onChanged = p.getCallbackVariable(Value(u"onChanged"_qs)),
        .onSubmitted = p.getCallbackVariable(Value(u"onSubmitted"_qs)),
    });
    const std::shared_ptr<QuorlValueNotifier> notifier = p.getValueNotifier(Value(u"value"_qs));
    if (!notifier)
        return shared->field(nullptr, {}, p.getWidgetKey());
    return tk::make<QuorlBoundTextField>({.key = p.getWidgetKey(),
                                          .notifier = notifier,
                                          .builder = [shared](tk::TextEditingController& controller,
                                                              const QuorlTextChanged& changed) {
                                              // The field keeps the controller's address, so the
                                              // controller must live as long as the field built
                                              // over it.
                                              return shared->field(&controller, changed, nullptr);
                                          }});
}

tk::ViewPtr QuorlSearchBarBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr&) const
{
    const QuorlParams& p = *params;
    tk::SearchBar::Props props{.key = p.getWidgetKey()};
    props.onChanged = callingWithValue(p.getCallbackVariable(Value(u"onChanged"_qs)));
    props.onSubmitted = callingWithValue(p.getCallbackVariable(Value(u"onSubmitted"_qs)));
    props.hintText = p.getValue<QString>(Value(u"hintText"_qs));
    props.elevation = stateAll(p.get<double>(Value(u"elevation"_qs)));
    // Without a padding, the toolkit's own default stays in place.
    if (auto padding = insets(p, u"padding"_qs))
        props.padding = *padding;
    props.backgroundColor = stateAll(p.getColor(Value(u"backgroundColor"_qs)));
    props.shadowColor = stateAll(p.getColor(Value(u"shadowColor"_qs)));
    // The pill keeps its outline shape; a shape's side becomes the bar's border.
    if (const QuorlParamsRef shape = object(p, u"shape"_qs)) {
        // Only the side, the border's colour and width, is taken; the corners of the shape have no
        // effect. A shape that does not parse leaves the default border.
        if (auto border = QuorlValueParser::parseOutlinedBorder(*shape))
            props.side = tk::WidgetStateProperty<tk::BorderSide>::all(border->side());
    }
    props.textStyle = stateAll(textStyle(p, u"textStyle"_qs));
    return tk::make<tk::SearchBar>(std::move(props));
}

tk::ViewPtr QuorlAutofillGroupBuilder::build(const QuorlParamsRef& params,
                                             const tk::ViewPtr& child) const
{
    const QuorlParams& p = *params;
    // Any other value, and a missing one, means commit.
    const bool cancel = p.get<QString>(Value(u"onDisposeAction"_qs)) == u"cancel"_qs;
    // With nothing to group, the element builds nothing.
    if (!child)
        return nullptr;
    return tk::make<tk::AutofillGroup>({.key = p.getWidgetKey(),
                                        .onDisposeAction = cancel
                                                               ? tk::AutofillContextAction::cancel
                                                               : tk::AutofillContextAction::commit,
                                        .child = child});
}

// The table is made on the first call and holds factories, so each lookup gives a new builder.
// Names must match exactly, including case: "searchBar" gives null.
QuorlElementBuilderRef makeInputBuilder(const QString& name)
{
    using Make = std::function<QuorlElementBuilderRef()>;
    static const QHash<QString, Make> builders = {
        {u"AutofillGroup"_qs, [] { return std::make_shared<QuorlAutofillGroupBuilder>(); }},
        {u"CupertinoTextField"_qs,
         [] { return std::make_shared<QuorlCupertinoTextFieldBuilder>(); }},
        {u"SearchBar"_qs, [] { return std::make_shared<QuorlSearchBarBuilder>(); }},
        {u"TextField"_qs, [] { return std::make_shared<QuorlTextFieldBuilder>(); }},
        {u"TextFormField"_qs, [] { return std::make_shared<QuorlTextFormFieldBuilder>(); }},
    };
    const auto found = builders.constFind(name);
    return found == builders.constEnd() ? nullptr : (*found)();
}

} // namespace quorl
