#pragma once

// RForm: the view of the markup Form element. Its fields are the element's variables by name;
// its state (QuorlFormState) answers the "form:" actions itself and passes a validated submission
// on to the enclosing host:
//
//   "form:submit"              validate the form; when valid, save every field, then dispatch
//                              "form:submit" from the form's own place (so the host above hears
//                              it, not this form)
//   "form:save:NAME:VALUE"     the field's variable takes VALUE (everything after the second
//                              colon); a name that is no field changes nothing
//   "form:clear:NAME"          the field's variable takes null
//
// Malformed save and clear texts are handled without effect; other texts go on to the next
// handler. The fields' values live in the element's variables, so they outlive rebuilds.
//
// QuorlFormBuilder builds it for the Form element.

#include "render/builder_kinds.h"

#include "toolkit/widgets/component.h"

#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

class QuorlSubscribeVariable;

class RForm final : public tk::StatefulView {
public:
    using Fields = std::vector<std::pair<QString, std::shared_ptr<QuorlSubscribeVariable>>>;
    struct Props {
        tk::KeyPtr key{};
        Fields fields{};
        // The scope of the form's document (its action(...) calls reach this form).
        QString scopeId{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(RForm)
    TK_VIEW_FACTORY(RForm)
    explicit RForm(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// What a "form:save:" or "form:clear:" text names.
struct QuorlFormActionTarget {
    bool matched = false;
    QString name;
    QString value;
};
[[nodiscard]] QuorlFormActionTarget parseFormSave(const QString& action);
[[nodiscard]] QuorlFormActionTarget parseFormClear(const QString& action);

class QuorlFormState : public tk::State<RForm> {
public:
    QuorlFormState();

    // Whether the form handled the action text.
    bool handleQuorlAction(const QString& action);
    // Fails with "Form state is null" when the form view is not mounted.
    [[nodiscard]] Result<void> validateAndSubmitForm();

    void saveFormField(const QString& name, const QString& value);
    void clearFormField(const QString& name);
    // Dispatches "form:submit" from the form's place, to the host above.
    void submitForm();
    // The fields' current values, in field order.
    [[nodiscard]] std::vector<std::pair<QString, Value>> fieldValues() const;

    const tk::KeyPtr& formKey() const { return m_formKey; }
    tk::ViewPtr build(tk::BuildContext& context) override;

private:
    tk::ViewPtr buildBody() const;

    tk::KeyPtr m_formKey;
};

// The builder of the Form element: an RForm over the element's variables and its child.
class QuorlFormBuilder final : public QuorlWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

} // namespace quorl
