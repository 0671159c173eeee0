/*
 * Runs the markup form: it receives form actions, as strings or as typed intents, and turns them
 * into validation, saving or changes to the fields' variables. build() installs both kinds of
 * handler around a toolkit form, and both end in the same methods. Submitting finds the toolkit's
 * form state through a global key, validates it, saves it and then sends the submit action on.
 * Field values are held in the subscribed variables passed in as props, not in this state.
 */
#include "render/form_view.h"

#include "render/action_intents.h"
#include "render/quorl_actions.h"
#include "render/quorl_params.h"
#include "toolkit/widgets/form.h"

#include "element_parser/expressions/subscribe_variable.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/widgets/global_key_lookup.h"
#include "toolkit/widgets/layout_views.h"

#include <QRegularExpression>

namespace quorl {

namespace {

const QString kSubmit = u"form:submit"_qs;
const QString kSavePrefix = u"form:save:"_qs;
const QString kClearPrefix = u"form:clear:"_qs;

// Results end here as reported issues, because the action handlers have no way to return an error
// to their caller.
void reportFailure(const Result<void>& result)
{
    if (!result)
        tk::reportIssue(tk::IssueKind::Callback, result.error().message);
}

} // namespace

// The name stops at the first colon and the rest is the value: "form:save:email:a:b" gives "email"
// and "a:b". The value may contain line breaks but must not be empty.
QuorlFormActionTarget parseFormSave(const QString& action)
{
    static const QRegularExpression pattern(u"^form:save:([^:]+):(.+)$"_qs,
                                            QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pattern.match(action);
    if (!match.hasMatch())
        return {};
    return {true, match.captured(1), match.captured(2)};
}

// The name runs to the end and may not contain a colon, so "form:clear:a:b" does not match.
QuorlFormActionTarget parseFormClear(const QString& action)
{
    static const QRegularExpression pattern(u"^form:clear:([^:]+)$"_qs);
    const QRegularExpressionMatch match = pattern.match(action);
    if (!match.hasMatch())
        return {};
    return {true, match.captured(1), {}};
}

std::unique_ptr<tk::StateBase> RForm::createState() const
{
    return std::make_unique<QuorlFormState>();
}

// The key is made once per state and so stays the same across rebuilds, which lets the toolkit
// keep its form state and submission find it.
QuorlFormState::QuorlFormState()
    : m_formKey(tk::globalKey(u"form"_qs))
{}

// Returns true when the action belongs to this form. The prefix alone decides that: a save or
// clear action that does not parse changes nothing but still counts as handled.
bool QuorlFormState::handleQuorlAction(const QString& action)
{
    if (action == kSubmit) {
        reportFailure(validateAndSubmitForm());
        return true;
    }
    if (action.startsWith(kSavePrefix)) {
        if (const QuorlFormActionTarget target = parseFormSave(action); target.matched)
            saveFormField(target.name, target.value);
        return true;
    }
    if (action.startsWith(kClearPrefix)) {
        if (const QuorlFormActionTarget target = parseFormClear(action); target.matched)
            clearFormField(target.name);
        return true;
    }
    return false;
}

Result<void> QuorlFormState::validateAndSubmitForm()
{
    auto* form = tk::currentStateOf<tk::FormState>(m_formKey);
    if (!form)
        return fail(u"form"_qs, u"Form state is null"_qs);
    // Invalid input is not a failure of the call: it ends without saving or submitting and reports
    // no issue. Only a missing form state is an error.
    if (!form->validate())
        return {};
    // Saving comes before submitting, so the save handlers have run by the time the submit action
    // is sent.
    form->save();
    submitForm();
    return {};
}

// Goes through the whole list, so each entry with this name is set if it has a variable. An
// unknown name does nothing.
void QuorlFormState::saveFormField(const QString& name, const QString& value)
{
    for (const auto& [field, variable] : view().props().fields) {
        if (field == name && variable)
            variable->setValue(Value(value));
    }
}

void QuorlFormState::clearFormField(const QString& name)
{
    for (const auto& [field, variable] : view().props().fields) {
        // Clearing stores an empty Value, not an empty string.
        if (field == name && variable)
            variable->setValue(Value());
    }
}

void QuorlFormState::submitForm()
{
    // The intent starts from this state's own context, which lies above the QuorlActions made in
    // build(). Nothing is sent once the state is unmounted.
    if (mounted())
        QuorlActionIntent::invoke(context(), kSubmit);
}

// Keeps the order of the fields and one pair for each, with an empty Value where there is no
// variable.
std::vector<std::pair<QString, Value>> QuorlFormState::fieldValues() const
{
    std::vector<std::pair<QString, Value>> values;
    for (const auto& [name, variable] : view().props().fields)
        values.emplace_back(name, variable ? variable->value() : Value());
    return values;
}

tk::ViewPtr QuorlFormState::build(tk::BuildContext&)
{
    // Ignores its argument: save and clear intents answer Value(true) even when no field has the
    // given name.
    auto handled = [](bool) -> std::optional<Value> { return Value(true); };
    return tk::make<QuorlActions>(
        {.onAction = [this](const QString& action) { return handleQuorlAction(action); },
         .actions = {tk::bindAction<QuorlFormSubmitActionIntent>(
                         [this](const QuorlFormSubmitActionIntent&) -> std::optional<Value> {
                             reportFailure(validateAndSubmitForm());
                             return Value(true);
                         }),
                     tk::bindAction<QuorlFormSaveActionIntent>(
                         [this, handled](const QuorlFormSaveActionIntent& intent) {
                             saveFormField(intent.name(), intent.value());
                             return handled(true);
                         }),
                     tk::bindAction<QuorlFormClearActionIntent>(
                         [this, handled](const QuorlFormClearActionIntent& intent) {
                             clearFormField(intent.name());
                             return handled(true);
                         })},
         .scopeId = view().props().scopeId,
         .child = tk::make<tk::Form>({.key = m_formKey, .child = buildBody()})});
}

// A form without a child still gets a body, an empty box, so the form state exists and can be
// submitted.
tk::ViewPtr QuorlFormState::buildBody() const
{
    return view().props().child ? view().props().child : tk::SizedBox::shrink();
}

// The element's subscriptions become the form's fields, so the names used in save and clear
// actions are the subscription names.
tk::ViewPtr QuorlFormBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr& child) const
{
    return tk::make<RForm>({.key = params->getWidgetKey(),
                            .fields = params->getSubscriptions(),
                            .scopeId = params->scopeId(),
                            .child = child});
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::RForm)
