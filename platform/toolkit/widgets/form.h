#pragma once

// Forms: a Form groups the FormFields below it, so they can be validated, saved and reset
// together. A field keeps its value and its error text in its state; the form finds its fields as
// they build. The form's state is reachable through the Form's global key
// (currentStateOf<FormState>(key)) or from below (Form::of).
//
//   Form(key: formKey, child: Column(FormField(validator: ..., onSaved: ...), ...))
//   if (currentStateOf<FormState>(formKey)->validate()) currentStateOf<FormState>(formKey)->save();

#include "toolkit/widgets/component.h"

#include "base/value.h"

#include <optional>
#include <vector>

namespace tk {

class FormFieldState;
class FormState;

enum class AutovalidateMode {
    disabled,
    // Validate on every build.
    always,
    // Validate once the user changed a value.
    onUserInteraction,
    // Validate a field when the focus leaves it (and only then).
    onUnfocus
};

class Form final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        ViewPtr child{};
        AutovalidateMode autovalidateMode = AutovalidateMode::disabled;
        // A field's value changed.
        std::function<void()> onChanged{};
    };
    TK_VIEW_CLASS(Form)
    TK_VIEW_FACTORY(Form)
    explicit Form(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

    // The state of the nearest Form above `context`, or null.
    static FormState* of(const BuildContext& context);

private:
    Props m_props;
};

class FormState final : public State<Form> {
public:
    // Validates every field (all of them, so each shows its message); true when all are valid.
    bool validate();
    // Every field hands its value to its onSaved.
    void save();
    // Every field goes back to its initial value, without errors.
    void reset();
    const std::vector<FormFieldState*>& fields() const { return m_fields; }
    // Whether fields validate as they build (the form's mode; a field's own mode wins).
    AutovalidateMode autovalidateMode() const { return view().props().autovalidateMode; }
    bool hasInteraction() const { return m_hasInteraction; }

    ViewPtr build(BuildContext& context) override;

    // Fields register while they are shown.
    void registerField(FormFieldState& field);
    void unregisterField(FormFieldState& field);
    void fieldDidChange();

private:
    std::vector<FormFieldState*> m_fields;
    bool m_hasInteraction = false;
};

class FormField final : public StatefulView {
public:
    using Validator = std::function<std::optional<QString>(const quorl::Value&)>;

    struct Props {
        KeyPtr key{};
        // Builds the field's look from its state (value, error text).
        std::function<ViewPtr(FormFieldState&)> builder{};
        quorl::Value initialValue{};
        // The message to show for an invalid value, or nothing.
        Validator validator{};
        std::function<void(const quorl::Value&)> onSaved{};
        // Told the initial value after a reset, for a field whose look keeps its own copy of the
        // value (a text field's controller).
        std::function<void(const quorl::Value&)> onReset{};
        AutovalidateMode autovalidateMode = AutovalidateMode::disabled;
        bool enabled = true;
    };
    TK_VIEW_CLASS(FormField)
    TK_VIEW_FACTORY(FormField)
    explicit FormField(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

class FormFieldState : public State<FormField> {
public:
    const quorl::Value& value() const { return m_value; }
    const std::optional<QString>& errorText() const { return m_errorText; }
    bool hasError() const { return m_errorText.has_value(); }
    // Whether the validator accepts the current value (without showing anything).
    bool isValid() const;
    // The user changed the value: stored, the field rebuilds and the form hears of it.
    void didChange(quorl::Value value);
    // Sets the value without a rebuild (a controller that already shows it).
    void setValue(quorl::Value value) { m_value = std::move(value); }
    // The mode that applies: the field's own, or else its form's.
    AutovalidateMode effectiveAutovalidateMode() const;
    // Rebuilds the field (its form's state changed).
    void markNeedsRebuild() { setState(); }
    // Runs the validator and shows its message; true when valid.
    bool validate();
    void save();
    void reset();

    void initState() override;
    void deactivate() override;
    void activate() override;
    void dispose() override;
    ViewPtr build(BuildContext& context) override;

private:
    void registerWithForm();
    // Focus entered or left the field's subtree.
    void focusChanged(bool hasFocus);

    quorl::Value m_value;
    std::optional<QString> m_errorText;
    bool m_changedByUser = false;
    FormState* m_form = nullptr;
};

} // namespace tk
