#pragma once

// TextFormField: a TextField that is a FormField of the Form around it. Its value is the text;
// the validator's message shows as the decoration's error (a forced errorText wins), the form
// saves and resets it, and it validates by its own autovalidate mode or else the form's
// (on every build, after the user's first change, or when the focus leaves it).
//
// Engine thread only.

#include "toolkit/material/text_field.h"
#include "toolkit/widgets/form.h"

namespace tk {

class TextFormField final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        TextField::Props field{};
        // The text to start with when the field owns its controller.
        QString initialValue{};
        std::function<std::optional<QString>(const QString&)> validator{};
        std::function<void(const QString&)> onSaved{};
        AutovalidateMode autovalidateMode = AutovalidateMode::disabled;
        // An error shown whatever the validator says.
        std::optional<QString> forceErrorText{};
        // Shown in place of the error text while the field has an error.
        ViewPtr errorView{};
    };
    TK_VIEW_CLASS(TextFormField)
    TK_VIEW_FACTORY(TextFormField)
    explicit TextFormField(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace tk
