/*
 * Ties a text field to a form by building a FormField whose builder makes the TextField. Typed
 * text reaches the form field through the wrapped onChanged, text written to the controller
 * reaches it through the listener from listenTo, and a reset writes the starting text back to the
 * controller. The builder also records the form field's state in m_field, so until it has run the
 * listener has nothing to report to.
 */
#include "toolkit/material/text_form_field.h"

#include "toolkit/widgets/text_editing_controller.h"

#include "async/subscription.h"

namespace tk {

namespace {

class TextFormFieldState final : public State<TextFormField> {
public:
    void initState() override
    {
        // The text a reset returns to is settled here: the given controller's text at this moment,
        // or initialValue when the state makes its own controller. With a given controller,
        // initialValue is not used.
        if (TextEditingController* given = view().props().field.editable.controller)
            m_initialText = given->text();
        else
            m_ownController = std::make_unique<TextEditingController>(view().props().initialValue);
        if (m_ownController)
            m_initialText = view().props().initialValue;
        listenTo(controller());
    }

    void didUpdateView(const View&) override
    {
        // An update that keeps the same controller leaves the subscription alone.
        if (controller() != m_listened)
            listenTo(controller());
    }

    void dispose() override
    {
        // The listener captures this and writes through m_field, which points to an object this
        // state does not own, so both are let go together.
        m_controllerSubscription = {};
        m_field = nullptr;
    }

    ViewPtr build(BuildContext&) override
    {
        const auto& p = view().props();
        TextEditingController* controller = this->controller();
        FormField::Validator validator;
        // With neither a validator nor a forced error the function stays empty, and the form field
        // gets no validator at all.
        if (p.validator || p.forceErrorText) {
            validator = [validate = p.validator, forced = p.forceErrorText](
                            const quorl::Value& value) -> std::optional<QString> {
                // The forced error comes first, so the caller's validator is not even called while
                // one is set.
                if (forced)
                    return forced;
                return validate ? validate(value.toString()) : std::nullopt;
            };
        }
        return make<FormField>(
            {.builder = [this, controller](FormFieldState& field) -> ViewPtr {
                 m_field = &field;
                 const auto& p = view().props();
                 TextField::Props props = p.field;
                 props.editable.controller = controller;
                 const auto onChanged = p.field.editable.onChanged;
                 // The form field learns the new text before the caller's callback runs, so that
                 // callback already finds the form's value up to date. The state is captured by
                 // reference and must outlive the text field built here.
                 props.editable.onChanged = [&field, onChanged](const QString& text) {
                     field.didChange(quorl::Value(text));
                     if (onChanged)
                         onChanged(text);
                 };
                 // The controller may have been written from outside since.
                 field.setValue(quorl::Value(controller->text()));
                 if (props.decoration) {
                     std::optional<QString> error = field.errorText();
                     // Shows the forced error even where the form field itself reports none, for
                     // instance before a validation has run.
                     if (!error)
                         error = view().props().forceErrorText;
                     // The view replaces the message instead of joining it; the error text only
                     // decides whether there is an error to show.
                     if (error && view().props().errorView)
                         props.decoration->error = view().props().errorView;
                     else if (error)
                         props.decoration->errorText = error;
                 }
                 return make<TextField>(std::move(props));
             },
             // A reset goes back to the text the field started with, in the controller too.
             .initialValue = quorl::Value(m_initialText),
             .validator = std::move(validator),
             .onSaved =
                 [onSaved = p.onSaved](const quorl::Value& value) {
                     if (onSaved)
                         onSaved(value.toString());
                 },
             .onReset =
                 [controller](const quorl::Value& value) { controller->setText(value.toString()); },
             .autovalidateMode = p.autovalidateMode,
             .enabled = p.field.enabled.value_or(true)});
    }

private:
    TextEditingController* controller() const
    {
        TextEditingController* given = view().props().field.editable.controller;
        return given ? given : m_ownController.get();
    }

    // Text written through the controller (not typed) is the field's value too, so the form
    // validates and saves what the field shows.
    void listenTo(TextEditingController* controller)
    {
        m_listened = controller;
        m_controllerSubscription = controller->addListener([this] {
            // The comparison drops notifications that leave the text as the form field already has
            // it, so the same text is not reported as another change.
            if (m_field && m_listened && m_field->value().toString() != m_listened->text())
                m_field->didChange(quorl::Value(m_listened->text()));
        });
    }

    std::unique_ptr<TextEditingController> m_ownController;
    // Set once in initState; later updates of the view do not alter it.
    QString m_initialText;
    // Not owned: either the caller's controller or m_ownController.
    TextEditingController* m_listened = nullptr;
    // Null until the builder first runs, and again after dispose.
    FormFieldState* m_field = nullptr;
    quorl::Subscription m_controllerSubscription;
};

} // namespace

std::unique_ptr<StateBase> TextFormField::createState() const
{
    return std::make_unique<TextFormFieldState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::TextFormField)
