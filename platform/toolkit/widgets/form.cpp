/*
 * Lets fields enrol themselves with the form around them, so that one call on the form reaches
 * them all. A form wraps its child in an inherited scope that points to its state, and a field
 * looks that scope up when it builds or is activated and leaves the form when deactivated or
 * disposed. Form calls run down over m_fields; a user's change runs up from the field's didChange
 * to the form, which may then rebuild its fields. Error text is set by an explicit validate() or
 * during a field's build when the mode in force asks for it.
 */
#include "toolkit/widgets/form.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/inherited.h"

#include <algorithm>

namespace tk {

namespace {

// Lets the fields below a form find its state.
class FormScope final : public InheritedView {
public:
    FormScope(FormState& form, ViewPtr child)
        : InheritedView(nullptr, std::move(child))
        , m_form(&form)
    {}
    TK_VIEW_CLASS(FormScope)
    FormState& form() const { return *m_form; }
    bool updateShouldNotify(const InheritedView& old) const override
    {
        // Compares the state's address: the state outlives rebuilds of its Form, so an ordinary
        // rebuild does not notify, while a different form does.
        return static_cast<const FormScope&>(old).m_form != m_form;
    }

private:
    FormState* m_form;
};

} // namespace

// Form

std::unique_ptr<StateBase> Form::createState() const
{
    return std::make_unique<FormState>();
}

FormState* Form::of(const BuildContext& context)
{
    const FormScope* scope = context.find<FormScope>();
    return scope ? &scope->form() : nullptr;
}

// FormState

ViewPtr FormState::build(BuildContext&)
{
    return std::make_shared<FormScope>(*this, view().props().child);
}

bool FormState::validate()
{
    bool valid = true;
    // Copied: a field's rebuild may register or unregister fields.
    const std::vector<FormFieldState*> fields = m_fields;
    for (FormFieldState* field : fields) {
        // The copy may name a field that has since unregistered and been destroyed, so the live
        // list is checked before the pointer is used. The field's call stands left of && so that
        // it runs even after a failure: results false, true still visit both fields and give
        // false.
        if (std::find(m_fields.begin(), m_fields.end(), field) != m_fields.end())
            valid = field->validate() && valid;
    }
    return valid;
}

void FormState::save()
{
    const std::vector<FormFieldState*> fields = m_fields;
    for (FormFieldState* field : fields) {
        if (std::find(m_fields.begin(), m_fields.end(), field) != m_fields.end())
            field->save();
    }
}

void FormState::reset()
{
    // Cleared before the fields rebuild; otherwise the form's onUserInteraction mode would
    // validate the restored initial values and show messages again.
    m_hasInteraction = false;
    const std::vector<FormFieldState*> fields = m_fields;
    for (FormFieldState* field : fields)
        field->reset();
    setState();
}

void FormState::registerField(FormFieldState& field)
{
    // Keeps the list free of duplicates. The order is that of registration, so a field that leaves
    // and returns goes to the end.
    if (std::find(m_fields.begin(), m_fields.end(), &field) == m_fields.end())
        m_fields.push_back(&field);
}

void FormState::unregisterField(FormFieldState& field)
{
    std::erase(m_fields, &field);
}

void FormState::fieldDidChange()
{
    // The field has already stored its new value, so a handler that reads it sees the change.
    if (const auto& onChanged = view().props().onChanged)
        guarded(QStringLiteral("a form's onChanged"), onChanged);
    m_hasInteraction = true;
    // Fields that validate by the form's mode show their messages now.
    if (view().props().autovalidateMode != AutovalidateMode::disabled) {
        const std::vector<FormFieldState*> fields = m_fields;
        for (FormFieldState* field : fields)
            field->markNeedsRebuild();
    }
}

// FormField

std::unique_ptr<StateBase> FormField::createState() const
{
    return std::make_unique<FormFieldState>();
}

void FormFieldState::initState()
{
    // Read here and in reset() only: a rebuild with another initialValue leaves the current value
    // alone.
    m_value = view().props().initialValue;
}

void FormFieldState::registerWithForm()
{
    FormState* form = Form::of(context());
    if (form == m_form)
        return;
    // m_form is either null or the form whose list holds this field, so the old form is left
    // before the new one is joined.
    if (m_form)
        m_form->unregisterField(*this);
    m_form = form;
    if (m_form)
        m_form->registerField(*this);
}

void FormFieldState::deactivate()
{
    if (m_form)
        m_form->unregisterField(*this);
    // Must be null for activate() to work: with the old pointer kept, returning under the same
    // form would look like no change and the field would stay out of the list.
    m_form = nullptr;
}

void FormFieldState::activate()
{
    registerWithForm();
}

void FormFieldState::dispose()
{
    if (m_form)
        m_form->unregisterField(*this);
    m_form = nullptr;
}

bool FormFieldState::isValid() const
{
    const auto& validator = view().props().validator;
    if (!validator)
        return true;
    std::optional<QString> error;
    guarded(QStringLiteral("a form field's validator"), [&] { error = validator(m_value); });
    return !error;
}

bool FormFieldState::validate()
{
    std::optional<QString> error;
    if (const auto& validator = view().props().validator)
        guarded(QStringLiteral("a form field's validator"), [&] { error = validator(m_value); });
    // Rebuilds only when the message differs. Without a validator, error is empty, so an earlier
    // message is cleared. Neither enabled nor the mode is consulted here.
    if (error != m_errorText)
        setState([&] { m_errorText = error; });
    return !m_errorText;
}

void FormFieldState::save()
{
    if (const auto& onSaved = view().props().onSaved) {
        // A copy, so the handler's reference keeps its value even if it changes the field through
        // didChange() or setValue().
        const quorl::Value value = m_value;
        guarded(QStringLiteral("a form field's onSaved"), [&] { onSaved(value); });
    }
}

void FormFieldState::reset()
{
    setState([&] {
        m_value = view().props().initialValue;
        m_errorText.reset();
        m_changedByUser = false;
    });
    if (const auto& onReset = view().props().onReset) {
        const quorl::Value value = m_value;
        guarded(QStringLiteral("a form field's onReset"), [&] { onReset(value); });
    }
}

void FormFieldState::didChange(quorl::Value value)
{
    setState([&] {
        m_value = std::move(value);
        m_changedByUser = true;
    });
    if (m_form)
        m_form->fieldDidChange();
}

AutovalidateMode FormFieldState::effectiveAutovalidateMode() const
{
    const AutovalidateMode own = view().props().autovalidateMode;
    // disabled means "not set" here, so a field cannot opt out of its form's mode: own disabled
    // with form onUnfocus gives onUnfocus.
    if (own != AutovalidateMode::disabled || !m_form)
        return own;
    return m_form->autovalidateMode();
}

void FormFieldState::focusChanged(bool hasFocus)
{
    if (!hasFocus && mounted() && view().props().enabled &&
        effectiveAutovalidateMode() == AutovalidateMode::onUnfocus)
        validate();
}

ViewPtr FormFieldState::build(BuildContext&)
{
    registerWithForm();
    const FormField::Props& p = view().props();
    // The field's own mode looks at this field's change flag, the form's mode at the form's. Under
    // a form's onUserInteraction, a change in one field therefore validates its siblings too.
    // onUnfocus leaves this false, as focusChanged() handles it.
    bool validates = false;
    if (p.autovalidateMode != AutovalidateMode::disabled)
        validates = p.autovalidateMode == AutovalidateMode::always ||
                    (p.autovalidateMode == AutovalidateMode::onUserInteraction && m_changedByUser);
    else if (m_form)
        validates = m_form->autovalidateMode() == AutovalidateMode::always ||
                    (m_form->autovalidateMode() == AutovalidateMode::onUserInteraction &&
                     m_form->hasInteraction());
    // Runs before the builder, which reads the error text, and assigns it directly because a build
    // is already under way. When skipped, a message from an earlier validate() stays.
    if (p.enabled && validates) {
        std::optional<QString> error;
        if (p.validator)
            guarded(QStringLiteral("a form field's validator"),
                    [&] { error = p.validator(m_value); });
        m_errorText = error;
    }
    ViewPtr built = p.builder ? p.builder(*this) : nullptr;
    if (!built)
        return nullptr;
    // Listens for focus leaving the field (onUnfocus validation); takes no focus itself.
    return make<Focus>({.child = std::move(built),
                        .onFocusChange = [this](bool hasFocus) { focusChanged(hasFocus); },
                        .canRequestFocus = false,
                        .skipTraversal = true,
                        .debugLabel = QStringLiteral("form field")});
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Form)
TK_DEFINE_VIEW_FACTORY(tk::FormField)
