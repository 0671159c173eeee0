#include "toolkit/material/text_form_field.h"

#include "toolkit/widgets/text_editing_controller.h"

namespace tk {

namespace {

class TextFormFieldState final : public State<TextFormField> {
public:
    void initState() override
    {
        if (!view().props().field.editable.controller)
            m_ownController = std::make_unique<TextEditingController>(view().props().initialValue);
    }

    ViewPtr build(BuildContext&) override
    {
        const auto& p = view().props();
        TextEditingController* controller =
            p.field.editable.controller ? p.field.editable.controller : m_ownController.get();
        FormField::Validator validator;
        if (p.validator || p.forceErrorText) {
            validator = [validate = p.validator, forced = p.forceErrorText](
                            const quorl::Value& value) -> std::optional<QString> {
                if (forced)
                    return forced;
                return validate ? validate(value.toString()) : std::nullopt;
            };
        }
        return make<FormField>(
            {.builder = [this, controller](FormFieldState& field) -> ViewPtr {
                 const auto& p = view().props();
                 TextField::Props props = p.field;
                 props.editable.controller = controller;
                 const auto onChanged = p.field.editable.onChanged;
                 props.editable.onChanged = [&field, onChanged](const QString& text) {
                     field.didChange(quorl::Value(text));
                     if (onChanged)
                         onChanged(text);
                 };
                 // The controller may have been written from outside since.
                 field.setValue(quorl::Value(controller->text()));
                 if (props.decoration) {
                     if (field.errorText())
                         props.decoration->errorText = field.errorText();
                     else if (view().props().forceErrorText)
                         props.decoration->errorText = view().props().forceErrorText;
                 }
                 return make<TextField>(std::move(props));
             },
             .initialValue = quorl::Value(controller->text()),
             .validator = std::move(validator),
             .onSaved =
                 [onSaved = p.onSaved](const quorl::Value& value) {
                     if (onSaved)
                         onSaved(value.toString());
                 },
             .autovalidateMode = p.autovalidateMode,
             .enabled = p.field.enabled.value_or(true)});
    }

private:
    std::unique_ptr<TextEditingController> m_ownController;
};

} // namespace

std::unique_ptr<StateBase> TextFormField::createState() const
{
    return std::make_unique<TextFormFieldState>();
}

} // namespace tk
