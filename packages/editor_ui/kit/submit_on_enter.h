#pragma once

// SubmitOnEnter: while the focus is inside `child` (a text field), the main Enter key pressed
// without Control, Shift, Alt or Meta (held-key repeats included) calls onSubmit and goes no
// further. The keypad's Enter and Enter with a modifier reach the field unchanged, so Shift+Enter
// still breaks a line in a multi-line field.
//
// The field lets Enter pass to its ancestors before it acts on it (the toolkit's focus nodes run
// their after-ancestors handlers last), which is what lets this wrapper see it first.
//
// Engine thread only.

#include "toolkit/widgets/component.h"

#include <functional>

namespace tk {
struct KeyEvent;
}

namespace quorl {

// Whether the event is the main Enter going down (or repeating) without a modifier.
[[nodiscard]] bool isPlainMainEnter(const tk::KeyEvent& event);

class SubmitOnEnter final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::function<void()> onSubmit{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(SubmitOnEnter)
    TK_VIEW_FACTORY(SubmitOnEnter)
    explicit SubmitOnEnter(Props props)
        : tk::StatelessView(props.key)
        , m_props(std::move(props))
    {}
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace quorl
