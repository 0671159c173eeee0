#pragma once

// ChatTerminalView: a ChatTerminalModel's screen in a monospace face, and the keyboard into it:
// Enter, Tab, Backspace, Escape, arrows, Home/End, Page Up/Down and Delete as their terminal
// keys, typed characters as text, Ctrl+letter as its control code, Ctrl+Shift+V as a paste
// (bracketed once the program asked). When laid out it resizes the model to the rows and columns
// that fit. The model stays the owner's. Engine thread only.

#include "toolkit/widgets/component.h"
#include "toolkit/widgets/focus_manager.h"

#include <functional>

namespace tk {
struct KeyEvent;
}

namespace quorl {

class ChatTerminalModel;

// Hands one key event to the model; answers whether it was the terminal's.
[[nodiscard]] bool sendKeyToTerminal(ChatTerminalModel& model, std::uint64_t logical,
                                     const QString& character, int modifiers);

class ChatTerminalView final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
        ChatTerminalModel* model = nullptr;
        // Reads the clipboard's text for a paste.
        std::function<QString()> clipboardText{};
        bool autofocus = true;
        // The keyboard's node, when the owner moves the focus there.
        tk::FocusNodePtr focusNode{};
    };
    TK_VIEW_CLASS(ChatTerminalView)
    TK_VIEW_FACTORY(ChatTerminalView)
    explicit ChatTerminalView(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    static tk::ViewPtr screenOf(ChatTerminalModel* model);
    static tk::KeyEventResult keyOf(ChatTerminalModel* model,
                                    const std::function<QString()>& clipboard,
                                    const tk::KeyEvent& event);

    Props m_props;
};

} // namespace quorl
