#pragma once

// The part of a form the markup Form element relies on: a form state that validates and saves
// the fields registered below it, reached through a global key. The toolkit's own forms
// (tk::Form, tk::FormState, tk::FormField) are not on this branch yet; this file stands in for
// them until they are, and then goes away (QuorlFieldForm becomes tk::Form, QuorlFieldFormState
// tk::FormState, QuorlFormFieldSlot a tk::FormField).
//
// Used on the engine's thread only.

#include "toolkit/widgets/component.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

class QuorlFormFieldSlotState;

class QuorlFieldForm final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(QuorlFieldForm)
    explicit QuorlFieldForm(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class QuorlFieldFormState final : public tk::State<QuorlFieldForm> {
public:
    // Validates every field (each shows its message); true when all are valid.
    bool validate();
    // Every field hands its value to its save handler.
    void save();

    void registerField(QuorlFormFieldSlotState& field);
    void unregisterField(QuorlFormFieldSlotState& field);
    tk::ViewPtr build(tk::BuildContext& context) override;

    // The form state above the context, or null.
    static QuorlFieldFormState* of(const tk::BuildContext& context);

private:
    std::vector<QuorlFormFieldSlotState*> m_fields;
};

// A field of the form: its validator (a message for an invalid value, or nothing) and its save
// handler; the child shows the field.
class QuorlFormFieldSlot final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::function<std::optional<QString>()> validator{};
        std::function<void()> onSaved{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(QuorlFormFieldSlot)
    explicit QuorlFormFieldSlot(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class QuorlFormFieldSlotState final : public tk::State<QuorlFormFieldSlot> {
public:
    bool validate();
    void save();
    const std::optional<QString>& errorText() const { return m_errorText; }

    void initState() override;
    void dispose() override;
    tk::ViewPtr build(tk::BuildContext& context) override;

private:
    QuorlFieldFormState* m_form = nullptr;
    std::optional<QString> m_errorText;
};

} // namespace quorl
