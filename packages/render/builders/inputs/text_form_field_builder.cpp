/*
 * Builds a text field that takes part in a form: it validates, saves under its name and reports
 * changes. The builder's build method reads the form-specific parameters once into a shared
 * FormFieldBuild, then chooses between a field seeded from "initialValue" and one bound to the
 * "value" variable. Both paths end in formField, called from inside a tk::Builder so that it has a
 * context at the field's own position. There the shared text parameters are read, the callbacks
 * are wired to that context, and the finished field is wrapped.
 */
#include "render/builders/inputs/text_form_field_builder.h"

#include "render/action_intents.h"
#include "render/builders/builder_reads.h"
#include "render/builders/callback_arguments.h"
#include "render/builders/inputs/text_field_params.h"
#include "render/builders/inputs/text_field_state.h"
#include "render/form_view.h"
#include "render/pipeline.h"
#include "render/quorl_params.h"
#include "render/value_notifier.h"
#include "render/values/enum_parsers.h"
#include "render/values/input_parsers.h"

#include "form_validation/quorl_validators.h"

#include "toolkit/material/text_form_field.h"
#include "toolkit/widgets/build_context.h"
#include "toolkit/widgets/layout_views.h"

namespace quorl {

using namespace builderReads;

namespace {

// The values of the form around the field, by field name; empty outside any form.
QuorlFormValues formValuesAt(const tk::BuildContext& context)
{
    QuorlFormValues values;
    // Looked up on each call rather than stored, so the values are those the form holds at that
    // moment.
    if (auto* form = context.findAncestorState<QuorlFormState>()) {
        for (const auto& [name, value] : form->fieldValues())
            values.insert(name, value);
    }
    return values;
}

// Everything one build of the element decides.
struct FormFieldBuild {
    // Held together with the children because formField reads the text parameters from them each
    // time it runs, after the builder's build method has returned.
    QuorlParamsRef params;
    std::vector<QuorlElementRef> children;
    std::optional<QString> name;
    std::optional<QString> forceErrorText;
    tk::ViewPtr errorView;
    std::shared_ptr<const QuorlFieldValidators> validators;
    tk::AutovalidateMode autovalidateMode = tk::AutovalidateMode::disabled;
    std::optional<bool> selectAllOnFocus;
    std::optional<tk::Color> cursorErrorColor;
    std::shared_ptr<QuorlCallbackVariable> onChanged;

    // The form field at its own place, so that saving and "match" find the form from there.
    tk::ViewPtr formField(tk::BuildContext& context, const QString& initialValue,
                          tk::TextEditingController* controller, const QuorlTextChanged& sync,
                          const tk::KeyPtr& key) const
    {
        // A fresh copy for each run, because its props are moved into the form field further down.
        QuorlTextFieldParams read = quorlReadTextFieldParams(*params, children);
        tk::TextField::Props& field = read.field;
        field.editable.controller = controller;
        // Left alone when the parameter is absent, so the toolkit's default applies.
        if (selectAllOnFocus)
            field.editable.selectAllOnFocus = *selectAllOnFocus;
        field.cursorErrorColor = cursorErrorColor;
        // The variable is written before the markup's handler is called, so a handler that reads
        // it finds the new text where the write took effect. sync is empty for an unbound field,
        // and the handler then gets the text alone.
        field.editable.onChanged = [sync, onChanged = onChanged](const QString& text) {
            if (sync)
                sync(text);
            quorlCallWithArguments(onChanged, {{u"value"_qs, Value(text)}});
        };
        // The validator and the save callback keep this pointer, so they must not run after the
        // place it refers to has gone.
        tk::BuildContext* place = &context;
        std::function<std::optional<QString>(const QString&)> validator;
        // With neither rules nor unknown entries the validator stays empty, and the form field
        // gets none. Unknown entries alone are enough to install one.
        if (validators && (!validators->rules.empty() || !validators->unknown.isEmpty())) {
            validator = [validators = validators, place](const QString& text) {
                // The form's values are passed as a function, so they are collected only if
                // validateFieldValue asks for them.
                return validateFieldValue(*validators, text,
                                          [place] { return formValuesAt(*place); });
            };
        }
        std::function<void(const QString&)> onSaved;
        // A field without a name gets no save callback, so it adds nothing to the form when that
        // is saved.
        if (name) {
            onSaved = [name = *name, place](const QString& text) {
                // Empty text clears the entry instead of storing an empty string: for the name
                // "city", "" invokes the clear intent and "Rome" the save intent.
                if (text.isEmpty())
                    QuorlFormClearActionIntent::invoke(*place, name);
                else
                    QuorlFormSaveActionIntent::invoke(*place, name, text);
            };
        }
        // The props are moved out of read within this call; quorlWrapTextField looks only at the
        // two flags beside them, which the move does not touch.
        return quorlWrapTextField(read, tk::make<tk::TextFormField>({
                                            .key = key,
                                            .field = std::move(field),
                                            .initialValue = initialValue,
                                            .validator = std::move(validator),
                                            .onSaved = std::move(onSaved),
                                            .autovalidateMode = autovalidateMode,
                                            .forceErrorText = forceErrorText,
                                            .errorView = errorView,
                                        }));
    }
};

// Gives null when the element has no child with that id, so the error view is optional.
tk::ViewPtr builtChild(const std::vector<QuorlElementRef>& children, const QString& id)
{
    const QuorlElementRef child = getChildById(children, Value(id));
    return child ? buildWidgetFromQuorlElement(child) : nullptr;
}

} // namespace

tk::ViewPtr QuorlTextFormFieldBuilder::build(const QuorlParamsRef& params,
                                             const std::vector<QuorlElementRef>& children) const
{
    const QuorlParams& p = *params;
    const QuorlParamsRef rules = object(p, u"validators"_qs);
    // Shared because the builder functions below run after this method has returned. The
    // validators pointer is set even without a "validators" object; it then holds an empty set,
    // which formField treats as nothing to check.
    auto shared = std::make_shared<FormFieldBuild>(FormFieldBuild{
        .params = params,
        .children = children,
        .name = p.get<QString>(Value(u"name"_qs)),
        .forceErrorText = p.get<QString>(Value(u"forceErrorText"_qs)),
        .errorView = builtChild(children, u"errorBuilder"_qs),
        .validators = std::make_shared<const QuorlFieldValidators>(
            rules ? QuorlValueParser::parseValidators(*rules) : QuorlFieldValidators{}),
        .autovalidateMode =
            enumOr(p, u"autovalidateMode"_qs, QuorlValueParser::parseAutovalidateMode,
                   tk::AutovalidateMode::disabled),
        .selectAllOnFocus = p.get<bool>(Value(u"selectAllOnFocus"_qs)),
        .cursorErrorColor = p.getColor(Value(u"cursorErrorColor"_qs)),
        .onChanged = p.getCallbackVariable(Value(u"onChanged"_qs)),
    });
    const std::optional<QString> initialValue = p.get<QString>(Value(u"initialValue"_qs));
    const std::shared_ptr<QuorlValueNotifier> notifier = p.getValueNotifier(Value(u"value"_qs));
    // The notifier decides the mode. Without one, no controller or sync function is passed and
    // "initialValue" seeds the field, with empty text when it is absent.
    if (!notifier) {
        // The view keeps the build alive: its builder points into it.
        return tk::make<tk::Builder>(
            {.key = p.getWidgetKey(), .builder = [shared, initialValue](tk::BuildContext& context) {
                 return shared->formField(context, initialValue.value_or(QString()), nullptr, {},
                                          nullptr);
             }});
    }
    // "initialValue" is not used on this path: the text comes from the variable through the bound
    // field's controller.
    return tk::make<QuorlBoundTextField>(
        {.key = p.getWidgetKey(),
         .notifier = notifier,
         .builder = [shared](tk::TextEditingController& controller,
                             const QuorlTextChanged& changed) -> tk::ViewPtr {
             // The inner Builder supplies the context that the bound field's builder function does
             // not receive. The controller is captured by address, as the bound field's state owns
             // it; the change function is copied.
             return tk::make<tk::Builder>({.builder = [shared, controller = &controller,
                                                       changed](tk::BuildContext& context) {
                 return shared->formField(context, QString(), controller, changed, nullptr);
             }});
         }});
}

} // namespace quorl
