#pragma once

// What every Material button is made of: a Material surface whose look follows the button's
// interaction states through a ButtonStyle, an InkWell on it, and the content centred inside the
// style's padding.
//
// The style is resolved per field and state from the button's own style, then its theme's, then
// the defaults of its kind (resolveButtonStyleField), whenever the states change: pressed while
// held, hovered while the mouse is over it, focused while it has keyboard focus, disabled while
// it has no press or long-press handler. A disabled button takes no focus and calls nothing.
//
// Visual density moves the minimum size and the padding by 4 pixels per unit; with padded tap
// targets the button takes at least 48 x 48 (moved by the density), and pointers anywhere in that
// area press it, while it draws at its own size in the middle. The whole button is one semantics
// node: a button, enabled or not, labelled by its content.

#include "toolkit/material/button_style.h"
#include "toolkit/painting/paint.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/focus_manager.h"

#include <functional>
#include <memory>
#include <optional>

namespace tk {

class ButtonStyleButton final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        std::function<void()> onPressed{};
        std::function<void()> onLongPress{};
        std::function<void(bool)> onHover{};
        std::function<void(bool)> onFocusChange{};
        std::optional<ButtonStyle> style{};
        // The theme's style for this kind of button (may be null) and the kind's defaults.
        std::function<std::shared_ptr<const ButtonStyle>(BuildContext&)> themeStyleOf{};
        std::function<ButtonStyle(BuildContext&)> defaultStyleOf{};
        FocusNodePtr focusNode{};
        bool autofocus = false;
        Clip clipBehavior = Clip::none;
        ViewPtr child{};
    };
    TK_VIEW_CLASS(ButtonStyleButton)
    TK_VIEW_FACTORY(ButtonStyleButton)
    explicit ButtonStyleButton(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    bool enabled() const { return bool(m_props.onPressed) || bool(m_props.onLongPress); }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

// `shape` with its outline drawn by `side` (rounded, stadium, circle and star shapes; any other
// keeps its own side).
[[nodiscard]] OutlinedBorderPtr shapeWithSide(const OutlinedBorderPtr& shape, BorderSide side);

} // namespace tk
