#pragma once

// QuorlTerminalView: a TerminalModel's screen in DejaVu Sans Mono cells, in the editor's colours
// (the editor theme above it, dark without one): the 16 base colours from our table, the 256
// colours and direct colours, bold and italic faces, underline, strike-through and reverse, and
// a block cursor. Laid out, it resizes the model to the columns and rows that fit (a space
// smaller than one cell keeps the last size); only the rows the model changed are read again
// when it repaints.
//
// The keyboard goes to the model: Enter, Tab, Backspace, Escape, arrows, Home/End, Page Up/Down
// and Delete as their terminal keys, typed characters as text, Ctrl+letter as its control code,
// Ctrl+Shift+V as a paste (bracketed once the program asked). F6 and Shift+F6 are left to the
// window, so the pane ring still moves the focus on.
//
// The model is the owner's and must outlive the view. Engine thread only.

#include "toolkit/widgets/component.h"
#include "toolkit/widgets/focus_manager.h"

#include <cstdint>
#include <functional>

namespace quorl {

class TerminalModel;

// Hands one key event to the model; answers whether it was the terminal's.
[[nodiscard]] bool sendKeyToTerminal(TerminalModel& model, std::uint64_t logical,
                                     const QString& character, int modifiers);

// The cell size of the terminal's face at a font size, in logical pixels.
struct TerminalCellSize {
    double width = 0;
    double height = 0;
};
[[nodiscard]] TerminalCellSize terminalCellSize(double fontSize);

class QuorlTerminalView final : public tk::StatelessView {
public:
    static constexpr double kInset = 8.0;

    struct Props {
        tk::KeyPtr key{};
        TerminalModel* model = nullptr;
        double fontSize = 12.5;
        // Reads the clipboard's text for a paste.
        std::function<QString()> clipboardText{};
        bool autofocus = true;
        // The keyboard's node, when the owner moves the focus there.
        tk::FocusNodePtr focusNode{};
    };
    TK_VIEW_CLASS(QuorlTerminalView)
    TK_VIEW_FACTORY(QuorlTerminalView)
    explicit QuorlTerminalView(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace quorl
