/*
 * Connects form fields to the form above them so that they validate and save together. The form's
 * build() wraps its child in an inherited scope; each field looks that scope up once in
 * initState(), registers itself, and unregisters in dispose(). The form holds plain pointers to
 * the field states and owns none of them, so the two calls must stay paired. Validation results
 * live in each field's state as its error text.
 */
#include "render/form_fields.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/widgets/inherited.h"

#include <algorithm>

namespace quorl {

namespace {

// Lets the fields below a form find its state.
class FieldFormScope final : public tk::InheritedView {
public:
    FieldFormScope(QuorlFieldFormState& form, tk::ViewPtr child)
        : tk::InheritedView(nullptr, std::move(child))
        , m_form(&form)
    {}
    TK_VIEW_CLASS(FieldFormScope)
    QuorlFieldFormState& form() const { return *m_form; }
    bool updateShouldNotify(const tk::InheritedView& old) const override
    {
        // Compares the form's address only: a rebuild by the same form state does not notify
        // dependents, even if the child changed.
        return static_cast<const FieldFormScope&>(old).m_form != m_form;
    }

private:
    QuorlFieldFormState* m_form;
};

} // namespace

std::unique_ptr<tk::StateBase> QuorlFieldForm::createState() const
{
    return std::make_unique<QuorlFieldFormState>();
}

bool QuorlFieldFormState::validate()
{
    bool valid = true;
    // Copied: validating may rebuild fields, which register again.
    const std::vector<QuorlFormFieldSlotState*> fields = m_fields;
    // The field is validated before `valid` is tested; the other order would stop at the first
    // invalid field and leave later ones without their message.
    for (QuorlFormFieldSlotState* field : fields)
        valid = field->validate() && valid;
    return valid;
}

void QuorlFieldFormState::save()
{
    const std::vector<QuorlFormFieldSlotState*> fields = m_fields;
    for (QuorlFormFieldSlotState* field : fields)
        field->save();
}

// Registering twice has no effect, so a field is validated and saved once per pass.
void QuorlFieldFormState::registerField(QuorlFormFieldSlotState& field)
{
    if (std::find(m_fields.begin(), m_fields.end(), &field) == m_fields.end())
        m_fields.push_back(&field);
}

void QuorlFieldFormState::unregisterField(QuorlFormFieldSlotState& field)
{
    std::erase(m_fields, &field);
}

tk::ViewPtr QuorlFieldFormState::build(tk::BuildContext&)
{
    return std::make_shared<FieldFormScope>(*this, view().props().child);
}

QuorlFieldFormState* QuorlFieldFormState::of(const tk::BuildContext& context)
{
    const FieldFormScope* scope = context.find<FieldFormScope>();
    return scope ? &scope->form() : nullptr;
}

std::unique_ptr<tk::StateBase> QuorlFormFieldSlot::createState() const
{
    return std::make_unique<QuorlFormFieldSlotState>();
}

// A field without a form above it keeps a null pointer and is simply not part of any group.
void QuorlFormFieldSlotState::initState()
{
    m_form = QuorlFieldFormState::of(context());
    if (m_form)
        m_form->registerField(*this);
}

void QuorlFormFieldSlotState::dispose()
{
    if (m_form)
        m_form->unregisterField(*this);
}

// No validator means no error, which also clears an earlier message.
bool QuorlFormFieldSlotState::validate()
{
    std::optional<QString> error;
    if (const auto& validator = view().props().validator)
        tk::guarded(u"a form field's validator"_qs, [&] { error = validator(); });
    // Rebuilds only when the message changes; validating again with the same result costs no
    // rebuild.
    if (error != m_errorText)
        setState([&] { m_errorText = std::move(error); });
    return !m_errorText;
}

void QuorlFormFieldSlotState::save()
{
    if (const auto& onSaved = view().props().onSaved)
        tk::guarded(u"a form field's save handler"_qs, onSaved);
}

tk::ViewPtr QuorlFormFieldSlotState::build(tk::BuildContext&)
{
    return view().props().child;
}

} // namespace quorl
